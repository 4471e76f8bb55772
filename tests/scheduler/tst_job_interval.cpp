/*
 * These tests check the schedule formulas built from an IntervalChoice in two ways. formula
 * compares the generated Oracle date expression text for each schedule kind. nextRun puts a fixed
 * timestamp in place of SYSDATE and lets the demo server evaluate the expression, so the date
 * arithmetic itself is verified. The helper functions set only the fields a kind reads.
 * Q_DECLARE_METATYPE lets IntervalChoice travel as a QTest data column.
 */
#include "../demo/DemoTestInstance.h"

#include "scheduler/JobInterval.h"

#include <QtTest>

using Scheduler::IntervalChoice;
using Scheduler::IntervalKind;

Q_DECLARE_METATYPE(IntervalChoice)

namespace {

IntervalChoice daily(QTime time, bool workDays)
{
    // Fields not set here keep their default values, so each row exercises only the kind's own
    // fields.
    IntervalChoice choice;
    choice.kind = IntervalKind::Daily;
    choice.dailyTime = time;
    choice.workDaysOnly = workDays;
    return choice;
}

IntervalChoice monthly(int day, QTime time, bool lastDay = false)
{
    IntervalChoice choice;
    choice.kind = IntervalKind::Monthly;
    choice.monthDay = day;
    choice.monthlyTime = time;
    choice.lastDayOfMonth = lastDay;
    return choice;
}

IntervalChoice kind(IntervalKind kind, int minutes = 5)
{
    // minutes defaults to 5; only the EveryMinutes rows pass another value.
    IntervalChoice choice;
    choice.kind = kind;
    choice.minutes = minutes;
    return choice;
}

} // namespace

// The formulas of the schedule kinds, and what they give when the server evaluates them.
class TestJobInterval : public QObject
{
    Q_OBJECT

private slots:
    void formula_data();
    void formula();
    void nextRun_data();
    void nextRun();
};

void TestJobInterval::formula_data()
{
    QTest::addColumn<IntervalChoice>("choice");
    QTest::addColumn<QString>("expected");
    // Daily adds the time to tomorrow's midnight as a fraction of a day: 08:30 becomes
    // (08+(30/60))/24 = 8.5/24, while a whole hour such as 23:00 drops the minutes term.
    QTest::newRow("daily at 08:30") << daily(QTime(8, 30), false)
                                    << "TRUNC(SYSDATE+1)+(08+(30/60))/24";
    QTest::newRow("daily at 23:00") << daily(QTime(23, 0), false) << "TRUNC(SYSDATE+1)+23/24";
    // TRUNC(x,'IW') is the Monday of x's ISO week, so the DECODE sees tomorrow's offset from
    // Monday: 5 (Saturday) adds 2 days and 6 (Sunday) adds 1, moving the run to Monday.
    QTest::newRow("work days") << daily(QTime(6, 0), true)
                               << "TRUNC(SYSDATE+1)+DECODE(TRUNC(SYSDATE+1)-TRUNC(SYSDATE+1,'IW'),"
                                  "5,2,6,1,0)+06/24";
    // LAST_DAY(SYSDATE)+N is day N of next month; day 1 is the first of next month.
    QTest::newRow("monthly day 1") << monthly(1, QTime(0, 0))
                                   << "TRUNC(LAST_DAY(SYSDATE)+1)+00/24";
    QTest::newRow("monthly day 28") << monthly(28, QTime(1, 5))
                                    << "TRUNC(LAST_DAY(SYSDATE)+28)+(01+(05/60))/24";
    // From any day in January, LAST_DAY+31 is 3 March while the last day of next month is 28
    // February; LEAST keeps the earlier date, so a day past a short month's end falls back to its
    // last day.
    QTest::newRow("monthly day 31, clamped")
        << monthly(31, QTime(0, 0))
        << "LEAST(TRUNC(LAST_DAY(SYSDATE)+31),TRUNC(LAST_DAY(LAST_DAY(SYSDATE)+1)))+00/24";
    // Day 40 produces exactly the day-31 text, so out-of-range days are capped at 31.
    QTest::newRow("monthly day 40 is 31") << monthly(40, QTime(0, 0))
                                          << "LEAST(TRUNC(LAST_DAY(SYSDATE)+31),"
                                             "TRUNC(LAST_DAY(LAST_DAY(SYSDATE)+1)))+00/24";
    // With lastDayOfMonth set, day 5 does not appear in the formula; SYSDATE + 1 makes a run on
    // the last day itself target the end of the following month.
    QTest::newRow("last day") << monthly(5, QTime(22, 0), true)
                              << "TRUNC(LAST_DAY(SYSDATE + 1))+22/24";
    QTest::newRow("once") << kind(IntervalKind::Once) << "NULL";
    // 15/1440 is 15 minutes as a fraction of a 1440-minute day.
    QTest::newRow("every 15 minutes") << kind(IntervalKind::EveryMinutes, 15)
                                      << "SYSDATE+(15/1440)";
    QTest::newRow("every 0 minutes") << kind(IntervalKind::EveryMinutes, 0) << "SYSDATE";
    QTest::newRow("every 60 minutes") << kind(IntervalKind::EveryMinutes, 60) << "SYSDATE";
    // Gives the same TRUNC(SYSDATE+1) that a new job's dialog starts with.
    QTest::newRow("user-defined") << kind(IntervalKind::UserDefined) << "TRUNC(SYSDATE+1)";
}

void TestJobInterval::formula()
{
    QFETCH(IntervalChoice, choice);
    QFETCH(QString, expected);
    QCOMPARE(Scheduler::IntervalFormula(choice), expected);
}

void TestJobInterval::nextRun_data()
{
    QTest::addColumn<IntervalChoice>("choice");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("next");
    // 2027-01-28 is a Thursday; 2027-01-29 a Friday, 2027-01-30 a Saturday.
    QTest::newRow("work days from Thursday") << daily(QTime(6, 0), true) << "2027-01-28 10:00"
                                             << "2027-01-29 06:00";
    // Friday: tomorrow is Saturday, offset 5 from Monday, so 2 days are added and the run lands on
    // Monday 1 February.
    QTest::newRow("work days from Friday") << daily(QTime(6, 0), true) << "2027-01-29 10:00"
                                           << "2027-02-01 06:00";
    // Saturday: tomorrow is Sunday, offset 6, and 1 added day gives the same Monday.
    QTest::newRow("work days from Saturday") << daily(QTime(6, 0), true) << "2027-01-30 10:00"
                                             << "2027-02-01 06:00";
    // LAST_DAY is 31 January, +31 gives 3 March, and the last day of February is 28, so LEAST
    // picks 28 February.
    QTest::newRow("day 31 in February") << monthly(31, QTime(0, 0)) << "2027-01-15 10:00"
                                        << "2027-02-28 00:00";
    // From February the bound is 31 March itself, so the 31st is kept.
    QTest::newRow("day 31 in March") << monthly(31, QTime(3, 0)) << "2027-02-10 10:00"
                                     << "2027-03-31 03:00";
    // LAST_DAY of 31 March is that same day, so +30 gives 30 April.
    QTest::newRow("day 30 in April") << monthly(30, QTime(0, 0)) << "2027-03-31 10:00"
                                     << "2027-04-30 00:00";
    QTest::newRow("day 10") << monthly(10, QTime(0, 30)) << "2027-03-31 10:00"
                            << "2027-04-10 00:30";
    // LAST_DAY of 11 February is 28 February; the configured day 1 plays no part.
    QTest::newRow("last day") << monthly(1, QTime(0, 0), true) << "2027-02-10 10:00"
                              << "2027-02-28 00:00";
    QTest::newRow("every 15 minutes") << kind(IntervalKind::EveryMinutes, 15)
                                      << "2027-02-10 10:00" << "2027-02-10 10:15";
}

// The formula evaluated on the demo instance with its SYSDATE pinned to a known day, under a
// Russian date language, which must not change the result.
void TestJobInterval::nextRun()
{
    QFETCH(IntervalChoice, choice);
    QFETCH(QString, now);
    QFETCH(QString, next);
    // A separate instance object for each row, so session settings from one row do not carry into
    // the next.
    DemoTestInstance instance;
    auto session = instance.system();
    session->execute(QStringLiteral("ALTER SESSION SET NLS_DATE_LANGUAGE = RUSSIAN"));
    QString formula = Scheduler::IntervalFormula(choice);
    // Every SYSDATE, including those inside LAST_DAY and the DECODE, is replaced as text, so the
    // whole expression is evaluated against one fixed instant.
    formula.replace(QStringLiteral("SYSDATE"),
                    QStringLiteral("TO_DATE('%1', 'YYYY-MM-DD HH24:MI')").arg(now));
    const Oracle::ResultSet result = session->query(
        QStringLiteral("SELECT TO_CHAR(%1, 'YYYY-MM-DD HH24:MI') FROM dual").arg(formula));
    QCOMPARE(result.rows.value(0).value(0).toString(), next);
}

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestJobInterval)
#include "tst_job_interval.moc"
