#include "SessionsForm.h"

#include "ProcessForm.h"
#include "SessionCells.h"
#include "SessionPropsForm.h"
#include "TraceForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/QvConf.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QActionGroup>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>

namespace Monitoring {

namespace {

const QString StatusIndexName = QStringLiteral("StatusIndex");
const QString TypeIndexName = QStringLiteral("TypeIndex");

struct Choice
{
    const char *caption;
    const char *pattern;
};

const Choice statusChoices[] = {
    {"Все", "%"},           {"Активные", "ACTIVE"}, {"Неактивные", "INACTIVE"},
    {"Уснувшие", "SNIPED"}, {"Убитые", "KILLED"},
};
const Choice typeChoices[] = {
    {"Все", "%"}, {"Пользовательские", "USER"}, {"Фоновые", "BACKGROUND"}};

constexpr int statusCount = int(std::size(statusChoices));
constexpr int typeCount = int(std::size(typeChoices));
// The items the form checks before any setting is read.
constexpr int defaultStatusIndex = 1;
constexpr int defaultTypeIndex = 1;

// A stored index, or the default when the setting holds none that fits.
int storedIndex(const QString &formKey, const QString &name, int count, int fallback)
{
    bool ok = false;
    const int index = Core::ConfStore->GetValue(formKey, name).toInt(&ok);
    return ok && index >= 0 && index < count ? index : fallback;
}

QActionGroup *radioItems(QMenu *menu, const Choice *choices, int count, QObject *parent)
{
    auto *group = new QActionGroup(parent);
    group->setExclusive(true);
    for (int i = 0; i < count; ++i) {
        QAction *item = menu->addAction(QString::fromUtf8(choices[i].caption));
        item->setCheckable(true);
        item->setData(i);
        group->addAction(item);
    }
    return group;
}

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

    // The session count stands first in the status panel.
    if (auto *status = qobject_cast<QBoxLayout *>(lRowCount()->parentWidget()->layout())) {
        m_sessionsLabel->setParent(lRowCount()->parentWidget());
        status->insertWidget(0, m_sessionsLabel);
        status->insertWidget(1,
                             new QLabel(QStringLiteral("  |  "), m_sessionsLabel->parentWidget()));
    }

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
    pmView()->addSeparator();
    m_statusMenu = pmView()->addMenu(QStringLiteral("Статус сеанса"));
    m_typeMenu = pmView()->addMenu(QStringLiteral("Тип сеанса"));
    m_statusGroup = radioItems(m_statusMenu, statusChoices, statusCount, this);
    m_typeGroup = radioItems(m_typeMenu, typeChoices, typeCount, this);
    checkItems(defaultStatusIndex, defaultTypeIndex);
    connect(m_statusGroup, &QActionGroup::triggered, this,
            [this](QAction *item) { SelectStatus(item->data().toInt()); });
    connect(m_typeGroup, &QActionGroup::triggered, this,
            [this](QAction *item) { SelectType(item->data().toInt()); });
}

void TSessionsForm::checkItems(int statusIndex, int typeIndex)
{
    StatusItem(statusIndex)->setChecked(true);
    TypeItem(typeIndex)->setChecked(true);
}

QAction *TSessionsForm::StatusItem(int index) const
{
    return m_statusGroup ? m_statusGroup->actions().value(index) : nullptr;
}

QAction *TSessionsForm::TypeItem(int index) const
{
    return m_typeGroup ? m_typeGroup->actions().value(index) : nullptr;
}

int TSessionsForm::StatusIndex() const
{
    const QAction *checked = m_statusGroup ? m_statusGroup->checkedAction() : nullptr;
    return checked ? checked->data().toInt() : defaultStatusIndex;
}

int TSessionsForm::TypeIndex() const
{
    const QAction *checked = m_typeGroup ? m_typeGroup->checkedAction() : nullptr;
    return checked ? checked->data().toInt() : defaultTypeIndex;
}

TSessionsForm *TSessionsForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TSessionsForm(IsQueueForm(formId));
    QVariantList pairs;
    if (!form->IsQueue()) {
        const int status = storedIndex(formKey, StatusIndexName, statusCount, defaultStatusIndex);
        const int type = storedIndex(formKey, TypeIndexName, typeCount, defaultTypeIndex);
        form->checkItems(status, type);
        pairs = {QStringLiteral("1"), QString::fromUtf8(statusChoices[status].pattern),
                 QStringLiteral("2"), QString::fromUtf8(typeChoices[type].pattern)};
    }
    return form->Init(formId, caption, pairs, formKey) ? form : nullptr;
}

void TSessionsForm::SelectStatus(int index)
{
    StatusItem(index)->setChecked(true);
    if (ListForms::TQueryParam *pattern = Query().findParam(QStringLiteral("1")))
        pattern->Value = QString::fromUtf8(statusChoices[index].pattern);
    actRefreshExecute();
}

void TSessionsForm::SelectType(int index)
{
    TypeItem(index)->setChecked(true);
    if (ListForms::TQueryParam *pattern = Query().findParam(QStringLiteral("2")))
        pattern->Value = QString::fromUtf8(typeChoices[index].pattern);
    actRefreshExecute();
}

bool TSessionsForm::actRefreshExecute()
{
    const bool loaded = TBaseForm::actRefreshExecute();
    if (m_queue)
        ListForms::VSTBuildLevelTree(*VST(), QStringLiteral("LEVEL1"));
    // All sessions of the instance, whatever the variant and its filters show.
    QVariant count;
    const bool counted =
        Core::MainDM->SelectValue(QStringLiteral("SELECT COUNT(*) FROM v$session"), count);
    m_sessionsLabel->setText(QStringLiteral("Сеансов: ") +
                             (counted ? ListForms::VSTValueText(count) : QString()));
    return loaded;
}

QString TSessionsForm::focusedValue(const QString &name) const
{
    const int node = VST()->focusedNode();
    return node < 0
               ? QString()
               : ListForms::VSTValueText(ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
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
    SessionTraceEnable(focusedValue(QStringLiteral("SID")),
                       focusedValue(QStringLiteral("SERIAL#")));
}

void TSessionsForm::actTraceDisableExecute()
{
    SessionTraceDisable(focusedValue(QStringLiteral("SID")),
                        focusedValue(QStringLiteral("SERIAL#")));
}

void TSessionsForm::actPropertiesExecute()
{
    if (VST()->focusedNode() < 0)
        return;
    TSessionPropsForm::Open(focusedValue(QStringLiteral("SID")),
                            focusedValue(QStringLiteral("SERIAL#")),
                            focusedValue(QStringLiteral("USERNAME")));
}

void TSessionsForm::VSTNodeDblClick(int)
{
    if (m_actProperties->isEnabled())
        actPropertiesExecute();
}

void TSessionsForm::FormClose()
{
    if (!m_queue && Core::ConfStore) {
        Core::ConfStore->SetValue(FormKey(), StatusIndexName, StatusIndex());
        Core::ConfStore->SetValue(FormKey(), TypeIndexName, TypeIndex());
    }
    TBaseForm::FormClose();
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
