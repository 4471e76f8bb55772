#include "DemoTestInstance.h"
#include "local/SqliteDb.h"
#include "oracle/demo/DemoInstances.h"
#include "oracle/demo/Dictionary.h"
#include "oracle/demo/SqlFunctions.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Oracle::Demo;

class TestDemoDictionary : public QObject
{
    Q_OBJECT

private slots:
    void releases_data();
    void releases();
    void baseTablesFollowTheTsv();
    void viewsByRelease_data();
    void viewsByRelease();
    void viewsThroughOracleSql_data();
    void viewsThroughOracleSql();
    void freshCopies();

private:
    QTemporaryDir m_dir;
};

void TestDemoDictionary::releases_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("equal with missing zeros") << "10.2"
                                              << "10.2.0.0.0" << 0;
    QTest::newRow("numeric, not text order") << "9.2.0.8.0"
                                             << "10.1" << -1;
    QTest::newRow("suffix c") << "19.0.0.0.0"
                              << "18c" << 1;
    QTest::newRow("patch level") << "11.2.0.1.0"
                                 << "11.2.0.2" << -1;
    QTest::newRow("same major") << "11.2.0.4.0"
                                << "11.1" << 1;
}

void TestDemoDictionary::releases()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    QCOMPARE(compareReleases(a, b), order);
    QCOMPARE(compareReleases(b, a), -order);
}

void TestDemoDictionary::baseTablesFollowTheTsv()
{
    const QString path = m_dir.filePath(QStringLiteral("base.db"));
    createInstanceFile(path, QStringLiteral("9.2.0.8.0"));
    Local::SqliteDb db;
    db.open(path);
    for (const DictionaryView &view : Dictionary::instance().views()) {
        auto info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(view.baseTable()));
        int index = 0;
        while (info.step()) {
            QVERIFY2(index < view.columns.size(), qPrintable(view.name));
            const DictionaryColumn &column = view.columns[index++];
            QCOMPARE(info.textValue(1), column.baseName());
        }
        // Base tables hold every column of every release; the views pick theirs.
        QCOMPARE(index, view.columns.size());
    }
}

void TestDemoDictionary::viewsByRelease_data()
{
    QTest::addColumn<QString>("release");
    for (const char *release : {"9.2.0.8.0", "10.2.0.4.0", "11.2.0.4.0", "19.0.0.0.0"})
        QTest::newRow(release) << QString::fromLatin1(release);
}

void TestDemoDictionary::viewsByRelease()
{
    QFETCH(QString, release);
    const QString path = m_dir.filePath(release + QStringLiteral(".db"));
    createInstanceFile(path, release);
    QCOMPARE(fileRelease(path), release);
    Local::SqliteDb db;
    db.open(path);
    registerSqlFunctions(db, nullptr);
    for (const DictionaryView &view : Dictionary::instance().views()) {
        const auto columns = view.columnsIn(release);
        auto exists = db.prepare(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = ?"));
        exists.bind(1, view.viewName()).step();
        QCOMPARE(exists.intValue(0), columns.isEmpty() ? 0 : 1);
        if (columns.isEmpty())
            continue;
        auto select = db.prepare(QStringLiteral("SELECT * FROM \"%1\"").arg(view.viewName()));
        QCOMPARE(select.columnCount(), columns.size());
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(select.columnName(i), columns[i].name);
        while (select.step()) {
        }
    }
}

void TestDemoDictionary::viewsThroughOracleSql_data()
{
    viewsByRelease_data();
}

// Every view answers SELECT * as the console would ask it, with the release's columns in the
// documented order; a view that came later does not exist.
void TestDemoDictionary::viewsThroughOracleSql()
{
    QFETCH(QString, release);
    DemoTestInstance instance(release);
    auto sys = instance.sys();
    for (const DictionaryView &view : Dictionary::instance().views()) {
        const auto columns = view.columnsIn(release);
        const QString sql = QStringLiteral("SELECT * FROM %1").arg(view.name);
        try {
            const Oracle::ResultSet result = sys->query(sql);
            QVERIFY2(!columns.isEmpty(), qPrintable(view.name));
            QStringList expected;
            for (const DictionaryColumn &column : columns)
                expected << column.name;
            QStringList actual;
            for (const Oracle::Column &column : result.columns)
                actual << column.name;
            QCOMPARE(actual, expected);
        } catch (const Oracle::OracleError &error) {
            QVERIFY2(columns.isEmpty(), qPrintable(view.name + QLatin1String(": ") + error.text()));
            QCOMPARE(error.code(), 942);
        }
    }
}

void TestDemoDictionary::freshCopies()
{
    // A copy starts from the seed, whatever was done to another one.
    DemoTestInstance first;
    first.sys()->execute(QStringLiteral("ALTER SYSTEM SET open_cursors = 999 SCOPE = MEMORY"));
    DemoTestInstance second;
    const QString value =
        QStringLiteral("SELECT value FROM v$parameter WHERE name = 'open_cursors'");
    QCOMPARE(second.sys()->query(value).rows.first().first().toString(), QStringLiteral("300"));
    // Resetting an instance seeds it again.
    Oracle::Demo::resetInstance(first.name());
    QCOMPARE(first.sys()->query(value).rows.first().first().toString(), QStringLiteral("300"));
}

QTEST_GUILESS_MAIN(TestDemoDictionary)
#include "tst_demo_dictionary.moc"
