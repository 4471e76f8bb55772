#include "DemoTestInstance.h"

#include <QTest>

namespace {

QVariant value(Oracle::Session &session, const QString &sql, const Oracle::BindList &binds = {})
{
    const Oracle::ResultSet result = session.query(sql, binds);
    return result.rows.isEmpty() ? QVariant() : result.rows.first().first();
}

QString sidSerial(Oracle::Session &session)
{
    const Oracle::ResultSet r = session.query(QStringLiteral(
        "SELECT sid, serial# FROM v$session WHERE sid = sys_context('USERENV', 'SID')"));
    return r.rows.first().at(0).toString() + QLatin1Char(',') + r.rows.first().at(1).toString();
}

QString status(Oracle::Session &session, const QString &id)
{
    return value(session, QStringLiteral("SELECT status FROM v$session WHERE sid = :1"),
                 Oracle::positional({id.section(QLatin1Char(','), 0, 0).toLongLong()}))
        .toString();
}

const QString countAudit = QStringLiteral("SELECT count(*) FROM sys.aud$");

} // namespace

// DISCONNECT SESSION ... POST_TRANSACTION lets the session's transaction finish: the session
// goes when it commits or rolls back, with its work kept or undone as it chose.
class TestDemoDisconnect : public QObject
{
    Q_OBJECT

private slots:
    void transactionFinishesFirst_data();
    void transactionFinishesFirst();
    void withoutTransactionAtOnce();
    void immediateRollsBack();
};

void TestDemoDisconnect::transactionFinishesFirst_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("commit keeps the work") << true;
    QTest::newRow("rollback undoes it") << false;
}

void TestDemoDisconnect::transactionFinishesFirst()
{
    QFETCH(bool, commit);

    DemoTestInstance instance;
    auto killer = instance.sys();
    auto victim = instance.sys();
    victim->setAutoCommit(false);
    const int before = value(*killer, countAudit).toInt();
    QVERIFY(before > 0);
    victim->execute(QStringLiteral("DELETE FROM sys.aud$"));
    const QString id = sidSerial(*victim);

    killer->execute(
        QStringLiteral("ALTER SYSTEM DISCONNECT SESSION '%1' POST_TRANSACTION").arg(id));
    QVERIFY(status(*killer, id) != QLatin1String("KILLED"));
    // The session goes on working inside its transaction.
    QCOMPARE(value(*victim, countAudit).toInt(), 0);

    if (commit)
        victim->commit();
    else
        victim->rollback();
    QCOMPARE(value(*killer, countAudit).toInt(), commit ? 0 : before);
    QCOMPARE(status(*killer, id), QStringLiteral("KILLED"));
    QCOMPARE(oraCodeOf([&] { victim->query(QStringLiteral("SELECT 1 FROM dual")); }), 28);
    QVERIFY(!victim->isConnected());
}

void TestDemoDisconnect::withoutTransactionAtOnce()
{
    DemoTestInstance instance(QStringLiteral("9.2.0.8.0"));
    auto killer = instance.system();
    auto victim = instance.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager"));
    const QString id = sidSerial(*victim);
    killer->execute(
        QStringLiteral("ALTER SYSTEM DISCONNECT SESSION '%1' POST_TRANSACTION").arg(id));
    QCOMPARE(status(*killer, id), QStringLiteral("KILLED"));
    QCOMPARE(oraCodeOf([&] { victim->query(QStringLiteral("SELECT 1 FROM dual")); }), 28);
}

void TestDemoDisconnect::immediateRollsBack()
{
    DemoTestInstance instance;
    auto killer = instance.sys();
    auto victim = instance.sys();
    victim->setAutoCommit(false);
    const int before = value(*killer, countAudit).toInt();
    victim->execute(QStringLiteral("DELETE FROM sys.aud$"));
    const QString id = sidSerial(*victim);
    killer->execute(QStringLiteral("ALTER SYSTEM DISCONNECT SESSION '%1' IMMEDIATE").arg(id));
    QCOMPARE(status(*killer, id), QStringLiteral("KILLED"));
    QCOMPARE(value(*killer, countAudit).toInt(), before);
    QCOMPARE(oraCodeOf([&] { victim->commit(); }), 28);
}

QTEST_GUILESS_MAIN(TestDemoDisconnect)
#include "tst_demo_disconnect.moc"
