/*
 * Provides the shared helpers for simulated account security stored in SQLite: small query
 * wrappers, a savepoint guard, release-level checks, account status text, profile limits, password
 * verifiers with their history, and role and privilege lookups. Most helpers take the open
 * database and bind values positionally through prepared(). changeUserPassword runs the reuse
 * check, then stores the verifier and history row, then refreshes the account row. Failures
 * surface as OracleError exceptions thrown by raise().
 */
#include "SecurityInternal.h"

#include <QCryptographicHash>

namespace Oracle::Demo::Security::Internal {

namespace {

// Binds each value to the 1-based position matching its list index, so a list of two fills both ?1
// and ?2 and both plain ? markers.
Local::Statement prepared(Local::SqliteDb &db, const QString &sql, const QVariantList &binds)
{
    Local::Statement statement = db.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        statement.bind(i + 1, binds.at(i));
    return statement;
}

QString verifier(const QString &name, const QString &password)
{
    // The NUL byte separates name and password, so name "AB" with password "C" hashes differently
    // from "A" with "BC". The digest is returned as uppercase hex.
    const QByteArray input = name.toUtf8() + '\0' + password.toUtf8();
    return QString::fromLatin1(
        QCryptographicHash::hash(input, QCryptographicHash::Sha256).toHex().toUpper());
}

// ?1 is the grantee. A role granted to a user counts only while it is a default role, as a
// session enables just those at logon; roles held by roles always count.
QString enabledRolesCte()
{
    // UNION drops duplicate rows, which also stops the recursion when roles are granted to each
    // other in a cycle.
    return QStringLiteral("WITH RECURSIVE enabled(role) AS ("
                          " SELECT granted_role FROM demo_dba_role_privs"
                          " WHERE grantee IN (?1, 'PUBLIC') AND default_role = 'YES'"
                          " UNION"
                          " SELECT p.granted_role FROM demo_dba_role_privs p"
                          " JOIN enabled e ON p.grantee = e.role)");
}

} // namespace

void raise(int code, const QString &message)
{
    // Never returns: every caller relies on the throw to abandon the rest of its work.
    throw OracleError::make(code, message);
}

void raiseInternal(const Local::SqliteError &error)
{
    // Wraps a SQLite failure as error 600, with the SQLite message as its one argument.
    raise(600, QStringLiteral("internal error code, arguments: [%1]").arg(error.message()));
}

void run(Local::SqliteDb &db, const QString &sql, const QVariantList &binds)
{
    // Steps once, so it suits a single write statement; any rows after the first are ignored.
    prepared(db, sql, binds).step();
}

QVariant value(Local::SqliteDb &db, const QString &sql, const QVariantList &binds)
{
    Local::Statement statement = prepared(db, sql, binds);
    // Returns column 0 of the first row, or a null QVariant when there is no row, which toString()
    // turns into an empty string.
    return statement.step() ? statement.value(0) : QVariant();
}

bool exists(Local::SqliteDb &db, const QString &sql, const QVariantList &binds)
{
    // True as soon as one row comes back.
    return prepared(db, sql, binds).step();
}

QStringList column(Local::SqliteDb &db, const QString &sql, const QVariantList &binds)
{
    Local::Statement statement = prepared(db, sql, binds);
    QStringList values;
    while (statement.step())
        values << statement.textValue(0);
    return values;
}

bool tableExists(Local::SqliteDb &db, const QString &table)
{
    // Lets callers skip optional tables instead of failing on a missing one.
    return exists(db,
                  QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"),
                  {table});
}

Savepoint::Savepoint(Local::SqliteDb &db)
    : m_db(db)
{
    // Opens a named savepoint, so changes made through this guard nest inside any outer
    // transaction.
    m_db.exec(QStringLiteral("SAVEPOINT quv_security"));
}

Savepoint::~Savepoint()
{
    // After release() there is nothing left to undo.
    if (!m_open)
        return;
    try {
        // ROLLBACK TO undoes the work but keeps the savepoint open, so RELEASE is still needed to
        // pop it.
        m_db.exec(QStringLiteral("ROLLBACK TO quv_security"));
        m_db.exec(QStringLiteral("RELEASE quv_security"));
    } catch (const Local::SqliteError &) {
        // SQLite has already rolled back after the error that brought us here.
    }
}

void Savepoint::release()
{
    // Keeps the changes made since the constructor; the destructor then skips its rollback.
    m_db.exec(QStringLiteral("RELEASE quv_security"));
    m_open = false;
}

int releaseLevel(Local::SqliteDb &db)
{
    QString version;
    if (tableExists(db, QStringLiteral("demo_x_settings")))
        version = value(db, QStringLiteral("SELECT value FROM demo_x_settings"
                                           " WHERE name = 'release'"))
                      .toString();
    // Encodes major and minor as major*10+minor. For example, "12.2" gives 122, a minor of 15 is
    // capped at 9, a missing or non-numeric minor counts as 0, and a missing table, row or bad
    // major gives 190.
    const QStringList parts = version.split(QLatin1Char('.'));
    bool majorOk = false;
    const int major = parts.value(0).toInt(&majorOk);
    if (!majorOk || major <= 0)
        return 190;
    return major * 10 + qMin(parts.value(1).toInt(), 9);
}

int maxNameLength(Local::SqliteDb &db)
{
    // "12.2" and later allow 128 characters; "12.1" (121) still gets 30.
    return releaseLevel(db) >= 122 ? 128 : 30;
}

bool userExists(Local::SqliteDb &db, const QString &name)
{
    return exists(db, QStringLiteral("SELECT 1 FROM demo_dba_users WHERE username = ?"), {name});
}

bool roleExists(Local::SqliteDb &db, const QString &name)
{
    return exists(db, QStringLiteral("SELECT 1 FROM demo_dba_roles WHERE role = ?"), {name});
}

bool profileExists(Local::SqliteDb &db, const QString &name)
{
    return exists(db, QStringLiteral("SELECT 1 FROM demo_dba_profiles WHERE profile = ?"), {name});
}

bool granteeExists(Local::SqliteDb &db, const QString &name)
{
    // PUBLIC counts as a grantee even though it has no user or role row.
    return name == QLatin1String("PUBLIC") || userExists(db, name) || roleExists(db, name);
}

AccountStatus AccountStatus::parse(const QString &text)
{
    AccountStatus status;
    // "EXPIRED(GRACE)" is tested first because it contains "EXPIRED". "EXPIRED & LOCKED(TIMED)"
    // parses to Expired and Timed, and "OPEN" leaves both at their defaults.
    if (text.contains(QLatin1String("EXPIRED(GRACE)")))
        status.expiry = Expiry::Grace;
    else if (text.contains(QLatin1String("EXPIRED")))
        status.expiry = Expiry::Expired;
    if (text.contains(QLatin1String("LOCKED(TIMED)")))
        status.lock = Lock::Timed;
    else if (text.contains(QLatin1String("LOCKED")))
        status.lock = Lock::Locked;
    return status;
}

QString AccountStatus::text() const
{
    QStringList parts;
    if (expiry == Expiry::Expired)
        parts << QStringLiteral("EXPIRED");
    else if (expiry == Expiry::Grace)
        parts << QStringLiteral("EXPIRED(GRACE)");
    if (lock == Lock::Locked)
        parts << QStringLiteral("LOCKED");
    else if (lock == Lock::Timed)
        parts << QStringLiteral("LOCKED(TIMED)");
    // Joins the expiry and lock parts in that order, so parse() and text() round-trip; with
    // neither set, the result is "OPEN".
    return parts.isEmpty() ? QStringLiteral("OPEN") : parts.join(QLatin1String(" & "));
}

QString profileLimitText(Local::SqliteDb &db, const QString &profile, const QString &resource)
{
    const QString sql = QStringLiteral(
        "SELECT \"limit\" FROM demo_dba_profiles WHERE profile = ? AND resource_name = ?");
    const QString limit = value(db, sql, {profile, resource}).toString();
    // "DEFAULT", an empty value and a missing row all fall back to the DEFAULT profile's limit for
    // the same resource.
    if (limit == QLatin1String("DEFAULT") || limit.isEmpty())
        return value(db, sql, {QStringLiteral("DEFAULT"), resource}).toString();
    return limit;
}

std::optional<double> profileLimit(Local::SqliteDb &db, const QString &profile,
                                   const QString &resource)
{
    bool ok = false;
    const double number = profileLimitText(db, profile, resource).toDouble(&ok);
    // Any limit that is not a number, such as a keyword, yields no numeric limit.
    if (!ok)
        return std::nullopt;
    return number;
}

QString userProfile(Local::SqliteDb &db, const QString &user)
{
    const QString profile =
        value(db, QStringLiteral("SELECT profile FROM demo_dba_users WHERE username = ?"), {user})
            .toString();
    // A user with no row or no profile is treated as being on DEFAULT.
    return profile.isEmpty() ? QStringLiteral("DEFAULT") : profile;
}

QString exactVerifier(const QString &name, const QString &password)
{
    return verifier(name, password);
}

QString foldedVerifier(const QString &name, const QString &password)
{
    return verifier(name, password.toUpper());
}

bool passwordMatches(Local::SqliteDb &db, const QString &name, const QString &password)
{
    // From level 110 the exact verifier is compared; below it, the password is uppercased first,
    // so "secret" and "SECRET" match.
    const bool caseSensitive = releaseLevel(db) >= 110;
    const QString sql =
        caseSensitive ? QStringLiteral("SELECT exact_hash FROM demo_x_passwords WHERE name = ?")
                      : QStringLiteral("SELECT folded_hash FROM demo_x_passwords WHERE name = ?");
    const QString stored = value(db, sql, {name}).toString();
    // An account with no stored verifier never matches.
    if (stored.isEmpty())
        return false;
    return stored ==
           (caseSensitive ? exactVerifier(name, password) : foldedVerifier(name, password));
}

void checkPasswordReuse(Local::SqliteDb &db, const QString &user, const QString &password)
{
    const QString profile = userProfile(db, user);
    const std::optional<double> reuseTime =
        profileLimit(db, profile, QStringLiteral("PASSWORD_REUSE_TIME"));
    const std::optional<double> reuseMax =
        profileLimit(db, profile, QStringLiteral("PASSWORD_REUSE_MAX"));
    // With neither limit numeric, any earlier password may be reused.
    if (!reuseTime && !reuseMax)
        return;

    Local::Statement history = db.prepare(QStringLiteral(
        "SELECT exact_hash, julianday('now','localtime') - changed FROM demo_x_password_history"
        " WHERE name = ? ORDER BY changed DESC, rowid DESC"));
    history.bind(1, user);
    const QString candidate = exactVerifier(user, password);
    // History runs newest first, and changesSince counts the changes made after the matching
    // entry. Only the newest match is judged.
    for (int changesSince = 0; history.step(); ++changesSince) {
        if (history.textValue(0) != candidate)
            continue;
        // With only one of the two limits set, a password can never come back.
        if (!reuseTime || !reuseMax)
            raise(28007, QStringLiteral("the password cannot be reused"));
        // Both limits must be passed. With a maximum of 3 and a time of 30, a match with 2 later
        // changes fails; one with 5 later changes made 40 days ago passes. Column 1 is its age in
        // days.
        if (changesSince < *reuseMax || history.doubleValue(1) < *reuseTime)
            raise(28007, QStringLiteral("the password cannot be reused"));
        return;
    }
}

void storePassword(Local::SqliteDb &db, const QString &name, const QString &password)
{
    // REPLACE overwrites the previous verifiers and resets failed_logins to 0.
    run(db,
        QStringLiteral("INSERT OR REPLACE INTO demo_x_passwords(name, exact_hash, folded_hash,"
                       " failed_logins) VALUES (?, ?, ?, 0)"),
        {name, exactVerifier(name, password), foldedVerifier(name, password)});
    // Every store appends a history row, which checkPasswordReuse later scans.
    run(db,
        QStringLiteral("INSERT INTO demo_x_password_history(name, exact_hash, changed)"
                       " VALUES (?, ?, julianday('now','localtime'))"),
        {name, exactVerifier(name, password)});
}

void forgetPassword(Local::SqliteDb &db, const QString &name)
{
    run(db, QStringLiteral("DELETE FROM demo_x_passwords WHERE name = ?"), {name});
}

namespace {

// The account after its password was set: no longer expired, a new expiry date.
void markPasswordChanged(Local::SqliteDb &db, const QString &user)
{
    AccountStatus status = AccountStatus::parse(
        value(db, QStringLiteral("SELECT account_status FROM demo_dba_users WHERE username = ?"),
              {user})
            .toString());
    // Clears any expiry but keeps the lock state.
    status.expiry = AccountStatus::Expiry::None;
    const std::optional<double> lifeTime =
        profileLimit(db, userProfile(db, user), QStringLiteral("PASSWORD_LIFE_TIME"));
    const int release = releaseLevel(db);
    // The versions recorded depend on the release level: 120 and up, 110 to 119, or NULL below
    // 110.
    const QVariant versions = release >= 120   ? QVariant(QStringLiteral("11G 12C"))
                              : release >= 110 ? QVariant(QStringLiteral("10G 11G"))
                                               : QVariant();
    // A missing lifetime binds NULL, and adding NULL in SQL leaves expiry_date NULL.
    run(db,
        QStringLiteral("UPDATE demo_dba_users SET account_status = ?,"
                       " expiry_date = julianday('now','localtime') + ?,"
                       " password_change_date = julianday('now','localtime'), password = NULL,"
                       " authentication_type = 'PASSWORD', external_name = NULL,"
                       " password_versions = ? WHERE username = ?"),
        {status.text(), lifeTime ? QVariant(*lifeTime) : QVariant(), versions, user});
}

} // namespace

void changeUserPassword(Local::SqliteDb &db, const QString &user, const QString &password)
{
    // The check must come before storePassword, or the history row just added would match the new
    // password.
    checkPasswordReuse(db, user, password);
    storePassword(db, user, password);
    markPasswordChanged(db, user);
}

void restoreUserVerifier(Local::SqliteDb &db, const QString &user, const QString &verifier)
{
    // "S:<exact>;<folded>" as SYS.USER$ shows SPARE4 and PASSWORD, or the folded one alone.
    const QStringList parts = verifier.split(QLatin1Char(';'));
    QString exact;
    QString folded;
    // "S:abc;DEF" yields exact "abc" and folded "DEF". When a string has several parts of the same
    // kind, the last one wins.
    for (const QString &part : parts) {
        if (part.startsWith(QLatin1String("S:")))
            exact = part.mid(2);
        else
            folded = part;
    }
    // A string made of only an "S:" part has no folded verifier and is rejected, as is one with
    // more than two parts.
    if (folded.isEmpty() || parts.size() > 2)
        raise(2153, QStringLiteral("invalid VALUES password string"));
    run(db,
        QStringLiteral("INSERT OR REPLACE INTO demo_x_passwords(name, exact_hash, folded_hash,"
                       " failed_logins) VALUES (?, ?, ?, 0)"),
        {user, exact.isEmpty() ? folded : exact, folded});
    markPasswordChanged(db, user);
}

QStringList enabledRoles(Local::SqliteDb &db, const QString &grantee)
{
    return column(db,
                  enabledRolesCte() + QStringLiteral(" SELECT role FROM enabled ORDER BY role"),
                  {grantee});
}

bool holdsSystemPrivilege(Local::SqliteDb &db, const QString &user, const QString &privilege,
                          bool withAdminOption)
{
    // SYS holds every privilege, whether or not the admin option is asked for.
    if (user == QLatin1String("SYS"))
        return true;
    return exists(db,
                  enabledRolesCte() +
                      QStringLiteral(" SELECT 1 FROM demo_dba_sys_privs WHERE privilege = ?2"
                                     " AND (?3 = 0 OR admin_option = 'YES')"
                                     " AND (grantee IN (?1, 'PUBLIC')"
                                     " OR grantee IN (SELECT role FROM enabled))"),
                  {user, privilege, withAdminOption ? 1 : 0});
}

} // namespace Oracle::Demo::Security::Internal
