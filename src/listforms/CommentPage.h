#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace ListForms {

// The comment page of a property dialog: HTML from a query of the administrator's own, switched
// on and off by a check box. The query and the switch are kept in the dialog's configuration
// section ("ShowComment", "SQLComment"); every problem with the query switches it off.
class TCommentPage : public QWidget
{
    Q_OBJECT

public:
    // The value of a bind parameter of the query, by its name; false for a name the dialog
    // has no value for.
    using BindValue = std::function<bool(const QString &name, QVariant &value)>;

    TCommentPage(const QString &section, QWidget *parent = nullptr);

    void setBindValue(const BindValue &bindValue) { m_bindValue = bindValue; }
    // Reads the switch and the query from the configuration and checks them.
    void LoadSettings();
    QString Sql() const { return m_sql; }

    // An empty query, or a parameter without a value, switches the comment off (with a message).
    void CommentCheck();
    // Runs the query and shows its rows' first column; a failing query switches it off.
    void Reload();
    void actEditCommentQueryExecute();

    QCheckBox *chkShowComment() const { return m_show; }
    QPushButton *btnChangeQuery() const { return m_edit; }
    QTextBrowser *hvComment() const { return m_viewer; }

signals:
    // The switch or the query changed.
    void changed();

private:
    void switchOff();
    void showClicked();

    QString m_section;
    QString m_sql;
    BindValue m_bindValue;
    QCheckBox *m_show;
    QPushButton *m_edit;
    QTextBrowser *m_viewer;
};

// The names of the query's bind parameters in order of first appearance, outside quotes and
// comments.
QStringList BindNames(const QString &sql);

} // namespace ListForms
