#include "CatalogReads.h"

#include "FindFrame.h"
#include "VSTGrid.h"
#include "VSTUtils.h"

#include "core/MainDM.h"
#include "local/SqliteDb.h"

#include <QMap>
#include <QWidget>

namespace ListForms {

namespace {

const QString FieldsPlaceholder = QStringLiteral("<fields>");

// Flag columns are true only for the one-letter text "T".
bool flag(const Local::Statement &row, int column)
{
    return !row.isNull(column) && row.textValue(column) == QLatin1String("T");
}

QVector<TCatalogField> enabledFields(Local::SqliteDb &db, int dataSetId)
{
    Local::Statement query = db.prepare(QStringLiteral(
        "SELECT Expr, Alias, SortIndex, SortDesc, Enabled FROM Fields"
        " WHERE DataSetID = :1 ORDER BY PIndex"));
    query.bind(1, dataSetId);
    QVector<TCatalogField> fields;
    while (query.step()) {
        if (!flag(query, 4))
            continue;
        TCatalogField field;
        field.Expr = query.textValue(0);
        field.Alias = query.textValue(1);
        field.SortIndex = query.isNull(2) ? 0 : int(query.intValue(2));
        field.SortDesc = flag(query, 3);
        fields.append(field);
    }
    return fields;
}

} // namespace

QString BuildDataSetSQL(const QString &templateText, const QVector<TCatalogField> &fields)
{
    QStringList items;
    QMap<QString, QString> sortKeys; // by collation key
    // Keys order as text, without regard to case and with the separator before any digit, as
    // a collation puts symbols before digits: "1=3" before "10=1" before "2=1".
    const auto collationKey = [](const QString &key) {
        return key.toUpper().replace(QLatin1Char('='), QLatin1Char(' '));
    };
    for (int i = 0; i < fields.size(); ++i) {
        const TCatalogField &field = fields[i];
        items.append(field.Alias.trimmed().isEmpty() ? field.Expr
                                                     : field.Expr + QLatin1Char(' ') + field.Alias);
        if (field.SortIndex > 0) {
            const QString key = QString::number(field.SortIndex) + QLatin1Char('=') +
                                QString::number(i + 1) +
                                (field.SortDesc ? QStringLiteral("*") : QString());
            sortKeys.insert(collationKey(key), key);
        }
    }
    if (items.isEmpty())
        return QString();

    QString text = templateText;
    text.replace(FieldsPlaceholder, items.join(QStringLiteral(", ")), Qt::CaseInsensitive);
    if (!sortKeys.isEmpty()) {
        QStringList parts;
        for (const QString &key : std::as_const(sortKeys)) {
            QString part = key.mid(key.indexOf(QLatin1Char('=')) + 1);
            if (part.contains(QLatin1Char('*'))) {
                part.chop(1);
                part += QStringLiteral(" DESC");
            }
            parts.append(part);
        }
        text += QStringLiteral("\r\nORDER BY ") + parts.join(QLatin1Char(','));
    }
    return text;
}

void TCatalogReads::GetFormCaption(int formId, QWidget *control)
{
    Local::Statement query = m_db.prepare(QStringLiteral("SELECT Caption FROM Forms WHERE ID = :1"));
    query.bind(1, formId);
    if (query.step() && control)
        control->setWindowTitle(query.textValue(0));
}

QString TCatalogReads::GetDataSetText(int dataSetId)
{
    Local::Statement query = m_db.prepare(QStringLiteral("SELECT SQL FROM DataSets WHERE ID = :1"));
    query.bind(1, dataSetId);
    return query.step() ? query.textValue(0) : QString();
}

QString TCatalogReads::GetDataSetSQL(int dataSetId)
{
    return BuildDataSetSQL(GetDataSetText(dataSetId), enabledFields(m_db, dataSetId));
}

TQueryParams TCatalogReads::GetDataSetParams(int dataSetId)
{
    Local::Statement query = m_db.prepare(QStringLiteral(
        "SELECT Name, DataType, Value FROM Params WHERE DataSetID = :1 ORDER BY Pindex"));
    query.bind(1, dataSetId);
    TQueryParams params;
    while (query.step())
        params.append({query.textValue(0), FieldTypeFromName(query.textValue(1)), query.value(2)});
    return params;
}

void TCatalogReads::GetDataSet(int dataSetId, QString &sql, TQueryParams &params)
{
    sql = GetDataSetSQL(dataSetId);
    params = GetDataSetParams(dataSetId);
}

void TCatalogReads::PrepareDataSet(int dataSetId, ListQuery &query)
{
    query.setSql(GetDataSetText(dataSetId));
    for (const TQueryParam &param : GetDataSetParams(dataSetId))
        query.addParam(param.Name, param.DataType, param.Value);
}

int TCatalogReads::GetGridDataSetId(int formId, int gridNo, VSTGrid &grid)
{
    Local::Statement query =
        m_db.prepare(QStringLiteral("SELECT DataSetID FROM Grids WHERE FormID = :1 AND ID = :2"));
    query.bind(1, formId);
    query.bind(2, gridNo);
    const int dataSetId = query.step() ? int(query.intValue(0)) : 0;
    LoadGridColumns(formId, gridNo, grid);
    return dataSetId;
}

void TCatalogReads::LoadGridColumns(int formId, int gridNo, VSTGrid &grid)
{
    Local::Statement query = m_db.prepare(QStringLiteral(
        "SELECT FieldName, Caption, Hint, Width, Visible, DisplayFormat, Enabled FROM Columns"
        " WHERE FormID = :1 AND GridID = :2 ORDER BY PIndex"));
    query.bind(1, formId);
    query.bind(2, gridNo);
    QVector<TVSTColumn> columns;
    while (query.step()) {
        if (!flag(query, 6))
            continue;
        TVSTColumn column;
        column.FieldName = query.textValue(0);
        column.Caption = query.textValue(1);
        column.Hint = query.textValue(2);
        column.Width = column.ReferenceWidth = int(query.intValue(3));
        column.Visible = flag(query, 4);
        column.DisplayFormat = query.textValue(5);
        columns.append(column);
    }
    grid.setColumns(columns);
}

int TCatalogReads::setupGridColumns(int formId, int gridNo, TFindFrame *findFrame,
                                   VSTGrid &grid)
{
    const int dataSetId = GetGridDataSetId(formId, gridNo, grid);
    VSTRememberColumnWidths(grid);
    if (findFrame)
        findFrame->bind(&grid, Qt::CaseInsensitive);
    return dataSetId;
}

void TCatalogReads::SetupGrid(int formId, int gridNo, TFindFrame *findFrame, VSTGrid &grid)
{
    setupGridColumns(formId, gridNo, findFrame, grid);
}

QString TCatalogReads::SetupGridSQL(int formId, int gridNo, TFindFrame *findFrame, VSTGrid &grid)
{
    return GetDataSetSQL(setupGridColumns(formId, gridNo, findFrame, grid));
}

QString TCatalogReads::SetupGridSQLParams(int formId, int gridNo, TFindFrame *findFrame,
                                          VSTGrid &grid, TQueryParams &params)
{
    const int dataSetId = setupGridColumns(formId, gridNo, findFrame, grid);
    params = GetDataSetParams(dataSetId);
    return GetDataSetSQL(dataSetId);
}

void TCatalogReads::PrepareGrid(int formId, int gridNo, TFindFrame *findFrame, ListQuery &query,
                                VSTGrid &grid)
{
    const int dataSetId = setupGridColumns(formId, gridNo, findFrame, grid);
    const QString sql = GetDataSetSQL(dataSetId);
    if (!sql.isEmpty())
        query.setSql(sql);
    for (const TQueryParam &param : GetDataSetParams(dataSetId))
        query.addParam(param.Name, param.DataType, param.Value);
}

TFilterCatalog TCatalogReads::GetFilterCatalog(int formId)
{
    TFilterCatalog catalog;
    Local::Statement presets = m_db.prepare(QStringLiteral(
        "SELECT PIndex, Name, Condition FROM Filters WHERE DataSetID = :1 ORDER BY PIndex"));
    presets.bind(1, formId);
    while (presets.step())
        catalog.Presets.append(
            {int(presets.intValue(0)), presets.textValue(1), presets.textValue(2)});

    Local::Statement fields = m_db.prepare(QStringLiteral(
        "SELECT Expr, DisplayLabel, DataType, Enabled, Filter FROM Fields"
        " WHERE DataSetID = :1 ORDER BY PIndex"));
    fields.bind(1, formId);
    while (fields.step()) {
        if (flag(fields, 3) && flag(fields, 4))
            catalog.Fields.append({fields.textValue(0), fields.textValue(1), fields.textValue(2)});
    }
    return catalog;
}

TCatalogReads AppCatalog()
{
    return TCatalogReads(Core::MainDM->ucApp());
}

} // namespace ListForms
