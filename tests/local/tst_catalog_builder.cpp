#include "CatalogSource.h"
#include "local/LocalFiles.h"
#include "local/SqliteDb.h"

#include <QDir>
#include <QtTest>

using CatalogTool::Catalog;

namespace {

QString schemaSql()
{
    const QString path = qEnvironmentVariable("QUVINTA_SOURCE_DIR") + "/catalog/schema.sql";
    return QString::fromUtf8(Local::readWholeFile(path));
}

// A small, correct list: the base every broken variant below starts from.
const char *const ValidList = R"qvc(
# sessions
[form 1013]
Все сеансы

[dataset 1013]
SELECT <fields>
  FROM v$session s
 WHERE s.status LIKE :1 -- a comment with :notabind
   AND to_char(s.logon_time, 'HH24:MI') <> ':x'

[fields 1013]
# Expr                          | Alias | Sort | Desc | Filter | Label | Type      | Enabled
s.sid                           |       | 2    |      | T      | SID   | ftInteger |
s.serial#                       |       |      |      |        |       |           |
s.username || '@' || s.machine  | WHO   | 10   | T    |        |       | ftString  |
s.status                        |       |      |      |        |       |           | F

[params 1013]
1 | ftString | %

[filters 1013]
1 | Активные | s.status = 'ACTIVE'

[grid 1013/1 dataset 1013]
SID     | SID    | Идентификатор | 50
SERIAL# | Serial |               | 60 | F
who     | Кто    |               | 120

[dataset 1080]
SELECT u.username, u.account_status status, count(*) AS "Cnt", decode(x, 1, 'a') d,
       CASE WHEN a = 1 THEN 'y' END
  FROM dba_users u

[form 1037]
[grid 1037/1 dataset 1080]
USERNAME | | | 10
STATUS   | | | 10
CNT      | | | 10
D        | | | 10

[conf]
SessAll | StatusIndex | 0 | ftInteger | P
[listforms]
SessAll

[strings]
Buffer Cache | Буферный кэш
)qvc";

QStringList errorTexts(const Catalog &catalog)
{
    QStringList texts;
    for (const CatalogTool::SourceError &error : catalog.errors())
        texts << error.text();
    return texts;
}

} // namespace

class TestCatalogBuilder : public QObject
{
    Q_OBJECT

private slots:
    void validSourceBuildsEveryTable()
    {
        Catalog catalog;
        catalog.readText(QStringLiteral("lists.qvc"), QString::fromUtf8(ValidList));
        catalog.validate();
        QVERIFY2(catalog.errors().isEmpty(), qPrintable(errorTexts(catalog).join('\n')));

        Local::SqliteDb db;
        db.open(QStringLiteral(":memory:"), Local::SqliteDb::Mode::ReadWriteCreate);
        catalog.writeTo(db, schemaSql());

        const auto rows = [&db](const QString &sql) {
            QStringList result;
            Local::Statement query = db.prepare(sql);
            while (query.step()) {
                QStringList cells;
                for (int i = 0; i < query.columnCount(); ++i)
                    cells << (query.isNull(i) ? QStringLiteral("NULL") : query.textValue(i));
                result << cells.join('|');
            }
            return result;
        };
        QCOMPARE(rows("SELECT ID, Caption FROM Forms ORDER BY ID"),
                 QStringList({"1013|Все сеансы", "1037|"}));
        QCOMPARE(rows("SELECT SQL FROM DataSets WHERE ID = 1013"),
                 QStringList({"SELECT <fields>\r\n  FROM v$session s\r\n"
                              " WHERE s.status LIKE :1 -- a comment with :notabind\r\n"
                              "   AND to_char(s.logon_time, 'HH24:MI') <> ':x'"}));
        QCOMPARE(rows("SELECT Expr, Alias, SortIndex, SortDesc, Enabled, PIndex, Filter,"
                      " DisplayLabel, DataType FROM Fields ORDER BY PIndex"),
                 QStringList({"s.sid||2|F|T|1|T|SID|ftInteger", "s.serial#||NULL|F|T|2|F||",
                              "s.username || '@' || s.machine|WHO|10|T|T|3|F||ftString",
                              "s.status||NULL|F|F|4|F||"}));
        QCOMPARE(rows("SELECT Name, DataType, Value, Pindex FROM Params"),
                 QStringList({"1|ftString|%|1"}));
        QCOMPARE(rows("SELECT DataSetID, PIndex, Name, Condition FROM Filters"),
                 QStringList({"1013|1|Активные|s.status = 'ACTIVE'"}));
        QCOMPARE(rows("SELECT FormID, ID, DataSetID FROM Grids ORDER BY FormID"),
                 QStringList({"1013|1|1013", "1037|1|1080"}));
        QCOMPARE(rows("SELECT FieldName, Caption, Hint, Width, Visible, DisplayFormat, Enabled,"
                      " PIndex FROM Columns WHERE FormID = 1013 ORDER BY PIndex"),
                 QStringList({"SID|SID|Идентификатор|50|T||T|1", "SERIAL#|Serial||60|F||T|2",
                              "who|Кто||120|T||T|3"}));
        QCOMPARE(
            rows("SELECT Section, Name, Value, DataType, ParamType FROM Conf"
                 " ORDER BY Name"),
            QStringList({"SessAll|AutoFitCols|False|ftBoolean|P", "SessAll|ColsWidth||ftString|P",
                         "SessAll|StatusIndex|0|ftInteger|P"}));
        QCOMPARE(rows("SELECT Eng, Rus FROM Strings"), QStringList({"Buffer Cache|Буферный кэш"}));
    }

    void resultColumnsFollowTheSelectList()
    {
        Catalog catalog;
        catalog.readText(QStringLiteral("lists.qvc"), QString::fromUtf8(ValidList));
        // Disabled fields take no part; "||" does not make an alias of its last operand.
        QCOMPARE(catalog.resultColumns(1013).value_or(QStringList()),
                 QStringList({"SID", "SERIAL#", "WHO"}));
        QCOMPARE(catalog.resultColumns(1080).value_or(QStringList()),
                 QStringList({"USERNAME", "STATUS", "CNT", "D", "CASEWHENA=1THEN'Y'END"}));
        QVERIFY(!catalog.resultColumns(4711).has_value());
    }

    // Each row breaks the valid list in one place; the builder must name the line and the fault.
    void contentErrorsAreReported_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("message");

        QTest::newRow("unknown data type") << "| ftInteger |"
                                           << "| ftInt |" << 14 << "unknown data type \"ftInt\"";
        QTest::newRow("flag other than T/F")
            << "| 10   | T    |"
            << "| 10   | Y    |" << 16 << "Desc must be T, F or empty";
        QTest::newRow("lower-case flag")
            << "SERIAL# | Serial |               | 60 | F"
            << "SERIAL# | Serial |               | 60 | f" << 27 << "Visible must be T, F or empty";
        QTest::newRow("column that is no result column")
            << "who     | Кто"
            << "machine | Кто" << 28 << "column machine is no result column";
        QTest::newRow("column of a disabled field")
            << "who     | Кто"
            << "status  | Кто" << 28 << "column status is no result column";
        QTest::newRow("grid naming a missing dataset")
            << "[grid 1037/1 dataset 1080]"
            << "[grid 1037/1 dataset 1081]" << 36 << "names dataset 1081, which is not defined";
        QTest::newRow("grid without its form") << "[form 1037]"
                                               << "[form 1038]" << 36 << "has no [form 1037] block";
        QTest::newRow("duplicate dataset")
            << "[dataset 1080]"
            << "[dataset 1013]" << 30 << "dataset 1013 is already defined at";
        QTest::newRow("duplicate form") << "[form 1037]"
                                        << "[form 1013]" << 35 << "form 1013 is already defined at";
        QTest::newRow("duplicate grid")
            << "[grid 1037/1 dataset 1080]"
            << "[grid 1013/1 dataset 1080]" << 36 << "grid 1013/1 is already defined at";
        QTest::newRow("duplicate conf key, other case")
            << "[conf]\nSessAll | StatusIndex | 0 | ftInteger | P"
            << "[conf]\nSESSALL | autofitcols | True | ftBoolean | P" << 45
            << "configuration key SessAll/AutoFitCols is already defined at";
        QTest::newRow("duplicate conf key in one table")
            << "SessAll | StatusIndex | 0 | ftInteger | P"
            << "SessAll | StatusIndex | 0 | ftInteger | P\nSessAll | statusindex | 1 | ftInteger | "
               "P"
            << 44 << "configuration key SessAll/statusindex is already defined at";
        QTest::newRow("ParamType other than P/B")
            << "| ftInteger | P"
            << "| ftInteger | G" << 43 << "ParamType must be P";
        QTest::newRow("conf with unknown data type")
            << "| 0 | ftInteger | P"
            << "| 0 | Integer | P" << 43 << "unknown data type";
        QTest::newRow("duplicate parameter") << "1 | ftString | %"
                                             << "1 | ftString | %\n1 | ftString | _" << 21
                                             << "parameter 1 of dataset 1013 is given twice";
        QTest::newRow("bind without parameter")
            << "1 | ftString | %"
            << "2 | ftString | %" << 6 << "uses :1, which has no row";
        QTest::newRow("fields of a missing dataset")
            << "[fields 1013]"
            << "[fields 1014]" << 12 << "[fields 1014] names dataset 1014";
        QTest::newRow("second fields block")
            << "[params 1013]"
            << "[fields 1013]" << 19 << "[fields 1013] is already given at";
        QTest::newRow("duplicate filter index")
            << "1 | Активные | s.status = 'ACTIVE'"
            << "1 | Активные | s.status = 'ACTIVE'\n1 | Все | 1 = 1" << 24
            << "filter 1 of dataset 1013 is given twice";
        QTest::newRow("duplicate translation") << "Buffer Cache | Буферный кэш"
                                               << "Buffer Cache | Буферный кэш\nBuffer Cache | Кэш"
                                               << 49 << "\"Buffer Cache\" is already translated at";
        QTest::newRow("too many cells")
            << "1 | ftString | %"
            << "1 | ftString | % | extra" << 20 << "4 cells where at most 3";
        QTest::newRow("width not a number")
            << "| Идентификатор | 50"
            << "| Идентификатор | wide" << 26 << "Width must be a whole number";
        QTest::newRow("unknown block") << "[strings]"
                                       << "[string]" << 47 << "unknown block [string]";
        QTest::newRow("malformed grid header") << "[grid 1013/1 dataset 1013]"
                                               << "[grid 1013 dataset 1013]" << 25
                                               << "expected [grid FORM_ID/GRID dataset DATASET_ID]";
        QTest::newRow("text before the first block") << "# sessions"
                                                     << "sessions" << 2 << "text outside a block";
        QTest::newRow("dataset without SQL")
            << "[form 1037]"
            << "[dataset 1090]\n[form 1037]" << 35 << "dataset 1090 has no SQL text";
    }
    void contentErrorsAreReported()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, line);
        QFETCH(QString, message);
        QString source = QString::fromUtf8(ValidList);
        QVERIFY2(source.contains(from), qPrintable(from));
        source.replace(source.indexOf(from), from.size(), to);

        Catalog catalog;
        catalog.readText(QStringLiteral("lists.qvc"), source);
        catalog.validate();
        const QStringList errors = errorTexts(catalog);
        const QString expected = QStringLiteral("lists.qvc:%1: error: ").arg(line);
        const bool found = std::any_of(errors.cbegin(), errors.cend(), [&](const QString &e) {
            return e.startsWith(expected) && e.contains(message);
        });
        QVERIFY2(found, qPrintable(QStringLiteral("expected %1%2, got:\n%3")
                                       .arg(expected, message, errors.join('\n'))));
    }

    // The shipped catalogue: built by the build, encrypted, and the same as the plain image.
    void shippedCatalogueIsEncryptedAndComplete()
    {
        const QDir runtime(qEnvironmentVariable("QUVINTA_RUNTIME_DIR"));
        const QByteArray encrypted =
            Local::readWholeFile(runtime.filePath(QStringLiteral("quvinta.db")));
        const QByteArray plain =
            Local::readWholeFile(runtime.filePath(QStringLiteral("quvinta-plain.db")));
        QVERIFY(Local::isEncryptedCatalog(encrypted));
        QVERIFY(plain.startsWith("SQLite format 3"));
        QCOMPARE(Local::decryptCatalogImage(encrypted, Local::catalogKey()), plain);

        Catalog catalog;
        catalog.readFolder(qEnvironmentVariable("QUVINTA_SOURCE_DIR") + "/catalog");
        catalog.validate();
        QVERIFY2(catalog.errors().isEmpty(), qPrintable(errorTexts(catalog).join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestCatalogBuilder)
#include "tst_catalog_builder.moc"
