#include "AuditSql.h"

#include "core/SqlQuote.h"

namespace Audit {

namespace {

const char *const sideClauses[] = {" WHENEVER SUCCESSFUL", " WHENEVER NOT SUCCESSFUL"};

// One side of an option whose level changed: NOAUDIT of the old level when one was set, then
// AUDIT of the new one when one is set.
void sideStatements(QStringList &out, const QString &head, const QString &tail, int oldLevel,
                    int newLevel, int side)
{
    if (oldLevel == newLevel)
        return;
    if (oldLevel != NotSet)
        out << QStringLiteral("NOAUDIT ") + head + tail + QLatin1String(sideClauses[side]);
    if (newLevel != NotSet)
        out << QStringLiteral("AUDIT ") + head + tail + QLatin1Char(' ') + LevelText(newLevel) +
                   QLatin1String(sideClauses[side]);
}

} // namespace

QString LevelText(int level)
{
    switch (level) {
    case ByAccess:
        return QStringLiteral("BY ACCESS");
    case BySession:
        return QStringLiteral("BY SESSION");
    default:
        return QString();
    }
}

int LevelOfText(const QString &text)
{
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("BY ACCESS"))
        return ByAccess;
    if (t == QLatin1String("BY SESSION"))
        return BySession;
    return NotSet;
}

int LevelOfLetter(QChar letter)
{
    if (letter == QLatin1Char('A'))
        return ByAccess;
    if (letter == QLatin1Char('S'))
        return BySession;
    return NotSet;
}

QStringList OptionStatements(const QString &option, const QString &users, int oldSuccess,
                             int oldFailure, int newSuccess, int newFailure)
{
    QString tail;
    QStringList names;
    for (const QString &user : users.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!user.trimmed().isEmpty())
            names << Core::Sql::name(user.trimmed());
    }
    if (!names.isEmpty())
        tail = QStringLiteral(" BY ") + names.join(QStringLiteral(", "));
    QStringList out;
    sideStatements(out, option.trimmed().toUpper(), tail, oldSuccess, newSuccess, 0);
    sideStatements(out, option.trimmed().toUpper(), tail, oldFailure, newFailure, 1);
    return out;
}

QString OptionRemoveStatement(const QString &option, const QString &user)
{
    QString sql = QStringLiteral("NOAUDIT ") + option;
    if (!user.isEmpty())
        sql += QStringLiteral(" BY ") + Core::Sql::name(user);
    return sql;
}

const QVector<OptionColumn> &ObjectOptionColumns()
{
    static const QVector<OptionColumn> columns = {
        {"ALT", "ALTER"},  {"AUD", "AUDIT"},   {"COM", "COMMENT"},   {"DEL", "DELETE"},
        {"GRA", "GRANT"},  {"IND", "INDEX"},   {"INS", "INSERT"},    {"LOC", "LOCK"},
        {"REN", "RENAME"}, {"SEL", "SELECT"},  {"UPD", "UPDATE"},    {"REF", "REFERENCE"},
        {"EXE", "EXECUTE"}, {"CRE", "CREATE"}, {"REA", "READ"},      {"WRI", "WRITE"},
        {"FBK", "FLASHBACK"}};
    return columns;
}

bool HasFlashback(qint32 serverVersion)
{
    return serverVersion >= 1000000000;
}

QString OptionEntry(const ObjectOption &option)
{
    return option.word + QLatin1Char('=') + LevelText(option.success) + QLatin1Char('/') +
           LevelText(option.failure);
}

ObjectOption OptionFromCode(const QString &word, const QString &code)
{
    ObjectOption option;
    option.word = word;
    option.success = code.size() > 0 ? LevelOfLetter(code[0]) : NotSet;
    option.failure = code.size() > 2 ? LevelOfLetter(code[2]) : NotSet;
    return option;
}

ObjectOption OptionFromEntry(const QString &entry)
{
    ObjectOption option;
    const int equals = entry.indexOf(QLatin1Char('='));
    option.word = entry.left(equals);
    const QString levels = equals < 0 ? QString() : entry.mid(equals + 1);
    const int slash = levels.indexOf(QLatin1Char('/'));
    option.success = LevelOfText(levels.left(slash));
    option.failure = slash < 0 ? NotSet : LevelOfText(levels.mid(slash + 1));
    return option;
}

QString DialogObjectType(const QString &dictionaryType)
{
    return dictionaryType == QLatin1String("MATERIALIZED VIEW") ? QStringLiteral("MVIEW")
                                                                 : dictionaryType;
}

QString DictionaryObjectType(const QString &dialogType)
{
    return dialogType == QLatin1String("MVIEW") ? QStringLiteral("MATERIALIZED VIEW")
                                                 : dialogType;
}

QString ObjectTarget(const QString &owner, const QString &object, const QString &type)
{
    if (type == QLatin1String("DIRECTORY"))
        return QStringLiteral("DIRECTORY ") + Core::Sql::name(object);
    return Core::Sql::qualifiedName(owner, object);
}

QStringList ObjectOptionStatements(const QString &target, const QStringList &oldEntries,
                                   const QStringList &newEntries)
{
    QStringList out;
    for (const QString &entry : newEntries) {
        const ObjectOption now = OptionFromEntry(entry);
        ObjectOption before;
        for (const QString &old : oldEntries) {
            if (OptionFromEntry(old).word == now.word)
                before = OptionFromEntry(old);
        }
        const QString head = now.word + QStringLiteral(" ON ") + target;
        // Both sides going: one NOAUDIT without WHENEVER.
        if (now.success == NotSet && now.failure == NotSet && before.success != NotSet &&
            before.failure != NotSet) {
            out << QStringLiteral("NOAUDIT ") + head;
            continue;
        }
        sideStatements(out, head, QString(), before.success, now.success, 0);
        sideStatements(out, head, QString(), before.failure, now.failure, 1);
    }
    return out;
}

} // namespace Audit
