#pragma once

#include <QVariant>
#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace ListForms {

// The comment tab of a property dialog: an HTML page from a query of the administrator's own,
// whose every bind parameter gets the object's name, or, where the dialog names its values, the
// value of the parameter's name. Its switch and query are the settings
// "ShowComment" and "SQLComment" of the dialog's section; clicking the switch or accepting an
// edited query counts as an edit of the dialog, and the settings are saved with its script.
class TCommentTab : public QWidget
{
    Q_OBJECT

public:
    explicit TCommentTab(const QString &section, QWidget *parent = nullptr);

    // The value of a bind parameter by its name (any letter case); false for a name the dialog
    // has no value for, which turns the comment off.
    using BindValue = std::function<bool(const QString &name, QVariant &value)>;
    void SetBindValue(const BindValue &bindValue) { m_bindValue = bindValue; }

    QCheckBox *chkShowComment() const { return m_show; }
    QPushButton *btnEditQuery() const { return m_editQuery; }
    QTextBrowser *hvComment() const { return m_viewer; }
    QString CommentSql() const { return m_sql; }

    // Reads both settings, then checks them.
    void ReadSettings();
    void SaveSettings();
    // A blank query with the switch on, or a parameter the dialog has no value for, is reported
    // and the switch turned off (and saved).
    void Check();
    // Runs the query for the object; a server error is reported and the switch turned off.
    void Load(const QString &objectName);
    void actEditQueryExecute();

signals:
    void edited();

private:
    void turnOff();

    QString m_section;
    QString m_sql;
    BindValue m_bindValue;
    QCheckBox *m_show;
    QPushButton *m_editQuery;
    QTextBrowser *m_viewer;
};

} // namespace ListForms
