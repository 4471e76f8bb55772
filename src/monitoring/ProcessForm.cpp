#include "ProcessForm.h"

#include "SessionPropsForm.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QBrush>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>

namespace Monitoring {

namespace {

using ListForms::VSTIsColumn;

// The pattern is compared with the background flag, read as "0" for user processes.
const ListForms::TChoice typeChoices[] = {{"Все", "%"}, {"Пользовательские", "0"}, {"Фоновые", "1"}};
constexpr int defaultTypeIndex = 0;

QString processCellText(const ListForms::VSTModel &model, int node, int column)
{
    if (column < 0 || column >= model.columns().size())
        return QString();
    const QVariant &cell = ListForms::VSTCellValue(model, node, column);
    if (VSTIsColumn(model, column, "BACKGROUND")) {
        const QString flag = ListForms::VSTValueText(cell);
        if (flag.isEmpty())
            return QStringLiteral("пользовательский");
        return flag == QLatin1String("1") ? QStringLiteral("фоновый") : QString();
    }
    for (const char *memory :
         {"PGA_USED_MEM", "PGA_ALLOC_MEM", "PGA_FREEABLE_MEM", "PGA_MAX_MEM"}) {
        if (VSTIsColumn(model, column, memory))
            return cell.isValid() ? Core::FormatSize(cell) : QString();
    }
    return ListForms::VSTGetCellText(model, node, column);
}

// A process without a session shows its empty SID cell in red.
QVariant processCellStyle(const ListForms::VSTModel &model, int node, int column, int role)
{
    if (role != Qt::ForegroundRole && role != Qt::BackgroundRole)
        return QVariant();
    if (!VSTIsColumn(model, column, "SID") || ListForms::VSTCellValue(model, node, column).isValid())
        return QVariant();
    return QBrush(role == Qt::ForegroundRole ? QColor(Qt::red) : QColor(255, 220, 220));
}

} // namespace

TProcessForm::TProcessForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actSessProps(new QAction(QStringLiteral("Свойства сеанса"), this))
    , m_processLabel(new QLabel(QStringLiteral("Процессов:"), this))
{
    m_actSessProps->setToolTip(
        QStringLiteral("Открыть окно свойств сеанса связанного с процессом"));
    connect(m_actSessProps, &QAction::triggered, this, &TProcessForm::actSessPropsExecute);
    pmGrid()->addAction(m_actSessProps);
    // Its rule looks at the focused row's SID as well as the selection.
    connect(VST()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TProcessForm::updateSessPropsAction);
    connect(VST()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TProcessForm::updateSessPropsAction);
    updateSessPropsAction();

    m_type = AddChoiceMenu(QStringLiteral("Тип процесса"), typeChoices, defaultTypeIndex,
                           QStringLiteral("TypeIndex"), QStringLiteral("1"));
    InsertStatusLabel(m_processLabel);

    VST()->vstModel().setCellTextFunc(processCellText);
    VST()->vstModel().setStyleFunc(processCellStyle);
}

TProcessForm *TProcessForm::Open(int formId, const QString &caption, const QString &formKey)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TProcessForm;
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

void TProcessForm::SelectType(int index)
{
    SelectChoice(m_type, index);
}

bool TProcessForm::actRefreshExecute()
{
    const bool loaded = TBaseForm::actRefreshExecute();
    // All processes of the instance, whatever the type filter shows; a list that failed has
    // reported its error, once.
    QVariant count;
    const bool counted =
        loaded && Core::MainDM->SelectValue(QStringLiteral("SELECT COUNT(*) FROM v$process"), count);
    m_processLabel->setText(QStringLiteral("Процессов: ") +
                            (counted ? ListForms::VSTValueText(count) : QString()));
    updateSessPropsAction();
    return loaded;
}

void TProcessForm::updateSessPropsAction()
{
    m_actSessProps->setEnabled(VST()->selectedCount() == 1 &&
                               !ListForms::VSTFocusedValue(*VST(), QStringLiteral("SID")).isEmpty());
}

void TProcessForm::actSessPropsExecute()
{
    const QString sid = ListForms::VSTFocusedValue(*VST(), QStringLiteral("SID"));
    if (sid.isEmpty())
        return;
    TSessionPropsForm::Open(sid, ListForms::VSTFocusedValue(*VST(), QStringLiteral("SERIAL#")),
                            ListForms::VSTFocusedValue(*VST(), QStringLiteral("USERNAME_SESS")));
}

void TProcessForm::VSTNodeDblClick(int)
{
    updateSessPropsAction();
    if (m_actSessProps->isEnabled())
        actSessPropsExecute();
}

} // namespace Monitoring
