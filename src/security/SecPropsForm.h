#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QPushButton;
class QTabWidget;

namespace ListForms {
class TCommentTab;
}

namespace Security {

class TGrantGrid;

// What the user, role and profile dialogs share: the tabs that load when first shown, the
// comment tab, the edit rule of the buttons and the apply cycle.
//
// A new object's dialog shows "Создать" (enabled once CanCreate holds) and "Отмена"; an
// existing object's shows "OK", "Отмена" and "Пременить", which any edit after loading enables.
// "SQL" follows "Создать" or "Пременить". The apply cycle builds the script, saves the comment
// settings of an existing object, runs the script (a new object's stops when its first
// statement fails) and remembers whether anything was applied.
class TSecPropsForm : public QDialog
{
    Q_OBJECT

public:
    QTabWidget *pcMain() const { return m_pages; }
    QPushButton *btnSQL() const { return m_sql; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    QPushButton *btnApply() const { return m_apply; }
    ListForms::TCommentTab *CommentTab() const { return m_comment; }

    bool IsNew() const { return m_new; }
    // Some non-empty script has been run.
    bool Applied() const { return m_applied; }
    // Failed statements of the last run.
    int Failures() const { return m_failures; }
    const QStringList &ScriptLines() const { return m_script; }
    bool IsTabLoaded(int index) const { return m_loaded.value(index); }

    // The three buttons and "SQL".
    void actSQLExecute();
    void actApplyExecute();
    void actOkExecute();
    // Builds and runs the script; true when no statement failed.
    bool ApplyCycle();
    // Any edit: brings the buttons in line with the rule.
    void Edited();

protected:
    TSecPropsForm(const QString &commentSection, QWidget *parent = nullptr);

    // Tabs in order; the loader runs when the tab is first shown (never for a new object).
    int AddTab(QWidget *page, const QString &caption, const QString &hint,
               const std::function<void()> &loader);
    // A grant tab: its refresh asks before unapplied changes of its grid go.
    int AddGrantTab(TGrantGrid *grid, const QString &caption, const QString &hint);
    // The comment tab, last.
    void AddCommentTab();

    // Arranges the buttons and the comment tab for the mode; an existing object's dialog reads
    // the comment settings and marks the first tab loaded (its owner loads it).
    void SetMode(bool isNew);
    // Loading before the dialog shows enables nothing; call once everything is loaded.
    void SetReady() { m_ready = true; }
    // Every tab is to be loaded again when next shown, the current one at once.
    void ReloadTabs();
    void SetTabLoaded(int index, bool loaded) { m_loaded[index] = loaded; }

    virtual QString ObjectName() const = 0;
    virtual bool CanCreate() const { return !ObjectName().isEmpty(); }
    virtual QStringList BuildScript() = 0;
    // After the script ran, with its number of failures.
    virtual void ScriptRun(int failures) { Q_UNUSED(failures); }
    // After "Пременить" reloaded the tabs.
    virtual void AfterApply() {}

private:
    void tabShown(int index);
    void refreshGrid(TGrantGrid *grid, int index);

    bool m_new = false;
    bool m_ready = false;
    bool m_applied = false;
    int m_failures = 0;
    QStringList m_script;
    QVector<bool> m_loaded;
    QVector<std::function<void()>> m_loaders;
    QList<TGrantGrid *> m_grids;
    QTabWidget *m_pages;
    ListForms::TCommentTab *m_comment;
    QPushButton *m_sql;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    QPushButton *m_apply;
};

} // namespace Security
