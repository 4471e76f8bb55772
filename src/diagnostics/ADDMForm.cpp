#include "ADDMForm.h"

#include "DiagnosticPack.h"
#include "ReportForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QMenu>

namespace Diagnostics {

namespace {

constexpr qint32 release11 = 1100000000;

bool release11Up()
{
    return Core::MainDM->ServerVersion >= release11;
}

QString taskNameOf(const ListForms::VSTGrid &grid, int node)
{
    return ListForms::VSTGetNodeValue(grid.vstModel(), node, QStringLiteral("TASK_NAME"))
        .toString();
}

} // namespace

TADDMForm::TADDMForm(QWidget *parent)
    : TPackListForm(parent)
    , m_actADDMReport(new QAction(QStringLiteral("Создать ADDM отчёт по задаче"), this))
    , m_actDeleteTask(new QAction(QStringLiteral("Удалить"), this))
{
    connect(m_actADDMReport, &QAction::triggered, this, &TADDMForm::actADDMReportExecute);
    connect(m_actDeleteTask, &QAction::triggered, this, &TADDMForm::actDeleteTaskExecute);
    ActionUpdate2(m_actADDMReport);
    ActionUpdate1(m_actDeleteTask);

    QMenu *menu = pmActions();
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, m_actADDMReport);
    menu->insertSeparator(first);
    menu->insertAction(first, m_actDeleteTask);
    menu->insertSeparator(first);
    pmGrid()->addAction(m_actADDMReport);
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_actDeleteTask);

}

void TADDMForm::actADDMReportExecute()
{
    const int node = VST()->focusedNode();
    if (node < 0 || !ConfirmDiagnosticPackUse())
        return;
    const QString name = taskNameOf(*VST(), node);
    QVariant report;
    if (!Core::MainDM->ExecFuncParams(release11Up()
                                          ? QStringLiteral("sys.dbms_addm.get_report")
                                          : QStringLiteral("sys.dbms_advisor.get_task_report"),
                                      {name}, report))
        return;
    ShowTextReport(QStringLiteral("Отчёт ADDM (") + name + QLatin1Char(')'), report.toString());
}

void TADDMForm::actDeleteTaskExecute()
{
    const ListForms::VSTGrid &grid = *VST();
    const QVector<int> nodes = grid.selectedNodes();
    if (nodes.isEmpty())
        return;
    const QString what = nodes.size() == 1
                             ? QStringLiteral("задачу <font color=red>%1</font> ")
                                   .arg(taskNameOf(grid, nodes.first()).toHtmlEscaped())
                             : QStringLiteral("выбранные задачи");
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what +
                       QLatin1Char('?')) != Core::TDialogForm::ResultYes)
        return;
    const QString procedure = release11Up() ? QStringLiteral("sys.dbms_addm.delete")
                                            : QStringLiteral("sys.dbms_advisor.delete_task");
    for (int node : nodes)
        Core::MainDM->ExecProcParams(procedure, {taskNameOf(grid, node)});
    actRefreshExecute();
}

void TADDMForm::VSTNodeDblClick(int)
{
    if (m_actADDMReport->isEnabled())
        actADDMReportExecute();
}

TADDMForm *ShowADDMTasks(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TADDMForm;
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

} // namespace Diagnostics
