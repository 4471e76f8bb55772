#include "SecurityInternal.h"
#include "SecurityStatements.h"

namespace Oracle::Demo::Security::Internal {

namespace {

const QString kAllPrivileges = QStringLiteral("ALL PRIVILEGES");

// One entry of the list before ON / TO / FROM: a privilege or a role, with its columns.
struct GrantItem
{
    QString name;
    bool quoted = false;
    QStringList columns;
};

QVector<GrantItem> grantItems(Parser &parser, const QString &terminator)
{
    QVector<GrantItem> items;
    do {
        GrantItem item;
        if (parser.peek().type == Token::Type::QuotedIdentifier) {
            item.name = parser.next().value;
            item.quoted = true;
        } else {
            QStringList words;
            while (parser.peek().type == Token::Type::Identifier) {
                const QString word = parser.peek().value;
                // ON ends the list, except as the first word of ON COMMIT REFRESH.
                const bool onCommit =
                    words.isEmpty() && parser.peekWord(QStringLiteral("COMMIT"), 1);
                if ((word == QLatin1String("ON") && !onCommit) || word == terminator)
                    break;
                words << word;
                parser.next();
            }
            item.name = words.join(QLatin1Char(' '));
        }
        if (item.name.isEmpty())
            raise(990, QStringLiteral("missing or invalid privilege"));
        if (item.name == QLatin1String("ALL"))
            item.name = kAllPrivileges;
        if (parser.acceptSymbol(QLatin1Char('('))) {
            do {
                item.columns << parser.name(931, QStringLiteral("missing identifier"));
            } while (parser.acceptSymbol(QLatin1Char(',')));
            parser.expectSymbol(QLatin1Char(')'), 907,
                                QStringLiteral("missing right parenthesis"));
        }
        items << item;
    } while (parser.acceptSymbol(QLatin1Char(',')));
    return items;
}

QStringList grantees(Parser &parser)
{
    QStringList names;
    do {
        names << parser.name(987, QStringLiteral("missing or invalid username(s)"));
    } while (parser.acceptSymbol(QLatin1Char(',')));
    return names;
}

void requireGrantees(Local::SqliteDb &db, const QStringList &names)
{
    for (const QString &name : names) {
        if (!granteeExists(db, name))
            raise(1917, QStringLiteral("user or role '%1' does not exist").arg(name));
    }
}

bool isRoleLike(Local::SqliteDb &db, const QString &grantee)
{
    return grantee == QLatin1String("PUBLIC") || roleExists(db, grantee);
}

// ---- system privileges and roles

struct SystemItem
{
    enum class Kind { Privilege, Role, AllPrivileges } kind;
    QString name;
};

QVector<SystemItem> systemItems(Local::SqliteDb &db, const QVector<GrantItem> &items)
{
    QVector<SystemItem> result;
    for (const GrantItem &item : items) {
        if (!item.columns.isEmpty())
            raise(969, QStringLiteral("missing ON keyword"));
        if (!item.quoted && item.name == kAllPrivileges) {
            result.append({SystemItem::Kind::AllPrivileges, item.name});
        } else if (!item.quoted &&
                   exists(db,
                          QStringLiteral("SELECT 1 FROM demo_system_privilege_map WHERE name = ?"),
                          {item.name})) {
            result.append({SystemItem::Kind::Privilege, item.name});
        } else if (item.quoted || !item.name.contains(QLatin1Char(' '))) {
            if (!roleExists(db, item.name))
                raise(1919, QStringLiteral("role '%1' does not exist").arg(item.name));
            result.append({SystemItem::Kind::Role, item.name});
        } else {
            raise(990, QStringLiteral("missing or invalid privilege"));
        }
    }
    return result;
}

bool isPasswordFilePrivilege(const QString &privilege)
{
    return privilege == QLatin1String("SYSDBA") || privilege == QLatin1String("SYSOPER");
}

void requirePrivilegeAdmin(const Context &context, const QString &privilege)
{
    if (isPasswordFilePrivilege(privilege)) {
        if (context.currentUser != QLatin1String("SYS"))
            raise(1031, QStringLiteral("insufficient privileges"));
        return;
    }
    if (!context.has(QStringLiteral("GRANT ANY PRIVILEGE")) &&
        !holdsSystemPrivilege(context.db, context.currentUser, privilege, true))
        raise(1031, QStringLiteral("insufficient privileges"));
}

void requireRoleAdmin(const Context &context, const QString &role)
{
    if (!context.has(QStringLiteral("GRANT ANY ROLE")) && !context.holdsAdminOption(role))
        raise(1932, QStringLiteral("ADMIN option not granted for role '%1'").arg(role));
}

// The right the current user needs to grant or revoke one item of a system grant.
void requireRightToGrant(const Context &context, const SystemItem &item)
{
    if (item.kind == SystemItem::Kind::Role)
        requireRoleAdmin(context, item.name);
    else if (item.kind == SystemItem::Kind::Privilege)
        requirePrivilegeAdmin(context, item.name);
    else
        context.require(QStringLiteral("GRANT ANY PRIVILEGE"));
}

QStringList grantablePrivileges(Local::SqliteDb &db)
{
    return column(db, QStringLiteral("SELECT name FROM demo_system_privilege_map"
                                     " WHERE name NOT IN ('SYSDBA', 'SYSOPER')"
                                     " AND property = 0 ORDER BY privilege DESC"));
}

void grantSystemPrivilege(Local::SqliteDb &db, const QString &privilege, const QString &grantee,
                          bool adminOption)
{
    if (isPasswordFilePrivilege(privilege)) {
        if (isRoleLike(db, grantee))
            raise(1931, QStringLiteral("cannot grant %1 to a role").arg(privilege));
        const QString column = privilege.toLower();
        run(db,
            QStringLiteral("INSERT OR IGNORE INTO demo_x_pwfile_users(username, sysdba, sysoper)"
                           " VALUES (?, 'FALSE', 'FALSE')"),
            {grantee});
        run(db,
            QStringLiteral("UPDATE demo_x_pwfile_users SET %1 = 'TRUE' WHERE username = ?")
                .arg(column),
            {grantee});
        return;
    }
    if (privilege == QLatin1String("UNLIMITED TABLESPACE") && isRoleLike(db, grantee))
        raise(1931, QStringLiteral("cannot grant UNLIMITED TABLESPACE to a role"));
    if (exists(
            db,
            QStringLiteral("SELECT 1 FROM demo_dba_sys_privs WHERE grantee = ? AND privilege = ?"),
            {grantee, privilege})) {
        if (adminOption)
            run(db,
                QStringLiteral("UPDATE demo_dba_sys_privs SET admin_option = 'YES'"
                               " WHERE grantee = ? AND privilege = ?"),
                {grantee, privilege});
        return;
    }
    run(db,
        QStringLiteral("INSERT INTO demo_dba_sys_privs(grantee, privilege, admin_option, common,"
                       " inherited) VALUES (?, ?, ?, 'NO', 'NO')"),
        {grantee, privilege, adminOption ? QStringLiteral("YES") : QStringLiteral("NO")});
}

// Returns whether the grantee had the privilege.
bool revokeSystemPrivilege(Local::SqliteDb &db, const QString &privilege, const QString &grantee)
{
    if (isPasswordFilePrivilege(privilege)) {
        const QString column = privilege.toLower();
        if (!exists(db,
                    QStringLiteral("SELECT 1 FROM demo_x_pwfile_users WHERE username = ?"
                                   " AND %1 = 'TRUE'")
                        .arg(column),
                    {grantee}))
            return false;
        run(db,
            QStringLiteral("UPDATE demo_x_pwfile_users SET %1 = 'FALSE' WHERE username = ?")
                .arg(column),
            {grantee});
        run(db, QStringLiteral("DELETE FROM demo_x_pwfile_users WHERE sysdba = 'FALSE'"
                               " AND sysoper = 'FALSE'"));
        return true;
    }
    run(db, QStringLiteral("DELETE FROM demo_dba_sys_privs WHERE grantee = ? AND privilege = ?"),
        {grantee, privilege});
    return value(db, QStringLiteral("SELECT changes()")).toLongLong() > 0;
}

// RESOURCE (up to 11g) and DBA bring UNLIMITED TABLESPACE to a user with them, and take it
// away again when they go.
bool impliesUnlimitedTablespace(Local::SqliteDb &db, const QString &role)
{
    return role == QLatin1String("DBA") ||
           (role == QLatin1String("RESOURCE") && releaseLevel(db) < 120);
}

// Whether granting the role to the grantee would close a circle of roles.
bool wouldCircle(Local::SqliteDb &db, const QString &role, const QString &grantee)
{
    if (role == grantee)
        return true;
    return exists(db,
                  QStringLiteral("WITH RECURSIVE held(role) AS ("
                                 " SELECT granted_role FROM demo_dba_role_privs WHERE grantee = ?1"
                                 " UNION SELECT p.granted_role FROM demo_dba_role_privs p"
                                 " JOIN held h ON p.grantee = h.role)"
                                 " SELECT 1 FROM held WHERE role = ?2"),
                  {role, grantee});
}

void grantRole(Local::SqliteDb &db, const QString &role, const QString &grantee, bool adminOption)
{
    const QString authentication =
        value(db, QStringLiteral("SELECT password_required FROM demo_dba_roles WHERE role = ?"),
              {role})
            .toString();
    if (authentication == QLatin1String("GLOBAL"))
        raise(28021, QStringLiteral("cannot grant global roles"));
    if (wouldCircle(db, role, grantee))
        raise(1934, QStringLiteral("circular role grant detected"));
    if (exists(db,
               QStringLiteral("SELECT 1 FROM demo_dba_role_privs WHERE grantee = ?"
                              " AND granted_role = ?"),
               {grantee, role})) {
        if (adminOption)
            run(db,
                QStringLiteral("UPDATE demo_dba_role_privs SET admin_option = 'YES'"
                               " WHERE grantee = ? AND granted_role = ?"),
                {grantee, role});
        return;
    }
    const bool user = userExists(db, grantee);
    const QString mode =
        value(db, QStringLiteral("SELECT mode FROM demo_x_default_roles WHERE username = ?"),
              {grantee})
            .toString();
    const bool isDefault = !user || mode.isEmpty() || mode == QLatin1String("ALL");
    run(db,
        QStringLiteral("INSERT INTO demo_dba_role_privs(grantee, granted_role, admin_option,"
                       " delegate_option, default_role, common, inherited)"
                       " VALUES (?, ?, ?, 'NO', ?, 'NO', 'NO')"),
        {grantee, role, adminOption ? QStringLiteral("YES") : QStringLiteral("NO"),
         isDefault ? QStringLiteral("YES") : QStringLiteral("NO")});
    if (user && impliesUnlimitedTablespace(db, role))
        grantSystemPrivilege(db, QStringLiteral("UNLIMITED TABLESPACE"), grantee, false);
}

void revokeRole(Local::SqliteDb &db, const QString &role, const QString &grantee)
{
    run(db,
        QStringLiteral("DELETE FROM demo_dba_role_privs WHERE grantee = ? AND granted_role = ?"),
        {grantee, role});
    if (value(db, QStringLiteral("SELECT changes()")).toLongLong() == 0)
        raise(1951, QStringLiteral("ROLE '%1' not granted to '%2'").arg(role, grantee));
    if (userExists(db, grantee) && impliesUnlimitedTablespace(db, role))
        revokeSystemPrivilege(db, QStringLiteral("UNLIMITED TABLESPACE"), grantee);
}

// GRANT ... TO user IDENTIFIED BY password sets the password, creating the user if need be.
void identifyGrantees(const Context &context, const QStringList &names,
                      const QStringList &passwords)
{
    if (passwords.size() != names.size())
        raise(988, QStringLiteral("missing or invalid password(s)"));
    for (int i = 0; i < names.size(); ++i) {
        if (roleExists(context.db, names[i]) || names[i] == QLatin1String("PUBLIC"))
            raise(1920, QStringLiteral("user name '%1' conflicts with another user or role name")
                            .arg(names[i]));
        if (!userExists(context.db, names[i])) {
            context.require(QStringLiteral("CREATE USER"));
            insertUser(context, names[i], passwords[i]);
        } else {
            if (names[i] != context.currentUser)
                context.require(QStringLiteral("ALTER USER"));
            changeUserPassword(context.db, names[i], passwords[i]);
        }
    }
}

void grantSystem(const Context &context, Parser &parser, const QVector<GrantItem> &items)
{
    Local::SqliteDb &db = context.db;
    const QStringList names = grantees(parser);
    QStringList passwords;
    if (parser.acceptWord(QStringLiteral("IDENTIFIED"))) {
        parser.expectWord(QStringLiteral("BY"));
        do {
            passwords << parser.password();
        } while (parser.acceptSymbol(QLatin1Char(',')));
    }
    bool adminOption = false;
    if (parser.acceptWord(QStringLiteral("WITH"))) {
        parser.expectWord(QStringLiteral("ADMIN"));
        parser.expectWord(QStringLiteral("OPTION"));
        adminOption = true;
    }
    parser.expectEnd();
    const QVector<SystemItem> resolved = systemItems(db, items);
    if (!passwords.isEmpty())
        identifyGrantees(context, names, passwords);
    requireGrantees(db, names);
    for (const SystemItem &item : resolved) {
        requireRightToGrant(context, item);
        for (const QString &grantee : names) {
            if (item.kind == SystemItem::Kind::Role) {
                grantRole(db, item.name, grantee, adminOption);
            } else if (item.kind == SystemItem::Kind::Privilege) {
                grantSystemPrivilege(db, item.name, grantee, adminOption);
            } else {
                for (const QString &privilege : grantablePrivileges(db)) {
                    if (privilege == QLatin1String("UNLIMITED TABLESPACE") &&
                        isRoleLike(db, grantee))
                        continue;
                    grantSystemPrivilege(db, privilege, grantee, adminOption);
                }
            }
        }
    }
}

void revokeSystem(const Context &context, Parser &parser, const QVector<GrantItem> &items)
{
    Local::SqliteDb &db = context.db;
    const QStringList names = grantees(parser);
    parser.expectEnd();
    const QVector<SystemItem> resolved = systemItems(db, items);
    requireGrantees(db, names);
    for (const SystemItem &item : resolved) {
        requireRightToGrant(context, item);
        for (const QString &grantee : names) {
            if (item.kind == SystemItem::Kind::Role) {
                revokeRole(db, item.name, grantee);
                continue;
            }
            bool revoked = false;
            if (item.kind == SystemItem::Kind::Privilege) {
                revoked = revokeSystemPrivilege(db, item.name, grantee);
            } else {
                run(db, QStringLiteral("DELETE FROM demo_dba_sys_privs WHERE grantee = ?"),
                    {grantee});
                revoked = value(db, QStringLiteral("SELECT changes()")).toLongLong() > 0;
            }
            if (!revoked)
                raise(1952, QStringLiteral("system privileges not granted to '%1'").arg(grantee));
        }
    }
}

// ---- object privileges

struct ObjectRef
{
    QString owner;
    QString name;
    QString type;
};

const QString kGrantableTypes = QStringLiteral(
    "'TABLE', 'VIEW', 'SEQUENCE', 'PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE',"
    " 'MATERIALIZED VIEW', 'DIRECTORY', 'JAVA SOURCE', 'JAVA RESOURCE', 'JAVA CLASS',"
    " 'LIBRARY', 'OPERATOR', 'INDEXTYPE'");

QString objectType(Local::SqliteDb &db, const QString &owner, const QString &name)
{
    return value(db,
                 QStringLiteral("SELECT object_type FROM demo_dba_objects WHERE owner = ?"
                                " AND object_name = ? AND object_type IN (%1)")
                     .arg(kGrantableTypes),
                 {owner, name})
        .toString();
}

ObjectRef objectRef(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString missing = QStringLiteral("missing identifier");
    ObjectRef ref;
    const bool nameFollows = parser.peek(1).type == Token::Type::Identifier ||
                             parser.peek(1).type == Token::Type::QuotedIdentifier;
    if (parser.peekWord(QStringLiteral("DIRECTORY")) && nameFollows) {
        parser.next();
        ref = {QStringLiteral("SYS"), parser.name(931, missing), QString()};
        if (exists(db,
                   QStringLiteral("SELECT 1 FROM demo_dba_objects WHERE owner = 'SYS'"
                                  " AND object_name = ? AND object_type = 'DIRECTORY'"),
                   {ref.name}))
            ref.type = QStringLiteral("DIRECTORY");
    } else {
        if (parser.peekWord(QStringLiteral("JAVA")) &&
            (parser.peekWord(QStringLiteral("SOURCE"), 1) ||
             parser.peekWord(QStringLiteral("RESOURCE"), 1))) {
            parser.next();
            parser.next();
        }
        const QString first = parser.name(903, QStringLiteral("invalid table name"));
        if (parser.acceptSymbol(QLatin1Char('.'))) {
            ref = {first, parser.name(903, QStringLiteral("invalid table name")), QString()};
            ref.type = objectType(db, ref.owner, ref.name);
        } else {
            ref = {context.currentUser, first, QString()};
            ref.type = objectType(db, ref.owner, ref.name);
            // A name of another schema comes through a private or a public synonym.
            for (const QString &synonymOwner : {context.currentUser, QStringLiteral("PUBLIC")}) {
                if (!ref.type.isEmpty())
                    break;
                Local::Statement synonym = db.prepare(QStringLiteral(
                    "SELECT table_owner, table_name FROM demo_x_synonyms WHERE owner = ?"
                    " AND synonym_name = ?"));
                synonym.bind(1, synonymOwner).bind(2, first);
                if (synonym.step()) {
                    ref.owner = synonym.textValue(0);
                    ref.name = synonym.textValue(1);
                    ref.type = objectType(db, ref.owner, ref.name);
                }
            }
        }
        // The fixed views themselves are not objects one can grant on; their V_$ views are.
        if (context.currentUser == QLatin1String("SYS") && first.startsWith(QLatin1String("V$")) &&
            ref.owner == QLatin1String("SYS"))
            raise(2030, QStringLiteral("can only select from fixed tables/views"));
    }
    if (ref.type.isEmpty())
        raise(942, QStringLiteral("table or view does not exist"));
    return ref;
}

const QStringList kObjectPrivileges = {
    QStringLiteral("ALTER"),         QStringLiteral("DELETE"),
    QStringLiteral("EXECUTE"),       QStringLiteral("INDEX"),
    QStringLiteral("INSERT"),        QStringLiteral("REFERENCES"),
    QStringLiteral("SELECT"),        QStringLiteral("UPDATE"),
    QStringLiteral("READ"),          QStringLiteral("WRITE"),
    QStringLiteral("DEBUG"),         QStringLiteral("FLASHBACK"),
    QStringLiteral("UNDER"),         QStringLiteral("ON COMMIT REFRESH"),
    QStringLiteral("QUERY REWRITE"), QStringLiteral("MERGE VIEW"),
};

QStringList privilegesFor(const QString &type, int release)
{
    QStringList table = {QStringLiteral("ALTER"),         QStringLiteral("DELETE"),
                         QStringLiteral("INDEX"),         QStringLiteral("INSERT"),
                         QStringLiteral("REFERENCES"),    QStringLiteral("SELECT"),
                         QStringLiteral("UPDATE"),        QStringLiteral("ON COMMIT REFRESH"),
                         QStringLiteral("QUERY REWRITE"), QStringLiteral("DEBUG"),
                         QStringLiteral("FLASHBACK")};
    if (release >= 121)
        table << QStringLiteral("READ");
    if (type == QLatin1String("TABLE") || type == QLatin1String("MATERIALIZED VIEW"))
        return table;
    if (type == QLatin1String("VIEW")) {
        QStringList view = table;
        view.removeAll(QStringLiteral("ALTER"));
        view.removeAll(QStringLiteral("INDEX"));
        view << QStringLiteral("UNDER");
        if (release >= 112)
            view << QStringLiteral("MERGE VIEW");
        return view;
    }
    if (type == QLatin1String("SEQUENCE"))
        return {QStringLiteral("ALTER"), QStringLiteral("SELECT")};
    if (type == QLatin1String("DIRECTORY")) {
        QStringList directory = {QStringLiteral("READ"), QStringLiteral("WRITE")};
        if (release >= 112)
            directory << QStringLiteral("EXECUTE");
        return directory;
    }
    if (type == QLatin1String("TYPE"))
        return {QStringLiteral("EXECUTE"), QStringLiteral("DEBUG"), QStringLiteral("UNDER")};
    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") ||
        type == QLatin1String("PACKAGE"))
        return {QStringLiteral("EXECUTE"), QStringLiteral("DEBUG")};
    return {QStringLiteral("EXECUTE")};
}

[[noreturn]] void wrongPrivilegeFor(const QString &privilege, const QString &type)
{
    if (type == QLatin1String("TABLE") && privilege == QLatin1String("EXECUTE"))
        raise(2224, QStringLiteral("EXECUTE privilege not allowed for tables"));
    if (type == QLatin1String("VIEW"))
        raise(2204, QStringLiteral("ALTER, INDEX and EXECUTE not allowed for views"));
    if (type == QLatin1String("SEQUENCE"))
        raise(2205, QStringLiteral("only SELECT and ALTER privileges are valid for sequences"));
    if (type == QLatin1String("DIRECTORY"))
        raise(22928, QStringLiteral("invalid privilege on directories"));
    if (type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") ||
        type == QLatin1String("PACKAGE"))
        raise(2225, QStringLiteral("only EXECUTE and DEBUG privileges are valid for procedures"));
    raise(990, QStringLiteral("missing or invalid privilege"));
}

// Checks the named privileges against the object; ALL becomes every one the object takes.
QVector<GrantItem> objectItems(Local::SqliteDb &db, const QVector<GrantItem> &items,
                               const ObjectRef &object)
{
    const QStringList valid = privilegesFor(object.type, releaseLevel(db));
    QVector<GrantItem> result;
    for (const GrantItem &item : items) {
        if (item.name == kAllPrivileges && !item.quoted) {
            for (const QString &privilege : valid)
                result.append({privilege, false, {}});
            continue;
        }
        if (item.quoted || !kObjectPrivileges.contains(item.name))
            raise(990, QStringLiteral("missing or invalid privilege"));
        if (!valid.contains(item.name))
            wrongPrivilegeFor(item.name, object.type);
        result << item;
    }
    return result;
}

bool canSee(const Context &context, const ObjectRef &object)
{
    QStringList holders = enabledRoles(context.db, context.currentUser);
    holders << context.currentUser << QStringLiteral("PUBLIC");
    for (const QString &holder : std::as_const(holders)) {
        if (exists(context.db,
                   QStringLiteral("SELECT 1 FROM demo_dba_tab_privs WHERE grantee = ?1"
                                  " AND owner = ?2 AND table_name = ?3 UNION ALL"
                                  " SELECT 1 FROM demo_dba_col_privs WHERE grantee = ?1"
                                  " AND owner = ?2 AND table_name = ?3"),
                   {holder, object.owner, object.name}))
            return true;
    }
    for (const QString &privilege : privilegesFor(object.type, releaseLevel(context.db))) {
        if (hasObjectPrivilege(context.db, context.currentUser, object.owner, object.name,
                               privilege))
            return true;
    }
    return false;
}

// Who the grant is recorded from: the owner, a holder of the grant option, or, for a user
// with GRANT ANY OBJECT PRIVILEGE, the owner on that user's behalf.
QString grantorFor(const Context &context, const ObjectRef &object, const GrantItem &item)
{
    if (object.owner == context.currentUser)
        return context.currentUser;
    bool holdsOption = exists(context.db,
                              QStringLiteral("SELECT 1 FROM demo_dba_tab_privs WHERE grantee = ?"
                                             " AND owner = ? AND table_name = ? AND privilege = ?"
                                             " AND grantable = 'YES'"),
                              {context.currentUser, object.owner, object.name, item.name});
    if (!holdsOption && !item.columns.isEmpty()) {
        holdsOption = true;
        for (const QString &column : item.columns) {
            holdsOption =
                holdsOption &&
                exists(context.db,
                       QStringLiteral("SELECT 1 FROM demo_dba_col_privs WHERE grantee = ?"
                                      " AND owner = ? AND table_name = ? AND column_name = ?"
                                      " AND privilege = ? AND grantable = 'YES'"),
                       {context.currentUser, object.owner, object.name, column, item.name});
        }
    }
    if (holdsOption)
        return context.currentUser;
    if (context.has(QStringLiteral("GRANT ANY OBJECT PRIVILEGE")))
        return object.owner;
    if (canSee(context, object))
        raise(1031, QStringLiteral("insufficient privileges"));
    raise(942, QStringLiteral("table or view does not exist"));
}

void checkColumns(Local::SqliteDb &db, const ObjectRef &object, const GrantItem &item)
{
    if (item.columns.isEmpty())
        return;
    const bool columnPrivilege = item.name == QLatin1String("INSERT") ||
                                 item.name == QLatin1String("UPDATE") ||
                                 item.name == QLatin1String("REFERENCES");
    const bool relation = object.type == QLatin1String("TABLE") ||
                          object.type == QLatin1String("VIEW") ||
                          object.type == QLatin1String("MATERIALIZED VIEW");
    if (!columnPrivilege || !relation)
        raise(969, QStringLiteral("missing ON keyword"));
    for (const QString &column : item.columns) {
        if (!exists(db,
                    QStringLiteral("SELECT 1 FROM demo_dba_tab_columns WHERE owner = ?"
                                   " AND table_name = ? AND column_name = ?"),
                    {object.owner, object.name, column}))
            raise(904, QStringLiteral("\"%1\": invalid identifier").arg(column));
    }
}

void touchObject(Local::SqliteDb &db, const ObjectRef &object)
{
    run(db,
        QStringLiteral("UPDATE demo_dba_objects SET last_ddl_time = julianday('now','localtime')"
                       " WHERE owner = ? AND object_name = ? AND object_type = ?"),
        {object.owner, object.name, object.type});
}

void writeObjectGrant(Local::SqliteDb &db, const ObjectRef &object, const GrantItem &item,
                      const QString &grantee, const QString &grantor, bool grantable,
                      bool hierarchy)
{
    const QString yesGrantable = grantable ? QStringLiteral("YES") : QStringLiteral("NO");
    if (item.columns.isEmpty()) {
        const QVariantList key{grantee, object.owner, object.name, grantor, item.name};
        if (exists(
                db,
                QStringLiteral("SELECT 1 FROM demo_dba_tab_privs WHERE grantee = ? AND owner = ?"
                               " AND table_name = ? AND grantor = ? AND privilege = ?"),
                key)) {
            run(db,
                QStringLiteral("UPDATE demo_dba_tab_privs SET"
                               " grantable = CASE WHEN ?6 THEN 'YES' ELSE grantable END,"
                               " hierarchy = CASE WHEN ?7 THEN 'YES' ELSE hierarchy END"
                               " WHERE grantee = ?1 AND owner = ?2 AND table_name = ?3"
                               " AND grantor = ?4 AND privilege = ?5"),
                QVariantList(key) << int(grantable) << int(hierarchy));
            return;
        }
        run(db,
            QStringLiteral("INSERT INTO demo_dba_tab_privs(grantee, owner, table_name, grantor,"
                           " privilege, grantable, hierarchy, common, type, inherited)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, 'NO', ?, 'NO')"),
            QVariantList(key) << yesGrantable
                              << (hierarchy ? QStringLiteral("YES") : QStringLiteral("NO"))
                              << object.type);
        return;
    }
    for (const QString &column : item.columns) {
        const QVariantList key{grantee, object.owner, object.name, column, grantor, item.name};
        if (exists(
                db,
                QStringLiteral("SELECT 1 FROM demo_dba_col_privs WHERE grantee = ? AND owner = ?"
                               " AND table_name = ? AND column_name = ? AND grantor = ?"
                               " AND privilege = ?"),
                key)) {
            if (grantable)
                run(db,
                    QStringLiteral("UPDATE demo_dba_col_privs SET grantable = 'YES'"
                                   " WHERE grantee = ? AND owner = ? AND table_name = ?"
                                   " AND column_name = ? AND grantor = ? AND privilege = ?"),
                    key);
            continue;
        }
        run(db,
            QStringLiteral("INSERT INTO demo_dba_col_privs(grantee, owner, table_name,"
                           " column_name, grantor, privilege, grantable, common, inherited)"
                           " VALUES (?, ?, ?, ?, ?, ?, ?, 'NO', 'NO')"),
            QVariantList(key) << yesGrantable);
    }
}

void grantObject(const Context &context, Parser &parser, const QVector<GrantItem> &items)
{
    Local::SqliteDb &db = context.db;
    const ObjectRef object = objectRef(context, parser);
    parser.expectWord(QStringLiteral("TO"));
    const QStringList names = grantees(parser);
    bool grantable = false;
    bool hierarchy = false;
    while (parser.acceptWord(QStringLiteral("WITH"))) {
        if (parser.acceptWord(QStringLiteral("GRANT")))
            grantable = true;
        else if (parser.acceptWord(QStringLiteral("HIERARCHY")))
            hierarchy = true;
        else
            raise(993, QStringLiteral("missing GRANT keyword"));
        parser.expectWord(QStringLiteral("OPTION"));
    }
    parser.expectEnd();
    const QVector<GrantItem> privileges = objectItems(db, items, object);
    requireGrantees(db, names);
    for (const QString &grantee : names) {
        if (grantee == context.currentUser)
            raise(1749, QStringLiteral("you may not GRANT/REVOKE privileges to/from yourself"));
        if (grantable && roleExists(db, grantee))
            raise(1926, QStringLiteral("cannot GRANT to a role WITH GRANT OPTION"));
    }
    for (const GrantItem &item : privileges) {
        checkColumns(db, object, item);
        const QString grantor = grantorFor(context, object, item);
        for (const QString &grantee : names)
            writeObjectGrant(db, object, item, grantee, grantor, grantable,
                             hierarchy && item.name == QLatin1String("SELECT"));
    }
    touchObject(db, object);
}

// Grants the grantee made with a grant option it no longer has go with it.
void revokeCascade(Local::SqliteDb &db, const ObjectRef &object, const QString &privilege,
                   const QString &grantee, int depth = 0)
{
    if (depth > 32)
        return;
    const QVariantList key{grantee, object.owner, object.name, privilege};
    if (exists(db,
               QStringLiteral("SELECT 1 FROM demo_dba_tab_privs WHERE grantee = ?1 AND owner = ?2"
                              " AND table_name = ?3 AND privilege = ?4 AND grantable = 'YES'"
                              " UNION ALL SELECT 1 FROM demo_dba_col_privs WHERE grantee = ?1"
                              " AND owner = ?2 AND table_name = ?3 AND privilege = ?4"
                              " AND grantable = 'YES'"),
               key))
        return;
    const QStringList downstream = column(
        db,
        QStringLiteral("SELECT grantee FROM demo_dba_tab_privs WHERE grantor = ?1 AND owner = ?2"
                       " AND table_name = ?3 AND privilege = ?4 UNION"
                       " SELECT grantee FROM demo_dba_col_privs WHERE grantor = ?1 AND owner = ?2"
                       " AND table_name = ?3 AND privilege = ?4"),
        key);
    run(db,
        QStringLiteral("DELETE FROM demo_dba_tab_privs WHERE grantor = ? AND owner = ?"
                       " AND table_name = ? AND privilege = ?"),
        key);
    run(db,
        QStringLiteral("DELETE FROM demo_dba_col_privs WHERE grantor = ? AND owner = ?"
                       " AND table_name = ? AND privilege = ?"),
        key);
    for (const QString &next : downstream)
        revokeCascade(db, object, privilege, next, depth + 1);
}

void revokeObject(const Context &context, Parser &parser, const QVector<GrantItem> &items)
{
    Local::SqliteDb &db = context.db;
    const ObjectRef object = objectRef(context, parser);
    parser.expectWord(QStringLiteral("FROM"));
    const QStringList names = grantees(parser);
    if (parser.acceptWord(QStringLiteral("CASCADE")))
        parser.expectWord(QStringLiteral("CONSTRAINTS"));
    else
        parser.acceptWord(QStringLiteral("FORCE"));
    parser.expectEnd();
    for (const GrantItem &item : items) {
        if (!item.columns.isEmpty())
            raise(1750, QStringLiteral("UPDATE/REFERENCES may only be REVOKEd from the whole"
                                       " table, not by column"));
    }
    const QVector<GrantItem> privileges = objectItems(db, items, object);
    requireGrantees(db, names);
    QStringList grantors{context.currentUser};
    if (object.owner != context.currentUser &&
        context.has(QStringLiteral("GRANT ANY OBJECT PRIVILEGE")))
        grantors << object.owner;
    const bool all = items.size() == 1 && items.first().name == kAllPrivileges;
    for (const QString &grantee : names) {
        if (grantee == context.currentUser)
            raise(1749, QStringLiteral("you may not GRANT/REVOKE privileges to/from yourself"));
        int revoked = 0;
        for (const GrantItem &item : privileges) {
            int rows = 0;
            for (const QString &grantor : std::as_const(grantors)) {
                for (const char *table : {"demo_dba_tab_privs", "demo_dba_col_privs"}) {
                    run(db,
                        QStringLiteral("DELETE FROM %1 WHERE grantee = ? AND owner = ?"
                                       " AND table_name = ? AND grantor = ? AND privilege = ?")
                            .arg(QLatin1String(table)),
                        {grantee, object.owner, object.name, grantor, item.name});
                    rows += value(db, QStringLiteral("SELECT changes()")).toInt();
                }
            }
            if (rows == 0 && !all)
                raise(1927, QStringLiteral("cannot REVOKE privileges you did not grant"));
            if (rows > 0)
                revokeCascade(db, object, item.name, grantee);
            revoked += rows;
        }
        if (revoked == 0)
            raise(1927, QStringLiteral("cannot REVOKE privileges you did not grant"));
    }
    touchObject(db, object);
}

} // namespace

void grant(const Context &context, Parser &parser)
{
    const QVector<GrantItem> items = grantItems(parser, QStringLiteral("TO"));
    if (parser.acceptWord(QStringLiteral("ON"))) {
        grantObject(context, parser, items);
        return;
    }
    parser.expectWord(QStringLiteral("TO"));
    grantSystem(context, parser, items);
}

void revoke(const Context &context, Parser &parser)
{
    const QVector<GrantItem> items = grantItems(parser, QStringLiteral("FROM"));
    if (parser.acceptWord(QStringLiteral("ON"))) {
        revokeObject(context, parser, items);
        return;
    }
    parser.expectWord(QStringLiteral("FROM"));
    revokeSystem(context, parser, items);
}

} // namespace Oracle::Demo::Security::Internal
