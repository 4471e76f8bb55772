#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

namespace Core {

// One line of the operation log: a time stamp (often empty) and its text.
struct LogEntry
{
    QString stamp;
    QString text;
};

// The operation log as data: every statement the console ran and every server error, in the
// order they happened, for the whole run. The log panel shows it; tests read it.
class OperationLog : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Trims the text and adds one entry per line; only the last line carries the stamp (the
    // current StampText) when stamped is set.
    void AddLog(const QString &text, bool stamped);

    // A log stamp: the locale's short date and its time with seconds.
    static QString StampText(const QDateTime &time);

    const QVector<LogEntry> &entries() const { return m_entries; }

    // Entries that mention a server error are shown in red.
    static bool isErrorEntry(const LogEntry &entry);
    // What "Копировать" puts on the clipboard for these entries (indexes in any order): one
    // "stamp text" line per entry in log order, each ended by CR LF.
    QString copyText(QList<int> rows) const;

signals:
    void entriesAboutToBeAdded(int first, int last);
    void entriesAdded(int first, int last);

private:
    QVector<LogEntry> m_entries;
};

} // namespace Core
