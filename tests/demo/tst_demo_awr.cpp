/*
 * Runs the demo instance's workload repository and advisor procedures, each test on a fresh
 * DemoTestInstance of release 10.2 or 19, and checks their rows, reports and error texts. Most
 * tests open a SYSTEM session; the pack test opens a SYS session. Each test reads the local
 * database's newest snapshot with lastSnapshot and derives snapshot pairs from it by offsets. The
 * namespace helpers reduce a query to one value, run awr_report_html and join its rows into one
 * HTML text, and turn a thrown OracleError into its text, so a failing call compares as a plain
 * string. The _data slots feed releases, offsets and expected messages into the slots of the same
 * name.
 */
#include "DemoTestInstance.h"

#include <QRegularExpression>
#include <QTest>

using Oracle::BindList;
using Oracle::OracleError;
using Oracle::positional;

namespace {

// Release strings handed to DemoTestInstance; the ADDM tests rely on R10 lacking dbms_addm and on
// R19 having it.
const QString R10 = QStringLiteral("10.2.0.4.0");
const QString R19 = QStringLiteral("19.0.0.0.0");
// The production database whose snapshots the seed imported, numbered like the local ones.
constexpr qint64 importedDbid = 3141592653;

// Binds the values in order as :1, :2, … and returns the first column of the first row. With no
// row it returns an invalid QVariant, which toLongLong turns into 0 and toString into an empty
// string.
QVariant value(Oracle::Session &session, const QString &sql, const QVariantList &binds = {})
{
    const Oracle::ResultSet result = session.query(sql, positional(binds));
    return result.rows.isEmpty() ? QVariant() : result.rows.first().first();
}

// The dbid of the database the session is connected to, as opposed to importedDbid.
qint64 localDbid(Oracle::Session &session)
{
    return value(session, QStringLiteral("SELECT dbid FROM v$database")).toLongLong();
}

// Only the local database's snapshots count, because the imported ones share the numbering. A max
// over no row is NULL, which becomes 0 here.
qint64 lastSnapshot(Oracle::Session &session)
{
    return value(session, QStringLiteral("SELECT max(snap_id) FROM dba_hist_snapshot WHERE dbid = "
                                         "(SELECT dbid FROM v$database)"))
        .toLongLong();
}

// awr_report_html returns the report as a table of lines; its second argument is the instance
// number, fixed at 1. Joining the rows in order with newlines keeps the first line first, which
// startsWith("<html>") relies on.
QString awrReport(Oracle::Session &session, qint64 dbid, qint64 begin, qint64 end)
{
    QStringList lines;
    const Oracle::ResultSet rows = session.query(
        QStringLiteral("SELECT output FROM table(sys.dbms_workload_repository.awr_report_html("
                       ":1, :2, :3, :4))"),
        positional({dbid, 1, begin, end}));
    for (const auto &row : rows.rows)
        lines << row.value(0).toString();
    return lines.join(QLatin1Char('\n'));
}

// Returns the text of the OracleError that call throws, or an empty string when call returns
// normally; other exception types pass through to the caller.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const OracleError &error) {
        return error.text();
    }
    return QString();
}

} // namespace

// The workload repository and the advisors of the demo instance, as the AWR and ADDM lists use
// them, on a release before dbms_addm and on a current one.
class TestDemoAwr : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot supplies rows to the slot of the same name; the other slots run once.
    void snapshotGrowsFromTheLastOne_data();
    void snapshotGrowsFromTheLastOne();
    void reportShowsThePairsFigures_data();
    void reportShowsThePairsFigures();
    void wrongPairs_data();
    void wrongPairs();
    void sqlReport();
    void dropNamesItsDatabase();
    void addmTaskBlockBeforeRelease11();
    void analyzeDbNamesTheTask();
    void advisorErrors_data();
    void advisorErrors();
    void addmNeedsTheDiagnosticPack();
};

void TestDemoAwr::snapshotGrowsFromTheLastOne_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("10.2") << R10;
    QTest::newRow("19") << R19;
}

void TestDemoAwr::snapshotGrowsFromTheLastOne()
{
    QFETCH(QString, release);
    DemoTestInstance instance(release);
    auto session = instance.system();
    // Snapshot ids are handed out one at a time, so after create_snapshot the newest local id must
    // be exactly last + 1, e.g. 1240 after 1239.
    const qint64 last = lastSnapshot(*session);
    session->callProcedure(QStringLiteral("sys.dbms_workload_repository.create_snapshot"));
    const qint64 created = lastSnapshot(*session);
    QCOMPARE(created, last + 1);
    // The new interval starts where the last one ended, and its statistics keep growing.
    QCOMPARE(value(*session,
                   QStringLiteral("SELECT count(*) FROM dba_hist_snapshot n, dba_hist_snapshot l"
                                  " WHERE n.snap_id = :1 AND l.snap_id = :2 AND n.dbid = l.dbid"
                                  "   AND n.begin_interval_time = l.end_interval_time"
                                  "   AND n.startup_time = l.startup_time"),
                   {created, last})
                 .toInt(),
             1);
    // The first count covers the new snapshot's statistics whose value is at least the previous
    // one's. It must equal the number of statistics in the previous snapshot, so one statistic
    // that shrank, or one missing from the new snapshot, makes the two counts differ.
    QCOMPARE(value(*session,
                   QStringLiteral("SELECT count(*) FROM dba_hist_sysstat n, dba_hist_sysstat l"
                                  " WHERE n.snap_id = :1 AND l.snap_id = :2 AND n.dbid = l.dbid"
                                  "   AND n.stat_id = l.stat_id AND n.value >= l.value"),
                   {created, last}),
             value(*session, QStringLiteral("SELECT count(*) FROM dba_hist_sysstat WHERE snap_id "
                                            "= :1 AND dbid = (SELECT dbid FROM v$database)"),
                   {last}));
    // A report of the new pair runs.
    QVERIFY(awrReport(*session, localDbid(*session), last, created).contains(
        QStringLiteral("End of Report")));
}

void TestDemoAwr::reportShowsThePairsFigures_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("eventsHeading");
    // The top events section has a different title per release, so the heading travels with the
    // release.
    QTest::newRow("10.2") << R10 << "Top 5 Timed Events";
    QTest::newRow("19") << R19 << "Top 10 Foreground Events by Total Wait Time";
}

void TestDemoAwr::reportShowsThePairsFigures()
{
    QFETCH(QString, release);
    QFETCH(QString, eventsHeading);
    DemoTestInstance instance(release);
    auto session = instance.system();
    const qint64 end = lastSnapshot(*session);
    // The pair spans four snapshot intervals ending at the newest one, e.g. 1235 to 1239.
    const qint64 begin = end - 4;
    const QString html = awrReport(*session, localDbid(*session), begin, end);

    QVERIFY(html.startsWith(QStringLiteral("<html>")));
    QVERIFY(html.contains(QStringLiteral("WORKLOAD REPOSITORY report for")));
    // Both snapshot ids must appear as the contents of a table cell.
    QVERIFY(html.contains(QStringLiteral(">%1</td>").arg(begin)));
    QVERIFY(html.contains(QStringLiteral(">%1</td>").arg(end)));
    QVERIFY(html.contains(QStringLiteral("Load Profile")));
    QVERIFY(html.contains(eventsHeading));
    // The pair's own figures: its DB time, its longest wait and its longest statement.
    const double dbTimeMinutes =
        value(*session,
              QStringLiteral("SELECT (e.value - b.value) / 6000 FROM dba_hist_sysstat b,"
                             " dba_hist_sysstat e WHERE b.stat_name = 'DB time'"
                             " AND e.stat_name = 'DB time' AND b.snap_id = :1 AND e.snap_id = :2"
                             " AND b.dbid = e.dbid AND b.dbid = (SELECT dbid FROM v$database)"),
              {begin, end})
            .toDouble();
    // Dividing by 6000 turns hundredths of a second into minutes. For example, a growth of 90000
    // gives 15.00, and the report must then print "15.00 (mins)".
    QVERIFY(dbTimeMinutes > 0);
    QVERIFY2(html.contains(QString::number(dbTimeMinutes, 'f', 2) + QStringLiteral(" (mins)")),
             qPrintable(QString::number(dbTimeMinutes, 'f', 2)));
    // Sums elapsed time per statement over the snapshots after begin up to end, whose deltas make
    // up the pair. Ties go to the lower sql_id, so exactly one id is expected.
    const QString topSql =
        value(*session,
              QStringLiteral("SELECT sql_id FROM (SELECT sql_id, sum(elapsed_time_delta) t"
                             " FROM dba_hist_sqlstat WHERE snap_id > :1 AND snap_id <= :2"
                             " AND dbid = (SELECT dbid FROM v$database)"
                             " GROUP BY sql_id ORDER BY 2 DESC, 1) WHERE ROWNUM = 1"),
              {begin, end})
            .toString();
    const int sqlSection = html.indexOf(QStringLiteral("SQL ordered by Elapsed Time"));
    QVERIFY(sqlSection > 0);
    // The regular expression finds the first 13-character lower-case word after the section
    // heading. Requiring it to sit where topSql first appears means the top statement is listed
    // first.
    QCOMPARE(html.indexOf(QRegularExpression(QStringLiteral("\\b[0-9a-z]{13}\\b")), sqlSection),
             html.indexOf(topSql, sqlSection));
    // Idle waits are no part of the database's time.
    QVERIFY(html.contains(QStringLiteral("db file sequential read")));
    // SQL*Net message from client is an idle wait and must not be listed at all, while an ordinary
    // I/O wait must be.
    QVERIFY(!html.contains(QStringLiteral("SQL*Net message from client")));
}

void TestDemoAwr::wrongPairs_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("beginOffset"); // from the last snapshot; 1000 means "none such"
    QTest::addColumn<int>("endOffset");
    QTest::addColumn<QString>("message");

    // Every case is added once per release. The %b and %e placeholders stay in the message until
    // the test fills in the actual ids.
    for (const QString &release : {R10, R19}) {
        QTest::addRow("%s begin does not exist", qPrintable(release))
            << release << 1000 << 0 << "ORA-20200: Begin Snapshot Id %b does not exist for this "
                                       "database/instance";
        QTest::addRow("%s end does not exist", qPrintable(release))
            << release << -2 << 1000
            << "ORA-20200: End Snapshot Id %e does not exist for this database/instance";
        // Equal ids count as "not greater" and give the same message as reversed ids.
        QTest::addRow("%s begin equals end", qPrintable(release))
            << release << -2 << -2
            << "ORA-20200: End Snapshot Id %e must be greater than Begin Snapshot Id %b";
        QTest::addRow("%s begin after end", qPrintable(release))
            << release << 0 << -2
            << "ORA-20200: End Snapshot Id %e must be greater than Begin Snapshot Id %b";
    }
}

void TestDemoAwr::wrongPairs()
{
    QFETCH(QString, release);
    QFETCH(int, beginOffset);
    QFETCH(int, endOffset);
    QFETCH(QString, message);
    DemoTestInstance instance(release);
    auto session = instance.system();
    const qint64 last = lastSnapshot(*session);
    // An offset of 1000 becomes the id 99999 rather than last + 1000. For example, with last =
    // 1239, offsets -2 and -2 give begin = end = 1237, and the expected message reads "End
    // Snapshot Id 1237 must be greater than Begin Snapshot Id 1237".
    const qint64 begin = beginOffset == 1000 ? 99999 : last + beginOffset;
    const qint64 end = endOffset == 1000 ? 99999 : last + endOffset;
    message.replace(QStringLiteral("%b"), QString::number(begin));
    message.replace(QStringLiteral("%e"), QString::number(end));
    // The whole error text must match, not just its code.
    QCOMPARE(errorOf([&] { awrReport(*session, localDbid(*session), begin, end); }), message);
}

void TestDemoAwr::sqlReport()
{
    DemoTestInstance instance(R19);
    auto session = instance.system();
    const qint64 end = lastSnapshot(*session);
    // max(sql_id) picks one id, in a repeatable way, among the statements recorded in the newest
    // snapshot.
    const QString sqlId =
        value(*session, QStringLiteral("SELECT max(sql_id) FROM dba_hist_sqlstat WHERE snap_id = :1"),
              {end})
            .toString();
    // Works like awrReport but for awr_sql_report_html, whose fifth argument is the SQL id. The
    // range is the last three intervals up to end.
    const auto report = [&](const QString &id) {
        QStringList lines;
        const auto rows = session->query(
            QStringLiteral("SELECT output FROM table(sys.dbms_workload_repository."
                           "awr_sql_report_html(:1, :2, :3, :4, :5))"),
            positional({localDbid(*session), 1, end - 3, end, id}));
        for (const auto &row : rows.rows)
            lines << row.value(0).toString();
        return lines.join(QLatin1Char('\n'));
    };
    const QString html = report(sqlId);
    QVERIFY(html.contains(QStringLiteral("WORKLOAD REPOSITORY SQL Report")));
    QVERIFY(html.contains(QStringLiteral("SQL Id: ") + sqlId));
    const QString text =
        value(*session, QStringLiteral("SELECT sql_text FROM dba_hist_sqltext WHERE sql_id = :1"),
              {sqlId})
            .toString();
    // Only the first line of the statement text is looked for, HTML-escaped, because that is how
    // it must appear in the report.
    QVERIFY(html.contains(text.split(QLatin1Char('\n')).first().toHtmlEscaped()));
    // An id of the right length that no statement has gives ORA-20025 with the id quoted in the
    // text.
    QCOMPARE(errorOf([&] { report(QStringLiteral("0000000000000")); }),
             QStringLiteral("ORA-20025: SQL ID 0000000000000 does not exist for this "
                            "database/instance"));
}

void TestDemoAwr::dropNamesItsDatabase()
{
    DemoTestInstance instance(R19);
    auto session = instance.system();
    const qint64 local = localDbid(*session);
    // Counts one view's rows for a database and snapshot. The view name is pasted into the SQL
    // text because an object name cannot be a bind.
    const auto count = [&](qint64 dbid, qint64 snapId, const QString &view) {
        return value(*session,
                     QStringLiteral("SELECT count(*) FROM %1 WHERE dbid = :1 AND snap_id = :2")
                         .arg(view),
                     {dbid, snapId})
            .toInt();
    };
    // Both databases have a snapshot 1231, with its figures.
    QCOMPARE(count(importedDbid, 1231, QStringLiteral("dba_hist_snapshot")), 1);
    // Snapshot 1231 exists for both dbids, so the drop below must choose by dbid.
    QCOMPARE(count(local, 1231, QStringLiteral("dba_hist_snapshot")), 1);
    // The imported snapshot has statistics rows, so the emptiness checks after the drop prove that
    // something was removed.
    QVERIFY(count(importedDbid, 1231, QStringLiteral("dba_hist_sysstat")) > 0);

    // The third argument names the imported database, so only its snapshot 1231 goes, across all
    // four history views.
    session->callProcedure(QStringLiteral("sys.dbms_workload_repository.drop_snapshot_range"),
                           {1231, 1231, importedDbid});
    for (const QString &view : {QStringLiteral("dba_hist_snapshot"), QStringLiteral("dba_hist_sysstat"),
                                QStringLiteral("dba_hist_system_event"),
                                QStringLiteral("dba_hist_sqlstat")})
        QCOMPARE(count(importedDbid, 1231, view), 0);
    QCOMPARE(count(local, 1231, QStringLiteral("dba_hist_snapshot")), 1);
    QCOMPARE(count(importedDbid, 1232, QStringLiteral("dba_hist_snapshot")), 1);

    // Without a database the local one is meant.
    session->callProcedure(QStringLiteral("sys.dbms_workload_repository.drop_snapshot_range"),
                           {1231, 1232});
    // Both local snapshots of the range 1231..1232 are gone, while the imported 1232 stays.
    QCOMPARE(count(local, 1231, QStringLiteral("dba_hist_snapshot")), 0);
    QCOMPARE(count(local, 1232, QStringLiteral("dba_hist_snapshot")), 0);
    QCOMPARE(count(importedDbid, 1232, QStringLiteral("dba_hist_snapshot")), 1);
}

void TestDemoAwr::addmTaskBlockBeforeRelease11()
{
    DemoTestInstance instance(R10);
    auto session = instance.system();
    const qint64 end = lastSnapshot(*session);
    // Named binds: :1 is the advisor name, :2 receives the task id, :3 is the task name, and :4
    // and :5 are the last three intervals. Binds :2 and :3 carry the true flag and are read back
    // after the block.
    BindList binds = {{QStringLiteral("1"), QStringLiteral("ADDM")},
                      {QStringLiteral("2"), QVariant(), true},
                      {QStringLiteral("3"), QStringLiteral("ADDM:131226101500"), true},
                      {QStringLiteral("4"), end - 3},
                      {QStringLiteral("5"), end}};
    // :3 occurs four times and every occurrence takes the one named value. set_task_parameter is
    // called without the sys. prefix used on the other calls.
    session->executeBlock(
        QStringLiteral("BEGIN\n"
                       "  sys.dbms_advisor.create_task(:1, :2, :3);\n"
                       "  dbms_advisor.set_task_parameter( :3, 'START_SNAPSHOT', :4);\n"
                       "  dbms_advisor.set_task_parameter( :3, 'END_SNAPSHOT' , :5);\n"
                       "  sys.dbms_advisor.execute_task(:3);\n"
                       "END;"),
        binds);
    // The id written into :2 is the key for every view check below, so it is read only after
    // executeBlock has run.
    const QVariant taskId = binds[1].value;
    QCOMPARE(binds[2].value.toString(), QStringLiteral("ADDM:131226101500"));
    // The task is owned by the connected user and has run to completion.
    QCOMPARE(value(*session,
                   QStringLiteral("SELECT owner || ' ' || status || ' ' || advisor_name FROM "
                                  "dba_advisor_tasks WHERE task_id = :1"),
                   {taskId})
                 .toString(),
             QStringLiteral("SYSTEM COMPLETED ADDM"));
    QVERIFY(value(*session,
                  QStringLiteral("SELECT count(*) FROM dba_advisor_findings WHERE task_id = :1"),
                  {taskId})
                .toInt() > 0);

    // get_task_report takes the task name. Its report must name the task and the snapshot range
    // and hold at least one finding.
    const QString report =
        value(*session, QStringLiteral("SELECT sys.dbms_advisor.get_task_report(:1) FROM dual"),
              {QStringLiteral("ADDM:131226101500")})
            .toString();
    QVERIFY(report.contains(QStringLiteral("ADDM Report for Task 'ADDM:131226101500'")));
    QVERIFY(report.contains(QStringLiteral("AWR snapshot range from %1 to %2.").arg(end - 3).arg(end)));
    QVERIFY(report.contains(QStringLiteral("Finding 1: ")));

    // Release 10 has no dbms_addm.
    QVERIFY(errorOf([&] {
                // Only PLS-00201 is required in the text, because more text may surround it.
                session->callProcedure(QStringLiteral("sys.dbms_addm.delete"),
                                       {QStringLiteral("ADDM:131226101500")});
            }).contains(QStringLiteral("PLS-00201")));
    // Deleting through dbms_advisor must clear the task from every advisor view checked below,
    // keyed by the id captured earlier.
    session->callProcedure(QStringLiteral("sys.dbms_advisor.delete_task"),
                           {QStringLiteral("ADDM:131226101500")});
    for (const QString &view :
         {QStringLiteral("dba_advisor_tasks"), QStringLiteral("dba_advisor_findings"),
          QStringLiteral("dba_advisor_log"), QStringLiteral("dba_advisor_parameters")})
        QCOMPARE(value(*session,
                       QStringLiteral("SELECT count(*) FROM %1 WHERE task_id = :1").arg(view),
                       {taskId})
                     .toInt(),
                 0);
}

void TestDemoAwr::analyzeDbNamesTheTask()
{
    DemoTestInstance instance(R19);
    auto session = instance.system();
    const qint64 end = lastSnapshot(*session);
    // A name given comes back as it is; none gives one the server made up.
    const QVariantList named = session->callProcedure(
        QStringLiteral("sys.dbms_addm.analyze_db"),
        {QStringLiteral("ANALYZE_DB_TASK_131226101500"), end - 2, end});
    // The first value returned by callProcedure is the task name after the call.
    QCOMPARE(named.value(0).toString(), QStringLiteral("ANALYZE_DB_TASK_131226101500"));
    // A NULL name makes the server choose one of the form TASK_ followed by digits.
    const QVariantList unnamed =
        session->callProcedure(QStringLiteral("sys.dbms_addm.analyze_db"), {QVariant(), end - 2, end});
    const QString made = unnamed.value(0).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^TASK_\\d+$")).match(made).hasMatch(),
             qPrintable(made));
    // The generated task has run, and get_report finds it under that name.
    QCOMPARE(value(*session,
                   QStringLiteral("SELECT status FROM dba_advisor_tasks WHERE task_name = :1"),
                   {made})
                 .toString(),
             QStringLiteral("COMPLETED"));
    QVERIFY(value(*session, QStringLiteral("SELECT sys.dbms_addm.get_report(:1) FROM dual"), {made})
                .toString()
                .contains(QStringLiteral("ADDM Report for Task '%1'").arg(made)));
    // The name also comes back into a PL/SQL variable and an output bind.
    BindList binds = {{QStringLiteral("n"), QVariant(), true}};
    // The snapshot ids are written into the block text, not bound. t starts as ADDM_X, and the
    // test expects analyze_db to leave a given name unchanged.
    session->executeBlock(
        QStringLiteral("DECLARE t VARCHAR2(30) := 'ADDM_X'; BEGIN sys.dbms_addm.analyze_db(t, %1, "
                       "%2); :n := t; END;")
            .arg(end - 2)
            .arg(end),
        binds);
    QCOMPARE(binds[0].value.toString(), QStringLiteral("ADDM_X"));
    // Deleting the generated task leaves no row under its name.
    session->callProcedure(QStringLiteral("sys.dbms_addm.delete"), {made});
    QCOMPARE(value(*session, QStringLiteral("SELECT count(*) FROM dba_advisor_tasks WHERE "
                                            "task_name = :1"),
                   {made})
                 .toInt(),
             0);
}

void TestDemoAwr::advisorErrors_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("error");

    // analyze_db writes the name back into its first parameter, so a literal in that position
    // fails before the call runs.
    QTest::newRow("a literal for an OUT parameter")
        << "BEGIN sys.dbms_addm.analyze_db('X', 1, 2); END;"
        << "PLS-00363: expression 'X' cannot be used as an assignment target";
    QTest::newRow("a task of another user")
        << "BEGIN sys.dbms_addm.delete('SYS_AUTO_SQL_TUNING_TASK'); END;"
        << "ORA-13605: The specified task or object SYS_AUTO_SQL_TUNING_TASK does not exist for "
           "the current user.";
    // The second create_task reuses the name held in n, while i again receives the task id.
    QTest::newRow("a name taken")
        << "DECLARE i NUMBER; n VARCHAR2(30) := 'DUP'; BEGIN "
           "sys.dbms_advisor.create_task('ADDM', i, n); "
           "sys.dbms_advisor.create_task('ADDM', i, n); END;"
        << "ORA-13607: The specified task or object DUP already exists";
    QTest::newRow("a parameter ADDM does not have")
        << "DECLARE i NUMBER; n VARCHAR2(30) := 'P'; BEGIN "
           "sys.dbms_advisor.create_task('ADDM', i, n); "
           "sys.dbms_advisor.set_task_parameter(n, 'NO_SUCH', 1); END;"
        << "ORA-13602: The specified parameter NO_SUCH is not valid for task or object P.";
    // Ids above any seeded snapshot give ORA-13711, which quotes the range.
    QTest::newRow("snapshots that do not exist")
        << "DECLARE n VARCHAR2(30) := 'Q'; BEGIN sys.dbms_addm.analyze_db(n, 99998, 99999); END;"
        << "ORA-13711: Some snapshots in the range [99998, 99999] are missing key statistics.";
}

void TestDemoAwr::advisorErrors()
{
    QFETCH(QString, block);
    QFETCH(QString, error);
    DemoTestInstance instance(R19);
    auto session = instance.system();
    const QString text = errorOf([&] { session->execute(block); });
    // contains rather than equality, so text around the error does not fail the row.
    QVERIFY2(text.contains(error), qPrintable(text));
}

void TestDemoAwr::addmNeedsTheDiagnosticPack()
{
    DemoTestInstance instance(R19);
    // The SYS session is needed for ALTER SYSTEM; the instance exists only inside this test.
    auto session = instance.sys();
    const qint64 end = lastSnapshot(*session);
    // With pack access set to NONE, analyze_db must refuse and must leave no task named T1 behind.
    session->execute(QStringLiteral("ALTER SYSTEM SET control_management_pack_access = 'NONE'"));
    QCOMPARE(errorOf([&] {
                 session->callProcedure(QStringLiteral("sys.dbms_addm.analyze_db"),
                                        {QStringLiteral("T1"), end - 1, end});
             }),
             QStringLiteral("ORA-13717: Diagnostic Package License is needed for using this "
                            "feature."));
    QCOMPARE(value(*session, QStringLiteral("SELECT count(*) FROM dba_advisor_tasks WHERE "
                                            "task_name = 'T1'"))
                 .toInt(),
             0);
}

// Builds main around a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDemoAwr)
#include "tst_demo_awr.moc"
