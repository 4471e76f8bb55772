#include "SecurityInternal.h"
#include "SecurityStatements.h"

#include <QMap>

namespace Oracle::Demo::Security::Internal {

namespace {

const QString kMissingName = QStringLiteral("missing user or role name");

struct Authentication
{
    enum class Kind { Password, External, Global, None };
    Kind kind = Kind::Password;
    QString password;
    // IDENTIFIED BY VALUES: a stored verifier put back as it was read from SYS.USER$.
    std::optional<QString> verifier;
    QVariant externalName;
};

struct DefaultRoles
{
    enum class Mode { All, AllExcept, None, List };
    Mode mode = Mode::All;
    QStringList roles;
};

struct Quota
{
    QString tablespace;
    double bytes = 0; // -1 for UNLIMITED
};

// Everything CREATE USER and ALTER USER may say after the user's name.
struct UserClauses
{
    std::optional<Authentication> authentication;
    std::optional<QString> oldPassword; // IDENTIFIED BY ... REPLACE old
    std::optional<QString> defaultTablespace;
    std::optional<QString> temporaryTablespace;
    std::optional<QString> profile;
    QVector<Quota> quotas;
    bool expirePassword = false;
    std::optional<bool> lockAccount;
    std::optional<DefaultRoles> defaultRoles;
    bool enableEditions = false;
    int count = 0;

    bool onlyPassword() const
    {
        return count == 1 && authentication &&
               authentication->kind == Authentication::Kind::Password;
    }
};

QString tablespaceName(Parser &parser)
{
    return parser.name(959, QStringLiteral("tablespace '' does not exist"));
}

QStringList roleList(Parser &parser)
{
    QStringList roles;
    do {
        roles << parser.name(1919, QStringLiteral("role '' does not exist"));
    } while (parser.acceptSymbol(QLatin1Char(',')));
    return roles;
}

Authentication authentication(Parser &parser, UserClauses *clauses)
{
    Authentication result;
    if (parser.acceptWord(QStringLiteral("BY"))) {
        if (clauses && parser.acceptWord(QStringLiteral("VALUES"))) {
            if (parser.peek().type != Token::Type::String)
                raise(922, QStringLiteral("missing or invalid option"));
            result.verifier = parser.next().value;
            return result;
        }
        result.password = parser.password();
        if (clauses && parser.acceptWord(QStringLiteral("REPLACE")))
            clauses->oldPassword = parser.password();
    } else if (parser.acceptWord(QStringLiteral("EXTERNALLY"))) {
        result.kind = Authentication::Kind::External;
    } else if (parser.acceptWord(QStringLiteral("GLOBALLY"))) {
        result.kind = Authentication::Kind::Global;
    } else {
        raise(922, QStringLiteral("missing or invalid option"));
    }
    if (result.kind != Authentication::Kind::Password && parser.acceptWord(QStringLiteral("AS"))) {
        if (parser.peek().type != Token::Type::String)
            raise(922, QStringLiteral("missing or invalid option"));
        result.externalName = parser.next().value;
    }
    return result;
}

DefaultRoles defaultRoles(Parser &parser)
{
    DefaultRoles result;
    if (parser.acceptWord(QStringLiteral("ALL"))) {
        if (parser.acceptWord(QStringLiteral("EXCEPT"))) {
            result.mode = DefaultRoles::Mode::AllExcept;
            result.roles = roleList(parser);
        }
    } else if (parser.acceptWord(QStringLiteral("NONE"))) {
        result.mode = DefaultRoles::Mode::None;
    } else {
        result.mode = DefaultRoles::Mode::List;
        result.roles = roleList(parser);
    }
    return result;
}

UserClauses userClauses(const Context &context, Parser &parser, bool creating)
{
    UserClauses clauses;
    const int release = releaseLevel(context.db);
    auto invalid = [] { raise(922, QStringLiteral("missing or invalid option")); };
    while (!parser.atEnd()) {
        ++clauses.count;
        if (parser.acceptWord(QStringLiteral("IDENTIFIED"))) {
            clauses.authentication = authentication(parser, creating ? nullptr : &clauses);
        } else if (parser.peekWord(QStringLiteral("NO")) &&
                   parser.peekWord(QStringLiteral("AUTHENTICATION"), 1) && release >= 180) {
            parser.next();
            parser.next();
            clauses.authentication = Authentication{Authentication::Kind::None, {}, {}, {}};
        } else if (parser.acceptWord(QStringLiteral("DEFAULT"))) {
            if (parser.acceptWord(QStringLiteral("TABLESPACE")))
                clauses.defaultTablespace = tablespaceName(parser);
            else if (!creating && parser.acceptWord(QStringLiteral("ROLE")))
                clauses.defaultRoles = defaultRoles(parser);
            else
                invalid();
        } else if (parser.acceptWord(QStringLiteral("TEMPORARY"))) {
            parser.expectWord(QStringLiteral("TABLESPACE"));
            clauses.temporaryTablespace = tablespaceName(parser);
        } else if (parser.acceptWord(QStringLiteral("QUOTA"))) {
            Quota quota;
            quota.bytes = parser.acceptWord(QStringLiteral("UNLIMITED")) ? -1 : parser.size();
            parser.expectWord(QStringLiteral("ON"));
            quota.tablespace = tablespaceName(parser);
            clauses.quotas << quota;
        } else if (parser.acceptWord(QStringLiteral("PROFILE"))) {
            clauses.profile = parser.name(2380, QStringLiteral("profile  does not exist"));
        } else if (parser.acceptWord(QStringLiteral("PASSWORD"))) {
            parser.expectWord(QStringLiteral("EXPIRE"));
            clauses.expirePassword = true;
        } else if (parser.acceptWord(QStringLiteral("ACCOUNT"))) {
            if (parser.acceptWord(QStringLiteral("LOCK")))
                clauses.lockAccount = true;
            else if (parser.acceptWord(QStringLiteral("UNLOCK")))
                clauses.lockAccount = false;
            else
                invalid();
        } else if (release >= 112 && parser.acceptWord(QStringLiteral("ENABLE"))) {
            parser.expectWord(QStringLiteral("EDITIONS"));
            if (!creating)
                parser.acceptWord(QStringLiteral("FORCE"));
            clauses.enableEditions = true;
        } else {
            invalid();
        }
    }
    return clauses;
}

struct TablespaceInfo
{
    bool found = false;
    QString contents;
    qint64 blockSize = 8192;
};

TablespaceInfo tablespace(Local::SqliteDb &db, const QString &name)
{
    TablespaceInfo info;
    Local::Statement row = db.prepare(QStringLiteral(
        "SELECT contents, block_size FROM demo_dba_tablespaces WHERE tablespace_name = ?"));
    row.bind(1, name);
    if (row.step()) {
        info.found = true;
        info.contents = row.textValue(0);
        if (!row.isNull(1) && row.intValue(1) > 0)
            info.blockSize = row.intValue(1);
    }
    return info;
}

TablespaceInfo existingTablespace(Local::SqliteDb &db, const QString &name)
{
    const TablespaceInfo info = tablespace(db, name);
    if (!info.found)
        raise(959, QStringLiteral("tablespace '%1' does not exist").arg(name));
    return info;
}

QString defaultTablespaceFor(Local::SqliteDb &db, bool temporary)
{
    if (temporary) {
        if (tablespace(db, QStringLiteral("TEMP")).contents == QLatin1String("TEMPORARY"))
            return QStringLiteral("TEMP");
        const QString first = value(db, QStringLiteral("SELECT tablespace_name FROM"
                                                       " demo_dba_tablespaces WHERE contents ="
                                                       " 'TEMPORARY' ORDER BY 1 LIMIT 1"))
                                  .toString();
        return first.isEmpty() ? QStringLiteral("SYSTEM") : first;
    }
    // From 10g on a database has a default permanent tablespace; DBCA makes it USERS.
    if (releaseLevel(db) >= 100 &&
        tablespace(db, QStringLiteral("USERS")).contents == QLatin1String("PERMANENT"))
        return QStringLiteral("USERS");
    return QStringLiteral("SYSTEM");
}

void setQuota(Local::SqliteDb &db, const QString &user, const Quota &quota)
{
    const TablespaceInfo info = existingTablespace(db, quota.tablespace);
    if (info.contents != QLatin1String("PERMANENT"))
        raise(30041, QStringLiteral("Cannot grant quota on the tablespace"));
    const qint64 used =
        value(db,
              QStringLiteral("SELECT bytes FROM demo_dba_ts_quotas WHERE tablespace_name = ?"
                             " AND username = ?"),
              {quota.tablespace, user})
            .toLongLong();
    const bool known = exists(db,
                              QStringLiteral("SELECT 1 FROM demo_dba_ts_quotas WHERE"
                                             " tablespace_name = ? AND username = ?"),
                              {quota.tablespace, user});
    if (quota.bytes == 0 && used == 0) {
        run(db,
            QStringLiteral("DELETE FROM demo_dba_ts_quotas WHERE tablespace_name = ?"
                           " AND username = ?"),
            {quota.tablespace, user});
        return;
    }
    const qint64 maxBytes = quota.bytes < 0 ? -1 : qint64(quota.bytes);
    const qint64 maxBlocks = quota.bytes < 0 ? -1 : qint64(quota.bytes) / info.blockSize;
    if (known) {
        run(db,
            QStringLiteral("UPDATE demo_dba_ts_quotas SET max_bytes = ?, max_blocks = ?"
                           " WHERE tablespace_name = ? AND username = ?"),
            {maxBytes, maxBlocks, quota.tablespace, user});
    } else {
        run(db,
            QStringLiteral("INSERT INTO demo_dba_ts_quotas(tablespace_name, username, bytes,"
                           " max_bytes, blocks, max_blocks, dropped)"
                           " VALUES (?, ?, 0, ?, 0, ?, 'NO')"),
            {quota.tablespace, user, maxBytes, maxBlocks});
    }
}

void setDefaultRoles(Local::SqliteDb &db, const QString &user, const DefaultRoles &roles)
{
    const QStringList granted = column(
        db, QStringLiteral("SELECT granted_role FROM demo_dba_role_privs WHERE grantee = ?"),
        {user});
    for (const QString &role : roles.roles) {
        if (!roleExists(db, role))
            raise(1919, QStringLiteral("role '%1' does not exist").arg(role));
        if (!granted.contains(role))
            raise(1955, QStringLiteral("DEFAULT ROLE '%1' not granted to user").arg(role));
    }
    const bool listed = roles.mode == DefaultRoles::Mode::List;
    const bool everyOther =
        roles.mode == DefaultRoles::Mode::All || roles.mode == DefaultRoles::Mode::AllExcept;
    for (const QString &role : granted) {
        const bool isDefault = roles.roles.contains(role) ? listed : everyOther;
        run(db,
            QStringLiteral("UPDATE demo_dba_role_privs SET default_role = ? WHERE grantee = ?"
                           " AND granted_role = ?"),
            {isDefault ? QStringLiteral("YES") : QStringLiteral("NO"), user, role});
    }
    // Roles granted later become default ones only while the setting is ALL.
    const QString mode = everyOther ? QStringLiteral("ALL")
                         : listed   ? QStringLiteral("LIST")
                                    : QStringLiteral("NONE");
    run(db,
        QStringLiteral("INSERT OR REPLACE INTO demo_x_default_roles(username, mode)"
                       " VALUES (?, ?)"),
        {user, mode});
}

QString statusOf(Local::SqliteDb &db, const QString &user)
{
    return value(db,
                 QStringLiteral("SELECT account_status FROM demo_dba_users WHERE username = ?"),
                 {user})
        .toString();
}

void setAuthentication(Local::SqliteDb &db, const QString &user, const Authentication &auth)
{
    if (auth.verifier) {
        restoreUserVerifier(db, user, *auth.verifier);
        return;
    }
    if (auth.kind == Authentication::Kind::Password) {
        changeUserPassword(db, user, auth.password);
        return;
    }
    forgetPassword(db, user);
    AccountStatus status = AccountStatus::parse(statusOf(db, user));
    status.expiry = AccountStatus::Expiry::None;
    const QString kind = auth.kind == Authentication::Kind::External ? QStringLiteral("EXTERNAL")
                         : auth.kind == Authentication::Kind::Global ? QStringLiteral("GLOBAL")
                                                                     : QStringLiteral("NONE");
    const QVariant password = auth.kind == Authentication::Kind::None ? QVariant() : kind;
    run(db,
        QStringLiteral("UPDATE demo_dba_users SET account_status = ?, password = ?,"
                       " authentication_type = ?, external_name = ?, expiry_date = NULL,"
                       " password_versions = NULL, password_change_date = NULL"
                       " WHERE username = ?"),
        {status.text(), password, kind, auth.externalName, user});
}

void applyUserClauses(const Context &context, const QString &user, const UserClauses &clauses)
{
    Local::SqliteDb &db = context.db;
    if (clauses.defaultTablespace) {
        const TablespaceInfo info = existingTablespace(db, *clauses.defaultTablespace);
        if (info.contents == QLatin1String("TEMPORARY"))
            raise(12910, QStringLiteral("cannot specify temporary tablespace as default"
                                        " tablespace"));
        if (info.contents == QLatin1String("UNDO"))
            raise(30033, QStringLiteral("Undo tablespace cannot be specified as default user"
                                        " tablespace"));
        run(db,
            QStringLiteral("UPDATE demo_dba_users SET default_tablespace = ? WHERE username = ?"),
            {*clauses.defaultTablespace, user});
    }
    if (clauses.temporaryTablespace) {
        const TablespaceInfo info = existingTablespace(db, *clauses.temporaryTablespace);
        if (info.contents != QLatin1String("TEMPORARY"))
            raise(12911, QStringLiteral("permanent tablespace cannot be temporary tablespace"));
        run(db,
            QStringLiteral(
                "UPDATE demo_dba_users SET temporary_tablespace = ? WHERE username = ?"),
            {*clauses.temporaryTablespace, user});
    }
    for (const Quota &quota : clauses.quotas)
        setQuota(db, user, quota);
    if (clauses.profile) {
        if (!profileExists(db, *clauses.profile))
            raise(2380, QStringLiteral("profile %1 does not exist").arg(*clauses.profile));
        run(db, QStringLiteral("UPDATE demo_dba_users SET profile = ? WHERE username = ?"),
            {*clauses.profile, user});
    }
    if (clauses.authentication)
        setAuthentication(db, user, *clauses.authentication);
    if (clauses.expirePassword || clauses.lockAccount) {
        AccountStatus status = AccountStatus::parse(statusOf(db, user));
        if (clauses.expirePassword) {
            status.expiry = AccountStatus::Expiry::Expired;
            run(db,
                QStringLiteral("UPDATE demo_dba_users SET expiry_date ="
                               " julianday('now','localtime') WHERE username = ?"),
                {user});
        }
        if (clauses.lockAccount && *clauses.lockAccount) {
            if (status.lock != AccountStatus::Lock::Locked)
                run(db,
                    QStringLiteral("UPDATE demo_dba_users SET lock_date ="
                                   " julianday('now','localtime') WHERE username = ?"),
                    {user});
            status.lock = AccountStatus::Lock::Locked;
        } else if (clauses.lockAccount) {
            status.lock = AccountStatus::Lock::None;
            run(db,
                QStringLiteral("UPDATE demo_dba_users SET lock_date = NULL WHERE username = ?"),
                {user});
            run(db, QStringLiteral("UPDATE demo_x_passwords SET failed_logins = 0 WHERE name = ?"),
                {user});
        }
        run(db, QStringLiteral("UPDATE demo_dba_users SET account_status = ? WHERE username = ?"),
            {status.text(), user});
    }
    if (clauses.defaultRoles)
        setDefaultRoles(db, user, *clauses.defaultRoles);
    if (clauses.enableEditions)
        run(db,
            QStringLiteral("UPDATE demo_dba_users SET editions_enabled = 'Y' WHERE username = ?"),
            {user});
}

qint64 nextUserId(Local::SqliteDb &db)
{
    // XS$NULL sits at the top of the range; new numbers follow the ordinary ones.
    return value(db, QStringLiteral("SELECT coalesce(max(id), 100) + 1 FROM ("
                                    " SELECT user_id AS id FROM demo_dba_users"
                                    " UNION ALL SELECT role_id FROM demo_dba_roles)"
                                    " WHERE id < 2000000000"))
        .toLongLong();
}

void insertUserRow(const Context &context, const QString &name)
{
    if (userExists(context.db, name) || roleExists(context.db, name) ||
        name == QLatin1String("PUBLIC"))
        raise(1920,
              QStringLiteral("user name '%1' conflicts with another user or role name").arg(name));
    run(context.db,
        QStringLiteral(
            "INSERT INTO demo_dba_users(username, user_id, account_status, default_tablespace,"
            " temporary_tablespace, created, profile, initial_rsrc_consumer_group,"
            " editions_enabled, authentication_type, proxy_only_connect, common,"
            " oracle_maintained, inherited, default_collation, implicit, all_shard)"
            " VALUES (?, ?, 'OPEN', ?, ?, julianday('now','localtime'), 'DEFAULT',"
            " 'DEFAULT_CONSUMER_GROUP', 'N', 'PASSWORD', 'N', 'NO', 'N', 'NO',"
            " 'USING_NLS_COMP', 'NO', 'NO')"),
        {name, nextUserId(context.db), defaultTablespaceFor(context.db, false),
         defaultTablespaceFor(context.db, true)});
}

void ensureUser(Local::SqliteDb &db, const QString &name)
{
    if (!userExists(db, name))
        raise(1918, QStringLiteral("user '%1' does not exist").arg(name));
}

void alterProxy(const Context &context, Parser &parser, QStringList users)
{
    while (parser.acceptSymbol(QLatin1Char(',')))
        users << parser.name(1935, kMissingName);
    if (!parser.acceptWord(QStringLiteral("GRANT")) &&
        !parser.acceptWord(QStringLiteral("REVOKE")))
        raise(922, QStringLiteral("missing or invalid option"));
    parser.expectWord(QStringLiteral("CONNECT"));
    parser.expectWord(QStringLiteral("THROUGH"));
    context.require(QStringLiteral("ALTER USER"));
    for (const QString &user : std::as_const(users))
        ensureUser(context.db, user);
    if (parser.acceptWord(QStringLiteral("ENTERPRISE"))) {
        parser.expectWord(QStringLiteral("USERS"));
    } else {
        ensureUser(context.db, parser.name(1935, kMissingName));
    }
    // The proxy's role list and authentication clause have no dictionary view here to show in.
    while (!parser.atEnd())
        parser.next();
}

// DBA_USERS.EXPIRY_DATE follows the profile's life time for passwords still in force.
void refreshExpiryDates(Local::SqliteDb &db)
{
    Local::Statement users = db.prepare(QStringLiteral(
        "SELECT username, profile FROM demo_dba_users WHERE authentication_type = 'PASSWORD'"
        " AND password_change_date IS NOT NULL AND account_status NOT LIKE 'EXPIRED%'"));
    QVector<QPair<QString, QString>> rows;
    while (users.step())
        rows.append({users.textValue(0), users.textValue(1)});
    for (const auto &[user, profile] : std::as_const(rows)) {
        const std::optional<double> lifeTime =
            profileLimit(db, profile, QStringLiteral("PASSWORD_LIFE_TIME"));
        run(db,
            QStringLiteral("UPDATE demo_dba_users SET expiry_date = password_change_date + ?"
                           " WHERE username = ?"),
            {lifeTime ? QVariant(*lifeTime) : QVariant(), user});
    }
}

// Removes every row that names a grantee, user or role, from the grant tables.
void deleteGrantsTo(Local::SqliteDb &db, const QString &grantee)
{
    static const char *const statements[] = {
        "DELETE FROM demo_dba_role_privs WHERE grantee = ?",
        "DELETE FROM demo_dba_sys_privs WHERE grantee = ?",
        "DELETE FROM demo_dba_tab_privs WHERE grantee = ?",
        "DELETE FROM demo_dba_col_privs WHERE grantee = ?",
        "DELETE FROM demo_dba_rsrc_consumer_group_privs WHERE grantee = ?",
    };
    for (const char *sql : statements)
        run(db, QString::fromLatin1(sql), {grantee});
}

// ---- roles

struct RoleAuthentication
{
    QString passwordRequired = QStringLiteral("NO");
    QString type = QStringLiteral("NONE");
    QString password;
};

RoleAuthentication roleAuthentication(Parser &parser)
{
    RoleAuthentication result;
    if (parser.acceptWord(QStringLiteral("NOT"))) {
        parser.expectWord(QStringLiteral("IDENTIFIED"));
        return result;
    }
    if (!parser.acceptWord(QStringLiteral("IDENTIFIED")))
        return result;
    if (parser.acceptWord(QStringLiteral("BY"))) {
        result = {QStringLiteral("YES"), QStringLiteral("PASSWORD"), parser.password()};
    } else if (parser.acceptWord(QStringLiteral("USING"))) {
        parser.name(931, QStringLiteral("missing identifier"));
        if (parser.acceptSymbol(QLatin1Char('.')))
            parser.name(931, QStringLiteral("missing identifier"));
        result = {QStringLiteral("YES"), QStringLiteral("APPLICATION"), QString()};
    } else if (parser.acceptWord(QStringLiteral("EXTERNALLY"))) {
        result = {QStringLiteral("EXTERNAL"), QStringLiteral("EXTERNAL"), QString()};
    } else if (parser.acceptWord(QStringLiteral("GLOBALLY"))) {
        result = {QStringLiteral("GLOBAL"), QStringLiteral("GLOBAL"), QString()};
    } else {
        raise(922, QStringLiteral("missing or invalid option"));
    }
    return result;
}

void setRolePassword(Local::SqliteDb &db, const QString &role, const RoleAuthentication &auth)
{
    if (auth.type == QLatin1String("PASSWORD"))
        storePassword(db, role, auth.password);
    else
        forgetPassword(db, role);
}

// ALTER ROLE and DROP ROLE need the ANY privilege or the role held with the admin option.
void requireRoleAdmin(const Context &context, const QString &role, const QString &anyPrivilege)
{
    if (!context.has(anyPrivilege) && !context.holdsAdminOption(role))
        raise(1031, QStringLiteral("insufficient privileges"));
}

// ---- profiles

struct Resource
{
    const char *name;
    const char *type;
    enum class Kind { Integer, Size, Expression, Function } kind;
};

// In the order a server lists them.
const Resource kResources[] = {
    {"COMPOSITE_LIMIT", "KERNEL", Resource::Kind::Integer},
    {"SESSIONS_PER_USER", "KERNEL", Resource::Kind::Integer},
    {"CPU_PER_SESSION", "KERNEL", Resource::Kind::Integer},
    {"CPU_PER_CALL", "KERNEL", Resource::Kind::Integer},
    {"LOGICAL_READS_PER_SESSION", "KERNEL", Resource::Kind::Integer},
    {"LOGICAL_READS_PER_CALL", "KERNEL", Resource::Kind::Integer},
    {"IDLE_TIME", "KERNEL", Resource::Kind::Integer},
    {"CONNECT_TIME", "KERNEL", Resource::Kind::Integer},
    {"PRIVATE_SGA", "KERNEL", Resource::Kind::Size},
    {"FAILED_LOGIN_ATTEMPTS", "PASSWORD", Resource::Kind::Expression},
    {"PASSWORD_LIFE_TIME", "PASSWORD", Resource::Kind::Expression},
    {"PASSWORD_REUSE_TIME", "PASSWORD", Resource::Kind::Expression},
    {"PASSWORD_REUSE_MAX", "PASSWORD", Resource::Kind::Expression},
    {"PASSWORD_VERIFY_FUNCTION", "PASSWORD", Resource::Kind::Function},
    {"PASSWORD_LOCK_TIME", "PASSWORD", Resource::Kind::Expression},
    {"PASSWORD_GRACE_TIME", "PASSWORD", Resource::Kind::Expression},
};

[[noreturn]] void invalidLimit()
{
    raise(2377, QStringLiteral("invalid resource limit"));
}

// Limits show as Oracle prints numbers: 180, .0417.
QString limitText(double number)
{
    if (number == qRound64(number))
        return QString::number(qRound64(number));
    QString text = QString::number(number, 'f', 4);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text;
}

QString verifyFunction(Local::SqliteDb &db, Parser &parser)
{
    QString owner = QStringLiteral("SYS");
    QString name = parser.name(931, QStringLiteral("missing identifier"));
    if (parser.acceptSymbol(QLatin1Char('.'))) {
        owner = name;
        name = parser.name(931, QStringLiteral("missing identifier"));
    }
    if (!exists(db,
                QStringLiteral("SELECT 1 FROM demo_dba_objects WHERE owner = ? AND object_name = ?"
                               " AND object_type = 'FUNCTION'"),
                {owner, name}))
        raise(7443, QStringLiteral("function %1 not found").arg(name));
    return name;
}

QString limitValue(const Context &context, Parser &parser, const Resource &resource,
                   bool defaultProfile)
{
    if (parser.acceptWord(QStringLiteral("UNLIMITED"))) {
        if (resource.kind == Resource::Kind::Function)
            invalidLimit();
        return QStringLiteral("UNLIMITED");
    }
    if (parser.acceptWord(QStringLiteral("DEFAULT"))) {
        // The DEFAULT profile is where DEFAULT points to, so it cannot say it itself.
        if (defaultProfile)
            invalidLimit();
        return QStringLiteral("DEFAULT");
    }
    switch (resource.kind) {
    case Resource::Kind::Function:
        if (parser.acceptWord(QStringLiteral("NULL")))
            return QStringLiteral("NULL");
        return verifyFunction(context.db, parser);
    case Resource::Kind::Size:
        return limitText(parser.size());
    case Resource::Kind::Integer: {
        const Token &token = parser.peek();
        if (token.type != Token::Type::Number || token.value.contains(QLatin1Char('.')))
            invalidLimit();
        parser.next();
        if (token.value.toDouble() <= 0)
            invalidLimit();
        return limitText(token.value.toDouble());
    }
    case Resource::Kind::Expression: {
        const double number = parser.numberExpression();
        const bool zeroAllowed = qstrcmp(resource.name, "PASSWORD_GRACE_TIME") == 0;
        if (number < 0 || (number == 0 && !zeroAllowed))
            invalidLimit();
        return limitText(number);
    }
    }
    invalidLimit();
}

QMap<QString, QString> limitClauses(const Context &context, Parser &parser, bool defaultProfile)
{
    if (!parser.acceptWord(QStringLiteral("LIMIT")))
        raise(922, QStringLiteral("missing or invalid option"));
    QMap<QString, QString> limits;
    do {
        const Token &token = parser.peek();
        const Resource *resource = nullptr;
        for (const Resource &candidate : kResources) {
            if (token.type == Token::Type::Identifier &&
                token.value == QLatin1String(candidate.name))
                resource = &candidate;
        }
        if (!resource || limits.contains(token.value))
            raise(2376, QStringLiteral("invalid or redundant resource"));
        parser.next();
        limits.insert(QLatin1String(resource->name),
                      limitValue(context, parser, *resource, defaultProfile));
    } while (!parser.atEnd());
    return limits;
}

void requireProfile(Local::SqliteDb &db, const QString &profile)
{
    if (!profileExists(db, profile))
        raise(2380, QStringLiteral("profile %1 does not exist").arg(profile));
}

} // namespace

void Context::require(const QString &privilege) const
{
    if (!has(privilege))
        raise(1031, QStringLiteral("insufficient privileges"));
}

bool Context::has(const QString &privilege) const
{
    return holdsSystemPrivilege(db, currentUser, privilege, false);
}

bool Context::holdsAdminOption(const QString &role) const
{
    QStringList holders = enabledRoles(db, currentUser);
    holders << currentUser;
    for (const QString &holder : std::as_const(holders)) {
        if (exists(db,
                   QStringLiteral("SELECT 1 FROM demo_dba_role_privs WHERE grantee = ?"
                                  " AND granted_role = ? AND admin_option = 'YES'"),
                   {holder, role}))
            return true;
    }
    return false;
}

void insertUser(const Context &context, const QString &name, const QString &password)
{
    insertUserRow(context, name);
    changeUserPassword(context.db, name, password);
}

void createUser(const Context &context, Parser &parser)
{
    const QString name = parser.name(1935, kMissingName);
    if (!parser.peekWord(QStringLiteral("IDENTIFIED")) && !parser.peekWord(QStringLiteral("NO")))
        raise(1938, QStringLiteral("IDENTIFIED BY must be specified for CREATE USER"));
    const UserClauses clauses = userClauses(context, parser, true);
    if (!clauses.authentication)
        raise(1938, QStringLiteral("IDENTIFIED BY must be specified for CREATE USER"));
    context.require(QStringLiteral("CREATE USER"));
    insertUserRow(context, name);
    applyUserClauses(context, name, clauses);
}

void alterUser(const Context &context, Parser &parser)
{
    const QString name = parser.name(1935, kMissingName);
    if (parser.peekSymbol(QLatin1Char(',')) || parser.peekWord(QStringLiteral("GRANT")) ||
        parser.peekWord(QStringLiteral("REVOKE"))) {
        alterProxy(context, parser, {name});
        return;
    }
    const UserClauses clauses = userClauses(context, parser, false);
    if (clauses.count == 0)
        raise(922, QStringLiteral("missing or invalid option"));
    // Anyone may change their own password; everything else takes ALTER USER.
    const bool ownPassword = name == context.currentUser && clauses.onlyPassword();
    if (!ownPassword)
        context.require(QStringLiteral("ALTER USER"));
    ensureUser(context.db, name);
    if (clauses.oldPassword && !passwordMatches(context.db, name, *clauses.oldPassword))
        raise(28008, QStringLiteral("invalid old password"));
    // With a verify function in force, users must prove they know the old password.
    if (ownPassword && !clauses.oldPassword && !context.has(QStringLiteral("ALTER USER")) &&
        profileLimitText(context.db, userProfile(context.db, name),
                         QStringLiteral("PASSWORD_VERIFY_FUNCTION")) != QLatin1String("NULL"))
        raise(28221, QStringLiteral("REPLACE not specified"));
    applyUserClauses(context, name, clauses);
    if (clauses.profile)
        refreshExpiryDates(context.db);
}

void dropUser(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString name = parser.name(1935, kMissingName);
    const bool cascade = parser.acceptWord(QStringLiteral("CASCADE"));
    parser.expectEnd();
    context.require(QStringLiteral("DROP USER"));
    ensureUser(db, name);
    if (name == QLatin1String("SYS") || name == QLatin1String("SYSTEM")) {
        if (releaseLevel(db) >= 120)
            raise(28014, QStringLiteral("cannot drop administrative users"));
        raise(1031, QStringLiteral("insufficient privileges"));
    }
    if (tableExists(db, QStringLiteral("demo_v$session")) &&
        exists(db, QStringLiteral("SELECT 1 FROM \"demo_v$session\" WHERE username = ?"), {name}))
        raise(1940, QStringLiteral("cannot drop a user that is currently connected"));
    if (!cascade &&
        exists(db, QStringLiteral("SELECT 1 FROM demo_dba_objects WHERE owner = ?"), {name}))
        raise(1922, QStringLiteral("CASCADE must be specified to drop '%1'").arg(name));

    static const char *const ownedRows[] = {
        "DELETE FROM demo_dba_tab_privs WHERE owner = ?1 OR grantor = ?1",
        "DELETE FROM demo_dba_col_privs WHERE owner = ?1 OR grantor = ?1",
        "DELETE FROM demo_dba_tab_columns WHERE owner = ?1",
        "DELETE FROM demo_dba_objects WHERE owner = ?1",
        "DELETE FROM demo_dba_ts_quotas WHERE username = ?1",
        "DELETE FROM demo_x_password_history WHERE name = ?1",
        "DELETE FROM demo_x_pwfile_users WHERE username = ?1",
        "DELETE FROM demo_x_default_roles WHERE username = ?1",
        "DELETE FROM demo_x_synonyms WHERE owner = ?1",
        "DELETE FROM demo_dba_users WHERE username = ?1",
    };
    for (const char *sql : ownedRows)
        run(db, QString::fromLatin1(sql), {name});
    // The storage of the user's objects goes with them.
    for (const char *table : {"demo_dba_segments", "demo_dba_extents"}) {
        if (tableExists(db, QString::fromLatin1(table)))
            run(db, QStringLiteral("DELETE FROM %1 WHERE owner = ?").arg(QLatin1String(table)),
                {name});
    }
    deleteGrantsTo(db, name);
    forgetPassword(db, name);
}

void createRole(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString role = parser.name(1935, kMissingName);
    const RoleAuthentication auth = roleAuthentication(parser);
    parser.expectEnd();
    context.require(QStringLiteral("CREATE ROLE"));
    if (userExists(db, role) || roleExists(db, role) || role == QLatin1String("PUBLIC"))
        raise(1921,
              QStringLiteral("role name '%1' conflicts with another user or role name").arg(role));
    run(db,
        QStringLiteral("INSERT INTO demo_dba_roles(role, role_id, password_required,"
                       " authentication_type, common, oracle_maintained, inherited, implicit)"
                       " VALUES (?, ?, ?, ?, 'NO', 'N', 'NO', 'NO')"),
        {role, nextUserId(db), auth.passwordRequired, auth.type});
    setRolePassword(db, role, auth);
    // Whoever creates a role may hand it on.
    if (context.currentUser != QLatin1String("PUBLIC"))
        run(db,
            QStringLiteral("INSERT INTO demo_dba_role_privs(grantee, granted_role, admin_option,"
                           " delegate_option, default_role, common, inherited)"
                           " VALUES (?, ?, 'YES', 'NO', 'YES', 'NO', 'NO')"),
            {context.currentUser, role});
}

void alterRole(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString role = parser.name(1935, kMissingName);
    if (!parser.peekWord(QStringLiteral("NOT")) && !parser.peekWord(QStringLiteral("IDENTIFIED")))
        raise(922, QStringLiteral("missing or invalid option"));
    const RoleAuthentication auth = roleAuthentication(parser);
    parser.expectEnd();
    if (!roleExists(db, role))
        raise(1919, QStringLiteral("role '%1' does not exist").arg(role));
    requireRoleAdmin(context, role, QStringLiteral("ALTER ANY ROLE"));
    run(db,
        QStringLiteral("UPDATE demo_dba_roles SET password_required = ?, authentication_type = ?"
                       " WHERE role = ?"),
        {auth.passwordRequired, auth.type, role});
    setRolePassword(db, role, auth);
}

void dropRole(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString role = parser.name(1935, kMissingName);
    parser.expectEnd();
    if (!roleExists(db, role))
        raise(1919, QStringLiteral("role '%1' does not exist").arg(role));
    requireRoleAdmin(context, role, QStringLiteral("DROP ANY ROLE"));
    run(db, QStringLiteral("DELETE FROM demo_dba_role_privs WHERE granted_role = ?"), {role});
    deleteGrantsTo(db, role);
    run(db, QStringLiteral("DELETE FROM demo_dba_roles WHERE role = ?"), {role});
    forgetPassword(db, role);
}

void createProfile(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString profile = parser.name(2380, QStringLiteral("profile  does not exist"));
    const QMap<QString, QString> limits = limitClauses(context, parser, false);
    context.require(QStringLiteral("CREATE PROFILE"));
    if (profileExists(db, profile))
        raise(2379, QStringLiteral("profile %1 already exists").arg(profile));
    for (const Resource &resource : kResources) {
        const QString name = QLatin1String(resource.name);
        run(db,
            QStringLiteral("INSERT INTO demo_dba_profiles(profile, resource_name, resource_type,"
                           " \"limit\", common, inherited, implicit)"
                           " VALUES (?, ?, ?, ?, 'NO', 'NO', 'NO')"),
            {profile, name, QLatin1String(resource.type),
             limits.value(name, QStringLiteral("DEFAULT"))});
    }
}

void alterProfile(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString profile = parser.name(2380, QStringLiteral("profile  does not exist"));
    const QMap<QString, QString> limits =
        limitClauses(context, parser, profile == QLatin1String("DEFAULT"));
    context.require(QStringLiteral("ALTER PROFILE"));
    requireProfile(db, profile);
    for (auto it = limits.cbegin(); it != limits.cend(); ++it)
        run(db,
            QStringLiteral("UPDATE demo_dba_profiles SET \"limit\" = ? WHERE profile = ?"
                           " AND resource_name = ?"),
            {it.value(), profile, it.key()});
    refreshExpiryDates(db);
}

void dropProfile(const Context &context, Parser &parser)
{
    Local::SqliteDb &db = context.db;
    const QString profile = parser.name(2380, QStringLiteral("profile  does not exist"));
    const bool cascade = parser.acceptWord(QStringLiteral("CASCADE"));
    parser.expectEnd();
    context.require(QStringLiteral("DROP PROFILE"));
    requireProfile(db, profile);
    if (profile == QLatin1String("DEFAULT"))
        raise(2381, QStringLiteral("cannot drop PUBLIC_DEFAULT profile"));
    if (!cascade &&
        exists(db, QStringLiteral("SELECT 1 FROM demo_dba_users WHERE profile = ?"), {profile}))
        raise(2382, QStringLiteral("profile %1 has users assigned, cannot drop without CASCADE")
                        .arg(profile));
    run(db, QStringLiteral("UPDATE demo_dba_users SET profile = 'DEFAULT' WHERE profile = ?"),
        {profile});
    run(db, QStringLiteral("DELETE FROM demo_dba_profiles WHERE profile = ?"), {profile});
    refreshExpiryDates(db);
}

} // namespace Oracle::Demo::Security::Internal
