#pragma once

#include "SqlTokenizer.h"

#include <QString>
#include <QVector>

// Reading the text of a security statement over the engine's tokens: the few shapes every
// statement of the family is built from.
namespace Oracle::Demo::Security::Internal {

using Oracle::Demo::Token;

class Parser
{
public:
    explicit Parser(QVector<Token> tokens);

    const Token &peek(int ahead = 0) const;
    bool atEnd() const { return peek().type == Token::Type::End; }
    bool peekWord(const QString &word, int ahead = 0) const;
    bool peekSymbol(QChar symbol) const;
    bool acceptWord(const QString &word);
    bool acceptSymbol(QChar symbol);
    // ORA-00905 missing keyword unless the word is next.
    void expectWord(const QString &word);
    void expectSymbol(QChar symbol, int code, const QString &message);
    const Token &next();

    // A name as Oracle stores it: upper case unless quoted. missingCode and missingMessage
    // name the error for a missing name; too long a name gives ORA-00972.
    QString name(int missingCode, const QString &missingMessage);
    bool peekName() const;
    // The password after IDENTIFIED BY, case kept (ORA-00988 when it is not one).
    QString password();
    // integer [K|M|G|T|P|E] in bytes.
    double size();
    // A number or an arithmetic expression of numbers, as profile limits allow (1/24).
    double numberExpression();
    // ORA-00933 unless nothing is left.
    void expectEnd();

    void setMaxNameLength(int length) { m_maxNameLength = length; }

private:
    double term();
    double factor();

    QVector<Token> m_tokens;
    int m_pos = 0;
    int m_maxNameLength = 30;
};

} // namespace Oracle::Demo::Security::Internal
