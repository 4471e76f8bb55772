#include "VSTModel.h"

#include "TextFormat.h"
#include "VSTUtils.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace ListForms {

namespace {

const QVector<int> &noNodes()
{
    static const QVector<int> empty;
    return empty;
}

// Sort keys are extracted once per sort, so that comparing two rows does not dispatch on
// variant types; every kind orders exactly as VSTCompareValues does.
using Internal::ValueKind;

ValueKind combine(ValueKind a, ValueKind b)
{
    if (a == b)
        return a;
    const auto numeric = [](ValueKind k) {
        return k == ValueKind::Integer || k == ValueKind::Float;
    };
    return numeric(a) && numeric(b) ? ValueKind::Float : ValueKind::Other;
}

// A node and a 64-bit key that orders it by one column wherever two keys differ: NULL is 0,
// numbers and dates map their value in order, texts their first four UTF-16 units. Sorting
// these in one array keeps a big sort in the cache; only rows whose keys tie are compared in
// full.
struct SortEntry
{
    quint64 key;
    int node;
};

quint64 integerKey(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

quint64 floatKey(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits & (quint64(1) << 63) ? ~bits : bits | (quint64(1) << 63);
}

quint64 textKey(const QString &text)
{
    quint64 key = 0;
    const qsizetype n = std::min<qsizetype>(text.size(), 4);
    for (qsizetype i = 0; i < 4; ++i)
        key = key << 16 | (i < n ? text[i].unicode() : 0);
    return key;
}

// Orders nodes by one column exactly as VSTCompareValues orders their values, with the keys
// extracted once so that a sort of many rows does not dispatch on variant types per comparison.
class ColumnOrder
{
public:
    ColumnOrder(const std::vector<TVSTData> &rows, int column)
        : m_rows(rows)
        , m_column(column)
    {
        bool first = true;
        for (const TVSTData &row : rows) {
            const QVariant &v = valueOf(row);
            if (!v.isValid())
                continue;
            const ValueKind kind = Internal::valueKindOf(v);
            m_kind = first ? kind : combine(m_kind, kind);
            first = false;
        }
    }

    SortEntry entry(int node) const
    {
        const QVariant &v = valueOf(m_rows[node]);
        if (!v.isValid())
            return {0, node};
        switch (m_kind) {
        case ValueKind::Integer:
            return {integerKey(v.toLongLong()), node};
        case ValueKind::DateTime:
            return {integerKey(Oracle::wallClockMSecs(v.toDateTime())), node};
        case ValueKind::Float:
            return {floatKey(v.toDouble()), node};
        case ValueKind::Text:
            return {textKey(*static_cast<const QString *>(v.constData())), node};
        case ValueKind::Null:
        case ValueKind::Other:
            break;
        }
        return {0, node};
    }

    int compare(const SortEntry &a, const SortEntry &b) const
    {
        if (a.key != b.key)
            return a.key < b.key ? -1 : 1;
        return VSTCompareValues(valueOf(m_rows[a.node]), valueOf(m_rows[b.node]));
    }

private:
    const QVariant &valueOf(const TVSTData &row) const
    {
        static const QVariant none;
        return m_column < row.Values.size() ? row.Values[m_column] : none;
    }

    const std::vector<TVSTData> &m_rows;
    const int m_column;
    ValueKind m_kind = ValueKind::Other;
};

} // namespace

VSTModel::VSTModel(QObject *parent)
    : QAbstractItemModel(parent)
{}

void VSTModel::setColumns(const QVector<TVSTColumn> &columns)
{
    beginUpdate();
    m_columns = columns;
    m_displayFormats.clear();
    for (const TVSTColumn &column : columns)
        m_displayFormats.append(DisplayFormatOf(column.DisplayFormat));
    if (m_sortColumn >= m_columns.size())
        m_sortColumn = -1;
    invalidateSearchText();
    endUpdate();
}

void VSTModel::setColumnVisible(int i, bool visible)
{
    m_columns[i].Visible = visible;
    invalidateSearchText();
}

void VSTModel::beginUpdate()
{
    if (m_updateDepth++ == 0)
        beginResetModel();
}

void VSTModel::endUpdate()
{
    if (m_updateDepth == 0 || --m_updateDepth > 0)
        return;
    rebuildShown();
    endResetModel();
    emit updateEnded();
}

void VSTModel::nodeChanged(int node)
{
    invalidateSearchText();
    if (isUpdating() || !isNodeShown(node))
        return;
    emit dataChanged(indexOfNode(node, 0), indexOfNode(node, int(m_columns.size()) - 1));
}

void VSTModel::clear()
{
    setNodes({});
}

void VSTModel::setNodes(std::vector<TVSTData> &&rows)
{
    beginUpdate();
    m_rows = std::move(rows);
    const int n = int(m_rows.size());
    m_parent.clear();
    m_childrenOf.clear();
    m_rootChildren.resize(n);
    m_siblingIndex.resize(n);
    for (int i = 0; i < n; ++i) {
        m_rootChildren[i] = i;
        m_siblingIndex[i] = i;
    }
    m_hidden.assign(n, false);
    invalidateSearchText();
    endUpdate();
}

int VSTModel::appendNode(TVSTData data, int parent)
{
    beginUpdate();
    const int node = int(m_rows.size());
    m_rows.push_back(std::move(data));
    m_hidden.push_back(false);
    if (parent >= 0 || !m_parent.isEmpty()) {
        if (m_parent.isEmpty())
            m_parent.fill(-1, node);
        m_parent.append(parent);
    }
    QVector<int> &siblings = parent >= 0 ? m_childrenOf[parent] : m_rootChildren;
    m_siblingIndex.append(int(siblings.size()));
    siblings.append(node);
    invalidateSearchText();
    endUpdate();
    return node;
}

void VSTModel::setNodeParents(const QVector<int> &parents)
{
    beginUpdate();
    const QVector<int> order = treeOrder();
    m_parent = parents;
    m_parent.resize(nodeCount(), -1);
    m_rootChildren.clear();
    m_childrenOf.clear();
    for (int node : order) {
        const int parent = m_parent.at(node);
        QVector<int> &siblings = parent >= 0 ? m_childrenOf[parent] : m_rootChildren;
        m_siblingIndex[node] = int(siblings.size());
        siblings.append(node);
    }
    endUpdate();
}

const QVector<int> &VSTModel::children(int parent) const
{
    if (parent < 0)
        return m_rootChildren;
    const auto it = m_childrenOf.constFind(parent);
    return it == m_childrenOf.constEnd() ? noNodes() : it.value();
}

bool VSTModel::isNodeShown(int node) const
{
    for (; node >= 0; node = nodeParent(node)) {
        if (m_hidden[node] || m_rows[node].State == rsDeleted)
            return false;
    }
    return true;
}

void VSTModel::setNodeHidden(int node, bool hidden)
{
    changeLayout([&] { m_hidden[node] = hidden; });
}

void VSTModel::setNodeState(int node, int state)
{
    if ((m_rows[node].State == rsDeleted) == (state == rsDeleted)) {
        m_rows[node].State = state;
        return;
    }
    changeLayout([&] { m_rows[node].State = state; });
}

void VSTModel::removeNode(int node)
{
    Q_ASSERT(!isTree());
    beginUpdate();
    m_rows.erase(m_rows.begin() + node);
    m_hidden.erase(m_hidden.begin() + node);
    m_rootChildren.removeOne(node);
    m_siblingIndex.resize(nodeCount());
    for (int i = 0; i < m_rootChildren.size(); ++i) {
        if (m_rootChildren[i] > node)
            --m_rootChildren[i];
        m_siblingIndex[m_rootChildren[i]] = i;
    }
    invalidateSearchText();
    endUpdate();
}

int VSTModel::shownCount() const
{
    if (!isTree())
        return int(m_rootShown.size());
    return int(shownNodes().size());
}

QVector<int> VSTModel::shownNodes() const
{
    if (!isTree())
        return m_rootShown;
    QVector<int> out;
    out.reserve(nodeCount());
    for (int node : m_rootShown)
        appendShownSubtree(node, out);
    return out;
}

void VSTModel::appendShownSubtree(int node, QVector<int> &out) const
{
    out.append(node);
    if (const QVector<int> *kids = shownChildren(node)) {
        for (int child : *kids)
            appendShownSubtree(child, out);
    }
}

QVector<int> VSTModel::treeOrder() const
{
    QVector<int> out;
    out.reserve(nodeCount());
    const std::function<void(int)> walk = [&](int node) {
        out.append(node);
        for (int child : children(node))
            walk(child);
    };
    for (int node : m_rootChildren)
        walk(node);
    return out;
}

void VSTModel::sortBy(int column, Qt::SortOrder order)
{
    m_sortColumn = column >= 0 && column < m_columns.size() ? column : -1;
    m_sortOrder = order;
    if (m_sortColumn < 0 || m_rows.empty())
        return;
    changeLayout([&] {
        const ColumnOrder columnOrder(m_rows, m_sortColumn);
        std::vector<SortEntry> entries;
        const auto sortSiblings = [&](QVector<int> &siblings) {
            entries.clear();
            entries.reserve(siblings.size());
            for (int node : siblings)
                entries.push_back(columnOrder.entry(node));
            if (order == Qt::AscendingOrder)
                std::stable_sort(entries.begin(), entries.end(),
                                 [&](const SortEntry &a, const SortEntry &b) {
                                     return columnOrder.compare(a, b) < 0;
                                 });
            else
                std::stable_sort(entries.begin(), entries.end(),
                                 [&](const SortEntry &a, const SortEntry &b) {
                                     return columnOrder.compare(a, b) > 0;
                                 });
            for (int i = 0; i < siblings.size(); ++i) {
                siblings[i] = entries[i].node;
                m_siblingIndex[siblings[i]] = i;
            }
        };
        sortSiblings(m_rootChildren);
        for (auto it = m_childrenOf.begin(); it != m_childrenOf.end(); ++it)
            sortSiblings(it.value());
    });
}

void VSTModel::applySearch(const QString &text, Qt::CaseSensitivity cs)
{
    if (!m_searchTextValid || m_searchCase != cs)
        buildSearchText(cs);
    QByteArray needle;
    Internal::Utf8Sink(needle, cs == Qt::CaseInsensitive).append(text);
    changeLayout([&] {
        const int n = nodeCount();
        if (needle.isEmpty()) {
            m_hidden.assign(n, false);
            return;
        }
        m_hidden.assign(n, true);
        const char *begin = m_searchText.constData();
        const char *end = begin + m_searchText.size();
        const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
        const char *from = begin;
        while (from < end) {
            const char *hit = std::search(from, end, searcher);
            if (hit == end)
                break;
            const auto rowEnd = std::upper_bound(m_searchRowEnd.cbegin(), m_searchRowEnd.cend(),
                                                 qsizetype(hit - begin));
            const int node = int(rowEnd - m_searchRowEnd.cbegin());
            m_hidden[node] = false;
            from = begin + *rowEnd;
        }
    });
}

void VSTModel::showAll()
{
    changeLayout([&] { m_hidden.assign(nodeCount(), false); });
}

void VSTModel::invalidateSearchText()
{
    m_searchTextValid = false;
    m_searchText.clear();
    m_searchRowEnd.clear();
}

void VSTModel::buildSearchText(Qt::CaseSensitivity cs)
{
    QVector<int> visibleColumns;
    for (int c = 0; c < m_columns.size(); ++c) {
        if (m_columns[c].Visible)
            visibleColumns.append(c);
    }
    m_searchText.clear();
    m_searchRowEnd.resize(nodeCount());
    // Folding each cell on its own equals folding the joined row: the folding is per character.
    const Internal::LocalePin pin;
    {
        Internal::Utf8Sink sink(m_searchText, cs == Qt::CaseInsensitive);
        for (int node = 0; node < nodeCount(); ++node) {
            for (int c : visibleColumns)
                appendCellText(sink, node, c);
            sink.appendAscii("", 1); // the row's closing zero byte
            m_searchRowEnd[node] = sink.size();
        }
    }
    m_searchText.squeeze();
    m_searchCase = cs;
    m_searchTextValid = true;
}

void VSTModel::changeLayout(const std::function<void()> &change)
{
    if (isUpdating()) {
        change();
        return;
    }
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    QVector<QPair<int, int>> cells;
    cells.reserve(before.size());
    for (const QModelIndex &index : before)
        cells.append({nodeOf(index), index.column()});
    change();
    rebuildShown();
    QModelIndexList after;
    after.reserve(before.size());
    for (const auto &[node, column] : cells)
        after.append(node >= 0 && isNodeShown(node) ? indexOfNode(node, column) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged();
    emit updateEnded();
}

void VSTModel::rebuildShown()
{
    const auto filter = [this](const QVector<int> &nodes) {
        QVector<int> shown;
        shown.reserve(nodes.size());
        for (int node : nodes) {
            if (!m_hidden[node] && m_rows[node].State != rsDeleted) {
                m_shownRow[node] = int(shown.size());
                shown.append(node);
            }
        }
        return shown;
    };
    m_shownRow.fill(-1, nodeCount());
    m_rootShown = filter(m_rootChildren);
    m_shownChildrenOf.clear();
    for (auto it = m_childrenOf.cbegin(); it != m_childrenOf.cend(); ++it) {
        QVector<int> shown = filter(it.value());
        if (!shown.isEmpty())
            m_shownChildrenOf.insert(it.key(), std::move(shown));
    }
}

const QVector<int> *VSTModel::shownChildren(int parent) const
{
    if (parent < 0)
        return &m_rootShown;
    const auto it = m_shownChildrenOf.constFind(parent);
    return it == m_shownChildrenOf.constEnd() ? nullptr : &it.value();
}

QModelIndex VSTModel::indexOfNode(int node, int column) const
{
    if (node < 0 || node >= nodeCount() || m_shownRow.value(node, -1) < 0 || !isNodeShown(node))
        return {};
    return createIndex(m_shownRow[node], column, quintptr(node));
}

int VSTModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? int(index.internalId()) : -1;
}

QString VSTModel::cellText(int node, int column) const
{
    return m_cellTextFunc ? m_cellTextFunc(*this, node, column)
                          : VSTGetCellText(*this, node, column);
}

void VSTModel::appendCellText(Internal::TextSink &sink, int node, int column) const
{
    const QVector<QVariant> &values = m_rows[node].Values;
    if (m_cellTextFunc || m_displayFormats.value(column) != TDisplayFormat::Plain ||
        column >= values.size())
        sink.append(cellText(node, column));
    else
        Internal::appendValueText(sink, values[column]);
}

void VSTModel::setCellTextFunc(CellTextFunc func)
{
    m_cellTextFunc = std::move(func);
    invalidateSearchText();
}

void VSTModel::setStyleFunc(StyleFunc func)
{
    m_styleFunc = std::move(func);
}

QModelIndex VSTModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= m_columns.size() || parent.column() > 0)
        return {};
    const QVector<int> *rows = shownChildren(nodeOf(parent));
    if (!rows || row < 0 || row >= rows->size())
        return {};
    return createIndex(row, column, quintptr(rows->at(row)));
}

QModelIndex VSTModel::parent(const QModelIndex &child) const
{
    const int node = nodeOf(child);
    if (node < 0)
        return {};
    return indexOfNode(nodeParent(node), 0);
}

int VSTModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const QVector<int> *rows = shownChildren(nodeOf(parent));
    return rows ? int(rows->size()) : 0;
}

int VSTModel::columnCount(const QModelIndex &) const
{
    return int(m_columns.size());
}

bool VSTModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant VSTModel::data(const QModelIndex &index, int role) const
{
    const int node = nodeOf(index);
    if (node < 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(node, index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[index.column()].Alignment | Qt::AlignVCenter);
    default:
        return m_styleFunc ? m_styleFunc(*this, node, index.column(), role) : QVariant();
    }
}

QVariant VSTModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_columns[section].Caption;
    case Qt::ToolTipRole:
        return m_columns[section].Hint.isEmpty() ? QVariant() : m_columns[section].Hint;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns[section].Alignment | Qt::AlignVCenter);
    default:
        return {};
    }
}

Qt::ItemFlags VSTModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace ListForms
