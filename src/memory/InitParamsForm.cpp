/*
 * Lists initialization parameters in a grid and opens one parameter's property dialog from it. The
 * constructor adds a properties action to the grid menu and the actions menu. It also installs a
 * cell-text function, so the TYPE column shows a type name from ParamTypeText instead of the
 * server's numeric code. The action reads the focused row's NAME value and passes it to
 * TInitParamPropsForm::Execute, together with whether this is a hidden-parameter list.
 * RegisterMemoryForms maps main-window commands to the openers of this list and of the SGA and PGA
 * forms.
 */
#include "InitParamsForm.h"

#include "InitParamPropsForm.h"
#include "MemPGAForm.h"
#include "MemSGAForm.h"

#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QMenu>

namespace Memory {

namespace {

// Only a column whose field is named TYPE, in any case, is translated; for example, a cell holding
// 3 reads "Integer". A row with fewer values than the column index, or a null cell, shows empty
// text, and every other column falls back to the grid's ordinary cell text.
QString paramCellText(const ListForms::VSTModel &model, int node, int column)
{
    if (column >= 0 && column < model.columns().size() &&
        model.column(column).FieldName.compare(QLatin1String("TYPE"), Qt::CaseInsensitive) == 0) {
        const QVector<QVariant> &values = model.nodeData(node).Values;
        const QVariant cell = column < values.size() ? values[column] : QVariant();
        return cell.isValid() ? ParamTypeText(cell.toInt()) : QString();
    }
    return ListForms::VSTGetCellText(model, node, column);
}

} // namespace

// Codes outside 1 to 6 give an empty string, so such a TYPE cell shows blank.
QString ParamTypeText(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Boolean");
    case 2:
        return QStringLiteral("String");
    case 3:
        return QStringLiteral("Integer");
    case 4:
        return QStringLiteral("Parameter file");
    case 5:
        return QStringLiteral("Reserved");
    case 6:
        return QStringLiteral("Big integer");
    default:
        return QString();
    }
}

TInitParamsForm::TInitParamsForm(QWidget *parent)
    : TBaseForm(parent)
    , m_actProperties(new QAction(QStringLiteral("Свойства"), this))
{
    m_actProperties->setToolTip(QStringLiteral("Свойства параметра инициализации"));
    ActionUpdate2(m_actProperties);
    connect(m_actProperties, &QAction::triggered, this, &TInitParamsForm::actPropertiesExecute);
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_actProperties);
    pmActions()->addSeparator();
    pmActions()->addAction(m_actProperties);
    VST()->vstModel().setCellTextFunc(paramCellText);
}

TInitParamsForm *TInitParamsForm::Open(int formId, const QString &caption, const QString &formKey)
{
    // An open tab with the same caption is brought forward instead of opening a second list, and
    // the caller then gets nullptr.
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TInitParamsForm;
    return form->Init(formId, caption, {}, formKey) ? form : nullptr;
}

bool TInitParamsForm::IsHidden() const
{
    return FormId() == 1031 || FormId() == 1061;
}

void TInitParamsForm::actPropertiesExecute()
{
    const int node = VST()->focusedNode();
    if (node < 0)
        return;
    const QString name = ListForms::VSTValueText(
        ListForms::VSTGetNodeValue(VST()->vstModel(), node, QStringLiteral("NAME")));
    // The list is read again only when the dialog reports that a changed value was applied.
    if (TInitParamPropsForm::Execute(name, IsHidden()))
        actRefreshExecute();
}

void TInitParamsForm::VSTNodeDblClick(int)
{
    // Actions are updated first, so a double click obeys the same enabled state as the menu item;
    // when that action is disabled, the click does nothing.
    UpdateActions();
    if (m_actProperties->isEnabled())
        actPropertiesExecute();
}

void RegisterMemoryForms(Core::TMainForm &mainForm)
{
    // Both commands share one opener; the request's form id later decides, through IsHidden,
    // whether the list is the hidden one.
    for (const char *command : {"actInitParams", "actHiddenParams"}) {
        mainForm.SetOpener(QLatin1String(command), [](const Core::FormRequest &request) {
            TInitParamsForm::Open(request.FormId, request.TabCaption, request.FormKey);
        });
    }
    mainForm.SetOpener(QStringLiteral("actSGA"),
                       [](const Core::FormRequest &) { TMemSGAForm::Open(); });
    mainForm.SetOpener(QStringLiteral("actPGA"),
                       [](const Core::FormRequest &) { TMemPGAForm::Open(); });
}

} // namespace Memory
