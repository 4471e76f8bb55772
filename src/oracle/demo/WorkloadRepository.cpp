/*
 * Simulates a workload repository inside a local SQLite database. create_snapshot adds a snapshot
 * row and projects the previous snapshot's figures forward into the sysstat, system_event and
 * sqlstat tables. drop_snapshot_range deletes rows by snapshot id. Two table functions build HTML
 * reports: snapshotRange validates a begin/end pair, rangeFigures compares what the two snapshots
 * recorded, and HtmlReport gathers lines that become one output row each. All state lives in the
 * demo_ tables keyed by dbid, instance_number and snap_id, and installWorkloadRepository registers
 * the entry points.
 */
#include "WorkloadRepository.h"

#include "Dictionary.h"
#include "Engine.h"
#include "OracleFormat.h"
#include "SqlFunctions.h"
#include "local/SqliteDb.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <optional>

// The workload repository (dbms_workload_repository): snapshots taken and dropped, and the
// AWR reports, built from what the snapshots recorded.
namespace Oracle::Demo {

namespace {

// Errors raised while validating a snapshot range all carry number 20200; the missing-SQL-id case
// in awrSqlReport raises 20025 instead.
OracleError reportError(const QString &message)
{
    return OracleError::make(20200, message);
}

qint64 integer(const QVariant &value)
{
    // Goes through text and trims it, so a number or a string such as " 42 " gives 42; a null
    // value or text that does not parse gives 0.
    return value.toString().trimmed().toLongLong();
}

// Times are in days as stored in the snapshot table; differences are multiplied by 86400 to get
// seconds.
struct Snapshot
{
    qint64 id = 0;
    double begin = 0;
    double end = 0;
    double startup = 0;
};

// Yields nullopt when no row matches all three keys; otherwise only the first matching row is
// read.
std::optional<Snapshot> findSnapshot(Local::SqliteDb &db, qint64 dbid, qint64 instance, qint64 id)
{
    auto row = db.prepare(QStringLiteral(
        "SELECT snap_id, begin_interval_time, end_interval_time, startup_time"
        "  FROM demo_dba_hist_snapshot WHERE dbid = ? AND instance_number = ? AND snap_id = ?"));
    row.bind(1, dbid).bind(2, instance).bind(3, id);
    if (!row.step())
        return std::nullopt;
    return Snapshot{row.intValue(0), row.doubleValue(1), row.doubleValue(2), row.doubleValue(3)};
}

// ---- create_snapshot ---------------------------------------------------------------------

// The base table's columns, in order.
QStringList columnsOf(Local::SqliteDb &db, const QString &table)
{
    QStringList columns;
    auto info = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (info.step())
        columns << info.textValue(1);
    return columns;
}

// The figures of a new snapshot: each of the last snapshot's rows grown at the rate of its own
// interval over the new one (from nothing after a restart); interval figures scaled alike.
void recordFigures(Local::SqliteDb &db, const QString &table, const QString &key,
                   const QStringList &cumulative, const QStringList &interval, qint64 dbid,
                   const Snapshot &last, qint64 before, qint64 newId, double ratio,
                   bool restarted)
{
    // Builds one select expression per column in table order, so the INSERT ... SELECT below lines
    // up by position without naming columns. Names are lowercased before matching, so the
    // cumulative and interval lists must be lowercase. A cumulative column becomes (0 after a
    // restart, else the last value) plus the last step times ratio. Example: last 1000, before
    // 800, ratio 1.5 gives 1000 + 200 * 1.5 = 1300. A negative step counts as 0. Interval columns
    // are last delta times ratio, truncated. Every other column is copied unchanged.
    QStringList values;
    for (const QString &column : columnsOf(db, table)) {
        const QString name = column.toLower();
        if (name == QLatin1String("snap_id"))
            values << QStringLiteral(":new");
        else if (cumulative.contains(name))
            values << QStringLiteral("CASE WHEN :restarted THEN 0 ELSE l.%1 END + CAST(max(l.%1 - "
                                     "coalesce(p.%1, 0), 0) * :ratio AS INTEGER)")
                          .arg(name);
        else if (interval.contains(name))
            values << QStringLiteral("CAST(l.%1 * :ratio AS INTEGER)").arg(name);
        else
            values << QStringLiteral("l.\"%1\"").arg(column);
    }
    // The LEFT JOIN pairs each row of the last snapshot with the row of the same key in the
    // `before` snapshot. When `before` is -1 no row matches, coalesce supplies 0, and the step
    // equals the last value itself.
    auto insert = db.prepare(
        QStringLiteral("INSERT INTO %1 SELECT %2 FROM %1 l LEFT JOIN %1 p ON p.dbid = l.dbid"
                       " AND p.instance_number = l.instance_number AND p.snap_id = :before"
                       " AND p.%3 = l.%3 WHERE l.dbid = :dbid AND l.snap_id = :last")
            .arg(table, values.join(QStringLiteral(", ")), key));
    insert.bind(QStringLiteral(":new"), newId)
        .bind(QStringLiteral(":restarted"), restarted ? 1 : 0)
        .bind(QStringLiteral(":ratio"), ratio)
        .bind(QStringLiteral(":before"), before)
        .bind(QStringLiteral(":dbid"), dbid)
        .bind(QStringLiteral(":last"), last.id);
    // One step runs the whole INSERT ... SELECT; its outcome is not checked here.
    insert.step();
}

void createSnapshot(StatementContext &ctx, const QVariantList &args)
{
    // A level of ALL is recorded as snap_level 2; anything else, including null or empty, becomes
    // 1.
    const QString level = args.value(0).toString().trimmed().toUpper();
    Local::SqliteDb &db = ctx.db();
    const LocalInstance instance = localInstance(ctx);
    const double now = nowJulian();

    // Up to the two newest snapshots of this instance. The first gives the new id and the interval
    // to extrapolate; the second provides the rate baseline.
    auto lastRows = db.prepare(QStringLiteral(
        "SELECT snap_id FROM demo_dba_hist_snapshot WHERE dbid = ? AND instance_number = ?"
        " ORDER BY snap_id DESC LIMIT 2"));
    lastRows.bind(1, instance.dbid).bind(2, instance.number);
    QVector<qint64> recent;
    while (lastRows.step())
        recent << lastRows.intValue(0);
    // Ids continue from the highest one for this dbid and instance, and the very first snapshot
    // gets 1.
    const qint64 newId = recent.isEmpty() ? 1 : recent.first() + 1;
    const std::optional<Snapshot> last =
        recent.isEmpty() ? std::nullopt
                         : findSnapshot(db, instance.dbid, instance.number, recent.first());
    // The instance counts as restarted when no snapshot exists yet or the stored startup differs
    // by more than 1e-6 days. The new interval then begins at the startup; otherwise it begins
    // where the last one ended, so intervals follow one another without gaps.
    const bool restarted = !last || std::abs(last->startup - instance.startup) > 1e-6;
    const double begin = restarted ? instance.startup : last->end;

    // The begin and end time-zone columns get the same values as the plain times. snap_timezone
    // repeats the newest one recorded for this dbid, or a zero offset if there is none.
    db.prepare(QStringLiteral(
                   "INSERT INTO demo_dba_hist_snapshot (snap_id, dbid, instance_number,"
                   " startup_time, begin_interval_time, end_interval_time, flush_elapsed,"
                   " snap_level, error_count, snap_flag, snap_timezone, begin_interval_time_tz,"
                   " end_interval_time_tz, con_id)"
                   " SELECT ?, ?, ?, ?, ?, ?, '+00000 00:00:01.4', ?, 0, 1,"
                   " coalesce((SELECT snap_timezone FROM demo_dba_hist_snapshot"
                   "            WHERE dbid = ? ORDER BY snap_id DESC LIMIT 1), '+0 00:00:00'),"
                   " ?, ?, 0"))
        .bind(1, newId)
        .bind(2, instance.dbid)
        .bind(3, instance.number)
        .bind(4, instance.startup)
        .bind(5, begin)
        .bind(6, now)
        .bind(7, level == QLatin1String("ALL") ? 2 : 1)
        .bind(8, instance.dbid)
        .bind(9, begin)
        .bind(10, now)
        .step();

    // With no earlier snapshot there is nothing to extrapolate, so the first snapshot has only its
    // snapshot row.
    if (!last)
        return;
    // The last interval's length in seconds is floored at 1 to avoid dividing by zero. The ratio
    // is new length over last length; example: 900 s after a 600 s interval gives 1.5.
    const double lastSeconds = std::max((last->end - last->begin) * 86400, 1.0);
    const double ratio = (now - begin) * 86400 / lastSeconds;
    // The rate of the last interval, measured from the snapshot before it when both belong to
    // the same startup (else the last one's figures count from the startup).
    qint64 before = -1;
    // before stays -1 when there is only one earlier snapshot or the previous one belongs to
    // another startup.
    if (recent.size() > 1) {
        const std::optional<Snapshot> previous =
            findSnapshot(db, instance.dbid, instance.number, recent[1]);
        if (previous && std::abs(previous->startup - last->startup) < 1e-6)
            before = previous->id;
    }
    // Each table passes its per-row key for the join, then its cumulative columns, then its
    // interval (delta) columns.
    recordFigures(db, QStringLiteral("demo_dba_hist_sysstat"), QStringLiteral("stat_id"),
                  {QStringLiteral("value")}, {}, instance.dbid, *last, before, newId, ratio,
                  restarted);
    recordFigures(db, QStringLiteral("demo_dba_hist_system_event"), QStringLiteral("event_id"),
                  {QStringLiteral("total_waits"), QStringLiteral("total_timeouts"),
                   QStringLiteral("time_waited_micro")},
                  {}, instance.dbid, *last, before, newId, ratio, restarted);
    recordFigures(db, QStringLiteral("demo_dba_hist_sqlstat"), QStringLiteral("sql_id"),
                  {QStringLiteral("executions_total")},
                  {QStringLiteral("executions_delta"), QStringLiteral("disk_reads_delta"),
                   QStringLiteral("buffer_gets_delta"), QStringLiteral("rows_processed_delta"),
                   QStringLiteral("cpu_time_delta"), QStringLiteral("elapsed_time_delta")},
                  instance.dbid, *last, before, newId, ratio, restarted);
}

// A null or empty dbid falls back to the local database. Rows of every instance of that dbid
// between the two ids, inclusive, are removed; if low exceeds high, BETWEEN matches nothing.
void dropSnapshotRange(StatementContext &ctx, const QVariantList &args)
{
    const QVariant dbidArgument = args.value(2);
    const qint64 dbid = dbidArgument.isNull() || dbidArgument.toString().isEmpty()
                            ? localInstance(ctx).dbid
                            : integer(dbidArgument);
    // The figure tables are cleared before the snapshot table itself.
    for (const char *table : {"demo_dba_hist_sqlstat", "demo_dba_hist_system_event",
                              "demo_dba_hist_sysstat", "demo_dba_hist_snapshot"}) {
        ctx.db()
            .prepare(QStringLiteral("DELETE FROM %1 WHERE dbid = ? AND snap_id BETWEEN ? AND ?")
                         .arg(QLatin1String(table)))
            .bind(1, dbid)
            .bind(2, integer(args.value(0)))
            .bind(3, integer(args.value(1)))
            .step();
    }
}

// ---- the reports -------------------------------------------------------------------------

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// The C locale writes plain digits with '.' as the decimal point, so every formatted figure starts
// with a digit, '-' or '.', which is what table() right-aligns on.
QString number(double value, int decimals = 0)
{
    return QLocale::c().toString(value, 'f', decimals);
}

QString snapTime(double julian)
{
    // Turns a stored day value into text such as day, month abbreviation, two-digit year and a
    // 24-hour time.
    return Format::formatDate(fromJulian(julian), QStringLiteral("DD-Mon-RR HH24:MI:SS"));
}

// The report's lines, one row of the table function each.
class HtmlReport
{
public:
    // Opens the document: escaped title, inline style sheet and the h1 title. Any mix of heading,
    // paragraph and table calls follows, and rows() closes the document.
    explicit HtmlReport(const QString &title)
    {
        m_lines << QStringLiteral("<html><head><title>%1</title>").arg(escaped(title))
                << QStringLiteral("<style type=\"text/css\">")
                << QStringLiteral("body.awr {font:bold 10pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:black; background:White;}")
                << QStringLiteral("h1.awr {font:bold 20pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:#336699;border-bottom:1px solid #cccc99;}")
                << QStringLiteral("h2.awr {font:bold 18pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:#336699;}")
                << QStringLiteral("h3.awr {font:bold 16pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:#336699;}")
                << QStringLiteral("th.awrbg {font:bold 8pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:White; background:#0066CC;padding:2px 6px;}")
                << QStringLiteral("td.awrc {font:8pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:black;background:#FFFFCC;padding:2px 6px;}")
                << QStringLiteral("td.awrnc {font:8pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:black;background:White;padding:2px 6px;}")
                << QStringLiteral("td.awrnobg {font:8pt Arial,Helvetica,Geneva,sans-serif;"
                                  "color:black;background:White;}")
                << QStringLiteral("</style></head><body class=\"awr\">")
                << QStringLiteral("<h1 class=\"awr\">%1</h1>").arg(escaped(title));
    }

    void heading(const QString &text, bool major = false)
    {
        // major picks h2 over h3; every call in this file uses the default, so headings come out
        // as h3.
        m_lines << QStringLiteral("<h%1 class=\"awr\">%2</h%1>")
                       .arg(major ? 2 : 3)
                       .arg(escaped(text));
    }

    void paragraph(const QString &text)
    {
        m_lines << QStringLiteral("<p>%1</p>").arg(escaped(text));
    }

    // A table: the header cells, then the rows; cells whose text starts with a digit, a sign
    // or a point are aligned to the right, as figures are.
    void table(const QStringList &header, const QVector<QStringList> &rows)
    {
        m_lines << QStringLiteral("<table border=\"0\" width=\"600\" cellspacing=\"0\">");
        QString line = QStringLiteral("<tr>");
        for (const QString &cell : header)
            line += QStringLiteral("<th class=\"awrbg\">%1</th>").arg(escaped(cell));
        m_lines << line + QStringLiteral("</tr>");
        for (int r = 0; r < rows.size(); ++r) {
            line = QStringLiteral("<tr>");
            for (const QString &cell : rows[r]) {
                // Example: "12.50" and "-3" are right-aligned, while "CPU time" and empty cells
                // stay left-aligned.
                const bool figure = !cell.isEmpty() && (cell[0].isDigit() ||
                                                        cell[0] == QLatin1Char('-') ||
                                                        cell[0] == QLatin1Char('.'));
                // Data rows alternate backgrounds, starting with awrc on the first row.
                line += QStringLiteral("<td %1class=\"%2\">%3</td>")
                            .arg(figure ? QStringLiteral("align=\"right\" ") : QString(),
                                 r % 2 == 0 ? QStringLiteral("awrc") : QStringLiteral("awrnc"),
                                 escaped(cell));
            }
            m_lines << line + QStringLiteral("</tr>");
        }
        m_lines << QStringLiteral("</table><p />");
    }

    QVector<QVariantList> rows()
    {
        // Each call appends the closing lines again before converting. Every line becomes a
        // one-column row, matching the single OUTPUT column in reportColumns.
        m_lines << QStringLiteral("<p />End of Report") << QStringLiteral("</body></html>");
        QVector<QVariantList> result;
        for (const QString &line : std::as_const(m_lines))
            result.push_back({line});
        return result;
    }

private:
    QStringList m_lines;
};

struct ReportHeader
{
    QString dbName;
    QString instanceName;
    QString hostName;
    QString release;
};

// Takes the newest instance record that started at or before the range's end time. With no such
// record, all four strings come back empty.
ReportHeader headerOf(StatementContext &ctx, const SnapshotRange &range)
{
    auto row = ctx.db().prepare(QStringLiteral(
        "SELECT db_name, instance_name, host_name, version FROM demo_dba_hist_database_instance"
        " WHERE dbid = ? AND instance_number = ? AND startup_time <= ?"
        " ORDER BY startup_time DESC LIMIT 1"));
    row.bind(1, range.dbid).bind(2, range.instance).bind(3, range.endTime);
    if (!row.step())
        return {};
    return {row.textValue(0), row.textValue(1), row.textValue(2), row.textValue(3)};
}

void describeRange(HtmlReport &report, const ReportHeader &header, const SnapshotRange &range,
                   const RangeFigures &figures)
{
    // The RAC cell is always NO.
    report.table({QStringLiteral("DB Name"), QStringLiteral("DB Id"), QStringLiteral("Instance"),
                  QStringLiteral("Inst num"), QStringLiteral("Release"), QStringLiteral("RAC"),
                  QStringLiteral("Host")},
                 {{header.dbName, QString::number(range.dbid), header.instanceName,
                   QString::number(range.instance), header.release, QStringLiteral("NO"),
                   header.hostName}});
    report.table({QString(), QStringLiteral("Snap Id"), QStringLiteral("Snap Time")},
                 {{QStringLiteral("Begin Snap:"), QString::number(range.begin),
                   snapTime(range.beginTime)},
                  {QStringLiteral("End Snap:"), QString::number(range.end),
                   snapTime(range.endTime)},
                  {QStringLiteral("Elapsed:"), QString(),
                   number(figures.elapsedSeconds / 60, 2) + QStringLiteral(" (mins)")},
                  {QStringLiteral("DB Time:"), QString(),
                   number(figures.dbTimeSeconds() / 60, 2) + QStringLiteral(" (mins)")}});
}

// Builds one row of the SQL table. A cell is left blank wherever its divisor would be zero.
// Example: 12 s over 4 executions gives 3.0000 per execution; with 60 s of DB time, %Total is
// 20.00. The text has its whitespace collapsed and is cut to 60 characters.
QStringList sqlRow(const SqlFigures &sql, double dbTime)
{
    return {number(sql.elapsedSeconds, 2),
            number(sql.executions),
            sql.executions > 0 ? number(sql.elapsedSeconds / sql.executions, 4) : QString(),
            dbTime > 0 ? number(sql.elapsedSeconds * 100 / dbTime, 2) : QString(),
            sql.elapsedSeconds > 0 ? number(sql.cpuSeconds * 100 / sql.elapsedSeconds, 1)
                                   : QString(),
            sql.sqlId,
            sql.module,
            sql.text.simplified().left(60)};
}

QVector<QVariantList> awrReport(StatementContext &ctx, const QVariantList &args)
{
    // The arguments are taken in the order dbid, instance number, begin id, end id.
    const SnapshotRange range = snapshotRange(ctx, integer(args.value(0)), integer(args.value(1)),
                                              integer(args.value(2)), integer(args.value(3)));
    const RangeFigures figures = rangeFigures(ctx, range);
    const ReportHeader header = headerOf(ctx, range);
    HtmlReport report(QStringLiteral("WORKLOAD REPOSITORY report for"));
    describeRange(report, header, range, figures);

    report.heading(QStringLiteral("Load Profile"));
    // Per-second rates divide by at least one second. Transactions are commits plus rollbacks, and
    // per-transaction cells are blank when there are none.
    const double seconds = std::max(figures.elapsedSeconds, 1.0);
    const double transactions = figures.statistic(QStringLiteral("user commits")) +
                                figures.statistic(QStringLiteral("user rollbacks"));
    QVector<QStringList> load;
    // Example: a redo size of 1,200,000 over 600 s and 300 transactions gives 2000.00 per second
    // and 4000.00 per transaction.
    const auto profile = [&](const QString &label, double value) {
        load.push_back({label, number(value / seconds, 2),
                        transactions > 0 ? number(value / transactions, 2) : QString()});
    };
    profile(QStringLiteral("DB Time(s):"), figures.dbTimeSeconds());
    profile(QStringLiteral("DB CPU(s):"), figures.cpuSeconds());
    profile(QStringLiteral("Redo size:"), figures.statistic(QStringLiteral("redo size")));
    profile(QStringLiteral("Logical reads:"),
            figures.statistic(QStringLiteral("session logical reads")));
    profile(QStringLiteral("Block changes:"), figures.statistic(QStringLiteral("db block changes")));
    profile(QStringLiteral("Physical reads:"), figures.statistic(QStringLiteral("physical reads")));
    profile(QStringLiteral("Physical writes:"),
            figures.statistic(QStringLiteral("physical writes")));
    profile(QStringLiteral("User calls:"), figures.statistic(QStringLiteral("user calls")));
    profile(QStringLiteral("Parses:"), figures.statistic(QStringLiteral("parse count (total)")));
    profile(QStringLiteral("Hard parses:"), figures.statistic(QStringLiteral("parse count (hard)")));
    profile(QStringLiteral("Sorts:"), figures.statistic(QStringLiteral("sorts (memory)")));
    profile(QStringLiteral("Logons:"), figures.statistic(QStringLiteral("logons cumulative")));
    profile(QStringLiteral("Executes:"), figures.statistic(QStringLiteral("execute count")));
    profile(QStringLiteral("Transactions:"), transactions);
    report.table({QString(), QStringLiteral("Per Second"), QStringLiteral("Per Transaction")},
                 load);

    // The heading and the length of the list changed with the releases.
    const bool release12 = compareReleases(ctx.release(), QStringLiteral("12.1")) >= 0;
    const bool release11 = compareReleases(ctx.release(), QStringLiteral("11.1")) >= 0;
    // From 12.1 onward the list holds 10 entries; before that it holds 5.
    const int topCount = release12 ? 10 : 5;
    report.heading(release12   ? QStringLiteral("Top 10 Foreground Events by Total Wait Time")
                   : release11 ? QStringLiteral("Top 5 Timed Foreground Events")
                               : QStringLiteral("Top 5 Timed Events"));
    const double dbTime = figures.dbTimeSeconds();
    QVector<WaitFigures> timed = figures.waits;
    // CPU joins the waits as a pseudo-event with an empty wait class and zero waits, so its Waits
    // and Avg wait cells stay blank.
    timed.push_back({release12 ? QStringLiteral("DB CPU") : QStringLiteral("CPU time"), QString(),
                     0, figures.cpuSeconds()});
    // The stable sort keeps the query's order (time descending, then name) among equal times, and
    // places the CPU entry by its seconds.
    std::stable_sort(timed.begin(), timed.end(), [](const WaitFigures &a, const WaitFigures &b) {
        return a.seconds > b.seconds;
    });
    QVector<QStringList> events;
    // mid takes at most topCount entries, fewer if there are fewer events.
    for (const WaitFigures &wait : timed.mid(0, topCount)) {
        events.push_back(
            {wait.event, wait.waitClass.isEmpty() ? QString() : number(wait.waits),
             number(wait.seconds),
             wait.waits > 0 ? number(wait.seconds * 1000 / wait.waits) : QString(),
             dbTime > 0 ? number(wait.seconds * 100 / dbTime, 1) : QString(), wait.waitClass});
    }
    report.table({QStringLiteral("Event"), QStringLiteral("Waits"), QStringLiteral("Time(s)"),
                  QStringLiteral("Avg wait (ms)"), QStringLiteral("% DB time"),
                  QStringLiteral("Wait Class")},
                 events);

    report.heading(QStringLiteral("SQL ordered by Elapsed Time"));
    QVector<QStringList> statements;
    // The statements already arrive ordered by elapsed time, highest first, so this keeps the top
    // 10.
    for (const SqlFigures &sql : figures.statements.mid(0, 10))
        statements.push_back(sqlRow(sql, dbTime));
    report.table({QStringLiteral("Elapsed Time (s)"), QStringLiteral("Executions"),
                  QStringLiteral("Elapsed Time per Exec (s)"), QStringLiteral("%Total"),
                  QStringLiteral("%CPU"), QStringLiteral("SQL Id"), QStringLiteral("SQL Module"),
                  QStringLiteral("SQL Text")},
                 statements);
    return report.rows();
}

QVector<QVariantList> awrSqlReport(StatementContext &ctx, const QVariantList &args)
{
    const SnapshotRange range = snapshotRange(ctx, integer(args.value(0)), integer(args.value(1)),
                                              integer(args.value(2)), integer(args.value(3)));
    const QString sqlId = args.value(4).toString().trimmed();
    const RangeFigures figures = rangeFigures(ctx, range);
    // Looks for an exact match of the trimmed id, and only among statements that have sqlstat rows
    // inside the range.
    const auto found = std::find_if(figures.statements.begin(), figures.statements.end(),
                                    [&](const SqlFigures &sql) { return sql.sqlId == sqlId; });
    if (found == figures.statements.end())
        throw OracleError::make(20025, QStringLiteral("SQL ID %1 does not exist for this "
                                                      "database/instance")
                                           .arg(sqlId));
    const SqlFigures &sql = *found;
    HtmlReport report(QStringLiteral("WORKLOAD REPOSITORY SQL Report"));
    describeRange(report, headerOf(ctx, range), range, figures);
    report.heading(QStringLiteral("SQL Summary"));
    report.table({QStringLiteral("SQL Id"), QStringLiteral("Elapsed Time (ms)"),
                  QStringLiteral("Module"), QStringLiteral("SQL Text")},
                 {{sql.sqlId, number(sql.elapsedSeconds * 1000), sql.module,
                   sql.text.simplified().left(60)}});
    report.heading(QStringLiteral("Plan Statistics"));
    // Per-execution figures divide by at least one execution.
    const double executions = std::max(sql.executions, 1.0);
    QVector<QStringList> statistics;
    const auto statistic = [&](const QString &name, double total) {
        // The % Snap Total cell is filled only for the elapsed-time row, and only when DB time is
        // positive.
        statistics.push_back({name, number(total), number(total / executions, 1),
                              figures.dbTimeSeconds() > 0 && name.startsWith(QLatin1String("Elapsed"))
                                  ? number(sql.elapsedSeconds * 100 / figures.dbTimeSeconds(), 1)
                                  : QString()});
    };
    statistic(QStringLiteral("Elapsed Time (ms)"), sql.elapsedSeconds * 1000);
    statistic(QStringLiteral("CPU Time (ms)"), sql.cpuSeconds * 1000);
    statistic(QStringLiteral("Executions"), sql.executions);
    statistic(QStringLiteral("Buffer Gets"), sql.bufferGets);
    statistic(QStringLiteral("Disk Reads"), sql.diskReads);
    statistic(QStringLiteral("Rows"), sql.rows);
    report.table({QStringLiteral("Stat Name"), QStringLiteral("Statement Total"),
                  QStringLiteral("Per Execution"), QStringLiteral("% Snap Total")},
                 statistics);
    report.heading(QStringLiteral("Complete List of SQL Text"));
    report.paragraph(QStringLiteral("SQL Id: ") + sql.sqlId);
    // The full text is split at newlines, and each line becomes its own escaped paragraph.
    for (const QString &line : sql.text.split(QLatin1Char('\n')))
        report.paragraph(line);
    return report.rows();
}

// Both report functions return a single text column named OUTPUT.
const QVector<Column> reportColumns = {{QStringLiteral("OUTPUT"), ColumnType::Text}};
const QString release10 = QStringLiteral("10.1");

} // namespace

// Cross-joins the database and instance views and reads only the first row. If no row exists, the
// fields keep the values LocalInstance starts with.
LocalInstance localInstance(StatementContext &ctx)
{
    auto row = ctx.db().prepare(QStringLiteral(
        "SELECT d.dbid, i.instance_number, i.startup_time, d.name, i.instance_name, i.host_name,"
        "       i.version FROM \"demo_v$database\" d CROSS JOIN \"demo_v$instance\" i"));
    LocalInstance instance;
    if (row.step()) {
        instance.dbid = row.intValue(0);
        instance.number = row.intValue(1);
        instance.startup = row.doubleValue(2);
        instance.dbName = row.textValue(3);
        instance.instanceName = row.textValue(4);
        instance.hostName = row.textValue(5);
        instance.release = row.textValue(6);
    }
    return instance;
}

// The checks run in this order: the begin snapshot exists, the end snapshot exists, end is greater
// than begin, and both share a startup. The returned times are the end_interval_time of each
// snapshot, so the range runs from the end of the begin snapshot to the end of the end snapshot.
SnapshotRange snapshotRange(StatementContext &ctx, qint64 dbid, qint64 instance, qint64 begin,
                            qint64 end)
{
    Local::SqliteDb &db = ctx.db();
    const std::optional<Snapshot> first = findSnapshot(db, dbid, instance, begin);
    if (!first)
        throw reportError(QStringLiteral("Begin Snapshot Id %1 does not exist for this "
                                         "database/instance")
                              .arg(begin));
    const std::optional<Snapshot> last = findSnapshot(db, dbid, instance, end);
    if (!last)
        throw reportError(QStringLiteral("End Snapshot Id %1 does not exist for this "
                                         "database/instance")
                              .arg(end));
    if (end <= begin)
        throw reportError(QStringLiteral("End Snapshot Id %1 must be greater than Begin Snapshot "
                                         "Id %2")
                              .arg(end)
                              .arg(begin));
    if (std::abs(first->startup - last->startup) > 1e-6)
        throw reportError(
            QStringLiteral("The instance was shutdown between snapshots %1 and %2")
                .arg(begin)
                .arg(end));
    return {dbid, instance, begin, end, first->end, last->end};
}

// A linear scan that returns the first entry with this exact name, or 0 when the name is absent.
double RangeFigures::statistic(const QString &name) const
{
    for (const auto &[statName, value] : statistics) {
        if (statName == name)
            return value;
    }
    return 0;
}

RangeFigures rangeFigures(StatementContext &ctx, const SnapshotRange &range)
{
    Local::SqliteDb &db = ctx.db();
    RangeFigures figures;
    // Example: snapshots ending 0.25 days apart give 21600 elapsed seconds.
    figures.elapsedSeconds = (range.endTime - range.beginTime) * 86400;
    const auto bindRange = [&](Local::Statement &statement) {
        statement.bind(QStringLiteral(":dbid"), range.dbid)
            .bind(QStringLiteral(":inst"), range.instance)
            .bind(QStringLiteral(":bid"), range.begin)
            .bind(QStringLiteral(":eid"), range.end);
    };

    // Statistics are the end snapshot's value minus the begin snapshot's value. A statistic
    // missing at the begin snapshot counts in full.
    auto statistics = db.prepare(QStringLiteral(
        "SELECT e.stat_name, e.value - coalesce(b.value, 0) FROM demo_dba_hist_sysstat e"
        "  LEFT JOIN demo_dba_hist_sysstat b ON b.dbid = e.dbid"
        "   AND b.instance_number = e.instance_number AND b.snap_id = :bid"
        "   AND b.stat_id = e.stat_id"
        " WHERE e.dbid = :dbid AND e.instance_number = :inst AND e.snap_id = :eid"));
    bindRange(statistics);
    while (statistics.step())
        figures.statistics.push_back({statistics.textValue(0), statistics.doubleValue(1)});

    // Waits use the same end-minus-begin difference, skip the Idle class, convert microseconds to
    // seconds, and are ordered by time descending, then name.
    auto waits = db.prepare(QStringLiteral(
        "SELECT e.event_name, e.wait_class, e.total_waits - coalesce(b.total_waits, 0),"
        "       (e.time_waited_micro - coalesce(b.time_waited_micro, 0)) / 1000000.0"
        "  FROM demo_dba_hist_system_event e"
        "  LEFT JOIN demo_dba_hist_system_event b ON b.dbid = e.dbid"
        "   AND b.instance_number = e.instance_number AND b.snap_id = :bid"
        "   AND b.event_id = e.event_id"
        " WHERE e.dbid = :dbid AND e.instance_number = :inst AND e.snap_id = :eid"
        "   AND e.wait_class <> 'Idle'"
        " ORDER BY 4 DESC, 1"));
    bindRange(waits);
    while (waits.step())
        figures.waits.push_back({waits.textValue(0), waits.textValue(1), waits.doubleValue(2),
                                 waits.doubleValue(3)});

    // SQL figures instead add up the per-interval deltas of every snapshot after the begin id, up
    // to and including the end id. Example: bid 3 and eid 5 sum snapshots 4 and 5. Statements
    // without stored text get ''.
    auto statements = db.prepare(QStringLiteral(
        "SELECT s.sql_id, max(s.module), coalesce(max(t.sql_text), ''),"
        "       sum(s.executions_delta), sum(s.elapsed_time_delta) / 1000000.0,"
        "       sum(s.cpu_time_delta) / 1000000.0, sum(s.buffer_gets_delta),"
        "       sum(s.disk_reads_delta), sum(s.rows_processed_delta)"
        "  FROM demo_dba_hist_sqlstat s"
        "  LEFT JOIN demo_dba_hist_sqltext t ON t.dbid = s.dbid AND t.sql_id = s.sql_id"
        " WHERE s.dbid = :dbid AND s.instance_number = :inst"
        "   AND s.snap_id > :bid AND s.snap_id <= :eid"
        " GROUP BY s.sql_id ORDER BY 5 DESC, 1"));
    bindRange(statements);
    while (statements.step()) {
        figures.statements.push_back(
            {statements.textValue(0), statements.textValue(1), statements.textValue(2),
             statements.doubleValue(3), statements.doubleValue(4), statements.doubleValue(5),
             statements.doubleValue(6), statements.doubleValue(7), statements.doubleValue(8)});
    }
    return figures;
}

bool diagnosticPackEnabled(StatementContext &ctx)
{
    auto row = ctx.db().prepare(QStringLiteral(
        "SELECT value FROM \"demo_v$parameter\" WHERE name = 'control_management_pack_access'"));
    // The query is prepared first but only stepped from 11.1 on. Earlier releases, or a missing
    // parameter row, count as enabled.
    if (compareReleases(ctx.release(), QStringLiteral("11.1")) < 0 || !row.step())
        return true;
    // Otherwise the pack counts as enabled when the value contains DIAGNOSTIC in any letter case.
    return row.textValue(0).contains(QLatin1String("DIAGNOSTIC"), Qt::CaseInsensitive);
}

void installWorkloadRepository()
{
    // Each entry point is registered by its package name with its parameter names in order, and
    // every one carries release10.
    registerProcedure(
        QStringLiteral("DBMS_WORKLOAD_REPOSITORY.CREATE_SNAPSHOT"),
        {QStringLiteral("FLUSH_LEVEL"), QStringLiteral("DBID")}, 0, release10,
        [](StatementContext &ctx, QVariantList &args) { createSnapshot(ctx, args); });
    registerProcedure(
        QStringLiteral("DBMS_WORKLOAD_REPOSITORY.DROP_SNAPSHOT_RANGE"),
        {QStringLiteral("LOW_SNAP_ID"), QStringLiteral("HIGH_SNAP_ID"), QStringLiteral("DBID")}, 2,
        release10,
        [](StatementContext &ctx, QVariantList &args) { dropSnapshotRange(ctx, args); });
    registerTableFunction(QStringLiteral("DBMS_WORKLOAD_REPOSITORY.AWR_REPORT_HTML"),
                          {QStringLiteral("L_DBID"), QStringLiteral("L_INST_NUM"),
                           QStringLiteral("L_BID"), QStringLiteral("L_EID"),
                           QStringLiteral("L_OPTIONS")},
                          4, release10, reportColumns, awrReport);
    registerTableFunction(QStringLiteral("DBMS_WORKLOAD_REPOSITORY.AWR_SQL_REPORT_HTML"),
                          {QStringLiteral("L_DBID"), QStringLiteral("L_INST_NUM"),
                           QStringLiteral("L_BID"), QStringLiteral("L_EID"),
                           QStringLiteral("L_SQLID"), QStringLiteral("L_OPTIONS")},
                          5, release10, reportColumns, awrSqlReport);
}

} // namespace Oracle::Demo
