/*
 * Exercises the life of a session on a demo instance: logon modes and logon failures, the
 * v$session and v$process rows a session owns, client info and module settings, parsing and errors
 * of PL/SQL blocks, autocommit and explicit transactions, ALTER SESSION, killing sessions from
 * another session, and instances built for several server releases. init gives each test function
 * a fresh DemoTestInstance, and cleanup drops it. The helpers value, ownSid and ownSidSerial read
 * through whichever session is passed in, so a test chooses whether a session looks at itself or
 * is watched by another. Errors are compared by ORA code through oraCodeOf, which gives 0 when
 * nothing is raised.
 */
#include "DemoTestInstance.h"

#include <QTest>

using Oracle::ConnectMode;
using Oracle::ResultSet;

// Lets ConnectMode be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Oracle::ConnectMode)

namespace {

// Returns the first column of the first row, or an invalid QVariant when there is no row. kill
// relies on that to show a session's row is gone.
QVariant value(Oracle::Session &session, const QString &sql, const Oracle::BindList &binds = {})
{
    const ResultSet result = session.query(sql, binds);
    return result.rows.isEmpty() ? QVariant() : result.rows.first().first();
}

qint64 ownSid(Oracle::Session &session)
{
    // rownum = 1 keeps a single row, since only the sid is wanted.
    return value(session, QStringLiteral("SELECT sid FROM v$mystat WHERE rownum = 1")).toLongLong();
}

// Builds the "sid,serial#" text that ALTER SYSTEM KILL SESSION takes. It reads v$session, so it is
// only used on SYSTEM and SYS sessions.
QString ownSidSerial(Oracle::Session &session)
{
    const ResultSet r = session.query(QStringLiteral(
        "SELECT sid, serial# FROM v$session WHERE sid = sys_context('USERENV', 'SID')"));
    return r.rows.first().at(0).toString() + QLatin1Char(',') + r.rows.first().at(1).toString();
}

} // namespace

// The life of a session on the demo instance: logon, its v$session row, package calls,
// transactions, and being killed by another session.
class TestDemoSessions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logon_data();
    void logon();
    void logonErrors_data();
    void logonErrors();
    void sessionRow();
    void twoSessionsAreTwoRows();
    void disconnectRemovesTheRows();
    void callsNeedAConnection();
    void clientInfo();
    void packageCallErrors_data();
    void packageCallErrors();
    void plsqlBlocks();
    void transactions();
    void dmlOnViews_data();
    void dmlOnViews();
    void alterSession();
    void kill_data();
    void kill();
    void killEndsTheVictimsTransaction();
    void killErrors_data();
    void killErrors();
    void alterSystemNeedsPrivilege();
    void release_data();
    void release();

private:
    // Replaced by init for every test function, so sessions and state never carry over between
    // tests.
    std::unique_ptr<DemoTestInstance> m_instance;
};

void TestDemoSessions::init()
{
    m_instance = std::make_unique<DemoTestInstance>();
}

void TestDemoSessions::cleanup()
{
    m_instance.reset();
}

void TestDemoSessions::logon_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<ConnectMode>("mode");
    QTest::addColumn<QString>("sessionUser");
    QTest::newRow("normal") << "system"
                            << "manager" << ConnectMode::Normal << "SYSTEM";
    QTest::newRow("SYSDBA is SYS") << "sys"
                                   << "change_on_install" << ConnectMode::SysDba << "SYS";
    // A SYSOPER logon as sys reports PUBLIC as its user, not SYS.
    QTest::newRow("SYSOPER is PUBLIC") << "sys"
                                       << "change_on_install" << ConnectMode::SysOper << "PUBLIC";
    QTest::newRow("only CONNECT") << "connect_only"
                                  << "connect" << ConnectMode::Normal << "CONNECT_ONLY";
}

void TestDemoSessions::logon()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(ConnectMode, mode);
    QFETCH(QString, sessionUser);
    auto session = m_instance->connect(user, password, mode);
    QVERIFY(session->isConnected());
    QCOMPARE(value(*session, QStringLiteral("SELECT user FROM dual")).toString(), sessionUser);
    QCOMPARE(session->serverVersion(), QStringLiteral("19.0.0.0.0"));
    auto sys = m_instance->sys();
    // Ordering by logon_time puts the test's session ahead of the SYS session opened just after
    // it; sid >= 100 leaves out background sessions.
    const ResultSet rows = sys->query(
        QStringLiteral("SELECT username FROM v$session WHERE type = 'USER' AND sid >= 100 "
                       "ORDER BY logon_time, sid"));
    QCOMPARE(rows.rows.first().first().toString(), sessionUser);
}

void TestDemoSessions::logonErrors_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    // An empty server means the instance's own name, filled in by logonErrors.
    QTest::newRow("wrong password") << ""
                                    << "system"
                                    << "wrong" << 1017;
    QTest::newRow("locked") << ""
                            << "locked_user"
                            << "locked" << 28000;
    QTest::newRow("expired") << ""
                             << "expired_user"
                             << "expired" << 28001;
    QTest::newRow("SYS without SYSDBA") << ""
                                        << "sys"
                                        << "change_on_install" << 28009;
    QTest::newRow("unknown instance") << "NO_SUCH_DEMO"
                                      << "system"
                                      << "manager" << 12154;
}

void TestDemoSessions::logonErrors()
{
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);
    // The session starts out unconnected, so each row's failure comes from connect itself.
    auto session = Oracle::Demo::createDemoSession();
    Oracle::ConnectParams params;
    params.server = server.isEmpty() ? m_instance->name() : server;
    params.userName = user;
    params.password = password;
    QCOMPARE(oraCodeOf([&] { session->connect(params); }), code);
    QVERIFY(!session->isConnected());
    // A failed logon leaves no session behind.
    auto sys = m_instance->sys();
    // The only user session left is the SYS session doing the counting.
    QCOMPARE(value(*sys, QStringLiteral("SELECT count(*) FROM v$session WHERE sid >= 100")).toInt(),
             1);
}

void TestDemoSessions::sessionRow()
{
    auto session = m_instance->system();
    const ResultSet r = session->query(QStringLiteral(
        "SELECT s.username, s.status, s.type, s.server, s.program, s.machine, s.osuser, "
        "s.terminal, s.logon_time, s.audsid, p.spid, p.program "
        "FROM v$session s, v$process p "
        "WHERE s.paddr = p.addr AND s.sid = sys_context('USERENV', 'SID')"));
    QCOMPARE(r.rows.size(), 1);
    const QVector<QVariant> &row = r.rows.first();
    QCOMPARE(row.at(0).toString(), QStringLiteral("SYSTEM"));
    // The session is running the very query that reads its row.
    QCOMPARE(row.at(1).toString(), QStringLiteral("ACTIVE"));
    QCOMPARE(row.at(2).toString(), QStringLiteral("USER"));
    QCOMPARE(row.at(3).toString(), QStringLiteral("DEDICATED"));
    // Columns 4 to 7 (program, machine, osuser, terminal) only have to be filled in; the failure
    // message names the column.
    for (int i = 4; i <= 7; ++i)
        QVERIFY2(!row.at(i).toString().isEmpty(), qPrintable(r.columns.at(i).name));
    // Now is put into server time, like logon_time, and ten minutes of slack allows for a slow
    // run.
    const QDateTime now = Oracle::serverDateTime(QDateTime::currentDateTime());
    QVERIFY(qAbs(row.at(8).toDateTime().secsTo(now)) < 600);
    // audsid has to match the session's own userenv('SESSIONID').
    QCOMPARE(row.at(9), value(*session, QStringLiteral("SELECT userenv('SESSIONID') FROM dual")));
    QVERIFY(!row.at(10).toString().isEmpty());
    QVERIFY(row.at(11).toString().startsWith(QStringLiteral("oracle@")));
    // Seen from another session it waits for its client.
    auto other = m_instance->system();
    QCOMPARE(value(*other, QStringLiteral("SELECT status FROM v$session WHERE sid = :1"),
                   Oracle::positional({ownSid(*session)}))
                 .toString(),
             QStringLiteral("INACTIVE"));
}

void TestDemoSessions::twoSessionsAreTwoRows()
{
    auto first = m_instance->system();
    auto second = m_instance->system();
    const qint64 a = ownSid(*first);
    const qint64 b = ownSid(*second);
    // User sessions get SIDs of 100 and up.
    QVERIFY(a >= 100);
    QVERIFY(b >= 100);
    QVERIFY(a != b);
    QCOMPARE(value(*first,
                   QStringLiteral("SELECT count(*) FROM v$session WHERE sid IN (:1, :2) "
                                  "AND username = 'SYSTEM'"),
                   Oracle::positional({a, b}))
                 .toInt(),
             2);
    // Two distinct paddr values mean each session has its own process.
    QCOMPARE(value(*first,
                   QStringLiteral("SELECT count(DISTINCT paddr) FROM v$session "
                                  "WHERE sid IN (:1, :2)"),
                   Oracle::positional({a, b}))
                 .toInt(),
             2);
}

void TestDemoSessions::disconnectRemovesTheRows()
{
    auto watcher = m_instance->system();
    const QString processes = QStringLiteral("SELECT count(*) FROM v$process");
    // Counted after the watcher connects, so its own process is already included in before.
    const int before = value(*watcher, processes).toInt();
    auto session = m_instance->system();
    const qint64 sid = ownSid(*session);
    QCOMPARE(value(*watcher, processes).toInt(), before + 1);
    session->disconnect();
    QVERIFY(!session->isConnected());
    QCOMPARE(value(*watcher, QStringLiteral("SELECT count(*) FROM v$session WHERE sid = :1"),
                   Oracle::positional({sid}))
                 .toInt(),
             0);
    QCOMPARE(value(*watcher, processes).toInt(), before);
    // The freed SID is given to the next session, with a new serial number.
    auto next = m_instance->system();
    QCOMPARE(ownSid(*next), sid);
}

void TestDemoSessions::callsNeedAConnection()
{
    auto session = Oracle::Demo::createDemoSession();
    // 3114 is raised both before a first connect and after disconnect, for queries, blocks and
    // commits alike.
    QCOMPARE(oraCodeOf([&] { session->query(QStringLiteral("SELECT 1 FROM dual")); }), 3114);
    QCOMPARE(oraCodeOf([&] { session->execute(QStringLiteral("BEGIN NULL; END;")); }), 3114);
    QCOMPARE(oraCodeOf([&] { session->commit(); }), 3114);
    auto connected = m_instance->system();
    connected->disconnect();
    QCOMPARE(oraCodeOf([&] { connected->query(QStringLiteral("SELECT 1 FROM dual")); }), 3114);
}

void TestDemoSessions::clientInfo()
{
    auto session = m_instance->system();
    // set_client_info is called as a procedure, and set_module through named arguments given in
    // the reverse order of its parameters.
    session->callProcedure(QStringLiteral("sys.dbms_application_info.set_client_info"),
                           {QStringLiteral("Quvinta console")});
    session->execute(QStringLiteral(
        "BEGIN DBMS_APPLICATION_INFO.SET_MODULE(action_name => 'browse', module_name => 'lists'); "
        "END;"));
    const QString own =
        QStringLiteral("SELECT client_info, module, action FROM v$session WHERE sid = :1");
    auto watcher = m_instance->system();
    // Read from a second session so the values are the ones stored in v$session, not only the
    // session's own view.
    const ResultSet r = watcher->query(own, Oracle::positional({ownSid(*session)}));
    QCOMPARE(r.rows.first().at(0).toString(), QStringLiteral("Quvinta console"));
    QCOMPARE(r.rows.first().at(1).toString(), QStringLiteral("lists"));
    QCOMPARE(r.rows.first().at(2).toString(), QStringLiteral("browse"));
    QCOMPARE(value(*session, QStringLiteral("SELECT userenv('CLIENT_INFO') FROM dual")).toString(),
             QStringLiteral("Quvinta console"));
    // Longer values are cut to 64 bytes, not refused.
    session->callProcedure(QStringLiteral("dbms_application_info.set_client_info"),
                           {QString(100, QLatin1Char('x'))});
    QCOMPARE(watcher->query(own, Oracle::positional({ownSid(*session)}))
                 .rows.first()
                 .at(0)
                 .toString()
                 .size(),
             64);
}

// Each row is a block that must not compile; packageCallErrors expects ORA-06550 with the row's
// PLS code on a following line.
void TestDemoSessions::packageCallErrors_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("pls");
    QTest::newRow("unknown package") << "BEGIN no_such.proc(1); END;"
                                     << "PLS-00201";
    QTest::newRow("unknown procedure") << "BEGIN dbms_application_info.nothing; END;"
                                       << "PLS-00201";
    QTest::newRow("too many arguments")
        << "BEGIN dbms_application_info.set_client_info('a', 'b'); END;"
        << "PLS-00306";
    QTest::newRow("missing argument") << "BEGIN dbms_application_info.set_module('m'); END;"
                                      << "PLS-00306";
    QTest::newRow("unknown argument name")
        << "BEGIN dbms_application_info.set_client_info(info => 'a'); END;"
        << "PLS-00306";
    // A block that does not compile runs none of its statements, handler or not.
    QTest::newRow("no handler for compile errors")
        << "BEGIN dbms_application_info.set_client_info('ran'); no_such; "
           "EXCEPTION WHEN OTHERS THEN NULL; END;"
        << "PLS-00201";
    QTest::newRow("syntax") << "BEGIN dbms_application_info.set_client_info('a') END;"
                            << "PLS-00103";
    // A server wants the block's own semicolon after its END.
    QTest::newRow("block without its final semicolon")
        << "BEGIN dbms_application_info.set_client_info('a'); END" << "PLS-00103";
    QTest::newRow("DECLARE block without its final semicolon")
        << "DECLARE j NUMBER; BEGIN j := 1; dbms_application_info.set_client_info('a'); END"
        << "PLS-00103";
}

void TestDemoSessions::packageCallErrors()
{
    QFETCH(QString, block);
    QFETCH(QString, pls);
    auto session = m_instance->system();
    try {
        session->execute(block);
        QFAIL("the block ran");
    } catch (const Oracle::OracleError &error) {
        // Compile errors arrive as 6550 whatever the PLS error, with a line and column at the
        // start of the text.
        QCOMPARE(error.code(), 6550);
        QVERIFY2(error.text().startsWith(QStringLiteral("ORA-06550: line 1, column ")),
                 qPrintable(error.text()));
        QVERIFY2(error.text().contains(QLatin1Char('\n') + pls), qPrintable(error.text()));
    }
    // Client info is still null, so not even the leading set_client_info of the handler row ran.
    QVERIFY(!value(*session, QStringLiteral("SELECT client_info FROM v$session "
                                            "WHERE sid = sys_context('USERENV', 'SID')"))
                 .isValid());
    // An unknown package reached through callProcedure fails in the same way as one inside a
    // block.
    QCOMPARE(oraCodeOf([&] { session->callProcedure(QStringLiteral("dbms_nothing.run"), {1}); }),
             6550);
}

void TestDemoSessions::plsqlBlocks()
{
    auto session = m_instance->system();
    const QString info = QStringLiteral("SELECT client_info FROM v$session "
                                        "WHERE sid = sys_context('USERENV', 'SID')");
    // The block uses locals and to_char(40 + 2), so the client info must read "console 42".
    session->execute(
        QStringLiteral("DECLARE\n  prefix VARCHAR2(20) := 'console';\n  full_text VARCHAR2(64);\n"
                       "BEGIN\n  full_text := prefix || ' ' || to_char(40 + 2);\n"
                       "  dbms_application_info.set_client_info(full_text);\nEND;"));
    QCOMPARE(value(*session, info).toString(), QStringLiteral("console 42"));
    // PL/SQL binds a name once, however often it appears.
    session->execute(QStringLiteral("BEGIN dbms_application_info.set_client_info(:a || :a); "
                                    "NULL; END;"),
                     Oracle::positional({QStringLiteral("ab")}));
    // One value for :a fills both places it appears, giving "abab".
    QCOMPARE(value(*session, info).toString(), QStringLiteral("abab"));
    // ALTER SESSION run through EXECUTE IMMEDIATE must change the session's sql_trace just as a
    // direct statement does.
    session->execute(QStringLiteral("BEGIN EXECUTE IMMEDIATE 'ALTER SESSION SET SQL_TRACE = TRUE';"
                                    " END;"));
    QCOMPARE(value(*session, QStringLiteral("SELECT sql_trace FROM v$session "
                                            "WHERE sid = sys_context('USERENV', 'SID')"))
                 .toString(),
             QStringLiteral("ENABLED"));
    // A handler catches what fails while the block runs.
    session->execute(QStringLiteral("BEGIN EXECUTE IMMEDIATE 'ALTER SESSION SET nonsense = 1'; "
                                    "EXCEPTION WHEN OTHERS THEN "
                                    "dbms_application_info.set_client_info('handled'); END;"));
    QCOMPARE(value(*session, info).toString(), QStringLiteral("handled"));
    // A CALL statement reaches the same package procedure without a BEGIN ... END block.
    session->execute(QStringLiteral("CALL dbms_application_info.set_client_info('called')"));
    QCOMPARE(value(*session, info).toString(), QStringLiteral("called"));
}

void TestDemoSessions::transactions()
{
    auto sys = m_instance->sys();
    auto other = m_instance->sys();
    const QString count = QStringLiteral("SELECT count(*) FROM sys.aud$");
    const int before = value(*sys, count).toInt();
    // The audit rows in the seed are what the deletes below remove, at least one row per delete.
    QVERIFY(before > 1);
    // By default each statement is committed as it succeeds, as a client's execution does.
    sys->execute(QStringLiteral("DELETE FROM sys.aud$ WHERE sessionid = (SELECT max(sessionid) "
                                "FROM sys.aud$)"));
    // Measured through the other session, which sees only committed rows, so a positive number
    // proves the autocommit.
    const int committed = before - value(*other, count).toInt();
    QVERIFY(committed > 0);
    // Rolling back after an autocommitted statement restores nothing.
    sys->rollback();
    QCOMPARE(value(*sys, count).toInt(), before - committed);

    sys->setAutoCommit(false);
    const int start = value(*sys, count).toInt();
    sys->execute(QStringLiteral(
        "DELETE FROM sys.aud$ WHERE sessionid = (SELECT max(sessionid) FROM sys.aud$)"));
    const int deleted = start - value(*sys, count).toInt();
    QVERIFY(deleted > 0);
    // Others see the rows until the change is committed.
    QCOMPARE(value(*other, count).toInt(), start);
    sys->rollback();
    QCOMPARE(value(*sys, count).toInt(), start);
    sys->execute(
        QStringLiteral("DELETE FROM sys.aud$ WHERE sessionid = :1"),
        Oracle::positional({value(*sys, QStringLiteral("SELECT max(sessionid) FROM aud$"))}));
    sys->commit();
    QCOMPARE(value(*other, count).toInt(), start - deleted);
    // A failing statement undoes only itself; the transaction goes on.
    sys->execute(QStringLiteral("DELETE FROM sys.aud$ WHERE sessionid = (SELECT min(sessionid) "
                                "FROM sys.aud$)"));
    const int afterFirst = value(*sys, count).toInt();
    // 904 for the unknown column, while the earlier delete in the same transaction stays in place.
    QCOMPARE(
        oraCodeOf([&] { sys->execute(QStringLiteral("DELETE FROM sys.aud$ WHERE nosuch = 1")); }),
        904);
    QCOMPARE(value(*sys, count).toInt(), afterFirst);
    // DDL commits what came before it.
    sys->execute(QStringLiteral("ALTER SYSTEM SET open_cursors = 301 SCOPE = MEMORY"));
    sys->rollback();
    QCOMPARE(value(*other, count).toInt(), afterFirst);
}

// Expected codes: 2030 for a dynamic view, 1732 for a dictionary view, 942 for an unknown table
// and for the demo_v$session table behind v$session, 947 for too few values, 900 for an unknown
// statement, and 911 for a trailing semicolon.
void TestDemoSessions::dmlOnViews_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    QTest::newRow("dynamic view") << "DELETE FROM v$session" << 2030;
    QTest::newRow("dictionary view") << "UPDATE dba_users SET account_status = 'OPEN'" << 1732;
    QTest::newRow("unknown table") << "INSERT INTO no_table VALUES (1)" << 942;
    QTest::newRow("base table") << "DELETE FROM demo_v$session" << 942;
    QTest::newRow("values count") << "INSERT INTO sys.aud$ (sessionid, entryid) VALUES (1)" << 947;
    QTest::newRow("unknown statement") << "FROBNICATE EVERYTHING" << 900;
    QTest::newRow("terminator") << "DELETE FROM sys.aud$;" << 911;
}

void TestDemoSessions::dmlOnViews()
{
    QFETCH(QString, sql);
    QFETCH(int, code);
    auto sys = m_instance->sys();
    QCOMPARE(oraCodeOf([&] { sys->execute(sql); }), code);
}

void TestDemoSessions::alterSession()
{
    auto session = m_instance->system();
    const QString row = QStringLiteral("SELECT schemaname || '/' || sql_trace FROM v$session "
                                       "WHERE sid = sys_context('USERENV', 'SID')");
    // CURRENT_SCHEMA and sql_trace must both show up in the session's v$session row.
    session->execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = scott"));
    session->execute(QStringLiteral("ALTER SESSION SET sql_trace = true"));
    QCOMPARE(value(*session, row).toString(), QStringLiteral("SCOTT/ENABLED"));
    QCOMPARE(value(*session, QStringLiteral("SELECT sys_context('USERENV', 'CURRENT_SCHEMA') "
                                            "FROM dual"))
                 .toString(),
             QStringLiteral("SCOTT"));
    // Settings the instance accepts without showing them anywhere; each call only has to raise
    // nothing.
    session->execute(QStringLiteral("ALTER SESSION SET NLS_LANGUAGE = 'AMERICAN' "
                                    "NLS_TERRITORY = 'AMERICA'"));
    session->execute(QStringLiteral("ALTER SESSION SET EVENTS "
                                    "'10046 trace name context forever, level 12'"));
    session->execute(QStringLiteral("ALTER SESSION SET optimizer_mode = first_rows"));
    // Codes: 1435 for a schema that does not exist, 2248 for an unknown setting, and 2095 for
    // processes, which is a known parameter but not one this statement may change.
    QCOMPARE(oraCodeOf([&] {
                 session->execute(QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = nobody"));
             }),
             1435);
    QCOMPARE(oraCodeOf([&] { session->execute(QStringLiteral("ALTER SESSION SET nonsense = 1")); }),
             2248);
    QCOMPARE(
        oraCodeOf([&] { session->execute(QStringLiteral("ALTER SESSION SET processes = 10")); }),
        2095);
}

void TestDemoSessions::kill_data()
{
    QTest::addColumn<QString>("statement");
    // %1 becomes the victim's sid and serial#, written with spaces around the comma.
    QTest::newRow("kill") << "ALTER SYSTEM KILL SESSION '%1'";
    QTest::newRow("kill immediate") << "ALTER SYSTEM KILL SESSION '%1' IMMEDIATE";
    QTest::newRow("disconnect after the transaction")
        << "ALTER SYSTEM DISCONNECT SESSION '%1' POST_TRANSACTION";
    QTest::newRow("disconnect now") << "ALTER SYSTEM DISCONNECT SESSION '%1' IMMEDIATE";
}

void TestDemoSessions::kill()
{
    QFETCH(QString, statement);
    auto killer = m_instance->system();
    auto victim = m_instance->connect(QStringLiteral("scott"), QStringLiteral("tiger"));
    // SCOTT cannot read v$session; its SID comes from the session context.
    const qint64 sid =
        value(*victim, QStringLiteral("SELECT sys_context('USERENV', 'SID') FROM dual"))
            .toLongLong();
    const QString id =
        QString::number(sid) + QLatin1Char(',') +
        value(*killer, QStringLiteral("SELECT serial# FROM v$session WHERE sid = :1"),
              Oracle::positional({sid}))
            .toString();
    // For example, "123,45" becomes "123 , 45", so spaces around the comma have to be accepted.
    killer->execute(statement.arg(QString(id).replace(QLatin1Char(','), QStringLiteral(" , "))));
    const QString state = QStringLiteral("SELECT status || '/' || server FROM v$session "
                                         "WHERE sid = :1");
    // The row stays visible as KILLED with server PSEUDO until the victim makes its next call.
    QCOMPARE(value(*killer, state, Oracle::positional({sid})).toString(),
             QStringLiteral("KILLED/PSEUDO"));
    // The victim learns of it at its next call, and is then gone.
    QCOMPARE(oraCodeOf([&] { victim->query(QStringLiteral("SELECT 1 FROM dual")); }), 28);
    QVERIFY(!victim->isConnected());
    QCOMPARE(oraCodeOf([&] { victim->query(QStringLiteral("SELECT 1 FROM dual")); }), 3114);
    QVERIFY(!value(*killer, state, Oracle::positional({sid})).isValid());
}

void TestDemoSessions::killEndsTheVictimsTransaction()
{
    auto killer = m_instance->sys();
    auto victim = m_instance->sys();
    // The delete stays uncommitted, so the kill has something to undo.
    victim->setAutoCommit(false);
    const QString count = QStringLiteral("SELECT count(*) FROM sys.aud$");
    const int before = value(*killer, count).toInt();
    victim->execute(QStringLiteral("DELETE FROM sys.aud$"));
    QCOMPARE(value(*victim, count).toInt(), 0);
    killer->execute(QStringLiteral("ALTER SYSTEM KILL SESSION '%1'").arg(ownSidSerial(*victim)));
    // The kill rolls back the victim's delete; its commit fails with 28, and the killer counts the
    // original rows again.
    QCOMPARE(oraCodeOf([&] { victim->commit(); }), 28);
    QCOMPARE(value(*killer, count).toInt(), before);
}

// The placeholders are filled in by killErrors: %own with the killer's own id, %sid with the other
// session's SID, %other with its full id, and %killed with the id of a session killed beforehand.
// A suffix ,@2 names another instance.
void TestDemoSessions::killErrors_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");
    QTest::newRow("own session") << "ALTER SYSTEM KILL SESSION '%own'" << 27;
    QTest::newRow("no such session") << "ALTER SYSTEM KILL SESSION '999,1'" << 30;
    QTest::newRow("wrong serial") << "ALTER SYSTEM KILL SESSION '%sid,99999'" << 30;
    QTest::newRow("background process") << "ALTER SYSTEM KILL SESSION '1,1'" << 29;
    QTest::newRow("not a session id") << "ALTER SYSTEM KILL SESSION 'abc'" << 26;
    QTest::newRow("no quotes") << "ALTER SYSTEM KILL SESSION 12" << 26;
    QTest::newRow("other instance") << "ALTER SYSTEM KILL SESSION '%other,@2'" << 30;
    QTest::newRow("killed twice") << "ALTER SYSTEM KILL SESSION '%killed'" << 31;
    QTest::newRow("disconnect needs a mode") << "ALTER SYSTEM DISCONNECT SESSION '%other'" << 905;
}

void TestDemoSessions::killErrors()
{
    QFETCH(QString, statement);
    QFETCH(int, code);
    auto killer = m_instance->system();
    auto other = m_instance->system();
    // A session is killed in every row, not only the "killed twice" one, so all rows start from
    // the same set of sessions.
    auto killed = m_instance->system();
    const QString killedId = ownSidSerial(*killed);
    killer->execute(QStringLiteral("ALTER SYSTEM KILL SESSION '%1'").arg(killedId));
    // QString::replace changes statement in place, and none of the placeholders is a prefix of
    // another, so the order of the calls does not matter.
    statement.replace(QStringLiteral("%own"), ownSidSerial(*killer))
        .replace(QStringLiteral("%sid"), QString::number(ownSid(*other)))
        .replace(QStringLiteral("%other"), ownSidSerial(*other))
        .replace(QStringLiteral("%killed"), killedId);
    QCOMPARE(oraCodeOf([&] { killer->execute(statement); }), code);
    // A failing kill leaves the killer's own session connected.
    QVERIFY(killer->isConnected());
}

void TestDemoSessions::alterSystemNeedsPrivilege()
{
    auto scott = m_instance->connect(QStringLiteral("scott"), QStringLiteral("tiger"));
    auto system = m_instance->system();
    // SCOTT is refused with 1031 both for killing a session and for changing a parameter, and the
    // SYSTEM session goes on working.
    QCOMPARE(oraCodeOf([&] {
                 scott->execute(
                     QStringLiteral("ALTER SYSTEM KILL SESSION '%1'").arg(ownSidSerial(*system)));
             }),
             1031);
    QCOMPARE(
        oraCodeOf([&] { scott->execute(QStringLiteral("ALTER SYSTEM SET open_cursors = 400")); }),
        1031);
    QVERIFY(system->isConnected());
    QCOMPARE(value(*system, QStringLiteral("SELECT 1 FROM dual")).toInt(), 1);
}

void TestDemoSessions::release_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("banner");
    // Each banner is a prefix of the first v$version row for that release.
    QTest::newRow("9i") << "9.2.0.8.0"
                        << "Oracle9i Enterprise Edition Release 9.2.0.8.0";
    QTest::newRow("10g") << "10.2.0.4.0"
                         << "Oracle Database 10g Enterprise Edition Release 10.2.0.4.0";
    QTest::newRow("11g") << "11.2.0.4.0"
                         << "Oracle Database 11g Enterprise Edition Release 11.2.0.4.0";
    QTest::newRow("19c") << "19.0.0.0.0"
                         << "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0";
}

void TestDemoSessions::release()
{
    QFETCH(QString, release);
    QFETCH(QString, banner);
    // Builds an instance for the requested release instead of the default one used by init.
    DemoTestInstance instance(release);
    QCOMPARE(Oracle::Demo::fileRelease(instance.path()), release);
    auto sys = instance.sys();
    QCOMPARE(sys->serverVersion(), release);
    QCOMPARE(value(*sys, QStringLiteral("SELECT version FROM v$instance")).toString(), release);
    QVERIFY(value(*sys, QStringLiteral("SELECT banner FROM v$version WHERE rownum = 1"))
                .toString()
                .startsWith(banner));
    // Parameters come with their release.
    const bool hasMemoryTarget =
        release.startsWith(QLatin1Char('1')) && !release.startsWith(QLatin1String("10"));
    QCOMPARE(value(*sys, QStringLiteral("SELECT count(*) FROM v$parameter "
                                        "WHERE name = 'memory_target'"))
                 .toInt(),
             hasMemoryTarget ? 1 : 0);
    QCOMPARE(value(*sys, QStringLiteral("SELECT value FROM v$parameter WHERE name = 'spfile'"))
                 .toString()
                 .endsWith(QStringLiteral("/dbs/spfiledemo.ora")),
             true);
    QVERIFY(value(*sys, QStringLiteral("SELECT count(*) FROM v$parameter")).toInt() > 200);
    // Registering the same file for another release makes it that release's instance.
    const QString other = release == QLatin1String("19.0.0.0.0") ? QStringLiteral("11.2.0.4.0")
                                                                 : QStringLiteral("19.0.0.0.0");
    // SYS disconnects before the file is registered again; the session opened afterwards reports
    // the new release.
    sys->disconnect();
    Oracle::Demo::registerInstance(instance.name(), instance.path(), other);
    QCOMPARE(instance.sys()->serverVersion(), other);
}

QTEST_GUILESS_MAIN(TestDemoSessions)
#include "tst_demo_sessions.moc"
