#include "SqlParser.h"

#include "OracleErrors.h"

#include <QSet>

namespace Oracle::Demo {

using Ast::Expr;
using Ast::ExprPtr;
using Kind = Ast::Expr::Kind;
using TT = Token::Type;

namespace {

// Words that end an expression where an alias could stand.
const QSet<QString> &clauseWords()
{
    static const QSet<QString> words = {
        QStringLiteral("FROM"),    QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),   QStringLiteral("HAVING"),    QStringLiteral("UNION"),
        QStringLiteral("MINUS"),   QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"),
        QStringLiteral("START"),   QStringLiteral("INTO"),      QStringLiteral("ON"),
        QStringLiteral("JOIN"),    QStringLiteral("INNER"),     QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),   QStringLiteral("FULL"),      QStringLiteral("CROSS"),
        QStringLiteral("NATURAL"), QStringLiteral("USING"),     QStringLiteral("FOR"),
        QStringLiteral("FETCH"),   QStringLiteral("OFFSET"),    QStringLiteral("WITH"),
        QStringLiteral("AND"),     QStringLiteral("OR"),        QStringLiteral("NOT"),
        QStringLiteral("IS"),      QStringLiteral("IN"),        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("THEN"),      QStringLiteral("WHEN"),
        QStringLiteral("ELSE"),    QStringLiteral("END"),       QStringLiteral("AS"),
        QStringLiteral("SELECT"),  QStringLiteral("BY"),        QStringLiteral("ASC"),
        QStringLiteral("DESC"),    QStringLiteral("NULLS"),     QStringLiteral("SET"),
        QStringLiteral("VALUES"),  QStringLiteral("OUTER"),     QStringLiteral("RETURNING"),
        QStringLiteral("LIKEC"),   QStringLiteral("ESCAPE"),    QStringLiteral("OVER"),
        QStringLiteral("WITHIN"),  QStringLiteral("KEEP"),      QStringLiteral("MODEL"),
        QStringLiteral("PIVOT"),   QStringLiteral("UNPIVOT"),   QStringLiteral("SAMPLE"),
    };
    return words;
}

// Reserved words that cannot name a column.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = {
        QStringLiteral("FROM"),    QStringLiteral("WHERE"),     QStringLiteral("GROUP"),
        QStringLiteral("ORDER"),   QStringLiteral("HAVING"),    QStringLiteral("UNION"),
        QStringLiteral("MINUS"),   QStringLiteral("INTERSECT"), QStringLiteral("CONNECT"),
        QStringLiteral("START"),   QStringLiteral("INTO"),      QStringLiteral("ON"),
        QStringLiteral("AND"),     QStringLiteral("OR"),        QStringLiteral("THEN"),
        QStringLiteral("WHEN"),    QStringLiteral("ELSE"),      QStringLiteral("END"),
        QStringLiteral("AS"),      QStringLiteral("SELECT"),    QStringLiteral("BY"),
        QStringLiteral("SET"),     QStringLiteral("VALUES"),    QStringLiteral("WITH"),
        QStringLiteral("IN"),      QStringLiteral("IS"),        QStringLiteral("LIKE"),
        QStringLiteral("BETWEEN"), QStringLiteral("DISTINCT"),  QStringLiteral("ALL"),
        QStringLiteral("ASC"),     QStringLiteral("DESC"),      QStringLiteral("TABLE"),
        QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),    QStringLiteral("INSERT"),
        QStringLiteral("UNIQUE"),  QStringLiteral("ANY"),       QStringLiteral("OF"),
    };
    return words;
}

const QSet<QString> &pseudoColumns()
{
    static const QSet<QString> words = {
        QStringLiteral("SYSDATE"),
        QStringLiteral("SYSTIMESTAMP"),
        QStringLiteral("CURRENT_DATE"),
        QStringLiteral("CURRENT_TIMESTAMP"),
        QStringLiteral("LOCALTIMESTAMP"),
        QStringLiteral("USER"),
        QStringLiteral("UID"),
        QStringLiteral("ROWNUM"),
        QStringLiteral("LEVEL"),
        QStringLiteral("CONNECT_BY_ISLEAF"),
        QStringLiteral("CONNECT_BY_ISCYCLE"),
        QStringLiteral("SESSIONTIMEZONE"),
        QStringLiteral("DBTIMEZONE"),
    };
    return words;
}

bool isComparison(const Token &t)
{
    if (t.type != TT::Operator)
        return false;
    static const QSet<QString> ops = {
        QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
        QStringLiteral("^="), QStringLiteral("~="), QStringLiteral("<"),
        QStringLiteral(">"),  QStringLiteral("<="), QStringLiteral(">=")};
    return ops.contains(t.value);
}

} // namespace

SqlParser::SqlParser(const QString &sql)
    : m_sql(sql)
    , m_tokens(tokenize(sql))
{}

const Token &SqlParser::peek(int ahead) const
{
    const int at = qMin(m_pos + ahead, static_cast<int>(m_tokens.size()) - 1);
    return m_tokens[at];
}

const Token &SqlParser::next()
{
    const Token &token = peek();
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return token;
}

bool SqlParser::acceptWord(const char *word)
{
    if (peek().isWord(word)) {
        next();
        return true;
    }
    return false;
}

bool SqlParser::acceptOp(const char *op)
{
    if (peek().isOp(op)) {
        next();
        return true;
    }
    return false;
}

void SqlParser::expectWord(const char *word, int errorCode)
{
    if (!acceptWord(word))
        fail(errorCode);
}

void SqlParser::expectOp(const char *op, int errorCode)
{
    if (!acceptOp(op))
        fail(errorCode);
}

void SqlParser::fail(int code) const
{
    if (code == 933 && peek().isOp(";"))
        throw oraError(911);
    if (code == 904 && peek().type != TT::End)
        throw oraError(904, {QLatin1Char('"') + peek().value + QLatin1Char('"')});
    throw oraError(code);
}

void SqlParser::expectEnd()
{
    if (!atEnd())
        fail(933);
}

QString SqlParser::headingText(int from, int to) const
{
    QString text;
    for (int i = from; i < to && i < m_tokens.size(); ++i) {
        const Token &t = m_tokens[i];
        if (t.type == TT::QuotedIdentifier)
            text += t.value;
        else
            text += t.text.toUpper();
    }
    return text;
}

ExprPtr SqlParser::make(Kind kind, int startToken)
{
    auto expr = std::make_shared<Expr>();
    expr->kind = kind;
    expr->pos = m_tokens[startToken].pos;
    return expr;
}

void SqlParser::finish(Expr &expr, int startToken) const
{
    expr.sourceText = headingText(startToken, m_pos);
}

Ast::Name SqlParser::parseName()
{
    Ast::Name name;
    for (;;) {
        const Token &t = peek();
        if (t.type == TT::Identifier || t.type == TT::QuotedIdentifier)
            name.parts << next().value;
        else
            fail(name.parts.isEmpty() ? 903 : 904);
        if (peek().isOp(".") &&
            (peek(1).type == TT::Identifier || peek(1).type == TT::QuotedIdentifier)) {
            next();
            continue;
        }
        return name;
    }
}

// ---- queries --------------------------------------------------------------------------------

Ast::QueryPtr SqlParser::parseQueryStatement()
{
    if (!(peek().isWord("SELECT") || peek().isWord("WITH") || peek().isOp("(")))
        fail(900);
    Ast::QueryPtr query = parseQuery();
    expectEnd();
    return query;
}

Ast::QueryPtr SqlParser::parseQuery()
{
    auto query = std::make_shared<Ast::Query>();
    if (acceptWord("WITH")) {
        do {
            Ast::CommonTable table;
            table.name = parseName().last();
            if (acceptOp("(")) {
                do
                    table.columns << parseName().last();
                while (acceptOp(","));
                expectOp(")", 907);
            }
            expectWord("AS");
            expectOp("(", 906);
            table.query = parseQuery();
            expectOp(")", 907);
            query->with << table;
        } while (acceptOp(","));
    }
    query->parts << parseSelectCore();
    for (;;) {
        QString op;
        if (acceptWord("UNION"))
            op = acceptWord("ALL") ? QStringLiteral("UNION ALL") : QStringLiteral("UNION");
        else if (acceptWord("INTERSECT"))
            op = QStringLiteral("INTERSECT");
        else if (acceptWord("MINUS"))
            op = QStringLiteral("MINUS");
        else
            break;
        query->operators << op;
        query->parts << parseSelectCore();
    }
    if (acceptWord("ORDER")) {
        query->orderSiblings = acceptWord("SIBLINGS");
        expectWord("BY");
        query->orderBy = parseOrderItems();
    }
    if (acceptWord("OFFSET")) {
        query->offset = parseAdditive();
        if (!acceptWord("ROWS"))
            expectWord("ROW");
    }
    if (acceptWord("FETCH")) {
        if (!acceptWord("FIRST"))
            expectWord("NEXT");
        query->fetchFirst = parseAdditive();
        if (!acceptWord("ROWS"))
            expectWord("ROW");
        expectWord("ONLY");
    }
    if (acceptWord("FOR")) {
        expectWord("UPDATE");
        query->forUpdate = true;
        if (acceptWord("OF")) {
            do
                parseName();
            while (acceptOp(","));
        }
        if (!acceptWord("NOWAIT") && acceptWord("WAIT"))
            next();
        else if (acceptWord("SKIP"))
            expectWord("LOCKED");
    }
    return query;
}

Ast::SelectCore SqlParser::parseSelectCore()
{
    Ast::SelectCore core;
    core.pos = peek().pos;
    if (acceptOp("(")) {
        core.parenthesized = parseQuery();
        expectOp(")", 907);
        return core;
    }
    if (!acceptWord("SELECT"))
        fail(peek().type == TT::End ? 921 : 928);
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        core.distinct = true;
    else
        acceptWord("ALL");
    parseSelectItems(core);
    if (peek().isWord("INTO"))
        fail(905);
    if (!acceptWord("FROM"))
        fail(923);
    parseFrom(core);
    if (acceptWord("WHERE"))
        core.where = parseExpression();
    for (int clauses = 0; clauses < 2; ++clauses) {
        if (!core.startWith && acceptWord("START")) {
            expectWord("WITH");
            core.startWith = parseExpression();
        } else if (!core.connectBy && acceptWord("CONNECT")) {
            expectWord("BY");
            core.noCycle = acceptWord("NOCYCLE");
            core.connectBy = parseExpression();
        }
    }
    if (core.startWith && !core.connectBy)
        fail(1788);
    if (acceptWord("GROUP")) {
        expectWord("BY");
        do
            core.groupBy << parseExpression();
        while (acceptOp(","));
    }
    if (acceptWord("HAVING"))
        core.having = parseExpression();
    return core;
}

void SqlParser::parseSelectItems(Ast::SelectCore &core)
{
    do {
        Ast::SelectItem item;
        const int start = m_pos;
        if (peek().isOp("*")) {
            next();
            item.expr = make(Kind::Star, start);
        } else if ((peek().type == TT::Identifier || peek().type == TT::QuotedIdentifier) &&
                   peek(1).isOp(".") && peek(2).isOp("*")) {
            item.expr = make(Kind::Star, start);
            item.expr->name.parts << next().value;
            next();
            next();
        } else if ((peek().type == TT::Identifier || peek().type == TT::QuotedIdentifier) &&
                   peek(1).isOp(".") && peek(2).type != TT::End && peek(3).isOp(".") &&
                   peek(4).isOp("*")) {
            item.expr = make(Kind::Star, start);
            next();
            next();
            item.expr->name.parts << next().value;
            next();
            next();
        } else {
            if (peek().isWord("FROM") || peek().type == TT::End)
                fail(936);
            item.expr = parseExpression();
            if (acceptWord("AS")) {
                if (peek().type != TT::Identifier && peek().type != TT::QuotedIdentifier)
                    fail(923);
                item.aliasQuoted = peek().type == TT::QuotedIdentifier;
                item.alias = next().value;
            } else if (peek().type == TT::QuotedIdentifier || isAliasWord(peek())) {
                item.aliasQuoted = peek().type == TT::QuotedIdentifier;
                item.alias = next().value;
            }
        }
        finish(*item.expr, start);
        core.items << item;
    } while (acceptOp(","));
}

bool SqlParser::isAliasWord(const Token &token) const
{
    return token.type == TT::Identifier && !clauseWords().contains(token.value) &&
           !reservedWords().contains(token.value);
}

void SqlParser::parseFrom(Ast::SelectCore &core)
{
    core.from << parseTableRef();
    for (;;) {
        Ast::TableRef::Join join;
        bool natural = false;
        if (acceptOp(",")) {
            Ast::TableRef ref = parseTableRef();
            ref.join = Ast::TableRef::Join::Comma;
            core.from << ref;
            continue;
        }
        if (acceptWord("NATURAL"))
            natural = true;
        if (acceptWord("JOIN") || (acceptWord("INNER") && (expectWord("JOIN"), true))) {
            join = Ast::TableRef::Join::Inner;
        } else if (acceptWord("LEFT")) {
            acceptWord("OUTER");
            expectWord("JOIN");
            join = Ast::TableRef::Join::Left;
        } else if (acceptWord("RIGHT")) {
            acceptWord("OUTER");
            expectWord("JOIN");
            join = Ast::TableRef::Join::Right;
        } else if (acceptWord("FULL")) {
            acceptWord("OUTER");
            expectWord("JOIN");
            join = Ast::TableRef::Join::Full;
        } else if (acceptWord("CROSS")) {
            expectWord("JOIN");
            join = Ast::TableRef::Join::Cross;
        } else {
            if (natural)
                fail(905);
            return;
        }
        Ast::TableRef ref = parseTableRef();
        ref.join = join;
        ref.natural = natural;
        if (join != Ast::TableRef::Join::Cross && !natural) {
            if (acceptWord("ON")) {
                ref.on = parseExpression();
            } else if (acceptWord("USING")) {
                expectOp("(", 906);
                do
                    ref.usingColumns << parseName().last();
                while (acceptOp(","));
                expectOp(")", 907);
            } else {
                fail(905);
            }
        }
        core.from << ref;
    }
}

Ast::TableRef SqlParser::parseTableRef()
{
    Ast::TableRef ref;
    ref.pos = peek().pos;
    if (peek().isWord("TABLE") && peek(1).isOp("(")) {
        next();
        next();
        ref.tableFunction = parseExpression();
        expectOp(")", 907);
    } else if (acceptOp("(")) {
        if (!(peek().isWord("SELECT") || peek().isWord("WITH") || peek().isOp("(")))
            fail(903);
        ref.query = parseQuery();
        expectOp(")", 907);
    } else {
        if (peek().type != TT::Identifier && peek().type != TT::QuotedIdentifier)
            fail(903);
        if (peek().type == TT::Identifier && reservedWords().contains(peek().value))
            fail(903);
        ref.name = parseName();
        if (peek().isOp("@"))
            throw oraError(942); // no database links on the demo instance
        if (peek().isOp("("))
            fail(933);
    }
    if (peek().type == TT::QuotedIdentifier || isAliasWord(peek()))
        ref.alias = next().value;
    return ref;
}

QVector<Ast::OrderItem> SqlParser::parseOrderItems()
{
    QVector<Ast::OrderItem> items;
    do {
        Ast::OrderItem item;
        item.expr = parseExpression();
        if (acceptWord("DESC"))
            item.descending = true;
        else
            acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST"))
                item.nulls = QStringLiteral("FIRST");
            else if (acceptWord("LAST"))
                item.nulls = QStringLiteral("LAST");
            else
                fail(905);
        }
        items << item;
    } while (acceptOp(","));
    return items;
}

// ---- DML ------------------------------------------------------------------------------------

Ast::Dml SqlParser::parseDmlStatement()
{
    Ast::Dml dml;
    dml.pos = peek().pos;
    if (acceptWord("INSERT")) {
        dml.kind = Ast::Dml::Kind::Insert;
        expectWord("INTO", 925);
        dml.table = parseName();
        if (isAliasWord(peek()) && !peek().isWord("VALUES"))
            dml.alias = next().value;
        if (peek().isOp("(") && !(peek(1).isWord("SELECT") || peek(1).isWord("WITH"))) {
            next();
            do
                dml.columns << parseName();
            while (acceptOp(","));
            expectOp(")", 907);
        }
        if (acceptWord("VALUES")) {
            expectOp("(", 906);
            QVector<ExprPtr> row;
            do
                row << parseExpression();
            while (acceptOp(","));
            expectOp(")", 907);
            dml.rows << row;
        } else if (peek().isWord("SELECT") || peek().isWord("WITH") || peek().isOp("(")) {
            dml.source = parseQuery();
        } else {
            fail(926);
        }
    } else if (acceptWord("UPDATE")) {
        dml.kind = Ast::Dml::Kind::Update;
        dml.table = parseName();
        if (isAliasWord(peek()))
            dml.alias = next().value;
        expectWord("SET");
        do {
            Ast::Assignment assignment;
            if (acceptOp("(")) {
                do
                    assignment.columns << parseName();
                while (acceptOp(","));
                expectOp(")", 907);
            } else {
                assignment.columns << parseName();
            }
            expectOp("=", 927);
            assignment.value = parseExpression();
            dml.set << assignment;
        } while (acceptOp(","));
        if (acceptWord("WHERE"))
            dml.where = parseExpression();
    } else if (acceptWord("DELETE")) {
        dml.kind = Ast::Dml::Kind::Delete;
        acceptWord("FROM");
        dml.table = parseName();
        if (isAliasWord(peek()))
            dml.alias = next().value;
        if (acceptWord("WHERE"))
            dml.where = parseExpression();
    } else {
        fail(900);
    }
    expectEnd();
    return dml;
}

// ---- expressions ----------------------------------------------------------------------------

ExprPtr SqlParser::parseExpression()
{
    return parseOr();
}

ExprPtr SqlParser::parseOr()
{
    const int start = m_pos;
    ExprPtr left = parseAnd();
    while (acceptWord("OR")) {
        ExprPtr e = make(Kind::Binary, start);
        e->text = QStringLiteral("OR");
        e->args << left << parseAnd();
        finish(*e, start);
        left = e;
    }
    return left;
}

ExprPtr SqlParser::parseAnd()
{
    const int start = m_pos;
    ExprPtr left = parseNot();
    while (acceptWord("AND")) {
        ExprPtr e = make(Kind::Binary, start);
        e->text = QStringLiteral("AND");
        e->args << left << parseNot();
        finish(*e, start);
        left = e;
    }
    return left;
}

ExprPtr SqlParser::parseNot()
{
    const int start = m_pos;
    if (acceptWord("NOT")) {
        ExprPtr e = make(Kind::Unary, start);
        e->text = QStringLiteral("NOT");
        e->args << parseNot();
        finish(*e, start);
        return e;
    }
    return parseComparison();
}

ExprPtr SqlParser::parseComparison()
{
    const int start = m_pos;
    ExprPtr left = parseAdditive();
    for (;;) {
        if (isComparison(peek())) {
            ExprPtr e = make(Kind::Binary, start);
            e->text = next().value;
            if (e->text == QLatin1String("!=") || e->text == QLatin1String("^=") ||
                e->text == QLatin1String("~="))
                e->text = QStringLiteral("<>");
            if (peek().isWord("ANY") || peek().isWord("SOME") || peek().isWord("ALL")) {
                e->unit = next().value == QLatin1String("ALL") ? QStringLiteral("ALL")
                                                               : QStringLiteral("ANY");
                if (!peek().isOp("("))
                    fail(906);
            }
            e->args << left << parseAdditive();
            finish(*e, start);
            left = e;
            continue;
        }
        const bool negated =
            peek().isWord("NOT") && (peek(1).isWord("LIKE") || peek(1).isWord("IN") ||
                                     peek(1).isWord("BETWEEN") || peek(1).isWord("LIKEC"));
        if (negated)
            next();
        if (acceptWord("LIKE") || acceptWord("LIKEC")) {
            ExprPtr e = make(Kind::Like, start);
            e->negated = negated;
            e->args << left << parseAdditive();
            if (acceptWord("ESCAPE"))
                e->args << parseAdditive();
            finish(*e, start);
            left = e;
        } else if (acceptWord("BETWEEN")) {
            ExprPtr e = make(Kind::Between, start);
            e->negated = negated;
            e->args << left << parseAdditive();
            expectWord("AND");
            e->args << parseAdditive();
            finish(*e, start);
            left = e;
        } else if (acceptWord("IN")) {
            ExprPtr e = make(Kind::In, start);
            e->negated = negated;
            e->args << left;
            expectOp("(", 906);
            if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                e->query = parseQuery();
            } else {
                do
                    e->args << parseExpression();
                while (acceptOp(","));
            }
            expectOp(")", 907);
            finish(*e, start);
            left = e;
        } else if (peek().isWord("IS")) {
            next();
            ExprPtr e = make(Kind::IsNull, start);
            e->negated = acceptWord("NOT");
            if (!acceptWord("NULL"))
                fail(908);
            e->args << left;
            finish(*e, start);
            left = e;
        } else {
            if (negated)
                fail(920);
            return left;
        }
    }
}

ExprPtr SqlParser::parseAdditive()
{
    const int start = m_pos;
    ExprPtr left = parseMultiplicative();
    while (peek().isOp("+") || peek().isOp("-") || peek().isOp("||")) {
        ExprPtr e = make(Kind::Binary, start);
        e->text = next().value;
        e->args << left << parseMultiplicative();
        finish(*e, start);
        left = e;
    }
    return left;
}

ExprPtr SqlParser::parseMultiplicative()
{
    const int start = m_pos;
    ExprPtr left = parseUnary();
    while (peek().isOp("*") || peek().isOp("/") || peek().isOp("**")) {
        ExprPtr e = make(Kind::Binary, start);
        e->text = next().value;
        e->args << left << parseUnary();
        finish(*e, start);
        left = e;
    }
    return left;
}

ExprPtr SqlParser::parseUnary()
{
    const int start = m_pos;
    if (peek().isOp("-") || peek().isOp("+") || peek().isWord("PRIOR") ||
        peek().isWord("CONNECT_BY_ROOT")) {
        ExprPtr e = make(Kind::Unary, start);
        e->text = next().value;
        e->args << parseUnary();
        finish(*e, start);
        return e;
    }
    return parsePrimary();
}

ExprPtr SqlParser::parsePrimary()
{
    const int start = m_pos;
    const Token &t = peek();
    switch (t.type) {
    case TT::Number: {
        ExprPtr e = make(Kind::Number, start);
        e->text = next().text;
        finish(*e, start);
        return e;
    }
    case TT::String: {
        ExprPtr e = make(t.value.isEmpty() ? Kind::Null : Kind::String, start);
        e->text = next().value;
        finish(*e, start);
        return e;
    }
    case TT::Bind: {
        ExprPtr e = make(Kind::Bind, start);
        e->text = next().value;
        m_bindNames << e->text;
        e->index = m_bindNames.size();
        finish(*e, start);
        return e;
    }
    case TT::Operator:
        if (t.isOp("(")) {
            next();
            if (peek().isWord("SELECT") || peek().isWord("WITH")) {
                ExprPtr e = make(Kind::Subquery, start);
                e->query = parseQuery();
                expectOp(")", 907);
                finish(*e, start);
                return e;
            }
            ExprPtr first = parseExpression();
            if (!peek().isOp(",")) {
                expectOp(")", 907);
                // Keep the parentheses in the heading text: (A+B)*2
                first->sourceText = headingText(start, m_pos);
                return first;
            }
            ExprPtr list = make(Kind::List, start);
            list->args << first;
            while (acceptOp(","))
                list->args << parseExpression();
            expectOp(")", 907);
            finish(*list, start);
            return list;
        }
        fail(936);
    case TT::Identifier:
    case TT::QuotedIdentifier:
        return parseNameOrCall();
    case TT::End:
        fail(936);
    }
    fail(936);
}

ExprPtr SqlParser::parseCase()
{
    const int start = m_pos;
    next(); // CASE
    ExprPtr e = make(Kind::Case, start);
    if (!peek().isWord("WHEN")) {
        e->hasSubject = true;
        e->args << parseExpression();
    }
    if (!peek().isWord("WHEN"))
        fail(905);
    while (acceptWord("WHEN")) {
        e->args << parseExpression();
        expectWord("THEN");
        e->args << parseExpression();
    }
    if (acceptWord("ELSE")) {
        e->hasElse = true;
        e->args << parseExpression();
    }
    expectWord("END");
    finish(*e, start);
    return e;
}

QString SqlParser::parseTypeName()
{
    QStringList words;
    while (peek().type == TT::Identifier)
        words << next().value;
    if (words.isEmpty())
        fail(902);
    QString type = words.join(QLatin1Char(' '));
    if (acceptOp("(")) {
        QStringList sizes;
        do {
            sizes << next().text;
            while (peek().type == TT::Identifier) // VARCHAR2(10 CHAR)
                next();
        } while (acceptOp(","));
        expectOp(")", 907);
        type += QLatin1Char('(') + sizes.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    while (peek().type == TT::Identifier && !peek().isWord("FROM"))
        type += QLatin1Char(' ') + next().value; // WITH TIME ZONE
    return type;
}

ExprPtr SqlParser::parseNameOrCall()
{
    const int start = m_pos;
    const Token &t = peek();
    if (t.type == TT::Identifier) {
        if (t.value == QLatin1String("NULL")) {
            next();
            ExprPtr e = make(Kind::Null, start);
            finish(*e, start);
            return e;
        }
        if (t.value == QLatin1String("CASE"))
            return parseCase();
        if (t.value == QLatin1String("EXISTS") && peek(1).isOp("(")) {
            next();
            next();
            ExprPtr e = make(Kind::Exists, start);
            if (!(peek().isWord("SELECT") || peek().isWord("WITH")))
                fail(928);
            e->query = parseQuery();
            expectOp(")", 907);
            finish(*e, start);
            return e;
        }
        if (t.value == QLatin1String("CAST") && peek(1).isOp("(")) {
            next();
            next();
            ExprPtr e = make(Kind::Cast, start);
            e->args << parseExpression();
            expectWord("AS");
            e->text = parseTypeName();
            expectOp(")", 907);
            finish(*e, start);
            return e;
        }
        if (t.value == QLatin1String("EXTRACT") && peek(1).isOp("(")) {
            next();
            next();
            ExprPtr e = make(Kind::Extract, start);
            e->text = next().value;
            expectWord("FROM");
            e->args << parseExpression();
            expectOp(")", 907);
            finish(*e, start);
            return e;
        }
        if (t.value == QLatin1String("TRIM") && peek(1).isOp("(")) {
            next();
            next();
            ExprPtr e = make(Kind::Trim, start);
            e->text = QStringLiteral("BOTH");
            if (peek().isWord("LEADING") || peek().isWord("TRAILING") || peek().isWord("BOTH"))
                e->text = next().value;
            if (acceptWord("FROM")) {
                e->args << parseExpression();
            } else {
                ExprPtr first = parseExpression();
                if (acceptWord("FROM")) {
                    e->hasChars = true;
                    e->args << first << parseExpression();
                } else {
                    e->args << first;
                }
            }
            expectOp(")", 907);
            finish(*e, start);
            return e;
        }
        if ((t.value == QLatin1String("DATE") || t.value == QLatin1String("TIMESTAMP")) &&
            peek(1).type == TT::String) {
            ExprPtr e = make(Kind::DateLiteral, start);
            e->text = next().value;
            ExprPtr literal = make(Kind::String, m_pos);
            literal->text = next().value;
            e->args << literal;
            finish(*e, start);
            return e;
        }
        if (t.value == QLatin1String("INTERVAL") && peek(1).type == TT::String) {
            next();
            ExprPtr e = make(Kind::Interval, start);
            e->text = next().value;
            e->unit = next().value;
            if (acceptOp("(")) {
                next();
                expectOp(")", 907);
            }
            if (acceptWord("TO")) {
                next();
                if (acceptOp("(")) {
                    next();
                    expectOp(")", 907);
                }
            }
            finish(*e, start);
            return e;
        }
        if (pseudoColumns().contains(t.value) && !peek(1).isOp(".") && !peek(1).isOp("(")) {
            ExprPtr e = make(Kind::Pseudo, start);
            e->text = next().value;
            finish(*e, start);
            return e;
        }
        if (reservedWords().contains(t.value) || clauseWords().contains(t.value))
            fail(936);
    }
    Ast::Name name = parseName();
    if (peek().isOp("(") && !(peek(1).isOp("+") && peek(2).isOp(")"))) {
        next();
        ExprPtr e = make(Kind::Function, start);
        e->name = name;
        if (acceptOp("*")) {
            e->star = true;
        } else if (!peek().isOp(")")) {
            if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
                e->distinct = true;
            else
                acceptWord("ALL");
            e->args = parseCallArguments(&e->argNames);
        }
        expectOp(")", 907);
        if (acceptWord("WITHIN")) {
            expectWord("GROUP");
            expectOp("(", 906);
            expectWord("ORDER");
            expectWord("BY");
            e->withinGroup = parseOrderItems();
            expectOp(")", 907);
        }
        if (peek().isWord("OVER"))
            parseWindow(*e);
        finish(*e, start);
        return e;
    }
    ExprPtr e = make(Kind::Column, start);
    e->name = name;
    if (peek().isOp("(") && peek(1).isOp("+") && peek(2).isOp(")")) {
        next();
        next();
        next();
        e->outerJoin = true;
    }
    finish(*e, start);
    return e;
}

QVector<ExprPtr> SqlParser::parseCallArguments(QStringList *names)
{
    QVector<ExprPtr> args;
    if (peek().isOp(")"))
        return args;
    do {
        QString argName;
        if ((peek().type == TT::Identifier || peek().type == TT::QuotedIdentifier) &&
            peek(1).isOp("=>")) {
            argName = next().value;
            next();
        }
        if (names)
            *names << argName;
        args << parseExpression();
    } while (acceptOp(","));
    return args;
}

void SqlParser::parseWindow(Ast::Expr &call)
{
    next(); // OVER
    expectOp("(", 906);
    call.window = std::make_shared<Ast::WindowSpec>();
    if (acceptWord("PARTITION")) {
        expectWord("BY");
        do
            call.window->partitionBy << parseExpression();
        while (acceptOp(","));
    }
    if (acceptWord("ORDER")) {
        expectWord("BY");
        call.window->orderBy = parseOrderItems();
    }
    if (peek().isWord("ROWS") || peek().isWord("RANGE")) {
        QStringList frame;
        int depth = 0;
        while (!(depth == 0 && peek().isOp(")")) && !atEnd()) {
            const Token &token = next();
            if (token.isOp("("))
                ++depth;
            else if (token.isOp(")"))
                --depth;
            frame << token.text.toUpper();
        }
        call.window->frame = frame.join(QLatin1Char(' '));
    }
    expectOp(")", 907);
}

} // namespace Oracle::Demo
