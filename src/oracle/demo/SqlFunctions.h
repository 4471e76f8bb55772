#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace Local {
class SqliteDb;
}

namespace Oracle::Demo {

struct SessionContext;

// Registers Oracle's functions on a connection under the names the dialect translator
// writes (ora_nvl, ora_to_char, ...). context may be null; it must outlive the connection.
void registerSqlFunctions(Local::SqliteDb &db, SessionContext *context);

// Dates travel through SQLite as Julian day numbers in local time.
double toJulian(const QDateTime &dateTime);
QDateTime fromJulian(double julian, bool keepMilliseconds = false);
double nowJulian(); // to the second

} // namespace Oracle::Demo
