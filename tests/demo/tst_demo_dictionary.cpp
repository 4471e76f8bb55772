#include "oracle/demo/DemoInstances.h"
#include "oracle/demo/Dictionary.h"
#include "oracle/demo/SqlFunctions.h"
#include "local/SqliteDb.h"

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

private:
    QTemporaryDir m_dir;
};

void TestDemoDictionary::releases_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("equal with missing zeros") << "10.2" << "10.2.0.0.0" << 0;
    QTest::newRow("numeric, not text order") << "9.2.0.8.0" << "10.1" << -1;
    QTest::newRow("suffix c") << "19.0.0.0.0" << "18c" << 1;
    QTest::newRow("patch level") << "11.2.0.1.0" << "11.2.0.2" << -1;
    QTest::newRow("same major") << "11.2.0.4.0" << "11.1" << 1;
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
        auto exists = db.prepare(QStringLiteral(
            "SELECT count(*) FROM sqlite_master WHERE type = 'view' AND name = ?"));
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

QTEST_GUILESS_MAIN(TestDemoDictionary)
#include "tst_demo_dictionary.moc"
