#include "SqlTokenizer.h"

#include "OracleErrors.h"

namespace Oracle::Demo {

namespace {

bool isIdentifierStart(QChar c)
{
    return c.isLetter();
}

bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

QChar closingQuoteOf(QChar open)
{
    switch (open.unicode()) {
    case '[':
        return QLatin1Char(']');
    case '(':
        return QLatin1Char(')');
    case '{':
        return QLatin1Char('}');
    case '<':
        return QLatin1Char('>');
    default:
        return open;
    }
}

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    auto push = [&](Token::Type type, const QString &value, int start) {
        tokens.push_back({type, value, sql.mid(start, i - start), start});
    };
    while (i < n) {
        const QChar c = sql[i];
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        const int start = i;
        // q'[...]' and Nq'[...]' quote literals
        const bool national = (c == QLatin1Char('n') || c == QLatin1Char('N'));
        const int qAt = national ? i + 1 : i;
        if (qAt + 2 < n && (sql[qAt] == QLatin1Char('q') || sql[qAt] == QLatin1Char('Q')) &&
            sql[qAt + 1] == QLatin1Char('\'')) {
            const QChar open = sql[qAt + 2];
            const QChar close = closingQuoteOf(open);
            const int end = sql.indexOf(QString(close) + QLatin1Char('\''), qAt + 3);
            if (end < 0)
                throw oraError(1756);
            i = end + 2;
            push(Token::Type::String, sql.mid(qAt + 3, end - qAt - 3), start);
            continue;
        }
        if (c == QLatin1Char('\'') || (national && next == QLatin1Char('\''))) {
            i = national ? i + 2 : i + 1;
            QString value;
            for (;;) {
                if (i >= n)
                    throw oraError(1756);
                if (sql[i] == QLatin1Char('\'')) {
                    if (i + 1 < n && sql[i + 1] == QLatin1Char('\'')) {
                        value += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += sql[i++];
            }
            push(Token::Type::String, value, start);
            continue;
        }
        if (c == QLatin1Char('"')) {
            const int end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                throw oraError(1740);
            if (end == i + 1)
                throw oraError(1741);
            i = end + 1;
            push(Token::Type::QuotedIdentifier, sql.mid(start + 1, end - start - 1), start);
            continue;
        }
        if (isIdentifierStart(c)) {
            while (i < n && isIdentifierPart(sql[i]))
                ++i;
            push(Token::Type::Identifier, sql.mid(start, i - start).toUpper(), start);
            continue;
        }
        if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
            while (i < n && sql[i].isDigit())
                ++i;
            if (i < n && sql[i] == QLatin1Char('.') &&
                !(i + 1 < n && sql[i + 1] == QLatin1Char('.'))) {
                ++i;
                while (i < n && sql[i].isDigit())
                    ++i;
            }
            if (i < n && (sql[i] == QLatin1Char('e') || sql[i] == QLatin1Char('E'))) {
                int j = i + 1;
                if (j < n && (sql[j] == QLatin1Char('+') || sql[j] == QLatin1Char('-')))
                    ++j;
                if (j < n && sql[j].isDigit()) {
                    i = j;
                    while (i < n && sql[i].isDigit())
                        ++i;
                }
            }
            push(Token::Type::Number, sql.mid(start, i - start), start);
            continue;
        }
        if (c == QLatin1Char(':') && (next.isLetterOrNumber() || next == QLatin1Char('_'))) {
            ++i;
            while (i < n && isIdentifierPart(sql[i]))
                ++i;
            push(Token::Type::Bind, sql.mid(start + 1, i - start - 1).toUpper(), start);
            continue;
        }
        if (c == QLatin1Char(':') && next == QLatin1Char('"')) {
            const int end = sql.indexOf(QLatin1Char('"'), i + 2);
            if (end < 0)
                throw oraError(1740);
            i = end + 1;
            push(Token::Type::Bind, sql.mid(start + 2, end - start - 2), start);
            continue;
        }
        static const char *const twoCharOps[] = {
            "||", "<=", ">=", "<>", "!=", "^=", "~=", ":=", "=>", "..", "**"};
        bool matched = false;
        for (const char *op : twoCharOps) {
            if (c == QLatin1Char(op[0]) && next == QLatin1Char(op[1])) {
                i += 2;
                push(Token::Type::Operator, QString::fromLatin1(op), start);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("(),.;+-*/=<>@%").contains(c)) {
            ++i;
            push(Token::Type::Operator, QString(c), start);
            continue;
        }
        throw oraError(911);
    }
    tokens.push_back({Token::Type::End, QString(), QString(), n});
    return tokens;
}

} // namespace Oracle::Demo
