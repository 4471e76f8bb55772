#include "Session.h"

#include <QFileInfo>

namespace Oracle {

OracleError::OracleError(int code, const QString &text)
    : std::runtime_error(text.toStdString())
    , m_code(code)
    , m_text(text)
{
}

OracleError OracleError::make(int code, const QString &message)
{
    return OracleError(code,
                       QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message));
}

int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

BindList positional(const QVariantList &values)
{
    BindList binds;
    binds.reserve(values.size());
    for (const QVariant &v : values)
        binds.push_back({QString(), v});
    return binds;
}

QDateTime serverDateTime(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

qint64 wallClockMSecs(const QDateTime &value)
{
    const QTime time = value.time();
    return value.date().toJulianDay() * 86400000 +
           (time.isValid() ? time.msecsSinceStartOfDay() : 0);
}

void pinLocalTimeZone()
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

} // namespace Oracle
