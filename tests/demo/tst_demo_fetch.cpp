/*
 * Writes 12000 generated rows straight into a demo instance's file through a local SQLite
 * transaction, then reads them back through a SYSTEM session ordered by n and checks every column
 * of every row against what was written. Each column mixes unique and repeating values in its own
 * pattern, so the fetch path has to handle both without letting a value leak into a neighbouring
 * row. The extra isValid comparison on code and day requires a null to come back as an invalid
 * QVariant, not just as something that compares equal to one.
 */
#include "DemoTestInstance.h"
#include "local/SqliteDb.h"
#include "oracle/demo/SqlFunctions.h"

#include <QTest>

// Big results: values that repeat are read once and shared, values that do not are read one by
// one; either way every row must come back with exactly its own values.
class TestDemoFetch : public QObject
{
    Q_OBJECT

    struct Row
    {
        qlonglong n;
        QVariant word; // unique at first, then repeating
        QVariant code; // always repeating, texts alike in their first characters
        QVariant day;  // unique time stamps at first, then repeating days
        QVariant tag;  // every other value unique, the rest repeating: shared, often displaced
    };

    // Builds the same rows on every call. For example, i = 3005 gives word "w0" (3005 % 5), code
    // codes[5] (3005 % 6, and 3005 % 11 is 2, so not null), day 2024-01-03 at midnight (3005 % 3 =
    // 2, and 3005 % 13 is 2, so not null), and tag "t3005" because i is odd.
    static QVector<Row> rows()
    {
        static const QStringList codes = {"AB", "ABC", "ABCD", "", "Ёж", "ab"};
        QVector<Row> out;
        for (int i = 0; i < 12000; ++i) {
            Row row;
            row.n = i;
            row.word = i < 3000 ? QStringLiteral("w%1").arg(i) : QStringLiteral("w%1").arg(i % 5);
            row.code = i % 11 == 0 ? QVariant() : QVariant(codes[i % codes.size()]);
            // The first 3000 rows share a day in pairs (i / 2); after that the days cycle through
            // three values.
            const QDate date = QDate(2024, 1, 1).addDays(i < 3000 ? i / 2 : i % 3);
            row.day = i % 13 == 0 ? QVariant()
                                  : QVariant(Oracle::serverDateTime(
                                        date, QTime(0, 0).addSecs(i < 3000 ? i * 7 : 0)));
            // Odd rows get a tag of their own; even rows take one of six shared tags, r0 to r5.
            row.tag = i % 2 ? QStringLiteral("t%1").arg(i) : QStringLiteral("r%1").arg(i % 6);
            out.append(row);
        }
        return out;
    }

private slots:
    void repeatedAndUniqueValuesComeBackExactly()
    {
        DemoTestInstance instance;
        const QVector<Row> expected = rows();
        {
            // The inner block ends db's lifetime before the session below queries the same file.
            Local::SqliteDb db;
            db.open(instance.path());
            db.exec("CREATE TABLE fetch_rows (n NUMBER, word VARCHAR2(20), code VARCHAR2(20), "
                    "day DATE, tag VARCHAR2(20))");
            // All 12000 inserts are committed together at the commit below.
            Local::Transaction transaction(db);
            auto insert = db.prepare("INSERT INTO fetch_rows VALUES (?, ?, ?, ?, ?)");
            for (const Row &row : expected) {
                // The one prepared statement is reused, so it is reset before each row's values
                // are bound.
                insert.reset();
                insert.bind(1, row.n);
                insert.bind(2, row.word);
                insert.bind(3, row.code);
                // Days are stored as Oracle::Demo::toJulian numbers; a null day stays a null
                // column.
                insert.bind(4, row.day.isValid()
                                   ? QVariant(Oracle::Demo::toJulian(row.day.toDateTime()))
                                   : QVariant());
                insert.bind(5, row.tag);
                insert.step();
            }
            transaction.commit();
        }
        const auto session = instance.system();
        const Oracle::ResultSet result =
            session->query("SELECT n, word, code, day, tag FROM fetch_rows ORDER BY n");
        QCOMPARE(result.rows.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const QVector<QVariant> &row = result.rows[i];
            const Row &want = expected[i];
            const QString where = QStringLiteral("row %1").arg(i);
            QVERIFY2(row[0] == QVariant(want.n), qPrintable(where));
            QVERIFY2(row[1] == want.word, qPrintable(where));
            QVERIFY2(row[2].isValid() == want.code.isValid() && row[2] == want.code,
                     qPrintable(where));
            QVERIFY2(row[3].isValid() == want.day.isValid() && row[3] == want.day,
                     qPrintable(where));
            QVERIFY2(row[4] == want.tag, qPrintable(where));
        }
    }
};

QTEST_GUILESS_MAIN(TestDemoFetch)
#include "tst_demo_fetch.moc"
