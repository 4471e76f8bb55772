#pragma once

#include "../Session.h"

#include <QVariantList>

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
    QString warning;  // ORA-28002 in the password's grace period
};

// Checks a logon as a real server would (ORA-01017, ORA-28000, ORA-28001, ORA-01045, ORA-28009,
// ORA-01031) and carries out the password change at logon when params.newPassword is set.
// A SYSDBA logon becomes SYS and a SYSOPER logon PUBLIC, as on a real server.
LogonResult logon(Local::SqliteDb &db, const ConnectParams &params);

// Whether the user holds the system privilege directly, through PUBLIC or through a role.
bool hasSystemPrivilege(Local::SqliteDb &db, const QString &userName, const QString &privilege);

// Whether the user may use an object in the way an object privilege names ("SELECT",
// "EXECUTE", ...): as its owner, by a grant to the user, PUBLIC or a role, or by the matching
// ANY privilege (SELECT ANY DICTIONARY for the objects of SYS).
bool hasObjectPrivilege(Local::SqliteDb &db, const QString &userName, const QString &owner,
                        const QString &objectName, const QString &privilege);

// Carries out a statement of the family (CREATE/ALTER/DROP USER, ROLE and PROFILE, GRANT,
// REVOKE, and the like) for the current user. Returns false when the text is not one of them;
// throws OracleError on a failure.
bool execute(Local::SqliteDb &db, const QString &currentUser, const QString &sql);

// Runs a procedure of the resource manager packages for the current user:
// dbms_resource_manager_privs.grant_switch_consumer_group(grantee, group, grant_option),
// dbms_resource_manager_privs.revoke_switch_consumer_group(revokee, group),
// dbms_resource_manager.set_initial_consumer_group(user, group). The name may carry the owner
// SYS and is compared without regard to case. Returns false for any other procedure; throws
// OracleError on a failure.
bool callProcedure(Local::SqliteDb &db, const QString &currentUser, const QString &name,
                   const QVariantList &args);

} // namespace Oracle::Demo::Security
