#include "AWRForm.h"

#include "ADDMForm.h"
#include "DiagnosticPack.h"
#include "ReportForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "listforms/InputValueForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QMenu>

namespace Diagnostics {

namespace {

constexpr qint32 release10 = 999999999;
constexpr qint32 release11 = 1100000000;

const QString dropProcedure = QStringLiteral("sys.dbms_workload_repository.drop_snapshot_range");

// The ADDM task of a pair before release 11. The database and the instance of the pair are
// named too: without them the task analyses the local snapshots of the same numbers.
const QStringList addmTaskBlock = {
    QStringLiteral("BEGIN"),
    QStringLiteral("  sys.dbms_advisor.create_task(:1, :2, :3);"),
    QStringLiteral("  dbms_advisor.set_task_parameter( :3, 'START_SNAPSHOT', :4);"),
    QStringLiteral("  dbms_advisor.set_task_parameter( :3, 'END_SNAPSHOT' , :5);"),
    QStringLiteral("  dbms_advisor.set_task_parameter( :3, 'DB_ID', :6);"),
    QStringLiteral("  dbms_advisor.set_task_parameter( :3, 'INSTANCE', :7);"),
    QStringLiteral("  sys.dbms_advisor.execute_task(:3);"),
    QStringLiteral("END;"),
};

qint64 cellInteger(const ListForms::VSTGrid &grid, int node, const QString &column)
{
    return ListForms::VSTGetNodeValue(grid.vstModel(), node, column).toLongLong();
}

QString pairText(const TAWRForm::SnapshotPair &pair)
{
    return QStringLiteral("(%1-%2)").arg(pair.BeginSnap).arg(pair.EndSnap);
}

// Runs a report query of the pair and shows its rows as one HTML page.
void showAWRReport(const QString &sql, const QVariantList &values, const QString &caption)
{
    QStringList lines;
    if (!Core::MainDM->SelectListParams(sql, values, lines))
        return;
    ShowHTMLReport(caption, lines.join(QLatin1Char('\n')));
}

} // namespace

QString DefaultTaskName(const QString &prefix)
{
    return prefix + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyyHHmmss"));
}

TAWRForm::TAWRForm(QWidget *parent)
    : TPackListForm(parent)
    , m_actCreateSnapshot(new QAction(QStringLiteral("Создать снимок"), this))
    , m_actAWRReportHTML(new QAction(QStringLiteral("Создать AWR отчёт в HTML формате"), this))
    , m_actAWRSQLReportHTML(
          new QAction(QStringLiteral("Создать AWR SQL отчёт в HTML формате"), this))
    , m_actADDMTask(new QAction(QStringLiteral("Создать и запустить ADDM задачу"), this))
    , m_actADDMAnalyzeDB(new QAction(
          QStringLiteral("Создать и запустить ADDM задачу по анализу базы данных"), this))
    , m_actDropSnapshot(new QAction(QStringLiteral("Удалить"), this))
{
    m_actDropSnapshot->setShortcut(QKeySequence::Delete);
    m_actDropSnapshot->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_actDropSnapshot);
    connect(m_actCreateSnapshot, &QAction::triggered, this, &TAWRForm::actCreateSnapshotExecute);
    connect(m_actAWRReportHTML, &QAction::triggered, this, &TAWRForm::actAWRReportHTMLExecute);
    connect(m_actAWRSQLReportHTML, &QAction::triggered, this,
            &TAWRForm::actAWRSQLReportHTMLExecute);
    connect(m_actADDMTask, &QAction::triggered, this, &TAWRForm::actADDMTaskExecute);
    connect(m_actADDMAnalyzeDB, &QAction::triggered, this, &TAWRForm::actADDMAnalyzeDBExecute);
    connect(m_actDropSnapshot, &QAction::triggered, this, &TAWRForm::actDropSnapshotExecute);

    // The list's own commands come first in "Действия", before export and print.
    QMenu *menu = pmActions();
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, m_actCreateSnapshot);
    menu->insertSeparator(first);
    menu->insertAction(first, m_actAWRReportHTML);
    menu->insertAction(first, m_actAWRSQLReportHTML);
    menu->insertSeparator(first);
    menu->insertAction(first, m_actADDMTask);
    menu->insertAction(first, m_actADDMAnalyzeDB);
    menu->insertSeparator(first);
    menu->insertAction(first, m_actDropSnapshot);
    menu->insertSeparator(first);
    pmGrid()->addAction(m_actDropSnapshot);

}

bool TAWRForm::GetSnapshotPair(SnapshotPair &pair)
{
    const ListForms::VSTGrid &grid = *VST();
    const QVector<int> nodes = grid.selectedNodes();
    if (nodes.size() != 2) {
        Core::ShowError(QStringLiteral("Выделите два снимка"));
        return false;
    }
    SnapshotPair chosen;
    for (int node : nodes) {
        chosen.Dbid = cellInteger(grid, node, QStringLiteral("DBID"));
        chosen.InstanceNumber = cellInteger(grid, node, QStringLiteral("INSTANCE_NUMBER"));
    }
    chosen.BeginSnap = cellInteger(grid, nodes[0], QStringLiteral("SNAP_ID"));
    chosen.EndSnap = cellInteger(grid, nodes[1], QStringLiteral("SNAP_ID"));
    if (chosen.BeginSnap == 0)
        return false;
    if (chosen.EndSnap < chosen.BeginSnap)
        std::swap(chosen.BeginSnap, chosen.EndSnap);
    pair = chosen;
    return true;
}

void TAWRForm::actCreateSnapshotExecute()
{
    if (!ConfirmDiagnosticPackUse())
        return;
    if (!Core::MainDM->ExecProc(QStringLiteral("sys.dbms_workload_repository.create_snapshot")))
        return;
    Core::ShowInfo(QStringLiteral("Снимок создан"));
    actRefreshExecute();
}

void TAWRForm::actDropSnapshotExecute()
{
    const ListForms::VSTGrid &grid = *VST();
    const QVector<int> nodes = grid.selectedNodes();
    if (nodes.isEmpty())
        return;
    const QString what =
        nodes.size() == 1
            ? QStringLiteral("снимок <font color=red>%1</font> ")
                  .arg(cellInteger(grid, nodes.first(), QStringLiteral("SNAP_ID")))
            : QStringLiteral(" выбранные снимки");
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what +
                       QLatin1Char('?')) != Core::TDialogForm::ResultYes)
        return;
    // Each row names its own database: imported snapshots keep the numbers they had, so a
    // number alone would drop the local snapshot of that number instead.
    for (int node : nodes) {
        const qint64 snapId = cellInteger(grid, node, QStringLiteral("SNAP_ID"));
        Core::MainDM->ExecProcParams(dropProcedure,
                                     {snapId, snapId, cellInteger(grid, node, QStringLiteral("DBID"))});
    }
    actRefreshExecute();
}

void TAWRForm::actAWRReportHTMLExecute()
{
    SnapshotPair pair;
    if (!GetSnapshotPair(pair) || !ConfirmDiagnosticPackUse())
        return;
    showAWRReport(QStringLiteral("SELECT output FROM table(sys.dbms_workload_repository."
                                 "awr_report_html(:1, :2, :3, :4))"),
                  {pair.Dbid, pair.InstanceNumber, pair.BeginSnap, pair.EndSnap},
                  QStringLiteral("Отчёт AWR ") + pairText(pair));
}

void TAWRForm::actAWRSQLReportHTMLExecute()
{
    SnapshotPair pair;
    if (!GetSnapshotPair(pair))
        return;
    QString sqlId;
    if (!ListForms::InputText(sqlId, QStringLiteral("Введите SQL ID")) ||
        !ConfirmDiagnosticPackUse())
        return;
    showAWRReport(QStringLiteral("SELECT output FROM table(sys.dbms_workload_repository."
                                 "awr_sql_report_html(:1, :2, :3, :4, :5))"),
                  {pair.Dbid, pair.InstanceNumber, pair.BeginSnap, pair.EndSnap, sqlId},
                  QStringLiteral("Отчёт AWR SQL ") + pairText(pair));
}

bool TAWRForm::chooseAnalysis(const QString &prefix, const QString &prompt, SnapshotPair &pair,
                              QString &name)
{
    if (!GetSnapshotPair(pair))
        return false;
    name = DefaultTaskName(prefix);
    return ListForms::InputText(name, prompt) && ConfirmDiagnosticPackUse();
}

void TAWRForm::actADDMTaskExecute()
{
    SnapshotPair pair;
    QString name;
    if (!chooseAnalysis(QStringLiteral("ADDM:"), QStringLiteral("Введите имя задачи:"), pair,
                        name))
        return;
    Oracle::BindList binds = {{QStringLiteral("1"), QStringLiteral("ADDM")},
                              {QStringLiteral("2"), QVariant(), true},
                              {QStringLiteral("3"), name, true},
                              {QStringLiteral("4"), pair.BeginSnap},
                              {QStringLiteral("5"), pair.EndSnap},
                              {QStringLiteral("6"), pair.Dbid},
                              {QStringLiteral("7"), pair.InstanceNumber}};
    // The block goes straight to the session: an error is shown, nothing is logged.
    try {
        Core::MainDM->ucMain()->executeBlock(addmTaskBlock.join(QLatin1Char('\n')), binds);
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text().toHtmlEscaped());
        return;
    }
    Core::ShowInfo(QStringLiteral("ADDM задача ") + binds[2].value.toString().toHtmlEscaped() +
                   QStringLiteral(" создана"));
}

void TAWRForm::actADDMAnalyzeDBExecute()
{
    SnapshotPair pair;
    QString name;
    if (!chooseAnalysis(QStringLiteral("ANALYZE_DB_TASK_"), QStringLiteral("Введите имя задания:"),
                        pair, name))
        return;
    // The database of the pair is named, as the snapshots of an imported one keep their numbers.
    QVariantList returned;
    if (!Core::MainDM->ExecProcParams(QStringLiteral("sys.dbms_addm.analyze_db"),
                                      {name, pair.BeginSnap, pair.EndSnap, pair.Dbid}, returned))
        return;
    Core::ShowInfo(QStringLiteral("ADDM задача ") + returned.value(0).toString().toHtmlEscaped() +
                   QStringLiteral(" создана"));
}

TAWRForm *ShowAWRSnapshots(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TAWRForm;
    const bool release11Up = Core::MainDM->ServerVersion >= release11;
    form->actADDMTask()->setVisible(!release11Up);
    form->actADDMAnalyzeDB()->setVisible(release11Up);
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

void RegisterDiagnosticsForms(Core::TMainForm &mainForm)
{
    // Before release 10 the server has no workload repository; the navigator does not offer
    // the lists there, and a stray command opens nothing.
    mainForm.SetOpener(QStringLiteral("actAWRSnapshots"), [](const Core::FormRequest &request) {
        if (Core::MainDM->ServerVersion > release10)
            ShowAWRSnapshots(request.FormId, request.TabCaption, request.FormKey);
    });
    mainForm.SetOpener(QStringLiteral("actADDMTasks"), [](const Core::FormRequest &request) {
        if (Core::MainDM->ServerVersion > release10)
            ShowADDMTasks(request.FormId, request.TabCaption, request.FormKey);
    });
}

} // namespace Diagnostics
