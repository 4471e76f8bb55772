/*
 * Runs the dialog shared by the security property forms. Tabs are registered with a loader each,
 * and m_loaded and m_loaders run parallel to the tab indices so that a tab loads on first show.
 * Edits from the tabs come in through Edited, which enables the buttons by mode. OK, Apply and SQL
 * go through ApplyCycle, which takes the script from the subclass's BuildScript, runs it on the
 * main connection and hands the failure count to ScriptRun.
 */
#include "SecPropsForm.h"

#include "listforms/CommentTab.h"
#include "GrantGrid.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "listforms/SqlEditForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Security {

// The comment tab is made without a parent; AddCommentTab places it in the tab widget later.
TSecPropsForm::TSecPropsForm(const QString &commentSection, QWidget *parent)
    : QDialog(parent)
    , m_pages(new QTabWidget(this))
    , m_comment(new ListForms::TCommentTab(commentSection))
    , m_sql(new QPushButton(QStringLiteral("SQL"), this))
    , m_ok(new QPushButton(QStringLiteral("OK"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
    , m_apply(new QPushButton(QStringLiteral("Пременить"), this))
{
    setSizeGripEnabled(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_sql);
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_apply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    // SQL and Apply stay off until Edited enables them.
    m_sql->setEnabled(false);
    m_apply->setEnabled(false);

    connect(m_sql, &QPushButton::clicked, this, &TSecPropsForm::actSQLExecute);
    connect(m_ok, &QPushButton::clicked, this, &TSecPropsForm::actOkExecute);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &TSecPropsForm::actApplyExecute);
    connect(m_pages, &QTabWidget::currentChanged, this, &TSecPropsForm::tabShown);
    connect(m_comment, &ListForms::TCommentTab::edited, this, &TSecPropsForm::Edited);
}

int TSecPropsForm::AddTab(QWidget *page, const QString &caption, const QString &hint,
                          const std::function<void()> &loader)
{
    // The loader and the loaded flag are appended in step with the tab, so their index equals the
    // tab index only while every tab goes through here.
    const int index = m_pages->addTab(page, caption);
    m_pages->setTabToolTip(index, hint);
    m_loaded.append(false);
    m_loaders.append(loader);
    return index;
}

int TSecPropsForm::AddGrantTab(TGrantGrid *grid, const QString &caption, const QString &hint)
{
    const int index = AddTab(grid, caption, hint, [grid] { grid->Load(); });
    m_grids.append(grid);
    connect(grid, &TGrantGrid::edited, this, &TSecPropsForm::Edited);
    // The tab index is captured so that a refresh can mark that tab as loaded.
    connect(grid, &TGrantGrid::refreshRequested, this,
            [this, grid, index] { refreshGrid(grid, index); });
    return index;
}

void TSecPropsForm::AddCommentTab()
{
    AddTab(m_comment, QStringLiteral("Комментарий"), QString(),
           [this] { m_comment->Load(ObjectName()); });
}

void TSecPropsForm::SetMode(bool isNew)
{
    m_new = isNew;
    const int commentIndex = m_pages->indexOf(m_comment);
    // A new object has no comment to load yet, so the comment tab is hidden.
    m_pages->setTabVisible(commentIndex, !isNew);
    m_ok->setText(isNew ? QStringLiteral("Создать") : QStringLiteral("OK"));
    m_apply->setVisible(!isNew);
    // Before the object exists there is nothing to reload, and the rows added so far stay.
    for (TGrantGrid *grid : std::as_const(m_grids))
        grid->actRefresh()->setEnabled(!isNew);
    if (isNew) {
        m_ok->setEnabled(false);
        m_sql->setEnabled(false);
        return;
    }
    m_ok->setEnabled(true);
    m_comment->ReadSettings();
    // The owner loads the first tab itself, so showing it must not run its loader again.
    if (!m_loaded.isEmpty())
        m_loaded[0] = true;
}

void TSecPropsForm::tabShown(int index)
{
    if (m_new || index < 0 || index >= m_loaded.size() || m_loaded[index])
        return;
    // The flag is set before the loader runs, so a loader that fails is not retried when the tab
    // is shown again.
    m_loaded[index] = true;
    if (m_loaders[index])
        m_loaders[index]();
}

void TSecPropsForm::refreshGrid(TGrantGrid *grid, int index)
{
    // The question is asked only when edits are pending and this grid has changed rows. Any answer
    // but Yes keeps the rows as they are.
    if (m_apply->isEnabled() && grid->AnyRowChanged() &&
        Core::AskYesNo(QStringLiteral("Обнаружены неприменённые изменения в данных. При "
                                      "обновлении они будут потеряны. Продолжить?")) !=
            Core::TDialogForm::ResultYes)
        return;
    m_loaded[index] = true;
    grid->Load();
}

void TSecPropsForm::Edited()
{
    // In a new object's dialog, SQL follows whatever CanCreate allows for the create button.
    if (m_new) {
        m_ok->setEnabled(CanCreate());
        m_sql->setEnabled(m_ok->isEnabled());
    } else if (m_ready) {
        m_apply->setEnabled(true);
        m_sql->setEnabled(true);
    }
}

void TSecPropsForm::ReloadTabs()
{
    // Other tabs reload on their next show. The current tab reloads now, but only if it had been
    // loaded.
    const int current = m_pages->currentIndex();
    for (int i = 0; i < m_loaded.size(); ++i) {
        if (i != current)
            m_loaded[i] = false;
    }
    if (current >= 0 && current < m_loaded.size() && m_loaded[current] && m_loaders[current])
        m_loaders[current]();
}

bool TSecPropsForm::ApplyCycle()
{
    m_script = BuildScript();
    if (!m_new)
        m_comment->SaveSettings();
    // The count is reset before each run; ExecScript adds to it. A new object's run passes m_new
    // so that it stops at its first failed statement.
    m_failures = 0;
    Core::MainDM->ExecScript(m_script, m_failures, m_new);
    if (!m_script.isEmpty())
        m_applied = true;
    ScriptRun(m_failures);
    return m_failures == 0;
}

void TSecPropsForm::actSQLExecute()
{
    // Shows the script that would run now without running it.
    QString text = BuildScript().join(QStringLiteral("\n"));
    ListForms::EditSQLText(text, true);
}

void TSecPropsForm::actApplyExecute()
{
    if (m_new)
        return;
    ApplyCycle();
    // The buttons are turned off after the reload, because the loaders fill widgets whose signals
    // call Edited and would turn them back on. They go off even when statements failed.
    ReloadTabs();
    m_sql->setEnabled(false);
    m_apply->setEnabled(false);
    AfterApply();
}

void TSecPropsForm::actOkExecute()
{
    // The script runs only for a new object or when edits are pending. A failed run keeps the
    // dialog open; otherwise OK just closes it.
    if ((m_new || m_apply->isEnabled()) && !ApplyCycle())
        return;
    accept();
}

} // namespace Security
