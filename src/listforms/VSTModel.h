#pragma once

#include "VSTData.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QHash>

#include <functional>
#include <vector>

namespace ListForms {

namespace Internal {
class TextSink;
}

// The rows of one grid, flat or as a tree, behind a QTreeView.
//
// A row is called a node and named by its node id: its position in load order, which never
// changes while the rows stay loaded. Sorting permutes node ids per parent; hiding (search)
// filters them; neither moves a TVSTData. Only shown rows are exposed to the view, so hiding
// 100 000 rows is one relayout, not 100 000 view calls.
//
// Changes made between beginUpdate and endUpdate reach the view as one model reset when the
// outermost endUpdate runs; every update, sort and search ends with updateEnded().
class VSTModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Replaces the cell text of the display format rules (lists with special cell texts).
    using CellTextFunc = std::function<QString(const VSTModel &model, int node, int column)>;
    // Answers the colour and font roles (row colours of lists).
    using StyleFunc =
        std::function<QVariant(const VSTModel &model, int node, int column, int role)>;

    explicit VSTModel(QObject *parent = nullptr);

    const QVector<TVSTColumn> &columns() const { return m_columns; }
    const TVSTColumn &column(int i) const { return m_columns.at(i); }
    TDisplayFormat displayFormat(int i) const { return m_displayFormats.at(i); }
    void setColumns(const QVector<TVSTColumn> &columns);
    void setColumnWidth(int i, int width) { m_columns[i].Width = width; }
    void setColumnReferenceWidth(int i, int width) { m_columns[i].ReferenceWidth = width; }
    void setColumnVisible(int i, bool visible);

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }

    int nodeCount() const { return int(m_rows.size()); }
    const TVSTData &nodeData(int node) const { return m_rows.at(node); }
    // Write access; outside an update call nodeChanged afterwards so the view repaints the row.
    TVSTData &nodeData(int node) { return m_rows[node]; }
    void nodeChanged(int node);

    void clear();
    // Replaces all rows with top-level rows in the given order.
    void setNodes(std::vector<TVSTData> &&rows);
    // Appends a row as the last child of parent (-1: top level) and returns its node id.
    int appendNode(TVSTData data, int parent = -1);
    // Re-hangs every node under parents[node] (-1: top level). Children keep the current
    // tree order among themselves, so each node becomes the last child of its parent so far.
    void setNodeParents(const QVector<int> &parents);
    int nodeParent(int node) const { return m_parent.isEmpty() ? -1 : m_parent.at(node); }
    bool isTree() const { return !m_childrenOf.isEmpty(); }
    // Children of a node (-1: the top level) in their current order, hidden ones included.
    const QVector<int> &children(int parent) const;
    // Position among its siblings in the current order, hidden siblings counted.
    int siblingIndex(int node) const { return m_siblingIndex.at(node); }

    // A node is shown when neither it nor any ancestor is hidden or marked for removal
    // (State rsDeleted): editing grids keep such rows for their scripts, out of sight, whatever
    // a search shows.
    bool isNodeShown(int node) const;
    void setNodeHidden(int node, bool hidden);
    // Sets the row's State; marking it for removal or taking the mark back hides or shows it.
    void setNodeState(int node, int state);
    // Deletes a row of a flat list; the nodes after it move down by one.
    void removeNode(int node);
    int shownCount() const;
    // Every shown node in tree order.
    QVector<int> shownNodes() const;
    // Every node in tree order, hidden ones included.
    QVector<int> treeOrder() const;

    // Stable sort of every sibling list by the column; no column (-1) keeps the order.
    void sortBy(int column, Qt::SortOrder order);
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // Shows exactly the rows whose joined visible cell texts contain text.
    void applySearch(const QString &text, Qt::CaseSensitivity cs);
    void showAll();

    QModelIndex indexOfNode(int node, int column = 0) const;
    int nodeOf(const QModelIndex &index) const;

    QString cellText(int node, int column) const;
    // The same text, appended without a temporary string where the value allows.
    void appendCellText(Internal::TextSink &sink, int node, int column) const;
    void setCellTextFunc(CellTextFunc func);
    void setStyleFunc(StyleFunc func);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void updateEnded();

private:
    void changeLayout(const std::function<void()> &change);
    void rebuildShown();
    void appendShownSubtree(int node, QVector<int> &out) const;
    void invalidateSearchText();
    void buildSearchText(Qt::CaseSensitivity cs);
    const QVector<int> *shownChildren(int parent) const;

    QVector<TVSTColumn> m_columns;
    QVector<TDisplayFormat> m_displayFormats; // parsed once, read per cell
    std::vector<TVSTData> m_rows;
    QVector<int> m_parent;                 // empty while the rows are flat
    QVector<int> m_rootChildren;           // top-level nodes in order
    QHash<int, QVector<int>> m_childrenOf; // nodes that have children
    QVector<int> m_siblingIndex;
    std::vector<bool> m_hidden;

    // Derived by rebuildShown: what the view sees.
    QVector<int> m_rootShown;
    QHash<int, QVector<int>> m_shownChildrenOf;
    QVector<int> m_shownRow; // row in the parent's shown list, -1 when the node itself is hidden

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_updateDepth = 0;

    // Search text of every node, in node order, each row's text closed by a zero byte;
    // built on the first search after a change, in UTF-8, case-folded for the insensitive mode.
    QByteArray m_searchText;
    QVector<qsizetype> m_searchRowEnd;
    Qt::CaseSensitivity m_searchCase = Qt::CaseInsensitive;
    bool m_searchTextValid = false;

    CellTextFunc m_cellTextFunc;
    StyleFunc m_styleFunc;
};

} // namespace ListForms
