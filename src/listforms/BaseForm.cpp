/*
 * A generic list form: a grid filled from a catalogue query, a tool bar with Actions and View
 * menus, refresh and find, and a status line with the row count, the update time and the filter
 * state. Open leads to Init, where the catalogue prepares the grid and query for the form id,
 * choice menus restore their saved choices and add their parameters, bindPairs copies the values
 * into the query, the stored column settings are read, and a first refresh fills the grid.
 * Commands are enabled by selection count through two registered action lists, rechecked on every
 * selection change and grid update. Closing saves the choices, the auto fit state and changed
 * widths under the form key once.
 */
#include "BaseForm.h"

#include "CatalogReads.h"
#include "FilterForm.h"
#include "FindFrame.h"
#include "VSTExport.h"
#include "VSTGrid.h"
#include "VSTPrint.h"
#include "VSTUtils.h"

#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/MenuButton.h"
#include "core/QvConf.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace ListForms {

namespace {

// Names of the form key's configuration entries; both are read by Init and written by FormClose.
const QString AutoFitColsName = QStringLiteral("AutoFitCols");
const QString ColsWidthName = QStringLiteral("ColsWidth");

// A configuration entry of the form key; a missing one has been reported by the store and
// fails the opening.
QString formSetting(const QString &formKey, const QString &name)
{
    // An invalid QVariant means the entry is missing; the exception fails Init, which shows it and
    // deletes the form.
    const QVariant value = Core::ConfStore->GetValue(formKey, name);
    if (!value.isValid())
        throw std::runtime_error(
            QStringLiteral("Настройка %1 раздела %2 не задана").arg(name, formKey).toStdString());
    return value.toString();
}

} // namespace

// The grid, find frame and menus are built in the initializer list because createActions and
// createLayout both use them.
TBaseForm::TBaseForm(QWidget *parent)
    : QWidget(parent)
    , m_vst(new VSTGrid(this))
    , m_findFrame(new TFindFrame(this))
    , m_actionsMenu(new QMenu(this))
    , m_viewMenu(new QMenu(this))
    , m_gridMenu(new QMenu(this))
{
    m_vst->setObjectName(QStringLiteral("VST"));
    m_vst->setTreeLook(false);
    createActions();
    createLayout();

    // Every end of a model update refreshes the row count, the column fit and the action states.
    connect(&m_vst->vstModel(), &VSTModel::updateEnded, this, &TBaseForm::VSTUpdating);
    connect(m_vst, &VSTGrid::columnWidthTracked, this, &TBaseForm::VSTAfterColumnWidthTracking);
    connect(m_vst->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TBaseForm::UpdateActions);
    connect(m_vst, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        const int node = m_vst->vstModel().nodeOf(index);
        // Only a non-negative node reaches VSTNodeDblClick; other double clicks are ignored.
        if (node >= 0)
            VSTNodeDblClick(node);
    });
    m_vst->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_vst, &QWidget::customContextMenuRequested, this, &TBaseForm::showGridMenu);
    UpdateActions();
}

TBaseForm::~TBaseForm() = default;

void TBaseForm::createActions()
{
    // Triggered through a lambda because actRefreshExecute returns bool and is virtual: the result
    // is dropped and an override, such as TPackListForm's, is the one called.
    m_actRefresh = new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                               QStringLiteral("Обновить"), this);
    m_actRefresh->setToolTip(QStringLiteral("Обновить"));
    m_actRefresh->setShortcut(QKeySequence::Refresh);
    m_actRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(m_actRefresh, &QAction::triggered, this, [this] { actRefreshExecute(); });

    m_actAutoFit = new QAction(QStringLiteral("Автоширина столбцов по содержимому"), this);
    m_actAutoFit->setCheckable(true);
    // Starts checked; Init replaces it with the stored setting.
    m_actAutoFit->setChecked(true);
    connect(m_actAutoFit, &QAction::triggered, this, &TBaseForm::actAutoFitColumnsExecute);

    m_actPrint = new QAction(QStringLiteral("Печать..."), this);
    m_actPrint->setToolTip(QStringLiteral("Печать"));
    connect(m_actPrint, &QAction::triggered, this, &TBaseForm::actPrintExecute);

    m_actExport = new QAction(QStringLiteral("Вывести список в файл..."), this);
    connect(m_actExport, &QAction::triggered, this, &TBaseForm::actExportExecute);

    m_actSelectAll = new QAction(QStringLiteral("Выделить всё"), this);
    connect(m_actSelectAll, &QAction::triggered, this, &TBaseForm::actSelectAllExecute);

    m_actFilter = new QAction(QStringLiteral("Фильтр..."), this);
    connect(m_actFilter, &QAction::triggered, this, &TBaseForm::actFilterExecute);

    // F5 refreshes wherever the focus is inside the form.
    addAction(m_actRefresh);

    m_actionsMenu->addAction(m_actExport);
    m_actionsMenu->addSeparator();
    m_actionsMenu->addAction(m_actPrint);
    m_viewMenu->addAction(m_actAutoFit);
    m_viewMenu->addSeparator();
    m_viewMenu->addAction(m_actFilter);

    // Print, export and select all need at least one selected row, so they start disabled on an
    // empty grid.
    ActionUpdate1(m_actPrint);
    ActionUpdate1(m_actExport);
    ActionUpdate1(m_actSelectAll);
}

void TBaseForm::createLayout()
{
    auto *toolPanel = new QWidget(this);
    auto *tools = new QHBoxLayout(toolPanel);
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(2);
    m_actionsButton = Core::MenuButton(QStringLiteral("Действия"), m_actionsMenu, toolPanel);
    m_viewButton = Core::MenuButton(QStringLiteral("Вид"), m_viewMenu, toolPanel);
    auto *refreshButton = new QToolButton(toolPanel);
    refreshButton->setDefaultAction(m_actRefresh);
    refreshButton->setAutoRaise(true);
    tools->addWidget(m_actionsButton);
    tools->addWidget(m_viewButton);
    tools->addWidget(refreshButton);
    // The find frame takes the remaining width of the tool bar.
    tools->addWidget(m_findFrame, 1);

    auto *statusPanel = new QWidget(this);
    auto *status = new QHBoxLayout(statusPanel);
    status->setContentsMargins(4, 2, 4, 2);
    status->setSpacing(0);
    // The status line is row count, separator, update time, separator, filter label and stretch;
    // TPackListForm and InsertStatusLabel insert into this layout by index, so changing the order
    // moves their labels.
    m_rowCount = new QLabel(QStringLiteral("Строк: "), statusPanel);
    m_updateTime = new QLabel(QStringLiteral("Обновлено:"), statusPanel);
    m_filterLabel = new QLabel(QStringLiteral("Фильтр: Выкл."), statusPanel);
    status->addWidget(m_rowCount);
    status->addWidget(new QLabel(QStringLiteral("  |  "), statusPanel));
    status->addWidget(m_updateTime);
    status->addWidget(new QLabel(QStringLiteral("  |  "), statusPanel));
    status->addWidget(m_filterLabel);
    status->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolPanel);
    layout->addWidget(m_vst, 1);
    layout->addWidget(statusPanel);
}

bool TBaseForm::Init(int formId, const QString &caption, const QVariantList &pairs,
                     const QString &formKey)
{
    // Init resets what a previous opening left: the width flag, a fresh filter, and the pairs that
    // the choice menus then extend.
    m_widthsChanged = false;
    m_formId = formId;
    m_pairs = pairs;
    m_formKey = formKey;
    m_filter = std::make_unique<TQviAppFilter>();
    try {
        // Throws on a catalogue error, which the catch below shows before the form is discarded.
        AppCatalog().PrepareGrid(formId, 1, m_findFrame, m_query, *m_vst);
        // Each choice appends its name and pattern after the opener's pairs; bindPairs takes the
        // first match of a name, so an opener's value of the same name wins.
        for (TChoiceMenu *choice : std::as_const(m_choices)) {
            choice->Restore(formKey);
            m_pairs << choice->ParamName() << choice->Pattern();
        }
        bindPairs();
        setWindowTitle(caption);
        // Runs after binding and titling; a missing setting throws here, before any query runs.
        loadConfiguredColumns();
        // A query error has been shown by the refresh; the list opens anyway, empty, and can be
        // refreshed once the cause is put right.
        actRefreshExecute();
        // The form is placed only after the first refresh, so it appears already filled.
        if (Core::MainForm)
            Core::MainForm->ShowInTab(this);
        else
            show();
        return true;
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        // deleteLater, since Init is still running on this object; Open then returns nullptr.
        deleteLater();
        return false;
    }
}

TBaseForm *TBaseForm::Open(int formId, const QString &caption, const QString &formKey,
                           const QVariantList &pairs)
{
    // An open tab with the same caption is only activated; no form is built and nullptr is
    // returned, as on a failed Init.
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    // Created without a parent; Init places it in a tab or shows it as a top-level window.
    auto *form = new TBaseForm;
    return form->Init(formId, caption, pairs, formKey) ? form : nullptr;
}

// The opener's values replace the catalogue defaults; a parameter it does not name is NULL.
void TBaseForm::bindPairs()
{
    // The names are collected first, then each is looked up through findParam to receive its
    // value.
    QStringList names;
    for (const TQueryParam &param : m_query.params())
        names.append(param.Name);
    for (const QString &name : std::as_const(names)) {
        QVariant value;
        // Pairs are read as name, value, name, value, and i + 1 < size skips an unpaired tail:
        // {"OWNER", "SYS", "TYPE"} binds OWNER only.
        for (qsizetype i = 0; i + 1 < m_pairs.size(); i += 2) {
            if (m_pairs[i].toString() == name) {
                value = m_pairs[i + 1];
                break;
            }
        }
        m_query.findParam(name)->Value = value;
    }
}

void TBaseForm::loadConfiguredColumns()
{
    // FormClose writes "True" or "False", which ToBool reads back here.
    m_actAutoFit->setChecked(Core::TQvConf::ToBool(formSetting(m_formKey, AutoFitColsName)));
    VSTApplyColumnWidths(*m_vst, formSetting(m_formKey, ColsWidthName));
}

bool TBaseForm::fillGrid()
{
    // The main connection is looked up each time: a reconnect replaces its session. A list
    // over a local database was pointed at it by its opener.
    if (!m_query.localDb())
        m_query.setSession(Core::MainDM->ucMain());
    return VSTFillFromQuery(m_query, *m_vst, m_findFrame, true);
}

bool TBaseForm::actRefreshExecute()
{
    // The update time is stamped and actions rechecked even when loading failed.
    const bool loaded = fillGrid();
    m_updateTime->setText(Core::UpdateTimeText());
    UpdateActions();
    return loaded;
}

void TBaseForm::actAutoFitColumnsExecute()
{
    VSTAutoFitColumns(*m_vst, m_actAutoFit->isChecked());
}

void TBaseForm::actSelectAllExecute()
{
    m_vst->selectAllShown();
}

void TBaseForm::actPrintExecute()
{
    VSTPrint(*m_vst);
}

void TBaseForm::actExportExecute()
{
    VSTExport(*m_vst, windowTitle());
}

void TBaseForm::actFilterExecute()
{
    // The filter catalogue is read on each call; a catalogue error is shown and the dialog is not
    // opened.
    TFilterCatalog catalog;
    try {
        catalog = AppCatalog().GetFilterCatalog(m_formId);
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        return;
    }
    // A cancelled dialog leaves the label and the grid unchanged.
    if (!ExecFilterDialog(catalog, m_query, *m_filter, this))
        return;
    // Starting from the panel's palette puts the text back to normal colour when the filter is
    // switched off.
    QPalette palette = m_filterLabel->parentWidget()->palette();
    if (m_filter->Active) {
        m_filterLabel->setText(QStringLiteral("Фильтр: Вкл."));
        palette.setColor(QPalette::WindowText, Qt::red);
    } else {
        m_filterLabel->setText(QStringLiteral("Фильтр: Выкл."));
    }
    m_filterLabel->setPalette(palette);
    // The refresh is what applies the new filter to the grid.
    actRefreshExecute();
}

TChoiceMenu *TBaseForm::AddChoiceMenu(const QString &title, std::span<const TChoice> choices,
                                      int defaultIndex, const QString &settingName,
                                      const QString &paramName)
{
    // A separator only before the first choice menu divides the choices from auto fit and filter.
    if (m_choices.isEmpty())
        m_viewMenu->addSeparator();
    auto *choice = new TChoiceMenu(m_viewMenu->addMenu(title), choices, defaultIndex, settingName,
                                   paramName, this);
    // Every choice goes through SelectChoice, so the check mark, the query parameter and the grid
    // change together.
    connect(choice, &TChoiceMenu::chosen, this,
            [this, choice](int index) { SelectChoice(choice, index); });
    m_choices.append(choice);
    return choice;
}

void TBaseForm::SelectChoice(TChoiceMenu *menu, int index)
{
    menu->Check(index);
    // When the query has no parameter of that name, only the check mark changes, but the grid is
    // still refreshed.
    if (TQueryParam *pattern = m_query.findParam(menu->ParamName()))
        pattern->Value = menu->Pattern();
    actRefreshExecute();
}

void TBaseForm::InsertStatusLabel(QLabel *label)
{
    // Inserts at indexes 0 and 1, ahead of the row count, so each call puts its label first with a
    // separator after it.
    auto *status = qobject_cast<QBoxLayout *>(m_rowCount->parentWidget()->layout());
    label->setParent(m_rowCount->parentWidget());
    status->insertWidget(0, label);
    status->insertWidget(1, new QLabel(QStringLiteral("  |  "), label->parentWidget()));
}

void TBaseForm::ActionUpdate1(QAction *action)
{
    // Update1 actions need one or more selected rows; an action also in the Update2 list ends up
    // needing exactly one, since UpdateActions checks that list last.
    m_update1Actions.append(action);
    action->setEnabled(m_vst->selectedCount() >= 1);
}

void TBaseForm::ActionUpdate2(QAction *action)
{
    m_update2Actions.append(action);
    action->setEnabled(m_vst->selectedCount() == 1);
}

void TBaseForm::ActionAlwaysEnabled(QAction *action)
{
    // Removing every registration keeps later selection changes from disabling the action again.
    m_update1Actions.removeAll(action);
    m_update2Actions.removeAll(action);
    action->setEnabled(true);
}

void TBaseForm::UpdateActions()
{
    const int selected = m_vst->selectedCount();
    for (QAction *action : std::as_const(m_update1Actions))
        action->setEnabled(selected >= 1);
    for (QAction *action : std::as_const(m_update2Actions))
        action->setEnabled(selected == 1);
}

void TBaseForm::VSTUpdating()
{
    // The count is the model's shown count, written on each update.
    m_rowCount->setText(QStringLiteral("Строк: %1").arg(m_vst->vstModel().shownCount()));
    VSTAutoFitColumns(*m_vst, m_actAutoFit->isChecked());
    UpdateActions();
}

void TBaseForm::VSTAfterColumnWidthTracking(int column)
{
    // With auto fit on, a manual width change is not marked for saving; the model's reference
    // width is updated in both cases.
    if (!m_actAutoFit->isChecked())
        m_widthsChanged = true;
    m_vst->vstModel().setColumnReferenceWidth(column, m_vst->columnWidthOf(column));
}

void TBaseForm::showGridMenu(const QPoint &position)
{
    // Nothing pops up while no items have been added to the grid menu.
    if (!m_gridMenu->isEmpty())
        m_gridMenu->popup(m_vst->viewport()->mapToGlobal(position));
}

// Does nothing in the base form; subclasses override it to act on a double-clicked node.
void TBaseForm::VSTNodeDblClick(int) {}

void TBaseForm::FormClose()
{
    // A form without a key, or without a configuration store, saves nothing.
    if (m_formKey.isEmpty() || !Core::ConfStore)
        return;
    for (const TChoiceMenu *choice : std::as_const(m_choices))
        choice->Store(m_formKey);
    Core::ConfStore->SetValue(m_formKey, AutoFitColsName,
                              m_actAutoFit->isChecked() ? QStringLiteral("True")
                                                        : QStringLiteral("False"));
    // Widths are written only after a manual change with auto fit off; otherwise the stored widths
    // stay as they were.
    if (m_widthsChanged)
        Core::ConfStore->SetValue(m_formKey, ColsWidthName, VSTColumnWidthsText(*m_vst));
}

void TBaseForm::closeEvent(QCloseEvent *event)
{
    // Closing the tab and closing the main window may both ask; the settings are saved once.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    // Closing is always accepted; saving the settings never stops it.
    event->accept();
}

void RegisterPlainLists(Core::TMainForm &mainForm)
{
    // Each of these commands opens a plain TBaseForm from the request's form id, caption and key,
    // with no pairs; Open's result is dropped because the form places itself.
    for (const char *command : {"actAlertsOutstanding", "actAlertsHistory", "actUndoStat"}) {
        mainForm.SetOpener(QLatin1String(command), [](const Core::FormRequest &request) {
            TBaseForm::Open(request.FormId, request.TabCaption, request.FormKey);
        });
    }
}

} // namespace ListForms
