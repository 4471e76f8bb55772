/*
 * An editable grid of privilege rows whose changes stay in the model as row states (rsAdded,
 * rsChanged, rsDeleted, rsUnchanged), reported through the edited and rowsRemoved signals. The
 * owner builds the actions menu in order: AddAddAction and AddToggles first, then FinishMenu,
 * which appends select-all and remove and runs the first UpdateActions. AddAutoFitOption puts a
 * view button into the toolbar. m_rules pairs actions with enabling functions that UpdateActions
 * re-checks on selection, current-row and menu events and after model updates. Load fills the grid
 * from m_query over the main session, and AdoptServerRows matches the server's rows to rows still
 * marked as added.
 */
#include "GrantGrid.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/MenuButton.h"
#include "listforms/FindFrame.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace Security {

using ListForms::TVSTData;
using ListForms::VSTModel;

TGrantGrid::TGrantGrid(QWidget *parent)
    : QWidget(parent)
    , m_grid(new ListForms::VSTGrid(this))
    , m_findFrame(new ListForms::TFindFrame(this))
    , m_menu(new QMenu(this))
    , m_rowCount(new QLabel(QStringLiteral("Строк: 0"), this))
    , m_updateTime(new QLabel(this))
    , m_actRefresh(new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                               QStringLiteral("Обновить"), this))
{
    // A flat list rather than a tree.
    m_grid->setTreeLook(false);
    m_findFrame->bind(m_grid);
    m_actRefresh->setToolTip(QStringLiteral("Обновить"));
    connect(m_actRefresh, &QAction::triggered, this, &TGrantGrid::refreshRequested);

    auto *tools = new QHBoxLayout;
    tools->setContentsMargins(2, 2, 2, 2);
    tools->setSpacing(2);
    auto *refresh = new QToolButton(this);
    refresh->setDefaultAction(m_actRefresh);
    refresh->setAutoRaise(true);
    tools->addWidget(refresh);
    tools->addWidget(Core::MenuButton(QStringLiteral("Действия"), m_menu, this));
    // The layout is kept before the find frame is added. AddAutoFitOption inserts at index 2,
    // after the refresh and actions buttons and before the find frame.
    m_toolsLayout = tools;
    tools->addWidget(m_findFrame, 1);

    auto *status = new QHBoxLayout;
    status->setContentsMargins(4, 2, 4, 2);
    status->addWidget(m_rowCount);
    status->addWidget(new QLabel(QStringLiteral("  |  "), this));
    status->addWidget(m_updateTime);
    status->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(tools);
    layout->addWidget(m_grid, 1);
    layout->addLayout(status);

    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The actions are re-enabled from the current selection before the menu pops up. For a scroll
    // area the request position is in viewport coordinates, hence the mapping from the viewport.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateActions();
        m_menu->popup(m_grid->viewport()->mapToGlobal(at));
    });
    connect(m_menu, &QMenu::aboutToShow, this, &TGrantGrid::UpdateActions);
    connect(&m_grid->vstModel(), &VSTModel::updateEnded, this, &TGrantGrid::gridUpdated);
    connect(m_grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TGrantGrid::UpdateActions);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TGrantGrid::UpdateActions);
}

QAction *TGrantGrid::AddAddAction(const QString &caption, const std::function<void()> &handler)
{
    // Add actions get no rule, so they stay enabled whatever is selected.
    QAction *action = m_menu->addAction(caption);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TGrantGrid::AddToggles(const QString &column, const QString &onCaption,
                            const QString &offCaption, TEnabling enabling)
{
    // Without a given function, both toggles are enabled while at least one row is selected.
    if (!enabling)
        enabling = [this] { return m_grid->selectedCount() > 0; };
    m_menu->addSeparator();
    // Makes two actions: "on" writes "YES" and "off" writes "NO" into the column of every selected
    // row. Both share one enabling function.
    for (const bool on : {true, false}) {
        QAction *action = m_menu->addAction(on ? onCaption : offCaption);
        connect(action, &QAction::triggered, this, [this, column, on] {
            SetSelected(column, on ? QStringLiteral("YES") : QStringLiteral("NO"));
        });
        m_rules.append({action, enabling});
    }
}

void TGrantGrid::FinishMenu(TEnabling selectAllEnabling)
{
    m_menu->addSeparator();
    m_actSelectAll = m_menu->addAction(QStringLiteral("Выделить всё"));
    connect(m_actSelectAll, &QAction::triggered, m_grid, &ListForms::VSTGrid::selectAllShown);
    // Without a function, select-all gets no rule and stays enabled.
    if (selectAllEnabling)
        m_rules.append({m_actSelectAll, selectAllEnabling});
    m_menu->addSeparator();
    m_actRemove = m_menu->addAction(QStringLiteral("Удалить"));
    connect(m_actRemove, &QAction::triggered, this, [this] { RemoveSelected(); });
    m_rules.append({m_actRemove, [this] { return m_grid->selectedCount() > 0; }});
    // The first check, so the menu starts out consistent with the selection.
    UpdateActions();
}

void TGrantGrid::AddAutoFitOption(bool checked)
{
    auto *view = new QMenu(this);
    m_actAutoFit = view->addAction(QStringLiteral("Автоширина столбцов по содержимому"));
    m_actAutoFit->setCheckable(true);
    m_actAutoFit->setChecked(checked);
    connect(m_actAutoFit, &QAction::triggered, this,
            [this] { ListForms::VSTAutoFitColumns(*m_grid, m_actAutoFit->isChecked()); });
    m_viewButton = Core::MenuButton(QStringLiteral("Вид"), view, this);
    m_toolsLayout->insertWidget(2, m_viewButton);
}

void TGrantGrid::UpdateActions()
{
    for (const auto &[action, enabling] : std::as_const(m_rules))
        action->setEnabled(enabling());
}

bool TGrantGrid::sameKey(int node, const QVector<QVariant> &values) const
{
    const TVSTData &row = m_grid->vstModel().nodeData(node);
    // Only the first m_keyColumns cells count, compared as text. Example: with m_keyColumns = 2, a
    // row matches when cells 0 and 1 equal the texts of values 0 and 1. A value missing from
    // values compares as an empty QVariant.
    for (int i = 0; i < m_keyColumns; ++i) {
        if (CellText(row, i) != ListForms::VSTValueText(values.value(i)))
            return false;
    }
    return true;
}

int TGrantGrid::FindRow(const QVector<QVariant> &values) const
{
    // A linear scan that returns the first match, or -1.
    for (int node = 0; node < m_grid->vstModel().nodeCount(); ++node) {
        if (sameKey(node, values))
            return node;
    }
    return -1;
}

bool TGrantGrid::AddRow(const QVector<QVariant> &values)
{
    VSTModel &model = m_grid->vstModel();
    const int found = FindRow(values);
    // A duplicate is never appended. A deleted duplicate is restored, and the result is false in
    // both cases.
    if (found >= 0) {
        TVSTData &row = model.nodeData(found);
        if (row.State == ListForms::rsDeleted) {
            // Back as it was loaded: whatever was toggled before the removal is undone too.
            row.Values = row.OldValues;
            model.setNodeState(found, ListForms::rsUnchanged);
            emit edited();
        }
        return false;
    }
    TVSTData row;
    for (const ListForms::TVSTColumn &column : model.columns())
        row.Names << column.FieldName.toUpper();
    row.Values = values;
    row.Values.resize(row.Names.size());
    row.OldValues = row.Values;
    row.State = ListForms::rsAdded;
    model.appendNode(std::move(row));
    emit edited();
    return true;
}

void TGrantGrid::ShowAdded(int node)
{
    VSTModel &model = m_grid->vstModel();
    // Re-sorts with the current column and order so the appended row lands in place. It gets focus
    // only if shown, since the find frame may filter it out.
    model.sortBy(model.sortColumn(), model.sortOrder());
    if (node >= 0 && model.isNodeShown(node)) {
        m_grid->focusNode(node);
        m_grid->scrollTo(model.indexOfNode(node));
    }
    m_grid->setFocus();
}

QStringList TGrantGrid::RemoveSelected()
{
    VSTModel &model = m_grid->vstModel();
    const QVector<int> nodes = m_grid->selectedNodes();
    if (nodes.isEmpty())
        return {};
    QStringList removed;
    QVector<int> added;
    for (int node : nodes) {
        // Every selected row's cell 0 is reported, whatever its state.
        removed << CellText(model.nodeData(node), 0);
        // Added rows never existed on the server, so they are dropped outright. Other rows are
        // only marked, so AddRow can restore them.
        if (model.nodeData(node).State == ListForms::rsAdded)
            added << node;
        else
            model.setNodeState(node, ListForms::rsDeleted);
    }
    // From the last, so that the nodes still to go keep their numbers.
    std::sort(added.begin(), added.end(), std::greater<int>());
    for (int node : std::as_const(added))
        model.removeNode(node);
    emit rowsRemoved(removed);
    emit edited();
    return removed;
}

void TGrantGrid::SetSelected(const QString &column, const QString &value)
{
    VSTModel &model = m_grid->vstModel();
    const QVector<int> nodes = m_grid->selectedNodes();
    for (int node : nodes) {
        TVSTData &row = model.nodeData(node);
        ListForms::VSTSetDataValue(row, column, value);
        // A row not added here becomes rsChanged when the new value differs from its loaded value;
        // toggling it back later leaves rsChanged in place.
        if (row.State != ListForms::rsAdded &&
            ListForms::VSTValueText(ListForms::VSTGetOldValue(row, column)) != value)
            row.State = ListForms::rsChanged;
        // For an added row the old value moves too, so it stays rsAdded with old and new values
        // equal.
        if (row.State == ListForms::rsAdded)
            ListForms::VSTSetDataValueAndOld(row, column, value);
        model.nodeChanged(node);
    }
    // edited is emitted only when at least one row was selected.
    if (!nodes.isEmpty())
        emit edited();
}

bool TGrantGrid::Load()
{
    m_query.setSession(Core::MainDM->ucMain());
    const bool loaded = ListForms::VSTFillFromQuery(m_query, *m_grid, m_findFrame, false);
    // The update time is set whether or not the load succeeded.
    m_updateTime->setText(
        Core::UpdateTimeText());
    return loaded;
}

void TGrantGrid::AdoptServerRows()
{
    m_query.setSession(Core::MainDM->ucMain());
    const Oracle::ResultSet result = m_query.open();
    VSTModel &model = m_grid->vstModel();
    QVector<int> columnOf;
    for (const ListForms::TVSTColumn &column : model.columns())
        columnOf << result.columnIndex(column.FieldName);
    for (const auto &serverRow : result.rows) {
        QVector<QVariant> values;
        for (int index : std::as_const(columnOf))
            values << (index >= 0 ? serverRow.value(index) : QVariant());
        const int node = FindRow(values);
        // Only rows still marked as added are touched. A server row without such a match is
        // skipped.
        if (node < 0 || model.nodeData(node).State != ListForms::rsAdded)
            continue;
        TVSTData &row = model.nodeData(node);
        // The server's values become the old values. The row turns rsUnchanged when every cell's
        // text equals them, and rsChanged otherwise, e.g. when a toggle was set after adding.
        row.OldValues = values;
        bool same = true;
        for (int i = 0; i < values.size(); ++i)
            same = same && CellText(row, i) == ListForms::VSTValueText(values[i]);
        row.State = same ? ListForms::rsUnchanged : ListForms::rsChanged;
        model.nodeChanged(node);
    }
}

TGrantRows TGrantGrid::Rows() const
{
    const VSTModel &model = m_grid->vstModel();
    TGrantRows rows;
    // Deleted rows are still in the model, so they are returned too, and the caller tells them
    // apart by State.
    for (int node : model.treeOrder())
        rows.push_back(model.nodeData(node));
    return rows;
}

bool TGrantGrid::AnyRowChanged() const
{
    return ListForms::VSTAnyRowChanged(m_grid->vstModel());
}

void TGrantGrid::gridUpdated()
{
    // Counts only shown rows, so rows hidden by the find frame are left out.
    m_rowCount->setText(QStringLiteral("Строк: %1").arg(m_grid->vstModel().shownCount()));
    // m_actAutoFit stays null until AddAutoFitOption runs; until then columns are not auto-fitted.
    ListForms::VSTAutoFitColumns(*m_grid, m_actAutoFit && m_actAutoFit->isChecked());
    UpdateActions();
}

} // namespace Security
