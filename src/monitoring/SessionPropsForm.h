#pragma once

#include "SessionActions.h"

#include "listforms/ListQuery.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabBar;
class QTabWidget;
class QTextBrowser;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QsciScintilla;

namespace ListForms {
class TFindFrame;
class VSTGrid;
} // namespace ListForms

namespace Monitoring {

// One server session in a tab: the general page (two name/value trees and the session's
// current or previous SQL), its transaction, locks, open cursors with their SQL, statistics,
// wait events and a comment of the administrator's own query. Pages load when first shown and
// again on every refresh.
class TSessionPropsForm : public QWidget
{
    Q_OBJECT

public:
    enum Page { pgGeneral, pgTrans, pgLocks, pgCursors, pgStats, pgEvents, pgComment, PageCount };

    TSessionPropsForm(const QString &sid, const QString &serial, const QString &userName,
                      QWidget *parent = nullptr);
    ~TSessionPropsForm() override;

    // Activates the tab of the session's caption, or opens the form in a new tab; nullptr when
    // no new form opened.
    static TSessionPropsForm *Open(const QString &sid, const QString &serial,
                                   const QString &userName);
    static QString CaptionOf(const QString &userName, const QString &sid);

    QString Sid() const { return m_sid; }
    QString Serial() const { return m_serial; }
    QString UserName() const { return m_userName; }

    // Reloads every page that has been shown, in page order.
    void actRefreshExecute();
    // Kills or disconnects this session after a question, then refreshes.
    void actKillExecute(KillKind kind);
    void actTraceEnableExecute();
    void actTraceDisableExecute();
    void actEditCommentQueryExecute();
    bool IsPageLoaded(int page) const { return m_loaded[page]; }

    QTabWidget *pcMain() const { return m_pages; }
    QTreeWidget *vstGeneral1() const { return m_general1; }
    QTreeWidget *vstGeneral2() const { return m_general2; }
    QTabBar *tcSQL() const { return m_sqlTabs; }
    QsciScintilla *edSQL() const { return m_sqlEditor; }
    QsciScintilla *edCursorSQL() const { return m_cursorSqlEditor; }
    ListForms::VSTGrid *vstTrans() const { return m_trans; }
    ListForms::VSTGrid *vstLocks() const { return m_locks; }
    ListForms::VSTGrid *vstCursors() const { return m_cursors; }
    ListForms::VSTGrid *vstStats() const { return m_stats; }
    ListForms::VSTGrid *vstEvents() const { return m_events; }
    ListForms::TFindFrame *ffCursors() const { return m_ffCursors; }
    ListForms::TFindFrame *ffStats() const { return m_ffStats; }
    QLabel *lUpdateTime() const { return m_updateTime; }
    QLabel *lCursorsCount() const { return m_cursorsCount; }
    QLabel *lStatsCount() const { return m_statsCount; }
    QCheckBox *chkShowComment() const { return m_showComment; }
    QTextBrowser *hvComment() const { return m_comment; }
    const TSessionActions &Actions() const { return m_actions; }
    QAction *actRefresh() const { return m_actRefresh; }

    // The comment's query and its switch, as kept in the configuration.
    void CommentCheck();
    // Loads the SQL text of the focused cursor into the lower editor.
    void LoadCursorSQL();

private:
    void createLayout();
    QWidget *createGeneralPage();
    QWidget *createGridPage(ListForms::VSTGrid *grid, ListForms::TFindFrame *findFrame,
                            QLabel *countLabel, QsciScintilla *lowerEditor);
    QsciScintilla *createSqlEditor(QWidget *parent);
    void prepareQueries();
    void setSessionParams(ListForms::ListQuery &query, int count);
    void expandGeneralTrees();
    void pageShown(int page);
    void reloadPage(int page);
    void checkSessionExists();
    void reloadGeneral();
    void fillGeneral(const Oracle::ResultSet &session, const Oracle::ResultSet &stats);
    void showSqlText();
    void reloadGrid(ListForms::ListQuery &query, ListForms::VSTGrid &grid,
                    ListForms::TFindFrame *findFrame);
    void gridUpdated(ListForms::VSTGrid *grid);
    void reloadComment();
    void showCommentClicked();
    void saveSql(QsciScintilla *editor);
    void exportGrid(ListForms::VSTGrid *grid, int page);

    QString m_sid;
    QString m_serial;
    QString m_userName;
    bool m_recentRelease; // release 10 and later
    bool m_loaded[PageCount] = {};
    // Fills of the general trees expand rows without fitting columns each time.
    bool m_updatingGeneral = false;
    QString m_sqlTexts[2]; // current and previous statement of the last general reload

    ListForms::ListQuery uqGSession;
    ListForms::ListQuery uqGStats;
    ListForms::ListQuery uqTrans;
    ListForms::ListQuery uqLocks;
    ListForms::ListQuery uqCursors;
    ListForms::ListQuery uqStats;
    ListForms::ListQuery uqEvents;
    QString m_commentSql;

    TSessionActions m_actions;
    QAction *m_actRefresh;
    QTabWidget *m_pages = nullptr;
    QTreeWidget *m_general1 = nullptr;
    QTreeWidget *m_general2 = nullptr;
    QTabBar *m_sqlTabs = nullptr;
    QsciScintilla *m_sqlEditor = nullptr;
    QsciScintilla *m_cursorSqlEditor = nullptr;
    ListForms::VSTGrid *m_trans = nullptr;
    ListForms::VSTGrid *m_locks = nullptr;
    ListForms::VSTGrid *m_cursors = nullptr;
    ListForms::VSTGrid *m_stats = nullptr;
    ListForms::VSTGrid *m_events = nullptr;
    ListForms::TFindFrame *m_ffCursors = nullptr;
    ListForms::TFindFrame *m_ffStats = nullptr;
    QLabel *m_updateTime = nullptr;
    QLabel *m_cursorsCount = nullptr;
    QLabel *m_statsCount = nullptr;
    QCheckBox *m_showComment = nullptr;
    QPushButton *m_editCommentQuery = nullptr;
    QTextBrowser *m_comment = nullptr;
};

} // namespace Monitoring
