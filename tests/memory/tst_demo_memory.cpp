/*
 * Tests the demo instance's answers to ALTER SYSTEM on its SGA, PGA and advice views. Each test
 * builds its own DemoTestInstance, so no change carries over from one test to the next. Statements
 * usually run through the SYS session from sys(), and queries go through rowsOf. resize() also
 * reads the result through the SYSTEM session, which shows that the change holds for the whole
 * instance. Sizes are compared as the byte strings that mb() builds, because that is the form the
 * views return.
 */
#include "../demo/DemoTestInstance.h"

#include "local/SqliteDb.h"

#include <QTest>

namespace {

// Release strings that pick which server generation the demo instance copies; 9.2 has manual
// pools, and 10.2 and 19 add the streams pool and sga_target.
const QString R9 = QStringLiteral("9.2.0.8.0");
const QString R10 = QStringLiteral("10.2.0.4.0");
const QString R19 = QStringLiteral("19.0.0.0.0");

constexpr qint64 MB = 1024 * 1024;

// The rows of a query, cells joined with "|", rows with ";".
QString rowsOf(Oracle::Session &session, const QString &sql)
{
    // Cells are joined in the order the query returns them, so multi-row checks need an ORDER BY;
    // an empty result gives an empty string, which toLongLong or toInt read as 0.
    QStringList rows;
    for (const auto &row : session.query(sql).rows) {
        QStringList cells;
        for (const QVariant &cell : row)
            cells << cell.toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows.join(QLatin1Char(';'));
}

QString mb(qint64 megabytes)
{
    // Turns megabytes into the decimal byte count the views return, e.g. mb(912) is "956301312".
    return QString::number(megabytes * MB);
}

// Used both as the before/after probe for refused statements and as the expected value for the
// cache's new size.
const QString cacheSize = QStringLiteral(
    "SELECT current_size FROM v$sga_dynamic_components WHERE component = 'DEFAULT buffer cache'");
// ORDER BY component puts 'DEFAULT buffer cache' before 'shared pool', so the expected strings
// read cache;pool.
const QString poolSizes = QStringLiteral(
    "SELECT current_size FROM v$sga_dynamic_components "
    "WHERE component IN ('shared pool', 'DEFAULT buffer cache') ORDER BY component");

} // namespace

// The demo instance's memory: what ALTER SYSTEM does to the SGA components and the views that
// follow them on each release, and what it refuses with the server's errors.
class TestDemoMemory : public QObject
{
    Q_OBJECT

private slots:
    void seededSizesAgree_data();
    void seededSizesAgree();
    void resize_data();
    void resize();
    void resizeIsLoggedAndViewsFollow();
    void adviceFollowsTheCurrentSize();
    void spfileScope();
    void hiddenParametersAreSysOnly();
};

// Every release row runs the same consistency checks on the seeded instance.
void TestDemoMemory::seededSizesAgree_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("9.2") << R9;
    QTest::newRow("10.2") << R10;
    QTest::newRow("19") << R19;
}

// The views tell one story: the components and the first granule fill sga_max_size, the
// buffer cache is the same everywhere, and every pool's rows add up to its size.
void TestDemoMemory::seededSizesAgree()
{
    QFETCH(QString, release);
    DemoTestInstance instance(release);
    auto sys = instance.sys();
    const qint64 components = rowsOf(*sys, QStringLiteral("SELECT sum(current_size) FROM "
                                                          "v$sga_dynamic_components"))
                                  .toLongLong();
    // On 9.2 the granule that later releases give to the streams pool stays free, so 16M joins the
    // first granule to reach the 1536M maximum.
    const qint64 free = release == R9 ? 16 * MB : 0; // no streams pool before release 10
    QCOMPARE(components + 16 * MB + free, 1536 * MB);
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT value FROM v$sga WHERE name = 'Database "
                                         "Buffers'")),
             mb(1104));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT sum(value) FROM v$sga")), mb(1536));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT bytes FROM v$sgastat WHERE name = "
                                         "'buffer_cache'")),
             mb(1104));
    // Counts pools whose dynamic-component size differs from the sum of their v$sgastat rows; 0
    // means every pool matches.
    QCOMPARE(rowsOf(*sys, QStringLiteral(
                              "SELECT count(*) FROM v$sga_dynamic_components c WHERE "
                              "c.component LIKE '% pool' AND c.current_size <> "
                              "(SELECT sum(s.bytes) FROM v$sgastat s WHERE s.pool = "
                              "c.component)")),
             QStringLiteral("0"));
    // Before sga_target each pool is sized by its own parameter.
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT value FROM v$parameter WHERE name = "
                                         "'db_cache_size'")),
             release == R9 ? mb(1104) : QStringLiteral("0"));
    // Streams pool rows in v$sgastat must exist exactly when the release is not 9.2.
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT count(*) FROM v$sgastat WHERE pool = "
                                         "'streams pool'")) != QLatin1String("0"),
             release != R9);
}

// The expected column holds either the rows the query returns after success or an ORA text. A text
// of exactly nine characters, such as "ORA-02097", is matched against the start of the error's
// first line. A longer text must equal one whole line of the error.
void TestDemoMemory::resize_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected"); // rows, or the error's first line

    auto row = [](const char *name, const QString &release, const char *statement,
                  const QString &query, const QString &expected) {
        QTest::newRow(name) << release << QString::fromUtf8(statement) << query << expected;
    };
    // Sized by hand (9.2): a pool grows into the free granule and no further, and does not
    // shrink below what it holds (242M, so 256M in granules).
    row("manual cache shrinks", R9, "ALTER SYSTEM SET db_cache_size = 880M SCOPE = MEMORY",
        cacheSize, mb(880));
    row("manual pool grows into free memory", R9, "ALTER SYSTEM SET shared_pool_size = 384M",
        poolSizes, mb(1104) + ";" + mb(384));
    row("manual pool beyond free memory", R9, "ALTER SYSTEM SET shared_pool_size = 400M",
        poolSizes, QStringLiteral("ORA-02097"));
    row("manual pool below what it holds", R9, "ALTER SYSTEM SET shared_pool_size = 240M",
        poolSizes, QStringLiteral("ORA-04034: unable to shrink pool to specified size"));
    row("manual pool down to what it holds", R9, "ALTER SYSTEM SET shared_pool_size = 256M",
        poolSizes, mb(1104) + ";" + mb(256));
    // Managed (sga_target): the buffer cache gives and takes.
    row("target above the maximum", R19, "ALTER SYSTEM SET sga_target = 2G", cacheSize,
        QStringLiteral("ORA-02097"));
    // Same statement as the row above it, but this row checks the second line of the error,
    // ORA-00823, which follows ORA-02097.
    row("target above the maximum, second error", R19, "ALTER SYSTEM SET sga_target = 2G",
        QString(), QStringLiteral("ORA-00823: Specified value of sga_target greater than "
                                  "sga_max_size"));
    // 1536M - 1344M = 192M leaves the SGA, and all of it comes out of the cache: 1104M - 192M =
    // 912M.
    row("target shrinks the cache", R19, "ALTER SYSTEM SET sga_target = 1344M SCOPE = BOTH",
        cacheSize, mb(912));
    row("target below the minimum", R19, "ALTER SYSTEM SET sga_target = 256M", cacheSize,
        QStringLiteral("ORA-00827: could not shrink sga_target to specified value"));
    // The cache gives 1104M - 1072M = 32M to lift the shared pool to its new 400M minimum.
    row("pool minimum takes from the cache", R19, "ALTER SYSTEM SET shared_pool_size = 400M",
        poolSizes, mb(1072) + ";" + mb(400));
    // The cache is already above 880M, so only user_specified_size records the minimum and
    // current_size stays 1104M.
    row("cache minimum below its size", R19, "ALTER SYSTEM SET db_cache_size = 880M",
        QStringLiteral("SELECT current_size || '|' || user_specified_size FROM "
                       "v$sga_dynamic_components WHERE component = 'DEFAULT buffer cache'"),
        mb(1104) + "|" + mb(880));
    // Growing the cache by 96M to 1200M takes the same 96M from the shared pool, which ends at
    // 272M.
    row("cache minimum takes from the shared pool", R19, "ALTER SYSTEM SET db_cache_size = 1200M",
        poolSizes, mb(1200) + ";" + mb(272));
    row("cache beyond what the shared pool gives", R19,
        "ALTER SYSTEM SET db_cache_size = 1300M", poolSizes,
        QStringLiteral("ORA-00384: Insufficient memory to grow cache"));
    // The whole error text is one line, so the lines.contains branch in resize() matches it.
    row("pga target below the minimum", R10, "ALTER SYSTEM SET pga_aggregate_target = 5M",
        QString(), QStringLiteral("ORA-00093: pga_aggregate_target must be between 10M and "
                                  "4096G-1"));
    row("pga target", R10, "ALTER SYSTEM SET pga_aggregate_target = 1G",
        QStringLiteral("SELECT value FROM v$pgastat WHERE name = 'aggregate PGA target "
                       "parameter'"),
        mb(1024));
    // sga_max_size is static, so SCOPE = MEMORY is refused and the cache keeps its size.
    row("static size in memory", R19, "ALTER SYSTEM SET sga_max_size = 2G SCOPE = MEMORY",
        cacheSize, QStringLiteral("ORA-02095: specified initialization parameter cannot be "
                                  "modified"));
}

void TestDemoMemory::resize()
{
    QFETCH(QString, release);
    QFETCH(QString, statement);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    DemoTestInstance instance(release);
    auto sys = instance.sys();
    // Captured before the statement so that a refused change can be checked to have left the sizes
    // untouched; rows with an empty query skip both reads.
    const QString before = query.isEmpty() ? QString() : rowsOf(*sys, query);
    try {
        sys->execute(statement);
    } catch (const Oracle::OracleError &error) {
        const QStringList lines = error.text().split(QLatin1Char('\n'));
        QVERIFY2(expected.startsWith(QLatin1String("ORA-")), qPrintable(error.text()));
        // A nine-character expectation is a bare code checked against the first line, while a
        // longer one must equal one line, because some errors stack several ORA lines.
        QVERIFY2(expected.size() == 9 ? lines.first().startsWith(expected)
                                      : lines.contains(expected),
                 qPrintable(error.text()));
        // A refused change leaves the memory as it was.
        if (!query.isEmpty())
            QCOMPARE(rowsOf(*sys, query), before);
        // Leaves the test once the refusal is verified, so the success checks below never see an
        // error row.
        return;
    }
    // A row that expects an error but whose statement ran fails here.
    QVERIFY2(!expected.startsWith(QLatin1String("ORA-")), "the statement ran");
    // Read through SYSTEM rather than SYS, so the new size must be visible from another session.
    QCOMPARE(rowsOf(*instance.system(), query), expected);
}

// A resize is written to v$sga_resize_ops and every view derived from the sizes follows.
void TestDemoMemory::resizeIsLoggedAndViewsFollow()
{
    DemoTestInstance instance;
    auto sys = instance.sys();
    const QString ops = QStringLiteral("SELECT count(*) FROM v$sga_resize_ops");
    // Counted before the change so the check below needs exactly one new operation, whatever the
    // seed holds.
    const int opsBefore = rowsOf(*sys, ops).toInt();
    sys->execute(QStringLiteral("ALTER SYSTEM SET sga_target = 1344M"));
    QCOMPARE(rowsOf(*sys, ops).toInt(), opsBefore + 1);
    // The newest operation is the cache's immediate shrink from 1104M to 912M.
    QCOMPARE(rowsOf(*sys, QStringLiteral(
                              "SELECT component || '|' || oper_type || '|' || oper_mode || '|' "
                              "|| initial_size || '|' || final_size FROM v$sga_resize_ops "
                              "WHERE start_time = (SELECT max(start_time) FROM "
                              "v$sga_resize_ops)")),
             QStringLiteral("DEFAULT buffer cache|SHRINK|IMMEDIATE|") + mb(1104) + "|" +
                 mb(912));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT last_oper_type || '|' || oper_count FROM "
                                         "v$sga_dynamic_components WHERE component = "
                                         "'DEFAULT buffer cache'")),
             QStringLiteral("SHRINK|2"));
    // Ordered by name, the rows give the cache first and then the free memory, which is 1536M -
    // 1344M = 192M.
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT bytes FROM v$sgainfo WHERE name IN ('Buffer "
                                         "Cache Size', 'Free SGA Memory Available') ORDER BY "
                                         "name")),
             mb(912) + ";" + mb(192));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT value FROM v$sga WHERE name = 'Database "
                                         "Buffers'")),
             mb(912));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT bytes FROM v$sgastat WHERE name = "
                                         "'buffer_cache'")),
             mb(912));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT value FROM v$parameter WHERE name = "
                                         "'sga_target'")),
             mb(1344));
    // Growing a pool under sga_target gives it free memory to show.
    sys->execute(QStringLiteral("ALTER SYSTEM SET shared_pool_size = 400M SCOPE = MEMORY"));
    // The scalar subquery returns the sum even when it is empty (as NULL), so rowsOf always gets
    // one row.
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT (SELECT sum(bytes) FROM v$sgastat WHERE pool "
                                         "= 'shared pool') FROM dual")),
             mb(400));
}

// The advice views are read off their curves around the current size: the row of factor 1
// is the current size, and the knee of each curve stays where the workload puts it.
void TestDemoMemory::adviceFollowsTheCurrentSize()
{
    DemoTestInstance instance;
    auto sys = instance.sys();
    // The smallest SGA whose estimated DB time factor is 1, which is the knee of the curve, in
    // megabytes rather than bytes.
    const QString sgaAdvice = QStringLiteral(
        "SELECT min(sga_size) FROM v$sga_target_advice WHERE estd_db_time_factor = 1");
    const QString sgaCurrent =
        QStringLiteral("SELECT sga_size FROM v$sga_target_advice WHERE sga_size_factor = 1");
    // Before any change the knee is at 1344 while the factor-1 row is the full 1536.
    QCOMPARE(rowsOf(*sys, sgaAdvice), QStringLiteral("1344"));
    QCOMPARE(rowsOf(*sys, sgaCurrent), QStringLiteral("1536"));
    // The buffer-cache advice has its knee at 880M, below the seeded 1104M.
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT min(size_for_estimate) FROM v$db_cache_advice "
                                         "WHERE estd_physical_read_factor = 1")),
             QStringLiteral("880"));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT pga_target_for_estimate FROM "
                                         "v$pga_target_advice WHERE pga_target_factor = 1")),
             mb(512));

    // After the shrink, the factor-1 row moves to the new size while the knee stays at 1344.
    sys->execute(QStringLiteral("ALTER SYSTEM SET sga_target = 1344M"));
    QCOMPARE(rowsOf(*sys, sgaCurrent), QStringLiteral("1344"));
    QCOMPARE(rowsOf(*sys, sgaAdvice), QStringLiteral("1344"));
    // The cache's factor-1 row now reads the 912M the shrink left it.
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT size_for_estimate FROM v$db_cache_advice "
                                         "WHERE size_factor = 1")),
             QStringLiteral("912"));

    // A larger PGA target moves the factor-1 row to 1536M with a 99 percent hit estimate, and the
    // view keeps 14 rows.
    sys->execute(QStringLiteral("ALTER SYSTEM SET pga_aggregate_target = 1536M"));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT pga_target_for_estimate || '|' || "
                                         "estd_pga_cache_hit_percentage FROM v$pga_target_advice "
                                         "WHERE pga_target_factor = 1")),
             mb(1536) + "|99");
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT count(*) FROM v$pga_target_advice")),
             QStringLiteral("14"));
}

// A change kept in the parameter file alone resizes nothing now; without a parameter file the
// server refuses to write one.
void TestDemoMemory::spfileScope()
{
    DemoTestInstance instance;
    auto sys = instance.sys();
    // With SCOPE = SPFILE only v$spparameter changes, so the cache keeps its seeded 1104M.
    sys->execute(QStringLiteral("ALTER SYSTEM SET sga_target = 1344M SCOPE = SPFILE"));
    QCOMPARE(rowsOf(*sys, cacheSize), mb(1104));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT value FROM v$spparameter WHERE name = "
                                         "'sga_target'")),
             mb(1344));
    // sga_max_size is static, and this is accepted only because the scope is SPFILE.
    sys->execute(QStringLiteral("ALTER SYSTEM SET sga_max_size = 2G SCOPE = SPFILE"));
    QCOMPARE(rowsOf(*sys, QStringLiteral("SELECT value FROM v$spparameter WHERE name = "
                                         "'sga_max_size'")),
             mb(2048));

    {
        // The braces close the SQLite handle before the session runs its next statement against
        // the same file.
        Local::SqliteDb db;
        db.open(instance.path());
        // Clearing the spfile parameter in the backing table makes the instance behave as one
        // started without a parameter file.
        db.exec(QStringLiteral("UPDATE \"demo_v$parameter\" SET value = NULL WHERE name = "
                               "'spfile'"));
    }
    // oraCodeOf runs the statement and yields the ORA code it throws; 32001 is the refusal to
    // write a parameter file.
    QCOMPARE(oraCodeOf([&] {
                 sys->execute(QStringLiteral("ALTER SYSTEM SET sga_target = 1200M SCOPE = "
                                             "SPFILE"));
             }),
             32001);
    // In memory it still resizes.
    sys->execute(QStringLiteral("ALTER SYSTEM SET sga_target = 1200M"));
    // In memory the target still applies: 1536M - 1200M = 336M comes out of the cache, so 1104M -
    // 336M = 768M.
    QCOMPARE(rowsOf(*sys, cacheSize), mb(768));
}

void TestDemoMemory::hiddenParametersAreSysOnly()
{
    DemoTestInstance instance;
    const QString hidden =
        QStringLiteral("SELECT count(*) FROM x$ksppi WHERE substr(ksppinm, 1, 1) = '_'");
    // SYS sees the parameter names that start with an underscore.
    QVERIFY(rowsOf(*instance.sys(), hidden).toInt() > 0);
    auto system = instance.system();
    // SYSTEM is refused the same fixed table with ORA-00942, as if the table did not exist.
    QCOMPARE(oraCodeOf([&] { system->query(hidden); }), 942);
}

QTEST_GUILESS_MAIN(TestDemoMemory)
#include "tst_demo_memory.moc"
