#include "Security.h"

#include "SecurityInternal.h"
#include "SecurityStatements.h"

namespace Oracle::Demo::Security {

using namespace Internal;

namespace {

[[noreturn]] void wrongArguments(const QString &procedure)
{
    raise(6550, QStringLiteral("line 1, column 7:\nPLS-00306: wrong number or types of arguments"
                               " in call to '%1'")
                    .arg(procedure));
}

bool booleanArgument(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

void requireGroup(Local::SqliteDb &db, const QString &group)
{
    if (!exists(db,
                QStringLiteral("SELECT 1 FROM demo_dba_rsrc_consumer_groups"
                               " WHERE consumer_group = ?"),
                {group}))
        raise(29368, QStringLiteral("consumer group %1 does not exist").arg(group));
}

void requireGrantee(Local::SqliteDb &db, const QString &grantee)
{
    if (!granteeExists(db, grantee))
        raise(1917, QStringLiteral("user or role '%1' does not exist").arg(grantee));
}

// Handing the switch privilege on takes ADMINISTER RESOURCE MANAGER or the grant option.
void requireSwitchAdmin(const Context &context, const QString &group)
{
    if (context.has(QStringLiteral("ADMINISTER RESOURCE MANAGER")))
        return;
    if (!exists(
            context.db,
            QStringLiteral("SELECT 1 FROM demo_dba_rsrc_consumer_group_privs"
                           " WHERE grantee = ? AND granted_group = ? AND grant_option = 'YES'"),
            {context.currentUser, group}))
        raise(1031, QStringLiteral("insufficient privileges"));
}

void grantSwitch(const Context &context, const QVariantList &args)
{
    if (args.size() != 3)
        wrongArguments(QStringLiteral("GRANT_SWITCH_CONSUMER_GROUP"));
    Local::SqliteDb &db = context.db;
    const QString grantee = args[0].toString();
    const QString group = args[1].toString();
    const QString option = booleanArgument(args[2]) ? QStringLiteral("YES") : QStringLiteral("NO");
    requireSwitchAdmin(context, group);
    requireGroup(db, group);
    requireGrantee(db, grantee);
    if (exists(db,
               QStringLiteral("SELECT 1 FROM demo_dba_rsrc_consumer_group_privs WHERE grantee = ?"
                              " AND granted_group = ?"),
               {grantee, group})) {
        run(db,
            QStringLiteral("UPDATE demo_dba_rsrc_consumer_group_privs SET grant_option = ?"
                           " WHERE grantee = ? AND granted_group = ?"),
            {option, grantee, group});
    } else {
        run(db,
            QStringLiteral("INSERT INTO demo_dba_rsrc_consumer_group_privs(grantee, granted_group,"
                           " grant_option, initial_group) VALUES (?, ?, ?, 'NO')"),
            {grantee, group, option});
    }
    // The switch privilege is EXECUTE on the consumer group object, and shows as such.
    run(db,
        QStringLiteral("DELETE FROM demo_dba_tab_privs WHERE grantee = ? AND owner = 'SYS'"
                       " AND table_name = ? AND type = 'CONSUMER GROUP'"),
        {grantee, group});
    run(db,
        QStringLiteral(
            "INSERT INTO demo_dba_tab_privs(grantee, owner, table_name, grantor,"
            " privilege, grantable, hierarchy, common, type, inherited)"
            " VALUES (?, 'SYS', ?, ?, 'EXECUTE', ?, 'NO', 'NO', 'CONSUMER GROUP', 'NO')"),
        {grantee, group, context.currentUser, option});
}

void revokeSwitch(const Context &context, const QVariantList &args)
{
    if (args.size() != 2)
        wrongArguments(QStringLiteral("REVOKE_SWITCH_CONSUMER_GROUP"));
    Local::SqliteDb &db = context.db;
    const QString grantee = args[0].toString();
    const QString group = args[1].toString();
    requireSwitchAdmin(context, group);
    requireGroup(db, group);
    requireGrantee(db, grantee);
    run(db,
        QStringLiteral("DELETE FROM demo_dba_rsrc_consumer_group_privs WHERE grantee = ?"
                       " AND granted_group = ?"),
        {grantee, group});
    if (value(db, QStringLiteral("SELECT changes()")).toLongLong() == 0)
        raise(1927, QStringLiteral("cannot REVOKE privileges you did not grant"));
    run(db,
        QStringLiteral("DELETE FROM demo_dba_tab_privs WHERE grantee = ? AND owner = 'SYS'"
                       " AND table_name = ? AND type = 'CONSUMER GROUP'"),
        {grantee, group});
    run(db,
        QStringLiteral("UPDATE demo_dba_users SET initial_rsrc_consumer_group ="
                       " 'DEFAULT_CONSUMER_GROUP' WHERE username = ?"
                       " AND initial_rsrc_consumer_group = ?"),
        {grantee, group});
}

void setInitialGroup(const Context &context, const QVariantList &args)
{
    if (args.size() != 2)
        wrongArguments(QStringLiteral("SET_INITIAL_CONSUMER_GROUP"));
    Local::SqliteDb &db = context.db;
    const QString user = args[0].toString();
    const QString group = args[1].toString();
    if (!context.has(QStringLiteral("ADMINISTER RESOURCE MANAGER")))
        context.require(QStringLiteral("ALTER USER"));
    if (!userExists(db, user))
        raise(1918, QStringLiteral("user '%1' does not exist").arg(user));
    requireGroup(db, group);
    // Only a direct grant counts here, to the user or to PUBLIC, never one through a role.
    if (!exists(db,
                QStringLiteral("SELECT 1 FROM demo_dba_rsrc_consumer_group_privs"
                               " WHERE grantee IN (?, 'PUBLIC') AND granted_group = ?"),
                {user, group}))
        raise(29399,
              QStringLiteral("user %1 does not have privilege to switch to consumer group %2")
                  .arg(user, group));
    run(db,
        QStringLiteral("UPDATE demo_dba_users SET initial_rsrc_consumer_group = ?"
                       " WHERE username = ?"),
        {group, user});
    run(db,
        QStringLiteral("UPDATE demo_dba_rsrc_consumer_group_privs SET initial_group ="
                       " CASE WHEN granted_group = ? THEN 'YES' ELSE 'NO' END WHERE grantee = ?"),
        {group, user});
}

} // namespace

bool callProcedure(Local::SqliteDb &db, const QString &currentUser, const QString &name,
                   const QVariantList &args)
{
    QString procedure = name.trimmed().toLower();
    if (procedure.startsWith(QLatin1String("sys.")))
        procedure.remove(0, 4);
    using Call = void (*)(const Context &, const QVariantList &);
    Call call = nullptr;
    if (procedure == QLatin1String("dbms_resource_manager_privs.grant_switch_consumer_group"))
        call = grantSwitch;
    else if (procedure ==
             QLatin1String("dbms_resource_manager_privs.revoke_switch_consumer_group"))
        call = revokeSwitch;
    else if (procedure == QLatin1String("dbms_resource_manager.set_initial_consumer_group"))
        call = setInitialGroup;
    if (!call)
        return false;
    try {
        Savepoint savepoint(db);
        call(Context{db, currentUser}, args);
        savepoint.release();
    } catch (const Local::SqliteError &error) {
        raiseInternal(error);
    }
    return true;
}

} // namespace Oracle::Demo::Security
