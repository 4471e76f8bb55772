#include "SqlTranslator.h"

#include "Engine.h"
#include "OracleErrors.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace Oracle::Demo {

using Ast::Expr;
using Ast::ExprPtr;
using Kind = Ast::Expr::Kind;

namespace {

QString quote(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

QString literal(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

QString quotedName(const QStringList &parts)
{
    QStringList quoted;
    for (const QString &part : parts)
        quoted << QLatin1Char('"') + part + QLatin1Char('"');
    return quoted.join(QLatin1Char('.'));
}

struct Emitted
{
    QString sql;
    SqlType type = SqlType::Unknown;
};

struct Source
{
    QString alias;    // how the statement refers to it (upper case unless quoted)
    QString sqlAlias; // the alias written into SQLite SQL
    QVector<ColumnInfo> columns;
    QStringList usingColumns; // shown once when "*" expands a USING join

    const ColumnInfo *column(const QString &name) const
    {
        for (const ColumnInfo &c : columns) {
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
};

// The extra columns a hierarchical query carries through its recursive common table.
struct Hierarchy
{
    struct Extra
    {
        QString name;
        QString root;      // value on a root row
        QString recursive; // value on a child row, "__p" being its parent
    };
    QVector<Extra> extras;
    QString alias;     // the walked source's alias
    QString sourceSql; // its table or subquery
    ExprPtr connectBy;
};

struct Scope
{
    Scope *parent = nullptr;
    QVector<Source> sources;
    // Hierarchical queries: the walked source reads as childRef, or as priorRef under PRIOR.
    int hierarchySource = -1;
    QString childRef;
    QString priorRef;
    QString levelSql; // how LEVEL reads here; empty when there is no CONNECT BY
    bool priorAllowed = false;
    bool inPrior = false;
    Hierarchy *hierarchy = nullptr;
    const QVector<OutputColumn> *selectAliases = nullptr; // ORDER BY may name result columns
    bool aggregatesAllowed = true;
};

bool isPlainNumber(const QString &format)
{
    static const QRegularExpression number(
        QStringLiteral("^\\s*(FM)?[$SBLCU]*[09,.GDVX]*(EEEE)?(MI|PR|S)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return number.match(format).hasMatch();
}

const QSet<QString> &restrictedPrefixes()
{
    static const QSet<QString> prefixes = {QStringLiteral("DEMO_"), QStringLiteral("SQLITE_")};
    return prefixes;
}

} // namespace

QString writableBaseTable(const QString &objectName)
{
    if (objectName.compare(QLatin1String("AUD$"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("demo_aud$");
    // A view over the one table of the job queue: SYS changes a job's NLS environment here.
    if (objectName.compare(QLatin1String("DBA_JOBS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("demo_dba_jobs");
    return QString();
}

class SqlTranslator::Impl
{
public:
    Impl(SchemaLookup lookup, QVector<SqlType> bindTypes, QString release)
        : m_lookup(std::move(lookup))
        , m_bindTypes(std::move(bindTypes))
        , m_release(std::move(release))
    {}

    QString emitQuery(const Ast::Query &query, Scope *parent, QVector<OutputColumn> *out);
    QString emitDml(const Ast::Dml &dml);
    Emitted emitExpr(const ExprPtr &expr, Scope &scope);

    QSet<QString> m_objects;
    QVector<TableCall> m_tableCalls;

private:
    Source emitTableFunction(const Ast::TableRef &ref, Scope *parent, QString *sql);
    QString emitPart(const Ast::SelectCore &core, Scope *parent, QVector<OutputColumn> *out);
    QString emitCore(const Ast::SelectCore &core, Scope *parent, const Ast::Query *order,
                     QVector<OutputColumn> *out, bool *needsWrap);
    QString emitHierarchical(const Ast::SelectCore &core, Scope *parent, const Ast::Query *order,
                             QVector<OutputColumn> *out);
    Source emitSource(const Ast::TableRef &ref, Scope *parent, QString *sql);
    QString emitSelectList(const Ast::SelectCore &core, Scope &scope, QVector<OutputColumn> *out);
    QString emitOrderBy(const QVector<Ast::OrderItem> &items, Scope &scope);
    QString extractRownumLimit(QVector<ExprPtr> &conjuncts, Scope &scope);
    Emitted emitColumn(const Expr &e, Scope &scope);
    Emitted emitPseudo(const Expr &e, Scope &scope);
    Emitted emitFunction(const Expr &e, Scope &scope);
    Emitted emitPackageFunction(const Expr &e, Scope &scope);
    Emitted emitBinary(const Expr &e, Scope &scope);
    Emitted emitQuantified(const Expr &e, Scope &scope);
    Emitted emitHierarchyFunction(const Expr &e, Scope &scope);
    QString emitConnectCondition(Scope &scope, const QString &childRef, const QString &priorRef,
                                 const QString &levelSql);
    QString windowSuffix(const Expr &e, Scope &scope);
    std::optional<QVector<ColumnInfo>> objectColumns(const Ast::Name &name, QString *object);
    const QVector<ColumnInfo> *cte(const QString &name) const;
    void collectPriorKeys(const ExprPtr &expr, Scope &scope, QStringList *keys);

    SchemaLookup m_lookup;
    QVector<SqlType> m_bindTypes;
    QString m_release;
    QVector<QHash<QString, QVector<ColumnInfo>>> m_ctes;
    int m_hierarchyCount = 0;
};

// ---- helpers ---------------------------------------------------------------------------------

static void flattenAnd(const ExprPtr &expr, QVector<ExprPtr> *out)
{
    if (!expr)
        return;
    if (expr->kind == Kind::Binary && expr->text == QLatin1String("AND")) {
        flattenAnd(expr->args[0], out);
        flattenAnd(expr->args[1], out);
    } else {
        out->push_back(expr);
    }
}

static void collectOuterJoinColumns(const ExprPtr &expr, QVector<const Expr *> *out)
{
    if (!expr)
        return;
    if (expr->kind == Kind::Column && expr->outerJoin)
        out->push_back(expr.get());
    for (const ExprPtr &arg : expr->args)
        collectOuterJoinColumns(arg, out);
}

static bool referencesColumns(const ExprPtr &expr)
{
    if (!expr)
        return false;
    if (expr->kind == Kind::Column || expr->kind == Kind::Subquery || expr->kind == Kind::Pseudo)
        return true;
    for (const ExprPtr &arg : expr->args) {
        if (referencesColumns(arg))
            return true;
    }
    return false;
}

static bool isRownum(const ExprPtr &expr)
{
    return expr && expr->kind == Kind::Pseudo && expr->text == QLatin1String("ROWNUM");
}

const QVector<ColumnInfo> *SqlTranslator::Impl::cte(const QString &name) const
{
    for (int i = m_ctes.size() - 1; i >= 0; --i) {
        auto it = m_ctes[i].constFind(name.toUpper());
        if (it != m_ctes[i].constEnd())
            return &it.value();
    }
    return nullptr;
}

std::optional<QVector<ColumnInfo>> SqlTranslator::Impl::objectColumns(const Ast::Name &name,
                                                                      QString *object)
{
    QStringList parts = name.parts;
    if (parts.size() > 2)
        return std::nullopt;
    if (parts.size() == 2) {
        const QString owner = parts[0].toUpper();
        if (owner != QLatin1String("SYS") && owner != QLatin1String("PUBLIC"))
            return std::nullopt;
        parts.removeFirst();
    }
    QString objectName = parts[0].toUpper();
    if (objectName.startsWith(QLatin1String("V_$")))
        objectName = QStringLiteral("V$") + objectName.mid(3);
    else if (objectName.startsWith(QLatin1String("GV_$")))
        objectName = QStringLiteral("GV$") + objectName.mid(4);
    for (const QString &prefix : restrictedPrefixes()) {
        if (objectName.startsWith(prefix))
            return std::nullopt;
    }
    *object = objectName;
    if (name.parts.size() == 1) {
        if (const QVector<ColumnInfo> *columns = cte(objectName))
            return *columns;
    }
    if (objectName.startsWith(QLatin1String("GV$"))) {
        auto columns = m_lookup(objectName.mid(1));
        if (!columns)
            return std::nullopt;
        columns->prepend({QStringLiteral("INST_ID"), SqlType::Number});
        return columns;
    }
    return m_lookup(objectName);
}

// ---- queries ---------------------------------------------------------------------------------

QString SqlTranslator::Impl::emitQuery(const Ast::Query &query, Scope *parent,
                                       QVector<OutputColumn> *out)
{
    QStringList commonTables;
    m_ctes.push_back({});
    for (const Ast::CommonTable &table : query.with) {
        QVector<OutputColumn> columns;
        const QString sql = emitQuery(*table.query, parent, &columns);
        if (!table.columns.isEmpty() && table.columns.size() != columns.size())
            throw oraError(32038);
        QVector<ColumnInfo> infos;
        QStringList names;
        for (int i = 0; i < columns.size(); ++i) {
            const QString name = table.columns.isEmpty() ? columns[i].name : table.columns[i];
            infos.push_back({name, columns[i].type});
            names << quote(name);
        }
        m_ctes.last().insert(table.name.toUpper(), infos);
        commonTables << quote(table.name.toUpper()) + QLatin1Char('(') +
                            names.join(QLatin1Char(',')) + QStringLiteral(") AS (") + sql +
                            QLatin1Char(')');
    }

    QString body;
    if (query.parts.size() == 1 && !query.parts[0].parenthesized) {
        bool needsWrap = false;
        body = emitCore(query.parts[0], parent, &query, out, &needsWrap);
        if (needsWrap && !commonTables.isEmpty())
            body = QStringLiteral("SELECT * FROM (") + body + QLatin1Char(')');
    } else {
        for (int i = 0; i < query.parts.size(); ++i) {
            QVector<OutputColumn> columns;
            const QString part = emitPart(query.parts[i], parent, &columns);
            if (i == 0) {
                *out = columns;
                body = part;
            } else {
                if (columns.size() != out->size())
                    throw oraError(1789);
                QString op = query.operators[i - 1];
                if (op == QLatin1String("MINUS"))
                    op = QStringLiteral("EXCEPT");
                body += QLatin1Char(' ') + op + QLatin1Char(' ') + part;
            }
        }
        if (!query.orderBy.isEmpty()) {
            Scope orderScope;
            orderScope.parent = parent;
            orderScope.selectAliases = out;
            body += QStringLiteral(" ORDER BY ") + emitOrderBy(query.orderBy, orderScope);
        }
        Scope valueScope;
        if (query.fetchFirst)
            body += QStringLiteral(" LIMIT max(0, ") + emitExpr(query.fetchFirst, valueScope).sql +
                    QLatin1Char(')');
        if (query.offset)
            body += (query.fetchFirst ? QString() : QStringLiteral(" LIMIT -1")) +
                    QStringLiteral(" OFFSET ") + emitExpr(query.offset, valueScope).sql;
    }
    m_ctes.removeLast();
    if (commonTables.isEmpty())
        return body;
    return QStringLiteral("WITH ") + commonTables.join(QStringLiteral(", ")) + QLatin1Char(' ') +
           body;
}

QString SqlTranslator::Impl::emitPart(const Ast::SelectCore &core, Scope *parent,
                                      QVector<OutputColumn> *out)
{
    if (core.parenthesized) {
        const Ast::Query &inner = *core.parenthesized;
        if (inner.parts.size() == 1 && inner.with.isEmpty() && inner.orderBy.isEmpty() &&
            !inner.fetchFirst && !inner.parts[0].parenthesized)
            return emitPart(inner.parts[0], parent, out);
        return QStringLiteral("SELECT * FROM (") + emitQuery(inner, parent, out) + QLatin1Char(')');
    }
    bool needsWrap = false;
    const QString sql = emitCore(core, parent, nullptr, out, &needsWrap);
    return needsWrap ? QStringLiteral("SELECT * FROM (") + sql + QLatin1Char(')') : sql;
}

Source SqlTranslator::Impl::emitTableFunction(const Ast::TableRef &ref, Scope *parent, QString *sql)
{
    const Expr &call = *ref.tableFunction;
    if (call.kind != Kind::Function || call.name.parts.size() < 2)
        throw oraError(22905);
    const QString name = call.name.parts.join(QLatin1Char('.'));
    const PackageRoutine *routine = findRoutine(name, m_release);
    if (!routine || !routine->table)
        throw oraError(904, {quotedName(call.name.parts)});
    Scope argumentScope;
    argumentScope.parent = parent;
    TableCall table;
    table.table = QStringLiteral("__tf%1").arg(m_tableCalls.size() + 1);
    table.routine = routineKey(name);
    QVector<ExprPtr> ordered(routine->parameters.size());
    int positional = 0;
    for (int i = 0; i < call.args.size(); ++i) {
        const QString argName = call.argNames.value(i);
        const int at =
            argName.isEmpty() ? positional++ : routine->parameters.indexOf(argName.toUpper());
        if (at < 0 || at >= ordered.size())
            throw oraError(909);
        ordered[at] = call.args[i];
    }
    for (int i = 0; i < ordered.size(); ++i) {
        if (!ordered[i] && i < routine->requiredArguments)
            throw oraError(909);
        table.arguments << (ordered[i] ? emitExpr(ordered[i], argumentScope).sql
                                       : QStringLiteral("NULL"));
    }
    m_tableCalls << table;
    Source source;
    for (const Column &column : routine->tableColumns) {
        SqlType type = SqlType::Text;
        if (column.type == ColumnType::Integer || column.type == ColumnType::Float)
            type = SqlType::Number;
        else if (column.type == ColumnType::DateTime)
            type = SqlType::Date;
        else if (column.type == ColumnType::Raw)
            type = SqlType::Raw;
        source.columns.push_back({column.name, type});
    }
    source.alias = ref.alias;
    *sql = QStringLiteral("temp.") + quote(table.table);
    return source;
}

Source SqlTranslator::Impl::emitSource(const Ast::TableRef &ref, Scope *parent, QString *sql)
{
    Source source;
    if (ref.tableFunction) {
        source = emitTableFunction(ref, parent, sql);
    } else if (ref.query) {
        QVector<OutputColumn> columns;
        *sql = QLatin1Char('(') + emitQuery(*ref.query, parent, &columns) + QLatin1Char(')');
        for (const OutputColumn &column : columns)
            source.columns.push_back({column.name, column.type});
        source.alias = ref.alias;
    } else {
        QString object;
        auto columns = objectColumns(ref.name, &object);
        if (!columns)
            throw oraError(942);
        source.columns = *columns;
        if (!cte(object) || ref.name.parts.size() > 1)
            m_objects.insert(object);
        if (object.startsWith(QLatin1String("GV$")))
            *sql = QStringLiteral("(SELECT 1 AS \"INST_ID\", * FROM %1)")
                       .arg(quote(object.mid(1).toLower()));
        else
            *sql = quote(cte(object) && ref.name.parts.size() == 1 ? object : object.toLower());
        source.alias = ref.alias.isEmpty() ? object : ref.alias;
    }
    source.sqlAlias =
        quote(source.alias.isEmpty() ? QStringLiteral("__q%1").arg(ref.pos) : source.alias);
    *sql += QStringLiteral(" AS ") + source.sqlAlias;
    return source;
}

QString SqlTranslator::Impl::extractRownumLimit(QVector<ExprPtr> &conjuncts, Scope &scope)
{
    QStringList limits;
    for (int i = conjuncts.size() - 1; i >= 0; --i) {
        const ExprPtr &c = conjuncts[i];
        if (c->kind != Kind::Binary || c->args.size() != 2)
            continue;
        QString op = c->text;
        ExprPtr value;
        if (isRownum(c->args[0]) && !referencesColumns(c->args[1])) {
            value = c->args[1];
        } else if (isRownum(c->args[1]) && !referencesColumns(c->args[0])) {
            value = c->args[0];
            if (op == QLatin1String(">="))
                op = QStringLiteral("<=");
            else if (op == QLatin1String(">"))
                op = QStringLiteral("<");
            else if (op != QLatin1String("="))
                continue;
        } else {
            continue;
        }
        const QString v = emitExpr(value, scope).sql;
        if (op == QLatin1String("<="))
            limits << QStringLiteral("CAST(ceil(%1) AS INTEGER)").arg(v);
        else if (op == QLatin1String("<"))
            limits << QStringLiteral("(CAST(ceil(%1) AS INTEGER) - 1)").arg(v);
        else if (op == QLatin1String("="))
            limits << QStringLiteral("(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(v);
        else
            continue;
        conjuncts.removeAt(i);
    }
    if (limits.isEmpty())
        return QString();
    QString limit = limits.first();
    for (int i = 1; i < limits.size(); ++i)
        limit = QStringLiteral("min(%1, %2)").arg(limit, limits[i]);
    return QStringLiteral(" LIMIT max(0, %1)").arg(limit);
}

QString SqlTranslator::Impl::emitSelectList(const Ast::SelectCore &core, Scope &scope,
                                            QVector<OutputColumn> *out)
{
    QStringList items;
    for (const Ast::SelectItem &item : core.items) {
        if (item.expr->kind == Kind::Star) {
            bool found = false;
            for (const Source &source : scope.sources) {
                if (!item.expr->name.parts.isEmpty() &&
                    source.alias.compare(item.expr->name.parts.last(), Qt::CaseInsensitive) != 0)
                    continue;
                found = true;
                for (const ColumnInfo &column : source.columns) {
                    if (column.name.startsWith(QLatin1String("__")))
                        continue;
                    if (item.expr->name.parts.isEmpty() &&
                        source.usingColumns.contains(column.name, Qt::CaseInsensitive))
                        continue;
                    const QString heading = column.name.toUpper();
                    items << source.sqlAlias + QLatin1Char('.') + quote(column.name) +
                                 QStringLiteral(" AS ") + quote(heading);
                    out->push_back({heading, column.type});
                }
            }
            if (!found)
                throw oraError(904, {quotedName(item.expr->name.parts)});
            continue;
        }
        const Emitted value = emitExpr(item.expr, scope);
        QString heading;
        if (!item.alias.isEmpty())
            heading = item.alias;
        else if (item.expr->kind == Kind::Column)
            heading = item.expr->name.last().toUpper();
        else
            heading = item.expr->sourceText;
        items << value.sql + QStringLiteral(" AS ") + quote(heading);
        out->push_back({heading, value.type});
    }
    return items.join(QStringLiteral(", "));
}

QString SqlTranslator::Impl::emitOrderBy(const QVector<Ast::OrderItem> &items, Scope &scope)
{
    QStringList terms;
    for (const Ast::OrderItem &item : items) {
        QString term;
        if (item.expr->kind == Kind::Number) {
            bool ok = false;
            const int position = item.expr->text.toInt(&ok);
            if (!ok || position < 1 ||
                (scope.selectAliases && position > scope.selectAliases->size()))
                throw oraError(1785);
            term = item.expr->text;
        } else {
            term = emitExpr(item.expr, scope).sql;
        }
        term += item.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        QString nulls = item.nulls;
        if (nulls.isEmpty())
            nulls = item.descending ? QStringLiteral("FIRST") : QStringLiteral("LAST");
        terms << term + QStringLiteral(" NULLS ") + nulls;
    }
    return terms.join(QStringLiteral(", "));
}

QString SqlTranslator::Impl::emitCore(const Ast::SelectCore &core, Scope *parent,
                                      const Ast::Query *order, QVector<OutputColumn> *out,
                                      bool *needsWrap)
{
    if (core.connectBy) {
        *needsWrap = true;
        return emitHierarchical(core, parent, order, out);
    }
    Scope scope;
    scope.parent = parent;
    QStringList fromSql;
    QVector<Ast::TableRef::Join> joins;
    for (const Ast::TableRef &ref : core.from) {
        QString sql;
        Source source = emitSource(ref, parent, &sql);
        if (!ref.usingColumns.isEmpty())
            source.usingColumns = ref.usingColumns;
        scope.sources << source;
        fromSql << sql;
        joins << ref.join;
    }

    QVector<ExprPtr> conjuncts;
    flattenAnd(core.where, &conjuncts);

    // Old-style outer joins: each (+) predicate becomes the ON condition of its table.
    QVector<QStringList> onConditions(scope.sources.size());
    bool anyOuter = false;
    for (int i = conjuncts.size() - 1; i >= 0; --i) {
        QVector<const Expr *> marked;
        collectOuterJoinColumns(conjuncts[i], &marked);
        if (marked.isEmpty())
            continue;
        int target = -1;
        for (const Expr *column : marked) {
            const QString qualifier = column->name.parts.size() > 1
                                          ? column->name.parts[column->name.parts.size() - 2]
                                          : QString();
            int found = -1;
            for (int s = 0; s < scope.sources.size(); ++s) {
                const Source &source = scope.sources[s];
                const bool matches =
                    qualifier.isEmpty() ? source.column(column->name.last()) != nullptr
                                        : source.alias.compare(qualifier, Qt::CaseInsensitive) == 0;
                if (matches) {
                    if (found >= 0)
                        throw oraError(918);
                    found = s;
                }
            }
            if (found < 0)
                throw oraError(904, {quotedName(column->name.parts)});
            if (target >= 0 && target != found)
                throw oraError(1468);
            target = found;
        }
        anyOuter = true;
        onConditions[target].prepend(emitExpr(conjuncts[i], scope).sql);
        conjuncts.removeAt(i);
    }
    for (int i = 0; i < core.from.size(); ++i) {
        if (anyOuter && joins[i] != Ast::TableRef::Join::First &&
            joins[i] != Ast::TableRef::Join::Comma)
            throw oraError(25156);
    }

    QString from;
    if (anyOuter) {
        QStringList inner;
        QStringList outer;
        for (int i = 0; i < fromSql.size(); ++i) {
            if (onConditions[i].isEmpty())
                inner << fromSql[i];
            else
                outer << QStringLiteral(" LEFT JOIN ") + fromSql[i] + QStringLiteral(" ON ") +
                             onConditions[i].join(QStringLiteral(" AND "));
        }
        if (inner.isEmpty())
            throw oraError(1416);
        from = inner.join(QStringLiteral(", ")) + outer.join(QString());
    } else {
        for (int i = 0; i < fromSql.size(); ++i) {
            const Ast::TableRef &ref = core.from[i];
            const QString natural = ref.natural ? QStringLiteral(" NATURAL") : QString();
            switch (ref.join) {
            case Ast::TableRef::Join::First:
                break;
            case Ast::TableRef::Join::Comma:
                from += QStringLiteral(", ");
                break;
            case Ast::TableRef::Join::Inner:
                from += natural + QStringLiteral(" JOIN ");
                break;
            case Ast::TableRef::Join::Left:
                from += natural + QStringLiteral(" LEFT JOIN ");
                break;
            case Ast::TableRef::Join::Right:
                from += natural + QStringLiteral(" RIGHT JOIN ");
                break;
            case Ast::TableRef::Join::Full:
                from += natural + QStringLiteral(" FULL JOIN ");
                break;
            case Ast::TableRef::Join::Cross:
                from += QStringLiteral(" CROSS JOIN ");
                break;
            }
            from += fromSql[i];
            if (ref.on) {
                scope.aggregatesAllowed = false;
                from += QStringLiteral(" ON ") + emitExpr(ref.on, scope).sql;
                scope.aggregatesAllowed = true;
            } else if (!ref.usingColumns.isEmpty()) {
                QStringList names;
                for (const QString &name : ref.usingColumns)
                    names << quote(name);
                from += QStringLiteral(" USING (") + names.join(QStringLiteral(", ")) +
                        QLatin1Char(')');
            }
        }
    }

    const QString limit = extractRownumLimit(conjuncts, scope);
    QString sql = QStringLiteral("SELECT ");
    if (core.distinct)
        sql += QStringLiteral("DISTINCT ");
    sql += emitSelectList(core, scope, out);
    sql += QStringLiteral(" FROM ") + from;
    if (!conjuncts.isEmpty()) {
        QStringList where;
        scope.aggregatesAllowed = false;
        for (const ExprPtr &c : conjuncts)
            where << QLatin1Char('(') + emitExpr(c, scope).sql + QLatin1Char(')');
        scope.aggregatesAllowed = true;
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    if (!core.groupBy.isEmpty()) {
        QStringList groups;
        for (const ExprPtr &g : core.groupBy)
            groups << emitExpr(g, scope).sql;
        sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (core.having)
        sql += QStringLiteral(" HAVING ") + emitExpr(core.having, scope).sql;
    if (order) {
        if (order->orderSiblings)
            throw oraError(30929);
        if (!order->orderBy.isEmpty()) {
            scope.selectAliases = out;
            sql += QStringLiteral(" ORDER BY ") + emitOrderBy(order->orderBy, scope);
            scope.selectAliases = nullptr;
        }
        Scope valueScope;
        if (order->fetchFirst) {
            if (!limit.isEmpty())
                sql = QStringLiteral("SELECT * FROM (") + sql + limit + QLatin1Char(')');
            sql += QStringLiteral(" LIMIT max(0, ") + emitExpr(order->fetchFirst, valueScope).sql +
                   QLatin1Char(')');
        } else {
            sql += limit;
        }
        if (order->offset)
            sql +=
                (order->fetchFirst || !limit.isEmpty() ? QString() : QStringLiteral(" LIMIT -1")) +
                QStringLiteral(" OFFSET ") + emitExpr(order->offset, valueScope).sql;
    } else if (!limit.isEmpty()) {
        sql += limit;
        *needsWrap = true;
    }
    return sql;
}

// START WITH ... CONNECT BY becomes a recursive common table walked depth first: its queue is
// ordered by level, deepest first, then by the ORDER SIBLINGS BY keys, so rows come out in
// the order Oracle returns them.
QString SqlTranslator::Impl::emitHierarchical(const Ast::SelectCore &core, Scope *parent,
                                              const Ast::Query *order, QVector<OutputColumn> *out)
{
    if (core.from.size() != 1)
        throw oraError(900);
    Hierarchy hierarchy;
    const QString cteName = QStringLiteral("__h%1").arg(++m_hierarchyCount);
    const QString parentRef = QStringLiteral("\"__p\"");
    QString sourceSql;
    Source source = emitSource(core.from[0], parent, &sourceSql);
    hierarchy.alias = source.sqlAlias;
    hierarchy.sourceSql =
        sourceSql.left(sourceSql.size() - source.sqlAlias.size() - QStringLiteral(" AS ").size());
    hierarchy.connectBy = core.connectBy;

    // The scope of the walked rows themselves: START WITH and the root values.
    Scope rowScope;
    rowScope.parent = parent;
    rowScope.sources << source;
    rowScope.hierarchySource = 0;
    rowScope.childRef = source.sqlAlias;
    rowScope.priorRef = parentRef;
    rowScope.levelSql = QStringLiteral("1");
    rowScope.hierarchy = &hierarchy;

    // The outer query reads the common table under the source's alias.
    Scope outerScope = rowScope;
    outerScope.levelSql = source.sqlAlias + QStringLiteral(".\"__level\"");
    outerScope.hierarchy = &hierarchy;

    QVector<ExprPtr> conjuncts;
    flattenAnd(core.where, &conjuncts);
    const QString limit = extractRownumLimit(conjuncts, outerScope);
    QString select = QStringLiteral("SELECT ");
    if (core.distinct)
        select += QStringLiteral("DISTINCT ");
    select += emitSelectList(core, outerScope, out);
    select += QStringLiteral(" FROM ") + quote(cteName) + QStringLiteral(" AS ") + source.sqlAlias;
    if (!conjuncts.isEmpty()) {
        QStringList where;
        for (const ExprPtr &c : conjuncts)
            where << QLatin1Char('(') + emitExpr(c, outerScope).sql + QLatin1Char(')');
        select += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    if (!core.groupBy.isEmpty()) {
        QStringList groups;
        for (const ExprPtr &g : core.groupBy)
            groups << emitExpr(g, outerScope).sql;
        select += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (core.having)
        select += QStringLiteral(" HAVING ") + emitExpr(core.having, outerScope).sql;

    QStringList queueOrder{QStringLiteral("\"__level\" DESC")};
    if (order && order->orderSiblings) {
        for (const Ast::OrderItem &item : order->orderBy) {
            const QString name = QStringLiteral("__s%1").arg(queueOrder.size());
            const QString key = emitExpr(item.expr, rowScope).sql;
            hierarchy.extras.push_back({name, key, key});
            queueOrder << quote(name) + (item.descending ? QStringLiteral(" DESC") : QString());
        }
    } else if (order && !order->orderBy.isEmpty()) {
        outerScope.selectAliases = out;
        select += QStringLiteral(" ORDER BY ") + emitOrderBy(order->orderBy, outerScope);
    }
    select += limit;

    // Root rows.
    // The root select names the queue's columns: the ORDER BY of a recursive table reads them.
    QStringList rootColumns{source.sqlAlias + QStringLiteral(".*"),
                            QStringLiteral("1 AS \"__level\"")};
    QStringList childColumns{source.sqlAlias + QStringLiteral(".*"),
                             parentRef + QStringLiteral(".\"__level\" + 1")};
    QStringList keys;
    Scope connectScope = rowScope;
    connectScope.priorAllowed = true;
    collectPriorKeys(core.connectBy, connectScope, &keys);
    const QString key = keys.isEmpty() ? QString()
                                       : QStringLiteral("quote(") +
                                             keys.join(QStringLiteral(") || ',' || quote(")) +
                                             QLatin1Char(')');
    if (!key.isEmpty()) {
        rootColumns << QStringLiteral("'/' || ") + key + QStringLiteral(" || '/' AS \"__path\"");
        childColumns << parentRef + QStringLiteral(".\"__path\" || ") + key +
                            QStringLiteral(" || '/'");
    } else {
        rootColumns << QStringLiteral("NULL AS \"__path\"");
        childColumns << QStringLiteral("NULL");
    }
    const QString startWith =
        core.startWith ? QStringLiteral(" WHERE ") + emitExpr(core.startWith, rowScope).sql
                       : QString();

    QString condition = emitConnectCondition(connectScope, source.sqlAlias, parentRef,
                                             parentRef + QStringLiteral(".\"__level\" + 1"));
    if (!key.isEmpty()) {
        const QString seen =
            QStringLiteral("instr(%1.\"__path\", '/' || %2 || '/') = 0").arg(parentRef, key);
        if (core.noCycle)
            condition = QStringLiteral("(%1) AND %2").arg(condition, seen);
        else
            condition = QStringLiteral("CASE WHEN coalesce((%1), 0) = 0 THEN 0 WHEN %2 THEN 1 "
                                       "ELSE ora_raise(1436) END")
                            .arg(condition, seen);
    }
    // A walk that never ends (CONNECT BY 1 = 1) stops instead of filling memory.
    condition = QStringLiteral("(%1) AND %2.\"__level\" < 100000").arg(condition, parentRef);

    QStringList cteColumns;
    for (const ColumnInfo &column : source.columns)
        cteColumns << quote(column.name);
    cteColumns << QStringLiteral("\"__level\"") << QStringLiteral("\"__path\"");
    for (const Hierarchy::Extra &extra : hierarchy.extras) {
        rootColumns << extra.root + QStringLiteral(" AS ") + quote(extra.name);
        childColumns << extra.recursive;
        cteColumns << quote(extra.name);
    }
    const QString rootSelect = QStringLiteral("SELECT ") + rootColumns.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + sourceSql + startWith;
    const QString childSelect = QStringLiteral("SELECT %1 FROM %2 AS %3 JOIN %4 ON %5")
                                    .arg(childColumns.join(QStringLiteral(", ")), quote(cteName),
                                         parentRef, sourceSql, condition);
    return QStringLiteral("WITH RECURSIVE %1(%2) AS (%3 UNION ALL %4 ORDER BY %5) %6")
        .arg(quote(cteName), cteColumns.join(QStringLiteral(", ")), rootSelect, childSelect,
             queueOrder.join(QStringLiteral(", ")), select);
}

void SqlTranslator::Impl::collectPriorKeys(const ExprPtr &expr, Scope &scope, QStringList *keys)
{
    if (!expr)
        return;
    if (expr->kind == Kind::Unary && expr->text == QLatin1String("PRIOR")) {
        Scope childScope = scope;
        childScope.priorAllowed = false;
        *keys << emitExpr(expr->args[0], childScope).sql;
        return;
    }
    for (const ExprPtr &arg : expr->args)
        collectPriorKeys(arg, scope, keys);
}

QString SqlTranslator::Impl::emitConnectCondition(Scope &scope, const QString &childRef,
                                                  const QString &priorRef, const QString &levelSql)
{
    Scope connectScope = scope;
    connectScope.childRef = childRef;
    connectScope.priorRef = priorRef;
    connectScope.levelSql = levelSql;
    connectScope.priorAllowed = true;
    connectScope.aggregatesAllowed = false;
    return emitExpr(scope.hierarchy->connectBy, connectScope).sql;
}

// ---- DML -------------------------------------------------------------------------------------

QString SqlTranslator::Impl::emitDml(const Ast::Dml &dml)
{
    QString object;
    auto columns = objectColumns(dml.table, &object);
    if (!columns)
        throw oraError(942);
    m_objects.insert(object);
    const QString table = writableBaseTable(object);
    if (table.isEmpty())
        throw oraError(object.startsWith(QLatin1String("V$")) ||
                               object.startsWith(QLatin1String("GV$")) ||
                               object.startsWith(QLatin1String("X$"))
                           ? 2030
                           : 1732);
    Scope scope;
    Source source;
    source.alias = dml.alias.isEmpty() ? object : dml.alias;
    source.sqlAlias = quote(table);
    source.columns = *columns;
    scope.sources << source;

    auto columnName = [&](const Ast::Name &name) {
        const ColumnInfo *column = source.column(name.last());
        if (!column)
            throw oraError(904, {quotedName(name.parts)});
        return quote(column->name);
    };

    switch (dml.kind) {
    case Ast::Dml::Kind::Insert: {
        QStringList names;
        for (const Ast::Name &name : dml.columns)
            names << columnName(name);
        QString sql = QStringLiteral("INSERT INTO ") + quote(table);
        if (!names.isEmpty())
            sql += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (dml.source) {
            QVector<OutputColumn> out;
            sql += QLatin1Char(' ') + emitQuery(*dml.source, nullptr, &out);
        } else {
            QStringList rows;
            for (const QVector<ExprPtr> &row : dml.rows) {
                if (!names.isEmpty() && row.size() != names.size())
                    throw oraError(row.size() > names.size() ? 913 : 947);
                Scope valueScope;
                QStringList values;
                for (const ExprPtr &value : row)
                    values << emitExpr(value, valueScope).sql;
                rows << QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
        }
        return sql;
    }
    case Ast::Dml::Kind::Update: {
        QStringList sets;
        for (const Ast::Assignment &assignment : dml.set) {
            QStringList names;
            for (const Ast::Name &name : assignment.columns)
                names << columnName(name);
            const QString value = emitExpr(assignment.value, scope).sql;
            sets << (names.size() == 1
                         ? names[0]
                         : QLatin1Char('(') + names.join(QStringLiteral(", ")) + QLatin1Char(')')) +
                        QStringLiteral(" = ") + value;
        }
        QString sql = QStringLiteral("UPDATE ") + quote(table) + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", "));
        if (dml.where)
            sql += QStringLiteral(" WHERE ") + emitExpr(dml.where, scope).sql;
        return sql;
    }
    case Ast::Dml::Kind::Delete: {
        QString sql = QStringLiteral("DELETE FROM ") + quote(table);
        if (dml.where)
            sql += QStringLiteral(" WHERE ") + emitExpr(dml.where, scope).sql;
        return sql;
    }
    }
    return QString();
}

// ---- expressions -----------------------------------------------------------------------------

Emitted SqlTranslator::Impl::emitColumn(const Expr &e, Scope &scope)
{
    const QStringList &parts = e.name.parts;
    if (parts.size() == 1 && scope.selectAliases) {
        for (const OutputColumn &column : *scope.selectAliases) {
            if (column.name == parts[0])
                return {quote(column.name), column.type};
        }
    }
    QString qualifier;
    QString name = parts.last();
    if (parts.size() == 2) {
        qualifier = parts[0];
    } else if (parts.size() == 3) {
        if (parts[0].compare(QLatin1String("SYS"), Qt::CaseInsensitive) != 0)
            throw oraError(904, {quotedName(parts)});
        qualifier = parts[1];
    } else if (parts.size() > 3) {
        throw oraError(904, {quotedName(parts)});
    }
    for (Scope *s = &scope; s; s = s->parent) {
        int found = -1;
        for (int i = 0; i < s->sources.size(); ++i) {
            const Source &source = s->sources[i];
            if (!qualifier.isEmpty()) {
                if (source.alias.compare(qualifier, Qt::CaseInsensitive) != 0)
                    continue;
                if (!source.column(name))
                    throw oraError(904, {quotedName(parts)});
                found = i;
                break;
            }
            if (source.column(name)) {
                if (found >= 0 && !source.usingColumns.contains(name, Qt::CaseInsensitive))
                    throw oraError(918);
                if (found < 0)
                    found = i;
            }
        }
        if (found < 0)
            continue;
        const Source &source = s->sources[found];
        const ColumnInfo *column = source.column(name);
        QString ref = source.sqlAlias;
        if (found == s->hierarchySource)
            ref = s->inPrior ? s->priorRef : s->childRef;
        if (!source.usingColumns.isEmpty() && qualifier.isEmpty() &&
            source.usingColumns.contains(name, Qt::CaseInsensitive))
            return {quote(column->name), column->type};
        return {ref + QLatin1Char('.') + quote(column->name), column->type};
    }
    throw oraError(904, {quotedName(parts)});
}

Emitted SqlTranslator::Impl::emitPseudo(const Expr &e, Scope &scope)
{
    const QString &name = e.text;
    if (name == QLatin1String("SYSDATE") || name == QLatin1String("CURRENT_DATE"))
        return {QStringLiteral("ora_sysdate()"), SqlType::Date};
    if (name == QLatin1String("SYSTIMESTAMP") || name == QLatin1String("CURRENT_TIMESTAMP") ||
        name == QLatin1String("LOCALTIMESTAMP"))
        return {QStringLiteral("ora_systimestamp()"), SqlType::Date};
    if (name == QLatin1String("USER"))
        return {QStringLiteral("ora_user()"), SqlType::Text};
    if (name == QLatin1String("UID"))
        return {QStringLiteral("ora_uid()"), SqlType::Number};
    if (name == QLatin1String("ROWNUM"))
        return {QStringLiteral("row_number() OVER ()"), SqlType::Number};
    if (name == QLatin1String("SESSIONTIMEZONE") || name == QLatin1String("DBTIMEZONE"))
        return {QStringLiteral("'+00:00'"), SqlType::Text};
    if (name == QLatin1String("LEVEL")) {
        if (scope.levelSql.isEmpty())
            throw oraError(1788);
        return {QLatin1Char('(') + scope.levelSql + QLatin1Char(')'), SqlType::Number};
    }
    if (name == QLatin1String("CONNECT_BY_ISLEAF"))
        return emitHierarchyFunction(e, scope);
    if (name == QLatin1String("CONNECT_BY_ISCYCLE")) {
        if (scope.levelSql.isEmpty())
            throw oraError(1788);
        return {QStringLiteral("0"), SqlType::Number};
    }
    throw oraError(904, {name});
}

Emitted SqlTranslator::Impl::emitHierarchyFunction(const Expr &e, Scope &scope)
{
    if (!scope.hierarchy || scope.levelSql.isEmpty())
        throw oraError(1788);
    Hierarchy &h = *scope.hierarchy;
    const QString row = h.alias;
    if (e.kind == Kind::Pseudo) { // CONNECT_BY_ISLEAF
        const QString childSource = h.sourceSql + QStringLiteral(" AS \"__c\"");
        const QString condition = emitConnectCondition(scope, QStringLiteral("\"__c\""), row,
                                                       row + QStringLiteral(".\"__level\" + 1"));
        return {QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2) THEN 0 ELSE 1 END)")
                    .arg(childSource, condition),
                SqlType::Number};
    }
    const QString name = QStringLiteral("__x%1").arg(h.extras.size() + 1);
    Scope rowScope = scope;
    rowScope.levelSql = QStringLiteral("1");
    if (e.kind == Kind::Unary) { // CONNECT_BY_ROOT expr
        const Emitted value = emitExpr(e.args[0], rowScope);
        h.extras.push_back({name, value.sql, QStringLiteral("\"__p\".") + quote(name)});
        return {row + QLatin1Char('.') + quote(name), value.type};
    }
    // SYS_CONNECT_BY_PATH(expr, separator)
    if (e.args.size() != 2)
        throw oraError(909);
    const QString value = emitExpr(e.args[0], rowScope).sql;
    const QString separator = emitExpr(e.args[1], rowScope).sql;
    h.extras.push_back(
        {name, QStringLiteral("ora_concat(%1, %2)").arg(separator, value),
         QStringLiteral("ora_concat(\"__p\".%1, %2, %3)").arg(quote(name), separator, value)});
    return {row + QLatin1Char('.') + quote(name), SqlType::Text};
}

Emitted SqlTranslator::Impl::emitExpr(const ExprPtr &expr, Scope &scope)
{
    const Expr &e = *expr;
    switch (e.kind) {
    case Kind::Number:
        return {e.text, SqlType::Number};
    case Kind::String:
        return {literal(e.text), SqlType::Text};
    case Kind::Null:
        return {QStringLiteral("NULL"), SqlType::Unknown};
    case Kind::Bind: {
        const SqlType type =
            e.index - 1 < m_bindTypes.size() ? m_bindTypes[e.index - 1] : SqlType::Unknown;
        return {QStringLiteral("?%1").arg(e.index), type};
    }
    case Kind::Column:
        return emitColumn(e, scope);
    case Kind::Star:
        throw oraError(936);
    case Kind::Pseudo:
        return emitPseudo(e, scope);
    case Kind::Function:
        return emitFunction(e, scope);
    case Kind::Unary: {
        if (e.text == QLatin1String("PRIOR")) {
            if (!scope.priorAllowed)
                throw oraError(976);
            Scope priorScope = scope;
            priorScope.inPrior = true;
            priorScope.levelSql = scope.priorRef + QStringLiteral(".\"__level\"");
            return emitExpr(e.args[0], priorScope);
        }
        if (e.text == QLatin1String("CONNECT_BY_ROOT"))
            return emitHierarchyFunction(e, scope);
        const Emitted operand = emitExpr(e.args[0], scope);
        if (e.text == QLatin1String("NOT"))
            return {QStringLiteral("NOT (") + operand.sql + QLatin1Char(')'), SqlType::Number};
        return {e.text + QLatin1Char('(') + operand.sql + QLatin1Char(')'), operand.type};
    }
    case Kind::Binary:
        return emitBinary(e, scope);
    case Kind::Like: {
        QString sql = QLatin1Char('(') + emitExpr(e.args[0], scope).sql +
                      (e.negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE ")) +
                      emitExpr(e.args[1], scope).sql;
        if (e.args.size() > 2)
            sql += QStringLiteral(" ESCAPE ") + emitExpr(e.args[2], scope).sql;
        return {sql + QLatin1Char(')'), SqlType::Number};
    }
    case Kind::Between: {
        const Emitted subject = emitExpr(e.args[0], scope);
        Emitted low = emitExpr(e.args[1], scope);
        Emitted high = emitExpr(e.args[2], scope);
        if (subject.type == SqlType::Date) {
            if (low.type == SqlType::Text)
                low.sql = QStringLiteral("ora_to_date(") + low.sql + QLatin1Char(')');
            if (high.type == SqlType::Text)
                high.sql = QStringLiteral("ora_to_date(") + high.sql + QLatin1Char(')');
        }
        return {QLatin1Char('(') + subject.sql +
                    (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                    low.sql + QStringLiteral(" AND ") + high.sql + QLatin1Char(')'),
                SqlType::Number};
    }
    case Kind::In: {
        const QString subject = emitExpr(e.args[0], scope).sql;
        QString list;
        if (e.query) {
            QVector<OutputColumn> columns;
            list = emitQuery(*e.query, &scope, &columns);
        } else {
            QStringList items;
            for (int i = 1; i < e.args.size(); ++i)
                items << emitExpr(e.args[i], scope).sql;
            list = items.join(QStringLiteral(", "));
        }
        return {QLatin1Char('(') + subject +
                    (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + list +
                    QStringLiteral("))"),
                SqlType::Number};
    }
    case Kind::IsNull:
        return {QLatin1Char('(') + emitExpr(e.args[0], scope).sql +
                    (e.negated ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                SqlType::Number};
    case Kind::Exists: {
        QVector<OutputColumn> columns;
        return {QStringLiteral("EXISTS (") + emitQuery(*e.query, &scope, &columns) +
                    QLatin1Char(')'),
                SqlType::Number};
    }
    case Kind::Subquery: {
        QVector<OutputColumn> columns;
        const QString sql = emitQuery(*e.query, &scope, &columns);
        if (columns.size() != 1)
            throw oraError(913);
        return {QLatin1Char('(') + sql + QLatin1Char(')'), columns[0].type};
    }
    case Kind::List: {
        QStringList items;
        for (const ExprPtr &arg : e.args)
            items << emitExpr(arg, scope).sql;
        return {QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')'),
                SqlType::Unknown};
    }
    case Kind::Case: {
        QString sql = QStringLiteral("CASE");
        int i = 0;
        if (e.hasSubject)
            sql += QLatin1Char(' ') + emitExpr(e.args[i++], scope).sql;
        SqlType type = SqlType::Unknown;
        const int whenEnd = e.args.size() - (e.hasElse ? 1 : 0);
        for (; i + 1 < whenEnd; i += 2) {
            const Emitted result = emitExpr(e.args[i + 1], scope);
            if (type == SqlType::Unknown)
                type = result.type;
            sql += QStringLiteral(" WHEN ") + emitExpr(e.args[i], scope).sql +
                   QStringLiteral(" THEN ") + result.sql;
        }
        if (e.hasElse) {
            const Emitted result = emitExpr(e.args.last(), scope);
            if (type == SqlType::Unknown)
                type = result.type;
            sql += QStringLiteral(" ELSE ") + result.sql;
        }
        return {sql + QStringLiteral(" END"), type};
    }
    case Kind::Cast: {
        const Emitted value = emitExpr(e.args[0], scope);
        const QString type = e.text;
        if (type.startsWith(QLatin1String("DATE")) || type.startsWith(QLatin1String("TIMESTAMP"))) {
            if (value.type == SqlType::Date)
                return value;
            return {QStringLiteral("ora_to_date(") + value.sql + QLatin1Char(')'), SqlType::Date};
        }
        if (type.startsWith(QLatin1String("NUMBER")) || type.startsWith(QLatin1String("INT")) ||
            type.startsWith(QLatin1String("FLOAT")) || type.startsWith(QLatin1String("DEC")) ||
            type.startsWith(QLatin1String("BINARY_")) ||
            type.startsWith(QLatin1String("SMALLINT")) || type.startsWith(QLatin1String("REAL"))) {
            QString sql = QStringLiteral("ora_to_number(") + value.sql + QLatin1Char(')');
            static const QRegularExpression scale(
                QStringLiteral("\\(\\s*\\d+\\s*,\\s*(-?\\d+)\\)"));
            const auto match = scale.match(type);
            if (type.startsWith(QLatin1String("INT")) || type.startsWith(QLatin1String("SMALLINT")))
                sql = QStringLiteral("ora_round(%1)").arg(sql);
            else if (match.hasMatch())
                sql = QStringLiteral("ora_round(%1, %2)").arg(sql, match.captured(1));
            else if (type.contains(QLatin1Char('(')))
                sql = QStringLiteral("ora_round(%1)").arg(sql);
            return {sql, SqlType::Number};
        }
        if (type.startsWith(QLatin1String("VARCHAR")) || type.startsWith(QLatin1String("CHAR")) ||
            type.startsWith(QLatin1String("NVARCHAR")) || type.startsWith(QLatin1String("NCHAR")) ||
            type.startsWith(QLatin1String("CLOB")) || type.startsWith(QLatin1String("NCLOB"))) {
            QString sql;
            if (value.type == SqlType::Date)
                sql = QStringLiteral("ora_to_char_date(%1, NULL)").arg(value.sql);
            else
                sql = QStringLiteral("ora_to_char(%1, NULL)").arg(value.sql);
            return {sql, SqlType::Text};
        }
        if (type.startsWith(QLatin1String("RAW")))
            return {QStringLiteral("ora_rawtohex(") + value.sql + QLatin1Char(')'), SqlType::Raw};
        throw oraError(902);
    }
    case Kind::Extract:
        return {QStringLiteral("ora_extract(%1, %2)")
                    .arg(literal(e.text), emitExpr(e.args[0], scope).sql),
                SqlType::Number};
    case Kind::Trim: {
        const QString chars = e.hasChars ? emitExpr(e.args[0], scope).sql : QStringLiteral("' '");
        const QString subject = emitExpr(e.args.last(), scope).sql;
        return {QStringLiteral("ora_trim(%1, %2, %3)").arg(literal(e.text), chars, subject),
                SqlType::Text};
    }
    case Kind::Interval: {
        static const QRegularExpression dayToSecond(
            QStringLiteral("^\\s*(-?\\d+)\\s+(\\d+):(\\d+)(?::(\\d+(?:\\.\\d*)?))?\\s*$"));
        double days = 0;
        const auto match = dayToSecond.match(e.text);
        bool ok = true;
        if (match.hasMatch()) {
            days = match.captured(1).toDouble() + match.captured(2).toDouble() / 24 +
                   match.captured(3).toDouble() / 1440 + match.captured(4).toDouble() / 86400;
        } else {
            const double n = e.text.trimmed().toDouble(&ok);
            if (!ok)
                throw oraError(1867);
            if (e.unit == QLatin1String("DAY"))
                days = n;
            else if (e.unit == QLatin1String("HOUR"))
                days = n / 24;
            else if (e.unit == QLatin1String("MINUTE"))
                days = n / 1440;
            else if (e.unit == QLatin1String("SECOND"))
                days = n / 86400;
            else
                throw oraError(1867);
        }
        return {QString::number(days, 'g', 17), SqlType::Number};
    }
    case Kind::DateLiteral: {
        const QString format = e.text == QLatin1String("DATE")
                                   ? QStringLiteral("'YYYY-MM-DD'")
                                   : QStringLiteral("'YYYY-MM-DD HH24:MI:SS.FF'");
        return {QStringLiteral("ora_to_date(%1, %2)").arg(literal(e.args[0]->text), format),
                SqlType::Date};
    }
    }
    throw oraError(936);
}

Emitted SqlTranslator::Impl::emitBinary(const Expr &e, Scope &scope)
{
    const QString &op = e.text;
    if (op == QLatin1String("||")) {
        // Oracle reads NULL as empty text here; ora_concat also writes numbers and dates as
        // Oracle would.
        QVector<ExprPtr> operands;
        std::function<void(const ExprPtr &)> flatten = [&](const ExprPtr &x) {
            if (x->kind == Kind::Binary && x->text == QLatin1String("||")) {
                flatten(x->args[0]);
                flatten(x->args[1]);
            } else {
                operands << x;
            }
        };
        flatten(e.args[0]);
        flatten(e.args[1]);
        QStringList parts;
        for (const ExprPtr &operand : operands) {
            const Emitted value = emitExpr(operand, scope);
            parts << (value.type == SqlType::Date
                          ? QStringLiteral("ora_to_char_date(%1, NULL)").arg(value.sql)
                          : value.sql);
        }
        return {QStringLiteral("ora_concat(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'),
                SqlType::Text};
    }
    if (!e.unit.isEmpty())
        return emitQuantified(e, scope);
    Emitted left = emitExpr(e.args[0], scope);
    Emitted right = emitExpr(e.args[1], scope);
    if (op == QLatin1String("AND") || op == QLatin1String("OR"))
        return {QLatin1Char('(') + left.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + right.sql +
                    QLatin1Char(')'),
                SqlType::Number};
    if (op == QLatin1String("/"))
        return {QStringLiteral("ora_div(%1, %2)").arg(left.sql, right.sql), SqlType::Number};
    if (op == QLatin1String("**"))
        return {QStringLiteral("ora_power(%1, %2)").arg(left.sql, right.sql), SqlType::Number};
    if (op == QLatin1String("+") || op == QLatin1String("-") || op == QLatin1String("*")) {
        SqlType type = SqlType::Number;
        if (op == QLatin1String("+") && (left.type == SqlType::Date || right.type == SqlType::Date))
            type = SqlType::Date;
        else if (op == QLatin1String("-") && left.type == SqlType::Date) {
            if (right.type == SqlType::Date) // whole seconds, as Oracle's DATE holds them
                return {QStringLiteral("ora_date_diff(%1, %2)").arg(left.sql, right.sql),
                        SqlType::Number};
            type = SqlType::Date;
        }
        if (left.type == SqlType::Unknown && right.type == SqlType::Unknown)
            type = SqlType::Unknown;
        return {QLatin1Char('(') + left.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + right.sql +
                    QLatin1Char(')'),
                type};
    }
    // Comparisons: text meets a date through the session's date format, as in Oracle.
    if (left.type == SqlType::Date && right.type == SqlType::Text)
        right.sql = QStringLiteral("ora_to_date(") + right.sql + QLatin1Char(')');
    else if (right.type == SqlType::Date && left.type == SqlType::Text)
        left.sql = QStringLiteral("ora_to_date(") + left.sql + QLatin1Char(')');
    return {QLatin1Char('(') + left.sql + QLatin1Char(' ') + op + QLatin1Char(' ') + right.sql +
                QLatin1Char(')'),
            SqlType::Number};
}

// x op ANY (...) and x op ALL (...)
Emitted SqlTranslator::Impl::emitQuantified(const Expr &e, Scope &scope)
{
    const bool any = e.unit == QLatin1String("ANY");
    const QString left = emitExpr(e.args[0], scope).sql;
    const ExprPtr &right = e.args[1];
    if (right->kind == Kind::Subquery) {
        QVector<OutputColumn> columns;
        const QString sql = emitQuery(*right->query, &scope, &columns);
        if (columns.size() != 1)
            throw oraError(913);
        const QString test =
            QStringLiteral("%1 %2 \"__q\".%3").arg(left, e.text, quote(columns[0].name));
        if (any)
            return {
                QStringLiteral("EXISTS (SELECT 1 FROM (%1) AS \"__q\" WHERE %2)").arg(sql, test),
                SqlType::Number};
        return {QStringLiteral("NOT EXISTS (SELECT 1 FROM (%1) AS \"__q\" WHERE NOT (%2))")
                    .arg(sql, test),
                SqlType::Number};
    }
    QVector<ExprPtr> items;
    if (right->kind == Kind::List)
        items = right->args;
    else
        items << right;
    QStringList tests;
    for (const ExprPtr &item : items)
        tests << QStringLiteral("%1 %2 %3").arg(left, e.text, emitExpr(item, scope).sql);
    return {QLatin1Char('(') + tests.join(any ? QStringLiteral(" OR ") : QStringLiteral(" AND ")) +
                QLatin1Char(')'),
            SqlType::Number};
}

QString SqlTranslator::Impl::windowSuffix(const Expr &e, Scope &scope)
{
    if (!e.window)
        return QString();
    QString sql = QStringLiteral(" OVER (");
    QStringList parts;
    if (!e.window->partitionBy.isEmpty()) {
        QStringList items;
        for (const ExprPtr &p : e.window->partitionBy)
            items << emitExpr(p, scope).sql;
        parts << QStringLiteral("PARTITION BY ") + items.join(QStringLiteral(", "));
    }
    if (!e.window->orderBy.isEmpty())
        parts << QStringLiteral("ORDER BY ") + emitOrderBy(e.window->orderBy, scope);
    if (!e.window->frame.isEmpty())
        parts << e.window->frame;
    return sql + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

Emitted SqlTranslator::Impl::emitPackageFunction(const Expr &e, Scope &scope)
{
    const QString name = e.name.parts.join(QLatin1Char('.'));
    const PackageRoutine *routine = findRoutine(name, m_release);
    if (!routine || !routine->function)
        throw oraError(904, {quotedName(e.name.parts)});
    QVector<ExprPtr> ordered(routine->parameters.size());
    int positional = 0;
    for (int i = 0; i < e.args.size(); ++i) {
        const QString argName = i < e.argNames.size() ? e.argNames[i] : QString();
        int at = positional++;
        if (!argName.isEmpty()) {
            at = routine->parameters.indexOf(argName.toUpper());
            if (at < 0)
                throw oraError(904, {QLatin1Char('"') + argName.toUpper() + QLatin1Char('"')});
        }
        if (at >= ordered.size())
            throw oraError(909);
        ordered[at] = e.args[i];
    }
    QStringList args{literal(routineKey(name))};
    int last = -1;
    for (int i = 0; i < ordered.size(); ++i) {
        if (ordered[i])
            last = i;
    }
    if (last + 1 < routine->requiredArguments)
        throw oraError(909);
    for (int i = 0; i <= last; ++i)
        args << (ordered[i] ? emitExpr(ordered[i], scope).sql : QStringLiteral("NULL"));
    return {QStringLiteral("ora_call(") + args.join(QStringLiteral(", ")) + QLatin1Char(')'),
            routine->resultType};
}

Emitted SqlTranslator::Impl::emitFunction(const Expr &e, Scope &scope)
{
    if (e.name.parts.size() > 1)
        return emitPackageFunction(e, scope);
    const QString fn = e.name.parts[0].toUpper();
    const int argc = e.args.size();
    auto need = [&](int min, int max) {
        if (argc < min || argc > max || e.star)
            throw oraError(909);
    };
    QVector<Emitted> cache(argc);
    QVector<bool> done(argc, false);
    auto arg = [&](int i) -> const Emitted & {
        if (!done[i]) {
            cache[i] = emitExpr(e.args[i], scope);
            done[i] = true;
        }
        return cache[i];
    };
    auto call = [&](const QString &sqlName, SqlType type) -> Emitted {
        QStringList items;
        for (int i = 0; i < argc; ++i)
            items << arg(i).sql;
        return {sqlName + QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')'),
                type};
    };
    const QString over = windowSuffix(e, scope);

    // Aggregates and analytic functions.
    static const QSet<QString> aggregates = {
        QStringLiteral("COUNT"),    QStringLiteral("SUM"),         QStringLiteral("AVG"),
        QStringLiteral("MIN"),      QStringLiteral("MAX"),         QStringLiteral("STDDEV"),
        QStringLiteral("VARIANCE"), QStringLiteral("STDDEV_SAMP"), QStringLiteral("STDDEV_POP"),
        QStringLiteral("VAR_SAMP"), QStringLiteral("VAR_POP"),     QStringLiteral("MEDIAN"),
        QStringLiteral("LISTAGG"),  QStringLiteral("WM_CONCAT")};
    if (aggregates.contains(fn)) {
        if (!scope.aggregatesAllowed && !e.window)
            throw oraError(934);
        const QString distinct = e.distinct ? QStringLiteral("DISTINCT ") : QString();
        if (fn == QLatin1String("COUNT")) {
            if (e.star)
                return {QStringLiteral("count(*)") + over, SqlType::Number};
            need(1, 1);
            return {QStringLiteral("count(") + distinct + arg(0).sql + QLatin1Char(')') + over,
                    SqlType::Number};
        }
        if (fn == QLatin1String("LISTAGG") || fn == QLatin1String("WM_CONCAT")) {
            need(1, fn == QLatin1String("LISTAGG") ? 2 : 1);
            const QString separator =
                argc > 1 ? arg(1).sql
                         : (fn == QLatin1String("WM_CONCAT") ? QStringLiteral("','")
                                                             : QStringLiteral("''"));
            return {QStringLiteral("nullif(group_concat(%1%2, %3), '')")
                            .arg(distinct, QStringLiteral("ora_to_char(%1, NULL)").arg(arg(0).sql),
                                 separator) +
                        over,
                    SqlType::Text};
        }
        need(1, 1);
        static const QHash<QString, QString> names = {
            {QStringLiteral("SUM"), QStringLiteral("sum")},
            {QStringLiteral("AVG"), QStringLiteral("avg")},
            {QStringLiteral("MIN"), QStringLiteral("min")},
            {QStringLiteral("MAX"), QStringLiteral("max")},
            {QStringLiteral("STDDEV"), QStringLiteral("ora_stddev_samp")},
            {QStringLiteral("STDDEV_SAMP"), QStringLiteral("ora_stddev_samp")},
            {QStringLiteral("STDDEV_POP"), QStringLiteral("ora_stddev_pop")},
            {QStringLiteral("VARIANCE"), QStringLiteral("ora_var_samp")},
            {QStringLiteral("VAR_SAMP"), QStringLiteral("ora_var_samp")},
            {QStringLiteral("VAR_POP"), QStringLiteral("ora_var_pop")},
            {QStringLiteral("MEDIAN"), QStringLiteral("ora_median")},
        };
        const SqlType type = (fn == QLatin1String("MIN") || fn == QLatin1String("MAX") ||
                              fn == QLatin1String("MEDIAN"))
                                 ? arg(0).type
                                 : SqlType::Number;
        return {names.value(fn) + QLatin1Char('(') + distinct + arg(0).sql + QLatin1Char(')') +
                    over,
                type};
    }
    static const QSet<QString> analytics = {QStringLiteral("ROW_NUMBER"),
                                            QStringLiteral("RANK"),
                                            QStringLiteral("DENSE_RANK"),
                                            QStringLiteral("CUME_DIST"),
                                            QStringLiteral("PERCENT_RANK"),
                                            QStringLiteral("NTILE"),
                                            QStringLiteral("LAG"),
                                            QStringLiteral("LEAD"),
                                            QStringLiteral("FIRST_VALUE"),
                                            QStringLiteral("LAST_VALUE"),
                                            QStringLiteral("RATIO_TO_REPORT")};
    if (analytics.contains(fn)) {
        if (!e.window)
            throw oraError(30484);
        if (fn == QLatin1String("RATIO_TO_REPORT")) {
            need(1, 1);
            return {QStringLiteral("ora_div(%1, sum(%1)%2)").arg(arg(0).sql, over),
                    SqlType::Number};
        }
        const SqlType type = (fn == QLatin1String("LAG") || fn == QLatin1String("LEAD") ||
                              fn.endsWith(QLatin1String("_VALUE")))
                                 ? (argc > 0 ? arg(0).type : SqlType::Unknown)
                                 : SqlType::Number;
        Emitted result = call(fn.toLower(), type);
        result.sql += over;
        return result;
    }
    if (e.window)
        throw oraError(904, {QLatin1Char('"') + fn + QLatin1Char('"')});

    if (fn == QLatin1String("NVL")) {
        need(2, 2);
        const SqlType type = arg(0).type != SqlType::Unknown ? arg(0).type : arg(1).type;
        return call(QStringLiteral("coalesce"), type);
    }
    if (fn == QLatin1String("NVL2")) {
        need(3, 3);
        const SqlType type = arg(1).type != SqlType::Unknown ? arg(1).type : arg(2).type;
        return {QStringLiteral("(CASE WHEN %1 IS NOT NULL THEN %2 ELSE %3 END)")
                    .arg(arg(0).sql, arg(1).sql, arg(2).sql),
                type};
    }
    if (fn == QLatin1String("COALESCE")) {
        need(1, 255);
        SqlType type = SqlType::Unknown;
        for (int i = 0; i < argc && type == SqlType::Unknown; ++i)
            type = arg(i).type;
        if (argc == 1)
            return {arg(0).sql, type};
        return call(QStringLiteral("coalesce"), type);
    }
    if (fn == QLatin1String("NULLIF")) {
        need(2, 2);
        return call(QStringLiteral("nullif"), arg(0).type);
    }
    if (fn == QLatin1String("DECODE")) {
        need(3, 255);
        QString sql = QStringLiteral("(CASE");
        SqlType type = SqlType::Unknown;
        int i = 1;
        for (; i + 1 < argc; i += 2) {
            if (type == SqlType::Unknown)
                type = arg(i + 1).type;
            // DECODE matches NULL with NULL.
            sql += QStringLiteral(" WHEN %1 IS %2 THEN %3")
                       .arg(arg(0).sql, arg(i).sql, arg(i + 1).sql);
        }
        if (i < argc) {
            if (type == SqlType::Unknown)
                type = arg(i).type;
            sql += QStringLiteral(" ELSE ") + arg(i).sql;
        }
        return {sql + QStringLiteral(" END)"), type};
    }
    if (fn == QLatin1String("GREATEST") || fn == QLatin1String("LEAST")) {
        need(1, 255);
        return call(QStringLiteral("ora_") + fn.toLower(), arg(0).type);
    }
    if (fn == QLatin1String("TO_CHAR") || fn == QLatin1String("TO_NCHAR") ||
        fn == QLatin1String("TO_CLOB") || fn == QLatin1String("TO_NCLOB")) {
        need(1, 3);
        const QString format = argc > 1 ? arg(1).sql : QStringLiteral("NULL");
        if (arg(0).type == SqlType::Date)
            return {QStringLiteral("ora_to_char_date(%1, %2)").arg(arg(0).sql, format),
                    SqlType::Text};
        if (arg(0).type == SqlType::Number)
            return {QStringLiteral("ora_to_char_number(%1, %2)").arg(arg(0).sql, format),
                    SqlType::Text};
        return {QStringLiteral("ora_to_char(%1, %2)").arg(arg(0).sql, format), SqlType::Text};
    }
    if (fn == QLatin1String("TO_DATE") || fn == QLatin1String("TO_TIMESTAMP") ||
        fn == QLatin1String("TO_TIMESTAMP_TZ")) {
        need(1, 3);
        if (arg(0).type == SqlType::Date)
            return arg(0);
        return {QStringLiteral("ora_to_date(%1, %2)")
                    .arg(arg(0).sql, argc > 1 ? arg(1).sql : QStringLiteral("NULL")),
                SqlType::Date};
    }
    if (fn == QLatin1String("TO_NUMBER") || fn == QLatin1String("TO_BINARY_DOUBLE") ||
        fn == QLatin1String("TO_BINARY_FLOAT")) {
        need(1, 3);
        return {QStringLiteral("ora_to_number(%1, %2)")
                    .arg(arg(0).sql, argc > 1 ? arg(1).sql : QStringLiteral("NULL")),
                SqlType::Number};
    }
    if (fn == QLatin1String("TRUNC") || fn == QLatin1String("ROUND")) {
        need(1, 2);
        const QString lower = fn.toLower();
        const bool dateFormat = argc > 1 && e.args[1]->kind == Kind::String &&
                                !isPlainNumber(e.args[1]->text) &&
                                !QRegularExpression(QStringLiteral("^\\s*-?\\d+\\s*$"))
                                     .match(e.args[1]->text)
                                     .hasMatch();
        if (arg(0).type == SqlType::Date || (arg(0).type == SqlType::Unknown && dateFormat))
            return {QStringLiteral("ora_%1_date(%2, %3)")
                        .arg(lower, arg(0).sql, argc > 1 ? arg(1).sql : QStringLiteral("NULL")),
                    SqlType::Date};
        return call(QStringLiteral("ora_") + lower, SqlType::Number);
    }
    struct Simple
    {
        const char *name;
        const char *sqlName;
        int min;
        int max;
        SqlType type; // Unknown: the first argument's type
    };
    static const Simple simple[] = {
        {"ADD_MONTHS", "ora_add_months", 2, 2, SqlType::Date},
        {"MONTHS_BETWEEN", "ora_months_between", 2, 2, SqlType::Number},
        {"LAST_DAY", "ora_last_day", 1, 1, SqlType::Date},
        {"NEXT_DAY", "ora_next_day", 2, 2, SqlType::Date},
        {"INSTR", "ora_instr", 2, 4, SqlType::Number},
        {"INSTRB", "ora_instr", 2, 4, SqlType::Number},
        {"SUBSTR", "ora_substr", 2, 3, SqlType::Text},
        {"SUBSTRB", "ora_substr", 2, 3, SqlType::Text},
        {"LPAD", "ora_lpad", 2, 3, SqlType::Text},
        {"RPAD", "ora_rpad", 2, 3, SqlType::Text},
        {"UPPER", "ora_upper", 1, 1, SqlType::Text},
        {"NLS_UPPER", "ora_upper", 1, 2, SqlType::Text},
        {"LOWER", "ora_lower", 1, 1, SqlType::Text},
        {"NLS_LOWER", "ora_lower", 1, 2, SqlType::Text},
        {"INITCAP", "ora_initcap", 1, 1, SqlType::Text},
        {"LENGTH", "ora_length", 1, 1, SqlType::Number},
        {"LENGTHB", "ora_length", 1, 1, SqlType::Number},
        {"VSIZE", "ora_length", 1, 1, SqlType::Number},
        {"REPLACE", "ora_replace", 2, 3, SqlType::Text},
        {"TRANSLATE", "ora_translate", 3, 3, SqlType::Text},
        {"LTRIM", "ora_ltrim", 1, 2, SqlType::Text},
        {"RTRIM", "ora_rtrim", 1, 2, SqlType::Text},
        {"MOD", "ora_mod", 2, 2, SqlType::Number},
        {"REMAINDER", "ora_remainder", 2, 2, SqlType::Number},
        {"POWER", "ora_power", 2, 2, SqlType::Number},
        {"SQRT", "ora_sqrt", 1, 1, SqlType::Number},
        {"EXP", "ora_exp", 1, 1, SqlType::Number},
        {"LN", "ora_ln", 1, 1, SqlType::Number},
        {"LOG", "ora_log", 2, 2, SqlType::Number},
        {"ABS", "ora_abs", 1, 1, SqlType::Number},
        {"CEIL", "ora_ceil", 1, 1, SqlType::Number},
        {"FLOOR", "ora_floor", 1, 1, SqlType::Number},
        {"SIGN", "ora_sign", 1, 1, SqlType::Number},
        {"CHR", "ora_chr", 1, 1, SqlType::Text},
        {"ASCII", "ora_ascii", 1, 1, SqlType::Number},
        {"RAWTOHEX", "ora_rawtohex", 1, 1, SqlType::Text},
        {"HEXTORAW", "ora_rawtohex", 1, 1, SqlType::Raw},
        {"BITAND", "ora_bitand", 2, 2, SqlType::Number},
        {"CONCAT", "ora_concat", 2, 2, SqlType::Text},
        {"USERENV", "ora_userenv", 1, 1, SqlType::Unknown},
        {"SYS_CONTEXT", "ora_sys_context", 2, 3, SqlType::Text},
        {"REGEXP_LIKE", "ora_regexp_like", 2, 3, SqlType::Number},
        {"REGEXP_REPLACE", "ora_regexp_replace", 2, 6, SqlType::Text},
        {"REGEXP_SUBSTR", "ora_regexp_substr", 2, 5, SqlType::Text},
        {"REGEXP_INSTR", "ora_regexp_instr", 2, 5, SqlType::Number},
        {"REGEXP_COUNT", "ora_regexp_count", 2, 4, SqlType::Number},
        {"SYS_GUID", "ora_sys_guid", 0, 0, SqlType::Raw},
        {"NUMTODSINTERVAL", "ora_numtodsinterval", 2, 2, SqlType::Number},
        {"TO_SINGLE_BYTE", "ora_identity", 1, 1, SqlType::Text},
        {"TO_MULTI_BYTE", "ora_identity", 1, 1, SqlType::Text},
        {"EMPTY_CLOB", "ora_null", 0, 0, SqlType::Text},
        {"EMPTY_BLOB", "ora_null", 0, 0, SqlType::Raw},
    };
    for (const Simple &s : simple) {
        if (fn != QLatin1String(s.name))
            continue;
        need(s.min, s.max);
        SqlType type = s.type;
        if (fn == QLatin1String("USERENV"))
            type = e.args[0]->kind == Kind::String &&
                           (e.args[0]->text.compare(QLatin1String("SESSIONID"),
                                                    Qt::CaseInsensitive) == 0 ||
                            e.args[0]->text.compare(QLatin1String("INSTANCE"),
                                                    Qt::CaseInsensitive) == 0 ||
                            e.args[0]->text.compare(QLatin1String("ENTRYID"),
                                                    Qt::CaseInsensitive) == 0)
                       ? SqlType::Number
                       : SqlType::Text;
        Emitted result = call(QString::fromLatin1(s.sqlName), type);
        if (fn == QLatin1String("REGEXP_LIKE"))
            result.sql = QStringLiteral("(%1 = 1)").arg(result.sql);
        return result;
    }
    if (fn == QLatin1String("SYS_CONNECT_BY_PATH"))
        return emitHierarchyFunction(e, scope);
    throw oraError(904, {QLatin1Char('"') + fn + QLatin1Char('"')});
}

// ---- the public face -------------------------------------------------------------------------

SqlTranslator::SqlTranslator(SchemaLookup lookup, QVector<SqlType> bindTypes, QString release)
    : m_impl(std::make_unique<Impl>(std::move(lookup), std::move(bindTypes), std::move(release)))
{}

SqlTranslator::~SqlTranslator() = default;

Translation SqlTranslator::translateQuery(const Ast::Query &query)
{
    Translation result;
    result.sql = m_impl->emitQuery(query, nullptr, &result.columns);
    result.objects = QStringList(m_impl->m_objects.cbegin(), m_impl->m_objects.cend());
    result.tableCalls = m_impl->m_tableCalls;
    return result;
}

Translation SqlTranslator::translateDml(const Ast::Dml &dml)
{
    Translation result;
    result.sql = m_impl->emitDml(dml);
    result.objects = QStringList(m_impl->m_objects.cbegin(), m_impl->m_objects.cend());
    return result;
}

Translation SqlTranslator::translateValue(const Ast::ExprPtr &expr)
{
    Scope scope;
    const Emitted value = m_impl->emitExpr(expr, scope);
    Translation result;
    result.sql = QStringLiteral("SELECT ") + value.sql;
    result.columns << OutputColumn{expr->sourceText, value.type};
    result.objects = QStringList(m_impl->m_objects.cbegin(), m_impl->m_objects.cend());
    return result;
}

} // namespace Oracle::Demo
