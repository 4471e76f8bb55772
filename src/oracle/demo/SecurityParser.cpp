#include "SecurityParser.h"

#include "SecurityInternal.h"

namespace Oracle::Demo::Security::Internal {

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter();
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

Token bad(int code, const QString &message)
{
    Token token;
    token.kind = Token::Kind::Bad;
    token.text = message;
    token.raw = QString::number(code);
    return token;
}

} // namespace

QVector<Token> tokenize(const QString &sql)
{
    QVector<Token> tokens;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (sql.mid(i, 2) == QLatin1String("--")) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (sql.mid(i, 2) == QLatin1String("/*")) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        Token token;
        const int start = i;
        if (isWordStart(c)) {
            while (i < n && isWordPart(sql.at(i)))
                ++i;
            token.kind = Token::Kind::Word;
            token.raw = sql.mid(start, i - start);
            token.text = token.raw.toUpper();
        } else if (c == QLatin1Char('"')) {
            const int end = sql.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0) {
                tokens << bad(1740, QStringLiteral("missing double quote in identifier"));
                break;
            }
            if (end == i + 1) {
                tokens << bad(1741, QStringLiteral("illegal zero-length identifier"));
                break;
            }
            token.kind = Token::Kind::Quoted;
            token.text = token.raw = sql.mid(i + 1, end - i - 1);
            i = end + 1;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            bool closed = false;
            while (i < n) {
                if (sql.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && sql.at(i + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                text += sql.at(i++);
            }
            if (!closed) {
                tokens << bad(1756, QStringLiteral("quoted string not properly terminated"));
                break;
            }
            token.kind = Token::Kind::String;
            token.text = token.raw = text;
        } else if (c.isDigit() ||
                   (c == QLatin1Char('.') && i + 1 < n && sql.at(i + 1).isDigit())) {
            while (i < n && sql.at(i).isDigit())
                ++i;
            if (i < n && sql.at(i) == QLatin1Char('.')) {
                ++i;
                while (i < n && sql.at(i).isDigit())
                    ++i;
            }
            // An exponent only when digits follow: 10M is ten and the letter M.
            if (i + 1 < n && sql.at(i).toUpper() == QLatin1Char('E')) {
                int j = i + 1;
                if (sql.at(j) == QLatin1Char('+') || sql.at(j) == QLatin1Char('-'))
                    ++j;
                if (j < n && sql.at(j).isDigit()) {
                    i = j;
                    while (i < n && sql.at(i).isDigit())
                        ++i;
                }
            }
            token.kind = Token::Kind::Number;
            token.text = token.raw = sql.mid(start, i - start);
        } else if (QStringLiteral("(),.=+-*/@:").contains(c)) {
            token.kind = Token::Kind::Symbol;
            token.text = token.raw = QString(c);
            ++i;
        } else {
            // A trailing ";" lands here too: statements reach the server without it.
            tokens << bad(911, QStringLiteral("invalid character"));
            break;
        }
        tokens << token;
    }
    tokens << Token();
    return tokens;
}

const Token &Parser::peek(int ahead) const
{
    const int index = qMin(m_pos + ahead, int(m_tokens.size()) - 1);
    const Token &token = m_tokens.at(index);
    if (token.kind == Token::Kind::Bad)
        raise(token.raw.toInt(), token.text);
    return token;
}

bool Parser::peekWord(const QString &word, int ahead) const
{
    const Token &token = peek(ahead);
    return token.kind == Token::Kind::Word && token.text == word;
}

bool Parser::peekSymbol(QChar symbol) const
{
    const Token &token = peek();
    return token.kind == Token::Kind::Symbol && token.text.at(0) == symbol;
}

bool Parser::acceptWord(const QString &word)
{
    if (!peekWord(word))
        return false;
    ++m_pos;
    return true;
}

bool Parser::acceptSymbol(QChar symbol)
{
    if (!peekSymbol(symbol))
        return false;
    ++m_pos;
    return true;
}

void Parser::expectWord(const QString &word)
{
    if (!acceptWord(word))
        raise(905, QStringLiteral("missing keyword"));
}

void Parser::expectSymbol(QChar symbol, int code, const QString &message)
{
    if (!acceptSymbol(symbol))
        raise(code, message);
}

const Token &Parser::next()
{
    const Token &token = peek();
    if (token.kind != Token::Kind::End)
        ++m_pos;
    return token;
}

bool Parser::peekName() const
{
    const Token &token = peek();
    return token.kind == Token::Kind::Word || token.kind == Token::Kind::Quoted;
}

QString Parser::name(int missingCode, const QString &missingMessage)
{
    if (!peekName())
        raise(missingCode, missingMessage);
    const QString text = next().text;
    if (text.size() > m_maxNameLength)
        raise(972, QStringLiteral("identifier is too long"));
    return text;
}

QString Parser::password()
{
    if (!peekName())
        raise(988, QStringLiteral("missing or invalid password(s)"));
    return next().raw;
}

double Parser::size()
{
    const Token &number = peek();
    if (number.kind != Token::Kind::Number)
        raise(2017, QStringLiteral("integer value required"));
    bool ok = false;
    double bytes = number.text.toDouble(&ok);
    if (!ok || number.text.contains(QLatin1Char('.')))
        raise(2017, QStringLiteral("integer value required"));
    next();
    static const QString units = QStringLiteral("KMGTPE");
    const Token &unit = peek();
    if (unit.kind == Token::Kind::Word && unit.text.size() == 1 && units.contains(unit.text)) {
        for (int i = 0; i <= int(units.indexOf(unit.text)); ++i)
            bytes *= 1024;
        next();
    }
    return bytes;
}

double Parser::numberExpression()
{
    double result = term();
    while (peekSymbol(QLatin1Char('+')) || peekSymbol(QLatin1Char('-'))) {
        const bool plus = next().text == QLatin1String("+");
        const double right = term();
        result = plus ? result + right : result - right;
    }
    return result;
}

double Parser::term()
{
    double result = factor();
    while (peekSymbol(QLatin1Char('*')) || peekSymbol(QLatin1Char('/'))) {
        const bool times = next().text == QLatin1String("*");
        const double right = factor();
        if (!times && right == 0)
            raise(1476, QStringLiteral("divisor is equal to zero"));
        result = times ? result * right : result / right;
    }
    return result;
}

double Parser::factor()
{
    if (acceptSymbol(QLatin1Char('('))) {
        const double result = numberExpression();
        expectSymbol(QLatin1Char(')'), 907, QStringLiteral("missing right parenthesis"));
        return result;
    }
    if (acceptSymbol(QLatin1Char('-')))
        return -factor();
    const Token &token = peek();
    if (token.kind != Token::Kind::Number)
        raise(2377, QStringLiteral("invalid resource limit"));
    next();
    return token.text.toDouble();
}

void Parser::expectEnd()
{
    if (!atEnd())
        raise(933, QStringLiteral("SQL command not properly ended"));
}

} // namespace Oracle::Demo::Security::Internal
