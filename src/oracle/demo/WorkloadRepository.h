#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace Oracle::Demo {

class StatementContext;

// The instance as the workload repository records it.
struct LocalInstance
{
    qint64 dbid = 0;
    qint64 number = 1;
    double startup = 0; // Julian day
    QString dbName;
    QString instanceName;
    QString hostName;
    QString release;
};
LocalInstance localInstance(StatementContext &ctx);

// Two snapshots of one database and instance, begin before end, within one startup.
struct SnapshotRange
{
    qint64 dbid = 0;
    qint64 instance = 0;
    qint64 begin = 0;
    qint64 end = 0;
    double beginTime = 0; // Julian days of the two snapshots
    double endTime = 0;
};

// Checks a pair as the repository's reports do and answers its times; a snapshot that does not
// exist, a begin not before the end or a restart between them fails with the server's ORA-20200.
SnapshotRange snapshotRange(StatementContext &ctx, qint64 dbid, qint64 instance, qint64 begin,
                            qint64 end);

struct WaitFigures
{
    QString event;
    QString waitClass;
    double waits = 0;
    double seconds = 0;
};

struct SqlFigures
{
    QString sqlId;
    QString module;
    QString text;
    double executions = 0;
    double elapsedSeconds = 0;
    double cpuSeconds = 0;
    double bufferGets = 0;
    double diskReads = 0;
    double rows = 0;
};

// What happened between the two snapshots of a range: the growth of each statistic, the
// non-idle waits (longest first) and the statements (longest elapsed time first).
struct RangeFigures
{
    double elapsedSeconds = 0;
    QVector<QPair<QString, double>> statistics;
    QVector<WaitFigures> waits;
    QVector<SqlFigures> statements;

    double statistic(const QString &name) const;
    double dbTimeSeconds() const { return statistic(QStringLiteral("DB time")) / 100; }
    double cpuSeconds() const { return statistic(QStringLiteral("CPU used by this session")) / 100; }
};
RangeFigures rangeFigures(StatementContext &ctx, const SnapshotRange &range);

// The control_management_pack_access value of the instance; releases before 11.1 have no such
// parameter and answer the packs as enabled.
bool diagnosticPackEnabled(StatementContext &ctx);

} // namespace Oracle::Demo
