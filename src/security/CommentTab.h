#pragma once

#include <QWidget>

class QCheckBox;
class QPushButton;
class QTextBrowser;

namespace Security {

// The comment tab of a property dialog: an HTML page from a query of the administrator's own,
// whose every bind parameter gets the object's name. Its switch and query are the settings
// "ShowComment" and "SQLComment" of the dialog's section; clicking the switch or accepting an
// edited query counts as an edit of the dialog, and the settings are saved with its script.
class TCommentTab : public QWidget
{
    Q_OBJECT

public:
    explicit TCommentTab(const QString &section, QWidget *parent = nullptr);

    QCheckBox *chkShowComment() const { return m_show; }
    QPushButton *btnEditQuery() const { return m_editQuery; }
    QTextBrowser *hvComment() const { return m_viewer; }
    QString CommentSql() const { return m_sql; }

    // Reads both settings, then checks them.
    void ReadSettings();
    void SaveSettings();
    // A blank query with the switch on is reported and the switch turned off (and saved).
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
    QCheckBox *m_show;
    QPushButton *m_editQuery;
    QTextBrowser *m_viewer;
};

} // namespace Security
