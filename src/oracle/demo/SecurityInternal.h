#pragma once

#include "Security.h"

#include "local/SqliteDb.h"

#include <QStringList>
#include <QVariantList>

#include <optional>

// What the security family's parts share: the small query helpers, the account status, the
// password verifiers and the profile limits. Outside Security*.cpp only the storage statements
// use it, for the query helpers and the parser.
namespace Oracle::Demo::Security::Internal {

[[noreturn]] void raise(int code, const QString &message);
// A fault of the instance file itself reaches the caller as the server's internal error.
[[noreturn]] void raiseInternal(const Local::SqliteError &error);

// Every value reaches SQLite as a bound parameter, never inside the SQL text.
void run(Local::SqliteDb &db, const QString &sql, const QVariantList &binds = {});
QVariant value(Local::SqliteDb &db, const QString &sql, const QVariantList &binds = {});
bool exists(Local::SqliteDb &db, const QString &sql, const QVariantList &binds = {});
QStringList column(Local::SqliteDb &db, const QString &sql, const QVariantList &binds = {});
bool tableExists(Local::SqliteDb &db, const QString &table);

// A nested transaction: everything a statement changed goes, or nothing does.
class Savepoint
{
public:
    explicit Savepoint(Local::SqliteDb &db);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;
    void release();

private:
    Local::SqliteDb &m_db;
    bool m_open = true;
};

// The instance's release as major * 10 + minor: 92, 102, 112, 122, 190.
int releaseLevel(Local::SqliteDb &db);
// The longest name the release accepts (30 up to 12.1, 128 from 12.2).
int maxNameLength(Local::SqliteDb &db);

bool userExists(Local::SqliteDb &db, const QString &name);
bool roleExists(Local::SqliteDb &db, const QString &name);
bool profileExists(Local::SqliteDb &db, const QString &name);
// A user, a role or PUBLIC.
bool granteeExists(Local::SqliteDb &db, const QString &name);

// DBA_USERS.ACCOUNT_STATUS split into its two halves and put back together.
struct AccountStatus
{
    enum class Expiry { None, Expired, Grace };
    enum class Lock { None, Locked, Timed };
    Expiry expiry = Expiry::None;
    Lock lock = Lock::None;

    static AccountStatus parse(const QString &text);
    QString text() const;
};

// A profile limit after DEFAULT has been looked up in the DEFAULT profile; no value means
// UNLIMITED (or NULL for the verify function).
std::optional<double> profileLimit(Local::SqliteDb &db, const QString &profile,
                                   const QString &resource);
// The limit as DBA_PROFILES shows it, DEFAULT looked up: "10", "UNLIMITED", "NULL", a name.
QString profileLimitText(Local::SqliteDb &db, const QString &profile, const QString &resource);
QString userProfile(Local::SqliteDb &db, const QString &user);

// Passwords are kept only as one-way verifiers: one of the exact text and one of the text in
// upper case, for the releases whose passwords ignore case.
QString exactVerifier(const QString &name, const QString &password);
QString foldedVerifier(const QString &name, const QString &password);
bool passwordMatches(Local::SqliteDb &db, const QString &name, const QString &password);
// Refuses a password the user's profile does not allow again (ORA-28007).
void checkPasswordReuse(Local::SqliteDb &db, const QString &user, const QString &password);
void storePassword(Local::SqliteDb &db, const QString &name, const QString &password);
void forgetPassword(Local::SqliteDb &db, const QString &name);

// Sets a new password on a user: verifiers, history, status no longer expired, new expiry date.
void changeUserPassword(Local::SqliteDb &db, const QString &user, const QString &password);
// Puts back a verifier read from SYS.USER$ (IDENTIFIED BY VALUES): no reuse check, no history.
void restoreUserVerifier(Local::SqliteDb &db, const QString &user, const QString &verifier);

// The roles a user has in a session: its default roles, those of PUBLIC and every role they
// hold in turn. Works for roles as grantees too.
QStringList enabledRoles(Local::SqliteDb &db, const QString &grantee);
bool holdsSystemPrivilege(Local::SqliteDb &db, const QString &user, const QString &privilege,
                          bool withAdminOption);

} // namespace Oracle::Demo::Security::Internal
