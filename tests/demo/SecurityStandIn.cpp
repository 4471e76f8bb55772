// Stands in for the security family until it is part of the demo instance: any password
// logs on, SYS and SYSTEM hold every privilege, and no statement belongs to the family.
#include "oracle/demo/Security.h"
#include "local/SqliteDb.h"

namespace Oracle::Demo::Security {

LogonResult logon(Local::SqliteDb &db, const ConnectParams &params)
{
    LogonResult result;
    result.userName = params.userName.trimmed().toUpper();
    auto user = db.prepare(QStringLiteral("SELECT user_id FROM \"demo_dba_users\" WHERE username = ?"));
    user.bind(1, result.userName);
    result.userId = user.step() ? user.intValue(0) : 100;
    return result;
}

bool hasSystemPrivilege(Local::SqliteDb &, const QString &userName, const QString &)
{
    return userName == QLatin1String("SYS") || userName == QLatin1String("SYSTEM");
}

bool execute(Local::SqliteDb &, const QString &, const QString &)
{
    return false;
}

} // namespace Oracle::Demo::Security
