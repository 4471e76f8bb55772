#include "Audit.h"

#include "Dictionary.h"
#include "Engine.h"
#include "OracleErrors.h"
#include "SessionContext.h"
#include "SqlParser.h"
#include "local/SqliteDb.h"

#include <sqlite3.h>

// AUDIT and NOAUDIT of statement, privilege and object options, kept in DBA_STMT_AUDIT_OPTS,
// DBA_PRIV_AUDIT_OPTS and DBA_OBJ_AUDIT_OPTS as the server shows them, and TRUNCATE of the
// audit trail.
namespace Oracle::Demo {

namespace {

using TT = Token::Type;

// The statement options (shortcuts) beside the system privileges; ALL names the first group.
const char *const basicShortcuts[] = {
    "ALTER SYSTEM", "CLUSTER", "CONTEXT", "DATABASE LINK", "DIMENSION", "DIRECTORY", "INDEX",
    "MATERIALIZED VIEW", "NOT EXISTS", "PROCEDURE", "PROFILE", "PUBLIC DATABASE LINK",
    "PUBLIC SYNONYM", "ROLE", "ROLLBACK SEGMENT", "SEQUENCE", "CREATE SESSION", "SYNONYM",
    "SYSTEM AUDIT", "SYSTEM GRANT", "TABLE", "TABLESPACE", "TRIGGER", "TYPE", "USER", "VIEW"};
const char *const additionalShortcuts[] = {
    "ALTER SEQUENCE", "ALTER TABLE", "COMMENT TABLE", "DELETE TABLE", "EXECUTE PROCEDURE",
    "GRANT DIRECTORY", "GRANT PROCEDURE", "GRANT SEQUENCE", "GRANT TABLE", "GRANT TYPE",
    "INSERT TABLE", "LOCK TABLE", "SELECT SEQUENCE", "SELECT TABLE", "UPDATE TABLE"};

// Object options: the column of DBA_OBJ_AUDIT_OPTS and the word of the statement.
struct ObjectOption
{
    const char *column;
    const char *word;
};
const ObjectOption objectOptions[] = {
    {"alt", "ALTER"},  {"aud", "AUDIT"},      {"com", "COMMENT"}, {"del", "DELETE"},
    {"gra", "GRANT"},  {"ind", "INDEX"},      {"ins", "INSERT"},  {"loc", "LOCK"},
    {"ren", "RENAME"}, {"sel", "SELECT"},     {"upd", "UPDATE"},  {"ref", "REFERENCES"},
    {"exe", "EXECUTE"}, {"cre", "CREATE"},    {"rea", "READ"},    {"wri", "WRITE"},
    {"fbk", "FLASHBACK"}};

// Which options apply to an object of each type; any other raises ORA-00956.
struct TypeOptions
{
    const char *type;
    const char *options;
};
const TypeOptions typeOptions[] = {
    {"TABLE", "ALTER AUDIT COMMENT DELETE FLASHBACK GRANT INDEX INSERT LOCK RENAME SELECT UPDATE"},
    {"VIEW", "AUDIT COMMENT DELETE FLASHBACK GRANT INSERT LOCK RENAME SELECT UPDATE"},
    {"MATERIALIZED VIEW", "ALTER AUDIT COMMENT DELETE INDEX INSERT LOCK SELECT UPDATE"},
    {"SEQUENCE", "ALTER AUDIT GRANT SELECT"},
    {"PROCEDURE", "AUDIT EXECUTE GRANT"},
    {"FUNCTION", "AUDIT EXECUTE GRANT"},
    {"PACKAGE", "AUDIT EXECUTE GRANT"},
    {"LIBRARY", "EXECUTE GRANT"},
    {"TYPE", "ALTER AUDIT GRANT"},
    {"DIRECTORY", "AUDIT GRANT READ"},
};

QStringList applicableOptions(const QString &type, const QString &release)
{
    for (const TypeOptions &t : typeOptions) {
        if (type != QLatin1String(t.type))
            continue;
        QStringList options = QString::fromLatin1(t.options).split(QLatin1Char(' '));
        if (compareReleases(release, QStringLiteral("10.1")) < 0)
            options.removeAll(QStringLiteral("FLASHBACK"));
        return options;
    }
    return {};
}

bool found(Local::SqliteDb &db, const QString &sql, const QVariantList &binds)
{
    Local::Statement statement = db.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        statement.bind(i + 1, binds[i]);
    return statement.step();
}

bool isSystemPrivilege(Local::SqliteDb &db, const QString &name)
{
    return found(db, QStringLiteral("SELECT 1 FROM demo_system_privilege_map WHERE name = ?"),
                 {name});
}

struct Target
{
    QString owner;
    QString name;
    QString type;
};

struct Clauses
{
    QStringList options;
    QStringList users;
    bool onObject = false;
    bool onDefault = false;
    Target object;
    QString mode;
    bool success = true;
    bool failure = true;
};

// The options up to ON, BY or WHENEVER: words joined by blanks, separated by commas.
QStringList readOptions(SqlParser &p)
{
    QStringList options;
    QString current;
    while (!p.atEnd() && !p.peek().isWord("ON") && !p.peek().isWord("BY") &&
           !p.peek().isWord("WHENEVER")) {
        const Token &t = p.next();
        if (t.isOp(",")) {
            if (current.isEmpty())
                throw oraError(956);
            options << current;
            current.clear();
        } else if (t.type == TT::Identifier) {
            current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + t.value;
        } else {
            throw oraError(956);
        }
    }
    if (current.isEmpty())
        throw oraError(956);
    options << current;
    return options;
}

QString readIdentifier(SqlParser &p)
{
    const Token &t = p.next();
    if (t.type != TT::Identifier && t.type != TT::QuotedIdentifier)
        throw oraError(t.type == TT::End ? 921 : 903);
    return t.value;
}

Target readObject(StatementContext &ctx, SqlParser &p)
{
    Target target;
    // DIRECTORY name: directories belong to no schema.
    if (p.peek().isWord("DIRECTORY") && p.peek(1).type != TT::End && !p.peek(1).isOp(".")) {
        p.next();
        target.owner = QStringLiteral("SYS");
        target.name = readIdentifier(p);
        if (!found(ctx.db(),
                   QStringLiteral("SELECT 1 FROM demo_dba_objects WHERE owner = 'SYS' AND "
                                  "object_name = ? AND object_type = 'DIRECTORY'"),
                   {target.name}))
            throw oraError(942);
        target.type = QStringLiteral("DIRECTORY");
        return target;
    }
    target.name = readIdentifier(p);
    if (p.acceptOp(".")) {
        target.owner = target.name;
        target.name = readIdentifier(p);
    } else {
        target.owner = ctx.session().currentSchema;
    }
    Local::Statement type = ctx.db().prepare(QStringLiteral(
        "SELECT object_type FROM demo_dba_objects WHERE owner = ? AND object_name = ? AND "
        "object_type IN ('TABLE', 'VIEW', 'MATERIALIZED VIEW', 'SEQUENCE', 'PROCEDURE', "
        "'FUNCTION', 'PACKAGE', 'LIBRARY', 'TYPE') ORDER BY object_type = 'TABLE' LIMIT 1"));
    type.bind(1, target.owner).bind(2, target.name);
    if (!type.step())
        throw oraError(942);
    target.type = type.textValue(0);
    return target;
}

Clauses readClauses(StatementContext &ctx, SqlParser &p, bool audit)
{
    Clauses c;
    c.options = readOptions(p);
    if (p.acceptWord("ON")) {
        c.onObject = true;
        if (p.acceptWord("DEFAULT"))
            c.onDefault = true;
        else
            c.object = readObject(ctx, p);
    }
    if (p.peek().isWord("BY") && !p.peek(1).isWord("SESSION") && !p.peek(1).isWord("ACCESS")) {
        if (c.onObject)
            throw oraError(933);
        p.next();
        do {
            c.users << readIdentifier(p);
        } while (p.acceptOp(","));
    }
    if (p.acceptWord("BY")) {
        if (!audit)
            throw oraError(933);
        if (p.acceptWord("SESSION"))
            c.mode = QStringLiteral("BY SESSION");
        else if (p.acceptWord("ACCESS"))
            c.mode = QStringLiteral("BY ACCESS");
        else
            throw oraError(905);
    }
    if (p.acceptWord("WHENEVER")) {
        const bool negative = p.acceptWord("NOT");
        p.expectWord("SUCCESSFUL");
        c.success = !negative;
        c.failure = negative;
    }
    p.expectEnd();
    if (c.mode.isEmpty()) {
        // BY SESSION was the default until 11.2 made it BY ACCESS.
        c.mode = compareReleases(ctx.release(), QStringLiteral("11.2")) < 0
                     ? QStringLiteral("BY SESSION")
                     : QStringLiteral("BY ACCESS");
    }
    return c;
}

// Statement and privilege options by their stored names: SESSION is CREATE SESSION, ALL the
// basic shortcuts, ALL PRIVILEGES every system privilege.
QStringList expandOptions(Local::SqliteDb &db, const QStringList &written)
{
    QStringList options;
    for (const QString &option : written) {
        if (option == QLatin1String("ALL") || option == QLatin1String("ALL STATEMENTS")) {
            for (const char *shortcut : basicShortcuts)
                options << QLatin1String(shortcut);
        } else if (option == QLatin1String("ALL PRIVILEGES")) {
            Local::Statement all = db.prepare(
                QStringLiteral("SELECT name FROM demo_system_privilege_map ORDER BY privilege DESC"));
            while (all.step())
                options << all.textValue(0);
        } else if (option == QLatin1String("SESSION")) {
            options << QStringLiteral("CREATE SESSION");
        } else {
            bool known = isSystemPrivilege(db, option);
            for (const char *shortcut : basicShortcuts)
                known = known || option == QLatin1String(shortcut);
            for (const char *shortcut : additionalShortcuts)
                known = known || option == QLatin1String(shortcut);
            if (!known)
                throw oraError(956);
            options << option;
        }
    }
    return options;
}

// Sets (or, for NOAUDIT, clears) one side or both of an option in one of the option views;
// a row with neither side set goes.
void setOption(Local::SqliteDb &db, const QString &table, const QString &column,
               const QString &option, const QVariant &user, const Clauses &c, bool audit)
{
    const QString mode = audit ? c.mode : QStringLiteral("NOT SET");
    db.prepare(QStringLiteral("UPDATE %1 SET success = CASE WHEN ?1 THEN ?2 ELSE success END, "
                              "failure = CASE WHEN ?3 THEN ?2 ELSE failure END "
                              "WHERE %2 = ?4 AND user_name IS ?5")
                   .arg(table, column))
        .bind(1, c.success ? 1 : 0)
        .bind(2, mode)
        .bind(3, c.failure ? 1 : 0)
        .bind(4, option)
        .bind(5, user)
        .step();
    if (audit && sqlite3_changes(db.handle()) == 0) {
        db.prepare(QStringLiteral("INSERT INTO %1 (user_name, proxy_name, %2, success, failure) "
                                  "VALUES (?, NULL, ?, ?, ?)")
                       .arg(table, column))
            .bind(1, user)
            .bind(2, option)
            .bind(3, c.success ? mode : QStringLiteral("NOT SET"))
            .bind(4, c.failure ? mode : QStringLiteral("NOT SET"))
            .step();
    }
    if (!audit)
        db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND user_name IS ? AND "
                                  "success = 'NOT SET' AND failure = 'NOT SET'")
                       .arg(table, column))
            .bind(1, option)
            .bind(2, user)
            .step();
}

void applyStatementOptions(StatementContext &ctx, const Clauses &c, bool audit)
{
    if (!ctx.hasSystemPrivilege(QStringLiteral("AUDIT SYSTEM")))
        throw oraError(1031);
    Local::SqliteDb &db = ctx.db();
    for (const QString &user : c.users) {
        if (!found(db, QStringLiteral("SELECT 1 FROM demo_dba_users WHERE username = ?"), {user}))
            throw oraError(1918, {user});
    }
    const QStringList options = expandOptions(db, c.options);
    QVariantList users;
    for (const QString &user : c.users)
        users << user;
    if (users.isEmpty())
        users << QVariant();
    for (const QVariant &user : std::as_const(users)) {
        for (const QString &option : options) {
            // A system privilege shows among the statement options as well.
            setOption(db, QStringLiteral("demo_dba_stmt_audit_opts"),
                      QStringLiteral("audit_option"), option, user, c, audit);
            if (isSystemPrivilege(db, option))
                setOption(db, QStringLiteral("demo_dba_priv_audit_opts"),
                          QStringLiteral("privilege"), option, user, c, audit);
        }
    }
}

void applyObjectOptions(StatementContext &ctx, const Clauses &c, bool audit)
{
    const Target &t = c.object;
    if (t.owner != ctx.session().userName && !ctx.hasSystemPrivilege(QStringLiteral("AUDIT ANY")))
        throw oraError(1031);
    const QStringList applicable = applicableOptions(t.type, ctx.release());
    QStringList words;
    for (const QString &option : c.options) {
        if (option == QLatin1String("ALL")) {
            words << applicable;
            continue;
        }
        if (!applicable.contains(option))
            throw oraError(956);
        words << option;
    }
    Local::SqliteDb &db = ctx.db();
    if (!found(db,
               QStringLiteral("SELECT 1 FROM demo_dba_obj_audit_opts WHERE owner = ? AND "
                              "object_name = ? AND object_type = ?"),
               {t.owner, t.name, t.type})) {
        QStringList columns;
        QStringList values;
        for (const ObjectOption &o : objectOptions) {
            columns << QLatin1String(o.column);
            values << QStringLiteral("'-/-'");
        }
        db.prepare(QStringLiteral("INSERT INTO demo_dba_obj_audit_opts (owner, object_name, "
                                  "object_type, %1) VALUES (?, ?, ?, %2)")
                       .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))))
            .bind(1, t.owner)
            .bind(2, t.name)
            .bind(3, t.type)
            .step();
    }
    const QString letter = !audit                                   ? QStringLiteral("-")
                           : c.mode == QLatin1String("BY ACCESS") ? QStringLiteral("A")
                                                                   : QStringLiteral("S");
    for (const ObjectOption &o : objectOptions) {
        if (!words.contains(QLatin1String(o.word)))
            continue;
        db.prepare(QStringLiteral("UPDATE demo_dba_obj_audit_opts SET %1 = "
                                  "(CASE WHEN ?1 THEN ?2 ELSE substr(%1, 1, 1) END) || '/' || "
                                  "(CASE WHEN ?3 THEN ?2 ELSE substr(%1, 3, 1) END) "
                                  "WHERE owner = ?4 AND object_name = ?5 AND object_type = ?6")
                       .arg(QLatin1String(o.column)))
            .bind(1, c.success ? 1 : 0)
            .bind(2, letter)
            .bind(3, c.failure ? 1 : 0)
            .bind(4, t.owner)
            .bind(5, t.name)
            .bind(6, t.type)
            .step();
    }
}

bool auditStatement(StatementContext &ctx, const QString &sql)
{
    SqlParser p(sql);
    const bool audit = p.peek().isWord("AUDIT");
    if (!p.acceptWord("AUDIT") && !p.acceptWord("NOAUDIT"))
        return false;
    const Clauses c = readClauses(ctx, p, audit);
    if (c.onDefault) {
        // Defaults for objects created later: the demo creates none.
        if (!ctx.hasSystemPrivilege(QStringLiteral("AUDIT SYSTEM")))
            throw oraError(1031);
        return true;
    }
    if (c.onObject)
        applyObjectOptions(ctx, c, audit);
    else
        applyStatementOptions(ctx, c, audit);
    return true;
}

// TRUNCATE TABLE: the only table of the demo it can empty is SYS.AUD$, and only as SYS.
bool truncateTable(StatementContext &ctx, const QString &sql)
{
    SqlParser p(sql);
    if (!p.acceptWord("TRUNCATE"))
        return false;
    p.expectWord("TABLE");
    QString owner = readIdentifier(p);
    QString name;
    if (p.acceptOp("."))
        name = readIdentifier(p);
    else
        std::swap(owner, name), owner = ctx.session().currentSchema;
    while (!p.atEnd())
        p.next(); // DROP STORAGE, REUSE STORAGE
    if (owner != QLatin1String("SYS") || name != QLatin1String("AUD$"))
        throw oraError(942);
    if (ctx.session().userName != QLatin1String("SYS")) {
        // Seen through SELECT ANY DICTIONARY, but not to be emptied.
        throw oraError(ctx.hasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY")) ? 1031
                                                                                        : 942);
    }
    ctx.db().exec(QStringLiteral("DELETE FROM \"demo_aud$\""));
    return true;
}

} // namespace

void installAuditStatements()
{
    registerStatementFamily(auditStatement);
    registerStatementFamily(truncateTable);
}

} // namespace Oracle::Demo
