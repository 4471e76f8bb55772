#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

// Fast text conversions for the grid's hot paths (search text, export), where a list of
// 100 000 rows converts a million values: the general QLocale formatting is kept out of them.
namespace ListForms::Internal {

// 15 significant digits, no group separators, the locale's decimal point.
QString formatFloat(double value);
// The locale's short date format, always with a four-digit year.
QString shortDateFormat();
// A date in that format.
QString formatDate(QDate date);
// Appends text as UTF-8, case-folded when fold is set.
void appendUtf8(QByteArray &out, QStringView text, bool fold);

} // namespace ListForms::Internal
