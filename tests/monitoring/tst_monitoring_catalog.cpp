#include "../demo/DemoTestInstance.h"
#include "listforms/CatalogReads.h"
#include "listforms/ListQuery.h"
#include "local/SqliteDb.h"

#include <QDir>
#include <QTest>

using ListForms::ListQuery;

namespace {

const QString release92 = QStringLiteral("9.2.0.8.0");
const QString release102 = QStringLiteral("10.2.0.4.0");
const QString release112 = QStringLiteral("11.2.0.4.0");
const QString release19 = QStringLiteral("19.0.0.0.0");

// The session the properties queries are asked about: a waiter in the middle of the seed's
// blocking chain, with a transaction, locks, open cursors and waits.
constexpr qint64 chainSid = 47;

enum class Binds { Patterns, TypePattern, SidSerial, Sid, None };

struct Source
{
    int formId; // 0 for a dataset read as it is stored
    int gridNo; // grid of the form, or the dataset id when formId is 0
    Binds binds;
    QStringList releases;
};

QStringList all()
{
    return {release92, release102, release112, release19};
}
QStringList from10()
{
    return {release102, release112, release19};
}
QStringList before10()
{
    return {release92};
}

// Every grid and dataset of the monitoring lists with the releases its version condition allows.
const QVector<Source> &sources()
{
    static const QVector<Source> list = {
        {1013, 1, Binds::Patterns, all()},
        {1014, 1, Binds::Patterns, all()},
        {1015, 1, Binds::Patterns, from10()},
        {1016, 1, Binds::Patterns, before10()},
        {1017, 1, Binds::Patterns, from10()},
        {1058, 1, Binds::Patterns, before10()},
        {1018, 1, Binds::Patterns, all()},
        {1019, 1, Binds::None, from10()},
        {1020, 1, Binds::None, before10()},
        {1021, 1, Binds::TypePattern, {release112, release19}},
        {1023, 1, Binds::TypePattern, {release92, release102}},
        {1045, 1, Binds::SidSerial, from10()},
        {1045, 2, Binds::SidSerial, before10()},
        {1045, 3, Binds::Sid, all()},
        {1045, 4, Binds::Sid, from10()},
        {1045, 5, Binds::Sid, before10()},
        {1045, 6, Binds::Sid, all()},
        {1045, 7, Binds::Sid, all()},
        {0, 1077, Binds::SidSerial, from10()},
        {0, 1078, Binds::SidSerial, before10()},
        {0, 1079, Binds::Sid, all()},
    };
    return list;
}

class Catalogue
{
public:
    Catalogue()
    {
        m_db.open(QDir(qEnvironmentVariable("QUVINTA_RUNTIME_DIR"))
                      .filePath(QStringLiteral("quvinta-plain.db")),
                  Local::SqliteDb::Mode::ReadOnly);
    }

    // The finished text and the parameters of a source, as the forms prepare them.
    void prepare(const Source &source, ListQuery &query)
    {
        ListForms::TCatalogReads reads(m_db);
        if (source.formId == 0) {
            reads.PrepareDataSet(source.gridNo, query);
            return;
        }
        const int dataSetId = gridDataSet(source.formId, source.gridNo);
        query.setSql(reads.GetDataSetSQL(dataSetId));
        for (const auto &param : reads.GetDataSetParams(dataSetId))
            query.addParam(param.Name, param.DataType, param.Value);
    }

    QStringList gridFields(int formId, int gridNo)
    {
        auto rows = m_db.prepare(QStringLiteral(
            "SELECT FieldName FROM Columns WHERE FormID = ? AND GridID = ? AND Enabled = 'T' "
            "ORDER BY PIndex"));
        rows.bind(1, formId).bind(2, gridNo);
        QStringList fields;
        while (rows.step())
            fields << rows.textValue(0).toUpper();
        return fields;
    }

private:
    int gridDataSet(int formId, int gridNo)
    {
        auto row =
            m_db.prepare(QStringLiteral("SELECT DataSetID FROM Grids WHERE FormID = ? AND ID = ?"));
        row.bind(1, formId).bind(2, gridNo);
        return row.step() ? int(row.intValue(0)) : 0;
    }

    Local::SqliteDb m_db;
};

QString serialOf(Oracle::Session &session, qint64 sid)
{
    const Oracle::ResultSet r = session.query(
        QStringLiteral("SELECT serial# FROM v$session WHERE sid = :1"), Oracle::positional({sid}));
    return r.rows.isEmpty() ? QString() : r.rows.first().first().toString();
}

// The values the forms bind, as text like theirs.
void bind(ListQuery &query, Binds binds, const QString &serial)
{
    const QString sid = QString::number(chainSid);
    const QVector<QStringList> values = {{QStringLiteral("%"), QStringLiteral("%")},
                                         {QStringLiteral("%")},
                                         {sid, serial},
                                         {sid},
                                         {}};
    const QStringList given = values[int(binds)];
    QCOMPARE(query.params().size(), given.size());
    for (int i = 0; i < given.size(); ++i)
        query.findParam(query.params()[i].Name)->Value = given[i];
}

QStringList upper(const QStringList &names)
{
    QStringList result;
    for (const QString &name : names)
        result << name.toUpper();
    return result;
}

} // namespace

// The monitoring lists' catalogue queries run on every release their version conditions allow,
// and give the columns the forms read.
class TestMonitoringCatalog : public QObject
{
    Q_OBJECT

private slots:
    void queriesRun_data();
    void queriesRun();
    void queueIsTheBlockingChain_data();
    void queueIsTheBlockingChain();
    void patternsFilterSessions();
};

void TestMonitoringCatalog::queriesRun_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("index");
    const QVector<Source> &list = sources();
    for (int i = 0; i < list.size(); ++i) {
        for (const QString &release : list[i].releases) {
            const QString name =
                list[i].formId
                    ? QStringLiteral("form %1/%2").arg(list[i].formId).arg(list[i].gridNo)
                    : QStringLiteral("dataset %1").arg(list[i].gridNo);
            QTest::newRow(qPrintable(name + QStringLiteral(" on ") + release)) << release << i;
        }
    }
}

void TestMonitoringCatalog::queriesRun()
{
    QFETCH(QString, release);
    QFETCH(int, index);
    const Source &source = sources()[index];

    DemoTestInstance instance(release);
    auto session = instance.system();
    Catalogue catalogue;
    ListQuery query(session.get());
    catalogue.prepare(source, query);
    QVERIFY(!query.sql().isEmpty());
    bind(query, source.binds, serialOf(*session, chainSid));

    Oracle::ResultSet result;
    try {
        result = query.open();
    } catch (const Oracle::OracleError &error) {
        QFAIL(qPrintable(error.text() + QStringLiteral("\n") + query.sql()));
    }
    QStringList columns;
    for (const auto &column : result.columns)
        columns << column.name;
    columns = upper(columns);
    if (source.formId) {
        for (const QString &field : catalogue.gridFields(source.formId, source.gridNo))
            QVERIFY2(columns.contains(field), qPrintable(field));
    }
    // Every list and page has something to show for the chain's session on the seed.
    QVERIFY(!result.rows.isEmpty());
}

void TestMonitoringCatalog::queueIsTheBlockingChain_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("formId");
    QTest::newRow("9.2") << release92 << 1020;
    QTest::newRow("10.2") << release102 << 1019;
    QTest::newRow("19") << release19 << 1019;
}

void TestMonitoringCatalog::queueIsTheBlockingChain()
{
    QFETCH(QString, release);
    QFETCH(int, formId);

    DemoTestInstance instance(release);
    auto session = instance.system();
    Catalogue catalogue;
    ListQuery query(session.get());
    catalogue.prepare({formId, 1, Binds::None, {}}, query);
    const Oracle::ResultSet result = query.open();
    const int level = result.columnIndex(QStringLiteral("LEVEL1"));
    const int sid = result.columnIndex(QStringLiteral("SID"));
    QStringList chain;
    for (const auto &row : result.rows)
        chain << row[level].toString() + QLatin1Char(':') + row[sid].toString();
    // SID 41 blocks 47 and 58; 47 blocks 53.
    QCOMPARE(chain, (QStringList{"1:41", "2:47", "3:53", "2:58"}));
}

void TestMonitoringCatalog::patternsFilterSessions()
{
    DemoTestInstance instance(release19);
    auto session = instance.system();
    Catalogue catalogue;
    ListQuery query(session.get());
    catalogue.prepare({1013, 1, Binds::Patterns, {}}, query);
    auto count = [&](const QString &status, const QString &type) {
        query.findParam(QStringLiteral("1"))->Value = status;
        query.findParam(QStringLiteral("2"))->Value = type;
        return query.open().rows.size();
    };
    auto scalar = [&](const QString &sql) {
        return session->query(sql).rows.first().first().toInt();
    };
    QCOMPARE(count(QStringLiteral("%"), QStringLiteral("%")),
             scalar(QStringLiteral("SELECT COUNT(*) FROM v$session")));
    QCOMPARE(count(QStringLiteral("KILLED"), QStringLiteral("%")), 1);
    QCOMPARE(count(QStringLiteral("%"), QStringLiteral("BACKGROUND")),
             scalar(QStringLiteral("SELECT COUNT(*) FROM v$session WHERE type = 'BACKGROUND'")));
    QCOMPARE(count(QStringLiteral("ACTIVE"), QStringLiteral("USER")),
             scalar(QStringLiteral(
                 "SELECT COUNT(*) FROM v$session WHERE status = 'ACTIVE' AND type = 'USER'")));
}

QTEST_MAIN(TestMonitoringCatalog)
#include "tst_monitoring_catalog.moc"
