#include "SecurityParser.h"

#include "SecurityInternal.h"

namespace Oracle::Demo::Security::Internal {

Parser::Parser(QVector<Token> tokens)
    : m_tokens(std::move(tokens))
{
    // Statements reach the server without the semicolon of a script.
    for (const Token &token : std::as_const(m_tokens)) {
        if (token.isOp(";"))
            raise(911, QStringLiteral("invalid character"));
    }
}

const Token &Parser::peek(int ahead) const
{
    const int index = qMin(m_pos + ahead, int(m_tokens.size()) - 1);
    return m_tokens.at(index);
}

bool Parser::peekWord(const QString &word, int ahead) const
{
    const Token &token = peek(ahead);
    return token.type == Token::Type::Identifier && token.value == word;
}

bool Parser::peekSymbol(QChar symbol) const
{
    const Token &token = peek();
    return token.type == Token::Type::Operator && token.value == QString(symbol);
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
    if (token.type != Token::Type::End)
        ++m_pos;
    return token;
}

bool Parser::peekName() const
{
    const Token &token = peek();
    return token.type == Token::Type::Identifier || token.type == Token::Type::QuotedIdentifier;
}

QString Parser::name(int missingCode, const QString &missingMessage)
{
    if (!peekName())
        raise(missingCode, missingMessage);
    const QString text = next().value;
    if (text.size() > m_maxNameLength)
        raise(972, QStringLiteral("identifier is too long"));
    return text;
}

QString Parser::password()
{
    if (!peekName())
        raise(988, QStringLiteral("missing or invalid password(s)"));
    const Token &token = next();
    return token.type == Token::Type::QuotedIdentifier ? token.value : token.text;
}

double Parser::size()
{
    const Token &number = peek();
    if (number.type != Token::Type::Number)
        raise(2017, QStringLiteral("integer value required"));
    bool ok = false;
    double bytes = number.value.toDouble(&ok);
    if (!ok || number.value.contains(QLatin1Char('.')))
        raise(2017, QStringLiteral("integer value required"));
    next();
    static const QString units = QStringLiteral("KMGTPE");
    const Token &unit = peek();
    if (unit.type == Token::Type::Identifier && unit.value.size() == 1 &&
        units.contains(unit.value)) {
        for (int i = 0; i <= int(units.indexOf(unit.value)); ++i)
            bytes *= 1024;
        next();
    }
    return bytes;
}

double Parser::numberExpression()
{
    double result = term();
    while (peekSymbol(QLatin1Char('+')) || peekSymbol(QLatin1Char('-'))) {
        const bool plus = next().value == QLatin1String("+");
        const double right = term();
        result = plus ? result + right : result - right;
    }
    return result;
}

double Parser::term()
{
    double result = factor();
    while (peekSymbol(QLatin1Char('*')) || peekSymbol(QLatin1Char('/'))) {
        const bool times = next().value == QLatin1String("*");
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
    if (token.type != Token::Type::Number)
        raise(2377, QStringLiteral("invalid resource limit"));
    next();
    return token.value.toDouble();
}

void Parser::expectEnd()
{
    if (!atEnd())
        raise(933, QStringLiteral("SQL command not properly ended"));
}

} // namespace Oracle::Demo::Security::Internal
