#pragma once

#include <QDateTime>
#include <QString>

// Oracle's format models for dates and numbers (TO_CHAR, TO_DATE, TO_NUMBER). Failures throw
// OracleError with the code Oracle gives (ORA-01821, ORA-01843, ORA-01722, ...).
namespace Oracle::Demo::Format {

QString formatDate(const QDateTime &value, const QString &format);
// Missing fields default as in Oracle: the current year and month, day 1, midnight.
QDateTime parseDate(const QString &text, const QString &format);

// The text Oracle writes for a number without a format: "42", ".5", "-1.25".
QString canonicalNumber(double value);
QString formatNumber(double value, const QString &format);
double parseNumber(const QString &text, const QString &format = QString());

// Whether a format model reads as a date format rather than a number format.
bool isDateFormat(const QString &format);

} // namespace Oracle::Demo::Format
