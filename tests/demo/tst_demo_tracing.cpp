#include "DemoTestInstance.h"
#include "local/SqliteDb.h"

#include <QTest>

namespace {

QVariant value(Oracle::Session &session, const QString &sql, const Oracle::BindList &binds = {})
{
    const Oracle::ResultSet result = session.query(sql, binds);
    return result.rows.isEmpty() ? QVariant() : result.rows.first().first();
}

// A session of the seed's blocking chain, so that tracing reaches a session other than the caller.
constexpr qint64 tracedSid = 47;

QString serialOf(Oracle::Session &session, qint64 sid)
{
    return value(session, QStringLiteral("SELECT serial# FROM v$session WHERE sid = :1"),
                 Oracle::positional({sid}))
        .toString();
}

// The trace state as the instance keeps it, read from its file: releases before 10.2 have it
// without showing it in v$session.
QString storedTrace(const DemoTestInstance &instance, qint64 sid)
{
    Local::SqliteDb db;
    db.open(instance.path(), Local::SqliteDb::Mode::ReadOnly);
    auto row = db.prepare(
        QStringLiteral("SELECT sql_trace || '/' || sql_trace_waits || '/' || sql_trace_binds "
                       "FROM \"demo_v$session\" WHERE sid = ?"));
    row.bind(1, sid);
    return row.step() ? row.textValue(0) : QString();
}

} // namespace

// Tracing another session through the package calls the sessions list sends, on a release
// that has dbms_monitor and on one that has only dbms_system.
class TestDemoTracing : public QObject
{
    Q_OBJECT

private slots:
    void traceOnAndOff_data();
    void traceOnAndOff();
    void traceShowsInSession();
    void traceErrors_data();
    void traceErrors();
};

void TestDemoTracing::traceOnAndOff_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("disable");

    const QString monitorOff =
        QStringLiteral("BEGIN sys.dbms_monitor.session_trace_disable(%1,%2); END;");
    const QString systemOff =
        QStringLiteral("BEGIN sys.dbms_system.set_sql_trace_in_session(%1,%2,FALSE); END;");
    const QString systemOn =
        QStringLiteral("BEGIN sys.dbms_system.set_sql_trace_in_session(%1,%2,TRUE); "
                       "sys.dbms_system.set_ev(%1,%2,10046,%3,''); END;");

    QTest::newRow("10.2 level 1")
        << "10.2.0.4.0"
        << "BEGIN sys.dbms_monitor.session_trace_enable(%1,%2,FALSE,FALSE); END;"
        << "ENABLED/FALSE/FALSE" << monitorOff;
    QTest::newRow("19 level 8, waits")
        << "19.0.0.0.0"
        << "BEGIN sys.dbms_monitor.session_trace_enable(%1,%2,TRUE,FALSE); END;"
        << "ENABLED/TRUE/FALSE" << monitorOff;
    QTest::newRow("11.2 level 12, waits and binds")
        << "11.2.0.4.0"
        << "BEGIN sys.dbms_monitor.session_trace_enable(%1,%2,TRUE,TRUE); END;"
        << "ENABLED/TRUE/TRUE" << monitorOff;
    QTest::newRow("9.2 level 4, binds")
        << "9.2.0.8.0" << QString(systemOn).replace("%3", "4") << "ENABLED/FALSE/TRUE" << systemOff;
    QTest::newRow("9.2 level 12") << "9.2.0.8.0" << QString(systemOn).replace("%3", "12")
                                  << "ENABLED/TRUE/TRUE" << systemOff;
    QTest::newRow("event level 0 ends the trace")
        << "9.2.0.8.0" << QString(systemOn).replace("%3", "0") << "DISABLED/FALSE/FALSE"
        << systemOff;
}

void TestDemoTracing::traceOnAndOff()
{
    QFETCH(QString, release);
    QFETCH(QString, enable);
    QFETCH(QString, state);
    QFETCH(QString, disable);

    DemoTestInstance instance(release);
    auto system = instance.system();
    const QString sid = QString::number(tracedSid);
    const QString serial = serialOf(*system, tracedSid);
    QCOMPARE(storedTrace(instance, tracedSid), QStringLiteral("DISABLED/FALSE/FALSE"));

    system->execute(enable.arg(sid, serial));
    QCOMPARE(storedTrace(instance, tracedSid), state);
    // Only the named session is traced.
    QCOMPARE(storedTrace(instance, 53), QStringLiteral("DISABLED/FALSE/FALSE"));

    system->execute(disable.arg(sid, serial));
    QCOMPARE(storedTrace(instance, tracedSid), QStringLiteral("DISABLED/FALSE/FALSE"));
}

void TestDemoTracing::traceShowsInSession()
{
    DemoTestInstance instance(QStringLiteral("10.2.0.4.0"));
    auto system = instance.system();
    const QString serial = serialOf(*system, tracedSid);
    system->execute(QStringLiteral("BEGIN sys.dbms_monitor.session_trace_enable(%1,%2,TRUE,TRUE);"
                                   " END;")
                        .arg(tracedSid)
                        .arg(serial));
    const Oracle::ResultSet r = system->query(
        QStringLiteral("SELECT sql_trace, sql_trace_waits, sql_trace_binds FROM v$session "
                       "WHERE sid = :1"),
        Oracle::positional({tracedSid}));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.first(), (QVariantList{QStringLiteral("ENABLED"), QStringLiteral("TRUE"),
                                           QStringLiteral("TRUE")}));
}

void TestDemoTracing::traceErrors_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");

    QTest::newRow("no such session")
        << "19.0.0.0.0"
        << "BEGIN sys.dbms_monitor.session_trace_enable(999,1,TRUE,FALSE); END;" << 30;
    QTest::newRow("serial of an earlier session")
        << "19.0.0.0.0"
        << "BEGIN sys.dbms_monitor.session_trace_disable(47,99999); END;" << 30;
    QTest::newRow("dbms_monitor came with release 10")
        << "9.2.0.8.0"
        << "BEGIN sys.dbms_monitor.session_trace_enable(47,1,TRUE,FALSE); END;" << 6550;
    QTest::newRow("set_ev needs all its arguments")
        << "9.2.0.8.0"
        << "BEGIN sys.dbms_system.set_ev(47,1,10046,8); END;" << 6550;
}

void TestDemoTracing::traceErrors()
{
    QFETCH(QString, release);
    QFETCH(QString, statement);
    QFETCH(int, code);

    DemoTestInstance instance(release);
    auto system = instance.system();
    QCOMPARE(oraCodeOf([&] { system->execute(statement); }), code);
    QCOMPARE(storedTrace(instance, tracedSid), QStringLiteral("DISABLED/FALSE/FALSE"));
}

QTEST_GUILESS_MAIN(TestDemoTracing)
#include "tst_demo_tracing.moc"
