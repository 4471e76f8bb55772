#pragma once

#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QStringList>
#include <QVariant>

// Small result sets and column sets for the grid tests.
namespace ListFixtures {

inline Oracle::ResultSet result(const QStringList &names, const QVector<QVariantList> &rows)
{
    Oracle::ResultSet rs;
    for (const QString &name : names)
        rs.columns.append({name, Oracle::ColumnType::Text});
    for (const QVariantList &row : rows)
        rs.rows.append(QVector<QVariant>(row.begin(), row.end()));
    return rs;
}

// One column per field name, captioned with the name unless captions are given.
inline QVector<ListForms::TVSTColumn> columns(const QStringList &fieldNames,
                                              const QStringList &captions = {})
{
    QVector<ListForms::TVSTColumn> out;
    for (int i = 0; i < fieldNames.size(); ++i) {
        ListForms::TVSTColumn column;
        column.FieldName = fieldNames[i];
        column.Caption = i < captions.size() ? captions[i] : fieldNames[i];
        column.Width = column.ReferenceWidth = 60 + 10 * i;
        out.append(column);
    }
    return out;
}

// The values of one column for the shown rows, in tree order, as text.
inline QStringList shownColumn(const ListForms::VSTGrid &grid, int column)
{
    QStringList out;
    for (int node : grid.vstModel().shownNodes())
        out.append(grid.vstModel().cellText(node, column));
    return out;
}

} // namespace ListFixtures
