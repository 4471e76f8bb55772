// The demo instance's seed must look like one consistent server: every row that names another
// (a session its process, a file its tablespace, a cursor its text, an audit view its AUD$
// record) finds it, sizes add up across views, and the states the console's lists tell apart
// are all there to be seen. The checks read a freshly created instance file through the
// Oracle views the console queries.

#include "oracle/demo/DemoInstances.h"
#include "oracle/demo/SqlFunctions.h"
#include "local/SqliteDb.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

// Builds one demo instance file for release 19.0.0.0.0 in a temporary directory, opens it,
// registers the engine's SQL functions without a session, then runs each check as SQL against the
// Oracle-named views of that one file. Most checks go through count, which gives the first column
// of the first row, or -1 when no row comes back or the statement throws, so a bad query shows up
// as a wrong number rather than an exception. Each data-driven slot pairs a _data method, which
// adds one query per row, with a test that runs it: orphan counts must be zero, memory pairs equal
// and console-state counts positive. Qt Test runs the slots in declaration order, so the record
// auditViewsFollowAud deletes from the shared file is already gone when consoleStatesArePresent
// runs. auditViewsExistInEveryRelease builds its own file per release in the same directory.
class TestDemoSeed : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every other slot, so all checks except the per-release one read the same
    // file and see each other's changes.
    void initTestCase();

    // Supplies one orphan-counting query per row; rowsFindWhatTheyName runs each and expects zero.
    void rowsFindWhatTheyName_data();
    void rowsFindWhatTheyName();
    void blockingChainHasThreeLevels();
    void cursorTextsReassemble();
    void sqlIdsAreThoseOfTheirTexts();
    void storageSizesAddUp();
    // Supplies two-column queries whose values memoryAgrees compares.
    void memoryAgrees_data();
    void memoryAgrees();
    void auditViewsFollowAud();
    void consoleStatesArePresent_data();
    void consoleStatesArePresent();
    // One row per release name; each builds a separate instance file.
    void auditViewsExistInEveryRelease_data();
    void auditViewsExistInEveryRelease();

private:
    // Returns the first column of the first row, or -1 on no row or a SqliteError.
    qint64 count(const QString &sql);

    // Holds seed.db and the per-release files; QTemporaryDir removes the directory with the test
    // object.
    QTemporaryDir m_dir;
    // Connection to seed.db shared by the slots; auditViewsFollowAud writes through it.
    Local::SqliteDb m_db;
};

void TestDemoSeed::initTestCase()
{
    // If the directory could not be made, QVERIFY fails initTestCase and Qt Test runs none of the
    // other slots.
    QVERIFY(m_dir.isValid());
    // The shared file is named seed.db; the per-release files are named audit-<release>.db, so
    // they never collide with it.
    const QString path = m_dir.filePath(QStringLiteral("seed.db"));
    Oracle::Demo::createInstanceFile(path, QStringLiteral("19.0.0.0.0"));
    // Opened without the ReadOnly mode the per-release check uses, since auditViewsFollowAud
    // deletes a row through this connection.
    m_db.open(path);
    // The views call the engine's functions; without a session they answer NULL.
    Oracle::Demo::registerSqlFunctions(m_db, nullptr);
}

// Turns a query into one number so data rows can compare it directly: a statement that yields no
// row or fails gives -1, which fails both the zero checks and the positive checks.
qint64 TestDemoSeed::count(const QString &sql)
{
    try {
        auto statement = m_db.prepare(sql);
        // Only the first row is read; every query given here is an aggregate or a scalar select,
        // so it yields one row.
        return statement.step() ? statement.intValue(0) : -1;
    } catch (const Local::SqliteError &error) {
        // The SQLite message is printed so that a failing row shows why its query did not run, not
        // only that it returned -1.
        qWarning("%s", qPrintable(error.message()));
        return -1;
    }
}

// Queries in several rows add the counts of two directions, so either kind of broken reference
// makes the total nonzero.
void TestDemoSeed::rowsFindWhatTheyName_data()
{
    // Each query counts the rows that do not find what they name; none may.
    QTest::addColumn<QString>("orphans");

    // A session finds its process when its PADDR equals a process's ADDR.
    QTest::newRow("session without its process")
        << "SELECT count(*) FROM \"v$session\" s"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$process\" p WHERE p.addr = s.paddr)";
    // Sessions with a NULL username are skipped; the rest must match a user by name and also carry
    // that user's USER_ID in USER#.
    QTest::newRow("session user unknown or with another number")
        << "SELECT count(*) FROM \"v$session\" s WHERE s.username IS NOT NULL"
           " AND NOT EXISTS (SELECT 1 FROM dba_users u"
           "                  WHERE u.username = s.username AND u.user_id = s.\"USER#\")";
    // The per-session count differs from 1 both when the wait row is missing and when there are
    // two, so one comparison catches both.
    QTest::newRow("session without its wait row, or with two")
        << "SELECT count(*) FROM \"v$session\" s"
           " WHERE (SELECT count(*) FROM \"v$session_wait\" w WHERE w.sid = s.sid) <> 1";
    // IS NOT treats two NULLs as equal and a NULL against a value as different, so a wait row
    // agrees only when each column matches, NULLs included.
    QTest::newRow("wait row that disagrees with its session")
        << "SELECT count(*) FROM \"v$session_wait\" w JOIN \"v$session\" s ON s.sid = w.sid"
           " WHERE w.event IS NOT s.event OR w.wait_time IS NOT s.wait_time"
           "    OR w.seconds_in_wait IS NOT s.seconds_in_wait OR w.p2 IS NOT s.p2";
    // Current and previous statements are checked alike, each by all three keys: SQL_ID, address
    // and hash value; a NULL SQL_ID is not checked.
    QTest::newRow("session SQL not in the shared pool")
        << "SELECT count(*) FROM \"v$session\" s"
           " WHERE (s.sql_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM \"v$sql\" q"
           "          WHERE q.sql_id = s.sql_id AND q.address = s.sql_address"
           "            AND q.hash_value = s.sql_hash_value))"
           "    OR (s.prev_sql_id IS NOT NULL AND NOT EXISTS (SELECT 1 FROM \"v$sql\" q"
           "          WHERE q.sql_id = s.prev_sql_id AND q.address = s.prev_sql_addr"
           "            AND q.hash_value = s.prev_hash_value))";
    // The link must hold both ways: TADDR finds a transaction's ADDR, and that transaction's
    // SES_ADDR points back to the session's SADDR.
    QTest::newRow("TADDR without its transaction")
        << "SELECT count(*) FROM \"v$session\" s WHERE s.taddr IS NOT NULL"
           " AND NOT EXISTS (SELECT 1 FROM \"v$transaction\" t"
           "                  WHERE t.addr = s.taddr AND t.ses_addr = s.saddr)";
    // Checks the other direction: no transaction may be left without a session whose TADDR points
    // to it.
    QTest::newRow("transaction without its session")
        << "SELECT count(*) FROM \"v$transaction\" t"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$session\" s WHERE s.taddr = t.addr)";
    // XIDUSN must name an undo segment listed in v$rollname, which lists the online ones.
    QTest::newRow("transaction in an undo segment that is not online")
        << "SELECT count(*) FROM \"v$transaction\" t"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$rollname\" r WHERE r.usn = t.xidusn)";
    // Only held locks (LMODE > 0) are checked here. ID1 packs the undo segment and slot as XIDUSN
    // * 65536 + XIDSLOT, so segment 3, slot 17 gives 196625, and ID2 is the sequence XIDSQN.
    QTest::newRow("TX lock held without its transaction")
        << "SELECT count(*) FROM \"v$lock\" l WHERE l.type = 'TX' AND l.lmode > 0"
           " AND NOT EXISTS (SELECT 1 FROM \"v$transaction\" t JOIN \"v$session\" s"
           "                   ON s.taddr = t.addr"
           "                  WHERE s.sid = l.sid AND l.id1 = t.xidusn * 65536 + t.xidslot"
           "                    AND l.id2 = t.xidsqn)";
    // Every lock row, held or requested, must belong to an existing SID.
    QTest::newRow("lock of no session")
        << "SELECT count(*) FROM \"v$lock\" l"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$session\" s WHERE s.sid = l.sid)";
    // Either failure counts: an object missing from dba_objects, or one whose session holds no TM
    // lock with that object id in ID1.
    QTest::newRow("locked object unknown, or without its TM lock")
        << "SELECT count(*) FROM \"v$locked_object\" o"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_objects d WHERE d.object_id = o.object_id)"
           "    OR NOT EXISTS (SELECT 1 FROM \"v$lock\" l WHERE l.type = 'TM'"
           "                     AND l.sid = o.session_id AND l.id1 = o.object_id)";
    // An open cursor must match its session by both SID and SADDR, and its statement in v$sqlarea
    // by all three keys.
    QTest::newRow("open cursor of no session or no statement")
        << "SELECT count(*) FROM \"v$open_cursor\" c"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$session\" s"
           "                    WHERE s.sid = c.sid AND s.saddr = c.saddr)"
           "    OR NOT EXISTS (SELECT 1 FROM \"v$sqlarea\" a WHERE a.sql_id = c.sql_id"
           "                     AND a.address = c.address AND a.hash_value = c.hash_value)";
    // Every child cursor in v$sql needs a parent row in v$sqlarea with the same SQL_ID.
    QTest::newRow("child cursor without its parent")
        << "SELECT count(*) FROM \"v$sql\" q"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$sqlarea\" a WHERE a.sql_id = q.sql_id)";
    QTest::newRow("statistic without its name")
        << "SELECT count(*) FROM \"v$sesstat\" t"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$statname\" n"
           "                    WHERE n.\"STATISTIC#\" = t.\"STATISTIC#\")";
    // Each session must have exactly as many v$sesstat rows as there are statistic names, so no
    // statistic is missing for any session.
    QTest::newRow("session missing statistics")
        << "SELECT count(*) FROM \"v$session\" s"
           " WHERE (SELECT count(*) FROM \"v$sesstat\" t WHERE t.sid = s.sid)"
           "    <> (SELECT count(*) FROM \"v$statname\")";
    // Subtracts the v$sess_io rows that find a session from the number of sessions: 40 sessions
    // with 39 such rows give 1.
    QTest::newRow("I/O of no session")
        << "SELECT (SELECT count(*) FROM \"v$session\")"
           "     - (SELECT count(*) FROM \"v$sess_io\" i"
           "         WHERE EXISTS (SELECT 1 FROM \"v$session\" s WHERE s.sid = i.sid))";
    // Data files must belong to a tablespace that is not TEMPORARY; temp files, below, must belong
    // to one that is.
    QTest::newRow("data file of no tablespace")
        << "SELECT count(*) FROM dba_data_files f"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_tablespaces t"
           "                    WHERE t.tablespace_name = f.tablespace_name"
           "                      AND t.contents <> 'TEMPORARY')";
    QTest::newRow("temp file of no temporary tablespace")
        << "SELECT count(*) FROM dba_temp_files f"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_tablespaces t"
           "                    WHERE t.tablespace_name = f.tablespace_name"
           "                      AND t.contents = 'TEMPORARY')";
    // The first term matches file number, name and bytes; the second only asks that each
    // control-file entry has a data file with that number.
    QTest::newRow("data file not in the control file, or the other way")
        << "SELECT (SELECT count(*) FROM dba_data_files f"
           "         WHERE NOT EXISTS (SELECT 1 FROM \"v$datafile\" v"
           "                            WHERE v.\"FILE#\" = f.file_id AND v.name = f.file_name"
           "                              AND v.bytes = f.bytes))"
           "     + (SELECT count(*) FROM \"v$datafile\" v"
           "         WHERE NOT EXISTS (SELECT 1 FROM dba_data_files f"
           "                            WHERE f.file_id = v.\"FILE#\"))";
    // Temp files must appear in v$tempfile under the same number and name.
    QTest::newRow("temp file not in v$tempfile")
        << "SELECT count(*) FROM dba_temp_files f"
           " WHERE NOT EXISTS (SELECT 1 FROM \"v$tempfile\" v"
           "                    WHERE v.\"FILE#\" = f.file_id AND v.name = f.file_name)";
    // IS compares partition names so that non-partitioned segments, whose partition name is NULL,
    // still match their extents.
    QTest::newRow("extent of no segment")
        << "SELECT count(*) FROM dba_extents e"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_segments s WHERE s.owner = e.owner"
           "   AND s.segment_name = e.segment_name"
           "   AND s.partition_name IS e.partition_name)";
    // Both the byte total and the number of extents of a segment must equal those of its extents.
    QTest::newRow("segment whose extents do not add up")
        << "SELECT count(*) FROM dba_segments s"
           " WHERE s.bytes <> (SELECT sum(e.bytes) FROM dba_extents e"
           "                    WHERE e.owner = s.owner AND e.segment_name = s.segment_name"
           "                      AND e.partition_name IS s.partition_name)"
           "    OR s.extents <> (SELECT count(*) FROM dba_extents e"
           "                      WHERE e.owner = s.owner AND e.segment_name = s.segment_name"
           "                        AND e.partition_name IS s.partition_name)";
    // Each undo extent must be an extent of the same segment, with the same extent id and starting
    // block.
    QTest::newRow("undo extent not an extent")
        << "SELECT count(*) FROM dba_undo_extents u"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_extents e"
           "                    WHERE e.segment_name = u.segment_name"
           "                      AND e.extent_id = u.extent_id AND e.block_id = u.block_id)";
    // Only online segments are required in v$rollname, by number and name, and in v$rollstat.
    QTest::newRow("online undo segment missing from v$rollname or v$rollstat")
        << "SELECT count(*) FROM dba_rollback_segs r WHERE r.status = 'ONLINE'"
           " AND (NOT EXISTS (SELECT 1 FROM \"v$rollname\" n"
           "                   WHERE n.usn = r.segment_id AND n.name = r.segment_name)"
           "   OR NOT EXISTS (SELECT 1 FROM \"v$rollstat\" s WHERE s.usn = r.segment_id))";
    // XACTS of each segment must equal the number of transactions whose XIDUSN is that segment.
    QTest::newRow("transactions counted in the wrong undo segment")
        << "SELECT count(*) FROM \"v$rollstat\" s"
           " WHERE s.xacts <> (SELECT count(*) FROM \"v$transaction\" t"
           "                    WHERE t.xidusn = s.usn)";
    // A file needing recovery must be a known data file.
    QTest::newRow("recovery row of no data file")
        << "SELECT count(*) FROM \"v$recover_file\" r"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_data_files f WHERE f.file_id = r.\"FILE#\")";
    // A running job must exist in dba_jobs and run in a session that exists.
    QTest::newRow("running job not a job, or in no session")
        << "SELECT count(*) FROM dba_jobs_running r"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_jobs j WHERE j.job = r.job)"
           "    OR NOT EXISTS (SELECT 1 FROM \"v$session\" s WHERE s.sid = r.sid)";
    // A snapshot belongs to the startup with the same DBID and startup time.
    QTest::newRow("snapshot of an unknown startup")
        << "SELECT count(*) FROM dba_hist_snapshot s"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_hist_database_instance i"
           "                    WHERE i.dbid = s.dbid AND i.startup_time = s.startup_time)";
    // Adds the orphans of three AWR tables; each row must find its snapshot by DBID and SNAP_ID.
    QTest::newRow("AWR figures of no snapshot")
        << "SELECT (SELECT count(*) FROM dba_hist_sysstat f WHERE NOT EXISTS (SELECT 1"
           "         FROM dba_hist_snapshot s WHERE s.dbid = f.dbid AND s.snap_id = f.snap_id))"
           "     + (SELECT count(*) FROM dba_hist_system_event f WHERE NOT EXISTS (SELECT 1"
           "         FROM dba_hist_snapshot s WHERE s.dbid = f.dbid AND s.snap_id = f.snap_id))"
           "     + (SELECT count(*) FROM dba_hist_sqlstat f WHERE NOT EXISTS (SELECT 1"
           "         FROM dba_hist_snapshot s WHERE s.dbid = f.dbid AND s.snap_id = f.snap_id))";
    // Every snapshot needs at least one system statistic, and every statement in dba_hist_sqlstat
    // needs its text.
    QTest::newRow("snapshot without figures, or a statement without its text")
        << "SELECT (SELECT count(*) FROM dba_hist_snapshot s WHERE NOT EXISTS (SELECT 1"
           "         FROM dba_hist_sysstat f WHERE f.dbid = s.dbid AND f.snap_id = s.snap_id))"
           "     + (SELECT count(*) FROM dba_hist_sqlstat f WHERE NOT EXISTS (SELECT 1"
           "         FROM dba_hist_sqltext t WHERE t.dbid = f.dbid AND t.sql_id = f.sql_id))";
    // The count differs from 2 when either bound is missing or one is there twice.
    QTest::newRow("ADDM task without its snapshot range")
        << "SELECT count(*) FROM dba_advisor_tasks t WHERE t.advisor_name = 'ADDM'"
           "   AND (SELECT count(*) FROM dba_advisor_parameters p WHERE p.task_id = t.task_id"
           "         AND p.parameter_name IN ('START_SNAPSHOT', 'END_SNAPSHOT')) <> 2";
    // Findings need their task, and every task needs at least one log row.
    QTest::newRow("finding or log of no task")
        << "SELECT (SELECT count(*) FROM dba_advisor_findings f"
           "         WHERE NOT EXISTS (SELECT 1 FROM dba_advisor_tasks t"
           "                            WHERE t.task_id = f.task_id))"
           "     + (SELECT count(*) FROM dba_advisor_tasks t"
           "         WHERE NOT EXISTS (SELECT 1 FROM dba_advisor_log l"
           "                            WHERE l.task_id = t.task_id))";
    // An audited object is matched by owner, name and type together.
    QTest::newRow("audited object unknown")
        << "SELECT count(*) FROM dba_obj_audit_opts o"
           " WHERE NOT EXISTS (SELECT 1 FROM dba_objects d WHERE d.owner = o.owner"
           "   AND d.object_name = o.object_name AND d.object_type = o.object_type)";
}

void TestDemoSeed::rowsFindWhatTheyName()
{
    QFETCH(QString, orphans);
    // A query that fails returns -1, so it fails this comparison as well.
    QCOMPARE(count(orphans), 0);
}

// Three checks: the chain is at least three deep, each waiter's lock request matches its blocker's
// held lock, and all waiters share one final blocker.
void TestDemoSeed::blockingChainHasThreeLevels()
{
    // The queue view builds its tree from BLOCKING_SESSION, starting at sessions that block
    // without being blocked.
    const qint64 depth = count(QStringLiteral(
        "WITH RECURSIVE tree (sid, level1) AS ("
        "  SELECT sid, 1 FROM \"v$session\" WHERE blocking_session IS NULL"
        "     AND sid IN (SELECT blocking_session FROM \"v$session\")"
        "  UNION ALL"
        "  SELECT s.sid, t.level1 + 1 FROM \"v$session\" s JOIN tree t"
        "    ON s.blocking_session = t.sid)"
        " SELECT max(level1) FROM tree"));
    // The recursive query starts at sessions that block but are not blocked (level 1) and adds
    // each session blocked by one already in the tree one level deeper: A blocks B, B blocks C
    // gives levels 1, 2, 3 and a maximum of 3. The depth is printed when the check fails.
    QVERIFY2(depth >= 3, qPrintable(QString::number(depth)));

    // Each waiter requests the TX lock its blocker holds with BLOCK = 1, its LOCKWAIT is that
    // request, and its wait names the same lock; every holder waited for is marked BLOCK = 1.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM \"v$session\" w WHERE w.blocking_session IS NOT NULL")),
             count(QStringLiteral(
                 "SELECT count(*) FROM \"v$session\" w"
                 "  JOIN \"v$lock\" r ON r.sid = w.sid AND r.request > 0 AND r.lmode = 0"
                 "                   AND r.kaddr = w.lockwait"
                 "  JOIN \"v$lock\" h ON h.type = r.type AND h.id1 = r.id1 AND h.id2 = r.id2"
                 "                   AND h.lmode > 0 AND h.block = 1"
                 "                   AND h.sid = w.blocking_session"
                 " WHERE w.event = 'enq: TX - row lock contention'"
                 "   AND w.p2 = r.id1 AND w.p3 = r.id2 AND w.state = 'WAITING'")));
    // A lock marked BLOCK = 1 must have at least one request for the same type, ID1 and ID2, so
    // nothing is flagged as blocking without a waiter.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM \"v$lock\" h WHERE h.lmode > 0 AND h.block = 1"
                 "   AND NOT EXISTS (SELECT 1 FROM \"v$lock\" r WHERE r.request > 0"
                 "                    AND r.type = h.type AND r.id1 = h.id1 AND r.id2 = h.id2)")),
             0);
    // The final blocker is the chain's head for every waiter.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(DISTINCT final_blocking_session) FROM \"v$session\""
                 " WHERE blocking_session IS NOT NULL")),
             1);
}

// Reads each statement back twice, by SQL_ID in Qt and by address and hash value in SQL, and
// compares both with SQL_FULLTEXT.
void TestDemoSeed::cursorTextsReassemble()
{
    // The console reads a statement back from its pieces in PIECE order, by SQL_ID or by
    // ADDRESS and HASH_VALUE; either way it must get the whole text, line breaks included.
    auto statements = m_db.prepare(QStringLiteral(
        "SELECT sql_id, address, hash_value, sql_fulltext FROM \"v$sqlarea\""));
    // Counts statements checked, so the loop must have seen at least 20 for the test to pass.
    int checked = 0;
    // Proves that at least one statement spans lines, so the line-break case is really exercised.
    bool sawLineBreak = false;
    while (statements.step()) {
        const QString sqlId = statements.textValue(0);
        const QString fullText = statements.textValue(3);
        sawLineBreak = sawLineBreak || fullText.contains(QLatin1Char('\n'));

        // Prepared for each statement, with the SQL_ID bound below.
        auto byId = m_db.prepare(QStringLiteral(
            "SELECT piece, sql_text FROM \"v$sqltext_with_newlines\""
            " WHERE sql_id = ? ORDER BY piece"));
        byId.bind(1, sqlId);
        QString joined;
        // Pieces must be numbered 0, 1, 2 and so on with no gap or repeat, checked as each row
        // arrives.
        int expectedPiece = 0;
        while (byId.step()) {
            QCOMPARE(byId.intValue(0), qint64(expectedPiece++));
            // No piece may be longer than 64 characters, counted in UTF-16 units as QString::size
            // does.
            QVERIFY(byId.textValue(1).size() <= 64);
            joined += byId.textValue(1);
        }
        QCOMPARE(joined, fullText);

        // The second path joins the pieces in SQL: group_concat with an empty separator over rows
        // ordered by piece.
        auto byAddress = m_db.prepare(QStringLiteral(
            "SELECT group_concat(sql_text, '') FROM (SELECT sql_text"
            "  FROM \"v$sqltext_with_newlines\" WHERE address = ? AND hash_value = ?"
            " ORDER BY piece)"));
        // bind returns the statement, so both parameters are bound in one chain.
        byAddress.bind(1, statements.textValue(1)).bind(2, statements.intValue(2));
        // An aggregate always gives one row, so step must succeed; a statement with no pieces
        // fails the comparison below instead.
        QVERIFY(byAddress.step());
        QCOMPARE(byAddress.textValue(0), fullText);
        ++checked;
    }
    // At least 20 statements must have been read back.
    QVERIFY(checked >= 20);
    QVERIFY(sawLineBreak);

    // Every open cursor's statement can be read back this way.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM \"v$open_cursor\" c WHERE NOT EXISTS"
                 " (SELECT 1 FROM \"v$sqltext_with_newlines\" t WHERE t.sql_id = c.sql_id)")),
             0);
}

namespace {

// The server names a statement by the MD5 of its text and a terminating zero byte: the last
// eight bytes, read as two little-endian words, give SQL_ID in base 32 and HASH_VALUE as the
// lower word.
QPair<QString, quint32> serverSqlId(const QString &text)
{
    // The terminating zero byte is appended before hashing; the hash is taken over the UTF-8
    // bytes.
    const QByteArray digest = QCryptographicHash::hash(text.toUtf8() + '\0',
                                                       QCryptographicHash::Md5);
    // Reads four digest bytes starting at the given offset, least significant first: bytes 01 02
    // 03 04 give 0x04030201.
    auto word = [&digest](int at) {
        quint32 value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<quint8>(digest[at + i]);
        return value;
    };
    // Bytes 12 to 15 form the low word, which is also the returned hash value.
    const quint32 low = word(12);
    // Bytes 8 to 11 become the high word, giving a 64-bit number from the digest's last eight
    // bytes.
    quint64 number = (quint64(word(8)) << 32) | low;
    // 32 characters, one per base-32 digit.
    static const char alphabet[] = "0123456789abcdfghjkmnpqrstuvwxyz";
    // Thirteen base-32 digits hold 65 bits, enough for any 64-bit number; unused leading digits
    // stay at the first alphabet character.
    QString sqlId(13, QLatin1Char('0'));
    // Fills from the right, five bits per step: 33 = 1 * 32 + 1 ends in alphabet[1] twice.
    for (int i = 12; i >= 0; --i, number /= 32)
        sqlId[i] = QLatin1Char(alphabet[number % 32]);
    return {sqlId, low};
}

} // namespace

// A fixed statement with a known SQL_ID checks serverSqlId itself; then every v$sqlarea row must
// carry the SQL_ID and HASH_VALUE computed from its own text.
void TestDemoSeed::sqlIdsAreThoseOfTheirTexts()
{
    // A well-known statement first, so that the derivation itself is checked.
    QCOMPARE(serverSqlId(QStringLiteral("SELECT DECODE('A','A','1','2') FROM DUAL")).first,
             QStringLiteral("dyk4dprp70d74"));
    auto statements = m_db.prepare(QStringLiteral(
        "SELECT sql_id, hash_value, sql_fulltext FROM \"v$sqlarea\""));
    while (statements.step()) {
        const auto expected = serverSqlId(statements.textValue(2));
        QCOMPARE(statements.textValue(0), expected.first);
        // The unsigned low word is widened to qint64 so it compares with intValue's result.
        QCOMPARE(statements.intValue(1), qint64(expected.second));
    }
}

// Checks block accounting per file, tablespace and unit. coalesce turns a file with no extents or
// no free space into 0 rather than NULL; a NULL sum would make the comparison NULL and let the
// file pass unseen.
void TestDemoSeed::storageSizesAddUp()
{
    // In every data file the extents and the free space fill the usable blocks exactly,
    // without overlapping and without leaving the file.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM dba_data_files f WHERE f.user_blocks <>"
                 "  coalesce((SELECT sum(blocks) FROM dba_extents e"
                 "             WHERE e.file_id = f.file_id), 0)"
                 "+ coalesce((SELECT sum(blocks) FROM dba_free_space s"
                 "             WHERE s.file_id = f.file_id), 0)")),
             0);
    // Extents and free space are merged and sorted by starting block within each file; lag gives
    // the previous piece's end. A piece at block 128 of 8 blocks ends at 136, so one starting at
    // 130 overlaps. The first piece in a file has a NULL previous end and is only checked against
    // the file size.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM ("
                 "  SELECT file_id, block_id, blocks,"
                 "         lag(block_id + blocks) OVER (PARTITION BY file_id"
                 "                                      ORDER BY block_id) AS previous_end"
                 "    FROM (SELECT file_id, block_id, blocks FROM dba_extents"
                 "          UNION ALL SELECT file_id, block_id, blocks FROM dba_free_space)) x"
                 "  JOIN dba_data_files f ON f.file_id = x.file_id"
                 " WHERE x.previous_end > x.block_id OR x.block_id + x.blocks > f.blocks")),
             0);
    // Free space of a tablespace is that of its files; usage metrics count the same extents.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM dba_free_space s JOIN dba_data_files f"
                 "  ON f.file_id = s.file_id WHERE f.tablespace_name <> s.tablespace_name")),
             0);
    // Only permanent tablespaces are checked; USED_SPACE is compared with a sum of blocks, so both
    // sides are in blocks.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM dba_tablespace_usage_metrics m"
                 "  JOIN dba_tablespaces t ON t.tablespace_name = m.tablespace_name"
                 " WHERE t.contents = 'PERMANENT' AND m.used_space <>"
                 "       (SELECT sum(blocks) FROM dba_extents e"
                 "         WHERE e.tablespace_name = m.tablespace_name)")),
             0);
    // Sizes in bytes and in blocks agree at 8K blocks.
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM dba_data_files WHERE bytes <> blocks * 8192"
                 "    OR user_bytes <> user_blocks * 8192")),
             0);
}

// Checks SGA and PGA figures that must agree across views; each row's first value must not be
// NULL.
void TestDemoSeed::memoryAgrees_data()
{
    // Each query returns two numbers that must be equal.
    QTest::addColumn<QString>("pair");

    // The parts listed in v$sga must add up to the maximum SGA size in v$sgainfo.
    QTest::newRow("v$sga adds up to the maximum SGA size")
        << "SELECT (SELECT sum(value) FROM \"v$sga\"),"
           "       (SELECT bytes FROM \"v$sgainfo\" WHERE name = 'Maximum SGA Size')";
    QTest::newRow("shared pool in v$sgastat and v$sgainfo")
        << "SELECT (SELECT sum(bytes) FROM \"v$sgastat\" WHERE pool = 'shared pool'),"
           "       (SELECT bytes FROM \"v$sgainfo\" WHERE name = 'Shared Pool Size')";
    QTest::newRow("buffer cache in v$sgastat and v$sga")
        << "SELECT (SELECT bytes FROM \"v$sgastat\" WHERE name = 'buffer_cache'),"
           "       (SELECT value FROM \"v$sga\" WHERE name = 'Database Buffers')";
    // Five named components of v$sgainfo must add up to the dynamic components' current sizes.
    QTest::newRow("dynamic components sum to the pools and cache")
        << "SELECT (SELECT sum(current_size) FROM \"v$sga_dynamic_components\"),"
           "       (SELECT sum(bytes) FROM \"v$sgainfo\" WHERE name IN ('Buffer Cache Size',"
           "          'Shared Pool Size', 'Large Pool Size', 'Java Pool Size',"
           "          'Streams Pool Size'))";
    // The newest resize of the default buffer cache, by start time, must end at the cache's
    // current size.
    QTest::newRow("last resize ends at the current size")
        << "SELECT (SELECT final_size FROM \"v$sga_resize_ops\""
           "         WHERE component = 'DEFAULT buffer cache' ORDER BY start_time DESC LIMIT 1),"
           "       (SELECT current_size FROM \"v$sga_dynamic_components\""
           "         WHERE component = 'DEFAULT buffer cache')";
    // Advice sizes are in megabytes, so bytes are divided by 1048576 with integer division:
    // 838860800 bytes give 800.
    QTest::newRow("SGA advice at factor 1 is the SGA in megabytes")
        << "SELECT (SELECT sga_size FROM \"v$sga_target_advice\" WHERE sga_size_factor = 1),"
           "       (SELECT bytes / 1048576 FROM \"v$sgainfo\" WHERE name = 'Maximum SGA Size')";
    QTest::newRow("cache advice at factor 1 is the buffer cache")
        << "SELECT (SELECT size_for_estimate FROM \"v$db_cache_advice\" WHERE size_factor = 1),"
           "       (SELECT value / 1048576 FROM \"v$sga\" WHERE name = 'Database Buffers')";
    QTest::newRow("shared pool advice at factor 1 is the shared pool")
        << "SELECT (SELECT shared_pool_size_for_estimate FROM \"v$shared_pool_advice\""
           "         WHERE shared_pool_size_factor = 1),"
           "       (SELECT bytes / 1048576 FROM \"v$sgainfo\" WHERE name = 'Shared Pool Size')";
    QTest::newRow("Java pool advice at factor 1 is the Java pool")
        << "SELECT (SELECT java_pool_size_for_estimate FROM \"v$java_pool_advice\""
           "         WHERE java_pool_size_factor = 1),"
           "       (SELECT bytes / 1048576 FROM \"v$sgainfo\" WHERE name = 'Java Pool Size')";
    QTest::newRow("Streams pool advice at factor 1 is the Streams pool")
        << "SELECT (SELECT streams_pool_size_for_estimate FROM \"v$streams_pool_advice\""
           "         WHERE streams_pool_size_factor = 1),"
           "       (SELECT bytes / 1048576 FROM \"v$sgainfo\" WHERE name = 'Streams Pool Size')";
    // The PGA advice is compared in bytes, with no division.
    QTest::newRow("PGA advice at factor 1 is the PGA target")
        << "SELECT (SELECT pga_target_for_estimate FROM \"v$pga_target_advice\""
           "         WHERE pga_target_factor = 1),"
           "       (SELECT value FROM \"v$pgastat\""
           "         WHERE name = 'aggregate PGA target parameter')";
    QTest::newRow("PGA in use is that of the processes")
        << "SELECT (SELECT value FROM \"v$pgastat\" WHERE name = 'total PGA inuse'),"
           "       (SELECT sum(pga_used_mem) FROM \"v$process\")";
    QTest::newRow("process count is that of v$process")
        << "SELECT (SELECT value FROM \"v$pgastat\" WHERE name = 'process count'),"
           "       (SELECT count(*) FROM \"v$process\")";
    // Counts sessions whose session PGA memory statistic equals their process's PGA_USED_MEM; this
    // must equal the number of sessions.
    QTest::newRow("session PGA statistic is its process's")
        << "SELECT (SELECT count(*) FROM \"v$session\"),"
           "       (SELECT count(*) FROM \"v$sesstat\" t"
           "          JOIN \"v$statname\" n ON n.\"STATISTIC#\" = t.\"STATISTIC#\""
           "          JOIN \"v$session\" s ON s.sid = t.sid"
           "          JOIN \"v$process\" p ON p.addr = s.paddr"
           "         WHERE n.name = 'session pga memory' AND t.value = p.pga_used_mem)";
    // In the work area histogram, total executions must equal the optimal, one-pass and multipass
    // counts added together.
    QTest::newRow("work area totals are their parts")
        << "SELECT (SELECT sum(total_executions) FROM \"v$sql_workarea_histogram\"),"
           "       (SELECT sum(optimal_executions + onepass_executions"
           "                   + multipasses_executions) FROM \"v$sql_workarea_histogram\")";
}

void TestDemoSeed::memoryAgrees()
{
    QFETCH(QString, pair);
    auto statement = m_db.prepare(pair);
    QVERIFY(statement.step());
    // A subquery that finds no row gives NULL, so the first value is checked for NULL before
    // comparing.
    QVERIFY(!statement.isNull(0));
    // Both values are compared as 64-bit integers.
    QCOMPARE(statement.value(0).toLongLong(), statement.value(1).toLongLong());
}

// Counts the audit trail through each view, then deletes one record and checks that two views lose
// exactly that one. The deletion stays in the shared file for later slots.
void TestDemoSeed::auditViewsFollowAud()
{
    const qint64 records = count(QStringLiteral("SELECT count(*) FROM \"aud$\""));
    // At least 200 records must exist, so the later checks have a trail to work on.
    QVERIFY(records >= 200);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dba_audit_trail")), records);
    // Session, statement and object records divide the trail between them.
    QCOMPARE(count(QStringLiteral("SELECT (SELECT count(*) FROM dba_audit_session)"
                                  " + (SELECT count(*) FROM dba_audit_statement)"
                                  " + (SELECT count(*) FROM dba_audit_object)")),
             records);
    // Every session still connected logged on under its AUDSID (SYS is not audited here).
    QCOMPARE(count(QStringLiteral(
                 "SELECT count(*) FROM \"v$session\" s"
                 " WHERE s.type = 'USER' AND s.audsid > 0 AND NOT EXISTS"
                 " (SELECT 1 FROM dba_audit_session a WHERE a.sessionid = s.audsid"
                 "     AND a.username = s.username AND a.action_name = 'LOGON')")),
             0);
    // A grant record names the privilege; an AUDIT record names its option.
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dba_audit_statement"
                                  " WHERE action_name = 'SYSTEM AUDIT'"
                                  "   AND audit_option IS NULL")),
             0);

    // Deleting a record from AUD$, as the console does, takes it out of every view.
    auto pick = m_db.prepare(QStringLiteral(
        "SELECT sessionid, entryid FROM dba_audit_object ORDER BY sessionid LIMIT 1"));
    // Picks the object record with the lowest SESSIONID; the test needs at least one.
    QVERIFY(pick.step());
    const qint64 sessionId = pick.intValue(0);
    const qint64 entryId = pick.intValue(1);
    // The object view's count before the delete, for the comparison at the end.
    const qint64 objectRecords = count(QStringLiteral("SELECT count(*) FROM dba_audit_object"));
    // The row is removed from demo_aud$, and the result is read back only through the views.
    auto remove = m_db.prepare(QStringLiteral(
        "DELETE FROM \"demo_aud$\" WHERE sessionid = ? AND entryid = ?"));
    remove.bind(1, sessionId).bind(2, entryId);
    // The result of step is not checked; the counts that follow show whether exactly one record
    // went.
    remove.step();
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dba_audit_trail")), records - 1);
    QCOMPARE(count(QStringLiteral("SELECT count(*) FROM dba_audit_object")), objectRecords - 1);
}

// Each row's query must come out positive; the differences used in some rows make that true only
// when every state is present.
void TestDemoSeed::consoleStatesArePresent_data()
{
    // States one of the console's lists shows differently; each query gives a positive
    // number when the seed offers its state.
    QTest::addColumn<QString>("rows");

    // Needs a tablespace whose usage metrics show more than 97 percent used.
    QTest::newRow("tablespace over 97 % used")
        << "SELECT count(*) FROM dba_tablespace_usage_metrics WHERE used_percent > 97";
    QTest::newRow("read-only tablespace")
        << "SELECT count(*) FROM dba_tablespaces WHERE status = 'READ ONLY'";
    // Needs an offline tablespace with at least one of its data files listed in v$recover_file.
    QTest::newRow("offline tablespace with its file in v$recover_file")
        << "SELECT count(*) FROM dba_tablespaces t JOIN dba_data_files f"
           "  ON f.tablespace_name = t.tablespace_name"
           "  JOIN \"v$recover_file\" r ON r.\"FILE#\" = f.file_id WHERE t.status = 'OFFLINE'";
    // Counting the distinct contents and subtracting 1 is positive only when both UNDO and
    // TEMPORARY appear: 2 - 1 = 1, one kind alone gives 0.
    QTest::newRow("undo and temporary tablespaces")
        << "SELECT count(DISTINCT contents) - 1 FROM dba_tablespaces"
           " WHERE contents IN ('UNDO', 'TEMPORARY')";
    // Subtracting 3 leaves a positive number only when all four statuses occur.
    QTest::newRow("active, inactive, killed and sniped sessions")
        << "SELECT count(DISTINCT status) - 3 FROM \"v$session\""
           " WHERE status IN ('ACTIVE', 'INACTIVE', 'KILLED', 'SNIPED')";
    QTest::newRow("last wait under 10 ms")
        << "SELECT count(*) FROM \"v$session\" WHERE wait_time = -1";
    QTest::newRow("last wait of known length")
        << "SELECT count(*) FROM \"v$session\" WHERE wait_time > 0";
    // Only user sessions count, and their last call must be more than 60 seconds old.
    QTest::newRow("active call longer than a minute")
        << "SELECT count(*) FROM \"v$session\" WHERE status = 'ACTIVE' AND type = 'USER'"
           " AND last_call_et > 60";
    // Needs a background process that no session's PADDR points to.
    QTest::newRow("background process without a session")
        << "SELECT count(*) FROM \"v$process\" p WHERE p.background = '1'"
           " AND NOT EXISTS (SELECT 1 FROM \"v$session\" s WHERE s.paddr = p.addr)";
    QTest::newRow("session with module, action and client info")
        << "SELECT count(*) FROM \"v$session\" WHERE module IS NOT NULL AND action IS NOT NULL"
           " AND client_info IS NOT NULL";
    QTest::newRow("running job") << "SELECT count(*) FROM dba_jobs_running";
    // A job that has failed but is not broken, and below one that is broken without any failure.
    QTest::newRow("job with failures")
        << "SELECT count(*) FROM dba_jobs WHERE failures > 0 AND broken = 'N'";
    QTest::newRow("job disabled by hand")
        << "SELECT count(*) FROM dba_jobs WHERE broken = 'Y' AND failures = 0";
    QTest::newRow("failed logon")
        << "SELECT count(*) FROM dba_audit_session WHERE returncode = 1017";
    QTest::newRow("audit record of a missing object")
        << "SELECT count(*) FROM dba_audit_exists";
    QTest::newRow("logoff with its figures")
        << "SELECT count(*) FROM dba_audit_trail WHERE action = 101 AND logoff_time IS NOT NULL"
           " AND logoff_lread IS NOT NULL AND session_cpu IS NOT NULL";
    QTest::newRow("ADDM task that failed")
        << "SELECT count(*) FROM dba_advisor_tasks WHERE advisor_name = 'ADDM'"
           " AND status = 'ERROR'";
    // Positive only when snapshots span at least two startup times.
    QTest::newRow("snapshots across a restart")
        << "SELECT count(DISTINCT startup_time) - 1 FROM dba_hist_snapshot";
    QTest::newRow("advice recommending a size other than the current")
        << "SELECT count(*) FROM \"v$db_cache_advice\" WHERE estd_physical_read_factor = 1"
           " AND size_factor < 1";
    // 1 - count is positive only when no Streams pool advice row has ESTD_SPILL_TIME = 1.
    QTest::newRow("advice with no recommendation")
        << "SELECT 1 - count(*) FROM \"v$streams_pool_advice\" WHERE estd_spill_time = 1";
}

void TestDemoSeed::consoleStatesArePresent()
{
    QFETCH(QString, rows);
    const qint64 found = count(rows);
    // The count is printed on failure; both 0 and -1 fail.
    QVERIFY2(found > 0, qPrintable(QString::number(found)));
}

void TestDemoSeed::auditViewsExistInEveryRelease_data()
{
    // One data row per release, named by the release string.
    QTest::addColumn<QString>("release");
    for (const char *release : {"9.2.0.8.0", "10.2.0.4.0", "11.2.0.4.0", "19.0.0.0.0"})
        QTest::newRow(release) << QString::fromLatin1(release);
}

// Builds and opens a file per release, then reads every audit view; each must run and return rows.
void TestDemoSeed::auditViewsExistInEveryRelease()
{
    // The audit views are defined over AUD$ rather than filled; each release's Oracle views
    // over them must still build and read.
    QFETCH(QString, release);
    // The release is part of the file name, so each data row writes its own file next to seed.db.
    const QString path = m_dir.filePath(QStringLiteral("audit-%1.db").arg(release));
    Oracle::Demo::createInstanceFile(path, release);
    Local::SqliteDb db;
    // Opened read only, since this check only reads the views.
    db.open(path, Local::SqliteDb::Mode::ReadOnly);
    // Registers the engine's functions on this connection, as initTestCase does for the shared
    // one.
    Oracle::Demo::registerSqlFunctions(db, nullptr);
    for (const char *view : {"dba_audit_trail", "dba_audit_session", "dba_audit_statement",
                             "dba_audit_object", "dba_audit_exists"}) {
        // The view name is placed into the query with arg.
        auto statement = db.prepare(QStringLiteral("SELECT count(*) FROM %1").arg(view));
        QVERIFY(statement.step());
        // Each view must hold rows, not only exist; the view name is the failure message.
        QVERIFY2(statement.intValue(0) > 0, view);
    }
}

// Generates main with a QCoreApplication, so no GUI is needed to run the test.
QTEST_GUILESS_MAIN(TestDemoSeed)
#include "tst_demo_seed.moc"
