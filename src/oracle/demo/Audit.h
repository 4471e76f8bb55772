#pragma once

#include <QString>
#include <QStringList>

namespace Local {
class SqliteDb;
}

// The audit trail of the demo instance: what a server with audit_trail set to DB writes to
// SYS.AUD$ for the logons, statements and object accesses its audit options name. The
// options themselves are set by the AUDIT and NOAUDIT statements (AuditStatements.cpp).
namespace Oracle::Demo {

struct SessionContext;
class StatementContext;

namespace Audit {

// Action codes of the records the instance writes.
enum Action { Select = 3, Delete = 7, Logon = 100, Logoff = 101 };

// The next audit session id (v$session.audsid, USERENV('SESSIONID')).
qint64 nextSessionId(Local::SqliteDb &db);

// The logon of the session (its audsid set), or a refused logon with its error, when CREATE
// SESSION is audited for the user. The user name is the account's, as typed for a refusal.
void recordLogon(Local::SqliteDb &db, const SessionContext &session, int returnCode);
// Turns the session's logon record into its logoff record.
void recordLogoff(Local::SqliteDb &db, const SessionContext &session);
// A statement that ran (return code 0) or failed, when its audit option is set for the user.
void recordStatement(Local::SqliteDb &db, const SessionContext &session, const QString &sql,
                     int returnCode);
// SELECT or DELETE on objects of SYS (as the translator names them) audited on the object.
void recordObjectAccess(Local::SqliteDb &db, const SessionContext &session,
                        const QStringList &objects, Action action, int returnCode);

// DML on SYS.AUD$ takes the object privilege (DELETE_CATALOG_ROLE grants DELETE) or SYSDBA;
// ORA-01031 otherwise.
void checkTrailChange(StatementContext &ctx, const QString &privilege);

} // namespace Audit
} // namespace Oracle::Demo
