/*
 * Runs Oracle SQL text through the demo engine and compares the result values, column headings and
 * types, and ORA error codes with the expectations listed in the _data slots. initTestCase creates
 * one DemoTestInstance and one SYSTEM session, and every test shares them, so whatever a statement
 * leaves behind is visible to later tests. Tests that change session settings or log in as another
 * user open sessions of their own. firstValue reduces a result to one comparable string that tells
 * NULL apart from no row. tableFunctions registers an extra pipelined routine with the engine
 * before querying it.
 */
#include "DemoTestInstance.h"
#include "oracle/demo/Engine.h"

#include <QTest>

using Oracle::BindList;
using Oracle::BindValue;
using Oracle::ColumnType;
using Oracle::ResultSet;

// Declaring both types as metatypes lets QTest::addColumn and QFETCH carry them in data rows.
Q_DECLARE_METATYPE(Oracle::ColumnType)
Q_DECLARE_METATYPE(Oracle::BindList)

namespace {

// "<null>" for NULL, "<none>" for no row; dates as ISO text.
QString firstValue(const ResultSet &result)
{
    if (result.rows.isEmpty())
        return QStringLiteral("<none>");
    const QVariant &value = result.rows.first().first();
    // A NULL column value arrives as an invalid QVariant.
    if (!value.isValid())
        return QStringLiteral("<null>");
    // Dates are printed without time zone or milliseconds, so midnight on 29 February 2024
    // compares as "2024-02-29T00:00:00".
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    return value.toString();
}

} // namespace

// Oracle SQL as the console writes it, run on the demo instance: the values and types a real
// server returns, and its errors.
class TestDemoDialect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void values_data();
    void values();
    void errors_data();
    void errors();
    void binds_data();
    void binds();
    void columnHeadings();
    void columnTypes();
    void hierarchy();
    void hierarchyOfBlockingSessions();
    void hierarchyLoops();
    void sessionDateFormat();
    void dictionaryNeedsPrivilege();
    void tableFunctions();

private:
    // Created once in initTestCase and kept for the whole run. m_system is SYSTEM's session on it
    // and serves most tests.
    std::unique_ptr<DemoTestInstance> m_instance;
    std::unique_ptr<Oracle::Session> m_system;
};

void TestDemoDialect::initTestCase()
{
    // This runs once before the first slot, so every row of values, errors and binds reuses this
    // session.
    m_instance = std::make_unique<DemoTestInstance>();
    m_system = m_instance->system();
}

void TestDemoDialect::values_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected"); // "*" for any value
    QTest::addColumn<ColumnType>("type");

    // Converting from UTF-8 keeps non-ASCII literals intact, such as the Cyrillic text in "upper
    // beyond ASCII".
    auto row = [](const char *name, const char *sql, const char *expected, ColumnType type) {
        QTest::newRow(name) << QString::fromUtf8(sql) << QString::fromUtf8(expected) << type;
    };
    // Names
    row("dual", "SELECT dummy FROM dual", "X", ColumnType::Text);
    row("sys owner", "SELECT * FROM sys.dual", "X", ColumnType::Text);
    row("v_$ name and # column", "SELECT count(*) FROM sys.v_$session WHERE serial# > 0", "*",
        ColumnType::Integer);
    row("quoted identifier", "SELECT \"DUMMY\" FROM \"DUAL\"", "X", ColumnType::Text);
    row("gv$ view", "SELECT inst_id FROM gv$instance", "1", ColumnType::Integer);
    // NULL handling
    row("nvl", "SELECT nvl(NULL, 'a') FROM dual", "a", ColumnType::Text);
    row("nvl of dates", "SELECT nvl(NULL, DATE '2024-02-29') FROM dual", "2024-02-29T00:00:00",
        ColumnType::DateTime);
    row("nvl2", "SELECT nvl2(NULL, 'a', 'b') FROM dual", "b", ColumnType::Text);
    row("coalesce", "SELECT coalesce(NULL, NULL, 3) FROM dual", "3", ColumnType::Integer);
    row("decode", "SELECT decode(2, 1, 'one', 2, 'two', 'other') FROM dual", "two",
        ColumnType::Text);
    row("decode default", "SELECT decode(5, 1, 'one', 'other') FROM dual", "other",
        ColumnType::Text);
    row("decode matches null", "SELECT decode(NULL, NULL, 'null', 'value') FROM dual", "null",
        ColumnType::Text);
    // '' is NULL, so its length is NULL rather than 0, yet the column is still typed Integer.
    row("empty text is null", "SELECT length('') FROM dual", "<null>", ColumnType::Integer);
    row("concatenation skips null", "SELECT 'a' || NULL || 'b' FROM dual", "ab", ColumnType::Text);
    row("concatenation of nulls", "SELECT NULL || NULL FROM dual", "<null>", ColumnType::Text);
    // Numbers become text without a leading zero: 0.5 gives ".5" and 2 gives "2", hence "x.52".
    row("concatenation writes numbers as Oracle", "SELECT 'x' || 0.5 || 2 FROM dual", "x.52",
        ColumnType::Text);
    row("greatest with null", "SELECT greatest(1, NULL) FROM dual", "<null>", ColumnType::Integer);
    row("case", "SELECT CASE WHEN 1 = 1 THEN 'y' ELSE 'n' END FROM dual", "y", ColumnType::Text);
    // Dates
    row("date plus days",
        "SELECT to_char(DATE '2024-03-05' + 1.5, 'DD.MM.YYYY HH24:MI:SS') "
        "FROM dual",
        "06.03.2024 12:00:00", ColumnType::Text);
    // February 2024 has 29 days, so the difference is whole and typed Integer.
    row("date minus date", "SELECT DATE '2024-03-01' - DATE '2024-02-01' FROM dual", "29",
        ColumnType::Integer);
    // One day less one hour is 23/24 = 0.958333…, rounded here to six places.
    row("date minus hours",
        "SELECT round((DATE '2024-01-02' - 1/24) - DATE '2024-01-01', 6) "
        "FROM dual",
        "0.958333", ColumnType::Float);
    row("sysdate minus itself", "SELECT sysdate - sysdate FROM dual", "0", ColumnType::Integer);
    row("to_date", "SELECT to_date('05.03.2024 13:45', 'DD.MM.YYYY HH24:MI') FROM dual",
        "2024-03-05T13:45:00", ColumnType::DateTime);
    row("to_date lenient punctuation", "SELECT to_date('5/3/2024', 'DD.MM.YYYY') FROM dual",
        "2024-03-05T00:00:00", ColumnType::DateTime);
    row("trunc to month",
        "SELECT trunc(to_date('2024-03-05 13:45', 'YYYY-MM-DD HH24:MI'), 'MM') "
        "FROM dual",
        "2024-03-01T00:00:00", ColumnType::DateTime);
    row("trunc to day", "SELECT trunc(to_date('2024-03-05 13:45', 'YYYY-MM-DD HH24:MI')) FROM dual",
        "2024-03-05T00:00:00", ColumnType::DateTime);
    // 13:45 is past noon, so rounding to the day goes up to the next midnight.
    row("round to day", "SELECT round(to_date('2024-03-05 13:45', 'YYYY-MM-DD HH24:MI')) FROM dual",
        "2024-03-06T00:00:00", ColumnType::DateTime);
    row("add_months keeps month end", "SELECT add_months(DATE '2024-01-31', 1) FROM dual",
        "2024-02-29T00:00:00", ColumnType::DateTime);
    row("add_months back", "SELECT add_months(DATE '2024-03-15', -14) FROM dual",
        "2023-01-15T00:00:00", ColumnType::DateTime);
    // Both dates are month ends, so the result is whole even though the months differ in length.
    row("months_between month ends",
        "SELECT months_between(DATE '2024-03-31', DATE '2024-02-29') "
        "FROM dual",
        "1", ColumnType::Integer);
    // 15 days over a 31-day month gives 15/31 = 0.48387…, rounded to 0.4839.
    row("months_between fraction",
        "SELECT round(months_between(DATE '2024-03-16', "
        "DATE '2024-03-01'), 4) FROM dual",
        "0.4839", ColumnType::Float);
    row("last_day", "SELECT last_day(DATE '2023-02-10') FROM dual", "2023-02-28T00:00:00",
        ColumnType::DateTime);
    row("next_day", "SELECT next_day(DATE '2024-07-09', 'FRIDAY') FROM dual", "2024-07-12T00:00:00",
        ColumnType::DateTime);
    row("interval", "SELECT to_char(DATE '2024-01-01' + INTERVAL '2' HOUR, 'HH24') FROM dual", "02",
        ColumnType::Text);
    row("extract", "SELECT extract(month FROM DATE '2024-07-09') FROM dual", "7",
        ColumnType::Integer);
    row("date format fill mode",
        "SELECT to_char(DATE '2024-07-09', 'fmDay, DD Month YYYY') "
        "FROM dual",
        "Tuesday, 9 July 2024", ColumnType::Text);
    // DAY and MONTH pad to nine letters, so MAY gets six trailing blanks while WEDNESDAY already
    // fills nine.
    row("date format padded names", "SELECT to_char(DATE '2024-05-01', 'DAY;MONTH;') FROM dual",
        "WEDNESDAY;MAY      ;", ColumnType::Text);
    // 9 July 2024 is day 191 of the year. WW counts 7-day blocks from 1 January, so 191/7 rounded
    // up is 28, and July falls in quarter 3.
    row("date format abbreviations", "SELECT to_char(DATE '2024-07-09', 'DY MON Q WW') FROM dual",
        "TUE JUL 3 28", ColumnType::Text);
    row("twelve hour clock", "SELECT to_char(to_date('13:05', 'HH24:MI'), 'HH:MI AM') FROM dual",
        "01:05 PM", ColumnType::Text);
    row("date compared with text",
        "SELECT count(*) FROM dual WHERE DATE '2024-01-05' > "
        "to_date('01-JAN-24')",
        "1", ColumnType::Integer);
    row("cast to date", "SELECT CAST(DATE '2024-01-05' AS DATE) FROM dual", "2024-01-05T00:00:00",
        ColumnType::DateTime);
    // Numbers
    row("division is exact", "SELECT 7 / 2 FROM dual", "3.5", ColumnType::Float);
    row("whole division", "SELECT 6 / 3 FROM dual", "2", ColumnType::Integer);
    row("round half away from zero", "SELECT round(-2.5) FROM dual", "-3", ColumnType::Integer);
    // 1.005 must round up to 1.01, which requires holding it as an exact decimal; a double holds
    // slightly less than 1.005.
    row("round decimals", "SELECT round(1.005, 2) FROM dual", "1.01", ColumnType::Float);
    row("round to tens", "SELECT round(1234, -2) FROM dual", "1200", ColumnType::Integer);
    row("trunc number", "SELECT trunc(-1.99) FROM dual", "-1", ColumnType::Integer);
    // The result takes the sign of the dividend: -7 = 3 × (-2) - 1.
    row("mod with negative", "SELECT mod(-7, 3) FROM dual", "-1", ColumnType::Integer);
    // A divisor of 0 returns the dividend instead of raising an error.
    row("mod by zero", "SELECT mod(7, 0) FROM dual", "7", ColumnType::Integer);
    // The terms are 3, 2, 1 and -1, which sum to 5.
    row("arithmetic functions", "SELECT abs(-3) + ceil(1.2) + floor(1.8) + sign(-9) FROM dual", "5",
        ColumnType::Integer);
    row("power", "SELECT power(2, 10) FROM dual", "1024", ColumnType::Integer);
    // 12 is 1100 and 10 is 1010 in binary; the only bit they share is 1000, which is 8.
    row("bitand", "SELECT bitand(12, 10) FROM dual", "8", ColumnType::Integer);
    row("to_number", "SELECT to_number('  42 ') + 1 FROM dual", "43", ColumnType::Integer);
    row("to_number exponent", "SELECT to_number('1e3') FROM dual", "1000", ColumnType::Integer);
    row("to_number with format", "SELECT to_number('1,234.50', '9,999.99') FROM dual", "1234.5",
        ColumnType::Float);
    row("to_number hexadecimal", "SELECT to_number('ff', 'xx') FROM dual", "255",
        ColumnType::Integer);
    row("cast to number", "SELECT CAST('12.50' AS NUMBER) FROM dual", "12.5", ColumnType::Float);
    row("cast to text", "SELECT CAST(3 AS VARCHAR2(5)) FROM dual", "3", ColumnType::Text);
    row("to_char plain", "SELECT to_char(0.25) FROM dual", ".25", ColumnType::Text);
    row("to_char negative fraction", "SELECT to_char(-0.5) FROM dual", "-.5", ColumnType::Text);
    // The leading blank is the sign position of a positive number, and .891 rounds to .89.
    row("number format groups", "SELECT to_char(1234567.891, '9,999,999.99') FROM dual",
        " 1,234,567.89", ColumnType::Text);
    row("number format zeros", "SELECT to_char(-5, '000') FROM dual", "-005", ColumnType::Text);
    row("number format sign slot", "SELECT to_char(5, '000') || to_char(-5, '999') FROM dual",
        " 005  -5", ColumnType::Text);
    // A value too wide for the format prints as hashes, one per position of the format including
    // the sign position: four here.
    row("number format overflow", "SELECT to_char(12345, '999') FROM dual", "####",
        ColumnType::Text);
    row("number format fill mode", "SELECT to_char(12, 'FM999.99') FROM dual", "12.",
        ColumnType::Text);
    // The format is seven positions wide: sign, three digit places, point and two decimals. The 0
    // before the point forces the zero in "0.50".
    row("number format below one", "SELECT to_char(0.5, '990.00') FROM dual", "   0.50",
        ColumnType::Text);
    row("hexadecimal format", "SELECT to_char(255, 'FMXXXX') FROM dual", "FF", ColumnType::Text);
    // One blank for the sign, then four hex places padded with zeros because of the leading 0.
    row("hexadecimal padded", "SELECT to_char(255, '0XXX') FROM dual", " 00FF", ColumnType::Text);
    // Text
    row("substr from the end", "SELECT substr('database', -4, 2) FROM dual", "ba",
        ColumnType::Text);
    // A start of 0 counts as 1.
    row("substr from zero", "SELECT substr('abc', 0, 2) FROM dual", "ab", ColumnType::Text);
    row("substr past the end", "SELECT substr('abc', 5) FROM dual", "<null>", ColumnType::Text);
    row("instr occurrence", "SELECT instr('a,b,c', ',', 1, 2) FROM dual", "4", ColumnType::Integer);
    // A negative start searches backwards from the end and finds the last comma, at position 4.
    row("instr backwards", "SELECT instr('a,b,c', ',', -1) FROM dual", "4", ColumnType::Integer);
    row("pads", "SELECT lpad('7', 3, '0') || rpad('x', 3, '-') FROM dual", "007x--",
        ColumnType::Text);
    row("lpad cuts", "SELECT lpad('abcdef', 3) FROM dual", "abc", ColumnType::Text);
    row("upper beyond ASCII", "SELECT upper('привет') FROM dual", "ПРИВЕТ", ColumnType::Text);
    row("initcap", "SELECT initcap('oracle sql') FROM dual", "Oracle Sql", ColumnType::Text);
    row("replace removes", "SELECT replace('a-b-c', '-') FROM dual", "abc", ColumnType::Text);
    row("translate", "SELECT translate('_abc', '_', '#') FROM dual", "#abc", ColumnType::Text);
    row("trim both", "SELECT trim(both 'x' FROM 'xxaxx') FROM dual", "a", ColumnType::Text);
    row("trim leading", "SELECT trim(LEADING FROM '  a ') FROM dual", "a ", ColumnType::Text);
    row("ltrim set", "SELECT ltrim('xyxa', 'xy') FROM dual", "a", ColumnType::Text);
    row("chr and ascii", "SELECT chr(65) || ascii('B') FROM dual", "A66", ColumnType::Text);
    row("concat", "SELECT concat('a', 'b') FROM dual", "ab", ColumnType::Text);
    row("rawtohex", "SELECT rawtohex('ab') FROM dual", "AB", ColumnType::Text);
    row("regexp_substr", "SELECT regexp_substr('abc123def', '[0-9]+') FROM dual", "123",
        ColumnType::Text);
    row("regexp_like ignoring case",
        "SELECT count(*) FROM dual WHERE regexp_like('ABC', '^a', 'i')", "1", ColumnType::Integer);
    row("like is case sensitive", "SELECT dummy FROM dual WHERE dummy LIKE 'x'", "<none>",
        ColumnType::Text);
    // "\\" in the C++ literal is one backslash in the SQL, so the pattern matches names that start
    // with a literal underscore; the demo's v$parameter holds none.
    row("like with escape", "SELECT count(*) FROM v$parameter WHERE name LIKE '\\_%' ESCAPE '\\'",
        "0", ColumnType::Integer);
    // Session
    row("user", "SELECT user FROM dual", "SYSTEM", ColumnType::Text);
    row("uid", "SELECT uid FROM dual", "5", ColumnType::Integer);
    row("userenv", "SELECT userenv('ISDBA') FROM dual", "FALSE", ColumnType::Text);
    row("sys_context", "SELECT sys_context('USERENV', 'SESSION_USER') FROM dual", "SYSTEM",
        ColumnType::Text);
    row("sysdate is now", "SELECT count(*) FROM dual WHERE sysdate > DATE '2000-01-01'", "1",
        ColumnType::Integer);
    // Query shapes
    row("row generator", "SELECT count(*) FROM (SELECT level FROM dual CONNECT BY level <= 7)", "7",
        ColumnType::Integer);
    // The set operators apply left to right: (a, b) minus a leaves b.
    row("minus", "SELECT 'a' FROM dual UNION ALL SELECT 'b' FROM dual MINUS SELECT 'a' FROM dual",
        "b", ColumnType::Text);
    row("intersect", "SELECT 'a' FROM dual INTERSECT SELECT 'a' FROM dual", "a", ColumnType::Text);
    // The (+) on both conditions for b keeps a's row although no b row has dummy 'Z', so the count
    // is 1 and b.dummy is NULL.
    row("outer join keeps the row",
        "SELECT count(*) FROM dual a, dual b WHERE a.dummy = b.dummy(+) "
        "AND b.dummy(+) = 'Z'",
        "1", ColumnType::Integer);
    row("outer join gives null",
        "SELECT b.dummy FROM dual a, dual b WHERE a.dummy = b.dummy(+) "
        "AND b.dummy(+) = 'Z'",
        "<null>", ColumnType::Text);
    row("ansi join", "SELECT count(*) FROM dual a LEFT OUTER JOIN dual b ON b.dummy = 'Z'", "1",
        ColumnType::Integer);
    row("rownum limits", "SELECT count(*) FROM (SELECT sid FROM v$session WHERE rownum <= 3)", "3",
        ColumnType::Integer);
    // rownum < 1 can never hold, since the first row that passes gets rownum 1.
    row("rownum below one", "SELECT count(*) FROM (SELECT sid FROM v$session WHERE rownum < 1)",
        "0", ColumnType::Integer);
    row("rownum in the list", "SELECT rownum FROM v$session WHERE rownum = 1", "1",
        ColumnType::Integer);
    row("top n", "SELECT sid FROM (SELECT sid FROM v$session ORDER BY sid DESC) WHERE rownum = 1",
        "*", ColumnType::Integer);
    row("exists",
        "SELECT dummy FROM dual d WHERE EXISTS (SELECT 1 FROM dual x "
        "WHERE x.dummy = d.dummy)",
        "X", ColumnType::Text);
    row("in subquery", "SELECT count(*) FROM dual WHERE dummy IN (SELECT dummy FROM dual)", "1",
        ColumnType::Integer);
    row("scalar subquery", "SELECT (SELECT count(*) FROM dual) FROM dual", "1",
        ColumnType::Integer);
    row("any list", "SELECT count(*) FROM dual WHERE 2 = ANY (1, 2)", "1", ColumnType::Integer);
    row("all subquery",
        "SELECT count(*) FROM dual WHERE 9 > ALL (SELECT level FROM dual "
        "CONNECT BY level <= 3)",
        "1", ColumnType::Integer);
    row("with clause",
        "WITH t AS (SELECT 1 n FROM dual UNION ALL SELECT 2 FROM dual) "
        "SELECT sum(n) FROM t",
        "3", ColumnType::Integer);
    row("analytic",
        "SELECT max(r) FROM (SELECT row_number() OVER (PARTITION BY type ORDER BY sid) r "
        "FROM v$session)",
        "*", ColumnType::Integer);
    row("max of dates", "SELECT max(logon_time) FROM v$session", "*", ColumnType::DateTime);
    row("group by having", "SELECT count(*) FROM v$session GROUP BY type HAVING type = 'USER'", "*",
        ColumnType::Integer);
    // Ascending order puts NULL after 1, so the first row holds 1.
    row("nulls last by default",
        "SELECT n FROM (SELECT 1 n FROM dual UNION ALL "
        "SELECT NULL FROM dual) ORDER BY n",
        "1", ColumnType::Integer);
    // The value column is a VARCHAR2, so digits in it must not be turned into a number.
    row("varchar2 numbers stay text", "SELECT value FROM v$parameter WHERE name = 'db_block_size'",
        "8192", ColumnType::Text);
}

void TestDemoDialect::values()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(ColumnType, type);
    ResultSet result;
    try {
        // A statement error fails the row with the server's text instead of going on with an empty
        // result.
        result = m_system->query(sql);
    } catch (const Oracle::OracleError &error) {
        QFAIL(qPrintable(error.text()));
    }
    QVERIFY(!result.columns.isEmpty());
    // "*" requires only a non-NULL first value, for results that depend on seeded session data or
    // on the clock.
    if (expected != QLatin1String("*"))
        QCOMPARE(firstValue(result), expected);
    else
        QVERIFY(!result.rows.isEmpty() && result.rows.first().first().isValid());
    QCOMPARE(result.columns.first().type, type);
}

void TestDemoDialect::errors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("code");
    auto row = [](const char *name, const char *sql, int code) {
        QTest::newRow(name) << QString::fromUtf8(sql) << code;
    };
    row("no FROM", "SELECT 1", 923);
    row("no such column", "SELECT nosuch FROM dual", 904);
    row("no such view", "SELECT * FROM no_such_view", 942);
    // The engine's own tables give the same 942 as a missing view, so they look like objects that
    // do not exist.
    row("base tables are hidden", "SELECT * FROM demo_dual", 942);
    row("the SQLite catalogue is hidden", "SELECT * FROM sqlite_master", 942);
    row("other owners", "SELECT * FROM scott.dual", 942);
    row("missing expression", "SELECT FROM dual", 936);
    row("empty where", "SELECT 1 FROM dual WHERE", 936);
    row("trailing words", "SELECT 1 FROM dual d extra", 933);
    row("missing parenthesis", "SELECT (1 FROM dual", 907);
    row("statement terminator", "SELECT dummy FROM dual;", 911);
    row("open quote", "SELECT 'abc FROM dual", 1756);
    row("invalid number", "SELECT to_number('x1') FROM dual", 1722);
    row("division by zero", "SELECT 1/0 FROM dual", 1476);
    row("day past month end", "SELECT to_date('31.02.2024', 'DD.MM.YYYY') FROM dual", 1839);
    row("month 13", "SELECT to_date('2024-13-01', 'YYYY-MM-DD') FROM dual", 1843);
    row("hour 25", "SELECT to_date('25:00', 'HH24:MI') FROM dual", 1850);
    row("input longer than format", "SELECT to_date('2024-01-01 10', 'YYYY-MM-DD') FROM dual",
        1830);
    row("letters for digits", "SELECT to_date('x', 'YYYY') FROM dual", 1858);
    row("unknown month name", "SELECT to_date('01-FOO-2024', 'DD-MON-YYYY') FROM dual", 1843);
    row("bad date format", "SELECT to_char(sysdate, 'ZZ') FROM dual", 1821);
    row("bad number format", "SELECT to_char(1, '99A') FROM dual", 1481);
    row("argument count", "SELECT nvl(1) FROM dual", 909);
    row("unknown function", "SELECT nosuchfunc(1) FROM dual", 904);
    row("unknown package function", "SELECT no_pkg.fn(1) FROM dual", 904);
    row("level without connect by", "SELECT level FROM dual", 1788);
    row("ambiguous column", "SELECT dummy FROM dual a, dual b", 918);
    // Both sides of one condition carry (+), which must be refused with 1468.
    row("ambiguous outer join",
        "SELECT 1 FROM dual a, dual b, dual c "
        "WHERE a.dummy(+) = b.dummy(+)",
        1468);
    row("outer join with ANSI join",
        "SELECT 1 FROM dual a JOIN dual b ON 1 = 1 "
        "WHERE a.dummy = b.dummy(+)",
        25156);
    row("not a query", "FOO BAR", 900);
    row("aggregate in where", "SELECT count(*) FROM dual WHERE count(*) > 0", 934);
    // The second branch selects two columns against one in the first.
    row("compound widths", "SELECT 'a' FROM dual UNION SELECT 'a', 'b' FROM dual", 1789);
    row("order by position", "SELECT dummy FROM dual ORDER BY 2", 1785);
    row("x$ needs SYSDBA", "SELECT * FROM x$ksppi", 942);
    row("database link", "SELECT * FROM dual@remote", 942);
    row("prior outside connect by", "SELECT PRIOR dummy FROM dual", 976);
}

void TestDemoDialect::errors()
{
    QFETCH(QString, sql);
    QFETCH(int, code);
    try {
        m_system->query(sql);
    } catch (const Oracle::OracleError &error) {
        // The code alone is compared first, so a wrong number fails before the text check runs.
        QCOMPARE(error.code(), code);
        // The text pads the code to five digits: 923 must appear as "ORA-00923: " and 25156 as
        // "ORA-25156: ".
        QVERIFY2(
            error.text().startsWith(QStringLiteral("ORA-%1: ").arg(code, 5, 10, QLatin1Char('0'))),
            qPrintable(error.text()));
        return;
    }
    // Reached only when query returned without throwing.
    QFAIL("the statement ran");
}

void TestDemoDialect::binds_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<BindList>("binds");
    QTest::addColumn<QString>("expected"); // or "ORA-nnnnn"

    // Positional binds go to the occurrences in order, so the second :a takes the third value, z.
    QTest::newRow("each occurrence by position")
        << "SELECT :a || :b || :a FROM dual"
        << Oracle::positional({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")})
        << "xyz";
    // A named bind gives every occurrence of its name the same value. The name ":B" still matches
    // :b, so both occurrences of :a take x.
    QTest::newRow("by name") << "SELECT :a || :b || :a FROM dual"
                             << BindList{{QStringLiteral("a"), QStringLiteral("x")},
                                         {QStringLiteral(":B"), QStringLiteral("y")}}
                             << "xyx";
    QTest::newRow("number") << "SELECT :1 + 1 FROM dual" << Oracle::positional({41}) << "42";
    QTest::newRow("date") << "SELECT :d + 1 FROM dual"
                          << Oracle::positional({QDateTime(QDate(2024, 1, 1), QTime(10, 0))})
                          << "2024-01-02T10:00:00";
    QTest::newRow("date against a date column")
        << "SELECT count(*) FROM v$session WHERE logon_time > :since"
        << Oracle::positional({QDateTime(QDate(2000, 1, 1), QTime(0, 0))}) << "*";
    // An empty QString binds as NULL, so nvl falls through to 'null'.
    QTest::newRow("empty text is null")
        << "SELECT nvl(:s, 'null') FROM dual" << Oracle::positional({QString()}) << "null";
    // The text "1" compared with the numeric sid column still finds session 1.
    QTest::newRow("text against a number column")
        << "SELECT count(*) FROM v$session WHERE sid = :sid"
        << Oracle::positional({QStringLiteral("1")}) << "1";
    QTest::newRow("in a rownum limit")
        << "SELECT count(*) FROM (SELECT sid FROM v$session WHERE rownum <= :n)"
        << Oracle::positional({2}) << "2";
    // When expected holds an ORA code, the statement must fail. binds compares only the first nine
    // characters of the error, "ORA-" plus five digits.
    QTest::newRow("missing") << "SELECT :1 FROM dual" << BindList{} << "ORA-01008";
    QTest::newRow("unknown name") << "SELECT :a FROM dual" << BindList{{QStringLiteral("zz"), 1}}
                                  << "ORA-01036";
    QTest::newRow("too many") << "SELECT :1 FROM dual" << Oracle::positional({1, 2}) << "ORA-01036";
}

void TestDemoDialect::binds()
{
    QFETCH(QString, sql);
    QFETCH(BindList, binds);
    QFETCH(QString, expected);
    try {
        const ResultSet result = m_system->query(sql, binds);
        // "*" asks only for a positive first value.
        if (expected == QLatin1String("*"))
            QVERIFY(result.rows.first().first().toLongLong() > 0);
        else
            QCOMPARE(firstValue(result), expected);
    } catch (const Oracle::OracleError &error) {
        // If a value was expected but an error came, this comparison fails and shows the error
        // code.
        QCOMPARE(error.text().left(9), expected);
    }
}

void TestDemoDialect::columnHeadings()
{
    // Unaliased expressions are named by their text, upper-cased with blanks removed. A quoted
    // alias keeps its case, an unquoted one is upper-cased, and a qualified column drops its
    // qualifier.
    const ResultSet result = m_system->query(QStringLiteral(
        "SELECT sid, serial# \"Serial\", count(*) cnt, nvl(username, 'x'), 1 + 1, s.status "
        "FROM v$session s GROUP BY sid, serial#, username, s.status"));
    QStringList names;
    for (const Oracle::Column &column : result.columns)
        names << column.name;
    QCOMPARE(names, QStringList({"SID", "Serial", "CNT", "NVL(USERNAME,'X')", "1+1", "STATUS"}));

    // s.* expands to the view's columns in their declared order, followed by the alias ONE.
    const ResultSet star = m_system->query(QStringLiteral("SELECT s.*, 1 one FROM v$session s"));
    QCOMPARE(star.columns.first().name, QStringLiteral("SADDR"));
    QCOMPARE(star.columns.at(2).name, QStringLiteral("SERIAL#"));
    QCOMPARE(star.columns.last().name, QStringLiteral("ONE"));
}

void TestDemoDialect::columnTypes()
{
    // The WHERE picks the querying session's own row, so the values checked below are predictable.
    const ResultSet result = m_system->query(
        QStringLiteral("SELECT logon_time, saddr, sid, username, taddr FROM v$session "
                       "WHERE sid = sys_context('USERENV', 'SID')"));
    QCOMPARE(result.columns.at(0).type, ColumnType::DateTime);
    QCOMPARE(result.columns.at(1).type, ColumnType::Raw);
    QCOMPARE(result.columns.at(2).type, ColumnType::Integer);
    QCOMPARE(result.columns.at(3).type, ColumnType::Text);
    // TADDR holds hex text but is a VARCHAR2, not a RAW.
    QCOMPARE(result.columns.at(4).type, ColumnType::Text);
    const QVariantList row(result.rows.first().begin(), result.rows.first().end());
    QCOMPARE(row.at(0).typeId(), QMetaType::QDateTime);
    // serverDateTime turns the local clock into the server's time, so a logon within the last hour
    // lies less than 3600 seconds before it.
    const QDateTime now = Oracle::serverDateTime(QDateTime::currentDateTime());
    QVERIFY(row.at(0).toDateTime().secsTo(now) < 3600);
    // An address of a 64-bit server: 16 upper-case hex digits, kept as text.
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{16}$"))
                .match(row.at(1).toString())
                .hasMatch());
    QCOMPARE(row.at(2).typeId(), QMetaType::LongLong);
    // TADDR is NULL for this session and arrives as an invalid QVariant.
    QVERIFY(!row.at(4).isValid());
}

void TestDemoDialect::hierarchy()
{
    // The tree is root with children b and a, a with child a1, and b with child b1. Each level
    // adds two blanks of indent through lpad, and connect_by_isleaf is 1 only for a1 and b1.
    const ResultSet result = m_system->query(QStringLiteral(
        "WITH t AS (SELECT 1 id, NULL parent, 'root' name FROM dual "
        "UNION ALL SELECT 2, 1, 'b' FROM dual UNION ALL SELECT 3, 1, 'a' FROM dual "
        "UNION ALL SELECT 4, 3, 'a1' FROM dual UNION ALL SELECT 5, 2, 'b1' FROM dual) "
        "SELECT lpad(' ', 2 * (level - 1)) || name, level, sys_connect_by_path(name, '/'), "
        "connect_by_isleaf, connect_by_root name "
        "FROM t START WITH parent IS NULL CONNECT BY PRIOR id = parent ORDER SIBLINGS BY name"));
    QStringList lines;
    for (const QVector<QVariant> &row : result.rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << value.toString();
        lines << values.join(QLatin1Char('|'));
    }
    // Depth first, siblings in name order, as Oracle walks the tree.
    QCOMPARE(lines, QStringList({"root|1|/root|0|root", "  a|2|/root/a|0|root",
                                 "    a1|3|/root/a/a1|1|root", "  b|2|/root/b|0|root",
                                 "    b1|3|/root/b/b1|1|root"}));
    // level stays an Integer column.
    QCOMPARE(result.columns.at(1).type, ColumnType::Integer);
}

void TestDemoDialect::hierarchyOfBlockingSessions()
{
    // The seed's blocking chain: 41 blocks 47 and 58, 47 blocks 53.
    const ResultSet result = m_system->query(QStringLiteral(
        "SELECT sid, level FROM v$session "
        "START WITH sid IN (SELECT blocking_session FROM v$session) AND blocking_session IS NULL "
        "CONNECT BY PRIOR sid = blocking_session ORDER SIBLINGS BY sid"));
    // Each row prints as sid/level.
    QStringList walk;
    for (const QVector<QVariant> &row : result.rows)
        walk << row.at(0).toString() + QLatin1Char('/') + row.at(1).toString();
    // The roots are sessions that block another but are not blocked themselves, so 41 alone starts
    // the walk. 53, under 47, comes before 58 because the walk is depth first.
    QCOMPARE(walk, QStringList({"41/1", "47/2", "53/3", "58/2"}));
}

void TestDemoDialect::hierarchyLoops()
{
    // Rows 1 and 2 are each other's parent; %1 is filled with either nothing or NOCYCLE.
    const QString loop = QStringLiteral(
        "WITH t AS (SELECT 1 id, 2 parent FROM dual UNION ALL SELECT 2, 1 FROM dual) "
        "SELECT id FROM t START WITH id = 1 CONNECT BY %1 PRIOR id = parent");
    // Without NOCYCLE the walk returns to 1, which must raise 1436.
    QCOMPARE(oraCodeOf([&] { m_system->query(loop.arg(QString())); }), 1436);
    const ResultSet result = m_system->query(loop.arg(QStringLiteral("NOCYCLE")));
    // NOCYCLE stops before revisiting 1, leaving the rows for 1 and 2.
    QCOMPARE(result.rows.size(), 2);
}

void TestDemoDialect::sessionDateFormat()
{
    // A separate session, so the ALTER SESSION below stays out of m_system.
    auto session = m_instance->system();
    const QString sql = QStringLiteral("SELECT to_char(DATE '2024-01-02') FROM dual");
    // The default format prints 2 January 2024 as 02-JAN-24.
    QCOMPARE(firstValue(session->query(sql)), QStringLiteral("02-JAN-24"));
    session->execute(QStringLiteral("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI'"));
    QCOMPARE(firstValue(session->query(sql)), QStringLiteral("2024-01-02 00:00"));
    // to_date without a format also reads its text with the session's new format.
    QCOMPARE(
        firstValue(session->query(QStringLiteral("SELECT to_date('2024-01-02 10:30') FROM dual"))),
        QStringLiteral("2024-01-02T10:30:00"));
    // Other sessions keep their own format.
    QCOMPARE(firstValue(m_system->query(sql)), QStringLiteral("02-JAN-24"));
}

void TestDemoDialect::dictionaryNeedsPrivilege()
{
    // SCOTT lacks the dictionary access SYSTEM has, so v$session and dba_users answer 942 as if
    // they did not exist.
    auto scott = m_instance->connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
    QCOMPARE(oraCodeOf([&] { scott->query(QStringLiteral("SELECT count(*) FROM v$session")); }),
             942);
    QCOMPARE(oraCodeOf([&] { scott->query(QStringLiteral("SELECT count(*) FROM dba_users")); }),
             942);
    // The views every user may read.
    QCOMPARE(firstValue(scott->query(QStringLiteral("SELECT username FROM user_users"))),
             QStringLiteral("SCOTT"));
    QVERIFY(scott->query(QStringLiteral("SELECT * FROM all_users")).rows.size() > 10);
    QVERIFY(!scott->query(QStringLiteral("SELECT privilege FROM session_privs")).rows.isEmpty());
    QCOMPARE(firstValue(scott->query(QStringLiteral("SELECT dummy FROM dual"))),
             QStringLiteral("X"));
    // x$ tables are read through the SYS session.
    auto sys = m_instance->sys();
    QVERIFY(!sys->query(QStringLiteral("SELECT ksppinm FROM x$ksppi")).rows.isEmpty());
}

void TestDemoDialect::tableFunctions()
{
    // A pipelined function as a subsystem would add one: numbers 1..count with a label.
    Oracle::Demo::PackageRoutine routine;
    routine.name = QStringLiteral("DEMO_TEST.NUMBERS");
    routine.parameters = {QStringLiteral("COUNT")};
    // With one argument required, calling the routine with none must fail with 909 below.
    routine.requiredArguments = 1;
    routine.tableColumns = {{QStringLiteral("N"), ColumnType::Integer},
                            {QStringLiteral("LABEL"), ColumnType::Text}};
    // Produces the rows 1..COUNT with labels n1, n2, …. A COUNT of 0 or below gives no rows.
    routine.table = [](Oracle::Demo::StatementContext &, const QVariantList &args) {
        QVector<QVariantList> rows;
        for (int n = 1; n <= args.value(0).toInt(); ++n)
            rows.push_back({n, QStringLiteral("n%1").arg(n)});
        return rows;
    };
    // Once registered, the routine is reachable both with and without the sys. prefix, as the
    // queries below use it.
    Oracle::Demo::registerRoutine(routine);
    // With 3 the routine yields (1, n1), (2, n2) and (3, n3); n > 1 and the descending order leave
    // (n3, 30) and then (n2, 20).
    const ResultSet result = m_system->query(
        QStringLiteral("SELECT t.label, n * 10 FROM TABLE(sys.demo_test.numbers(:1)) t "
                       "WHERE n > 1 ORDER BY n DESC"),
        Oracle::positional({3}));
    QCOMPARE(result.rows.size(), 2);
    QCOMPARE(result.rows.at(0).at(0).toString(), QStringLiteral("n3"));
    QCOMPARE(result.rows.at(1).at(1).toLongLong(), 20);
    QCOMPARE(result.columns.at(0).name, QStringLiteral("LABEL"));
    // Named arguments, and the temporary rows are gone afterwards.
    QCOMPARE(firstValue(m_system->query(
                 QStringLiteral("SELECT count(*) FROM table(demo_test.numbers(count => 4))"))),
             QStringLiteral("4"));
    // An unknown routine under a known package name gives 904, like an unknown function.
    QCOMPARE(oraCodeOf([&] {
                 m_system->query(QStringLiteral("SELECT * FROM table(demo_test.nothing(1))"));
             }),
             904);
    QCOMPARE(oraCodeOf([&] {
                 m_system->query(QStringLiteral("SELECT * FROM table(demo_test.numbers())"));
             }),
             909);
}

// Builds main around a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDemoDialect)
#include "tst_demo_dialect.moc"
