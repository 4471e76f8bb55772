/*
 * Writes audit records into demo_aud$ the way a server's standard auditing would. Each public
 * entry point first checks that the session is audited and that audit_trail sends records to the
 * database, then that an audit option covers the event, and only then builds a Record for
 * insertRecord. Statements are matched against statementKinds by their leading words and described
 * by describe. Object reads and deletes are checked against per-object options, and logons against
 * CREATE SESSION. Session ids come from a counter in demo_x_settings, and recordLogoff later
 * updates the logon row (entry 1) in place.
 */
#include "Audit.h"

#include "Engine.h"
#include "OracleErrors.h"
#include "Security.h"
#include "SessionContext.h"
#include "SqlFunctions.h"
#include "SqlTokenizer.h"
#include "local/SqliteDb.h"

#include <QDateTime>

namespace Oracle::Demo::Audit {

namespace {

// Returns the first column of the first row as text. An empty result or a NULL gives a null
// QVariant, which callers read as "no such row". Binds are positional from 1, in list order.
QVariant valueOf(Local::SqliteDb &db, const QString &sql, const QVariantList &binds = {})
{
    Local::Statement statement = db.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        statement.bind(i + 1, binds[i]);
    if (!statement.step() || statement.isNull(0))
        return QVariant();
    return statement.textValue(0);
}

// Records go to the database only with audit_trail DB (or its older TRUE, or extended).
bool trailInDatabase(Local::SqliteDb &db)
{
    // The value is compared after upper(), so 'db', 'DB,EXTENDED' and 'true' all count. A missing
    // parameter row gives an empty string, which fails both tests.
    const QString trail =
        valueOf(db, QStringLiteral("SELECT upper(value) FROM \"demo_v$parameter\" "
                                   "WHERE name = 'audit_trail'"))
            .toString();
    return trail.startsWith(QLatin1String("DB")) || trail == QLatin1String("TRUE");
}

// SYS and the SYSOPER session are audited to operating system files only.
bool audited(const SessionContext &session)
{
    return !session.sysdba && !session.sysoper && session.userName != QLatin1String("SYS");
}

// The mode an option is set with for the user, on the side the return code names; empty
// when not audited.
QString optionMode(Local::SqliteDb &db, const QStringList &options, const QString &user,
                   int returnCode)
{
    // The return code picks the column: 0 reads the success column and any other value reads the
    // failure column, so one query text serves both.
    const QString side = returnCode == 0 ? QStringLiteral("success") : QStringLiteral("failure");
    // Options are tried in list order and the first with a set mode wins. recordStatement passes
    // the statement option before the privilege, so a statement option setting takes precedence. A
    // row with a NULL user_name applies to every user, a named row only to that user. ORDER BY
    // with LIMIT 1 makes the pick among several matching rows deterministic.
    for (const QString &option : options) {
        const QString mode =
            valueOf(db,
                    QStringLiteral("SELECT %1 FROM demo_dba_stmt_audit_opts WHERE audit_option "
                                   "= ? AND (user_name IS NULL OR user_name = ?) AND %1 <> "
                                   "'NOT SET' ORDER BY %1 LIMIT 1")
                        .arg(side),
                    {option, user})
                .toString();
        if (!mode.isEmpty())
            return mode;
    }
    return QString();
}

// Gives the numeric code of a system privilege by its name, or null when the name is not in the
// map. describe relies on that null to tell a role from a privilege.
QVariant privilegeCode(Local::SqliteDb &db, const QString &name)
{
    return valueOf(db,
                   QStringLiteral("SELECT privilege FROM demo_system_privilege_map WHERE name = ?"),
                   {name});
}

// The event-specific fields of one audit row; insertRecord adds the session fields, the timestamps
// and the ids.
struct Record
{
    qint64 entryId = 0; // 0: the next one of the session
    int action = 0;
    int returnCode = 0;
    QVariant owner;
    QVariant objectName;
    QVariant grantee;
    QVariant dead; // privilege of a grant, option of an AUDIT (LOGOFF$DEAD as the server uses it)
    QVariant privilegeUsed;
    QVariant comment;
};

// With entryId 0 the entry number is the session's highest plus one, but never below 2, because
// entry 1 is kept for the logon row. A session with no rows gets NULL + 1, which converts to 0 and
// is raised to 2; a session whose highest entry is 4 gets 5.
void insertRecord(Local::SqliteDb &db, const SessionContext &session, const Record &r)
{
    qint64 entry = r.entryId;
    if (entry == 0)
        entry = qMax<qint64>(2, valueOf(db,
                                        QStringLiteral("SELECT max(entryid) + 1 FROM "
                                                       "\"demo_aud$\" WHERE sessionid = ?"),
                                        {session.audsid})
                                    .toLongLong());
    // The local time goes to TIMESTAMP# and the UTC time to NTIMESTAMP#, both as Julian values
    // from nowJulian and toJulian.
    const double local = nowJulian();
    QDateTime utc = QDateTime::currentDateTimeUtc();
    // ?2 appears twice, so the entry number also fills the statement column. auditid is the
    // session id as text, and scn and dbid are read from demo_v$database at insert time.
    db.prepare(QStringLiteral(
                   "INSERT INTO \"demo_aud$\" (sessionid, entryid, statement, \"TIMESTAMP#\", "
                   "userid, userhost, terminal, \"ACTION#\", returncode, \"OBJ$CREATOR\", "
                   "\"OBJ$NAME\", \"AUTH$GRANTEE\", \"LOGOFF$DEAD\", \"COMMENT$TEXT\", spare1, "
                   "spare2, \"PRIV$USED\", \"NTIMESTAMP#\", \"INSTANCE#\", \"PROCESS#\", "
                   "auditid, scn, dbid) VALUES (?1, ?2, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                   "?11, ?12, ?13, ?14, 0, ?15, ?16, 0, ?17, ?18, "
                   "(SELECT current_scn FROM \"demo_v$database\"), "
                   "(SELECT dbid FROM \"demo_v$database\"))"))
        .bind(1, session.audsid)
        .bind(2, entry)
        .bind(3, local)
        .bind(4, session.userName)
        .bind(5, session.machine)
        .bind(6, session.terminal)
        .bind(7, r.action)
        .bind(8, r.returnCode)
        .bind(9, r.owner)
        .bind(10, r.objectName)
        .bind(11, r.grantee)
        .bind(12, r.dead)
        .bind(13, r.comment)
        .bind(14, session.osUser)
        .bind(15, r.privilegeUsed)
        .bind(16, toJulian(utc))
        .bind(17, session.program)
        .bind(18, QString::number(session.audsid))
        .step();
}

// The statements the instance audits: the leading words, the action and the options (a
// statement option first, then the system privilege it uses).
struct StatementKind
{
    const char *words;
    int action;
    const char *statementOption;
    const char *privilege;
};

// recordStatement checks these in order, word for word against the leading identifier tokens, and
// uses the first match. The action numbers are base values that describe may change.
const StatementKind statementKinds[] = {
    {"CREATE USER", 51, "USER", "CREATE USER"},
    {"ALTER USER", 43, "USER", "ALTER USER"},
    {"DROP USER", 53, "USER", "DROP USER"},
    {"CREATE ROLE", 52, "ROLE", "CREATE ROLE"},
    {"ALTER ROLE", 79, "ROLE", "ALTER ANY ROLE"},
    {"DROP ROLE", 54, "ROLE", "DROP ANY ROLE"},
    {"CREATE PROFILE", 65, "PROFILE", "CREATE PROFILE"},
    {"ALTER PROFILE", 67, "PROFILE", "ALTER PROFILE"},
    {"DROP PROFILE", 66, "PROFILE", "DROP PROFILE"},
    {"CREATE TABLESPACE", 39, "TABLESPACE", "CREATE TABLESPACE"},
    {"ALTER TABLESPACE", 40, "TABLESPACE", "ALTER TABLESPACE"},
    {"DROP TABLESPACE", 41, "TABLESPACE", "DROP TABLESPACE"},
    {"ALTER SYSTEM", 49, "ALTER SYSTEM", "ALTER SYSTEM"},
    {"ALTER DATABASE", 35, "ALTER DATABASE", "ALTER DATABASE"},
    {"TRUNCATE TABLE", 85, "TABLE", "DROP ANY TABLE"},
    {"GRANT", 108, "SYSTEM GRANT", "GRANT ANY PRIVILEGE"},
    {"REVOKE", 109, "SYSTEM GRANT", "GRANT ANY PRIVILEGE"},
    {"AUDIT", 104, "SYSTEM AUDIT", "AUDIT SYSTEM"},
    {"NOAUDIT", 105, "SYSTEM AUDIT", "AUDIT SYSTEM"},
};

// Gives an empty string for an index past the end or for a token that is not an identifier. A
// short or non-word statement therefore just fails to match instead of reading out of range.
QString wordAt(const QVector<Token> &tokens, int index)
{
    return index < tokens.size() && tokens[index].type == Token::Type::Identifier
               ? tokens[index].value
               : QString();
}

// Searches the whole statement from its start, so the first occurrence of the word is found even
// if it appears in an unexpected place.
int indexOfWord(const QVector<Token> &tokens, const char *word)
{
    for (int i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isWord(word))
            return i;
    }
    return -1;
}

// What a record of the statement names besides its action.
Record describe(Local::SqliteDb &db, const StatementKind &kind, const QVector<Token> &tokens)
{
    Record r;
    r.action = kind.action;
    // Counts the words in the kind's leading phrase: 'CREATE USER' has one space and gives 2, so
    // its object name is the token at index 2.
    const int words = int(QString::fromLatin1(kind.words).count(QLatin1Char(' '))) + 1;
    // GRANT and REVOKE: an ON anywhere in the statement switches the action to 17 or 18, and
    // nothing else is recorded.
    if (kind.action == 108 || kind.action == 109) {
        if (indexOfWord(tokens, "ON") >= 0) {
            r.action = kind.action == 108 ? 17 : 18;
            return r;
        }
        // The tokens between the keyword and TO (or FROM) are joined into the granted name. For
        // example, 'GRANT CREATE SESSION TO APP_USER' gives 'CREATE SESSION' and grantee APP_USER.
        // Without TO/FROM the range is empty, so the name is empty and the grantee null.
        const int to = indexOfWord(tokens, kind.action == 108 ? "TO" : "FROM");
        QStringList granted;
        for (int i = 1; i < (to < 0 ? 1 : to); ++i)
            granted << tokens[i].value;
        const QString what = granted.join(QLatin1Char(' '));
        r.grantee = to >= 0 ? QVariant(wordAt(tokens, to + 1)) : QVariant();
        // A name found in the privilege map is a system privilege, and its code is stored negated.
        // An unknown name is taken as a role: the action rises by 6 and the name becomes the
        // object name.
        r.dead = privilegeCode(db, what);
        if (r.dead.isNull()) {
            r.action += 6; // a role: GRANT ROLE 114, REVOKE ROLE 115
            r.objectName = what;
        } else {
            r.dead = -r.dead.toLongLong();
        }
        return r;
    }
    // AUDIT and NOAUDIT: an ON clause makes the action 30 or 31. Otherwise the option is the run
    // of identifier tokens after the keyword, stopping at BY, WHENEVER or any non-identifier. For
    // example, 'AUDIT CREATE SESSION BY APP_USER' gives 'CREATE SESSION', and its number from the
    // option map is kept; an unknown option leaves it null.
    if (kind.action == 104 || kind.action == 105) {
        if (indexOfWord(tokens, "ON") >= 0) {
            r.action = kind.action == 104 ? 30 : 31;
            return r;
        }
        QStringList option;
        for (int i = 1; i < tokens.size() && tokens[i].type == Token::Type::Identifier &&
                        !tokens[i].isWord("BY") && !tokens[i].isWord("WHENEVER");
             ++i)
            option << tokens[i].value;
        r.dead = valueOf(db,
                         QStringLiteral("SELECT \"OPTION#\" FROM demo_x_stmt_audit_option_map "
                                        "WHERE name = ?"),
                         {option.join(QLatin1Char(' '))});
        return r;
    }
    // Other kinds record the token after the leading words as the object name. ALTER SYSTEM (49)
    // and ALTER DATABASE (35) record none, and TRUNCATE TABLE also sets the owner to SYS.
    const QString name = wordAt(tokens, words);
    if (!name.isEmpty() && kind.action != 49 && kind.action != 35) {
        r.objectName = name;
        if (kind.action == 85)
            r.owner = QStringLiteral("SYS");
    }
    return r;
}

} // namespace

// Reads the stored last value plus one, starting at 300001 when nothing is stored, and writes it
// back as text. The cast turns the stored text into an integer before the addition.
qint64 nextSessionId(Local::SqliteDb &db)
{
    const qint64 id = valueOf(db, QStringLiteral("SELECT coalesce(max(CAST(value AS INTEGER)), "
                                                 "300000) + 1 FROM demo_x_settings WHERE name "
                                                 "= 'last_audsid'"))
                          .toLongLong();
    db.prepare(QStringLiteral(
                   "INSERT OR REPLACE INTO demo_x_settings (name, value) VALUES ('last_audsid', ?)"))
        .bind(1, QString::number(id))
        .step();
    return id;
}

// Writes the logon row as entry 1, which later inserts skip and recordLogoff updates. A failed
// logon is recorded too when the failure side of CREATE SESSION is set. Only a successful logon
// records the privilege used, as the negated CREATE SESSION code.
void recordLogon(Local::SqliteDb &db, const SessionContext &session, int returnCode)
{
    if (!audited(session) || !trailInDatabase(db) ||
        optionMode(db, {QStringLiteral("CREATE SESSION")}, session.userName, returnCode).isEmpty())
        return;
    Record r;
    r.entryId = 1;
    r.action = Logon;
    r.returnCode = returnCode;
    if (returnCode == 0)
        r.privilegeUsed = -privilegeCode(db, QStringLiteral("CREATE SESSION")).toLongLong();
    r.comment = QStringLiteral("Authenticated by: DATABASE");
    insertRecord(db, session, r);
}

// Turns the logon row into a logoff row in place, filling the logoff time and the I/O counts from
// demo_v$sess_io by the session's sid. Only a row still holding action 100 at entry 1 changes, so
// a session without a logon record, or a second call, updates nothing.
void recordLogoff(Local::SqliteDb &db, const SessionContext &session)
{
    db.prepare(QStringLiteral(
                   "UPDATE \"demo_aud$\" SET \"ACTION#\" = 101, \"LOGOFF$TIME\" = ?1, "
                   "\"LOGOFF$LREAD\" = (SELECT block_gets + consistent_gets FROM "
                   "\"demo_v$sess_io\" WHERE sid = ?2), "
                   "\"LOGOFF$PREAD\" = (SELECT physical_reads FROM \"demo_v$sess_io\" "
                   "WHERE sid = ?2), "
                   "\"LOGOFF$LWRITE\" = (SELECT block_changes FROM \"demo_v$sess_io\" "
                   "WHERE sid = ?2), \"LOGOFF$DEAD\" = 0, sessioncpu = 0 "
                   "WHERE sessionid = ?3 AND entryid = 1 AND \"ACTION#\" = 100"))
        .bind(1, nowJulian())
        .bind(2, session.sid)
        .bind(3, session.audsid)
        .step();
}

// Audits the first kind whose leading words match, provided the trail is in the database and the
// kind's statement option or privilege is set for the user on the side the return code names. A
// statement matching no kind writes nothing.
void recordStatement(Local::SqliteDb &db, const SessionContext &session, const QString &sql,
                     int returnCode)
{
    if (!audited(session))
        return;
    try {
        const QVector<Token> tokens = tokenize(sql);
        for (const StatementKind &kind : statementKinds) {
            const QStringList words = QString::fromLatin1(kind.words).split(QLatin1Char(' '));
            bool matches = true;
            for (int i = 0; i < words.size() && matches; ++i)
                matches = wordAt(tokens, i) == words[i];
            if (!matches)
                continue;
            const QStringList options = {QLatin1String(kind.statementOption),
                                         QLatin1String(kind.privilege)};
            // Once a kind matches, the search ends whether or not a record is written.
            if (!trailInDatabase(db) ||
                optionMode(db, options, session.userName, returnCode).isEmpty())
                return;
            Record r = describe(db, kind, tokens);
            r.returnCode = returnCode;
            // A privilege name missing from the map leaves privilegeUsed null rather than 0.
            if (returnCode == 0) {
                const QVariant code = privilegeCode(db, QLatin1String(kind.privilege));
                if (!code.isNull())
                    r.privilegeUsed = -code.toLongLong();
            }
            insertRecord(db, session, r);
            return;
        }
    } catch (const OracleError &) {
        // Text the tokenizer refused was refused as a statement too; nothing to describe.
    }
}

// Audits reads or deletes of SYS-owned objects, checking the options separately for each named
// object. Any action other than Select reads the del column.
void recordObjectAccess(Local::SqliteDb &db, const SessionContext &session,
                        const QStringList &objects, Action action, int returnCode)
{
    if (!audited(session) || objects.isEmpty() || !trailInDatabase(db))
        return;
    const QString column = action == Select ? QStringLiteral("sel") : QStringLiteral("del");
    for (const QString &object : objects) {
        const QString pair = valueOf(db,
                                     QStringLiteral("SELECT %1 FROM demo_dba_obj_audit_opts "
                                                    "WHERE owner = 'SYS' AND object_name = ?")
                                         .arg(column),
                                     {object})
                                 .toString();
        // The option is a three-character pair such as 'S/A': the first character applies to
        // success and the third to failure. A value of any other length counts as '-', meaning not
        // audited. For example, '-/A' audits only failed accesses.
        const QChar mode = pair.size() == 3 ? pair[returnCode == 0 ? 0 : 2] : QLatin1Char('-');
        if (mode == QLatin1Char('-'))
            continue;
        // By session: one record per object and action for the whole session.
        if (mode == QLatin1Char('S') &&
            !valueOf(db,
                     QStringLiteral("SELECT 1 FROM \"demo_aud$\" WHERE sessionid = ? AND "
                                    "\"ACTION#\" = ? AND \"OBJ$CREATOR\" = 'SYS' AND "
                                    "\"OBJ$NAME\" = ?"),
                     {session.audsid, int(action), object})
                 .isNull())
            continue;
        Record r;
        r.action = action;
        r.returnCode = returnCode;
        r.owner = QStringLiteral("SYS");
        r.objectName = object;
        insertRecord(db, session, r);
    }
}

// Only SYS, or a user holding the given object privilege on SYS.AUD$, passes; anyone else gets
// error 1031.
void checkTrailChange(StatementContext &ctx, const QString &privilege)
{
    if (ctx.session().userName == QLatin1String("SYS"))
        return;
    if (!Security::hasObjectPrivilege(ctx.db(), ctx.session().userName, QStringLiteral("SYS"),
                                      QStringLiteral("AUD$"), privilege))
        throw oraError(1031);
}

} // namespace Oracle::Demo::Audit
