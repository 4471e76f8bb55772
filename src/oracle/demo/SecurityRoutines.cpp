#include "Engine.h"
#include "Security.h"
#include "SessionContext.h"

namespace Oracle::Demo {

namespace {

void addRoutine(const QString &name, const QStringList &parameters)
{
    registerRoutine({name,
                     parameters,
                     int(parameters.size()),
                     [name](StatementContext &ctx, const QVariantList &args) {
                         Security::callProcedure(ctx.db(), ctx.session().userName, name, args);
                     },
                     {},
                     SqlType::Unknown,
                     QString(),
                     false});
}

} // namespace

// The resource manager calls of the security family, as package procedures of the engine.
void installSecurityRoutines()
{
    addRoutine(QStringLiteral("DBMS_RESOURCE_MANAGER_PRIVS.GRANT_SWITCH_CONSUMER_GROUP"),
               {QStringLiteral("GRANTEE_NAME"), QStringLiteral("CONSUMER_GROUP"),
                QStringLiteral("GRANT_OPTION")});
    addRoutine(QStringLiteral("DBMS_RESOURCE_MANAGER_PRIVS.REVOKE_SWITCH_CONSUMER_GROUP"),
               {QStringLiteral("REVOKEE_NAME"), QStringLiteral("CONSUMER_GROUP")});
    addRoutine(QStringLiteral("DBMS_RESOURCE_MANAGER.SET_INITIAL_CONSUMER_GROUP"),
               {QStringLiteral("USER"), QStringLiteral("CONSUMER_GROUP")});
}

} // namespace Oracle::Demo
