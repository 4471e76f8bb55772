/*
 * Tests the demo instance's sys.dbms_job procedures as called from a SCOTT session. Calls naming
 * another user's job, or a job that does not exist, fail with ORA-23421 and leave the job
 * unchanged. submit numbers jobs after the seeded ones and checks the PL/SQL and the interval
 * formula before storing anything. run executes the job and keeps failures, broken, next_date and
 * last_date in dba_jobs in step. init builds a fresh instance and a SCOTT session for every test
 * function, and cleanup drops them in reverse order. value() reads results through a SYSTEM
 * session, and changeInstance() writes states the procedures cannot reach directly into the
 * instance file. The file also covers password verifiers and which user may change a job's
 * nls_env.
 */
#include "DemoTestInstance.h"

#include "local/SqliteDb.h"

#include <QtTest>

// The demo instance's job queue package: calls act only on the caller's own jobs, runs execute
// the job's PL/SQL and keep dba_jobs in step, interval formulas are evaluated as dates.
class TestDemoJobs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onlyTheOwnerActs_data();
    void onlyTheOwnerActs();
    void submitReturnsTheNumber();
    void submitChecksWhatAndInterval_data();
    void submitChecksWhatAndInterval();
    void runSucceeds();
    void runFailsAndBreaksAtSixteen();
    void runOnceRemovesTheJob();
    void brokenAndBack();
    void changeLeavesNullsAlone();
    void passwordVerifierRoundTrip();
    void onlySysChangesTheEnvironment();

private:
    QVariant value(const QString &sql);
    // A state the seed does not have, written straight into the instance's file.
    void changeInstance(const QString &sqliteSql)
    {
        Local::SqliteDb db;
        // Opens the instance's file read-write, and the test functions read the change back
        // through sessions on the following lines.
        db.open(m_instance->path(), Local::SqliteDb::Mode::ReadWrite);
        db.exec(sqliteSql);
    }
    qint64 submit(const QString &what, const QString &interval);

    // Rebuilt by init for each test function, so every test starts from the seed's seven jobs, 141
    // to 147.
    std::unique_ptr<DemoTestInstance> m_instance;
    // Every dbms_job call goes through this session; cleanup resets it before the instance it was
    // opened on.
    std::unique_ptr<Oracle::Session> m_scott;
};

void TestDemoJobs::init()
{
    m_instance = std::make_unique<DemoTestInstance>();
    m_scott = m_instance->connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
}

void TestDemoJobs::cleanup()
{
    m_scott.reset();
    m_instance.reset();
}

// Opens a separate SYSTEM session each time, so what a test reads does not depend on SCOTT's
// rights. It returns the first column of the first row; with no row it returns the text <no row>,
// so a missing job fails the comparison instead of looking like a null.
QVariant TestDemoJobs::value(const QString &sql)
{
    auto system = m_instance->system();
    const Oracle::ResultSet rows = system->query(sql);
    return rows.rows.isEmpty() ? QVariant(QStringLiteral("<no row>")) : rows.rows[0].value(0);
}

qint64 TestDemoJobs::submit(const QString &what, const QString &interval)
{
    // Arguments in order: job, what, next_date, interval. The job slot starts at -1, and
    // callProcedureInOut writes the assigned number back into it; next_date is passed as null.
    QVariantList args{-1, what, QVariant(), interval};
    m_scott->callProcedureInOut(QStringLiteral("sys.dbms_job.submit"), args);
    return args[0].toLongLong();
}

// Every row names job 143 except the last, which names job 999; both expect 23421, so a foreign
// job and a missing job are refused in the same way.
void TestDemoJobs::onlyTheOwnerActs_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QVariantList>("args");
    // Job 143 belongs to HR; SCOTT may not name it.
    QTest::newRow("run") << "sys.dbms_job.run" << QVariantList{143};
    QTest::newRow("remove") << "sys.dbms_job.remove" << QVariantList{143};
    QTest::newRow("broken") << "sys.dbms_job.broken" << QVariantList{143, true};
    QTest::newRow("what") << "sys.dbms_job.what" << QVariantList{143, QStringLiteral("NULL;")};
    QTest::newRow("interval") << "sys.dbms_job.interval"
                              << QVariantList{143, QStringLiteral("SYSDATE+1")};
    QTest::newRow("next_date") << "sys.dbms_job.next_date"
                               << QVariantList{143, QDateTime::currentDateTime()};
    QTest::newRow("change") << "sys.dbms_job.change"
                            << QVariantList{143, QVariant(), QVariant(), QVariant()};
    QTest::newRow("no such job") << "sys.dbms_job.run" << QVariantList{999};
}

void TestDemoJobs::onlyTheOwnerActs()
{
    QFETCH(QString, procedure);
    QFETCH(QVariantList, args);
    // Concatenating what, broken and interval lets a single comparison show that none of the three
    // changed.
    const QVariant before = value(QStringLiteral("SELECT what || broken || interval FROM "
                                                 "dba_jobs WHERE job = 143"));
    try {
        m_scott->callProcedure(procedure, args);
        // QFAIL returns from the test function; it does not throw, so the catch below only sees
        // the procedure's error.
        QFAIL("the call went through");
    } catch (const Oracle::OracleError &error) {
        QCOMPARE(error.code(), 23421);
        // The message has to name the job passed in, e.g. "ORA-23421: job number 143" for every
        // row except the one naming 999.
        QVERIFY2(error.text().startsWith(QStringLiteral("ORA-23421: job number ") +
                                         args[0].toString()),
                 qPrintable(error.text()));
    }
    QCOMPARE(value(QStringLiteral("SELECT what || broken || interval FROM dba_jobs "
                                  "WHERE job = 143")),
             before);
}

void TestDemoJobs::submitReturnsTheNumber()
{
    const qint64 first = submit(QStringLiteral("NULL;"), QStringLiteral("SYSDATE+1"));
    // 148 is one past the highest seeded number.
    QCOMPARE(first, 148); // after the seeded 141..147
    QCOMPARE(value(QStringLiteral("SELECT log_user || '/' || priv_user || '/' || schema_user || "
                                  "'/' || broken || '/' || failures || '/' || what FROM dba_jobs "
                                  "WHERE job = 148"))
                 .toString(),
             QStringLiteral("SCOTT/SCOTT/SCOTT/N/0/NULL;"));
    // A removed job's number is not handed out again.
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.remove"), {first});
    // 149 rather than 148 shows that numbers keep rising past a removed job; an interval of "null"
    // is accepted here.
    QCOMPARE(submit(QStringLiteral("NULL;"), QStringLiteral("null")), 149);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM dba_jobs WHERE job = 148")).toInt(), 0);
}

// Expected codes: 6550 when what does not compile as a statement, 932 when the interval gives a
// number instead of a date, 936 when the expression is cut off, 23420 when the next date falls in
// the past, and 0 when everything is accepted.
void TestDemoJobs::submitChecksWhatAndInterval_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("code");
    QTest::newRow("unknown procedure") << "scott.no_such_proc;" << "SYSDATE+1" << 6550;
    QTest::newRow("not a statement") << "NULL" << "SYSDATE+1" << 6550;
    QTest::newRow("not a date") << "NULL;" << "42" << 932;
    QTest::newRow("no expression") << "NULL;" << "SYSDATE+" << 936;
    QTest::newRow("in the past") << "NULL;" << "SYSDATE-1" << 23420;
    // Works out to tomorrow at 08:30: (8 + 30/60) / 24 = 8.5 hours as a fraction of a day, added
    // to tomorrow's midnight.
    QTest::newRow("fine") << "BEGIN NULL; END;" << "TRUNC(SYSDATE+1)+(08+(30/60))/24" << 0;
}

void TestDemoJobs::submitChecksWhatAndInterval()
{
    QFETCH(QString, what);
    QFETCH(QString, interval);
    QFETCH(int, code);
    // oraCodeOf gives 0 when the call raises nothing, which the "fine" row relies on.
    QCOMPARE(oraCodeOf([&] { submit(what, interval); }), code);
    // A refused submit leaves the seven seeded jobs; an accepted one adds an eighth.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM dba_jobs")).toInt(), code ? 7 : 8);
}

void TestDemoJobs::runSucceeds()
{
    const qint64 job = submit(QStringLiteral("NULL;"), QStringLiteral("TRUNC(SYSDATE)+2"));
    // A failure count that submit would not set, so the successful run has to reset it to 0.
    changeInstance(QStringLiteral("UPDATE demo_dba_jobs SET failures = 3 WHERE job = ") +
                   QString::number(job));
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.run"), {job});
    const QString where = QStringLiteral(" FROM dba_jobs WHERE job = ") + QString::number(job);
    QCOMPARE(value(QStringLiteral("SELECT failures || broken") + where).toString(),
             QStringLiteral("0N"));
    // After the run, next_date is worked out from the interval; TRUNC puts it at midnight, and
    // next_sec follows it.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*)") + where +
                   QStringLiteral(" AND next_date = TRUNC(SYSDATE)+2 AND last_date IS NOT NULL"
                                  " AND next_sec = '00:00:00'"))
                 .toInt(),
             1);
}

void TestDemoJobs::runFailsAndBreaksAtSixteen()
{
    const qint64 job = submit(QStringLiteral("NULL;"), QStringLiteral("SYSDATE+1"));
    const QString where = QStringLiteral(" WHERE job = ") + QString::number(job);
    // What fails at run time: a statement the instance refuses.
    changeInstance(QStringLiteral("UPDATE demo_dba_jobs SET failures = 14, what = "
                                  "'DELETE FROM scott.no_such;'") +
                   where);
    // The file starts at 14 failures, so two failing runs reach 15 and then 16, and the sixteenth
    // marks the job broken.
    for (int failures : {15, 16}) {
        try {
            m_scott->callProcedure(QStringLiteral("sys.dbms_job.run"), {job});
            QFAIL("the run succeeded");
        } catch (const Oracle::OracleError &error) {
            // 12011 is the error run reports, and it carries the job statement's own ORA-00942 in
            // its text.
            QCOMPARE(error.code(), 12011);
            QVERIFY2(error.text().contains(QStringLiteral("ORA-00942")), qPrintable(error.text()));
        }
        QCOMPARE(value(QStringLiteral("SELECT failures FROM dba_jobs") + where).toInt(), failures);
    }
    // A broken job gets next_date 4000-01-01.
    QCOMPARE(value(QStringLiteral("SELECT broken || TO_CHAR(next_date, 'YYYY-MM-DD') FROM "
                                  "dba_jobs") +
                   where)
                 .toString(),
             QStringLiteral("Y4000-01-01"));
}

void TestDemoJobs::runOnceRemovesTheJob()
{
    // A NULL interval makes the job run once; a successful run then deletes it.
    const qint64 job = submit(QStringLiteral("NULL;"), QStringLiteral("NULL"));
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.run"), {job});
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM dba_jobs WHERE job = ") +
                   QString::number(job))
                 .toInt(),
             0);
}

void TestDemoJobs::brokenAndBack()
{
    const qint64 job = submit(QStringLiteral("NULL;"), QStringLiteral("SYSDATE+1"));
    const QString where = QStringLiteral(" FROM dba_jobs WHERE job = ") + QString::number(job);
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.broken"), {job, true});
    // Breaking the job moves next_date to year 4000, at midnight.
    QCOMPARE(value(QStringLiteral("SELECT broken || TO_CHAR(next_date, 'YYYY') || next_sec") +
                   where)
                 .toString(),
             QStringLiteral("Y400000:00:00"));
    // Enabled without a date: the job is due now.
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.broken"), {job, false});
    QCOMPARE(value(QStringLiteral("SELECT broken || CASE WHEN next_date <= SYSDATE THEN 'due' "
                                  "END") +
                   where)
                 .toString(),
             QStringLiteral("Ndue"));
    const QDateTime next = Oracle::serverDateTime(QDate(2031, 5, 6), QTime(7, 8, 9));
    // The job is broken again first, so the next call takes it from broken to enabled with an
    // explicit date.
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.broken"), {job, true});
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.broken"), {job, false, next});
    // next_sec mirrors the time part of the date that was given.
    QCOMPARE(value(QStringLiteral("SELECT TO_CHAR(next_date, 'YYYY-MM-DD HH24:MI:SS') || ' ' "
                                  "|| next_sec") +
                   where)
                 .toString(),
             QStringLiteral("2031-05-06 07:08:09 07:08:09"));
}

void TestDemoJobs::changeLeavesNullsAlone()
{
    const qint64 job = submit(QStringLiteral("NULL;"), QStringLiteral("SYSDATE+1"));
    const QString where = QStringLiteral(" FROM dba_jobs WHERE job = ") + QString::number(job);
    // Null next_date and interval arguments leave those fields as they were; only what changes.
    m_scott->callProcedure(QStringLiteral("sys.dbms_job.change"),
                           {job, QStringLiteral("BEGIN NULL; END;"), QVariant(), QVariant()});
    QCOMPARE(value(QStringLiteral("SELECT what || '|' || interval") + where).toString(),
             QStringLiteral("BEGIN NULL; END;|SYSDATE+1"));
    // A formula that gives no date is refused and the job keeps its own.
    QCOMPARE(oraCodeOf([&] {
                 m_scott->callProcedure(QStringLiteral("sys.dbms_job.interval"),
                                        {job, QStringLiteral("42")});
             }),
             932);
    QCOMPARE(value(QStringLiteral("SELECT interval") + where).toString(),
             QStringLiteral("SYSDATE+1"));
}

// Saves SCOTT's stored verifier, changes the password, then restores the saved verifier with
// IDENTIFIED BY VALUES. The old password must fail with 1017 after the change and work again after
// the restore. HR may not read sys.user$ at all.
void TestDemoJobs::passwordVerifierRoundTrip()
{
    auto system = m_instance->system();
    const Oracle::ResultSet stored = system->query(
        QStringLiteral("SELECT password, spare4 FROM sys.user$ WHERE name = 'SCOTT'"));
    QCOMPARE(stored.rows.size(), 1);
    // The verifier is given as spare4, a semicolon, then password, in that order.
    const QString verifier =
        stored.rows[0][1].toString() + QLatin1Char(';') + stored.rows[0][0].toString();
    system->execute(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY Q1234567"));
    QCOMPARE(oraCodeOf([&] { m_instance->connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")); }),
             1017);
    system->execute(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY VALUES '") + verifier +
                    QLatin1Char('\''));
    QCOMPARE(oraCodeOf([&] { m_instance->connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")); }),
             0);
    // Only administrators read the verifiers.
    QCOMPARE(oraCodeOf([&] {
                 m_instance->connect(QStringLiteral("HR"), QStringLiteral("hr"))
                     ->query(QStringLiteral("SELECT password FROM sys.user$"));
             }),
             942);
}

void TestDemoJobs::onlySysChangesTheEnvironment()
{
    // Positional values bind in order of appearance, so the first value goes into :2 (nls_env) and
    // 142 into :1 (job), even though the placeholders are numbered the other way.
    const QString update = QStringLiteral("UPDATE sys.dba_jobs SET nls_env = :2 WHERE job = :1");
    // A SYSTEM session is refused with 1031; the same update runs for SYS on the next line.
    QCOMPARE(oraCodeOf([&] {
                 m_instance->system()->execute(update, Oracle::positional({"X", 142}));
             }),
             1031);
    m_instance->sys()->execute(update, Oracle::positional({"NLS_LANGUAGE='RUSSIAN'", 142}));
    QCOMPARE(value(QStringLiteral("SELECT nls_env FROM dba_jobs WHERE job = 142")).toString(),
             QStringLiteral("NLS_LANGUAGE='RUSSIAN'"));
}

QTEST_GUILESS_MAIN(TestDemoJobs)
#include "tst_demo_jobs.moc"
