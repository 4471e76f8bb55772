#include "VSTGrid.h"

#include "VSTUtils.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace ListForms {

VSTGrid::VSTGrid(QWidget *parent) : QTreeView(parent), m_model(new VSTModel(this))
{
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setAlternatingRowColors(true);
    setTreeLook(false);

    QHeaderView *head = header();
    head->setStretchLastSection(false);
    head->setMinimumSectionSize(8); // saved widths are restored as they were, narrow ones too
    head->setSectionsMovable(true);
    head->setSectionsClickable(true);
    head->setSortIndicatorShown(true);
    head->setSortIndicator(-1, Qt::AscendingOrder);
    head->viewport()->installEventFilter(this);
    connect(head, &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_headerSort)
            VSTSortByHeader(*this, column);
    });
    connect(head, &QHeaderView::sectionResized, this, &VSTGrid::onSectionResized);
    connect(m_model, &QAbstractItemModel::modelReset, this, &VSTGrid::syncHeader);
}

void VSTGrid::setColumns(const QVector<TVSTColumn> &columns)
{
    m_model->setColumns(columns);
}

int VSTGrid::columnWidthOf(int column) const
{
    return m_model->column(column).Width;
}

void VSTGrid::setColumnWidthOf(int column, int width)
{
    m_model->setColumnWidth(column, width);
    if (!header()->isSectionHidden(column)) {
        m_syncingHeader = true;
        header()->resizeSection(column, width);
        m_syncingHeader = false;
    }
}

void VSTGrid::setColumnVisible(int column, bool visible)
{
    m_model->setColumnVisible(column, visible);
    m_syncingHeader = true;
    header()->setSectionHidden(column, !visible);
    if (visible)
        header()->resizeSection(column, m_model->column(column).Width);
    m_syncingHeader = false;
}

void VSTGrid::setTreeLook(bool tree)
{
    setRootIsDecorated(tree);
    setItemsExpandable(tree);
}

// A reset recreates the header's sections; they take the widths and visibility the columns
// hold, and the sort indicator of the model's sort.
void VSTGrid::syncHeader()
{
    QHeaderView *head = header();
    m_syncingHeader = true;
    for (int i = 0; i < m_model->columns().size(); ++i) {
        const TVSTColumn &column = m_model->column(i);
        head->setSectionHidden(i, !column.Visible);
        if (column.Visible)
            head->resizeSection(i, column.Width);
    }
    m_syncingHeader = false;
    head->setSortIndicator(m_model->sortColumn(), m_model->sortOrder());
}

void VSTGrid::onSectionResized(int column, int, int newSize)
{
    if (m_syncingHeader || column >= m_model->columns().size() || header()->isSectionHidden(column)
        || !m_model->column(column).Visible)
        return;
    m_model->setColumnWidth(column, newSize);
    if (m_userTracking && !m_trackedColumns.contains(column))
        m_trackedColumns.append(column);
}

bool VSTGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_userTracking = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            m_trackedColumns.clear();
        } else if (event->type() == QEvent::MouseButtonRelease && m_userTracking) {
            m_userTracking = false;
            const QList<int> tracked = std::exchange(m_trackedColumns, {});
            for (int column : tracked)
                emit columnWidthTracked(column);
        }
    }
    return QTreeView::eventFilter(watched, event);
}

int VSTGrid::focusedNode() const
{
    return m_model->nodeOf(currentIndex());
}

void VSTGrid::focusNode(int node)
{
    const QModelIndex index = m_model->indexOfNode(node);
    if (!index.isValid())
        return;
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect
                                                 | QItemSelectionModel::Rows);
    scrollTo(index);
}

QVector<int> VSTGrid::selectedNodes() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    std::vector<char> selected(m_model->nodeCount(), 0);
    for (const QModelIndex &index : rows)
        selected[m_model->nodeOf(index)] = 1;
    QVector<int> nodes;
    nodes.reserve(rows.size());
    for (int node : m_model->shownNodes()) {
        if (selected[node])
            nodes.append(node);
    }
    return nodes;
}

int VSTGrid::selectedCount() const
{
    return int(selectionModel()->selectedRows().size());
}

void VSTGrid::selectAllShown()
{
    selectAll();
}

} // namespace ListForms
