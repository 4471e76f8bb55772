#pragma once

#include "ListQuery.h"
#include "VSTGrid.h"

#include <stdexcept>

namespace ListForms {

class TFindFrame;

// A column widths text that holds a part that is not an integer.
class ConversionError : public std::runtime_error
{
public:
    explicit ConversionError(const QString &message);
    QString text() const { return QString::fromStdString(what()); }
};

// The value as plain text: numbers without group separators, dates in the locale's short date
// format with the time unless it is midnight, NULL as the empty text.
QString VSTValueText(const QVariant &value);
// The shown text of a cell: empty for NULL; the column's display format "BYTES" as a size,
// "SECONDS" as a duration (compared without regard to case); else the value as text.
QString VSTGetCellText(const VSTModel &model, int node, int column);

// -1, 0 or 1. NULL sorts before any value; numbers compare numerically, dates in time order,
// texts as text; values of different kinds compare by their texts.
int VSTCompareValues(const QVariant &a, const QVariant &b);
// Compares Values[column] of two rows; no column (-1) makes them equal.
int VSTCompareNodes(const VSTModel &model, int node1, int node2, int column);
// A header click: a new column sorts ascending, the sort column again reverses its direction.
void VSTSortByHeader(VSTGrid &grid, int column);

QVariant VSTGetNodeValue(const VSTModel &model, int node, const QString &name);
// The focused row's value of the named column as text; empty without a focused row.
QString VSTFocusedValue(const VSTGrid &grid, const QString &name);
// Whether the column's field is the named one, compared without regard to case; false for a
// column the model does not have.
bool VSTIsColumn(const VSTModel &model, int column, const char *name);
// The row's value in the column; NULL (an invalid QVariant) past the row's values.
const QVariant &VSTCellValue(const VSTModel &model, int node, int column);
bool VSTAnyRowChanged(const VSTModel &model);
// The first row in tree order whose Values[column] equals the value; -1 when none.
int VSTFindNodeByValue(const VSTModel &model, int column, const QVariant &value);
// The first row in tree order whose value as text contains the text, ignoring case; -1 if none.
int VSTFindNodeByText(const VSTModel &model, int column, const QString &text);

// Reloads the grid from the query: rows take the grid's columns by field name (upper-cased
// names, case-insensitive lookup; a column the result lacks stays NULL), the search and the
// sort are applied again and the row at the focused row's index is focused. A server error is
// shown and leaves the grid empty; the result is then false.
bool VSTFillFromQuery(VSTQuerySource &query, VSTGrid &grid, TFindFrame *findFrame, bool readOnly);
// The same from a result already at hand.
void VSTFillFromResult(Oracle::ResultSet &&result, VSTGrid &grid, TFindFrame *findFrame,
                       bool readOnly);
// Rows keep the result's own names and values, in result order, followed by the extra names and
// values on every row. Errors propagate; the focus is not restored.
void VSTFillFromQueryAll(VSTQuerySource &query, VSTGrid &grid, TFindFrame *findFrame,
                         const QStringList &extraNames, const QVariantList &extraValues,
                         bool readOnly);

// Hangs the flat rows into a tree by a depth column (1 for a top row), walking in tree order:
// a deeper row becomes the last child of the row before it, a row as deep as the one before
// becomes its sibling, a shallower row goes back up to the ancestor one level above it.
// Then expands the whole tree and focuses and selects the shown row at the position, in tree
// order, or the first row when there are fewer.
void VSTBuildLevelTree(VSTGrid &grid, const QString &levelName, int focusPosition = 0);
// The focused row's position among the shown rows in tree order; 0 without a focused row.
int VSTFocusPosition(const VSTGrid &grid);

void VSTRememberColumnWidths(VSTGrid &grid);
// "120,80,,..." widths for the columns in order; extra numbers are ignored, an empty text
// changes nothing, a part that is not an integer throws ConversionError.
void VSTApplyColumnWidths(VSTGrid &grid, const QString &text);
QString VSTColumnWidthsText(const VSTGrid &grid);
void VSTAutoFitColumns(VSTGrid &grid, bool autoFit);

} // namespace ListForms
