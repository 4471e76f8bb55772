#include "../demo/DemoTestInstance.h"

#include "local/SqliteDb.h"

#include <QTest>

namespace {

QStringList rows(Oracle::Session &session, const QString &sql, const QVariantList &binds = {})
{
    QStringList out;
    for (const auto &row : session.query(sql, Oracle::positional(binds)).rows) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << (value.isNull() ? QStringLiteral("-") : value.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QString stmtOption(Oracle::Session &session, const QString &option, const QString &user = {})
{
    const QStringList r = rows(session,
                               QStringLiteral("SELECT success || '|' || failure FROM "
                                              "dba_stmt_audit_opts WHERE audit_option = :1 AND "
                                              "NVL(user_name, '-') = :2"),
                               {option, user.isEmpty() ? QStringLiteral("-") : user});
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

QString privOption(Oracle::Session &session, const QString &privilege, const QString &user)
{
    const QStringList r = rows(session,
                               QStringLiteral("SELECT success || '|' || failure FROM "
                                              "dba_priv_audit_opts WHERE privilege = :1 AND "
                                              "NVL(user_name, '-') = :2"),
                               {privilege, user.isEmpty() ? QStringLiteral("-") : user});
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

QString objectCodes(Oracle::Session &session, const QString &owner, const QString &name)
{
    const QStringList r = rows(
        session,
        QStringLiteral("SELECT alt || ' ' || aud || ' ' || gra || ' ' || sel || ' ' || rea || "
                       "' ' || exe FROM dba_obj_audit_opts WHERE owner = :1 AND object_name = :2"),
        {owner, name});
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

// Runs the statements in order; the error of the first that fails ("ORA-00956"), else empty.
QString runAll(Oracle::Session &session, const QStringList &statements)
{
    for (const QString &sql : statements) {
        const int code = oraCodeOf([&] { session.execute(sql); });
        if (code != 0)
            return QStringLiteral("ORA-%1").arg(code, 5, 10, QLatin1Char('0'));
    }
    return QString();
}

int trailCount(Oracle::Session &session, const QString &where, const QVariantList &binds = {})
{
    return rows(session, QStringLiteral("SELECT count(*) FROM sys.aud$ WHERE ") + where, binds)
        .first()
        .toInt();
}

} // namespace

// AUDIT and NOAUDIT as a server keeps them in the option views, the records the instance writes
// for what its options name, and who may empty the trail.
class TestDemoAudit : public QObject
{
    Q_OBJECT

private slots:
    void statementOptions_data();
    void statementOptions();
    void objectOptions_data();
    void objectOptions();
    void logonsAreRecorded();
    void auditedStatementsAreRecorded();
    void objectAccessIsRecorded();
    void nothingIsRecordedWithoutDatabaseTrail();
    void trailChanges_data();
    void trailChanges();
};

void TestDemoAudit::statementOptions_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected"); // success|failure, <none>, or ORA-nnnnn

    const QString r19 = QStringLiteral("19.0.0.0.0");
    const QString r10 = QStringLiteral("10.2.0.4.0");
    QTest::newRow("by access on success") << r19
        << QStringList{"AUDIT INDEX BY ACCESS WHENEVER SUCCESSFUL"} << "INDEX" << ""
        << "BY ACCESS|NOT SET";
    QTest::newRow("both sides, default mode on 11.2+") << r19 << QStringList{"AUDIT TRIGGER"}
        << "TRIGGER" << "" << "BY ACCESS|BY ACCESS";
    QTest::newRow("default mode before 11.2 is by session") << r10 << QStringList{"AUDIT TRIGGER"}
        << "TRIGGER" << "" << "BY SESSION|BY SESSION";
    QTest::newRow("SESSION is CREATE SESSION, per user")
        << r19 << QStringList{"AUDIT SESSION BY SCOTT BY ACCESS WHENEVER SUCCESSFUL",
                              "AUDIT SESSION BY SCOTT BY SESSION WHENEVER NOT SUCCESSFUL"}
        << "CREATE SESSION" << "SCOTT" << "BY ACCESS|BY SESSION";
    QTest::newRow("noaudit one side") << r19
        << QStringList{"NOAUDIT DELETE TABLE BY HR WHENEVER NOT SUCCESSFUL"} << "DELETE TABLE"
        << "HR" << "<none>";
    QTest::newRow("noaudit the other side keeps the row") << r19
        << QStringList{"AUDIT VIEW", "NOAUDIT VIEW WHENEVER SUCCESSFUL"} << "VIEW" << ""
        << "NOT SET|BY ACCESS";
    QTest::newRow("noaudit without a user clears the option for all") << r19
        << QStringList{"NOAUDIT ROLE"} << "ROLE" << "" << "<none>";
    QTest::newRow("a system privilege") << r19
        << QStringList{"AUDIT DROP ANY INDEX BY ACCESS WHENEVER NOT SUCCESSFUL"}
        << "DROP ANY INDEX" << "" << "NOT SET|BY ACCESS";
    QTest::newRow("unknown option") << r19 << QStringList{"AUDIT FROBNICATE"} << "" << ""
        << "ORA-00956";
    QTest::newRow("unknown user") << r19 << QStringList{"AUDIT TABLE BY NOBODY"} << "" << ""
        << "ORA-01918";
    QTest::newRow("noaudit takes no mode") << r19 << QStringList{"NOAUDIT TABLE BY ACCESS"} << ""
        << "" << "ORA-00933";
}

void TestDemoAudit::statementOptions()
{
    QFETCH(QString, release);
    QFETCH(QStringList, statements);
    QFETCH(QString, option);
    QFETCH(QString, user);
    QFETCH(QString, expected);
    DemoTestInstance instance(release);
    auto system = instance.system();
    const QString error = runAll(*system, statements);
    if (!error.isEmpty()) {
        QCOMPARE(error, expected);
        return;
    }
    QCOMPARE(stmtOption(*system, option, user), expected);
    // A system privilege is a privilege option as well; a shortcut is not.
    const bool privilege = option.contains(QLatin1String(" ANY ")) ||
                           option == QLatin1String("CREATE SESSION");
    QCOMPARE(privOption(*system, option, user),
             privilege ? expected : QStringLiteral("<none>"));
}

void TestDemoAudit::objectOptions_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // ALT AUD GRA SEL REA EXE, or ORA-nnnnn

    const QString r19 = QStringLiteral("19.0.0.0.0");
    const QString r9 = QStringLiteral("9.2.0.8.0");
    QTest::newRow("select by session on success")
        << r19 << QStringList{"AUDIT SELECT ON SYS.DBA_USERS BY SESSION WHENEVER SUCCESSFUL"}
        << "SYS" << "DBA_USERS" << "-/- -/- -/- S/- -/- -/-";
    QTest::newRow("access replaces session on one side")
        << r19 << QStringList{"AUDIT SELECT ON SYS.DBA_USERS BY SESSION",
                              "AUDIT SELECT ON SYS.DBA_USERS BY ACCESS WHENEVER NOT SUCCESSFUL"}
        << "SYS" << "DBA_USERS" << "-/- -/- -/- S/A -/- -/-";
    QTest::newRow("noaudit one side of the seeded table")
        << r19 << QStringList{"NOAUDIT SELECT ON SCOTT.EMP WHENEVER NOT SUCCESSFUL"} << "SCOTT"
        << "EMP" << "-/- -/- -/- -/- -/- -/-";
    QTest::newRow("all on a table takes its options")
        << r19 << QStringList{"NOAUDIT ALL ON SCOTT.EMP", "AUDIT ALL ON SCOTT.EMP BY ACCESS"}
        << "SCOTT" << "EMP" << "A/A A/A A/A A/A -/- -/-";
    QTest::newRow("directory without a schema")
        << r19 << QStringList{"AUDIT READ ON DIRECTORY DATA_PUMP_DIR BY ACCESS"} << "SYS"
        << "DATA_PUMP_DIR" << "-/- -/- -/- -/- A/A -/-";
    QTest::newRow("directory as a schema object does not exist")
        << r19 << QStringList{"AUDIT READ ON SYS.DATA_PUMP_DIR"} << "" << "" << "ORA-00942";
    QTest::newRow("option the type does not take")
        << r19 << QStringList{"AUDIT EXECUTE ON SCOTT.EMP"} << "" << "" << "ORA-00956";
    QTest::newRow("flashback before release 10")
        << r9 << QStringList{"AUDIT FLASHBACK ON SCOTT.EMP"} << "" << "" << "ORA-00956";
    QTest::newRow("no such object")
        << r19 << QStringList{"AUDIT SELECT ON SCOTT.NOTHING"} << "" << "" << "ORA-00942";
}

void TestDemoAudit::objectOptions()
{
    QFETCH(QString, release);
    QFETCH(QStringList, statements);
    QFETCH(QString, owner);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    DemoTestInstance instance(release);
    auto system = instance.system();
    const QString error = runAll(*system, statements);
    if (!error.isEmpty()) {
        QCOMPARE(error, expected);
        return;
    }
    QCOMPARE(objectCodes(*system, owner, name), expected);
}

void TestDemoAudit::logonsAreRecorded()
{
    DemoTestInstance instance;
    auto system = instance.system();
    // Counted as SYS: SYSTEM's own reads of AUD$ are audited by the seed.
    auto sys = instance.sys();
    const int before = trailCount(*sys, QStringLiteral("userid = 'SCOTT'"));
    qint64 audsid = 0;
    {
        auto scott = instance.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
        audsid = scott->query(QStringLiteral("SELECT USERENV('SESSIONID') FROM dual"))
                     .rows.first()
                     .first()
                     .toLongLong();
        QCOMPARE(rows(*system,
                      QStringLiteral("SELECT action_name, returncode, priv_used FROM "
                                     "dba_audit_trail WHERE sessionid = :1"),
                      {audsid}),
                 QStringList{"LOGON|0|CREATE SESSION"});
    }
    // The logoff turns the session's record into its LOGOFF record.
    QCOMPARE(rows(*system,
                  QStringLiteral("SELECT action_name, NVL2(logoff_time, 'ended', '-') FROM "
                                 "dba_audit_session WHERE sessionid = :1"),
                  {audsid}),
             QStringList{"LOGOFF|ended"});
    // A wrong password leaves a failed logon.
    const int failed = trailCount(*sys, QStringLiteral("userid = 'SCOTT' AND returncode = 1017 "
                                                          "AND action# = 100"));
    QCOMPARE(oraCodeOf([&] { instance.connect(QStringLiteral("SCOTT"), QStringLiteral("x")); }),
             1017);
    QCOMPARE(trailCount(*sys, QStringLiteral("userid = 'SCOTT' AND returncode = 1017 AND "
                                                "action# = 100")),
             failed + 1);
    QCOMPARE(trailCount(*sys, QStringLiteral("userid = 'SCOTT'")), before + 2);
    // Logons as SYSDBA go to the operating system's trail only.
    const int all = trailCount(*sys, QStringLiteral("1 = 1"));
    instance.sys();
    instance.connect(QStringLiteral("SYS"), QStringLiteral("change_on_install"),
                     Oracle::ConnectMode::SysOper);
    QCOMPARE(trailCount(*sys, QStringLiteral("1 = 1")), all);
}

void TestDemoAudit::auditedStatementsAreRecorded()
{
    DemoTestInstance instance;
    auto system = instance.system();
    const qint64 audsid = system->query(QStringLiteral("SELECT USERENV('SESSIONID') FROM dual"))
                              .rows.first()
                              .first()
                              .toLongLong();
    // USER is audited by access in the seed; PROFILE is too.
    system->execute(QStringLiteral("CREATE USER audited_one IDENTIFIED BY pw1"));
    QCOMPARE(oraCodeOf([&] { system->execute(QStringLiteral("DROP USER nobody_here")); }), 1918);
    system->execute(QStringLiteral("AUDIT TABLESPACE BY ACCESS WHENEVER SUCCESSFUL"));
    QCOMPARE(rows(*system,
                  QStringLiteral("SELECT action_name, obj_name, returncode FROM "
                                 "dba_audit_trail WHERE sessionid = :1 AND entryid > 1 "
                                 "ORDER BY entryid"),
                  {audsid}),
             (QStringList{"CREATE USER|AUDITED_ONE|0", "DROP USER|NOBODY_HERE|1918",
                          "SYSTEM AUDIT|-|0"}));
    QCOMPARE(rows(*system,
                  QStringLiteral("SELECT audit_option FROM dba_audit_statement WHERE "
                                 "sessionid = :1"),
                  {audsid}),
             QStringList{"TABLESPACE"});
}

void TestDemoAudit::objectAccessIsRecorded()
{
    DemoTestInstance instance;
    auto system = instance.system();
    system->execute(QStringLiteral("AUDIT SELECT ON SYS.DBA_USERS BY ACCESS"));
    auto scott = instance.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    system->execute(QStringLiteral("GRANT SELECT ANY DICTIONARY TO scott"));
    scott = instance.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    const QString audsid = scott->query(QStringLiteral("SELECT USERENV('SESSIONID') FROM dual"))
                               .rows.first()
                               .first()
                               .toString();
    scott->query(QStringLiteral("SELECT username FROM dba_users"));
    scott->query(QStringLiteral("SELECT count(*) FROM sys.dba_users"));
    QCOMPARE(rows(*system,
                  QStringLiteral("SELECT owner, obj_name, action_name FROM dba_audit_object "
                                 "WHERE sessionid = :1"),
                  {audsid}),
             (QStringList{"SYS|DBA_USERS|SELECT", "SYS|DBA_USERS|SELECT"}));
    // By session: one record for the whole session.
    system->execute(QStringLiteral("AUDIT SELECT ON SYS.DBA_ROLES BY SESSION"));
    scott->query(QStringLiteral("SELECT role FROM dba_roles"));
    scott->query(QStringLiteral("SELECT role FROM dba_roles"));
    QCOMPARE(trailCount(*system, QStringLiteral("sessionid = :1 AND obj$name = 'DBA_ROLES'"),
                        {audsid}),
             1);
}

void TestDemoAudit::nothingIsRecordedWithoutDatabaseTrail()
{
    DemoTestInstance instance;
    instance.sys()->execute(QStringLiteral("ALTER SYSTEM SET audit_trail = NONE SCOPE = SPFILE"));
    auto system = instance.system();
    auto sys = instance.sys();
    // The parameter file says NONE; the instance keeps DB until it starts again.
    int before = trailCount(*sys, QStringLiteral("1 = 1"));
    instance.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    QCOMPARE(trailCount(*sys, QStringLiteral("1 = 1")), before + 1);
    // Started again with the file's value.
    {
        Local::SqliteDb db;
        db.open(instance.path());
        db.exec(QStringLiteral("UPDATE \"demo_v$parameter\" SET value = 'NONE' "
                               "WHERE name = 'audit_trail'"));
    }
    before = trailCount(*sys, QStringLiteral("1 = 1"));
    instance.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    system->execute(QStringLiteral("CREATE USER not_audited IDENTIFIED BY pw1"));
    QCOMPARE(trailCount(*sys, QStringLiteral("1 = 1")), before);
}

void TestDemoAudit::trailChanges_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");

    QTest::newRow("SYSTEM deletes through DELETE_CATALOG_ROLE")
        << "SYSTEM" << "DELETE FROM sys.aud$ WHERE sessionid = 0" << 0;
    QTest::newRow("SCOTT sees but may not delete")
        << "SCOTT" << "DELETE FROM sys.aud$ WHERE sessionid = 0" << 1031;
    QTest::newRow("SYSDBA truncates") << "SYS" << "TRUNCATE TABLE sys.aud$" << 0;
    QTest::newRow("SYSTEM may not truncate") << "SYSTEM" << "TRUNCATE TABLE sys.aud$" << 1031;
    QTest::newRow("SCOTT without dictionary access")
        << "SCOTT_PLAIN" << "TRUNCATE TABLE sys.aud$" << 942;
}

void TestDemoAudit::trailChanges()
{
    QFETCH(QString, user);
    QFETCH(QString, statement);
    QFETCH(int, code);
    DemoTestInstance instance;
    std::unique_ptr<Oracle::Session> session;
    if (user == QLatin1String("SYS")) {
        session = instance.sys();
    } else {
        if (user == QLatin1String("SCOTT"))
            instance.system()->execute(QStringLiteral("GRANT SELECT ANY DICTIONARY TO scott"));
        session = instance.connect(user == QLatin1String("SYSTEM") ? user
                                                                    : QStringLiteral("SCOTT"),
                                   user == QLatin1String("SYSTEM") ? QStringLiteral("manager")
                                                                   : QStringLiteral("tiger"));
    }
    QCOMPARE(oraCodeOf([&] { session->execute(statement); }), code);
    if (code == 0 && statement.startsWith(QLatin1String("TRUNCATE"))) {
        auto sys = instance.sys();
        QCOMPARE(trailCount(*sys, QStringLiteral("1 = 1")), 0);
    }
}

QTEST_GUILESS_MAIN(TestDemoAudit)
#include "tst_demo_audit.moc"
