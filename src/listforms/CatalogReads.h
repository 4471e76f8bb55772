#pragma once

#include "ListQuery.h"
#include "QviAppFilter.h"

#include <QString>
#include <QVector>

class QWidget;

namespace Local {
class SqliteDb;
}

namespace ListForms {

class TFindFrame;
class VSTGrid;

using TQueryParams = QVector<TQueryParam>;

// The reads of the catalogue that set up lists and dialogs: query texts built from a dataset's
// fields, parameters with their types and defaults, and grid columns. Nothing is cached, so each
// call reads its rows again. Errors of the catalogue connection reach the caller as
// Local::SqliteError; a missing row is not an error (an empty text, dataset id 0).
class TCatalogReads
{
public:
    explicit TCatalogReads(Local::SqliteDb &catalog) : m_db(catalog) {}

    // The caption of the catalogue form; a form without a row leaves the control as it was.
    void GetFormCaption(int formId, QWidget *control);

    // DataSets.SQL as stored: no field list, no ORDER BY.
    QString GetDataSetText(int dataSetId);
    // The finished query: the enabled fields in place of every "<fields>" and the ORDER BY of
    // their sort indices. Empty when the dataset has no enabled field.
    QString GetDataSetSQL(int dataSetId);
    // The dataset's parameters in order, typed, with their stored defaults (NULL stays NULL).
    TQueryParams GetDataSetParams(int dataSetId);
    void GetDataSet(int dataSetId, QString &sql, TQueryParams &params);
    // The stored text unchanged and the parameters, put into the query (single-record reads).
    void PrepareDataSet(int dataSetId, ListQuery &query);

    // The dataset of a form's grid (0 when the catalogue has none); rebuilds the grid's columns.
    int GetGridDataSetId(int formId, int gridNo, VSTGrid &grid);
    void LoadGridColumns(int formId, int gridNo, VSTGrid &grid);
    // Columns, the search box bound to the grid, the catalogue widths as reference widths.
    void SetupGrid(int formId, int gridNo, TFindFrame *findFrame, VSTGrid &grid);
    // SetupGrid, answering the finished query of the grid's dataset.
    QString SetupGridSQL(int formId, int gridNo, TFindFrame *findFrame, VSTGrid &grid);
    // SetupGridSQL, answering the dataset's parameters as well.
    QString SetupGridSQLParams(int formId, int gridNo, TFindFrame *findFrame, VSTGrid &grid,
                               TQueryParams &params);
    // The whole set-up of a grid and its query: the finished text (kept as it was when the
    // dataset has no enabled field), the parameters with their defaults, the columns, the
    // reference widths and the search box.
    void PrepareGrid(int formId, int gridNo, TFindFrame *findFrame, ListQuery &query,
                     VSTGrid &grid);

    // The presets and filterable fields of a list, looked up with its form id as dataset id.
    TFilterCatalog GetFilterCatalog(int formId);

private:
    // GetGridDataSetId, then the reference widths and the search box.
    int setupGridColumns(int formId, int gridNo, TFindFrame *findFrame, VSTGrid &grid);

    Local::SqliteDb &m_db;
};

// The reads on the data module's catalogue.
TCatalogReads AppCatalog();

// One select-list item of a dataset, as the query building reads it.
struct TCatalogField
{
    QString Expr;
    QString Alias;
    int SortIndex = 0; // NULL, 0 or below: not sorted
    bool SortDesc = false;
};

// The query building on its own: the template with every "<fields>" (any case) replaced by the
// items and, when some are sorted, CR LF and the ORDER BY line. Sort keys "index=position" order
// as text without regard to case, so sort index 10 comes after 1 but before 2. No items: empty
// text.
QString BuildDataSetSQL(const QString &templateText, const QVector<TCatalogField> &fields);

} // namespace ListForms
