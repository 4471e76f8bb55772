#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

namespace Scheduler {

// One line of a job action log entry: a label of the fixed set and its value.
struct JobLogLine
{
    QString label;
    QString value;
};

// The labels of the action log, each written with its own run of tabs so that values line up.
namespace JobLogLabel {
extern const QString Action;
extern const QString Job;
extern const QString Owner;
extern const QString NextDate;
extern const QString Interval;
extern const QString RemovedInterval; // the remove entry's own spelling
extern const QString What;
extern const QString OldNextDate;
extern const QString NewNextDate;
extern const QString OldWhat;
extern const QString NewWhat;
extern const QString OldInterval;
extern const QString NewInterval;
extern const QString OldNls;
extern const QString NewNls;
} // namespace JobLogLabel

// A date as entries write it: the locale's short date and the time with seconds.
QString JobLogDate(const QDateTime &value);

// An entry: the heading (the date, and for some entries more after it), an empty line, then
// each line as label, tabs, value, CR LF.
QString JobLogEntry(const QString &heading, const QVector<JobLogLine> &lines);

// Appends the entry and CR LF to the file in the Windows-1251 encoding; a missing file is
// created, with its folder when that is missing. False when the file cannot be written.
bool WriteJobLog(const QString &path, const QString &entry);

} // namespace Scheduler
