#include "AudViewForm.h"

#include "AudRecPropsForm.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "listforms/DateForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QBrush>
#include <QMenu>

namespace Audit {

namespace {

const QString DeleteRecord =
    QStringLiteral("DELETE FROM sys.aud$ WHERE sessionid = :1 AND entryid = :2");

// A failed operation is red in every column.
QVariant recordStyle(const ListForms::VSTModel &model, int node, int, int role)
{
    if (role != Qt::ForegroundRole)
        return QVariant();
    const QVariant code = ListForms::VSTGetNodeValue(model, node, QStringLiteral("RETURNCODE"));
    if (!code.isValid() || code.isNull() || code.toLongLong() == 0)
        return QVariant();
    return QBrush(Qt::red);
}

bool isSessionView(int formId)
{
    return formId == 1005 || formId == 1008;
}

} // namespace

TAudViewForm::TAudViewForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actProperties(new QAction(QStringLiteral("Свойства"), this))
    , m_actDelete(new QAction(QStringLiteral("Удалить запись"), this))
    , m_actSetPeriod(new QAction(QStringLiteral("Выбрать период времени..."), this))
{
    m_actProperties->setToolTip(QStringLiteral("Открыть окно свойств выбранной роли"));
    m_actDelete->setShortcut(QKeySequence::Delete);
    m_actDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_actDelete);
    ActionUpdate2(m_actProperties);
    ActionUpdate1(m_actDelete);
    connect(m_actProperties, &QAction::triggered, this, &TAudViewForm::actPropertiesExecute);
    connect(m_actDelete, &QAction::triggered, this, &TAudViewForm::actDeleteExecute);
    connect(m_actSetPeriod, &QAction::triggered, this, &TAudViewForm::actSetPeriodExecute);
    pmGrid()->addAction(m_actDelete);
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_actProperties);
    pmActions()->addSeparator();
    pmActions()->addAction(m_actDelete);
    pmActions()->addSeparator();
    pmView()->addSeparator();
    pmView()->addAction(m_actSetPeriod);
    VST()->vstModel().setStyleFunc(recordStyle);
}

TAudViewForm *TAudViewForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TAudViewForm;
    if (!form->Init(formId, caption, {}, formKey))
        return nullptr;
    // The session records are no single entries to open or delete.
    if (isSessionView(formId)) {
        form->m_actProperties->setVisible(false);
        form->m_actDelete->setVisible(false);
    }
    const QDate today = QDate::currentDate();
    form->SetPeriod(QDateTime(today, QTime(0, 0)), QDateTime(today, QTime(23, 59, 59, 999)));
    return form;
}

QDateTime TAudViewForm::PeriodStart() const
{
    const ListForms::TQueryParam *d1 = const_cast<TAudViewForm *>(this)->Query().findParam(
        QStringLiteral("d1"));
    return d1 ? d1->Value.toDateTime() : QDateTime();
}

QDateTime TAudViewForm::PeriodEnd() const
{
    const ListForms::TQueryParam *d2 = const_cast<TAudViewForm *>(this)->Query().findParam(
        QStringLiteral("d2"));
    return d2 ? d2->Value.toDateTime() : QDateTime();
}

void TAudViewForm::SetPeriod(const QDateTime &start, const QDateTime &end)
{
    Query().addParam(QStringLiteral("d1"), ListForms::ftDateTime, start);
    Query().addParam(QStringLiteral("d2"), ListForms::ftDateTime, end);
}

bool TAudViewForm::actRefreshExecute()
{
    if (!isVisible())
        return true;
    return TBaseForm::actRefreshExecute();
}

QString TAudViewForm::nodeValue(int node, const QString &name) const
{
    return node < 0 ? QString()
                    : ListForms::VSTValueText(
                          ListForms::VSTGetNodeValue(VST()->vstModel(), node, name));
}

void TAudViewForm::actPropertiesExecute()
{
    const int node = VST()->focusedNode();
    if (node < 0)
        return;
    TAudRecPropsForm::Execute(nodeValue(node, QStringLiteral("SESSIONID")).toLongLong(),
                              nodeValue(node, QStringLiteral("ENTRYID")).toLongLong());
}

void TAudViewForm::actDeleteExecute()
{
    const QVector<int> nodes = VST()->selectedNodes();
    if (nodes.isEmpty() || !m_actDelete->isVisible())
        return;
    if (Core::AskYesNo(QStringLiteral("Вы уверены, что хотите удалить ") +
                       (nodes.size() == 1 ? QStringLiteral("выбранную запись")
                                          : QStringLiteral("выбранные записи"))) !=
        Core::TDialogForm::ResultYes)
        return;
    Oracle::Session *session = Core::MainDM->ucMain();
    if (!session)
        return;
    // One transaction: a record that cannot go is reported and the others still go.
    int removed = 0;
    session->setAutoCommit(false);
    for (int node : nodes) {
        try {
            session->execute(DeleteRecord,
                             Oracle::positional({nodeValue(node, QStringLiteral("SESSIONID"))
                                                     .toLongLong(),
                                                 nodeValue(node, QStringLiteral("ENTRYID"))
                                                     .toLongLong()}));
            ++removed;
        } catch (const Oracle::OracleError &error) {
            Core::ShowError(error.text());
            Core::MainDM->Log().AddLog(error.text(), false);
        }
    }
    try {
        session->commit();
    } catch (const Oracle::OracleError &error) {
        removed = 0;
        Core::ShowError(error.text());
        Core::MainDM->Log().AddLog(error.text(), false);
    }
    session->setAutoCommit(true);
    if (removed > 0)
        Core::MainDM->Log().AddLog(QStringLiteral("Записи аудита удалены: %1, пользователь %2")
                                       .arg(removed)
                                       .arg(Core::MainDM->GetUserName()),
                                   true);
    actRefreshExecute();
}

void TAudViewForm::actSetPeriodExecute()
{
    QDateTime start;
    QDateTime end;
    if (!ListForms::PickPeriod(start, end))
        return;
    SetPeriod(start, end);
    actRefreshExecute();
}

void TAudViewForm::VSTNodeDblClick(int)
{
    if (m_actProperties->isVisible() && m_actProperties->isEnabled())
        actPropertiesExecute();
}

} // namespace Audit
