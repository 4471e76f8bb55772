#pragma once

#include "../monitoring/MonitoringFixtures.h"

#include "security/SecUsersForm.h"

// The console of the monitoring tests with the security commands installed.
class SecurityConsole : public MonitoringConsole
{
public:
    explicit SecurityConsole(const QString &release = QStringLiteral("19.0.0.0.0"))
        : MonitoringConsole(release)
    {
        Security::RegisterSecurityForms(main());
    }

    // The statements the operation log holds after the given count, errors left out.
    QStringList statementsSince(int count) const
    {
        QStringList statements;
        for (const QString &line : logSince(count)) {
            if (!line.startsWith(QStringLiteral("ORA-")))
                statements << line;
        }
        return statements;
    }
};

// The rights of a user as the dictionary shows them, one sorted line per grant, for comparing
// a user with its copy or re-creation. The same grant from two grantors counts once.
inline QStringList rightsOf(Console &console, const QString &user)
{
    const QString u = QLatin1Char('\'') + user + QLatin1Char('\'');
    QStringList rights;
    rights << console.query("SELECT 'ROLE', granted_role, admin_option, default_role FROM "
                            "dba_role_privs WHERE grantee = " +
                            u);
    rights << console.query("SELECT 'SYS', privilege, admin_option FROM dba_sys_privs WHERE "
                            "grantee = " +
                            u);
    rights << console.query(
        "SELECT DISTINCT 'OBJ', privilege, owner, table_name FROM dba_tab_privs WHERE "
        "grantee = " +
        u);
    rights << console.query("SELECT DISTINCT 'COL', privilege, owner, table_name, column_name FROM "
                            "dba_col_privs WHERE grantee = " +
                            u);
    rights << console.query("SELECT 'GROUP', granted_group, grant_option FROM "
                            "dba_rsrc_consumer_group_privs WHERE grantee = " +
                            u);
    rights << console.query("SELECT 'USER', default_tablespace, temporary_tablespace, profile, "
                            "initial_rsrc_consumer_group FROM dba_users WHERE "
                            "username = " +
                            u);
    rights.sort();
    return rights;
}
