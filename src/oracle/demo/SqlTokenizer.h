#pragma once

#include <QString>
#include <QVector>

namespace Oracle::Demo {

// One lexical element of Oracle SQL or PL/SQL.
struct Token
{
    enum class Type {
        Identifier,       // bare word; value is upper case
        QuotedIdentifier, // "Name"; value keeps its case
        String,           // '...', N'...', q'[...]'; value is the content
        Number,
        Bind,     // :1, :name; value is the name without the colon
        Operator, // punctuation and operators; value is the operator
        End,
    };

    Type type = Type::End;
    QString value;
    QString text; // as written
    int pos = 0;  // offset in the statement

    bool is(Type t, const QString &v) const { return type == t && value == v; }
    bool isWord(const char *word) const
    {
        return type == Type::Identifier && value == QLatin1String(word);
    }
    bool isOp(const char *op) const { return type == Type::Operator && value == QLatin1String(op); }
};

// Splits a statement into tokens, dropping white space and comments. The last token is End.
// Throws OracleError (ORA-01756, ORA-01740, ORA-00911) on text Oracle could not read.
QVector<Token> tokenize(const QString &sql);

} // namespace Oracle::Demo
