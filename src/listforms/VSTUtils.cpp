#include "VSTUtils.h"

#include "FindFrame.h"
#include "TextFormat.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/Formatters.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>

namespace ListForms {

namespace {

using Internal::ValueKind;

template<typename T>
int threeWay(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

void restoreFocus(VSTGrid &grid, int rememberedIndex)
{
    const VSTModel &model = grid.vstModel();
    const QVector<int> shown = model.shownNodes();
    if (shown.isEmpty())
        return;
    int target = shown.first();
    for (int node : shown) {
        if (model.siblingIndex(node) == rememberedIndex) {
            target = node;
            break;
        }
    }
    grid.focusNode(target);
}

void finishLoad(VSTGrid &grid, TFindFrame *findFrame)
{
    VSTModel &model = grid.vstModel();
    if (findFrame && !findFrame->isSearchEmpty())
        findFrame->applySearch();
    model.sortBy(model.sortColumn(), model.sortOrder());
}

// Loads the rows of a result into the grid's columns; the caller brackets the update.
void loadRows(Oracle::ResultSet &&result, VSTModel &model, bool readOnly)
{
    const int n = int(model.columns().size());
    QStringList names;
    QVector<int> source(n, -1);
    bool sameLayout = n == result.columns.size();
    for (int i = 0; i < n; ++i) {
        const QString fieldName = model.column(i).FieldName;
        names.append(fieldName.toUpper());
        source[i] = result.columnIndex(fieldName);
        sameLayout = sameLayout && source[i] == i;
    }
    std::vector<TVSTData> rows(result.rows.size());
    for (qsizetype r = 0; r < result.rows.size(); ++r) {
        TVSTData &row = rows[r];
        row.Names = names;
        QVector<QVariant> &values = result.rows[r];
        if (sameLayout) {
            row.Values = std::move(values);
        } else {
            row.Values.resize(n);
            for (int i = 0; i < n; ++i) {
                if (source[i] >= 0)
                    row.Values[i] = values[source[i]];
            }
            values = {};
        }
        if (!readOnly)
            row.OldValues = row.Values;
    }
    result.rows.clear();
    model.setNodes(std::move(rows));
}

} // namespace

ConversionError::ConversionError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

QString VSTValueText(const QVariant &value)
{
    if (Internal::valueKindOf(value) == ValueKind::Text)
        return *static_cast<const QString *>(value.constData());
    QString text;
    Internal::StringSink sink(text);
    Internal::appendValueText(sink, value);
    return text;
}

QString VSTGetCellText(const VSTModel &model, int node, int column)
{
    if (column < 0 || column >= model.columns().size())
        return {};
    const QVector<QVariant> &values = model.nodeData(node).Values;
    if (column >= values.size() || !values[column].isValid())
        return {};
    const QVariant &value = values[column];
    // A value that is no number (a catalogue column marked BYTES over a text such as
    // "UNLIMITED") shows as it is rather than failing the paint.
    const TDisplayFormat format = model.displayFormat(column);
    if (format == TDisplayFormat::Bytes) {
        try {
            return Core::FormatSize(value);
        } catch (const std::invalid_argument &) {
        }
    } else if (format == TDisplayFormat::Seconds) {
        bool ok = false;
        const qlonglong seconds = value.toLongLong(&ok);
        if (ok)
            return Core::FormatIntervalSec(seconds);
    }
    return VSTValueText(value);
}

int VSTCompareValues(const QVariant &a, const QVariant &b)
{
    const ValueKind ka = Internal::valueKindOf(a);
    const ValueKind kb = Internal::valueKindOf(b);
    if (ka == ValueKind::Null || kb == ValueKind::Null)
        return int(ka != ValueKind::Null) - int(kb != ValueKind::Null);
    const auto numeric = [](ValueKind k) {
        return k == ValueKind::Integer || k == ValueKind::Float;
    };
    if (ka == ValueKind::Integer && kb == ValueKind::Integer)
        return threeWay(a.toLongLong(), b.toLongLong());
    if (numeric(ka) && numeric(kb))
        return threeWay(a.toDouble(), b.toDouble());
    if (ka == ValueKind::DateTime && kb == ValueKind::DateTime)
        return threeWay(Oracle::wallClockMSecs(a.toDateTime()),
                        Oracle::wallClockMSecs(b.toDateTime()));
    const int c = ka == ValueKind::Text && kb == ValueKind::Text
                      ? a.toString().compare(b.toString())
                      : VSTValueText(a).compare(VSTValueText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int VSTCompareNodes(const VSTModel &model, int node1, int node2, int column)
{
    if (column < 0)
        return 0;
    return VSTCompareValues(model.nodeData(node1).Values.value(column),
                            model.nodeData(node2).Values.value(column));
}

void VSTSortByHeader(VSTGrid &grid, int column)
{
    VSTModel &model = grid.vstModel();
    Qt::SortOrder order = Qt::AscendingOrder;
    if (model.sortColumn() == column && model.sortOrder() == Qt::AscendingOrder)
        order = Qt::DescendingOrder;
    model.sortBy(column, order);
    grid.header()->setSortIndicator(model.sortColumn(), model.sortOrder());
}

QVariant VSTGetNodeValue(const VSTModel &model, int node, const QString &name)
{
    if (node < 0 || node >= model.nodeCount())
        return {};
    return VSTGetDataValue(model.nodeData(node), name);
}

QString VSTFocusedValue(const VSTGrid &grid, const QString &name)
{
    const int node = grid.focusedNode();
    return node < 0 ? QString() : VSTValueText(VSTGetNodeValue(grid.vstModel(), node, name));
}

bool VSTIsColumn(const VSTModel &model, int column, const char *name)
{
    return column >= 0 && column < model.columns().size() &&
           model.column(column).FieldName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

const QVariant &VSTCellValue(const VSTModel &model, int node, int column)
{
    static const QVariant none;
    const QVector<QVariant> &values = model.nodeData(node).Values;
    return column >= 0 && column < values.size() ? values[column] : none;
}

bool VSTAnyRowChanged(const VSTModel &model)
{
    for (int node = 0; node < model.nodeCount(); ++node) {
        if (model.nodeData(node).State != rsUnchanged)
            return true;
    }
    return false;
}

int VSTFindNodeByValue(const VSTModel &model, int column, const QVariant &value)
{
    for (int node : model.treeOrder()) {
        const QVector<QVariant> &values = model.nodeData(node).Values;
        if (column < values.size() && VSTCompareValues(values[column], value) == 0)
            return node;
    }
    return -1;
}

int VSTFindNodeByText(const VSTModel &model, int column, const QString &text)
{
    for (int node : model.treeOrder()) {
        const QString value = VSTValueText(model.nodeData(node).Values.value(column));
        if (value.contains(text, Qt::CaseInsensitive))
            return node;
    }
    return -1;
}

bool VSTFillFromQuery(VSTQuerySource &query, VSTGrid &grid, TFindFrame *findFrame, bool readOnly)
{
    VSTModel &model = grid.vstModel();
    const int focused = grid.focusedNode();
    const int rememberedIndex = focused >= 0 ? model.siblingIndex(focused) : 0;
    QString errorText;
    model.beginUpdate();
    model.clear();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Oracle::ResultSet result = query.open();
        QGuiApplication::restoreOverrideCursor();
        loadRows(std::move(result), model, readOnly);
    } catch (const Oracle::OracleError &error) {
        QGuiApplication::restoreOverrideCursor();
        errorText = error.text();
        if (Core::MainDM)
            Core::MainDM->LogFailure(query.text(), error);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        model.endUpdate();
        throw;
    }
    finishLoad(grid, findFrame);
    model.endUpdate();
    // The message waits until the grid is consistent again, since it runs its own event loop.
    if (!errorText.isEmpty())
        Core::ShowError(errorText);
    restoreFocus(grid, rememberedIndex);
    return errorText.isEmpty();
}

void VSTFillFromResult(Oracle::ResultSet &&result, VSTGrid &grid, TFindFrame *findFrame,
                       bool readOnly)
{
    VSTModel &model = grid.vstModel();
    const int focused = grid.focusedNode();
    const int rememberedIndex = focused >= 0 ? model.siblingIndex(focused) : 0;
    model.beginUpdate();
    loadRows(std::move(result), model, readOnly);
    finishLoad(grid, findFrame);
    model.endUpdate();
    restoreFocus(grid, rememberedIndex);
}

void VSTFillFromQueryAll(VSTQuerySource &query, VSTGrid &grid, TFindFrame *findFrame,
                         const QStringList &extraNames, const QVariantList &extraValues,
                         bool readOnly)
{
    VSTModel &model = grid.vstModel();
    Oracle::ResultSet result = query.open();
    QStringList names;
    for (const Oracle::Column &column : result.columns)
        names.append(column.name);
    names += extraNames;
    std::vector<TVSTData> rows(result.rows.size());
    for (qsizetype r = 0; r < result.rows.size(); ++r) {
        TVSTData &row = rows[r];
        row.Names = names;
        row.Values = std::move(result.rows[r]);
        row.Values += extraValues.toVector();
        if (!readOnly)
            row.OldValues = row.Values;
    }
    model.beginUpdate();
    model.setNodes(std::move(rows));
    finishLoad(grid, findFrame);
    model.endUpdate();
}

int VSTFocusPosition(const VSTGrid &grid)
{
    const int focused = grid.focusedNode();
    return focused < 0 ? 0 : std::max(0, int(grid.vstModel().shownNodes().indexOf(focused)));
}

void VSTBuildLevelTree(VSTGrid &grid, const QString &levelName, int focusPosition)
{
    VSTModel &model = grid.vstModel();
    QVector<int> parents(model.nodeCount(), -1);
    QVector<int> levels(model.nodeCount(), 0); // depth in the tree being built
    int previous = -1;
    int previousDepth = 0;
    for (int node : model.treeOrder()) {
        const int depth = int(VSTGetNodeValue(model, node, levelName).toLongLong()) - 1;
        int parent = -1;
        if (depth > 0 && previous >= 0) {
            if (previousDepth < depth) {
                parent = previous;
            } else if (previousDepth == depth) {
                parent = parents[previous];
            } else {
                parent = parents[previous];
                while (parent >= 0 && levels[parent] != depth - 1)
                    parent = parents[parent];
            }
        }
        parents[node] = parent;
        levels[node] = parent >= 0 ? levels[parent] + 1 : 0;
        previous = node;
        previousDepth = depth;
    }
    model.setNodeParents(parents);
    grid.setTreeLook(true);
    grid.expandAll();
    // Rebuilding the tree resets the view, and with it the focus the load restored.
    const QVector<int> shown = model.shownNodes();
    if (!shown.isEmpty())
        grid.focusNode(shown.value(focusPosition, shown.first()));
}

void VSTRememberColumnWidths(VSTGrid &grid)
{
    VSTModel &model = grid.vstModel();
    for (int i = 0; i < model.columns().size(); ++i)
        model.setColumnReferenceWidth(i, grid.columnWidthOf(i));
}

void VSTApplyColumnWidths(VSTGrid &grid, const QString &text)
{
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char(','));
    const int n = std::min<int>(int(parts.size()), int(grid.vstModel().columns().size()));
    for (int k = 0; k < n; ++k) {
        bool ok = false;
        const int width = parts[k].trimmed().toInt(&ok);
        if (!ok)
            throw ConversionError(
                QStringLiteral("\"%1\" не является целым числом").arg(parts[k]));
        grid.setColumnWidthOf(k, width);
        grid.vstModel().setColumnReferenceWidth(k, width);
    }
}

QString VSTColumnWidthsText(const VSTGrid &grid)
{
    QStringList widths;
    for (int i = 0; i < grid.vstModel().columns().size(); ++i)
        widths.append(QString::number(grid.columnWidthOf(i)));
    return widths.join(QLatin1Char(','));
}

void VSTAutoFitColumns(VSTGrid &grid, bool autoFit)
{
    VSTModel &model = grid.vstModel();
    const int n = int(model.columns().size());
    const bool hasRows = model.shownCount() > 0;
    for (int i = 0; i < n; ++i) {
        const TVSTColumn &column = model.column(i);
        if (hasRows && autoFit) {
            if (column.Visible)
                grid.resizeColumnToContents(i);
        } else if (column.Width != column.ReferenceWidth) {
            grid.setColumnWidthOf(i, column.ReferenceWidth);
        }
    }
}

} // namespace ListForms
