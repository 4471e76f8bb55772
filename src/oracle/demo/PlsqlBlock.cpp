#include "PlsqlBlock.h"

#include "DemoSession.h"
#include "OracleErrors.h"
#include "SqlParser.h"

namespace Oracle::Demo {

namespace {

using TT = Token::Type;

struct Statement
{
    enum class Kind { Call, Assign, Null, Commit, Rollback, ExecuteImmediate, Sql, Block };
    Kind kind = Kind::Null;
    Ast::Name name;             // Call
    QVector<Ast::ExprPtr> args; // Call
    QStringList argNames;       // Call
    QString target;             // Assign: variable or bind name
    Ast::ExprPtr value;         // Assign, ExecuteImmediate
    QString sqlText;            // Sql
    QStringList sqlBinds;       // Sql: bind names in the text
    QVector<Statement> body;    // Block
    QVector<Statement> handler; // Block: EXCEPTION WHEN ... THEN
    bool hasHandler = false;
    int pos = 0;
};

struct Variable
{
    QString name;
    Ast::ExprPtr initial;
};

OracleError plsError(const QString &sql, int pos, const QString &pls)
{
    const QString before = sql.left(pos);
    const int line = before.count(QLatin1Char('\n')) + 1;
    const int column = pos - (before.lastIndexOf(QLatin1Char('\n')) + 1) + 1;
    const QString header = oraError(6550, {QString::number(line), QString::number(column)}).text();
    return OracleError(6550, header + QLatin1Char('\n') + pls + QLatin1Char('\n') + header +
                                 QStringLiteral("\nPL/SQL: Statement ignored"));
}

// How the compiler names an expression in its messages.
QString expressionText(const Ast::ExprPtr &expr)
{
    switch (expr->kind) {
    case Ast::Expr::Kind::String:
    case Ast::Expr::Kind::Number:
        return expr->text;
    case Ast::Expr::Kind::Null:
        return QStringLiteral("NULL");
    default:
        return expr->name.parts.join(QLatin1Char('.'));
    }
}

class Block
{
public:
    Block(DemoSession &session, const QString &sql)
        : m_session(session)
        , m_parser(sql)
    {}

    void parse()
    {
        if (m_parser.acceptWord("DECLARE"))
            parseDeclarations();
        m_main = parseBlock();
        // The compiler wants the block's own semicolon after END.
        if (!m_parser.acceptOp(";") || !m_parser.atEnd())
            throw unexpected();
        // As the PL/SQL compiler does: an unknown procedure or a call that does not fit its
        // parameters fails the whole block before any of it runs.
        check(m_main);
    }

    void run(BindList &binds)
    {
        m_values = resolveBinds(m_parser.bindNames(), binds, true);
        m_bindNames = m_parser.bindNames();
        for (const Variable &variable : m_variables)
            m_variableValues.insert(variable.name,
                                    variable.initial ? evaluate(variable.initial) : QVariant());
        runStatement(m_main);
        // Output binds take the block's values: positional ones by the order of first use.
        QStringList distinct;
        for (const QString &name : m_bindNames) {
            if (!distinct.contains(name, Qt::CaseInsensitive))
                distinct << name;
        }
        int next = 0;
        for (BindValue &bind : binds) {
            const QString name = bind.name.isEmpty() ? distinct.value(next++)
                                 : bind.name.startsWith(QLatin1Char(':')) ? bind.name.mid(1)
                                                                          : bind.name;
            if (bind.output)
                bind.value = m_values.value(bindIndex(name));
        }
    }

private:
    OracleError unexpected() const
    {
        const Token &t = m_parser.peek();
        const QString symbol = t.type == TT::End ? QStringLiteral("end-of-file") : t.text;
        return plsError(m_parser.sql(), t.pos,
                        QStringLiteral("PLS-00103: Encountered the symbol \"%1\" when expecting "
                                       "one of the following:")
                            .arg(symbol.toUpper()));
    }

    // The first use of a bind name among the block's placeholders; -1 when it has none.
    int bindIndex(const QString &name) const
    {
        for (int i = 0; i < m_bindNames.size(); ++i) {
            if (m_bindNames[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }

    // Every use of a bind reads the value assigned to it.
    void assignBind(const QString &name, const QVariant &value)
    {
        for (int i = 0; i < m_bindNames.size(); ++i) {
            if (m_bindNames[i].compare(name, Qt::CaseInsensitive) == 0)
                m_values[i] = value;
        }
    }

    // What a procedure left in an OUT argument goes to the variable or bind given for it.
    void assignTarget(const Ast::ExprPtr &target, const QVariant &value)
    {
        if (target->kind == Ast::Expr::Kind::Bind)
            assignBind(target->text, value);
        else if (isVariable(target))
            m_variableValues.insert(target->name.parts[0], value);
    }

    bool isVariable(const Ast::ExprPtr &expr) const
    {
        return expr->kind == Ast::Expr::Kind::Column && expr->name.parts.size() == 1 &&
               m_declaredNames.contains(expr->name.parts[0]);
    }

    void parseDeclarations()
    {
        while (!m_parser.peek().isWord("BEGIN") && !m_parser.atEnd()) {
            const Token &name = m_parser.next();
            if (name.type != TT::Identifier)
                throw unexpected();
            Variable variable{name.value, nullptr};
            m_parser.acceptWord("CONSTANT");
            int depth = 0;
            while (!m_parser.atEnd()) {
                if (depth == 0 && (m_parser.peek().isOp(":=") ||
                                   m_parser.peek().isWord("DEFAULT") || m_parser.peek().isOp(";")))
                    break;
                if (m_parser.peek().isOp("("))
                    ++depth;
                else if (m_parser.peek().isOp(")"))
                    --depth;
                m_parser.next();
            }
            if (m_parser.acceptOp(":=") || m_parser.acceptWord("DEFAULT"))
                variable.initial = m_parser.parseExpression();
            if (!m_parser.acceptOp(";"))
                throw unexpected();
            m_variables << variable;
            m_declaredNames << variable.name;
        }
    }

    Statement parseBlock()
    {
        Statement block;
        block.kind = Statement::Kind::Block;
        block.pos = m_parser.peek().pos;
        if (!m_parser.acceptWord("BEGIN"))
            throw unexpected();
        QVector<Statement> *target = &block.body;
        for (;;) {
            if (m_parser.acceptWord("END")) {
                if (m_parser.peek().type == TT::Identifier)
                    m_parser.next();
                return block;
            }
            if (m_parser.atEnd())
                throw unexpected();
            if (m_parser.acceptWord("EXCEPTION")) {
                block.hasHandler = true;
                target = &block.handler;
                continue;
            }
            if (target == &block.handler && m_parser.acceptWord("WHEN")) {
                while (!m_parser.acceptWord("THEN")) {
                    if (m_parser.atEnd())
                        throw unexpected();
                    m_parser.next();
                }
                continue;
            }
            *target << parseStatement();
        }
    }

    Statement parseStatement()
    {
        Statement s;
        s.pos = m_parser.peek().pos;
        const Token &t = m_parser.peek();
        if (t.isWord("BEGIN") || t.isWord("DECLARE")) {
            if (t.isWord("DECLARE")) {
                m_parser.next();
                parseDeclarations();
            }
            s = parseBlock();
        } else if (m_parser.acceptWord("NULL")) {
            s.kind = Statement::Kind::Null;
        } else if (t.isWord("COMMIT") || t.isWord("ROLLBACK")) {
            s.kind = t.isWord("COMMIT") ? Statement::Kind::Commit : Statement::Kind::Rollback;
            m_parser.next();
            m_parser.acceptWord("WORK");
        } else if (t.isWord("EXECUTE") && m_parser.peek(1).isWord("IMMEDIATE")) {
            m_parser.next();
            m_parser.next();
            s.kind = Statement::Kind::ExecuteImmediate;
            s.value = m_parser.parseExpression();
        } else if (t.isWord("INSERT") || t.isWord("UPDATE") || t.isWord("DELETE") ||
                   t.isWord("MERGE")) {
            s.kind = Statement::Kind::Sql;
            const int start = t.pos;
            int depth = 0;
            while (!m_parser.atEnd() && !(depth == 0 && m_parser.peek().isOp(";"))) {
                const Token &token = m_parser.next();
                if (token.isOp("("))
                    ++depth;
                else if (token.isOp(")"))
                    --depth;
                else if (token.type == TT::Bind)
                    s.sqlBinds << token.value;
            }
            s.sqlText = m_parser.sql().mid(start, m_parser.peek().pos - start);
        } else if (t.type == TT::Bind ||
                   ((t.type == TT::Identifier || t.type == TT::QuotedIdentifier) &&
                    m_parser.peek(1).isOp(":="))) {
            s.kind = Statement::Kind::Assign;
            // A bind target is read as an expression, so that the block knows it among its binds.
            s.target = t.type == TT::Bind ? m_parser.parseExpression()->text
                                          : m_parser.next().value;
            if (!m_parser.acceptOp(":="))
                throw unexpected();
            s.value = m_parser.parseExpression();
        } else if (t.type == TT::Identifier || t.type == TT::QuotedIdentifier) {
            static const QStringList control = {
                QStringLiteral("IF"),     QStringLiteral("LOOP"),   QStringLiteral("FOR"),
                QStringLiteral("WHILE"),  QStringLiteral("SELECT"), QStringLiteral("RAISE"),
                QStringLiteral("RETURN"), QStringLiteral("GOTO"),   QStringLiteral("OPEN"),
                QStringLiteral("FETCH"),  QStringLiteral("CLOSE"),  QStringLiteral("EXIT")};
            if (t.type == TT::Identifier && control.contains(t.value))
                throw plsError(
                    m_parser.sql(), t.pos,
                    QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(t.value));
            s.kind = Statement::Kind::Call;
            s.name = m_parser.parseName();
            if (m_parser.acceptOp("(")) {
                s.args = m_parser.parseCallArguments(&s.argNames);
                if (!m_parser.acceptOp(")"))
                    throw unexpected();
            }
        } else {
            throw unexpected();
        }
        if (!m_parser.acceptOp(";"))
            throw unexpected();
        return s;
    }

    // Local variables read as extra bind values after the block's own binds.
    Ast::ExprPtr withVariables(const Ast::ExprPtr &expr, QVector<QVariant> &values)
    {
        if (!expr)
            return expr;
        if (expr->kind == Ast::Expr::Kind::Column && expr->name.parts.size() == 1 &&
            m_variableValues.contains(expr->name.parts[0])) {
            auto bind = std::make_shared<Ast::Expr>(*expr);
            bind->kind = Ast::Expr::Kind::Bind;
            values << m_variableValues.value(expr->name.parts[0]);
            bind->index = values.size();
            return bind;
        }
        auto copy = std::make_shared<Ast::Expr>(*expr);
        for (Ast::ExprPtr &arg : copy->args)
            arg = withVariables(arg, values);
        return copy;
    }

    QVariant evaluate(const Ast::ExprPtr &expr)
    {
        using Kind = Ast::Expr::Kind;
        switch (expr->kind) {
        case Kind::Null:
            return QVariant();
        case Kind::String:
            return expr->text;
        case Kind::Bind:
            return m_values.value(expr->index - 1);
        case Kind::Number: {
            bool ok = false;
            const qlonglong whole = expr->text.toLongLong(&ok);
            return ok ? QVariant(whole) : QVariant(expr->text.toDouble());
        }
        case Kind::Column:
            if (expr->name.parts.size() == 1) {
                const QString name = expr->name.parts[0];
                if (m_variableValues.contains(name))
                    return m_variableValues.value(name);
                if (name == QLatin1String("TRUE"))
                    return 1;
                if (name == QLatin1String("FALSE"))
                    return 0;
            } else if (const PackageRoutine *routine = findRoutine(
                           expr->name.parts.join(QLatin1Char('.')), m_session.release());
                       routine && routine->function) {
                return routine->function(m_session, {});
            }
            break;
        default:
            break;
        }
        QVector<QVariant> values = m_values;
        return m_session.evaluate(withVariables(expr, values), values);
    }

    // Where each argument of a call goes among the routine's parameters.
    QVector<int> argumentPositions(const Statement &s, const PackageRoutine &routine) const
    {
        QVector<int> positions;
        QVector<bool> given(routine.parameters.size(), false);
        int positional = 0;
        auto wrongArguments = [&] {
            return plsError(m_parser.sql(), s.pos,
                            QStringLiteral("PLS-00306: wrong number or types of arguments in "
                                           "call to '%1'")
                                .arg(s.name.parts.last().toUpper()));
        };
        for (int i = 0; i < s.args.size(); ++i) {
            const QString argName = s.argNames.value(i);
            int at = positional++;
            if (!argName.isEmpty())
                at = routine.parameters.indexOf(argName.toUpper());
            if (at < 0 || at >= given.size() || given[at])
                throw wrongArguments();
            // As the compiler says of a literal given for an OUT parameter.
            if (routine.outParameters.contains(at) && s.args[i]->kind != Ast::Expr::Kind::Bind &&
                !isVariable(s.args[i]))
                throw plsError(m_parser.sql(), s.pos,
                               QStringLiteral("PLS-00363: expression '%1' cannot be used as an "
                                              "assignment target")
                                   .arg(expressionText(s.args[i])));
            given[at] = true;
            positions << at;
        }
        for (int i = 0; i < routine.requiredArguments; ++i) {
            if (!given[i])
                throw wrongArguments();
        }
        return positions;
    }

    const PackageRoutine &routineOf(const Statement &s) const
    {
        const PackageRoutine *routine =
            findRoutine(s.name.parts.join(QLatin1Char('.')), m_session.release());
        if (!routine || !routine->procedure)
            throw plsError(m_parser.sql(), s.pos,
                           QStringLiteral("PLS-00201: identifier '%1' must be declared")
                               .arg(s.name.parts.join(QLatin1Char('.')).toUpper()));
        return *routine;
    }

    void check(const Statement &s) const
    {
        if (s.kind == Statement::Kind::Call)
            argumentPositions(s, routineOf(s));
        for (const Statement &inner : s.body)
            check(inner);
        for (const Statement &inner : s.handler)
            check(inner);
    }

    void runCall(const Statement &s)
    {
        const PackageRoutine &routine = routineOf(s);
        const QVector<int> positions = argumentPositions(s, routine);
        QVector<QVariant> args(routine.parameters.size());
        QVector<bool> given(routine.parameters.size(), false);
        for (int i = 0; i < s.args.size(); ++i) {
            args[positions[i]] = evaluate(s.args[i]);
            given[positions[i]] = true;
        }
        int last = args.size();
        while (last > 0 && !given[last - 1])
            --last;
        QVariantList values(args.begin(), args.begin() + last);
        m_session.invokeRoutine(routine, values);
        for (int i = 0; i < s.args.size(); ++i) {
            if (routine.outParameters.contains(positions[i]))
                assignTarget(s.args[i], values.value(positions[i]));
        }
    }

    void runStatement(const Statement &s)
    {
        switch (s.kind) {
        case Statement::Kind::Null:
            break;
        case Statement::Kind::Commit:
            m_session.commit();
            break;
        case Statement::Kind::Rollback:
            m_session.rollback();
            break;
        case Statement::Kind::Call:
            runCall(s);
            break;
        case Statement::Kind::Assign: {
            const QVariant value = evaluate(s.value);
            if (m_variableValues.contains(s.target))
                m_variableValues.insert(s.target, value);
            else
                assignBind(s.target, value);
            break;
        }
        case Statement::Kind::ExecuteImmediate:
            m_session.execute(evaluate(s.value).toString());
            break;
        case Statement::Kind::Sql: {
            BindList binds;
            for (const QString &name : s.sqlBinds) {
                const int at = m_bindNames.indexOf(name);
                binds.push_back({name, at >= 0 ? m_values.value(at) : QVariant()});
            }
            m_session.execute(s.sqlText, binds);
            break;
        }
        case Statement::Kind::Block:
            try {
                for (const Statement &inner : s.body)
                    runStatement(inner);
            } catch (const OracleError &) {
                if (!s.hasHandler)
                    throw;
                for (const Statement &inner : s.handler)
                    runStatement(inner);
            }
            break;
        }
    }

    DemoSession &m_session;
    SqlParser m_parser;
    QVector<Variable> m_variables;
    QStringList m_declaredNames;
    QHash<QString, QVariant> m_variableValues;
    QVector<QVariant> m_values;
    QStringList m_bindNames;
    Statement m_main;
};

} // namespace

void runPlsqlBlock(DemoSession &session, const QString &sql, BindList &binds)
{
    Block block(session, sql);
    block.parse();
    block.run(binds);
}

void checkPlsqlBlock(DemoSession &session, const QString &sql)
{
    Block(session, sql).parse();
}

void callRoutine(DemoSession &session, const QString &name, QVariantList &args)
{
    const PackageRoutine *routine = findRoutine(name, session.release());
    const QString shown = name.trimmed().toUpper();
    // As if it came in "BEGIN name(...); END;": the call starts at column 7.
    if (!routine || !routine->procedure)
        throw plsError(QStringLiteral("BEGIN "), 6,
                       QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(shown));
    if (args.size() < routine->requiredArguments || args.size() > routine->parameters.size())
        throw plsError(QStringLiteral("BEGIN "), 6,
                       QStringLiteral("PLS-00306: wrong number or types of arguments in call to "
                                      "'%1'")
                           .arg(shown.section(QLatin1Char('.'), -1)));
    session.invokeRoutine(*routine, args);
}

} // namespace Oracle::Demo
