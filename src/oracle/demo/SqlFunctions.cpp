#include "SqlFunctions.h"

#include "SessionContext.h"
#include "local/SqliteDb.h"

#include <sqlite3.h>

#include <cmath>

namespace Oracle::Demo {

namespace {

SessionContext *contextOf(sqlite3_context *ctx)
{
    return static_cast<SessionContext *>(sqlite3_user_data(ctx));
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    sqlite3_result_text(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void sessionSid(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (SessionContext *session = contextOf(ctx))
        sqlite3_result_int64(ctx, session->sid);
    else
        sqlite3_result_null(ctx);
}

void sessionUser(sqlite3_context *ctx, int, sqlite3_value **)
{
    if (SessionContext *session = contextOf(ctx))
        resultText(ctx, session->userName);
    else
        sqlite3_result_null(ctx);
}

} // namespace

double toJulian(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return static_cast<double>(date.toJulianDay()) - 0.5
           + (time.isValid() ? time.msecsSinceStartOfDay() : 0) / 86400000.0;
}

QDateTime fromJulian(double julian, bool keepMilliseconds)
{
    double dayStart = std::floor(julian + 0.5);
    qint64 msecs = std::llround((julian + 0.5 - dayStart) * 86400000.0);
    if (!keepMilliseconds)
        msecs = (msecs + 500) / 1000 * 1000;
    if (msecs >= 86400000) {
        msecs -= 86400000;
        dayStart += 1;
    }
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(dayStart));
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

double nowJulian()
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return toJulian(now);
}

void registerSqlFunctions(Local::SqliteDb &db, SessionContext *context)
{
    sqlite3 *handle = db.handle();
    sqlite3_create_function_v2(handle, "ora_session_sid", 0, SQLITE_UTF8, context, sessionSid,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "ora_session_user", 0, SQLITE_UTF8, context, sessionUser,
                               nullptr, nullptr, nullptr);
}

} // namespace Oracle::Demo
