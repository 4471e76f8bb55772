#pragma once

#include "../Session.h"

namespace Local {
class SqliteDb;
}

// The security family of the demo instance: accounts, roles, profiles, privileges, the logon
// checks and the statements that change them. Its tables and views come from seed/10_security.sql.
namespace Oracle::Demo::Security {

struct LogonResult
{
    qint64 userId = 0;
    QString userName; // as stored, upper case
};

// Checks a logon as a real server would (ORA-01017, ORA-28000, ORA-28001, ORA-01045, ORA-28009,
// ORA-01031) and carries out the password change at logon when params.newPassword is set.
LogonResult logon(Local::SqliteDb &db, const ConnectParams &params);

// Whether the user holds the system privilege directly, through PUBLIC or through a role.
bool hasSystemPrivilege(Local::SqliteDb &db, const QString &userName, const QString &privilege);

// Carries out a statement of the family (CREATE/ALTER/DROP USER, ROLE and PROFILE, GRANT,
// REVOKE, and the like) for the current user. Returns false when the text is not one of them;
// throws OracleError on a failure.
bool execute(Local::SqliteDb &db, const QString &currentUser, const QString &sql);

} // namespace Oracle::Demo::Security
