#include "JobInterval.h"

namespace Scheduler {

namespace {

// The time of day as a fraction of a day: "08/24", or "(08+(30/60))/24".
QString timeTerm(const QTime &time)
{
    const QString hours = QStringLiteral("%1").arg(time.hour(), 2, 10, QLatin1Char('0'));
    if (time.minute() == 0)
        return hours + QStringLiteral("/24");
    return QStringLiteral("(%1+(%2/60))/24")
        .arg(hours)
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

QString daily(const IntervalChoice &choice)
{
    const QString time = timeTerm(choice.dailyTime);
    if (!choice.workDaysOnly)
        return QStringLiteral("TRUNC(SYSDATE+1)+") + time;
    // Days since Monday of the ISO week, which no NLS setting moves: a Saturday (5) goes on
    // to Monday, two days later, a Sunday (6) one day later.
    return QStringLiteral("TRUNC(SYSDATE+1)+DECODE(TRUNC(SYSDATE+1)-TRUNC(SYSDATE+1,'IW'),"
                          "5,2,6,1,0)+") +
           time;
}

QString monthly(const IntervalChoice &choice)
{
    const QString time = timeTerm(choice.monthlyTime);
    if (choice.lastDayOfMonth)
        return QStringLiteral("TRUNC(LAST_DAY(SYSDATE + 1))+") + time;
    const int day = qBound(1, choice.monthDay, 31);
    const QString dayOfNextMonth = QStringLiteral("TRUNC(LAST_DAY(SYSDATE)+%1)").arg(day);
    // Days 29 to 31 do not exist in every month: the month's last day stands in for them.
    if (day > 28)
        return QStringLiteral("LEAST(%1,TRUNC(LAST_DAY(LAST_DAY(SYSDATE)+1)))+").arg(dayOfNextMonth) +
               time;
    return dayOfNextMonth + QLatin1Char('+') + time;
}

} // namespace

QString IntervalFormula(const IntervalChoice &choice)
{
    switch (choice.kind) {
    case IntervalKind::Daily:
        return daily(choice);
    case IntervalKind::Monthly:
        return monthly(choice);
    case IntervalKind::Once:
        return QStringLiteral("NULL");
    case IntervalKind::EveryMinutes:
        if (choice.minutes > 0 && choice.minutes <= 55)
            return QStringLiteral("SYSDATE+(%1/1440)").arg(choice.minutes);
        return QStringLiteral("SYSDATE");
    case IntervalKind::UserDefined:
        break;
    }
    return choice.userDefined;
}

} // namespace Scheduler
