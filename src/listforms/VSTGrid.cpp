#include "VSTGrid.h"

#include "VSTUtils.h"

#include <QAbstractItemDelegate>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>
#include <optional>

namespace ListForms {

namespace {

// A text's width as the sum of its characters' advances, each asked of the font once. Kerning
// and shaping make the laid-out width differ a little, so this only ranks the candidates.
class CharWidths
{
public:
    explicit CharWidths(const QFont &font) : m_metrics(font) {}

    qreal width(const QString &text)
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t unit = c.unicode();
            if (c.isSurrogate())
                return m_metrics.horizontalAdvance(text);
            if (unit < kTableSize) {
                qreal &advance = m_table[unit];
                if (advance < 0)
                    advance = m_metrics.horizontalAdvance(c);
                sum += advance;
            } else {
                auto known = m_other.constFind(unit);
                if (known == m_other.constEnd())
                    known = m_other.insert(unit, m_metrics.horizontalAdvance(c));
                sum += known.value();
            }
        }
        return sum;
    }

private:
    static constexpr char16_t kTableSize = 0x500; // Latin and Cyrillic
    QFontMetricsF m_metrics;
    std::vector<qreal> m_table = std::vector<qreal>(kTableSize, -1);
    QHash<char16_t, qreal> m_other;
};

} // namespace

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

// The view's own way lays every sampled cell out through the delegate, which makes fitting a
// big list's columns cost as much as loading it. Here the sampled texts are ranked by the
// advances of their characters, and only the widest few go through the delegate for the exact
// width. The rows sampled are the view's choice: the shown part first, then the rows around
// it, up to the header's precision. Trees, with their indentation, keep the view's way.
int VSTGrid::sizeHintForColumn(int column) const
{
    const int rows = m_model->rowCount();
    if (m_model->isTree() || rows == 0 || column < 0 || column >= m_model->columnCount())
        return QTreeView::sizeHintForColumn(column);
    ensurePolished();

    const int precision = header()->resizeContentsPrecision();
    const QModelIndex top = indexAt(QPoint(0, 0));
    const QModelIndex bottom = indexAt(QPoint(0, viewport()->height() - 1));
    const int first = top.isValid() ? top.row() : 0;
    const int last = bottom.isValid() ? bottom.row() : (top.isValid() ? rows - 1 : -1);
    const int shownRows = last >= first ? last - first + 1 : 0;
    const int limit = precision < 0 ? rows : (precision == 0 ? shownRows : precision);

    struct Candidate
    {
        qreal width;
        int row;
    };
    constexpr int kCandidates = 8;
    std::vector<Candidate> widest; // widest first
    CharWidths gridWidths(font());
    std::optional<CharWidths> rowWidths; // for rows the model gives a font of their own
    QFont rowFont;
    const auto measure = [&](int row) {
        const QModelIndex index = m_model->index(row, column);
        CharWidths *widths = &gridWidths;
        const QVariant font = m_model->data(index, Qt::FontRole);
        if (font.isValid()) {
            const QFont wanted = font.value<QFont>().resolve(this->font());
            if (!rowWidths || wanted != rowFont) {
                rowFont = wanted;
                rowWidths.emplace(wanted);
            }
            widths = &*rowWidths;
        }
        const qreal width = widths->width(m_model->cellText(m_model->nodeOf(index), column));
        if (int(widest.size()) == kCandidates && width <= widest.back().width)
            return;
        const auto at = std::find_if(widest.begin(), widest.end(),
                                     [&](const Candidate &c) { return c.width < width; });
        widest.insert(at, {width, row});
        if (int(widest.size()) > kCandidates)
            widest.pop_back();
    };

    int processed = 0;
    if (last >= first) {
        for (int row = first; row <= last && processed < limit; ++row, ++processed)
            measure(row);
    }
    int below = last + 1;
    int above = first - 1;
    for (bool down = true; processed < limit && (below < rows || above >= 0); down = !down) {
        if (down && below < rows) {
            measure(below++);
            ++processed;
        } else if (!down && above >= 0) {
            measure(above--);
            ++processed;
        }
    }

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int width = 0;
    for (const Candidate &candidate : widest) {
        const QModelIndex index = m_model->index(candidate.row, column);
        width = std::max(width, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return width;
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
