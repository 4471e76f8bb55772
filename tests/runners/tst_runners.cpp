/*
 * Tests the data module's SQL runners: flattening a statement to one log line, turning a release
 * string into a version number, running a script line by line, and the single-statement, select,
 * procedure, parameter and SQL-text lookups. Each test connects a RunnerFixture, notes the log
 * size, makes one call, then checks three effects: the return value or out-argument, the new log
 * entries through compareLog, and the message boxes raised. A failing runner is expected to log
 * the statement, then the server message, and show one error box instead of throwing; only the
 * parameter lookups let the error out to their caller.
 */
#include "RunnerFixtures.h"

#include <QtTest>

using Core::TMainDM;

namespace {

// Used as stateQuery to read SCOTT's lock state after a script.
const QString scottStatus =
    QStringLiteral("SELECT account_status FROM dba_users WHERE username = 'SCOTT'");
// Reads back what set_client_info stored; after connecting it holds the connection's tag unless a
// block changed it.
const QString clientInfo = QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'CLIENT_INFO') FROM dual");

// Log entries as the table rows write them: a statement is stamped; a server message is not,
// and only its "ORA-nnnnn" start is compared.
void compareLog(const QVector<Core::LogEntry> &entries, const QStringList &expected)
{
    // texts only feeds the failure output, listing every entry at once.
    QStringList texts;
    for (const Core::LogEntry &entry : entries)
        texts << entry.text;
    QVERIFY2(entries.size() == expected.size(), qPrintable(texts.join('\n')));
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // An expected line starting "ORA-" marks a server message, matched as a prefix because the
        // full text carries details; every other line must match in full.
        const bool serverMessage = expected[i].startsWith(QLatin1String("ORA-"));
        if (serverMessage)
            QVERIFY2(entries[i].text.startsWith(expected[i]), qPrintable(texts.join('\n')));
        else
            QCOMPARE(entries[i].text, expected[i]);
        // Statements must be stamped and server messages must not, so a swapped kind fails even
        // when the text matches.
        QCOMPARE(entries[i].stamp.isEmpty(), serverMessage);
    }
}

} // namespace

// Covers the static helpers FlattenSQL and VersionNumber, then the runners against a live
// connection.
class TestRunners : public QObject
{
    Q_OBJECT

private slots:
    void flattenSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("line");

        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("one line unchanged") << "SELECT 1 FROM dual"
                                            << "SELECT 1 FROM dual";
        // Only CR LF marks a line break: the pair becomes one space and the indent after it
        // collapses into that space.
        QTest::newRow("CR LF becomes one space") << "SELECT 1\r\nFROM dual"
                                                 << "SELECT 1 FROM dual";
        QTest::newRow("indented continuation") << "SELECT 1\r\n    FROM dual"
                                               << "SELECT 1 FROM dual";
        // A lone LF is removed outright, joining the words with no space.
        QTest::newRow("line feed alone is dropped") << "SELECT 1\nFROM dual"
                                                    << "SELECT 1FROM dual";
        // Runs of spaces shrink to one, but leading spaces go entirely.
        QTest::newRow("runs of spaces shrink") << "a     b"
                                               << "a b";
        QTest::newRow("leading spaces dropped") << "   a"
                                                << "a";
        QTest::newRow("trailing spaces shrink to one") << "a   "
                                                       << "a ";
        // The space before CR LF stays and the CR LF adds its own, so "a \r\nb" keeps two.
        QTest::newRow("CR after a space adds a second space") << "a \r\nb"
                                                              << "a  b";
        // At the very start CR LF still gives a space, unlike leading plain spaces.
        QTest::newRow("CR at the start is a space") << "\r\na"
                                                    << " a";
        // Only spaces are squeezed; tabs pass through as they are.
        QTest::newRow("tabs are copied") << "a\t\tb"
                                         << "a\t\tb";
        // Quotes get no special treatment, so spaces inside a literal shrink as well.
        QTest::newRow("quoted spaces shrink too") << "'a  b'"
                                                  << "'a b'";
    }
    void flattenSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, line);
        QCOMPARE(TMainDM::FlattenSQL(sql), line);
    }

    void versionNumber_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("number");

        // Two digits per part, so 19.0.0.0.0 gives 1900000000 and 21.3.0.0.0 gives 2103000000,
        // still below the int limit of 2147483647.
        QTest::newRow("19c") << "19.0.0.0.0" << 1900000000;
        QTest::newRow("9.2") << "9.2.0.8.0" << 902000800;
        QTest::newRow("10.2") << "10.2.0.4.0" << 1002000400;
        QTest::newRow("11.2") << "11.2.0.1.0" << 1102000100;
        QTest::newRow("8i") << "8.1.7.4.0" << 801070400;
        QTest::newRow("21c still fits") << "21.3.0.0.0" << 2103000000;
        // 22.0.0.0.0 would be 2200000000, past the int limit, so it falls back to 1102000000, the
        // same value as for empty or non-numeric text.
        QTest::newRow("22 overflows") << "22.0.0.0.0" << 1102000000;
        QTest::newRow("23ai overflows") << "23.4.0.24.5" << 1102000000;
        QTest::newRow("empty") << "" << 1102000000;
        QTest::newRow("not numeric") << "Oracle Database 19c" << 1102000000;
        // A trailing letter makes the whole string fall back.
        QTest::newRow("letters inside") << "19.0.0.0.0b" << 1102000000;
    }
    void versionNumber()
    {
        QFETCH(QString, version);
        QFETCH(int, number);
        QCOMPARE(TMainDM::VersionNumber(version), number);
    }

    void execScript_data()
    {
        // lines is the script, log the expected new entries, failures the count ExecScript
        // reports, and stateQuery with state the result read back afterwards.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("stopOnFirst");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("stateQuery");
        QTest::addColumn<QString>("state");

        const QString lock = QStringLiteral("ALTER USER SCOTT ACCOUNT LOCK");
        const QString unlock = QStringLiteral("ALTER USER SCOTT ACCOUNT UNLOCK");
        const QString lockNobody = QStringLiteral("ALTER USER NOBODY ACCOUNT LOCK");
        const QString noUser = QStringLiteral("ORA-01918");

        // A line ending in ';' is a whole statement, sent without the ';'.
        QTest::newRow("one-line statements sent without their semicolon")
            << QStringList{lock + ';', unlock + ';', lock + ';'} << false
            << QStringList{lock, unlock, lock} << 0 << scottStatus << "LOCKED";
        // A '/' line ends the statement gathered so far; its lines are joined by one space and
        // their indent dropped.
        QTest::newRow("multi-line statement ended by /")
            << QStringList{"ALTER USER SCOTT", "  ACCOUNT LOCK", "/"} << false << QStringList{lock}
            << 0 << scottStatus << "LOCKED";
        // The lock line has no ';', so it opens a statement; the next line's ';' closes it, yet
        // only the earlier line is sent, hence LOCKED.
        QTest::newRow("multi-line statement ended by a ; line runs without that line")
            << QStringList{lock, unlock + ';'} << false << QStringList{lock} << 0 << scottStatus
            << "LOCKED";
        // A statement still open when the script ends is not run.
        QTest::newRow("missing last terminator drops the last statement")
            << QStringList{lock + ';', unlock} << false << QStringList{lock} << 0 << scottStatus
            << "LOCKED";
        // A block opened by BEGIN keeps its inner ';' lines, ends only at '/', and is sent with
        // its END; intact.
        QTest::newRow("PL/SQL block sent with its END;")
            << QStringList{"BEGIN", "  sys.dbms_application_info.set_client_info('Block');", "END;",
                           "/"}
            << false
            << QStringList{"BEGIN sys.dbms_application_info.set_client_info('Block'); END;"} << 0
            << clientInfo << "Block";
        // On one line a block goes whole, its ';' kept.
        QTest::newRow("one-line block sent whole")
            << QStringList{"begin sys.dbms_application_info.set_client_info('One'); end;"} << false
            << QStringList{"begin sys.dbms_application_info.set_client_info('One'); end;"} << 0
            << clientInfo << "One";
        // Without '/', the block never runs, so client info still holds the connection's tag.
        QTest::newRow("block without its / never runs")
            << QStringList{"BEGIN", "  sys.dbms_application_info.set_client_info('Never');", "END;"}
            << false << QStringList{} << 0 << clientInfo << "Quvan";
        // A lone '/' with nothing gathered sends nothing and logs nothing.
        QTest::newRow("a lone / yields nothing")
            << QStringList{"/", lock + ';'} << false << QStringList{lock} << 0 << scottStatus
            << "LOCKED";
        // Blank and all-space lines between statements are skipped.
        QTest::newRow("blank lines between statements are ignored")
            << QStringList{lock + ';', "", "   ", unlock + ';'} << false
            << QStringList{lock, unlock} << 0 << scottStatus << "OPEN";
        QTest::newRow("comment lines between statements are skipped")
            << QStringList{"-- lock scott", lock + ';', "REM unlock him again", "  rem", unlock + ';',
                           "remark", "/* and lock", "   him once more */", lock + ';',
                           "/* one line */"}
            << false << QStringList{lock, unlock, lock} << 0 << scottStatus << "LOCKED";
        // Inside an open statement a comment line is kept and joined like any other line.
        QTest::newRow("a comment inside a statement goes with it")
            << QStringList{"ALTER USER SCOTT", "-- the sample schema", "  ACCOUNT LOCK", "/"}
            << false << QStringList{"ALTER USER SCOTT -- the sample schema ACCOUNT LOCK"} << 0
            << scottStatus << "LOCKED";
        // REM must be a whole word: REMOVE_ME is sent, fails with ORA-00900, counts once, and the
        // script goes on.
        QTest::newRow("a word beginning with REM is no comment")
            << QStringList{"REMOVE_ME;", lock + ';'} << false
            << QStringList{"REMOVE_ME", "ORA-00900", lock} << 1 << scottStatus << "LOCKED";
        QTest::newRow("one-line DECLARE block sent whole")
            << QStringList{"DECLARE v VARCHAR2(10) := 'Decl'; BEGIN "
                           "sys.dbms_application_info.set_client_info(v); END;"}
            << false
            << QStringList{"DECLARE v VARCHAR2(10) := 'Decl'; BEGIN "
                           "sys.dbms_application_info.set_client_info(v); END;"}
            << 0 << clientInfo << "Decl";
        // DECLARE opens a block as BEGIN does, so its ';' lines do not end it.
        QTest::newRow("DECLARE block over several lines")
            << QStringList{"DECLARE", "  v VARCHAR2(10) := 'Lines';", "BEGIN",
                           "  sys.dbms_application_info.set_client_info(v);", "END;", "/"}
            << false
            << QStringList{"DECLARE v VARCHAR2(10) := 'Lines'; BEGIN "
                           "sys.dbms_application_info.set_client_info(v); END;"}
            << 0 << clientInfo << "Lines";
        // Without the stop flag every statement runs; each failure logs the statement, then
        // ORA-01918, and adds to the count.
        QTest::newRow("failures counted, script goes on")
            << QStringList{lockNobody + ';', lock + ';', lockNobody + ';'} << false
            << QStringList{lockNobody, noUser, lock, lockNobody, noUser} << 2 << scottStatus
            << "LOCKED";
        // With the stop flag a failing first statement ends the script, so the lock never runs and
        // SCOTT stays OPEN.
        QTest::newRow("stop flag: failing first statement ends the script")
            << QStringList{lockNobody + ';', lock + ';'} << true << QStringList{lockNobody, noUser}
            << 1 << scottStatus << "OPEN";
        // A failure after the first is counted but does not stop the script.
        QTest::newRow("stop flag: a later failure does not stop")
            << QStringList{lock + ';', lockNobody + ';', unlock + ';'} << true
            << QStringList{lock, lockNobody, noUser, unlock} << 1 << scottStatus << "OPEN";
        // The stop flag looks only at the first position; a leading lone '/' takes it, so the
        // failing ALTER is second and the lock still runs.
        QTest::newRow("stop flag: a lone / first makes the failure the second statement")
            << QStringList{"/", lockNobody + ';', lock + ';'} << true
            << QStringList{lockNobody, noUser, lock} << 1 << scottStatus << "LOCKED";
        // The password after IDENTIFIED BY is masked in the log; the creation fails as SCOTT
        // exists, so the GRANT never runs and SCOTT holds no DBA role.
        QTest::newRow("stop flag: failed creation runs no grant")
            << QStringList{"CREATE USER SCOTT IDENTIFIED BY tiger;", "GRANT DBA TO SCOTT;"} << true
            << QStringList{"CREATE USER SCOTT IDENTIFIED BY ***", "ORA-01920"} << 1
            << "SELECT COUNT(*) FROM dba_role_privs WHERE grantee = 'SCOTT' AND granted_role = "
               "'DBA'"
            << "0";
        // The creation succeeds, so the failing grant after it does not stop the script and
        // CONNECT is granted.
        QTest::newRow("stop flag: a failing grant after the creation goes on")
            << QStringList{"CREATE USER NEWBIE IDENTIFIED BY first1;",
                           "GRANT NO_SUCH_ROLE TO NEWBIE;", "GRANT CONNECT TO NEWBIE;"}
            << true
            << QStringList{"CREATE USER NEWBIE IDENTIFIED BY ***", "GRANT NO_SUCH_ROLE TO NEWBIE",
                           "ORA-01919", "GRANT CONNECT TO NEWBIE"}
            << 1 << "SELECT COUNT(*) FROM dba_role_privs WHERE grantee = 'NEWBIE'"
            << "1";
    }
    void execScript()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, stopOnFirst);
        QFETCH(QStringList, log);
        QFETCH(int, failures);
        QFETCH(QString, stateQuery);
        QFETCH(QString, state);

        RunnerFixture fixture;
        fixture.connect();
        // Entries before this mark belong to the connection itself.
        const qsizetype mark = fixture.dm().Log().entries().size();
        // Starts at -1 so an unwritten count cannot pass as 0.
        int failed = -1;
        fixture.dm().ExecScript(lines, failed, stopOnFirst);
        compareLog(fixture.logFrom(mark), log);
        QCOMPARE(failed, failures);
        // One box per failure, matching the count.
        QCOMPARE(fixture.boxes().messages().size(), failures);
        QCOMPARE(fixture.valueOf(stateQuery), state);
    }

    void execSqlLog_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("done");
        QTest::addColumn<QStringList>("log");

        QTest::newRow("success: stamped statement") << "ALTER USER SCOTT ACCOUNT LOCK" << true
                                                    << QStringList{"ALTER USER SCOTT ACCOUNT LOCK"};
        // The logged text is the statement after FlattenSQL.
        QTest::newRow("success: statement on one line")
            << "ALTER USER SCOTT\r\n   ACCOUNT LOCK" << true
            << QStringList{"ALTER USER SCOTT ACCOUNT LOCK"};
        // Text after IDENTIFIED BY is replaced by ***, quoted or not.
        QTest::newRow("success: password masked")
            << "ALTER USER SCOTT IDENTIFIED BY lion7" << true
            << QStringList{"ALTER USER SCOTT IDENTIFIED BY ***"};
        // A failure adds the unstamped server message after the statement.
        QTest::newRow("failure: statement, then the server message")
            << "ALTER USER NOBODY ACCOUNT LOCK" << false
            << QStringList{"ALTER USER NOBODY ACCOUNT LOCK",
                           "ORA-01918: user 'NOBODY' does not exist"};
        QTest::newRow("failure: quoted password masked")
            << "CREATE USER SCOTT IDENTIFIED BY \"Lion 7\"" << false
            << QStringList{"CREATE USER SCOTT IDENTIFIED BY ***", "ORA-01920"};
    }
    void execSqlLog()
    {
        QFETCH(QString, sql);
        QFETCH(bool, done);
        QFETCH(QStringList, log);

        RunnerFixture fixture;
        fixture.connect();
        const qsizetype mark = fixture.dm().Log().entries().size();
        QCOMPARE(fixture.dm().ExecSQL(sql), done);
        const QVector<Core::LogEntry> entries = fixture.logFrom(mark);
        compareLog(entries, log);
        // The box shows the server's message, and nothing of a password reaches either.
        QCOMPARE(fixture.boxes().messages().size(), done ? 0 : 1);
        if (!done) {
            // The box shows the same text as the last log entry, of kind Error.
            QCOMPARE(fixture.boxes().messages().first(), entries.last().text);
            QCOMPARE(fixture.boxes().kinds().first(), int(Core::TDialogForm::Kind::Error));
        }
        // "ion 7" catches the quoted password even without its first letter or quote.
        for (const Core::LogEntry &entry : entries)
            QVERIFY(!entry.text.contains(QLatin1String("ion 7")) && !entry.text.contains("lion7"));
    }

    void changedPasswordOpensTheAccount()
    {
        RunnerFixture fixture;
        fixture.connect();
        // The masked password is still what the server receives, so the next logon with it
        // succeeds.
        QVERIFY(fixture.dm().ExecSQL(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY lion7")));
        fixture.connect(QStringLiteral("SCOTT"), QStringLiteral("lion7"));
        QCOMPARE(fixture.dm().GetUserName(), QStringLiteral("SCOTT"));
    }

    void execSqlParams()
    {
        RunnerFixture fixture;
        fixture.connect();
        const qsizetype mark = fixture.dm().Log().entries().size();
        const QString block =
            QStringLiteral("BEGIN sys.dbms_application_info.set_client_info(:1); END;");
        // Binds fill :1 in order; the log keeps the placeholder, not the bound value.
        QVERIFY(fixture.dm().ExecSQLParams(block, {QStringLiteral("Bound")}));
        compareLog(fixture.logFrom(mark), {block});
        QCOMPARE(fixture.valueOf(clientInfo), QStringLiteral("Bound"));
    }

    void selectValue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::addColumn<QVariant>("value");

        // No row gives the integer 0, whereas a NULL column gives an invalid QVariant.
        QTest::newRow("no row gives the integer 0")
            << "SELECT username FROM dba_users WHERE username = 'NOBODY'" << QVariantList{}
            << QVariant(0);
        QTest::newRow("one column") << "SELECT username FROM dba_users WHERE username = 'SCOTT'"
                                    << QVariantList{} << QVariant(QStringLiteral("SCOTT"));
        QTest::newRow("one NULL column") << "SELECT NULL FROM dual" << QVariantList{} << QVariant();
        // Only the first row in the query's order counts, so HR comes before SCOTT.
        QTest::newRow("first of several rows")
            << "SELECT username FROM dba_users WHERE username IN ('SCOTT', 'HR') "
               "ORDER BY username"
            << QVariantList{} << QVariant(QStringLiteral("HR"));
        // Several columns come back as one QVariantList in column order, NULL as an invalid
        // QVariant.
        QTest::newRow("several columns in column order")
            << "SELECT username, NULL, default_tablespace FROM dba_users "
               "WHERE username = 'SCOTT'"
            << QVariantList{}
            << QVariant(QVariantList{QStringLiteral("SCOTT"), QVariant(), QStringLiteral("USERS")});
        QTest::newRow("bound value")
            << "SELECT account_status FROM dba_users WHERE username = :1"
            << QVariantList{QStringLiteral("SCOTT")} << QVariant(QStringLiteral("OPEN"));
        // COUNT(*) comes back as a number; selectValue compares it through toLongLong.
        QTest::newRow("bound values in order")
            << "SELECT COUNT(*) FROM dba_users WHERE username IN (:1, :2)"
            << QVariantList{QStringLiteral("SCOTT"), QStringLiteral("HR")} << QVariant(2);
    }
    void selectValue()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QFETCH(QVariant, value);

        RunnerFixture fixture;
        fixture.connect();
        const qsizetype mark = fixture.dm().Log().entries().size();
        // Preset so a result left untouched would show.
        QVariant result(QStringLiteral("unset"));
        QVERIFY(binds.isEmpty() ? fixture.dm().SelectValue(sql, result)
                                : fixture.dm().SelectValueParams(sql, binds, result));
        QCOMPARE(result.isValid(), value.isValid());
        // Lists are compared item by item so a bad column is reported alone.
        if (value.typeId() == QMetaType::QVariantList) {
            QCOMPARE(result.typeId(), QMetaType::QVariantList);
            QCOMPARE(result.toList().size(), value.toList().size());
            for (qsizetype i = 0; i < value.toList().size(); ++i)
                QCOMPARE(result.toList()[i], value.toList()[i]);
        } else if (value.typeId() == QMetaType::Int) {
            // The numeric type the driver returns may vary, so any non-string type convertible to
            // qlonglong is accepted before the value is compared.
            QVERIFY2(result.canConvert<qlonglong>() && result.typeId() != QMetaType::QString,
                     result.typeName());
            QCOMPARE(result.toLongLong(), value.toLongLong());
        } else {
            QCOMPARE(result, value);
        }
        // Success is not logged.
        QCOMPARE(fixture.dm().Log().entries().size(), mark);
    }

    void selectNoRowsIsIntegerZero()
    {
        RunnerFixture fixture;
        fixture.connect();
        QVariant result;
        QVERIFY(fixture.dm().SelectValue(
            QStringLiteral("SELECT username FROM dba_users WHERE 1 = 0"), result));
        // The type must be exactly Int, stricter than selectValue's numeric check.
        QCOMPARE(result.typeId(), QMetaType::Int);
        QCOMPARE(result.toInt(), 0);
    }

    void selectList()
    {
        RunnerFixture fixture;
        fixture.connect();
        // The preset entry checks that SelectList replaces the list instead of appending.
        QStringList list{QStringLiteral("left over")};
        // Only the first column is taken; user_id is ignored.
        QVERIFY(fixture.dm().SelectList(
            QStringLiteral("SELECT username, user_id FROM dba_users "
                           "WHERE username IN ('SCOTT', 'HR', 'SYSTEM') ORDER BY username"),
            list));
        QCOMPARE(list, (QStringList{"HR", "SCOTT", "SYSTEM"}));

        // list is reused, so the second result also proves replacement.
        QVERIFY(fixture.dm().SelectListParams(
            QStringLiteral("SELECT granted_role FROM dba_role_privs WHERE grantee = :1 "
                           "ORDER BY granted_role"),
            {QStringLiteral("SCOTT")}, list));
        QCOMPARE(list, (QStringList{"CONNECT", "RESOURCE"}));
    }

    void selectFailures_data()
    {
        QTest::addColumn<int>("runner");
        QTest::newRow("SelectValue") << 0;
        QTest::newRow("SelectValueParams") << 1;
        QTest::newRow("SelectList") << 2;
        QTest::newRow("SelectListParams") << 3;
    }
    void selectFailures()
    {
        QFETCH(int, runner);
        RunnerFixture fixture;
        fixture.connect();
        const qsizetype mark = fixture.dm().Log().entries().size();
        // Odd runner numbers use the Params variants, which need a placeholder to bind.
        const bool withBinds = runner % 2 == 1;
        // The CR LF checks that the failed statement is logged flattened.
        const QString sql = QStringLiteral("SELECT name\r\n  FROM no_such_table") +
                            (withBinds ? QStringLiteral(" WHERE id = :1") : QString());
        QVariant value;
        QStringList list{QStringLiteral("left over")};
        const QVariantList binds{1};
        bool done = true;
        switch (runner) {
        case 0:
            done = fixture.dm().SelectValue(sql, value);
            break;
        case 1:
            done = fixture.dm().SelectValueParams(sql, binds, value);
            break;
        case 2:
            done = fixture.dm().SelectList(sql, list);
            break;
        default:
            done = fixture.dm().SelectListParams(sql, binds, list);
            break;
        }
        QVERIFY(!done);
        // A list runner leaves an empty list after a failure; value runners skip this check.
        QVERIFY(list.isEmpty() || runner < 2);
        compareLog(fixture.logFrom(mark),
                   {withBinds ? "SELECT name FROM no_such_table WHERE id = :1"
                              : "SELECT name FROM no_such_table",
                    "ORA-00942"});
        QCOMPARE(fixture.boxes().messages().size(), 1);
        QVERIFY(fixture.boxes().messages().first().startsWith(QLatin1String("ORA-00942")));
    }

    void execProc()
    {
        RunnerFixture fixture;
        fixture.connect();
        const qsizetype mark = fixture.dm().Log().entries().size();
        const QString setClientInfo = QStringLiteral("sys.dbms_application_info.set_client_info");
        // ExecProcParams calls the named procedure with the given arguments in order.
        QVERIFY(fixture.dm().ExecProcParams(setClientInfo, {QStringLiteral("Procedure")}));
        QCOMPARE(fixture.valueOf(clientInfo), QStringLiteral("Procedure"));
        QVERIFY(!fixture.dm().ExecProc(QStringLiteral("sys.no_such_package.no_such_procedure")));
        // The missing procedure fails with one box rather than an exception.
        QCOMPARE(fixture.boxes().messages().size(), 1);

        // The arguments are not logged; a failure adds the server's message, one unstamped
        // entry per line of a stacked error.
        const QVector<Core::LogEntry> entries = fixture.logFrom(mark);
        // A stacked error is several lines joined by newlines in one box.
        const QStringList messageLines = fixture.boxes().messages().first().split('\n');
        QVERIFY(messageLines.first().startsWith(QLatin1String("ORA-")));
        QCOMPARE(entries.size(), 2 + messageLines.size());
        // Each call is logged as a fixed prefix followed by the procedure name.
        QCOMPARE(entries[0].text, QStringLiteral("Выполнение ") + setClientInfo);
        QCOMPARE(entries[1].text,
                 QStringLiteral("Выполнение sys.no_such_package.no_such_procedure"));
        QVERIFY(!entries[0].stamp.isEmpty() && !entries[1].stamp.isEmpty());
        for (qsizetype i = 0; i < messageLines.size(); ++i) {
            QCOMPARE(entries[2 + i].text, messageLines[i]);
            QCOMPARE(entries[2 + i].stamp, QString());
        }
    }

    // A server error never escapes a runner, not even without a connection.
    void runnersWithoutConnection_data()
    {
        QTest::addColumn<bool>("everConnected");
        QTest::newRow("never connected") << false;
        QTest::newRow("disconnected") << true;
    }
    void runnersWithoutConnection()
    {
        QFETCH(bool, everConnected);
        RunnerFixture fixture;
        // Never connecting and disconnecting after a logon must give the same result.
        if (everConnected) {
            fixture.connect();
            fixture.dm().ucMain()->disconnect();
        }
        const qsizetype mark = fixture.dm().Log().entries().size();
        QVariant value;
        QStringList list;
        int failures = 0;
        // Each of the five runner calls below fails with its own box.
        QVERIFY(!fixture.dm().ExecSQL(QStringLiteral("ALTER USER SCOTT ACCOUNT LOCK")));
        QVERIFY(!fixture.dm().SelectValue(QStringLiteral("SELECT 1 FROM dual"), value));
        QVERIFY(!fixture.dm().SelectList(QStringLiteral("SELECT 1 FROM dual"), list));
        QVERIFY(!fixture.dm().ExecProc(QStringLiteral("sys.dbms_lock.sleep")));
        fixture.dm().ExecScript({QStringLiteral("ALTER USER SCOTT ACCOUNT LOCK;")}, failures, true);
        QCOMPARE(failures, 1);
        QCOMPARE(fixture.boxes().messages().size(), 5);
        // Ten entries for five failures, matching a statement or call line plus one server message
        // for each.
        QCOMPARE(fixture.logFrom(mark).size(), 10);
        for (const QString &message : fixture.boxes().messages())
            QVERIFY2(message.startsWith(QLatin1String("ORA-")), qPrintable(message));
        // The lookups leave the error to their caller.
        QVERIFY_THROWS_EXCEPTION(Oracle::OracleError,
                                 fixture.dm().GetParamValue(QStringLiteral("spfile")));
    }

    void parameterLookups()
    {
        RunnerFixture fixture;
        fixture.connect();
        // Names are looked up in lower case, as v$parameter holds them.
        const QVariant blockSize = fixture.dm().GetParamValue(QStringLiteral("DB_BLOCK_SIZE"));
        // The upper-case name was lowered before lookup, so the value is found.
        QCOMPARE(blockSize.toString(), QStringLiteral("8192"));
        // An unknown name gives an invalid QVariant, not an error.
        QVERIFY(!fixture.dm().GetParamValue(QStringLiteral("no_such_parameter")).isValid());

        // Preset so the reset to invalid on a miss is visible.
        QVariant value(QStringLiteral("unset"));
        QVERIFY(!fixture.dm().FindParamValue(QStringLiteral("no_such_parameter"), value));
        QVERIFY(!value.isValid());
        // Name case does not matter here either.
        QVERIFY(fixture.dm().FindParamValue(QStringLiteral("Db_Name"), value));
        QCOMPARE(value.toString(), QStringLiteral("demo"));

        // GetSPParamValue finds DB_NAME with the same value and gives invalid for an unknown name.
        QCOMPARE(fixture.dm().GetSPParamValue(QStringLiteral("DB_NAME")).toString(),
                 QStringLiteral("demo"));
        QVERIFY(!fixture.dm().GetSPParamValue(QStringLiteral("no_such_parameter")).isValid());
    }

    // A parameter row whose value is NULL is found, yet gives no value.
    void parameterWithoutValue()
    {
        RunnerFixture fixture;
        fixture.connect();
        QVariant name;
        QVERIFY(fixture.dm().SelectValue(
            QStringLiteral("SELECT MIN(name) FROM v$parameter WHERE value IS NULL"), name));
        // Skipped rather than failed when the instance has no such row.
        if (!name.isValid())
            QSKIP("every parameter of this instance has a value");
        QVariant value(QStringLiteral("unset"));
        // FindParamValue reports found while leaving value invalid, which tells a NULL value apart
        // from a missing name.
        QVERIFY(fixture.dm().FindParamValue(name.toString(), value));
        QVERIFY(!value.isValid());
        QVERIFY(!fixture.dm().GetParamValue(name.toString()).isValid());
    }

    void sqlTextLookups()
    {
        RunnerFixture fixture;
        fixture.connect();
        // A statement the instance holds in several pieces.
        QVariant row;
        // Takes the statement with the most pieces, sql_id breaking ties, so the choice is stable
        // between runs.
        QVERIFY(
            fixture.dm().SelectValue(QStringLiteral("SELECT sql_id, address, hash_value, COUNT(*) "
                                                    "FROM v$sqltext_with_newlines "
                                                    "GROUP BY sql_id, address, hash_value "
                                                    "ORDER BY COUNT(*) DESC, sql_id"),
                                     row));
        const QVariantList first = row.toList();
        QCOMPARE(first.size(), 4);
        // The lookups are only tested properly when pieces must be joined.
        QVERIFY2(first[3].toInt() > 1, "the seed has no statement of several pieces");
        QStringList pieces;
        QVERIFY(fixture.dm().SelectListParams(
            QStringLiteral("SELECT sql_text FROM v$sqltext_with_newlines "
                           "WHERE sql_id = :1 ORDER BY piece"),
            {first[0]}, pieces));
        // Pieces are joined with nothing between, in piece order, which both lookups must
        // reproduce.
        const QString whole = pieces.join(QString());

        QCOMPARE(fixture.dm().GetSQLTextById(first[0].toString()), whole);
        // Address and hash value identify the same statement as its sql_id.
        QCOMPARE(fixture.dm().GetSQLTextByAddress(first[1].toString(), first[2].toString()), whole);
        // An unknown sql_id gives an empty string, not an error.
        QCOMPARE(fixture.dm().GetSQLTextById(QStringLiteral("0000000000000")), QString());
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc file included below supplies the
// Q_OBJECT code.
QTEST_MAIN(TestRunners)
#include "tst_runners.moc"
