#include "ListFixtures.h"

#include "../demo/DemoTestInstance.h"

#include "listforms/ListQuery.h"
#include "listforms/VSTExport.h"
#include "local/SqliteDb.h"
#include "oracle/demo/SqlFunctions.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <time.h>

using namespace ListForms;
using ListFixtures::columns;
using ListFixtures::shownColumn;

// A server date is the date and time on the server's clock. The client here keeps central
// European time, whose clocks skip 02:00-03:00 on 31 March 2024 and repeat it on 27 October:
// the list must still show, order, export and bind back every date as the server keeps it.
class TestServerDates : public QObject
{
    Q_OBJECT

    DemoTestInstance m_instance;
    std::unique_ptr<Oracle::Session> m_session;

    // In id order; 2 lies in the client's skipped hour, 4 and 5 in its repeated one.
    const QStringList m_stamps = {"2024-03-31 01:30:00", "2024-03-31 02:30:00",
                                  "2024-03-31 03:30:00", "2024-10-27 02:30:00",
                                  "2024-10-27 02:10:00"};

    static QDateTime stampValue(const QString &stamp)
    {
        return Oracle::serverDateTime(
            QDateTime::fromString(stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

    // "yyyy-MM-dd hh:mm:ss" as the list shows it: "dd.MM.yyyy hh:mm:ss".
    static QString shown(const QString &stamp)
    {
        return stamp.mid(8, 2) + '.' + stamp.mid(5, 2) + '.' + stamp.left(4) + stamp.mid(10);
    }

    QVariant fetchedAt(int id)
    {
        const Oracle::ResultSet result =
            m_session->query("SELECT at FROM shift_log WHERE id = :1", Oracle::positional({id}));
        return result.rows.value(0).value(0);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        Local::SqliteDb db;
        db.open(m_instance.path());
        db.exec("CREATE TABLE shift_log (id NUMBER, at DATE)");
        auto insert = db.prepare("INSERT INTO shift_log VALUES (?, ?)");
        for (int i = 0; i < m_stamps.size(); ++i) {
            insert.reset();
            insert.bind(1, i + 1);
            insert.bind(2, Oracle::Demo::toJulian(stampValue(m_stamps[i])));
            insert.step();
        }
        m_session = m_instance.system();
    }

    void typedDatesKeepTheirWallClock()
    {
        for (const QString &stamp : m_stamps) {
            const Oracle::ResultSet result =
                m_session->query("SELECT TO_DATE(:1, 'YYYY-MM-DD HH24:MI:SS') FROM dual",
                                 Oracle::positional({stamp}));
            const QDateTime typed = result.rows.value(0).value(0).toDateTime();
            QVERIFY2(typed.isValid(), qPrintable(stamp));
            QCOMPARE(typed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), stamp);
        }
    }

    void fetchedDatesAreValidAndBindBackToTheirRows()
    {
        for (int id = 1; id <= m_stamps.size(); ++id) {
            const QVariant at = fetchedAt(id);
            QCOMPARE(at.typeId(), QMetaType::QDateTime);
            QVERIFY2(at.toDateTime().isValid(), qPrintable(m_stamps[id - 1]));
            QCOMPARE(at.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                     m_stamps[id - 1]);
            const Oracle::ResultSet same = m_session->query(
                "SELECT id FROM shift_log WHERE at = :1", Oracle::positional({at}));
            QCOMPARE(same.rows.size(), 1);
            QCOMPARE(same.rows[0][0].toLongLong(), qlonglong(id));
        }
    }

    void theListShowsSortsAndExportsTheServersClock()
    {
        ListQuery query(m_session.get());
        query.setSql("SELECT id, at FROM shift_log ORDER BY id");
        VSTGrid grid;
        grid.setColumns(columns({"ID", "AT"}));
        QVERIFY(VSTFillFromQuery(query, grid, nullptr, true));
        QStringList expected;
        for (const QString &stamp : m_stamps)
            expected << shown(stamp);
        QCOMPARE(shownColumn(grid, 1), expected);

        VSTSortByHeader(grid, 1);
        QCOMPARE(shownColumn(grid, 0), QStringList({"1", "2", "3", "5", "4"}));

        QTemporaryDir dir;
        const QString file = dir.filePath("shifts.csv");
        QVERIFY(VSTExportToFile(grid, file, efCSV, "shifts"));
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        for (const QString &stamp : m_stamps)
            QVERIFY2(bytes.contains(shown(stamp).toLatin1()), qPrintable(stamp));
    }
};

int main(int argc, char **argv)
{
    // The zone must be in place before anything reads it.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    QApplication app(argc, argv);
    TestServerDates test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_server_dates.moc"
