#pragma once

#include "SqlAst.h"

#include <functional>
#include <optional>

namespace Oracle::Demo {

struct ColumnInfo
{
    QString name; // as SQLite knows it
    SqlType type = SqlType::Unknown;
};

struct OutputColumn
{
    QString name; // Oracle's heading
    SqlType type = SqlType::Unknown;
};

// A TABLE(package.function(...)) source: the engine fills a temporary table with the
// function's rows before the statement runs.
struct TableCall
{
    QString table;         // the temporary table's name
    QString routine;       // the routine's key
    QStringList arguments; // SQLite expressions of the arguments, in parameter order
};

struct Translation
{
    QString sql;
    QVector<TableCall> tableCalls;
    QVector<OutputColumn> columns; // queries only
    QStringList objects;           // Oracle objects read or written, upper case, no owner
};

// Translates parsed Oracle SQL into SQLite SQL over the instance's views. Bind placeholder
// number n of the Oracle text becomes ?n. Fails with the ORA error a server would give.
class SqlTranslator
{
public:
    // The columns of an object Oracle SQL may name (a view of the instance), or nothing when
    // no such object exists.
    using SchemaLookup = std::function<std::optional<QVector<ColumnInfo>>(const QString &name)>;

    SqlTranslator(SchemaLookup lookup, QVector<SqlType> bindTypes, QString release);
    ~SqlTranslator();

    Translation translateQuery(const Ast::Query &query);
    // Writes to the tables that take DML (SYS.AUD$); views fail as on a server.
    Translation translateDml(const Ast::Dml &dml);
    // "SELECT <expression>" for evaluating one value (package call arguments).
    Translation translateValue(const Ast::ExprPtr &expr);

private:
    class Impl;
    std::unique_ptr<Impl> m_impl;
};

// The base table behind an Oracle table that takes DML, or empty.
QString writableBaseTable(const QString &objectName);

} // namespace Oracle::Demo
