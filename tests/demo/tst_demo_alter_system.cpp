#include "DemoTestInstance.h"

#include <QTest>

namespace {

// VALUE|ISMODIFIED|ISADJUSTED|spfile VALUE|ISSPECIFIED|UPDATE_COMMENT of a parameter.
QString parameterState(Oracle::Session &session, const QString &name)
{
    const Oracle::ResultSet r = session.query(
        QStringLiteral("SELECT nvl(p.value, '-') || '|' || p.ismodified || '|' || p.isadjusted "
                       "|| '|' || nvl(s.value, '-') || '|' || s.isspecified || '|' "
                       "|| nvl(p.update_comment, '-') "
                       "FROM v$parameter p, v$spparameter s "
                       "WHERE p.name = :1 AND s.name = p.name AND s.sid = '*' "
                       "AND s.ordinal <= 1"),
        Oracle::positional({name}));
    return r.rows.isEmpty() ? QStringLiteral("<no row>") : r.rows.first().first().toString();
}

} // namespace

// ALTER SYSTEM SET and RESET as a server running from an SPFILE carries them out: what
// v$parameter and v$spparameter show afterwards, or the error.
class TestDemoAlterSystem : public QObject
{
    Q_OBJECT

private slots:
    void parameters_data();
    void parameters();
    void hiddenParameters();
    void sessionValuesFollow();
    void listValues();
};

void TestDemoAlterSystem::parameters_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("expected"); // the state, or "ORA-nnnnn"

    const QString r19 = QStringLiteral("19.0.0.0.0");
    const QString r10 = QStringLiteral("10.2.0.4.0");
    auto row = [&](const char *name, const QString &release, const char *statement,
                   const char *parameter, const char *expected) {
        QTest::newRow(name) << release << QString::fromUtf8(statement)
                            << QString::fromUtf8(parameter) << QString::fromUtf8(expected);
    };
    row("as seeded", r19, "", "open_cursors", "300|FALSE|FALSE|300|TRUE|-");
    row("memory only", r19, "ALTER SYSTEM SET open_cursors = 500 SCOPE = MEMORY", "open_cursors",
        "500|SYSTEM_MOD|FALSE|300|TRUE|-");
    row("spfile only", r19, "ALTER SYSTEM SET open_cursors = 700 SCOPE = SPFILE", "open_cursors",
        "300|FALSE|FALSE|700|TRUE|-");
    row("both by default", r19, "ALTER SYSTEM SET open_cursors = 400", "open_cursors",
        "400|SYSTEM_MOD|FALSE|400|TRUE|-");
    row("comment", r19, "ALTER SYSTEM SET open_cursors = 400 COMMENT = 'peak load' SCOPE = BOTH",
        "open_cursors", "400|SYSTEM_MOD|FALSE|400|TRUE|peak load");
    row("options in any order", r19,
        "ALTER SYSTEM SET open_cursors = 410 SCOPE = MEMORY SID = '*' COMMENT = 'x'",
        "open_cursors", "410|SYSTEM_MOD|FALSE|300|TRUE|x");
    row("several parameters", r19, "ALTER SYSTEM SET job_queue_processes = 20 open_cursors = 310",
        "open_cursors", "310|SYSTEM_MOD|FALSE|310|TRUE|-");
    row("another instance's entry", r19, "ALTER SYSTEM SET open_cursors = 444 SID = 'other'",
        "open_cursors", "300|FALSE|FALSE|300|TRUE|-");
    row("unspecified parameter", r19, "ALTER SYSTEM SET cursor_sharing = force", "cursor_sharing",
        "FORCE|SYSTEM_MOD|FALSE|FORCE|TRUE|-");
    row("quoted text keeps its case", r19,
        "ALTER SYSTEM SET log_archive_dest_1 = 'LOCATION=/u02/arch' SCOPE = MEMORY",
        "log_archive_dest_1", "LOCATION=/u02/arch|SYSTEM_MOD|FALSE|-|FALSE|-");
    row("boolean", r19, "ALTER SYSTEM SET resource_limit = false", "resource_limit",
        "FALSE|SYSTEM_MOD|FALSE|FALSE|TRUE|-");
    row("size rounded up to a granule", r19, "ALTER SYSTEM SET db_cache_size = 100M SCOPE = MEMORY",
        "db_cache_size", "117440512|SYSTEM_MOD|TRUE|-|FALSE|-");
    row("size on a granule", r19, "ALTER SYSTEM SET large_pool_size = 32M", "large_pool_size",
        "33554432|SYSTEM_MOD|FALSE|33554432|TRUE|-");
    row("deferred", r19, "ALTER SYSTEM SET sort_area_size = 131072 DEFERRED", "sort_area_size",
        "131072|SYSTEM_MOD|FALSE|131072|TRUE|-");
    row("static in the spfile", r19, "ALTER SYSTEM SET processes = 500 SCOPE = SPFILE", "processes",
        "300|FALSE|FALSE|500|TRUE|-");
    row("undo tablespace", r19, "ALTER SYSTEM SET undo_tablespace = undotbs1", "undo_tablespace",
        "UNDOTBS1|SYSTEM_MOD|FALSE|UNDOTBS1|TRUE|-");
    row("static in memory", r19, "ALTER SYSTEM SET processes = 500", "", "ORA-02095");
    row("static memory scope", r19, "ALTER SYSTEM SET processes = 500 SCOPE = MEMORY", "",
        "ORA-02095");
    row("deferred needed", r19, "ALTER SYSTEM SET sort_area_size = 131072", "", "ORA-02096");
    row("deferred not allowed", r19, "ALTER SYSTEM SET open_cursors = 400 DEFERRED", "",
        "ORA-02096");
    row("unknown parameter", r19, "ALTER SYSTEM SET no_such_parameter = 1", "", "ORA-02065");
    row("hidden parameter unquoted", r19, "ALTER SYSTEM SET \"no_such\" = 1", "", "ORA-02065");
    row("integer expected", r19, "ALTER SYSTEM SET open_cursors = 'many'", "", "ORA-02017");
    row("out of range", r19, "ALTER SYSTEM SET open_cursors = 70000", "", "ORA-02097");
    row("not a boolean", r19, "ALTER SYSTEM SET resource_limit = maybe", "", "ORA-02097");
    row("not a choice", r19, "ALTER SYSTEM SET cursor_sharing = sometimes", "", "ORA-02097");
    row("not an undo tablespace", r19, "ALTER SYSTEM SET undo_tablespace = users", "", "ORA-02097");
    row("double-quoted value with a list", r10,
        "ALTER SYSTEM SET audit_trail = \"DB,EXTENDED\" SCOPE=SPFILE", "audit_trail",
        "NONE|FALSE|FALSE|DB|TRUE|-");
    row("empty value", r19, "ALTER SYSTEM SET undo_tablespace = ''", "undo_tablespace",
        "-|SYSTEM_MOD|FALSE|-|FALSE|-");
    row("bad scope", r19, "ALTER SYSTEM SET open_cursors = 400 SCOPE = DISK", "", "ORA-00922");
    row("nothing to set", r19, "ALTER SYSTEM SET", "", "ORA-00921");
    row("unknown command", r19, "ALTER SYSTEM FROB", "", "ORA-02065");
    row("reset both", r19, "ALTER SYSTEM RESET open_cursors", "open_cursors",
        "50|SYSTEM_MOD|FALSE|-|FALSE|-");
    row("reset spfile", r19, "ALTER SYSTEM RESET open_cursors SCOPE = SPFILE SID = '*'",
        "open_cursors", "300|FALSE|FALSE|-|FALSE|-");
    row("reset what the spfile lacks", r19, "ALTER SYSTEM RESET cursor_sharing SCOPE = SPFILE", "",
        "ORA-32010");
    row("reset static in memory", r19, "ALTER SYSTEM RESET processes SCOPE = MEMORY", "",
        "ORA-02095");
    row("reset needs SID before 11.2", r10, "ALTER SYSTEM RESET open_cursors SCOPE = SPFILE", "",
        "ORA-00905");
    row("reset with SID on 10.2", r10, "ALTER SYSTEM RESET open_cursors SCOPE = SPFILE SID = '*'",
        "open_cursors", "300|FALSE|FALSE|-|FALSE|-");
    row("set on 10.2", r10, "ALTER SYSTEM SET open_cursors = 600", "open_cursors",
        "600|SYSTEM_MOD|FALSE|600|TRUE|-");
}

void TestDemoAlterSystem::parameters()
{
    QFETCH(QString, release);
    QFETCH(QString, statement);
    QFETCH(QString, parameter);
    QFETCH(QString, expected);
    DemoTestInstance instance(release);
    auto sys = instance.sys();
    try {
        if (!statement.isEmpty())
            sys->execute(statement);
    } catch (const Oracle::OracleError &error) {
        QCOMPARE(error.text().left(9), expected);
        return;
    }
    QVERIFY2(!expected.startsWith(QLatin1String("ORA-")), "the statement ran");
    // Another session sees the instance's state.
    auto other = instance.system();
    QCOMPARE(parameterState(*other, parameter), expected);
}

void TestDemoAlterSystem::hiddenParameters()
{
    DemoTestInstance instance;
    auto sys = instance.sys();
    const QString query =
        QStringLiteral("SELECT cv.ksppstvl, bitand(cv.ksppstvf, 7) FROM x$ksppi i, x$ksppcv cv "
                       "WHERE i.indx = cv.indx AND i.ksppinm = '_optimizer_max_permutations'");
    sys->execute(QStringLiteral("ALTER SYSTEM SET \"_optimizer_max_permutations\" = 100 "
                                "SCOPE = MEMORY"));
    const Oracle::ResultSet r = sys->query(query);
    QCOMPARE(r.rows.first().at(0).toString(), QStringLiteral("100"));
    QCOMPARE(r.rows.first().at(1).toInt(), 4); // SYSTEM_MOD
    sys->execute(QStringLiteral("ALTER SYSTEM SET \"_trace_files_public\" = TRUE SCOPE = SPFILE"));
    QCOMPARE(sys->query(QStringLiteral("SELECT value FROM v$spparameter "
                                       "WHERE name = '_trace_files_public'"))
                 .rows.first()
                 .first()
                 .toString(),
             QStringLiteral("TRUE"));
    sys->execute(QStringLiteral("ALTER SYSTEM RESET \"_trace_files_public\" SCOPE = SPFILE"));
    QVERIFY(sys->query(QStringLiteral("SELECT value FROM v$spparameter "
                                      "WHERE name = '_trace_files_public'"))
                .rows.isEmpty());
    // Unquoted, a name cannot start with an underscore.
    QCOMPARE(oraCodeOf([&] {
                 sys->execute(QStringLiteral("ALTER SYSTEM SET _trace_files_public = TRUE"));
             }),
             911);
}

void TestDemoAlterSystem::sessionValuesFollow()
{
    DemoTestInstance instance;
    auto sys = instance.sys();
    sys->execute(QStringLiteral("ALTER SYSTEM SET cursor_sharing = FORCE SCOPE = MEMORY"));
    // The X$ tables show the same change as v$parameter.
    const Oracle::ResultSet r = sys->query(QStringLiteral(
        "SELECT cv.ksppstvl, p.value FROM x$ksppi i, x$ksppcv cv, v$parameter p "
        "WHERE i.indx = cv.indx AND p.num = i.indx + 1 AND p.name = 'cursor_sharing'"));
    QCOMPARE(r.rows.size(), 1);
    QCOMPARE(r.rows.first().at(0).toString(), QStringLiteral("FORCE"));
    QCOMPARE(r.rows.first().at(1).toString(), QStringLiteral("FORCE"));
}

void TestDemoAlterSystem::listValues()
{
    DemoTestInstance instance;
    auto sys = instance.sys();
    sys->execute(QStringLiteral("ALTER SYSTEM SET control_files = '/u01/c1.ctl', '/u02/c2.ctl' "
                                "SCOPE = SPFILE"));
    const Oracle::ResultSet r = sys->query(QStringLiteral(
        "SELECT ordinal, value FROM v$spparameter WHERE name = 'control_files' ORDER BY ordinal"));
    QCOMPARE(r.rows.size(), 2);
    QCOMPARE(r.rows.at(0).at(1).toString(), QStringLiteral("/u01/c1.ctl"));
    QCOMPARE(r.rows.at(1).at(0).toInt(), 2);
    QCOMPARE(r.rows.at(1).at(1).toString(), QStringLiteral("/u02/c2.ctl"));
    // The running instance keeps the files it started with.
    QVERIFY(sys->query(QStringLiteral("SELECT value FROM v$parameter WHERE name = 'control_files'"))
                .rows.first()
                .first()
                .toString()
                .contains(QStringLiteral("control01.ctl")));
}

QTEST_GUILESS_MAIN(TestDemoAlterSystem)
#include "tst_demo_alter_system.moc"
