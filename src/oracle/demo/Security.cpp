#include "Security.h"

#include "SecurityInternal.h"
#include "SecurityStatements.h"

#include <QRegularExpression>

namespace Oracle::Demo::Security {

using namespace Internal;

namespace {

// A typed user name: upper case unless written in double quotes.
QString logonName(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text.toUpper();
}

bool holdsPasswordFilePrivilege(Local::SqliteDb &db, const QString &user, ConnectMode mode)
{
    if (user == QLatin1String("SYS"))
        return true;
    const QString sql =
        mode == ConnectMode::SysDba
            ? QStringLiteral(
                  "SELECT 1 FROM demo_x_pwfile_users WHERE username = ? AND sysdba = 'TRUE'")
            : QStringLiteral(
                  "SELECT 1 FROM demo_x_pwfile_users WHERE username = ? AND sysoper = 'TRUE'");
    return exists(db, sql, {user});
}

// The checks of one logon, in the order a server makes them. What the attempt itself changes (a
// failed attempt counted, a timed lock ended, a password that expired meanwhile) stays even when
// the logon then fails.
class Logon
{
public:
    Logon(Local::SqliteDb &db, const ConnectParams &params)
        : m_db(db)
        , m_params(params)
        , m_user(logonName(params.userName))
        , m_privileged(params.mode != ConnectMode::Normal)
    {}

    LogonResult run()
    {
        if (m_params.password.isEmpty())
            raise(1005, QStringLiteral("null password given; logon denied"));
        QVariant sinceLock;
        QVariant sinceExpiry;
        bool byPassword = false;
        {
            Local::Statement row = m_db.prepare(QStringLiteral(
                "SELECT user_id, account_status, julianday('now','localtime') - lock_date,"
                " julianday('now','localtime') - expiry_date, authentication_type, password"
                " FROM demo_dba_users WHERE username = ?"));
            row.bind(1, m_user);
            if (!row.step())
                denied();
            m_userId = row.intValue(0);
            m_status = AccountStatus::parse(row.textValue(1));
            sinceLock = row.value(2);
            sinceExpiry = row.value(3);
            byPassword =
                row.textValue(4) == QLatin1String("PASSWORD") || (row.isNull(4) && row.isNull(5));
        }
        m_profile = userProfile(m_db, m_user);

        endTimedLock(sinceLock);
        if (byPassword)
            ageThePassword(sinceExpiry);
        if (!m_privileged && m_status.lock != AccountStatus::Lock::None)
            raise(28000, QStringLiteral("the account is locked"));
        if (!byPassword || !passwordMatches(m_db, m_user, m_params.password)) {
            countFailure();
            denied();
        }
        if (m_privileged && !holdsPasswordFilePrivilege(m_db, m_user, m_params.mode))
            raise(1031, QStringLiteral("insufficient privileges"));
        if (!m_privileged && m_user == QLatin1String("SYS"))
            raise(28009, QStringLiteral("connection as SYS should be as SYSDBA or SYSOPER"));
        if (m_status.expiry == AccountStatus::Expiry::Expired && m_params.newPassword.isEmpty())
            raise(28001, QStringLiteral("the password has expired"));
        if (!m_privileged &&
            !holdsSystemPrivilege(m_db, m_user, QStringLiteral("CREATE SESSION"), false))
            raise(1045, QStringLiteral("user %1 lacks CREATE SESSION privilege; logon denied")
                            .arg(m_user));
        if (!m_params.newPassword.isEmpty())
            changeUserPassword(m_db, m_user, m_params.newPassword);
        Internal::run(
            m_db, QStringLiteral("UPDATE demo_x_passwords SET failed_logins = 0 WHERE name = ?"),
            {m_user});
        if (!m_privileged)
            Internal::run(m_db,
                          QStringLiteral("UPDATE demo_dba_users SET last_login ="
                                         " julianday('now','localtime') WHERE username = ?"),
                          {m_user});
        const QString warning = graceWarning();
        if (m_params.mode == ConnectMode::SysDba)
            return {0, QStringLiteral("SYS"), warning};
        if (m_params.mode == ConnectMode::SysOper)
            return {1, QStringLiteral("PUBLIC"), warning};
        return {m_userId, m_user, warning};
    }

private:
    [[noreturn]] void denied() const
    {
        raise(1017, QStringLiteral("invalid username/password; logon denied"));
    }

    void saveStatus(const QString &extraAssignments = QString(), const QVariantList &extra = {})
    {
        QVariantList binds{m_status.text()};
        binds << extra << m_user;
        Internal::run(m_db,
                      QStringLiteral("UPDATE demo_dba_users SET account_status = ?%1"
                                     " WHERE username = ?")
                          .arg(extraAssignments),
                      binds);
    }

    void endTimedLock(const QVariant &sinceLock)
    {
        if (m_status.lock != AccountStatus::Lock::Timed || sinceLock.isNull())
            return;
        const std::optional<double> lockTime =
            profileLimit(m_db, m_profile, QStringLiteral("PASSWORD_LOCK_TIME"));
        if (!lockTime || sinceLock.toDouble() < *lockTime)
            return;
        m_status.lock = AccountStatus::Lock::None;
        saveStatus(QStringLiteral(", lock_date = NULL"));
        Internal::run(
            m_db, QStringLiteral("UPDATE demo_x_passwords SET failed_logins = 0 WHERE name = ?"),
            {m_user});
    }

    // A logon in the password's grace period succeeds with the server's warning of the days left
    // (a part of a day counts as a day).
    QString graceWarning() const
    {
        if (m_status.expiry != AccountStatus::Expiry::Grace || !m_params.newPassword.isEmpty())
            return QString();
        const QVariant days =
            value(m_db,
                  QStringLiteral("SELECT MAX(1, CAST(d AS INTEGER) + (d > CAST(d AS INTEGER)))"
                                 " FROM (SELECT expiry_date - julianday('now','localtime') AS d"
                                 " FROM demo_dba_users WHERE username = ?)"),
                  {m_user});
        return OracleError::make(28002, QStringLiteral("the password will expire within %1 days")
                                            .arg(days.isValid() ? days.toLongLong() : 1))
            .text();
    }

    // The life time reached opens the grace period; its end expires the password.
    void ageThePassword(const QVariant &sinceExpiry)
    {
        if (sinceExpiry.isNull() || sinceExpiry.toDouble() < 0)
            return;
        if (m_status.expiry == AccountStatus::Expiry::Grace) {
            m_status.expiry = AccountStatus::Expiry::Expired;
            saveStatus();
        } else if (m_status.expiry == AccountStatus::Expiry::None) {
            const std::optional<double> grace =
                profileLimit(m_db, m_profile, QStringLiteral("PASSWORD_GRACE_TIME"));
            if (grace && *grace > 0) {
                m_status.expiry = AccountStatus::Expiry::Grace;
                saveStatus(QStringLiteral(", expiry_date = julianday('now','localtime') + ?"),
                           {*grace});
            } else {
                m_status.expiry = AccountStatus::Expiry::Expired;
                saveStatus();
            }
        }
    }

    void countFailure()
    {
        // The password file account of SYS is never locked out.
        if (m_user == QLatin1String("SYS"))
            return;
        Internal::run(m_db,
                      QStringLiteral("UPDATE demo_x_passwords SET failed_logins ="
                                     " failed_logins + 1 WHERE name = ?"),
                      {m_user});
        const std::optional<double> attempts =
            profileLimit(m_db, m_profile, QStringLiteral("FAILED_LOGIN_ATTEMPTS"));
        const qint64 failures =
            value(m_db,
                  QStringLiteral("SELECT failed_logins FROM demo_x_passwords WHERE name = ?"),
                  {m_user})
                .toLongLong();
        if (attempts && failures >= *attempts && m_status.lock == AccountStatus::Lock::None) {
            m_status.lock = AccountStatus::Lock::Timed;
            saveStatus(QStringLiteral(", lock_date = julianday('now','localtime')"));
        }
    }

    Local::SqliteDb &m_db;
    const ConnectParams &m_params;
    const QString m_user;
    const bool m_privileged;
    qint64 m_userId = 0;
    AccountStatus m_status;
    QString m_profile;
};

// The object privileges that an ANY system privilege stands in for, by object type.
QString anyPrivilegeFor(const QString &privilege, const QString &objectType)
{
    const bool sequence = objectType == QLatin1String("SEQUENCE");
    const bool code = objectType == QLatin1String("PROCEDURE") ||
                      objectType == QLatin1String("FUNCTION") ||
                      objectType == QLatin1String("PACKAGE");
    if (privilege == QLatin1String("SELECT"))
        return sequence ? QStringLiteral("SELECT ANY SEQUENCE")
                        : QStringLiteral("SELECT ANY TABLE");
    if (privilege == QLatin1String("INSERT") || privilege == QLatin1String("UPDATE") ||
        privilege == QLatin1String("DELETE"))
        return privilege + QStringLiteral(" ANY TABLE");
    if (privilege == QLatin1String("ALTER"))
        return sequence ? QStringLiteral("ALTER ANY SEQUENCE") : QStringLiteral("ALTER ANY TABLE");
    if (privilege == QLatin1String("EXECUTE"))
        return code ? QStringLiteral("EXECUTE ANY PROCEDURE") : QStringLiteral("EXECUTE ANY TYPE");
    if (privilege == QLatin1String("DEBUG"))
        return QStringLiteral("DEBUG ANY PROCEDURE");
    if (privilege == QLatin1String("FLASHBACK"))
        return QStringLiteral("FLASHBACK ANY TABLE");
    return QString();
}

using Handler = void (*)(const Context &, Parser &);

// The family's statement that starts with these words, and how many of them name it.
Handler handlerFor(const QStringList &words, int *keywords)
{
    const QString first = words.value(0);
    *keywords = 1;
    if (first == QLatin1String("GRANT"))
        return grant;
    if (first == QLatin1String("REVOKE"))
        return revoke;
    *keywords = 2;
    const QString second = words.value(1);
    struct Entry
    {
        const char *verb;
        const char *object;
        Handler handler;
    };
    static const Entry entries[] = {
        {"CREATE", "USER", createUser},       {"ALTER", "USER", alterUser},
        {"DROP", "USER", dropUser},           {"CREATE", "ROLE", createRole},
        {"ALTER", "ROLE", alterRole},         {"DROP", "ROLE", dropRole},
        {"CREATE", "PROFILE", createProfile}, {"ALTER", "PROFILE", alterProfile},
        {"DROP", "PROFILE", dropProfile},
    };
    for (const Entry &entry : entries) {
        if (first == QLatin1String(entry.verb) && second == QLatin1String(entry.object))
            return entry.handler;
    }
    return nullptr;
}

// The first two words of a statement, upper case, read without the tokenizer.
QStringList leadingWords(const QString &sql)
{
    static const QRegularExpression words(QStringLiteral("^\\s*([A-Za-z]+)\\s*([A-Za-z]*)"));
    const QRegularExpressionMatch match = words.match(sql);
    return {match.captured(1).toUpper(), match.captured(2).toUpper()};
}

} // namespace

LogonResult logon(Local::SqliteDb &db, const ConnectParams &params)
{
    Savepoint savepoint(db);
    try {
        const LogonResult result = Logon(db, params).run();
        savepoint.release();
        return result;
    } catch (const OracleError &) {
        savepoint.release();
        throw;
    } catch (const Local::SqliteError &error) {
        raiseInternal(error);
    }
}

bool hasSystemPrivilege(Local::SqliteDb &db, const QString &userName, const QString &privilege)
{
    return holdsSystemPrivilege(db, userName, privilege.simplified().toUpper(), false);
}

bool hasObjectPrivilege(Local::SqliteDb &db, const QString &userName, const QString &owner,
                        const QString &objectName, const QString &privilege)
{
    if (userName == QLatin1String("SYS") || userName == owner)
        return true;
    const QString wanted = privilege.simplified().toUpper();
    QStringList grantees = enabledRoles(db, userName);
    grantees << userName << QStringLiteral("PUBLIC");
    for (const QString &grantee : std::as_const(grantees)) {
        if (exists(
                db,
                QStringLiteral("SELECT 1 FROM demo_dba_tab_privs WHERE grantee = ? AND owner = ?"
                               " AND table_name = ? AND privilege = ?"
                               " UNION ALL SELECT 1 FROM demo_dba_col_privs WHERE grantee = ?"
                               " AND owner = ? AND table_name = ? AND privilege = ?"),
                {grantee, owner, objectName, wanted, grantee, owner, objectName, wanted}))
            return true;
    }
    // The dictionary is out of reach of the ANY privileges; it has one of its own.
    if (owner == QLatin1String("SYS"))
        return wanted == QLatin1String("SELECT") &&
               holdsSystemPrivilege(db, userName, QStringLiteral("SELECT ANY DICTIONARY"), false);
    const QString objectType =
        value(db,
              QStringLiteral("SELECT object_type FROM demo_dba_objects WHERE owner = ?"
                             " AND object_name = ? AND object_type NOT LIKE '% BODY'"),
              {owner, objectName})
            .toString();
    const QString anyPrivilege = anyPrivilegeFor(wanted, objectType);
    return !anyPrivilege.isEmpty() && holdsSystemPrivilege(db, userName, anyPrivilege, false);
}

bool execute(Local::SqliteDb &db, const QString &currentUser, const QString &sql)
{
    int keywords = 0;
    QVector<Token> tokens;
    try {
        tokens = tokenize(sql);
    } catch (const OracleError &) {
        // Text that cannot be read is the business of the family the statement belongs to.
        if (!handlerFor(leadingWords(sql), &keywords))
            return false;
        throw;
    }
    QStringList words;
    for (int i = 0; i < 2 && tokens.value(i).type == Token::Type::Identifier; ++i)
        words << tokens.value(i).value;
    const Handler handler = handlerFor(words, &keywords);
    if (!handler)
        return false;
    Parser parser(std::move(tokens));
    parser.setMaxNameLength(maxNameLength(db));
    for (int i = 0; i < keywords; ++i)
        parser.next();
    try {
        Savepoint savepoint(db);
        handler(Context{db, currentUser}, parser);
        savepoint.release();
    } catch (const Local::SqliteError &error) {
        raiseInternal(error);
    }
    return true;
}

} // namespace Oracle::Demo::Security
