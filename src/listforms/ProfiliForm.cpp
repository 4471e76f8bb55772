#include "ProfiliForm.h"

#include "InputValueForm.h"
#include "OrderForm.h"
#include "VSTGrid.h"
#include "VSTUtils.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/QvConf.h"
#include "local/SqliteDb.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace ListForms {

namespace {

constexpr int ProfileOrderFormId = 1076;

QString nodeText(const VSTModel &model, int node, const char *column)
{
    return VSTGetNodeValue(model, node, QLatin1String(column)).toString();
}

// Whether a profile other than the one with the ID is shown under the text in the profile
// lists: by its display name, or by its name when it has none. Choosing a profile by its caption
// would otherwise reach either of the two.
bool captionTaken(const QString &text, const QVariant &id)
{
    Local::Statement count = Core::MainDM->ucConf().prepare(
        QStringLiteral("SELECT COUNT(*) FROM Profiles"
                       " WHERE (DisplayName = :1 OR (IFNULL(DisplayName, '') = '' AND Name = :1))"
                       "   AND ID <> :2"));
    count.bind(QStringLiteral(":1"), text);
    count.bind(QStringLiteral(":2"), id);
    return count.step() && count.intValue(0) > 0;
}

} // namespace

TProfiliForm::TProfiliForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actZadOtobrImya(new QAction(QStringLiteral("Задать отображаемое имя..."), this))
    , m_actReorder(new QAction(QStringLiteral("Изменить порядок в выпадающем списке..."), this))
    , m_actDelete(new QAction(QStringLiteral("Удалить"), this))
{
    connect(m_actZadOtobrImya, &QAction::triggered, this, &TProfiliForm::actZadOtobrImyaExecute);
    connect(m_actReorder, &QAction::triggered, this, &TProfiliForm::actReorderExecute);
    connect(m_actDelete, &QAction::triggered, this, &TProfiliForm::actDeleteExecute);

    QAction *first = pmActions()->actions().value(0);
    pmActions()->insertAction(first, m_actZadOtobrImya);
    pmActions()->insertAction(first, m_actReorder);
    pmActions()->insertSeparator(first);
    pmActions()->insertAction(first, m_actDelete);
    pmActions()->insertSeparator(first);
    pmGrid()->addAction(m_actZadOtobrImya);
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_actDelete);

    ActionUpdate2(m_actZadOtobrImya);
    ActionUpdate1(m_actDelete);
}

TProfiliForm *TProfiliForm::Open(const Core::FormRequest &request)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(request.TabCaption))
        return nullptr;
    auto *form = new TProfiliForm;
    form->Query().setLocalDb(&Core::MainDM->ucConf());
    return form->Init(request.FormId, request.TabCaption, {}, request.FormKey) ? form : nullptr;
}

void TProfiliForm::actZadOtobrImyaExecute()
{
    const VSTModel &model = VST()->vstModel();
    const int node = VST()->focusedNode();
    if (node < 0)
        return;
    const QVariant id = VSTGetNodeValue(model, node, QStringLiteral("ID"));
    const QString name = nodeText(model, node, "Name");
    const QString displayName = nodeText(model, node, "DisplayName");
    const QString current = displayName.isEmpty() ? name : displayName;

    QString answer = current;
    if (!InputText(answer, QStringLiteral("Введите отображаемое имя профиля")))
        return;
    answer = answer.trimmed();
    if (answer.compare(current, Qt::CaseInsensitive) == 0)
        return;
    try {
        if (captionTaken(answer, id)) {
            Core::ShowError(QStringLiteral("Данное имя присвоено другому профилю"));
            return;
        }
        Local::Statement update = Core::MainDM->ucConf().prepare(
            QStringLiteral("UPDATE Profiles SET DisplayName = :1 WHERE ID = :2"));
        update.bind(1, answer);
        update.bind(2, id);
        update.step();
        if (Core::MainForm) {
            Core::MainForm->FillProfileBox();
            // The status bar names the connected profile only.
            if (name == Core::ConfStore->ProfileName())
                Core::MainForm->StatusPanel(2)->setText(answer);
        }
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
    }
    actRefreshExecute();
}

void TProfiliForm::actReorderExecute()
{
    try {
        if (!OrderItems(ProfileOrderFormId, {}))
            return;
        if (Core::MainForm)
            Core::MainForm->FillProfileBox();
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
    }
    actRefreshExecute();
}

void TProfiliForm::actDeleteExecute()
{
    const VSTModel &model = VST()->vstModel();
    const QVector<int> nodes = VST()->selectedNodes();
    if (nodes.isEmpty())
        return;
    const QString what =
        nodes.size() == 1
            ? QStringLiteral("профиль ") + Core::RedName(nodeText(model, nodes.first(), "Name")) +
                  QStringLiteral(" ")
            : QStringLiteral("выбранные профили");
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") + what +
                       QStringLiteral("?")) != Core::TDialogForm::ResultYes)
        return;
    Local::SqliteDb &conf = Core::MainDM->ucConf();
    for (int node : nodes) {
        if (nodeText(model, node, "Name") == Core::ConfStore->ProfileName()) {
            Core::ShowError(QStringLiteral("Нельзя удалять активный профиль"));
            continue;
        }
        const QVariant id = VSTGetNodeValue(model, node, QStringLiteral("ID"));
        try {
            Local::Transaction transaction(conf);
            for (const char *sql :
                 {"DELETE FROM Params WHERE ProfilID = :1", "DELETE FROM Profiles WHERE ID = :1"}) {
                Local::Statement statement = conf.prepare(QLatin1String(sql));
                statement.bind(1, id);
                statement.step();
            }
            transaction.commit();
        } catch (const std::exception &e) {
            Core::ShowError(QString::fromUtf8(e.what()));
        }
    }
    actRefreshExecute();
    if (Core::MainForm) {
        try {
            Core::MainForm->FillProfileBox();
        } catch (const std::exception &e) {
            Core::ShowError(QString::fromUtf8(e.what()));
        }
    }
}

void RegisterProfiliForm(Core::TMainForm &mainForm)
{
    mainForm.SetOpener(QStringLiteral("actProfili"),
                       [](const Core::FormRequest &request) { TProfiliForm::Open(request); });
}

} // namespace ListForms
