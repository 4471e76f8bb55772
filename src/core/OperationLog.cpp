#include "OperationLog.h"

#include "Formatters.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace Core {

namespace {

// The locale's long time format without its time zone: statements a second apart must be told
// apart, which the short time format (hours and minutes) cannot do.
QString timeWithSecondsFormat(const QLocale &locale)
{
    const QString longFormat = locale.timeFormat(QLocale::LongFormat);
    QString format;
    bool quoted = false;
    for (const QChar c : longFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (quoted || c != QLatin1Char('t'))
            format += c;
    }
    return format.trimmed();
}

} // namespace

QString OperationLog::StampText(const QDateTime &time)
{
    const QLocale locale;
    return locale.toString(time.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(time.time(), timeWithSecondsFormat(locale));
}

void OperationLog::AddLog(const QString &text, bool stamped)
{
    const QString trimmed = TrimBlanks(text);
    QVector<LogEntry> added;
    qsizetype lineStart = 0;
    for (qsizetype newline = trimmed.indexOf(QLatin1Char('\n')); newline >= 0;
         newline = trimmed.indexOf(QLatin1Char('\n'), lineStart)) {
        QString line = trimmed.mid(lineStart, newline - lineStart);
        // Server messages may come with CR LF; the CR would only show as a stray mark.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        added.push_back({QString(), line});
        lineStart = newline + 1;
    }
    const QString rest = trimmed.mid(lineStart);
    const QString stamp = stamped ? StampText(QDateTime::currentDateTime()) : QString();
    added.push_back({stamp, rest.isEmpty() ? text : rest});

    const int first = static_cast<int>(m_entries.size());
    const int last = first + static_cast<int>(added.size()) - 1;
    emit entriesAboutToBeAdded(first, last);
    m_entries += added;
    emit entriesAdded(first, last);
}

bool OperationLog::isErrorEntry(const LogEntry &entry)
{
    return entry.text.contains(QLatin1String("ORA-"));
}

QString OperationLog::copyText(QList<int> rows) const
{
    std::sort(rows.begin(), rows.end());
    QString text;
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= m_entries.size())
            continue;
        const LogEntry &entry = m_entries.at(row);
        text += entry.stamp + QLatin1Char(' ') + entry.text + QLatin1String("\r\n");
    }
    return text;
}

} // namespace Core
