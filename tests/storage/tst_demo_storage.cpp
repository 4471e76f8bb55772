/*
 * Exercises the demo instance's storage statements directly through a SYSTEM session, without any
 * form. Each test starts a fresh DemoTestInstance, for a given release where it matters, and runs
 * statements. It then reads dictionary and v$ views through the `row` and `rows` helpers, or
 * checks the ORA code that `oraCodeOf` reports for a refused statement, with 0 meaning accepted.
 * Some tests rewrite the instance's backing SQLite tables through `changeInstance` to reach states
 * the statements alone do not set, such as archive log mode or manual undo.
 */
#include "../demo/DemoTestInstance.h"

#include "local/SqliteDb.h"

#include <QTest>

namespace {

const QString dir = QStringLiteral("/u01/app/oracle/oradata/DEMO/");

// One row of a query, its cells joined with "|"; "<no row>" when there is none.
QString row(Oracle::Session &session, const QString &sql)
{
    // Only the first row is read; any further rows are ignored.
    const Oracle::ResultSet r = session.query(sql);
    if (r.rows.isEmpty())
        return QStringLiteral("<no row>");
    QStringList cells;
    for (const QVariant &cell : r.rows.first())
        cells << cell.toString();
    return cells.join(QLatin1Char('|'));
}

// All rows in query order, each row's cells joined with "|".
QStringList rows(Oracle::Session &session, const QString &sql)
{
    QStringList out;
    for (const auto &r : session.query(sql).rows) {
        QStringList cells;
        for (const QVariant &cell : r)
            cells << cell.toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Used blocks plus free blocks of every data file of the tablespace make its usable blocks.
bool spaceAddsUp(Oracle::Session &session, const QString &tablespace)
{
    // Counts the files whose user blocks differ from the sum of their extents plus their free
    // space. `nvl` turns a file with no extents or no free space into 0 rather than null. The name
    // is spliced in unquoted, so it must hold no single quote.
    const QString mismatch =
        row(session, QStringLiteral(
                         "SELECT count(*) FROM dba_data_files f WHERE f.tablespace_name = '%1' "
                         "AND f.user_blocks <> nvl((SELECT sum(blocks) FROM dba_extents e WHERE "
                         "e.file_id = f.file_id), 0) + nvl((SELECT sum(blocks) FROM dba_free_space "
                         "s WHERE s.file_id = f.file_id), 0)")
                         .arg(tablespace));
    // A count of "0" means every file of the tablespace adds up.
    return mismatch == QLatin1String("0");
}

// Opens the instance's SQLite file read-write and runs raw SQL behind the session.
// `dropRollbackSegment` passes several semicolon-separated statements in one call.
void changeInstance(const DemoTestInstance &instance, const QString &sqliteSql)
{
    Local::SqliteDb db;
    db.open(instance.path(), Local::SqliteDb::Mode::ReadWrite);
    db.exec(sqliteSql);
}

} // namespace

// The storage statements on a fresh demo instance: what the dictionary shows after each, or
// the error a server refuses it with.
class TestDemoStorage : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void createWithAttributesAnywhere_data();
    void createWithAttributesAnywhere();
    void temporaryAndUndo();
    void addResizeAutoextend();
    void offlineRecoverOnline();
    void tablespaceOfflineOnline();
    void renameTablespace();
    void renameFiles();
    void dropFiles();
    void dropTablespaceKeepsOrDeletesFiles();
    void shrinkAndCoalesce();
    void dropRollbackSegment();
};

void TestDemoStorage::refusals_data()
{
    // Each row gives a release, statements to run first, the statement under test, and the
    // expected ORA code, with 0 meaning accepted.
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");

    const QString r19 = QStringLiteral("19.0.0.0.0");
    const QString r92 = QStringLiteral("9.2.0.8.0");
    const QString r102 = QStringLiteral("10.2.0.4.0");
    auto add = [](const char *name, const QString &release, const QStringList &before,
                  const QString &statement,
                  int code) { QTest::newRow(name) << release << before << statement << code; };
    const QStringList none;
    // A two-file tablespace, used where a second file is needed to drop or keep.
    const QStringList t1 = {
        QStringLiteral("CREATE TABLESPACE T1 DATAFILE 't1a.dbf' SIZE 10M, 't1b.dbf' SIZE 10M")};
    add("drop non-empty", r19, none, "DROP TABLESPACE APP_DATA", 1549);
    // Rows expecting 0 are controls showing that a close variant of a refused statement is
    // accepted.
    add("drop non-empty with contents", r19, none, "DROP TABLESPACE APP_DATA INCLUDING CONTENTS",
        0);
    add("drop active undo", r19, none, "DROP TABLESPACE UNDOTBS1", 30013);
    add("drop default temporary", r19, none, "DROP TABLESPACE TEMP", 12906);
    add("drop default permanent", r19, none, "DROP TABLESPACE USERS INCLUDING CONTENTS", 12919);
    add("drop system", r19, none, "DROP TABLESPACE SYSTEM INCLUDING CONTENTS", 1550);
    add("drop unknown", r19, none, "DROP TABLESPACE NOSUCH", 959);
    // KEEP DATAFILES is refused on 9.2 as a syntax error, 933.
    add("keep datafiles before 10g", r92, t1,
        "DROP TABLESPACE T1 INCLUDING CONTENTS KEEP DATAFILES", 933);
    add("system offline", r19, none, "ALTER TABLESPACE SYSTEM OFFLINE", 1541);
    add("undo offline", r19, none, "ALTER TABLESPACE UNDOTBS1 OFFLINE", 30042);
    add("offline twice", r19, none, "ALTER TABLESPACE STAGING OFFLINE", 1539);
    add("temporary offline", r19, none, "ALTER TABLESPACE TEMP OFFLINE", 3217);
    add("offline immediate without archiving", r19, none,
        "ALTER TABLESPACE USERS OFFLINE IMMEDIATE", 1145);
    add("resize below used", r19, none,
        "ALTER DATABASE DATAFILE '" + dir + "app_data01.dbf' RESIZE 10M", 3297);
    add("resize above used", r19, none,
        "ALTER DATABASE DATAFILE '" + dir + "app_data01.dbf' RESIZE 3G", 0);
    add("duplicate name", r19, none, "CREATE TABLESPACE USERS DATAFILE 'u.dbf' SIZE 10M", 1543);
    add("file of the database", r19, none,
        "CREATE TABLESPACE T2 DATAFILE '" + dir + "users01.dbf' SIZE 10M", 1537);
    add("file twice in one statement", r19, none,
        "CREATE TABLESPACE T2 DATAFILE 'a.dbf' SIZE 10M, 'a.dbf' SIZE 10M", 1537);
    // The dictionary compares file names case-sensitively, so the upper-case name is a new file
    // and the statement is accepted.
    add("file name differing in case is another file", r19, none,
        "CREATE TABLESPACE T2 DATAFILE '" + dir + "USERS01.DBF' SIZE 10M", 0);
    add("no file clause", r19, none, "CREATE TABLESPACE T2", 2199);
    add("file too small", r19, none, "CREATE TABLESPACE T2 DATAFILE 'a.dbf' SIZE 64K", 3214);
    add("tempfile for a permanent tablespace", r19, none,
        "CREATE TABLESPACE T2 TEMPFILE 'a.dbf' SIZE 10M", 2180);
    add("status of a temporary tablespace", r19, none,
        "CREATE TEMPORARY TABLESPACE T2 TEMPFILE 'a.dbf' SIZE 10M OFFLINE", 25139);
    add("bigfile before 10g", r92, none, "CREATE BIGFILE TABLESPACE T2 DATAFILE 'a.dbf' SIZE 10M",
        901);
    add("two files of a bigfile tablespace", r19, none,
        "CREATE BIGFILE TABLESPACE T2 DATAFILE 'a.dbf' SIZE 10M, 'b.dbf' SIZE 10M", 32774);
    add("block size without its cache", r19, none,
        "CREATE TABLESPACE T2 DATAFILE 'a.dbf' SIZE 10M BLOCKSIZE 16K", 29339);
    add("plain offline without archiving", r19, none,
        "ALTER DATABASE DATAFILE '" + dir + "users01.dbf' OFFLINE", 1145);
    // Offline for drop is accepted without archiving, while the plain offline above gets 1145.
    add("offline for drop without archiving", r19, none,
        "ALTER DATABASE DATAFILE '" + dir + "users01.dbf' OFFLINE FOR DROP", 0);
    // The file is first taken offline for drop, so bringing it online finds it needing recovery.
    add("online a file that needs recovery", r19,
        {"ALTER DATABASE DATAFILE '" + dir + "users01.dbf' OFFLINE FOR DROP"},
        "ALTER DATABASE DATAFILE '" + dir + "users01.dbf' ONLINE", 1113);
    add("recover an online file", r19, none,
        "ALTER DATABASE RECOVER DATAFILE '" + dir + "users01.dbf'", 283);
    add("recover a file that needs none", r19, none,
        "ALTER DATABASE RECOVER DATAFILE '" + dir + "staging01.dbf'", 264);
    add("unknown file", r19, none, "ALTER DATABASE DATAFILE '" + dir + "nosuch.dbf' RESIZE 10M",
        1516);
    // Dropping a single data file is refused before 10.2 and accepted from 10.2 on, as the next
    // row shows.
    add("drop a data file before 10.2", r92, t1, "ALTER TABLESPACE T1 DROP DATAFILE 't1b.dbf'",
        2142);
    add("drop a data file from 10.2", r102, t1, "ALTER TABLESPACE T1 DROP DATAFILE 't1b.dbf'", 0);
    // t1a is the tablespace's first file, which cannot be dropped even though t1b exists.
    add("drop the first file", r19, t1, "ALTER TABLESPACE T1 DROP DATAFILE 't1a.dbf'", 3263);
    add("drop a non-empty file", r19, none,
        "ALTER TABLESPACE APP_DATA DROP DATAFILE '" + dir + "app_data02.dbf'", 3262);
    add("drop the only file", r19, none,
        "ALTER TABLESPACE USERS DROP DATAFILE '" + dir + "users01.dbf'", 3261);
    // Statements not yet supported by a release are refused with 2142, as here before 10g and
    // below for shrink before 11g.
    add("rename before 10g", r92, none, "ALTER TABLESPACE EXAMPLE RENAME TO SAMPLES", 2142);
    add("rename system", r19, none, "ALTER TABLESPACE SYSTEM RENAME TO SYS2", 712);
    add("rename to a used name", r19, none, "ALTER TABLESPACE EXAMPLE RENAME TO USERS", 2154);
    add("rename an online file", r19, none,
        "ALTER TABLESPACE USERS RENAME DATAFILE '" + dir + "users01.dbf' TO '/u02/users01.dbf'",
        1525);
    add("shrink before 11g", r102, none, "ALTER TABLESPACE TEMP SHRINK SPACE", 2142);
    add("shrink a permanent tablespace", r19, none, "ALTER TABLESPACE USERS SHRINK SPACE", 12916);
    add("coalesce a temporary tablespace", r19, none, "ALTER TABLESPACE TEMP COALESCE", 3217);
    add("add a tempfile to a permanent tablespace", r19, none,
        "ALTER TABLESPACE USERS ADD TEMPFILE 'a.dbf' SIZE 10M", 2142);
    // Under automatic undo, a system-managed undo segment cannot be dropped; `dropRollbackSegment`
    // shows a different code under manual undo.
    add("drop rollback segment in automatic undo", r19, none,
        "DROP ROLLBACK SEGMENT \"_SYSSMU11_3062475119$\"", 30019);
    add("drop unknown rollback segment", r19, none, "DROP ROLLBACK SEGMENT \"R9\"", 2175);
    add("undo tablespace of the wrong kind", r19, none, "ALTER SYSTEM SET undo_tablespace = USERS",
        2097);
}

void TestDemoStorage::refusals()
{
    QFETCH(QString, release);
    QFETCH(QStringList, before);
    QFETCH(QString, statement);
    QFETCH(int, code);
    DemoTestInstance instance(release);
    auto session = instance.system();
    for (const QString &sql : std::as_const(before))
        session->execute(sql);
    // Snapshots every tablespace's name and status before the statement, for comparison after a
    // refusal.
    const QString tablespaces = rows(*session, QStringLiteral("SELECT tablespace_name, status "
                                                              "FROM dba_tablespaces ORDER BY 1"))
                                    .join(QLatin1Char(','));
    // `oraCodeOf` yields 0 when the statement runs without error, which the control rows rely on.
    QCOMPARE(oraCodeOf([&] { session->execute(statement); }), code);
    // A refused statement changes nothing.
    if (code != 0)
        QCOMPARE(rows(*session, QStringLiteral("SELECT tablespace_name, status FROM "
                                               "dba_tablespaces ORDER BY 1"))
                     .join(QLatin1Char(',')),
                 tablespaces);
}

void TestDemoStorage::createWithAttributesAnywhere_data()
{
    QTest::addColumn<QString>("statement");
    // Both rows put the same attributes in different places, and both must give the same
    // tablespace.
    QTest::newRow("attributes first")
        << QStringLiteral("CREATE TABLESPACE TBS OFFLINE SEGMENT SPACE MANAGEMENT MANUAL "
                          "DATAFILE 'TBS01.DBF' SIZE 20M, '/u02/tbs02.dbf' SIZE 10M REUSE "
                          "AUTOEXTEND ON NEXT 1M MAXSIZE 100M");
    QTest::newRow("attributes after the files")
        << QStringLiteral("CREATE TABLESPACE TBS DATAFILE 'TBS01.DBF' SIZE 20M, "
                          "'/u02/tbs02.dbf' SIZE 10M REUSE AUTOEXTEND ON NEXT 1M MAXSIZE 100M "
                          "OFFLINE SEGMENT SPACE MANAGEMENT MANUAL");
}

void TestDemoStorage::createWithAttributesAnywhere()
{
    QFETCH(QString, statement);
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(statement);
    // With no BLOCKSIZE, the tablespace gets 8192-byte blocks and is not bigfile.
    QCOMPARE(row(*session, QStringLiteral("SELECT status, contents, segment_space_management, "
                                          "block_size, bigfile FROM dba_tablespaces WHERE "
                                          "tablespace_name = 'TBS'")),
             QStringLiteral("OFFLINE|PERMANENT|MANUAL|8192|NO"));
    // A name without a folder lands in the server's dbs folder; the case is kept.
    QCOMPARE(rows(*session, QStringLiteral("SELECT file_name, bytes, autoextensible, maxbytes, "
                                           "increment_by, online_status FROM dba_data_files "
                                           "WHERE tablespace_name = 'TBS' ORDER BY file_id")),
             QStringList({QStringLiteral("/u01/app/oracle/product/19.0.0/dbhome_1/dbs/"
                                         "TBS01.DBF|20971520|NO|0|0|OFFLINE"),
                          QStringLiteral("/u02/tbs02.dbf|10485760|YES|104857600|128|OFFLINE")}));
    // The tablespace was created OFFLINE, so both files are OFFLINE and DISABLED in v$datafile
    // too.
    QCOMPARE(row(*session,
                 QStringLiteral("SELECT count(*), min(status), min(enabled) FROM "
                                "v$datafile WHERE file# IN (SELECT file_id FROM dba_data_files "
                                "WHERE tablespace_name = 'TBS')")),
             QStringLiteral("2|OFFLINE|DISABLED"));
    QVERIFY(spaceAddsUp(*session, QStringLiteral("TBS")));
    // Usage counts the autoextensible file at its limit: nothing used of 30 + 100 - 10 MB.
    QCOMPARE(row(*session, QStringLiteral("SELECT used_space, tablespace_size FROM "
                                          "dba_tablespace_usage_metrics WHERE tablespace_name = "
                                          "'TBS'")),
             QStringLiteral("0|15360"));
}

void TestDemoStorage::temporaryAndUndo()
{
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(QStringLiteral("CREATE TEMPORARY TABLESPACE TEMP2 TEMPFILE 'temp2a.dbf' "
                                    "SIZE 50M AUTOEXTEND ON, 'temp2b.dbf' SIZE 20M"));
    QCOMPARE(row(*session, QStringLiteral("SELECT contents, allocation_type, "
                                          "segment_space_management, logging FROM "
                                          "dba_tablespaces WHERE tablespace_name = 'TEMP2'")),
             QStringLiteral("TEMPORARY|UNIFORM|MANUAL|NOLOGGING"));
    // 50M + 20M = 70 × 1048576 = 73400320 bytes over two temp files.
    QCOMPARE(row(*session, QStringLiteral("SELECT count(*), sum(bytes) FROM dba_temp_files WHERE "
                                          "tablespace_name = 'TEMP2'")),
             QStringLiteral("2|73400320"));
    // Temp files contribute no rows to dba_free_space.
    QCOMPARE(row(*session, QStringLiteral("SELECT count(*) FROM dba_free_space WHERE "
                                          "tablespace_name = 'TEMP2'")),
             QStringLiteral("0"));
    session->execute(QStringLiteral("CREATE UNDO TABLESPACE UNDOTBS2 DATAFILE 'undo2.dbf' SIZE "
                                    "100M RETENTION GUARANTEE"));
    QCOMPARE(row(*session, QStringLiteral("SELECT contents, retention, allocation_type FROM "
                                          "dba_tablespaces WHERE tablespace_name = 'UNDOTBS2'")),
             QStringLiteral("UNDO|GUARANTEE|SYSTEM"));
    // The new undo tablespace may become the active one; the old one then may go.
    session->execute(QStringLiteral("ALTER SYSTEM SET undo_tablespace = UNDOTBS2"));
    session->execute(QStringLiteral("DROP TABLESPACE UNDOTBS1 INCLUDING CONTENTS AND DATAFILES"));
    // Dropping the old undo tablespace also removes its rollback segments from the dictionary.
    QCOMPARE(row(*session, QStringLiteral("SELECT count(*) FROM dba_rollback_segs WHERE "
                                          "tablespace_name = 'UNDOTBS1'")),
             QStringLiteral("0"));
    // UNDOTBS2 is now the active undo tablespace, so dropping it gets the same 30013 that UNDOTBS1
    // got in `refusals`.
    QCOMPARE(oraCodeOf([&] { session->execute(QStringLiteral("DROP TABLESPACE UNDOTBS2")); }),
             30013);
}

void TestDemoStorage::addResizeAutoextend()
{
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(QStringLiteral("ALTER TABLESPACE USERS ADD DATAFILE 'users02.dbf' SIZE 10M"));
    const QString users02 =
        QStringLiteral("/u01/app/oracle/product/19.0.0/dbhome_1/dbs/users02.dbf");
    // The new file gets id 11 in USERS, tablespace number 4. Its usable bytes are 9437184, one
    // megabyte less than the 10M created.
    QCOMPARE(
        row(*session, QStringLiteral("SELECT f.file_id, v.\"TS#\", f.user_bytes, f.online_status "
                                     "FROM dba_data_files f, v$datafile v WHERE v.file# = "
                                     "f.file_id AND f.file_name = '%1'")
                          .arg(users02)),
        QStringLiteral("11|4|9437184|ONLINE"));
    session->execute(QStringLiteral("ALTER DATABASE DATAFILE '%1' RESIZE 30M").arg(users02));
    // After resizing to 30M, both views show 31457280 bytes. The free space is 30408704, again one
    // megabyte less, with nothing allocated in the file.
    QCOMPARE(row(*session, QStringLiteral("SELECT f.bytes, v.bytes, (SELECT sum(bytes) FROM "
                                          "dba_free_space s WHERE s.file_id = f.file_id) FROM "
                                          "dba_data_files f, v$datafile v WHERE v.file# = "
                                          "f.file_id AND f.file_id = 11")),
             QStringLiteral("31457280|31457280|30408704"));
    session->execute(
        QStringLiteral("ALTER DATABASE DATAFILE '%1' AUTOEXTEND ON MAXSIZE 1G").arg(users02));
    // MAXSIZE 1G is stored as 1073741824 bytes.
    QCOMPARE(row(*session, QStringLiteral("SELECT autoextensible, maxbytes FROM dba_data_files "
                                          "WHERE file_id = 11")),
             QStringLiteral("YES|1073741824"));
    // The file is addressed by its number instead of its name; switching autoextend off resets
    // maxbytes to 0.
    session->execute(QStringLiteral("ALTER DATABASE DATAFILE 11 AUTOEXTEND OFF"));
    QCOMPARE(row(*session, QStringLiteral("SELECT autoextensible, maxbytes FROM dba_data_files "
                                          "WHERE file_id = 11")),
             QStringLiteral("NO|0"));
    QVERIFY(spaceAddsUp(*session, QStringLiteral("USERS")));
    // Resizing a file with holes keeps its holes free and its extents in place.
    session->execute(QStringLiteral("ALTER DATABASE DATAFILE '%1' RESIZE 2100M")
                         .arg(dir + QStringLiteral("app_data01.dbf")));
    // Resizing app_data01 must leave its extents and holes consistent with its new user blocks.
    QVERIFY(spaceAddsUp(*session, QStringLiteral("APP_DATA")));
}

void TestDemoStorage::offlineRecoverOnline()
{
    DemoTestInstance instance;
    auto session = instance.system();
    const QString file = dir + QStringLiteral("users01.dbf");
    auto state = [&] {
        // File 4 is users01; the three values are the v$datafile status, the dictionary's online
        // status, and whether v$recover_file lists the file.
        return row(*session, QStringLiteral("SELECT v.status, f.online_status, (SELECT count(*) "
                                            "FROM v$recover_file r WHERE r.file# = 4) FROM "
                                            "v$datafile v, dba_data_files f WHERE v.file# = 4 "
                                            "AND f.file_id = 4"));
    };
    session->execute(QStringLiteral("ALTER DATABASE DATAFILE '%1' OFFLINE FOR DROP").arg(file));
    QCOMPARE(state(), QStringLiteral("RECOVER|RECOVER|1"));
    session->execute(QStringLiteral("ALTER DATABASE RECOVER DATAFILE '%1'").arg(file));
    // Recovery clears the RECOVER status, but the file stays listed in v$recover_file until it is
    // brought online.
    QCOMPARE(state(), QStringLiteral("OFFLINE|OFFLINE|1"));
    session->execute(QStringLiteral("ALTER DATABASE DATAFILE '%1' ONLINE").arg(file));
    QCOMPARE(state(), QStringLiteral("ONLINE|ONLINE|0"));
    // With archiving the plain OFFLINE is allowed, and the file then needs recovery too.
    changeInstance(instance, QStringLiteral("UPDATE \"demo_v$database\" SET log_mode = "
                                            "'ARCHIVELOG'"));
    session->execute(QStringLiteral("ALTER DATABASE DATAFILE '%1' OFFLINE").arg(file));
    QCOMPARE(state(), QStringLiteral("RECOVER|RECOVER|1"));
    // The short RECOVER DATAFILE form has the same effect as ALTER DATABASE RECOVER DATAFILE.
    session->execute(QStringLiteral("RECOVER DATAFILE '%1'").arg(file));
    QCOMPARE(state(), QStringLiteral("OFFLINE|OFFLINE|1"));
}

void TestDemoStorage::tablespaceOfflineOnline()
{
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(QStringLiteral("ALTER TABLESPACE APP_DATA OFFLINE"));
    // APP_DATA has two files, and taking the tablespace offline makes each one OFFLINE and
    // DISABLED.
    QCOMPARE(rows(*session, QStringLiteral("SELECT t.status, f.online_status, v.status, "
                                           "v.enabled FROM dba_tablespaces t, dba_data_files f, "
                                           "v$datafile v WHERE t.tablespace_name = 'APP_DATA' "
                                           "AND f.tablespace_name = t.tablespace_name AND v.file# "
                                           "= f.file_id ORDER BY f.file_id")),
             QStringList({QStringLiteral("OFFLINE|OFFLINE|OFFLINE|DISABLED"),
                          QStringLiteral("OFFLINE|OFFLINE|OFFLINE|DISABLED")}));
    session->execute(QStringLiteral("ALTER TABLESPACE APP_DATA ONLINE"));
    // Grouping by the tablespace status with min and max equal to ONLINE shows every file came
    // back online.
    QCOMPARE(row(*session, QStringLiteral("SELECT t.status, min(f.online_status), "
                                          "max(f.online_status) FROM dba_tablespaces t, "
                                          "dba_data_files f WHERE t.tablespace_name = 'APP_DATA' "
                                          "AND f.tablespace_name = t.tablespace_name GROUP BY "
                                          "t.status")),
             QStringLiteral("ONLINE|ONLINE|ONLINE"));
    // STAGING starts offline (`refusals` gets 1539 for taking it offline again) and can be brought
    // online.
    session->execute(QStringLiteral("ALTER TABLESPACE STAGING ONLINE"));
    QCOMPARE(row(*session, QStringLiteral("SELECT status FROM dba_tablespaces WHERE "
                                          "tablespace_name = 'STAGING'")),
             QStringLiteral("ONLINE"));
}

void TestDemoStorage::renameTablespace()
{
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(QStringLiteral("ALTER TABLESPACE UNDOTBS1 RENAME TO UNDO_MAIN"));
    // The files, the segments and the undo parameter follow the new name.
    QCOMPARE(row(*session, QStringLiteral("SELECT value FROM v$parameter WHERE name = "
                                          "'undo_tablespace'")),
             QStringLiteral("UNDO_MAIN"));
    // The result 1|0|0 means the file moved to the new name, and no rollback segment or tablespace
    // keeps the old one.
    QCOMPARE(row(*session, QStringLiteral("SELECT (SELECT count(*) FROM dba_data_files WHERE "
                                          "tablespace_name = 'UNDO_MAIN'), (SELECT count(*) FROM "
                                          "dba_rollback_segs WHERE tablespace_name = "
                                          "'UNDOTBS1'), (SELECT count(*) FROM dba_tablespaces "
                                          "WHERE tablespace_name = 'UNDOTBS1') FROM dual")),
             QStringLiteral("1|0|0"));
    const QString segments = QStringLiteral("SELECT count(*) FROM dba_segments WHERE "
                                            "tablespace_name = '%1'");
    // The segment count before renaming must reappear under the new name, and none must stay under
    // the old one.
    const QString before = row(*session, segments.arg(QStringLiteral("EXAMPLE")));
    session->execute(QStringLiteral("ALTER TABLESPACE EXAMPLE RENAME TO SAMPLES"));
    QCOMPARE(row(*session, segments.arg(QStringLiteral("SAMPLES"))), before);
    QCOMPARE(row(*session, segments.arg(QStringLiteral("EXAMPLE"))), QStringLiteral("0"));
}

void TestDemoStorage::renameFiles()
{
    DemoTestInstance instance;
    auto session = instance.system();
    // Files of an offline tablespace may be renamed, to a name the database does not use.
    const QString from = dir + QStringLiteral("staging01.dbf");
    // Even with STAGING offline, renaming to a name the database already uses is refused with
    // 1525.
    QCOMPARE(oraCodeOf([&] {
                 session->execute(QStringLiteral("ALTER TABLESPACE STAGING RENAME DATAFILE '%1' "
                                                 "TO '%2'")
                                      .arg(from, dir + QStringLiteral("users01.dbf")));
             }),
             1525);
    session->execute(
        QStringLiteral("ALTER TABLESPACE STAGING RENAME DATAFILE '%1' TO '/u02/staging01.dbf'")
            .arg(from));
    // File 9, staging01, shows the new path in both the dictionary and v$datafile.
    QCOMPARE(row(*session, QStringLiteral("SELECT f.file_name, v.name FROM dba_data_files f, "
                                          "v$datafile v WHERE v.file# = f.file_id AND f.file_id = "
                                          "9")),
             QStringLiteral("/u02/staging01.dbf|/u02/staging01.dbf"));
    const QString temp = dir + QStringLiteral("temp01.dbf");
    // Renaming an online temp file is refused with 1511, but after taking it offline the rename
    // succeeds and the file stays OFFLINE.
    QCOMPARE(oraCodeOf([&] {
                 session->execute(
                     QStringLiteral("ALTER DATABASE RENAME FILE '%1' TO '/u02/t.dbf'").arg(temp));
             }),
             1511);
    session->execute(QStringLiteral("ALTER DATABASE TEMPFILE '%1' OFFLINE").arg(temp));
    session->execute(QStringLiteral("ALTER DATABASE RENAME FILE '%1' TO '/u02/t.dbf'").arg(temp));
    QCOMPARE(row(*session, QStringLiteral("SELECT f.file_name, v.name, v.status FROM "
                                          "dba_temp_files f, v$tempfile v WHERE v.file# = "
                                          "f.file_id")),
             QStringLiteral("/u02/t.dbf|/u02/t.dbf|OFFLINE"));
}

void TestDemoStorage::dropFiles()
{
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(QStringLiteral("ALTER TABLESPACE TEMP ADD TEMPFILE 'temp02.dbf' SIZE 10M, "
                                    "'temp03.dbf' SIZE 10M"));
    // Two drop forms are tried, through the tablespace and through ALTER DATABASE TEMPFILE; both
    // unqualified names match the files just added.
    session->execute(QStringLiteral("ALTER TABLESPACE TEMP DROP TEMPFILE 'temp02.dbf'"));
    session->execute(QStringLiteral("ALTER DATABASE TEMPFILE 'temp03.dbf' DROP INCLUDING "
                                    "DATAFILES"));
    QCOMPARE(rows(*session, QStringLiteral("SELECT name FROM v$tempfile")),
             QStringList({dir + QStringLiteral("temp01.dbf")}));
    session->execute(QStringLiteral("ALTER TABLESPACE USERS ADD DATAFILE 'users02.dbf' SIZE 10M"));
    session->execute(QStringLiteral("ALTER TABLESPACE USERS DROP DATAFILE 'users02.dbf'"));
    // After the drop, USERS is back to one file, and file 11, the dropped users02, leaves no
    // free-space rows behind.
    QCOMPARE(row(*session, QStringLiteral("SELECT (SELECT count(*) FROM dba_data_files WHERE "
                                          "tablespace_name = 'USERS'), (SELECT count(*) FROM "
                                          "dba_free_space WHERE file_id = 11) FROM dual")),
             QStringLiteral("1|0"));
}

void TestDemoStorage::dropTablespaceKeepsOrDeletesFiles()
{
    DemoTestInstance instance;
    auto session = instance.system();
    // The same file name is reused for T1, T2 and T3 to show when the file is left on disk.
    const QString create = QStringLiteral("CREATE TABLESPACE T%1 DATAFILE 'keep.dbf' SIZE 10M");
    session->execute(create.arg(1));
    session->execute(QStringLiteral("DROP TABLESPACE T1 INCLUDING CONTENTS KEEP DATAFILES"));
    // The file stayed on disk: making it again needs REUSE.
    QCOMPARE(oraCodeOf([&] { session->execute(create.arg(2)); }), 1119);
    session->execute(create.arg(2) + QStringLiteral(" REUSE"));
    session->execute(QStringLiteral("DROP TABLESPACE T2 INCLUDING CONTENTS AND DATAFILES"));
    // AND DATAFILES removed the file, so T3 can create it again without REUSE.
    session->execute(create.arg(3));
    // Dropping with contents takes the objects and their segments along.
    session->execute(QStringLiteral("DROP TABLESPACE APP_INDEX INCLUDING CONTENTS AND DATAFILES "
                                    "CASCADE CONSTRAINTS"));
    // File 7, APP_INDEX's file, and the SALES_PK index must be gone from the dictionary,
    // v$datafile and free space.
    QCOMPARE(row(*session, QStringLiteral("SELECT (SELECT count(*) FROM dba_segments WHERE "
                                          "tablespace_name = 'APP_INDEX'), (SELECT count(*) FROM "
                                          "dba_objects WHERE object_name = 'SALES_PK'), (SELECT "
                                          "count(*) FROM dba_data_files WHERE file_id = 7), "
                                          "(SELECT count(*) FROM v$datafile WHERE file# = 7), "
                                          "(SELECT count(*) FROM dba_free_space WHERE file_id = "
                                          "7) FROM dual")),
             QStringLiteral("0|0|0|0|0"));
}

void TestDemoStorage::shrinkAndCoalesce()
{
    DemoTestInstance instance;
    auto session = instance.system();
    // Shrinking TEMP must bring its file below 512 MB, which is 536870912 bytes.
    session->execute(QStringLiteral("ALTER TABLESPACE TEMP SHRINK SPACE"));
    QVERIFY(row(*session, QStringLiteral("SELECT bytes FROM dba_temp_files")).toLongLong() <
            536870912);
    // The dictionary and v$tempfile must agree on the shrunk size.
    QCOMPARE(row(*session, QStringLiteral("SELECT f.bytes - v.bytes FROM dba_temp_files f, "
                                          "v$tempfile v WHERE v.file# = f.file_id")),
             QStringLiteral("0"));
    const QString before = row(*session, QStringLiteral("SELECT sum(blocks) FROM dba_free_space "
                                                        "WHERE tablespace_name = 'APP_DATA'"));
    // COALESCE must leave the total of free blocks in APP_DATA unchanged.
    session->execute(QStringLiteral("ALTER TABLESPACE APP_DATA COALESCE"));
    QCOMPARE(row(*session, QStringLiteral("SELECT sum(blocks) FROM dba_free_space WHERE "
                                          "tablespace_name = 'APP_DATA'")),
             before);
}

void TestDemoStorage::dropRollbackSegment()
{
    DemoTestInstance instance;
    auto session = instance.system();
    // Manual undo with an old-style rollback segment, offline, in SYSTEM.
    changeInstance(
        instance,
        QStringLiteral("UPDATE \"demo_v$parameter\" SET value = 'MANUAL' WHERE name = "
                       "'undo_management';"
                       "INSERT INTO demo_dba_rollback_segs (segment_name, owner, tablespace_name, "
                       "segment_id, file_id, block_id, status) VALUES ('R1', 'PUBLIC', 'SYSTEM', "
                       "20, 1, 130000, 'OFFLINE'), ('R2', 'PUBLIC', 'SYSTEM', 21, 1, 131000, "
                       "'ONLINE');"));
    // R2 is online, so dropping it is refused with 1545.
    QCOMPARE(oraCodeOf([&] { session->execute(QStringLiteral("DROP ROLLBACK SEGMENT \"R2\"")); }),
             1545);
    // Under manual undo, the system-managed segment is refused with 30025, not the 30019 seen in
    // `refusals` under automatic undo.
    QCOMPARE(oraCodeOf([&] {
                 session->execute(
                     QStringLiteral("DROP ROLLBACK SEGMENT \"_SYSSMU11_3062475119$\""));
             }),
             30025);
    // The offline R1 can be dropped, leaving R2 as the only segment whose name starts with R.
    session->execute(QStringLiteral("DROP ROLLBACK SEGMENT \"R1\""));
    QCOMPARE(rows(*session, QStringLiteral("SELECT segment_name FROM dba_rollback_segs WHERE "
                                           "segment_name LIKE 'R%' ORDER BY 1")),
             QStringList({QStringLiteral("R2")}));
}

QTEST_GUILESS_MAIN(TestDemoStorage)
#include "tst_demo_storage.moc"
