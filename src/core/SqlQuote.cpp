#include "SqlQuote.h"

#include <QRegularExpression>
#include <QSet>

namespace Core::Sql {

namespace {

// Oracle's reserved words: names that must be quoted to be used as identifiers.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words = {
        "ACCESS",   "ADD",       "ALL",       "ALTER",    "AND",        "ANY",      "AS",
        "ASC",      "AUDIT",     "BETWEEN",   "BY",       "CHAR",       "CHECK",    "CLUSTER",
        "COLUMN",   "COMMENT",   "COMPRESS",  "CONNECT",  "CREATE",     "CURRENT",  "DATE",
        "DECIMAL",  "DEFAULT",   "DELETE",    "DESC",     "DISTINCT",   "DROP",     "ELSE",
        "EXCLUSIVE", "EXISTS",   "FILE",      "FLOAT",    "FOR",        "FROM",     "GRANT",
        "GROUP",    "HAVING",    "IDENTIFIED", "IMMEDIATE", "IN",       "INCREMENT", "INDEX",
        "INITIAL",  "INSERT",    "INTEGER",   "INTERSECT", "INTO",      "IS",       "LEVEL",
        "LIKE",     "LOCK",      "LONG",      "MAXEXTENTS", "MINUS",    "MLSLABEL", "MODE",
        "MODIFY",   "NOAUDIT",   "NOCOMPRESS", "NOT",     "NOWAIT",     "NULL",     "NUMBER",
        "OF",       "OFFLINE",   "ON",        "ONLINE",   "OPTION",     "OR",       "ORDER",
        "PCTFREE",  "PRIOR",     "PUBLIC",    "RAW",      "RENAME",     "RESOURCE", "REVOKE",
        "ROW",      "ROWID",     "ROWNUM",    "ROWS",     "SELECT",     "SESSION",  "SET",
        "SHARE",    "SIZE",      "SMALLINT",  "START",    "SUCCESSFUL", "SYNONYM",  "SYSDATE",
        "TABLE",    "THEN",      "TO",        "TRIGGER",  "UID",        "UNION",    "UNIQUE",
        "UPDATE",   "USER",      "VALIDATE",  "VALUES",   "VARCHAR",    "VARCHAR2", "VIEW",
        "WHENEVER", "WHERE",     "WITH"};
    return words;
}

bool isIdentifierShape(const QString &name, bool upperOnly)
{
    if (name.isEmpty() || name.size() > 128)
        return false;
    const QChar first = name.at(0);
    if (!(first.isLetter() && first.unicode() < 128))
        return false;
    for (const QChar c : name) {
        const ushort u = c.unicode();
        const bool upper = u >= 'A' && u <= 'Z';
        const bool lower = u >= 'a' && u <= 'z';
        const bool digit = u >= '0' && u <= '9';
        if (!(upper || (lower && !upperOnly) || digit || u == '_' || u == '$' || u == '#'))
            return false;
    }
    return !reservedWords().contains(name.toUpper());
}

QString quoted(const QString &value, QChar quote)
{
    QString doubled = value;
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

} // namespace

bool isPlainIdentifier(const QString &name)
{
    return isIdentifierShape(name, true);
}

QString name(const QString &identifier)
{
    return isPlainIdentifier(identifier) ? identifier : quoted(identifier, QLatin1Char('"'));
}

QString qualifiedName(const QString &owner, const QString &object)
{
    return name(owner) + QLatin1Char('.') + name(object);
}

QString text(const QString &value)
{
    return quoted(value, QLatin1Char('\''));
}

QString password(const QString &typed)
{
    return isIdentifierShape(typed, false) ? typed : quoted(typed, QLatin1Char('"'));
}

QString maskSecrets(const QString &statement)
{
    // A secret is a quoted text ("..." with "" inside), a stored verifier (VALUES '...') or a
    // run of non-blank characters.
    static const QRegularExpression secret(
        QStringLiteral(R"((\bIDENTIFIED\s+BY\s+(?:VALUES\s+)?|\bREPLACE\s+))"
                       R"(('(?:[^']|'')*'?|"(?:[^"]|"")*"?|[^\s;]+))"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression identified(QStringLiteral(R"(\bIDENTIFIED\s+BY\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (!identified.match(statement).hasMatch())
        return statement;
    QString masked = statement;
    masked.replace(secret, QStringLiteral("\\1***"));
    return masked;
}

} // namespace Core::Sql
