// Checks the shipped catalogue against the demo instance: every grid's dataset runs with its
// default parameters on each release it is used on, every enabled grid column names a result
// column of it, every filter preset runs too, and so does each dataset read on its own.
//
// A form, grid or dataset used only on some releases gets one line in Releases below.

#include "../demo/DemoTestInstance.h"

#include "listforms/CatalogReads.h"
#include "listforms/ListQuery.h"
#include "listforms/QviAppFilter.h"
#include "listforms/VSTGrid.h"
#include "local/SqliteDb.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <map>

using namespace ListForms;

namespace {

const QString R9 = QStringLiteral("9.2.0.8.0");
const QString R10 = QStringLiteral("10.2.0.4.0");
const QString R11 = QStringLiteral("11.2.0.4.0");
const QString R19 = QStringLiteral("19.0.0.0.0");
const QStringList AllReleases = {R9, R10, R11, R19};
const QStringList From10 = {R10, R11, R19};
const QStringList From11 = {R11, R19};
const QStringList Below10 = {R9};
const QStringList Below11 = {R9, R10};
// Releases before 9 have no demo instance: such a branch is not run here.
const QStringList Below9 = {};

enum class Kind { Form, DataSet };
enum class User { System, Sys };

struct ReleaseRule
{
    Kind kind;
    int id;
    int grid; // 0: every grid of the form
    QStringList releases;
    User user = User::System;
};

// The version conditions under which the program uses a form, grid or dataset; anything not
// listed is used on every release, connected as SYSTEM.
const QVector<ReleaseRule> Releases = {
    {Kind::Form, 1005, 0, AllReleases},
    {Kind::Form, 1008, 0, Below9},
    {Kind::Form, 1011, 0, From10},
    {Kind::Form, 1012, 0, Below10},
    {Kind::Form, 1015, 0, From10},
    {Kind::Form, 1016, 0, Below10},
    {Kind::Form, 1017, 0, From10},
    {Kind::Form, 1058, 0, Below10},
    {Kind::Form, 1019, 0, From10},
    {Kind::Form, 1020, 0, Below10},
    {Kind::Form, 1021, 0, From11},
    {Kind::Form, 1022, 0, Below9},
    {Kind::Form, 1023, 0, Below11},
    // The alert views came with release 10, where the navigator offers them.
    {Kind::Form, 1024, 0, From10},
    {Kind::Form, 1025, 0, From10},
    {Kind::Form, 1030, 0, From10},
    {Kind::Form, 1060, 0, Below10},
    {Kind::Form, 1031, 0, From10, User::Sys},
    {Kind::Form, 1061, 0, Below10, User::Sys},
    {Kind::Form, 1032, 0, AllReleases},
    {Kind::Form, 1062, 0, Below9},
    {Kind::Form, 1033, 0, From10},
    {Kind::Form, 1063, 0, Below10},
    {Kind::Form, 1035, 0, From10},
    {Kind::Form, 1036, 0, From10},
    {Kind::Form, 1045, 1, From10},
    {Kind::Form, 1045, 2, Below10},
    {Kind::Form, 1045, 4, From10},
    {Kind::Form, 1045, 5, Below10},
    {Kind::Form, 1064, 1, From10},
    {Kind::Form, 1064, 3, Below10},
    {Kind::Form, 1073, 0, From10},
    {Kind::Form, 1074, 0, Below10},
    // The connection profile lists read the configuration database, not the server: they are
    // checked by configurationLists.
    {Kind::Form, 1057, 0, {}},
    {Kind::Form, 1076, 0, {}},
    {Kind::DataSet, 1067, 0, From10},
    {Kind::DataSet, 1068, 0, Below10},
    {Kind::DataSet, 1069, 0, Below9},
    {Kind::DataSet, 1070, 0, From10},
    {Kind::DataSet, 1072, 0, Below10},
    {Kind::DataSet, 1077, 0, From10},
    {Kind::DataSet, 1078, 0, Below10},
};

ReleaseRule ruleFor(Kind kind, int id, int grid)
{
    const ReleaseRule *wholeForm = nullptr;
    for (const ReleaseRule &rule : Releases) {
        if (rule.kind != kind || rule.id != id)
            continue;
        if (rule.grid == grid)
            return rule;
        if (rule.grid == 0)
            wholeForm = &rule;
    }
    return wholeForm ? *wholeForm : ReleaseRule{kind, id, grid, AllReleases};
}

QString builtCatalogue()
{
    return QDir(qEnvironmentVariable("QUVINTA_RUNTIME_DIR"))
        .filePath(QStringLiteral("quvinta-plain.db"));
}

// The query as the program runs it: the finished text of a list, or the stored text of a
// dataset read on its own.
QString runnableText(TCatalogReads &reads, int dataSetId)
{
    const QString sql = reads.GetDataSetSQL(dataSetId);
    return sql.isEmpty() ? reads.GetDataSetText(dataSetId) : sql;
}

} // namespace

class TestCatalogContent : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void gridDataSets_data();
    void gridDataSets();
    void filterPresets_data();
    void filterPresets();
    void standaloneDataSets_data();
    void standaloneDataSets();
    void configurationLists_data();
    void configurationLists();

private:
    Oracle::ResultSet run(const QString &release, User user, const ListQuery &query);
    void addRows(Kind kind, int id, int grid, int dataSetId);

    Local::SqliteDb m_catalog;
    std::map<QString, std::unique_ptr<DemoTestInstance>> m_instances;
    std::map<QString, std::unique_ptr<Oracle::Session>> m_sessions;
};

void TestCatalogContent::initTestCase()
{
    QVERIFY2(QFileInfo::exists(builtCatalogue()), qPrintable(builtCatalogue()));
    m_catalog.open(builtCatalogue(), Local::SqliteDb::Mode::ReadOnly);
}

Oracle::ResultSet TestCatalogContent::run(const QString &release, User user,
                                          const ListQuery &query)
{
    auto &instance = m_instances[release];
    if (!instance)
        instance = std::make_unique<DemoTestInstance>(release);
    const QString key = release + (user == User::Sys ? QStringLiteral("/SYS") : QString());
    auto &session = m_sessions[key];
    if (!session)
        session = user == User::Sys ? instance->sys() : instance->system();
    return session->query(query.sql(), query.binds());
}

void TestCatalogContent::addRows(Kind kind, int id, int grid, int dataSetId)
{
    const ReleaseRule rule = ruleFor(kind, id, grid);
    const QString what = kind == Kind::Form ? QStringLiteral("form %1/%2").arg(id).arg(grid)
                                            : QStringLiteral("dataset %1").arg(id);
    for (const QString &release : rule.releases) {
        QTest::addRow("%s on %s", qPrintable(what), qPrintable(release))
            << id << grid << dataSetId << release << int(rule.user);
    }
}

void TestCatalogContent::gridDataSets_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<int>("gridNo");
    QTest::addColumn<int>("dataSetId");
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("user");

    Local::SqliteDb catalog;
    catalog.open(builtCatalogue(), Local::SqliteDb::Mode::ReadOnly);
    Local::Statement grids = catalog.prepare(
        QStringLiteral("SELECT FormID, ID, DataSetID FROM Grids ORDER BY FormID, ID"));
    while (grids.step())
        addRows(Kind::Form, int(grids.intValue(0)), int(grids.intValue(1)),
                int(grids.intValue(2)));
}

void TestCatalogContent::gridDataSets()
{
    QFETCH(int, formId);
    QFETCH(int, gridNo);
    QFETCH(int, dataSetId);
    QFETCH(QString, release);
    QFETCH(int, user);

    TCatalogReads reads(m_catalog);
    VSTGrid grid;
    ListQuery query;
    reads.PrepareGrid(formId, gridNo, nullptr, query, grid);
    QVERIFY2(!query.sql().isEmpty(), "the grid's dataset has no query text");
    QCOMPARE(query.sql(), runnableText(reads, dataSetId));

    Oracle::ResultSet result;
    try {
        result = run(release, User(user), query);
    } catch (const Oracle::OracleError &error) {
        QFAIL(qPrintable(error.text() + QStringLiteral("\n") + query.sql()));
    }
    QStringList missing;
    for (const TVSTColumn &column : grid.vstModel().columns()) {
        if (result.columnIndex(column.FieldName) < 0)
            missing << column.FieldName;
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("columns without a result column: ") +
                        missing.join(QStringLiteral(", "))));
}

void TestCatalogContent::filterPresets_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<int>("gridNo");
    QTest::addColumn<int>("dataSetId");
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("user");

    // A list's presets are looked up with its form id; they filter grid 1.
    Local::SqliteDb catalog;
    catalog.open(builtCatalogue(), Local::SqliteDb::Mode::ReadOnly);
    Local::Statement lists = catalog.prepare(QStringLiteral(
        "SELECT g.FormID, g.DataSetID FROM Grids g WHERE g.ID = 1"
        " AND EXISTS (SELECT 1 FROM Filters f WHERE f.DataSetID = g.FormID) ORDER BY 1"));
    while (lists.step())
        addRows(Kind::Form, int(lists.intValue(0)), 1, int(lists.intValue(1)));
}

void TestCatalogContent::filterPresets()
{
    QFETCH(int, formId);
    QFETCH(QString, release);
    QFETCH(int, user);

    TCatalogReads reads(m_catalog);
    const TFilterCatalog filters = reads.GetFilterCatalog(formId);
    QVector<int> presets = {0};
    for (const TFilterPreset &preset : filters.offeredPresets())
        presets << preset.PIndex;
    for (int preset : std::as_const(presets)) {
        VSTGrid grid;
        ListQuery query;
        reads.PrepareGrid(formId, 1, nullptr, query, grid);
        TQviAppFilter filter;
        filter.PreFilter = preset;
        filter.Active = preset != 0;
        ApplyFilter(filters, preset, query, filter);
        try {
            run(release, User(user), query);
        } catch (const Oracle::OracleError &error) {
            QFAIL(qPrintable(QStringLiteral("preset %1: ").arg(preset) + error.text() +
                             QStringLiteral("\n") + query.sql()));
        }
    }
}

void TestCatalogContent::standaloneDataSets_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<int>("gridNo");
    QTest::addColumn<int>("dataSetId");
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("user");

    Local::SqliteDb catalog;
    catalog.open(builtCatalogue(), Local::SqliteDb::Mode::ReadOnly);
    Local::Statement dataSets = catalog.prepare(QStringLiteral(
        "SELECT ID FROM DataSets WHERE ID NOT IN (SELECT DataSetID FROM Grids) ORDER BY ID"));
    while (dataSets.step()) {
        const int id = int(dataSets.intValue(0));
        addRows(Kind::DataSet, id, 0, id);
    }
}

void TestCatalogContent::standaloneDataSets()
{
    QFETCH(int, dataSetId);
    QFETCH(QString, release);
    QFETCH(int, user);

    TCatalogReads reads(m_catalog);
    ListQuery query;
    reads.PrepareDataSet(dataSetId, query);
    query.setSql(runnableText(reads, dataSetId));
    try {
        run(release, User(user), query);
    } catch (const Oracle::OracleError &error) {
        QFAIL(qPrintable(error.text() + QStringLiteral("\n") + query.sql()));
    }
}

void TestCatalogContent::configurationLists_data()
{
    QTest::addColumn<int>("formId");
    QTest::addColumn<QStringList>("readByName");
    QTest::newRow("profiles") << 1057 << QStringList({"ID", "Name", "DisplayName"});
    QTest::newRow("profile order") << 1076 << QStringList({"ID"});
}

void TestCatalogContent::configurationLists()
{
    QFETCH(int, formId);
    QFETCH(QStringList, readByName);

    Local::SqliteDb conf;
    conf.open(qEnvironmentVariable("QUVINTA_EMPTY_CONFIG"), Local::SqliteDb::Mode::ReadOnly);
    TCatalogReads reads(m_catalog);
    VSTGrid grid;
    ListQuery query;
    reads.PrepareGrid(formId, 1, nullptr, query, grid);
    query.setLocalDb(&conf);
    Oracle::ResultSet result;
    try {
        result = query.open();
    } catch (const Oracle::OracleError &error) {
        QFAIL(qPrintable(error.text() + QStringLiteral("\n") + query.sql()));
    }
    QStringList missing;
    for (const TVSTColumn &column : grid.vstModel().columns()) {
        if (result.columnIndex(column.FieldName) < 0)
            missing << column.FieldName;
    }
    QVERIFY2(missing.isEmpty(),
             qPrintable(QStringLiteral("columns without a result column: ") +
                        missing.join(QStringLiteral(", "))));
    for (const QString &name : std::as_const(readByName))
        QVERIFY2(result.columnIndex(name) >= 0, qPrintable(name));
}

QTEST_MAIN(TestCatalogContent)
#include "tst_catalog_content.moc"
