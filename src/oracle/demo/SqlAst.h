#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace Oracle::Demo {

// What the translator knows of a value's Oracle type; Unknown is decided row by row.
enum class SqlType { Unknown, Number, Text, Date, Raw };

} // namespace Oracle::Demo

// The parsed form of an Oracle statement, as the dialect translator reads it.
namespace Oracle::Demo::Ast {

struct Expr;
struct Query;
using ExprPtr = std::shared_ptr<Expr>;
using QueryPtr = std::shared_ptr<Query>;

// A name as Oracle reads it: unquoted parts upper case, quoted parts as written.
struct Name
{
    QStringList parts;
    QString last() const { return parts.isEmpty() ? QString() : parts.last(); }
};

struct OrderItem
{
    ExprPtr expr;
    bool descending = false;
    QString nulls; // "", "FIRST" or "LAST"
};

struct WindowSpec
{
    QVector<ExprPtr> partitionBy;
    QVector<OrderItem> orderBy;
    QString frame; // ROWS/RANGE clause as written, passed on unchanged
};

struct Expr
{
    enum class Kind {
        Number, // text
        String, // text (never empty: '' reads as Null)
        Null,
        Bind,       // text = name, index = occurrence number (1-based)
        Column,     // name; outerJoin for the (+) marker
        Star,       // name holds the qualifier, empty for a bare *
        Pseudo,     // text = SYSDATE, USER, UID, ROWNUM, LEVEL, SYSTIMESTAMP, ...
        Function,   // name, args; distinct; star for COUNT(*); window when OVER follows
        Unary,      // text = "-", "+", "NOT", "PRIOR", "CONNECT_BY_ROOT"; args[0]
        Binary,     // text = operator ("+", "||", "=", "AND", "LIKE", ...); args[0], args[1]
        Like,       // args = subject, pattern[, escape]; negated
        Between,    // args = subject, low, high; negated
        In,         // args[0] subject, args[1..] list, or query; negated
        IsNull,     // args[0]; negated
        Exists,     // query
        Case,       // args: [subject] when/then pairs [else]; hasSubject, hasElse
        Subquery,   // query
        List,       // args: (a, b, ...)
        Cast,       // args[0]; text = target type as written, upper case
        Extract,    // text = field; args[0]
        Trim,       // text = LEADING/TRAILING/BOTH; args = [chars,] subject; hasChars
        Interval,   // text = literal, unit = DAY/HOUR/MINUTE/SECOND/MONTH/YEAR
        DateLiteral // text = DATE or TIMESTAMP; args[0] the string
    };

    Kind kind = Kind::Null;
    QString text;
    QString unit;
    Name name;
    QVector<ExprPtr> args;
    QStringList argNames; // named arguments (name => value) of a call; empty name = positional
    QueryPtr query;
    std::shared_ptr<WindowSpec> window;
    QVector<OrderItem> withinGroup; // LISTAGG ... WITHIN GROUP (ORDER BY ...)
    int index = 0;
    bool negated = false;
    bool distinct = false;
    bool star = false;
    bool outerJoin = false;
    bool hasSubject = false;
    bool hasElse = false;
    bool hasChars = false;
    QString sourceText; // the expression as written, for Oracle's column headings
    int pos = 0;
};

struct SelectItem
{
    ExprPtr expr;
    QString alias;
    bool aliasQuoted = false;
};

struct TableRef
{
    enum class Join { First, Comma, Inner, Left, Right, Full, Cross };
    Join join = Join::First;
    bool natural = false;
    Name name;             // a table or view
    QueryPtr query;        // or a subquery
    ExprPtr tableFunction; // or TABLE(package.function(...))
    QString alias;
    ExprPtr on;
    QStringList usingColumns;
    int pos = 0;
};

struct SelectCore
{
    bool distinct = false;
    QVector<SelectItem> items;
    QVector<TableRef> from;
    ExprPtr where;
    ExprPtr startWith;
    ExprPtr connectBy;
    bool noCycle = false;
    QVector<ExprPtr> groupBy;
    ExprPtr having;
    QueryPtr parenthesized; // set when this part of a compound is itself "( query )"
    int pos = 0;
};

struct CommonTable
{
    QString name;
    QStringList columns;
    QueryPtr query;
};

struct Query
{
    QVector<CommonTable> with;
    QVector<SelectCore> parts;
    QStringList operators; // between parts: UNION, UNION ALL, INTERSECT, MINUS
    QVector<OrderItem> orderBy;
    bool orderSiblings = false;
    ExprPtr fetchFirst; // 12c FETCH FIRST n ROWS ONLY
    ExprPtr offset;
    bool forUpdate = false;
};

struct Assignment
{
    QVector<Name> columns; // one, or several for (a, b) = (subquery)
    ExprPtr value;
};

struct Dml
{
    enum class Kind { Insert, Update, Delete };
    Kind kind = Kind::Insert;
    Name table;
    QString alias;
    QVector<Name> columns;          // INSERT column list
    QVector<QVector<ExprPtr>> rows; // INSERT ... VALUES
    QueryPtr source;                // INSERT ... SELECT
    QVector<Assignment> set;        // UPDATE
    ExprPtr where;
    int pos = 0;
};

} // namespace Oracle::Demo::Ast
