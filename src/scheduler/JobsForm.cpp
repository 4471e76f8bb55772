/*
 * Implements the jobs list. It builds the run, enable, disable, remove, create and properties
 * actions, puts them in the grid's context menu and in front of the base list's actions menu, and
 * keeps enable and disable in step with the selection and the focused row's BROKEN cell. Each
 * server action reads the job settings, asks for confirmation and collects the rows' JOB,
 * LOG_USER, NEXT_DATE, INTERVAL and WHAT cells. It then hands them to callAsOwners, which calls a
 * sys.dbms_job procedure as each row's owner through m_owner and logs each success. Creating a job
 * and opening its properties go through TJobPropsForm.
 */
#include "JobsForm.h"

#include "JobLog.h"
#include "JobPropsForm.h"

#include "core/DialogForm.h"
#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QMenu>

namespace Scheduler {

namespace {

// JobRowStyle compares the STATUS cell with this text exactly, so a row gets the running colour
// only on an exact match.
const QString RunningStatus = QStringLiteral("Выполняется");

// Turns the named field of a node into display text, so every check in this file compares strings,
// e.g. the BROKEN cell with "Y".
QString cell(const ListForms::VSTModel &model, int node, const char *name)
{
    return ListForms::VSTValueText(
        ListForms::VSTGetNodeValue(model, node, QLatin1String(name)));
}

// The confirmation questions are built as HTML, so the job number is wrapped in red font markup;
// the trailing space belongs to the result.
QString jobText(const QString &job)
{
    return QStringLiteral("задание <font color=red>") + job + QStringLiteral("</font> ");
}

} // namespace

// The checks run in order and the first match wins: a row with FAILURES above zero is red even
// while running or disabled, and a running row that is also broken is green. Roles other than
// foreground get an empty QVariant, so their default look stays. An empty or non-numeric FAILURES
// cell converts to 0 and does not count.
QVariant JobRowStyle(const ListForms::VSTModel &model, int node, int, int role)
{
    if (role != Qt::ForegroundRole)
        return QVariant();
    if (ListForms::VSTGetNodeValue(model, node, QStringLiteral("FAILURES")).toLongLong() > 0)
        return QBrush(Qt::red);
    if (cell(model, node, "STATUS") == RunningStatus)
        return QBrush(QColor(0x00, 0x80, 0x00));
    if (cell(model, node, "BROKEN") == QLatin1String("Y"))
        return QBrush(QColor(0x80, 0x80, 0x80));
    return QVariant();
}

TJobsForm::TJobsForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actSubmit(new QAction(QStringLiteral("Создать задание..."), this))
    , m_actRun(new QAction(QStringLiteral("Выполнить"), this))
    , m_actBrokenFalse(new QAction(QStringLiteral("Включить"), this))
    , m_actBrokenTrue(new QAction(QStringLiteral("Выключить"), this))
    , m_actRemove(new QAction(QStringLiteral("Удалить"), this))
    , m_actProperties(new QAction(QStringLiteral("Свойства"), this))
{
    createActions();
    VST()->vstModel().setStyleFunc(JobRowStyle);
    // Three triggers: the selection, the current row, and the model's updateEnded, because a
    // reload can change BROKEN values while the selection stays the same.
    connect(VST()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TJobsForm::updateBrokenActions);
    connect(VST()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TJobsForm::updateBrokenActions);
    connect(&VST()->vstModel(), &ListForms::VSTModel::updateEnded, this,
            &TJobsForm::updateBrokenActions);
    // Sets the starting state before any of those signals has fired.
    updateBrokenActions();
}

void TJobsForm::createActions()
{
    m_actSubmit->setToolTip(QStringLiteral("Создать новое задание "));
    m_actRun->setToolTip(QStringLiteral("Выполнить выбранное задание"));
    m_actBrokenFalse->setToolTip(QStringLiteral("Включить выбранное задание"));
    m_actBrokenTrue->setToolTip(QStringLiteral("Выключить выбранное задание"));
    m_actRemove->setToolTip(QStringLiteral("Удалить выбранное задание"));
    m_actRemove->setShortcut(QKeySequence::Delete);
    // Adding the action to the form itself makes the Delete key work while focus is in this form
    // or one of its children.
    m_actRemove->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_actRemove);
    m_actProperties->setToolTip(QStringLiteral("Открытие окна свойств выбранного задания"));
    ActionUpdate2(m_actRun);
    ActionUpdate1(m_actRemove);
    ActionUpdate2(m_actProperties);

    connect(m_actSubmit, &QAction::triggered, this, &TJobsForm::actSubmitExecute);
    connect(m_actRun, &QAction::triggered, this, &TJobsForm::actRunExecute);
    // Both state actions share actBrokenExecute. The bool becomes the broken argument, so the
    // enable action passes false.
    connect(m_actBrokenFalse, &QAction::triggered, this, [this] { actBrokenExecute(false); });
    connect(m_actBrokenTrue, &QAction::triggered, this, [this] { actBrokenExecute(true); });
    connect(m_actRemove, &QAction::triggered, this, &TJobsForm::actRemoveExecute);
    connect(m_actProperties, &QAction::triggered, this, &TJobsForm::actPropertiesExecute);

    QMenu *grid = pmGrid();
    grid->addAction(m_actRun);
    grid->addSeparator();
    grid->addAction(m_actBrokenFalse);
    grid->addAction(m_actBrokenTrue);
    grid->addSeparator();
    grid->addAction(m_actRemove);
    grid->addSeparator();
    grid->addAction(m_actProperties);
    grid->addSeparator();

    // The list's own items come first in the actions menu, the base list's after them.
    QMenu *actions = pmActions();
    // On an empty menu value(0) gives nullptr, and inserting before nullptr appends, so the order
    // below holds either way.
    QAction *first = actions->actions().value(0);
    actions->insertAction(first, m_actSubmit);
    actions->insertSeparator(first);
    actions->insertAction(first, m_actRun);
    actions->insertSeparator(first);
    actions->insertAction(first, m_actBrokenFalse);
    actions->insertAction(first, m_actBrokenTrue);
    actions->insertSeparator(first);
    actions->insertAction(first, m_actRemove);
    actions->insertSeparator(first);
}

void TJobsForm::updateBrokenActions()
{
    const int selected = VST()->selectedCount();
    const int focused = VST()->focusedNode();
    // With no focused row the text is empty, so for a single selection neither action is enabled.
    const QString broken = focused < 0 ? QString() : cell(VST()->vstModel(), focused, "BROKEN");
    // They act on the selected rows: without one there is nothing to act on.
    m_actBrokenFalse->setEnabled(selected > 1 || (selected == 1 && broken == QLatin1String("Y")));
    m_actBrokenTrue->setEnabled(selected > 1 || (selected == 1 && broken == QLatin1String("N")));
}

TJobsForm *TJobsForm::Open(int formId, const QString &caption, const QString &formKey)
{
    // If a tab with this caption exists it is activated and nothing new is made. Without a main
    // form a new list is always created.
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TJobsForm;
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

TJobsForm::Row TJobsForm::rowOf(int node) const
{
    const ListForms::VSTModel &model = VST()->vstModel();
    // The values follow Row's field order: job, owner, nextDate, interval, what. The owner comes
    // from LOG_USER.
    return {cell(model, node, "JOB"), cell(model, node, "LOG_USER"), cell(model, node, "NEXT_DATE"),
            cell(model, node, "INTERVAL"), cell(model, node, "WHAT")};
}

QString TJobsForm::focusedValue(const QString &name) const
{
    const int node = VST()->focusedNode();
    // Returns an empty string when no row is focused; actPropertiesExecute relies on that to do
    // nothing.
    return node < 0 ? QString()
                    : ListForms::VSTValueText(
                          ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
}

void TJobsForm::actSubmitExecute()
{
    // The number stays -1 when the dialog reports no job number; the list is then refreshed but no
    // row gets focus.
    int job = -1;
    if (!TJobPropsForm::CreateJob(job))
        return;
    actRefreshExecute();
    if (job < 0)
        return;
    // The search runs after the refresh, because reloading renumbers the nodes. It looks in column
    // 0 for the job number as text.
    const int node = ListForms::VSTFindNodeByText(VST()->vstModel(), 0, QString::number(job));
    if (node >= 0)
        VST()->focusNode(node);
    VST()->setFocus();
}

int TJobsForm::callAsOwners(const QVector<Row> &rows, const JobSettings &settings,
                            const QString &procedure, const QVariantList &extraArgs,
                            const std::function<QVector<JobLogLine>(const Row &)> &logLines)
{
    // Example: three rows; acting as the second row's owner fails, and the third call fails. The
    // result is 1, with one log entry, and Release runs three times.
    int done = 0;
    for (const Row &row : rows) {
        if (m_owner.Act(row.owner, settings)) {
            // The job number always comes first, then the extras, e.g. (job, true) when disabling
            // a job.
            QVariantList args = QVariantList{row.job.toLongLong()} + extraArgs;
            if (m_owner.Call(procedure, args)) {
                ++done;
                // Logging happens only when the settings enable it, and each entry is dated at the
                // moment its call succeeded.
                if (settings.LogEnable)
                    WriteJobLog(settings.LogName,
                                JobLogEntry(JobLogDate(QDateTime::currentDateTime()),
                                            logLines(row)));
            }
        }
        // Whatever happened, the owner gives back what it was lent.
        m_owner.Release();
    }
    return done;
}

QVector<JobLogLine> TJobsForm::logHead(const QString &action, const Row &row)
{
    // These are the three lines every log entry starts with; the callers append their action's own
    // lines after them.
    return {{JobLogLabel::Action, action}, {JobLogLabel::Job, row.job},
            {JobLogLabel::Owner, row.owner}};
}

void TJobsForm::actRunExecute()
{
    // Running a job uses the focused row only, not the selection.
    const int node = VST()->focusedNode();
    if (node < 0)
        return;
    const JobSettings settings = JobSettings::Read();
    const Row row = rowOf(node);
    if (Core::AskYesNo(QStringLiteral("Запустить задание <font color=red>") + row.job +
                       QStringLiteral("</font> на выполнение?")) != Core::TDialogForm::ResultYes)
        return;
    // The info message appears only when the single call succeeded. The refresh below runs either
    // way, so the list shows the server's current state.
    if (callAsOwners({row}, settings, QStringLiteral("sys.dbms_job.run"), {},
                     [](const Row &row) { return logHead(QStringLiteral("Выполнение"), row); }))
        Core::ShowInfo(QStringLiteral("Задание №") + row.job +
                       QStringLiteral(" запущено на выполнение"));
    actRefreshExecute();
}

void TJobsForm::actBrokenExecute(bool broken)
{
    const QVector<int> nodes = VST()->selectedNodes();
    if (nodes.isEmpty())
        return;
    const JobSettings settings = JobSettings::Read();
    // The one-job question names the focused row's JOB.
    const QString what = nodes.size() == 1 ? jobText(focusedValue(QStringLiteral("JOB")))
                                           : QStringLiteral("выбранные задания");
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите ") +
                       (broken ? QStringLiteral("выключить ") : QStringLiteral("включить ")) +
                       what + QStringLiteral("?")) != Core::TDialogForm::ResultYes)
        return;
    QVector<Row> rows;
    for (int node : nodes)
        rows << rowOf(node);
    const QString action = broken ? QStringLiteral("Выключение") : QStringLiteral("Включение");
    // Passes broken as the extra argument. The log keeps the next date as the list showed it
    // before the change.
    callAsOwners(rows, settings, QStringLiteral("sys.dbms_job.broken"), {broken},
                 [&action](const Row &row) {
                     return logHead(action, row) +
                            QVector<JobLogLine>{{JobLogLabel::OldNextDate, row.nextDate}};
                 });
    actRefreshExecute();
}

void TJobsForm::actRemoveExecute()
{
    const QVector<int> nodes = VST()->selectedNodes();
    if (nodes.isEmpty())
        return;
    const JobSettings settings = JobSettings::Read();
    QVector<Row> rows;
    for (int node : nodes)
        rows << rowOf(node);
    // Here the question names the selected row's own job.
    const QString what = rows.size() == 1 ? jobText(rows.first().job)
                                          : QStringLiteral("выбранные задания");
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what +
                       QStringLiteral("?")) != Core::TDialogForm::ResultYes)
        return;
    // The log keeps the next date, interval and WHAT, since the job is gone once the call
    // succeeds.
    callAsOwners(rows, settings, QStringLiteral("sys.dbms_job.remove"), {}, [](const Row &row) {
        return logHead(QStringLiteral("Удаление"), row) +
               QVector<JobLogLine>{{JobLogLabel::NextDate, row.nextDate},
                                   {JobLogLabel::RemovedInterval, row.interval},
                                   {JobLogLabel::What, row.what}};
    });
    actRefreshExecute();
}

void TJobsForm::actPropertiesExecute()
{
    const QString job = focusedValue(QStringLiteral("JOB"));
    if (job.isEmpty())
        return;
    // toInt gives 0 for text that is not a number.
    if (TJobPropsForm::JobProperties(job.toInt()))
        actRefreshExecute();
}

void TJobsForm::VSTNodeDblClick(int)
{
    // A double-click follows the properties action's enabled state, so it does nothing while that
    // action is disabled.
    if (m_actProperties->isEnabled())
        actPropertiesExecute();
}

void RegisterSchedulerForms(Core::TMainForm &mainForm)
{
    // The opener is registered under "actJobs", and it discards Open's result.
    mainForm.SetOpener(QStringLiteral("actJobs"), [](const Core::FormRequest &request) {
        TJobsForm::Open(request.FormId, request.TabCaption, request.FormKey);
    });
}

} // namespace Scheduler
