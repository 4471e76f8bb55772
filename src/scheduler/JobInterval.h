#pragma once

#include <QString>
#include <QTime>

namespace Scheduler {

// The schedule kinds of the job dialog, in the order of its "Запускать" group.
enum class IntervalKind { Daily, Monthly, Once, EveryMinutes, UserDefined };

struct IntervalChoice
{
    IntervalKind kind = IntervalKind::UserDefined;
    QTime dailyTime{0, 0};
    bool workDaysOnly = false;
    QTime monthlyTime{0, 0};
    int monthDay = 1;
    bool lastDayOfMonth = false;
    int minutes = 5;
    // What the user-defined kind gives: the loaded interval, or the default of a new job.
    QString userDefined = QStringLiteral("TRUNC(SYSDATE+1)");
};

// The interval formula of a schedule. Every formula reads the same under any date language.
QString IntervalFormula(const IntervalChoice &choice);

} // namespace Scheduler
