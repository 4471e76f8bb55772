#include "CatalogFixtures.h"
#include "ListFixtures.h"

#include "../demo/DemoTestInstance.h"

#include "listforms/CatalogReads.h"
#include "listforms/FindFrame.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QHeaderView>
#include <QtTest>

using namespace ListForms;

namespace {

// Fields written "expr|alias|sort|desc|enabled"; an empty sort is NULL.
void addFields(TestCatalog &catalog, int dataSetId, const QStringList &fields)
{
    for (const QString &text : fields) {
        const QStringList cells = text.split(QLatin1Char('|'));
        const QString sort = cells.value(2);
        catalog.field(dataSetId, cells.value(0), cells.value(1),
                      sort.isEmpty() ? QVariant() : QVariant(sort.toInt()), cells.value(3),
                      cells.value(4, QStringLiteral("T")));
    }
}

} // namespace

class TestCatalogReads : public QObject
{
    Q_OBJECT

private slots:
    void dataSetSql_data();
    void dataSetSql();
    void noEnabledFieldKeepsQueryText();
    void missingRowsAreNotErrors();
    void paramsTypedWithDefaults();
    void gridColumnsFromCatalogue();
    void hiddenColumnReadableByName();
    void filterCatalogue();
};

void TestCatalogReads::dataSetSql_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("expected");

    QTest::newRow("aliases, descending and plain sort")
        << "SELECT <fields> FROM v$session s"
        << QStringList{"s.sid||2", "s.username|USERNAME|1|T", "s.status"}
        << "SELECT s.sid, s.username USERNAME, s.status FROM v$session s\r\nORDER BY 2 DESC,1";
    QTest::newRow("blank alias is none, other aliases kept untrimmed")
        << "SELECT <fields> FROM t"
        << QStringList{"a|   ", "b| B ", "c|\t"}
        << "SELECT a, b  B , c FROM t";
    QTest::newRow("sort index 10 before 2")
        << "SELECT <fields> FROM t"
        << QStringList{"a||2", "b||10"}
        << "SELECT a, b FROM t\r\nORDER BY 2,1";
    QTest::newRow("sort index 1 before 10 before 2")
        << "SELECT <fields> FROM t"
        << QStringList{"a||2", "b||10", "c||1|T"}
        << "SELECT a, b, c FROM t\r\nORDER BY 3 DESC,2,1";
    QTest::newRow("sort index 0 and negative add nothing")
        << "SELECT <fields> FROM t"
        << QStringList{"a||0", "b||-1", "c||1|T"}
        << "SELECT a, b, c FROM t\r\nORDER BY 3 DESC";
    QTest::newRow("disabled fields take no position")
        << "SELECT <fields> FROM t"
        << QStringList{"a", "b||1||F", "c||1", "d|||T|", "e||2|T"}
        << "SELECT a, c, e FROM t\r\nORDER BY 2,3 DESC";
    QTest::newRow("placeholder in any case, every occurrence")
        << "SELECT <FIELDS> FROM t\r\nUNION ALL\r\nSELECT <Fields> FROM u"
        << QStringList{"x", "y Y2"}
        << "SELECT x, y Y2 FROM t\r\nUNION ALL\r\nSELECT x, y Y2 FROM u";
    QTest::newRow("no placeholder keeps its own list, still sorted")
        << "SELECT sid, username FROM v$session"
        << QStringList{"sid", "username||1|T"}
        << "SELECT sid, username FROM v$session\r\nORDER BY 2 DESC";
    QTest::newRow("no sort, no trailing line break")
        << "SELECT <fields>\r\n  FROM t\r\n WHERE a = :1"
        << QStringList{"a", "b"}
        << "SELECT a, b\r\n  FROM t\r\n WHERE a = :1";
    QTest::newRow("equal sort indices ordered by position text")
        << "SELECT <fields> FROM t"
        << QStringList{"f1", "f2", "f3||1", "f4", "f5", "f6", "f7", "f8", "f9", "f10||1"}
        << "SELECT f1, f2, f3, f4, f5, f6, f7, f8, f9, f10 FROM t\r\nORDER BY 10,3";
}

void TestCatalogReads::dataSetSql()
{
    QFETCH(QString, templateText);
    QFETCH(QStringList, fields);
    QFETCH(QString, expected);

    TestCatalog catalog;
    catalog.dataSet(7, templateText);
    addFields(catalog, 7, fields);
    // Another dataset's fields never leak into this one.
    catalog.dataSet(8, QStringLiteral("SELECT <fields> FROM other"));
    catalog.field(8, QStringLiteral("other_column"), QString(), 1);

    TCatalogReads reads(catalog.db());
    QCOMPARE(reads.GetDataSetSQL(7), expected);
    QCOMPARE(reads.GetDataSetText(7), templateText);

    ListQuery query;
    VSTGrid grid;
    catalog.grid(70, 1, 7);
    reads.PrepareGrid(70, 1, nullptr, query, grid);
    QCOMPARE(query.sql(), expected);
}

void TestCatalogReads::noEnabledFieldKeepsQueryText()
{
    TestCatalog catalog;
    catalog.dataSet(5, QStringLiteral("SELECT <fields> FROM t"));
    catalog.field(5, QStringLiteral("a"), QString(), 1, QString(), QStringLiteral("F"));
    catalog.grid(50, 1, 5);
    TCatalogReads reads(catalog.db());

    QCOMPARE(reads.GetDataSetSQL(5), QString());
    ListQuery query;
    query.setSql(QStringLiteral("SELECT 1 FROM dual"));
    VSTGrid grid;
    reads.PrepareGrid(50, 1, nullptr, query, grid);
    QCOMPARE(query.sql(), QStringLiteral("SELECT 1 FROM dual"));
}

void TestCatalogReads::missingRowsAreNotErrors()
{
    TestCatalog catalog;
    catalog.form(1, QStringLiteral("Профили по порядку"));
    TCatalogReads reads(catalog.db());

    QWidget widget;
    widget.setWindowTitle(QStringLiteral("before"));
    reads.GetFormCaption(2, &widget);
    QCOMPARE(widget.windowTitle(), QStringLiteral("before"));
    reads.GetFormCaption(1, &widget);
    QCOMPARE(widget.windowTitle(), QStringLiteral("Профили по порядку"));

    VSTGrid grid;
    QCOMPARE(reads.GetGridDataSetId(1, 1, grid), 0);
    QCOMPARE(grid.vstModel().columns().size(), 0);
    QCOMPARE(reads.GetDataSetText(99), QString());
    QCOMPARE(reads.GetDataSetSQL(99), QString());
    QVERIFY(reads.GetDataSetParams(99).isEmpty());
}

void TestCatalogReads::paramsTypedWithDefaults()
{
    TestCatalog catalog;
    catalog.dataSet(3, QStringLiteral("SELECT * FROM t WHERE a LIKE :1 AND b > :d1 AND c = :2"));
    catalog.param(3, QStringLiteral("1"), QStringLiteral("ftString"), QStringLiteral("%"));
    catalog.param(3, QStringLiteral("d1"), QStringLiteral("ftDateTime"), QVariant());
    catalog.param(3, QStringLiteral("2"), QStringLiteral("ftInteger"), QStringLiteral("10"));
    catalog.param(4, QStringLiteral("1"), QStringLiteral("ftFloat"), QStringLiteral("1.5"));
    TCatalogReads reads(catalog.db());

    const TQueryParams params = reads.GetDataSetParams(3);
    QCOMPARE(params.size(), 3);
    QCOMPARE(params[0].Name, QStringLiteral("1"));
    QCOMPARE(params[0].DataType, ftString);
    QCOMPARE(params[0].Value.toString(), QStringLiteral("%"));
    QCOMPARE(params[1].Name, QStringLiteral("d1"));
    QCOMPARE(params[1].DataType, ftDateTime);
    QVERIFY(!params[1].Value.isValid());
    QCOMPARE(params[2].DataType, ftInteger);

    // PrepareDataSet takes the stored text as it stands, and the binds convert the defaults.
    ListQuery query;
    reads.PrepareDataSet(3, query);
    QCOMPARE(query.sql(), reads.GetDataSetText(3));
    const Oracle::BindList binds = query.binds();
    QCOMPARE(binds.size(), 3);
    QCOMPARE(binds[2].value.typeId(), QMetaType::LongLong);
    QCOMPARE(binds[2].value.toLongLong(), 10);
    QVERIFY(!binds[1].value.isValid());
}

void TestCatalogReads::gridColumnsFromCatalogue()
{
    TestCatalog catalog;
    catalog.dataSet(9, QStringLiteral("SELECT <fields> FROM dba_data_files"));
    catalog.field(9, QStringLiteral("file_name"));
    catalog.grid(90, 1, 9);
    catalog.column(90, 1, QStringLiteral("FILE_NAME"), QStringLiteral("Файл"), 220);
    catalog.column(90, 1, QStringLiteral("GONE"), QStringLiteral("Нет"), 40, QStringLiteral("T"),
                   QString(), QStringLiteral("F"));
    catalog.column(90, 1, QStringLiteral("BYTES"), QStringLiteral("Размер"), 80,
                   QStringLiteral("T"), QStringLiteral("BYTES"));
    catalog.column(90, 2, QStringLiteral("OTHER"), QStringLiteral("Другая сетка"), 10);
    TCatalogReads reads(catalog.db());

    VSTGrid grid;
    TFindFrame findFrame;
    // Columns of an earlier set-up are replaced.
    grid.setColumns(ListFixtures::columns({"A", "B", "C"}));
    const QString sql = reads.SetupGridSQL(90, 1, &findFrame, grid);
    QCOMPARE(sql, QStringLiteral("SELECT file_name FROM dba_data_files"));
    QCOMPARE(findFrame.grid(), &grid);

    const QVector<TVSTColumn> &columns = grid.vstModel().columns();
    QCOMPARE(columns.size(), 2);
    QCOMPARE(columns[0].FieldName, QStringLiteral("FILE_NAME"));
    QCOMPARE(columns[0].Caption, QStringLiteral("Файл"));
    QCOMPARE(columns[0].Hint, QStringLiteral("Файл hint"));
    QCOMPARE(columns[0].ReferenceWidth, 220);
    QCOMPARE(columns[1].FieldName, QStringLiteral("BYTES"));
    QCOMPARE(grid.vstModel().displayFormat(1), TDisplayFormat::Bytes);
    QCOMPARE(grid.columnWidthOf(1), 80);

    TQueryParams params;
    QCOMPARE(reads.SetupGridSQLParams(90, 2, nullptr, grid, params), QString());
    QCOMPARE(grid.vstModel().columns().size(), 1);
    QCOMPARE(grid.vstModel().column(0).Caption, QStringLiteral("Другая сетка"));
}

void TestCatalogReads::hiddenColumnReadableByName()
{
    DemoTestInstance instance;
    auto session = instance.system();
    TestCatalog catalog;
    catalog.dataSet(11, QStringLiteral("SELECT <fields>\r\n  FROM dba_users\r\n"
                                       " WHERE username LIKE :1"));
    catalog.field(11, QStringLiteral("username"), QString(), 1);
    catalog.field(11, QStringLiteral("account_status"), QStringLiteral("STATE"));
    catalog.param(11, QStringLiteral("1"), QStringLiteral("ftString"), QStringLiteral("S%"));
    catalog.grid(110, 1, 11);
    catalog.column(110, 1, QStringLiteral("USERNAME"), QStringLiteral("Пользователь"), 120);
    catalog.column(110, 1, QStringLiteral("state"), QStringLiteral("Статус"), 90,
                   QStringLiteral("F"));

    ListQuery query(session.get());
    VSTGrid grid;
    TCatalogReads(catalog.db()).PrepareGrid(110, 1, nullptr, query, grid);
    QVERIFY(VSTFillFromQuery(query, grid, nullptr, true));

    QVERIFY(grid.header()->isSectionHidden(1));
    const VSTModel &model = grid.vstModel();
    QVERIFY(model.nodeCount() > 1);
    const int system = VSTFindNodeByValue(model, 0, QStringLiteral("SYSTEM"));
    QVERIFY(system >= 0);
    QCOMPARE(VSTGetNodeValue(model, system, QStringLiteral("State")).toString(),
             QStringLiteral("OPEN"));
    // Every row matched the catalogue default of the parameter, in its ORDER BY.
    QStringList names;
    for (int node : model.shownNodes())
        names << model.cellText(node, 0);
    QVERIFY(std::all_of(names.cbegin(), names.cend(),
                        [](const QString &name) { return name.startsWith(QLatin1Char('S')); }));
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(names, sorted);
}

void TestCatalogReads::filterCatalogue()
{
    TestCatalog catalog;
    catalog.filter(12, 2, QStringLiteral("Активные"), QStringLiteral("s.status = 'ACTIVE'"));
    catalog.filter(12, 0, QString(), QStringLiteral("ROWNUM <= 1000"));
    catalog.filter(13, 1, QStringLiteral("Чужой"), QStringLiteral("1 = 1"));
    catalog.filterField(12, QStringLiteral("s.sid"), QStringLiteral("SID"),
                        QStringLiteral("ftInteger"), QStringLiteral("T"), QStringLiteral("T"));
    catalog.filterField(12, QStringLiteral("s.serial#"), QStringLiteral("Serial#"), QString(),
                        QStringLiteral("T"), QStringLiteral("F"));
    catalog.filterField(12, QStringLiteral("s.program"), QStringLiteral("Программа"), QString(),
                        QStringLiteral("F"), QStringLiteral("T"));
    catalog.filterField(12, QStringLiteral("s.username"), QStringLiteral("Пользователь"),
                        QString(), QStringLiteral("T"), QStringLiteral("T"));

    const TFilterCatalog filters = TCatalogReads(catalog.db()).GetFilterCatalog(12);
    QCOMPARE(filters.Presets.size(), 2);
    QCOMPARE(filters.offeredPresets().size(), 1);
    QCOMPARE(filters.condition(0), QStringLiteral("ROWNUM <= 1000"));
    QCOMPARE(filters.Fields.size(), 2);
    QCOMPARE(filters.Fields[0].Expr, QStringLiteral("s.sid"));
    QCOMPARE(filters.Fields[0].DataType, QStringLiteral("ftInteger"));
    QCOMPARE(filters.Fields[1].DisplayLabel, QStringLiteral("Пользователь"));
}

QTEST_MAIN(TestCatalogReads)
#include "tst_catalog_reads.moc"
