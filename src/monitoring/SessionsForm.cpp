#include "SessionsForm.h"

#include "ProcessForm.h"
#include "SessionCells.h"
#include "SessionPropsForm.h"
#include "TraceForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QLabel>
#include <QMenu>

namespace Monitoring {

namespace {

const ListForms::TChoice statusChoices[] = {
    {"Все", "%"},           {"Активные", "ACTIVE"}, {"Неактивные", "INACTIVE"},
    {"Уснувшие", "SNIPED"}, {"Убитые", "KILLED"},
};
const ListForms::TChoice typeChoices[] = {
    {"Все", "%"}, {"Пользовательские", "USER"}, {"Фоновые", "BACKGROUND"}};

// The items the form checks before any setting is read.
constexpr int defaultStatusIndex = 1;
constexpr int defaultTypeIndex = 1;

} // namespace

TSessionsForm::TSessionsForm(bool queue, QWidget *parent)
    : TBaseForm(parent)
    , m_queue(queue)
    , m_actions(this)
    , m_actProperties(new QAction(QStringLiteral("Свойства"), this))
    , m_sessionsLabel(new QLabel(QStringLiteral("Сеансов:"), this))
{
    m_actProperties->setToolTip(QStringLiteral("Открыть окно свойств выбранного сеанса"));
    createMenus();

    InsertStatusLabel(m_sessionsLabel);

    ListForms::VSTModel &model = VST()->vstModel();
    model.setCellTextFunc(SessionCellText);
    model.setStyleFunc(SessionCellStyle);
    if (m_queue) {
        actFilter()->setVisible(false);
        VST()->setTreeLook(true);
        VST()->setHeaderSortEnabled(false);
    }
}

void TSessionsForm::createMenus()
{
    ActionUpdate2(m_actions.actTraceEnable);
    ActionUpdate2(m_actions.actTraceDisable);
    ActionUpdate2(m_actProperties);
    for (KillKind kind : {KillKind::DisconnectPostTransaction, KillKind::DisconnectImmediate,
                          KillKind::Kill, KillKind::KillImmediate}) {
        QAction *action = m_actions.killAction(kind);
        ActionUpdate1(action);
        connect(action, &QAction::triggered, this, [this, kind] { actKillExecute(kind); });
    }
    connect(m_actions.actTraceEnable, &QAction::triggered, this,
            &TSessionsForm::actTraceEnableExecute);
    connect(m_actions.actTraceDisable, &QAction::triggered, this,
            &TSessionsForm::actTraceDisableExecute);
    connect(m_actProperties, &QAction::triggered, this, &TSessionsForm::actPropertiesExecute);

    m_actions.AddTo(pmGrid());
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_actProperties);
    pmActions()->addSeparator();
    m_actions.AddTo(pmActions());

    if (m_queue)
        return;
    m_status = AddChoiceMenu(QStringLiteral("Статус сеанса"), statusChoices, defaultStatusIndex,
                             QStringLiteral("StatusIndex"), QStringLiteral("1"));
    m_type = AddChoiceMenu(QStringLiteral("Тип сеанса"), typeChoices, defaultTypeIndex,
                           QStringLiteral("TypeIndex"), QStringLiteral("2"));
}

QMenu *TSessionsForm::miSessionStatus() const
{
    return m_status ? m_status->Menu() : nullptr;
}

QMenu *TSessionsForm::miSessionType() const
{
    return m_type ? m_type->Menu() : nullptr;
}

QAction *TSessionsForm::StatusItem(int index) const
{
    return m_status ? m_status->Item(index) : nullptr;
}

QAction *TSessionsForm::TypeItem(int index) const
{
    return m_type ? m_type->Item(index) : nullptr;
}

int TSessionsForm::StatusIndex() const
{
    return m_status ? m_status->Index() : defaultStatusIndex;
}

int TSessionsForm::TypeIndex() const
{
    return m_type ? m_type->Index() : defaultTypeIndex;
}

TSessionsForm *TSessionsForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TSessionsForm(IsQueueForm(formId));
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

void TSessionsForm::SelectStatus(int index)
{
    if (m_status)
        SelectChoice(m_status, index);
}

void TSessionsForm::SelectType(int index)
{
    if (m_type)
        SelectChoice(m_type, index);
}

bool TSessionsForm::actRefreshExecute()
{
    const int focusPosition = ListForms::VSTFocusPosition(*VST());
    const bool loaded = TBaseForm::actRefreshExecute();
    if (m_queue) {
        ListForms::VSTBuildLevelTree(*VST(), QStringLiteral("LEVEL1"), focusPosition);
        UpdateActions();
    }
    // All sessions of the instance, whatever the variant and its filters show; a list that
    // failed has reported its error, once.
    QVariant count;
    const bool counted =
        loaded && Core::MainDM->SelectValue(QStringLiteral("SELECT COUNT(*) FROM v$session"), count);
    m_sessionsLabel->setText(QStringLiteral("Сеансов: ") +
                             (counted ? ListForms::VSTValueText(count) : QString()));
    return loaded;
}

void TSessionsForm::actKillExecute(KillKind kind)
{
    const QVector<int> nodes = VST()->selectedNodes();
    if (nodes.isEmpty())
        return;
    const QString question = QStringLiteral("Вы уверены, что хотите ") + KillVerb(kind) +
                             QLatin1Char(' ') +
                             (nodes.size() == 1 ? QStringLiteral("выбранный сеанс?")
                                                : QStringLiteral("выбранные сеансы?"));
    if (Core::AskYesNo(question) != Core::TDialogForm::ResultYes)
        return;
    // Values are read before any statement runs: the list is refreshed only at the end.
    QVector<QPair<QString, QString>> sessions;
    const ListForms::VSTModel &model = VST()->vstModel();
    for (int node : nodes) {
        sessions.append({ListForms::VSTValueText(
                             ListForms::VSTGetNodeValue(model, node, QStringLiteral("SID"))),
                         ListForms::VSTValueText(
                             ListForms::VSTGetNodeValue(model, node, QStringLiteral("SERIAL#")))});
    }
    for (const auto &session : std::as_const(sessions))
        KillSession(kind, session.first, session.second);
    actRefreshExecute();
}

void TSessionsForm::actTraceEnableExecute()
{
    SessionTraceEnable(ListForms::VSTFocusedValue(*VST(), QStringLiteral("SID")),
                       ListForms::VSTFocusedValue(*VST(), QStringLiteral("SERIAL#")));
}

void TSessionsForm::actTraceDisableExecute()
{
    SessionTraceDisable(ListForms::VSTFocusedValue(*VST(), QStringLiteral("SID")),
                        ListForms::VSTFocusedValue(*VST(), QStringLiteral("SERIAL#")));
}

void TSessionsForm::actPropertiesExecute()
{
    if (VST()->focusedNode() < 0)
        return;
    TSessionPropsForm::Open(ListForms::VSTFocusedValue(*VST(), QStringLiteral("SID")),
                            ListForms::VSTFocusedValue(*VST(), QStringLiteral("SERIAL#")),
                            ListForms::VSTFocusedValue(*VST(), QStringLiteral("USERNAME")));
}

void TSessionsForm::VSTNodeDblClick(int)
{
    if (m_actProperties->isEnabled())
        actPropertiesExecute();
}

void RegisterMonitoringForms(Core::TMainForm &mainForm)
{
    for (const char *command : {"actSessions", "actSessionsLock", "actSessionsWait",
                                "actSessionsTransactions", "actSessionsIO", "actSessionsBlock"}) {
        mainForm.SetOpener(QLatin1String(command), [](const Core::FormRequest &request) {
            TSessionsForm::Open(request.FormId, request.TabCaption, request.FormKey);
        });
    }
    mainForm.SetOpener(QStringLiteral("actProcess"), [](const Core::FormRequest &request) {
        TProcessForm::Open(request.FormId, request.TabCaption, request.FormKey);
    });
}

} // namespace Monitoring
