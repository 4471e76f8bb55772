#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

namespace Local {
class SqliteDb;
}

namespace CatalogTool {

// Where a row or block was written, for messages that send the author to the right line.
struct Location
{
    QString file;
    int line = 0;
};

struct SourceError
{
    Location at;
    QString message;
    QString text() const; // "file:line: message"
};

struct FieldRow
{
    Location at;
    QString expr;
    QString alias;
    std::optional<int> sortIndex;
    QString sortDesc;
    QString filter;
    QString displayLabel;
    QString dataType;
    QString enabled;
};

struct ParamRow
{
    Location at;
    QString name;
    QString dataType;
    QVariant value; // invalid for NULL
};

struct FilterRow
{
    Location at;
    int index = 0;
    QString name;
    QString condition;
};

struct ColumnRow
{
    Location at;
    QString fieldName;
    QString caption;
    QString hint;
    int width = 0;
    QString visible;
    QString displayFormat;
    QString enabled;
};

struct ConfRow
{
    Location at;
    QString section;
    QString name;
    QString value;
    QString dataType;
    QString paramType;
};

struct StringRow
{
    Location at;
    QString eng;
    QString rus;
};

struct Form
{
    Location at;
    int id = 0;
    QString caption;
};

struct Grid
{
    Location at;
    int formId = 0;
    int gridId = 0;
    int dataSetId = 0;
    QVector<ColumnRow> columns;
};

struct DataSet
{
    Location at;
    int id = 0;
    QString sql; // lines joined with CR LF
};

template <typename Row> struct RowBlock
{
    Location at;
    QVector<Row> rows;
};

// The catalogue as read from its source files: every table of quvinta.db, checked as far as
// the source allows, and written into an empty database.
class Catalog
{
public:
    // Reads every *.qvc file under the folder, in path order.
    void readFolder(const QString &folder);
    void readFile(const QString &path);
    void readText(const QString &fileName, const QString &text);

    // Cross-checks that need the whole catalogue; adds to errors().
    void validate();
    const QVector<SourceError> &errors() const { return m_errors; }

    // Creates the tables with the schema script and inserts every row.
    void writeTo(Local::SqliteDb &db, const QString &schemaSql) const;

    // Names of the result columns a dataset gives, upper case; nothing when they cannot be told
    // from the source (a select list with "*", or a template the reader does not follow).
    std::optional<QStringList> resultColumns(int dataSetId) const;

    static const QStringList &dataTypeNames();

private:
    class Reader;
    void error(const Location &at, const QString &message);

    QMap<int, Form> m_forms;
    QMap<int, DataSet> m_dataSets;
    QMap<int, RowBlock<FieldRow>> m_fields;
    QMap<int, RowBlock<ParamRow>> m_params;
    QMap<int, RowBlock<FilterRow>> m_filters;
    QVector<Grid> m_grids;
    QVector<ConfRow> m_conf;
    QVector<StringRow> m_strings;
    QVector<SourceError> m_errors;
};

} // namespace CatalogTool
