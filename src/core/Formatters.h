#pragma once

#include "oracle/Session.h"

#include <QString>
#include <QVariant>

#include <optional>

// Display formats of durations and sizes, the K/M/G notation of SQL size clauses, connect-mode
// names, and small text helpers shared by every form.
namespace Core {

// "5  сек.": the whole value in the largest unit it reaches, left-justified in two places.
QString FormatInterval(qint64 milliseconds);
QString FormatIntervalSec(qint64 seconds);

// Bytes in base-1024 units: divides while the value is strictly above 1024. The byte count may
// be any numeric variant (or numeric text); anything else throws std::invalid_argument.
double ScaleSize(const QVariant &bytes, int &steps);
// "1,5 Кб": up to two decimals with the locale's decimal separator.
QString FormatSize(const QVariant &bytes);
// The largest unit in which the value is still whole, for "SIZE 10M" clauses of DDL.
double ReduceSize(const QVariant &bytes, int &steps);
QString SizeUnitLetter(int steps);
qint64 UnitsToBytes(int steps, double value);
qint64 UnitsToBytes(int steps, qint64 value);
inline qint64 UnitsToBytes(int steps, int value)
{
    return UnitsToBytes(steps, static_cast<qint64>(value));
}

// Mode names ("", "SYSDBA", "SYSOPER") and connect-mode option texts ("cmNormal", "cmSysDBA",
// "cmSysOper"); an unknown text gives the empty text.
QString ModeNameToConnectMode(const QString &modeName);
QString ConnectModeToModeName(const QString &connectMode);
// The option text of a connect mode, and the mode of an option text (none for another text).
QString ConnectModeOption(Oracle::ConnectMode mode);
std::optional<Oracle::ConnectMode> ConnectModeOfOption(const QString &option);
// The mode of a mode name as profiles and connect strings hold it (empty or "NORMAL", "SYSDBA",
// "SYSOPER" in any case); none for another text.
std::optional<Oracle::ConnectMode> ConnectModeOfName(const QString &modeName);

struct DaysTime
{
    quint16 days = 0;
    quint16 hours = 0;
    quint16 minutes = 0;
    quint16 seconds = 0;
};
DaysTime SplitSeconds(quint32 seconds);
// 64-bit, so that every day count a 16-bit field holds comes back whole.
qint64 JoinSeconds(quint16 days, quint16 hours, quint16 minutes, quint16 seconds);

// "Обновление: " and the current date and time in the short format: the status line of a list
// or a properties form after each load.
QString UpdateTimeText();

// Trims blanks and control characters (everything up to the space) at both ends.
QString TrimBlanks(const QString &text);
// The text as it is unless it is blank; then the replacement.
QString IfEmpty(const QString &text, const QString &replacement);
QString RemoveChars(const QString &text, const QString &characters);

// The program's version without trailing ".0" parts (at most two): 2.5.0.0 gives 2.5.
QString GetFileVersion();
QString ShortVersion(const QString &version);
// The build's version (1.0.0) as four numbers (1.0.0.0), shortened as above (1.0).
QString FileVersionText(const QString &buildVersion);

// A 29-character password: a capital letter, then capitals, digits, "$", "_" and "#", drawn from
// the system's random source.
QString RandomPassword();

} // namespace Core
