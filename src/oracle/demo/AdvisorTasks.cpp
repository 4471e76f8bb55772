#include "Engine.h"
#include "OracleFormat.h"
#include "SessionContext.h"
#include "SqlFunctions.h"
#include "WorkloadRepository.h"
#include "local/SqliteDb.h"

#include <QLocale>

#include <algorithm>
#include <optional>

// Advisor tasks (dbms_advisor, and dbms_addm from release 11.1): ADDM analyses of a snapshot
// range, their findings and their text report, as dba_advisor_tasks and its views show them.
namespace Oracle::Demo {

namespace {

struct Task
{
    qint64 id = 0;
    QString name;
    QString owner;
    QString advisor;
    QString status;
    QString errorMessage;
    double created = 0;
};

const QStringList advisors = {QStringLiteral("ADDM"), QStringLiteral("SQL Access Advisor"),
                              QStringLiteral("Undo Advisor"), QStringLiteral("SQL Tuning Advisor"),
                              QStringLiteral("Segment Advisor")};

// What ADDM takes; the other advisors' parameters are not kept.
const QStringList addmParameters = {
    QStringLiteral("START_SNAPSHOT"), QStringLiteral("END_SNAPSHOT"), QStringLiteral("DB_ID"),
    QStringLiteral("INSTANCE"),       QStringLiteral("INSTANCES"),    QStringLiteral("DBIO_EXPECTED"),
    QStringLiteral("ANALYSIS_TYPE"),  QStringLiteral("MODE"),         QStringLiteral("DB_ELAPSED_TIME")};

OracleError noSuchTask(const QString &name)
{
    return OracleError::make(13605, QStringLiteral("The specified task or object %1 does not "
                                                   "exist for the current user.")
                                        .arg(name));
}

// Task names are kept as given, as the package keeps them.
QString taskName(const QVariant &value)
{
    return value.toString();
}

std::optional<Task> findTask(StatementContext &ctx, const QString &name, const QString &owner)
{
    auto row = ctx.db().prepare(QStringLiteral(
        "SELECT task_id, task_name, owner, advisor_name, status, error_message, created"
        "  FROM demo_dba_advisor_tasks WHERE task_name = ? AND owner = ?"));
    row.bind(1, name).bind(2, owner);
    if (!row.step())
        return std::nullopt;
    return Task{row.intValue(0),  row.textValue(1), row.textValue(2),  row.textValue(3),
                row.textValue(4), row.textValue(5), row.doubleValue(6)};
}

QString currentUser(StatementContext &ctx)
{
    return ctx.session().userName;
}

Task requireTask(StatementContext &ctx, const QVariant &name, const QVariant &owner = {})
{
    const QString taskOwner = owner.toString().isEmpty() ? currentUser(ctx) : owner.toString();
    const std::optional<Task> task = findTask(ctx, taskName(name), taskOwner);
    if (!task)
        throw noSuchTask(taskName(name));
    return *task;
}

void updateTask(StatementContext &ctx, const Task &task, const QString &assignments,
                const QVariantList &values)
{
    for (const char *table : {"demo_dba_advisor_tasks", "demo_dba_advisor_log"}) {
        auto update = ctx.db().prepare(QStringLiteral("UPDATE %1 SET %2 WHERE task_id = ?")
                                           .arg(QLatin1String(table), assignments));
        int index = 1;
        for (const QVariant &value : values)
            update.bind(index++, value);
        update.bind(index, task.id).step();
    }
}

// A new task of the current user; without a name the package makes one up.
Task createTask(StatementContext &ctx, const QString &advisor, QString name,
                const QString &description)
{
    const int advisorId = int(advisors.indexOf(advisor, Qt::CaseInsensitive)) + 1;
    if (advisorId == 0)
        throw OracleError::make(13600, QStringLiteral("error encountered in Advisor\n"
                                                      "Advisor %1 does not exist")
                                           .arg(advisor));
    auto next = ctx.db().prepare(
        QStringLiteral("SELECT coalesce(max(task_id), 0) + 1 FROM demo_dba_advisor_tasks"));
    next.step();
    Task task;
    task.id = next.intValue(0);
    task.name = name.isEmpty() ? QStringLiteral("TASK_%1").arg(task.id) : name;
    task.owner = currentUser(ctx);
    task.advisor = advisors[advisorId - 1];
    task.status = QStringLiteral("INITIAL");
    task.created = nowJulian();
    if (findTask(ctx, task.name, task.owner))
        throw OracleError::make(13607, QStringLiteral("The specified task or object %1 already "
                                                      "exists")
                                           .arg(task.name));
    ctx.db()
        .prepare(QStringLiteral(
            "INSERT INTO demo_dba_advisor_tasks (owner, task_id, task_name, description,"
            " advisor_name, created, last_modified, parent_task_id, last_execution,"
            " execution_type, \"EXECUTION_TYPE#\", execution_start, execution_end, status,"
            " pct_completion_time, progress_metric, activity_counter, recommendation_count,"
            " how_created, read_only, system_task, advisor_id, \"STATUS#\")"
            " VALUES (?, ?, ?, ?, ?, ?, ?, 0, NULL, NULL, NULL, NULL, NULL, 'INITIAL', 0, 0, 0,"
            " 0, 'CMD', 'FALSE', 'FALSE', ?, 1)"))
        .bind(1, task.owner)
        .bind(2, task.id)
        .bind(3, task.name)
        .bind(4, description.isEmpty() ? QVariant() : QVariant(description))
        .bind(5, task.advisor)
        .bind(6, task.created)
        .bind(7, task.created)
        .bind(8, advisorId)
        .step();
    ctx.db()
        .prepare(QStringLiteral(
            "INSERT INTO demo_dba_advisor_log (owner, task_id, task_name, status,"
            " pct_completion_time, progress_metric, activity_counter, recommendation_count)"
            " VALUES (?, ?, ?, 'INITIAL', 0, 0, 0, 0)"))
        .bind(1, task.owner)
        .bind(2, task.id)
        .bind(3, task.name)
        .step();
    return task;
}

void setParameter(StatementContext &ctx, const Task &task, const QString &name,
                  const QVariant &value)
{
    const QString parameter = name.trimmed().toUpper();
    if (task.advisor == QLatin1String("ADDM") && !addmParameters.contains(parameter))
        throw OracleError::make(13602, QStringLiteral("The specified parameter %1 is not valid "
                                                      "for task or object %2.")
                                           .arg(parameter, task.name));
    ctx.db()
        .prepare(QStringLiteral("DELETE FROM demo_dba_advisor_parameters"
                                " WHERE task_id = ? AND parameter_name = ?"))
        .bind(1, task.id)
        .bind(2, parameter)
        .step();
    const bool numeric = value.typeId() != QMetaType::QString;
    ctx.db()
        .prepare(QStringLiteral(
            "INSERT INTO demo_dba_advisor_parameters (owner, task_id, task_name, parameter_name,"
            " parameter_value, parameter_type, is_default, is_output, is_modifiable_anytime)"
            " VALUES (?, ?, ?, ?, ?, ?, 'N', 'N', 'N')"))
        .bind(1, task.owner)
        .bind(2, task.id)
        .bind(3, task.name)
        .bind(4, parameter)
        .bind(5, value.isNull() ? QStringLiteral("UNUSED") : value.toString())
        .bind(6, numeric ? QStringLiteral("NUMBER") : QStringLiteral("STRING"))
        .step();
}

QString parameterValue(StatementContext &ctx, const Task &task, const QString &name)
{
    auto row = ctx.db().prepare(QStringLiteral(
        "SELECT parameter_value FROM demo_dba_advisor_parameters"
        " WHERE task_id = ? AND parameter_name = ?"));
    row.bind(1, task.id).bind(2, name);
    return row.step() ? row.textValue(0) : QString();
}

// The snapshot range an ADDM task analyses, from its parameters.
SnapshotRange taskRange(StatementContext &ctx, const Task &task)
{
    const QString begin = parameterValue(ctx, task, QStringLiteral("START_SNAPSHOT"));
    const QString end = parameterValue(ctx, task, QStringLiteral("END_SNAPSHOT"));
    const QString dbid = parameterValue(ctx, task, QStringLiteral("DB_ID"));
    const QString instance = parameterValue(ctx, task, QStringLiteral("INSTANCE"));
    const LocalInstance local = localInstance(ctx);
    try {
        return snapshotRange(ctx, dbid.isEmpty() || dbid == QLatin1String("UNUSED")
                                      ? local.dbid
                                      : dbid.toLongLong(),
                             instance.isEmpty() || instance == QLatin1String("UNUSED")
                                 ? local.number
                                 : instance.toLongLong(),
                             begin.toLongLong(), end.toLongLong());
    } catch (const OracleError &) {
        throw OracleError::make(13711, QStringLiteral("Some snapshots in the range [%1, %2] are "
                                                      "missing key statistics.")
                                           .arg(begin.isEmpty() ? QStringLiteral("UNUSED") : begin,
                                                end.isEmpty() ? QStringLiteral("UNUSED") : end));
    }
}

struct Finding
{
    QString name;
    QString type;
    double seconds = 0; // of database time
    QString message;
};

// What ADDM makes of a range: the statements that took the most time, the wait classes that
// weigh, hard parsing; or that nothing happened.
QVector<Finding> analyse(const RangeFigures &figures)
{
    const double dbTime = figures.dbTimeSeconds();
    QVector<Finding> findings;
    if (dbTime < 1) {
        findings.push_back({QStringLiteral("Normal, Successful Completion"),
                            QStringLiteral("INFORMATION"), 0,
                            QStringLiteral("There was no significant database activity to run "
                                           "the ADDM.")});
        return findings;
    }
    double topSql = 0;
    for (const SqlFigures &sql : figures.statements.mid(0, 3))
        topSql += sql.elapsedSeconds;
    if (topSql > 0)
        findings.push_back({QStringLiteral("Top SQL Statements"), QStringLiteral("PROBLEM"),
                            std::min(topSql, dbTime),
                            QStringLiteral("SQL statements consuming significant database time "
                                           "were found. These statements offer a good "
                                           "opportunity for performance improvement.")});
    QMap<QString, double> classes;
    for (const WaitFigures &wait : figures.waits)
        classes[wait.waitClass] += wait.seconds;
    for (auto it = classes.constBegin(); it != classes.constEnd(); ++it) {
        if (it.value() < dbTime * 0.02)
            continue;
        if (it.key() == QLatin1String("Application"))
            findings.push_back({QStringLiteral("Row Lock Waits"), QStringLiteral("PROBLEM"),
                                it.value(),
                                QStringLiteral("SQL statements were found waiting for row lock "
                                               "waits.")});
        else if (it.key() == QLatin1String("Commit"))
            findings.push_back({QStringLiteral("Commits and Rollbacks"), QStringLiteral("PROBLEM"),
                                it.value(),
                                QStringLiteral("Waits on event \"log file sync\" while performing "
                                               "COMMIT and ROLLBACK operations were consuming "
                                               "significant database time.")});
        else
            findings.push_back({it.key() + QStringLiteral(" Wait Class"), QStringLiteral("SYMPTOM"),
                                it.value(),
                                QStringLiteral("Wait class \"%1\" was consuming significant "
                                               "database time.")
                                    .arg(it.key())});
    }
    const double parses = figures.statistic(QStringLiteral("parse count (total)"));
    if (parses > 0 && figures.statistic(QStringLiteral("parse count (hard)")) > parses * 0.02)
        findings.push_back({QStringLiteral("Hard Parse Due to Literal Usage"),
                            QStringLiteral("PROBLEM"), dbTime * 0.033,
                            QStringLiteral("SQL statements were not shared due to the usage of "
                                           "literals. This resulted in additional hard parses "
                                           "which were consuming significant database time.")});
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding &a, const Finding &b) { return a.seconds > b.seconds; });
    return findings;
}

void executeTask(StatementContext &ctx, Task &task)
{
    if (task.advisor != QLatin1String("ADDM")) {
        updateTask(ctx, task,
                   QStringLiteral("status = 'COMPLETED', \"STATUS#\" = 3, execution_start = ?,"
                                  " execution_end = ?, pct_completion_time = 100"),
                   {nowJulian(), nowJulian()});
        return;
    }
    if (!diagnosticPackEnabled(ctx))
        throw OracleError::make(13717, QStringLiteral("Diagnostic Package License is needed for "
                                                      "using this feature."));
    const SnapshotRange range = taskRange(ctx, task);
    const QVector<Finding> findings = analyse(rangeFigures(ctx, range));
    const QString execution = QStringLiteral("EXEC_%1").arg(task.id);
    ctx.db()
        .prepare(QStringLiteral("DELETE FROM demo_dba_advisor_findings WHERE task_id = ?"))
        .bind(1, task.id)
        .step();
    int number = 0;
    int problems = 0;
    for (const Finding &finding : findings) {
        const bool problem = finding.type == QLatin1String("PROBLEM");
        problems += problem ? 1 : 0;
        ctx.db()
            .prepare(QStringLiteral(
                "INSERT INTO demo_dba_advisor_findings (owner, task_id, task_name,"
                " execution_name, finding_id, finding_name, type, type_id, parent, impact_type,"
                " impact, message, filtered, flags) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?,"
                " 'N', 0)"))
            .bind(1, task.owner)
            .bind(2, task.id)
            .bind(3, task.name)
            .bind(4, execution)
            .bind(5, ++number)
            .bind(6, finding.name)
            .bind(7, finding.type)
            .bind(8, problem ? 1 : finding.type == QLatin1String("SYMPTOM") ? 2 : 4)
            .bind(9, finding.seconds > 0 ? QVariant(QStringLiteral("Database Time")) : QVariant())
            .bind(10, finding.seconds > 0 ? QVariant(qint64(finding.seconds * 1000000))
                                          : QVariant())
            .bind(11, finding.message)
            .step();
    }
    const double now = nowJulian();
    updateTask(ctx, task,
               QStringLiteral("status = 'COMPLETED', execution_start = ?, execution_end = ?,"
                              " pct_completion_time = 100, recommendation_count = ?"),
               {now, now, problems});
    ctx.db()
        .prepare(QStringLiteral(
            "UPDATE demo_dba_advisor_tasks SET \"STATUS#\" = 3, last_modified = ?,"
            " last_execution = ?, execution_type = 'ANALYZE', \"EXECUTION_TYPE#\" = 1,"
            " description = coalesce(description, ?) WHERE task_id = ?"))
        .bind(1, now)
        .bind(2, execution)
        .bind(3, QStringLiteral("ADDM run: snapshots [%1, %2], instance %3, database id %4")
                     .arg(range.begin)
                     .arg(range.end)
                     .arg(range.instance)
                     .arg(range.dbid))
        .bind(4, task.id)
        .step();
    task.status = QStringLiteral("COMPLETED");
}

void deleteTask(StatementContext &ctx, const Task &task)
{
    for (const char *table : {"demo_dba_advisor_findings", "demo_dba_advisor_parameters",
                              "demo_dba_advisor_log", "demo_dba_advisor_tasks"}) {
        ctx.db()
            .prepare(QStringLiteral("DELETE FROM %1 WHERE task_id = ?").arg(QLatin1String(table)))
            .bind(1, task.id)
            .step();
    }
}

QString figure(double value, int decimals)
{
    QString text = QLocale::c().toString(value, 'f', decimals);
    // As the server prints numbers below one: ".14".
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text;
}

QString underline(const QString &text)
{
    return text + QLatin1Char('\n') + QString(text.size(), QLatin1Char('-')) + QLatin1Char('\n');
}

QString reportTime(double julian)
{
    return Format::formatDate(fromJulian(julian), QStringLiteral("DD-MON-RR HH.MI.SS AM"));
}

// The text report of a task, as get_task_report and get_report give it.
QString taskReport(StatementContext &ctx, const Task &task)
{
    QString text;
    const QString title = QStringLiteral("ADDM Report for Task '%1'").arg(task.name);
    text += QStringLiteral("          ") + title + QLatin1Char('\n') + QStringLiteral("          ") +
            QString(title.size(), QLatin1Char('-')) + QStringLiteral("\n\n");
    if (task.advisor != QLatin1String("ADDM") || task.status != QLatin1String("COMPLETED")) {
        text += QStringLiteral("The task is in state %1.\n").arg(task.status);
        if (!task.errorMessage.isEmpty())
            text += task.errorMessage + QLatin1Char('\n');
        return text;
    }
    const SnapshotRange range = taskRange(ctx, task);
    const RangeFigures figures = rangeFigures(ctx, range);
    const LocalInstance instance = localInstance(ctx);
    text += underline(QStringLiteral("Analysis Period"));
    text += QStringLiteral("AWR snapshot range from %1 to %2.\n").arg(range.begin).arg(range.end);
    text += QStringLiteral("Time period starts at %1\n").arg(reportTime(range.beginTime));
    text += QStringLiteral("Time period ends at %1\n\n").arg(reportTime(range.endTime));
    text += underline(QStringLiteral("Analysis Target"));
    text += QStringLiteral("Database '%1' with DB ID %2.\n").arg(instance.dbName).arg(range.dbid);
    text += QStringLiteral("Database version %1.\n").arg(instance.release);
    text += QStringLiteral("ADDM performed an analysis of instance %1, numbered %2 and hosted at "
                           "%3.\n\n")
                .arg(instance.instanceName)
                .arg(range.instance)
                .arg(instance.hostName);
    text += underline(QStringLiteral("Activity During the Analysis Period"));
    const double dbTime = figures.dbTimeSeconds();
    const double sessions = figures.elapsedSeconds > 0 ? dbTime / figures.elapsedSeconds : 0;
    text += QStringLiteral("Total database time was %1 seconds.\n").arg(figure(dbTime, 0));
    text += QStringLiteral("The average number of active sessions was %1.\n\n")
                .arg(figure(sessions, 2));

    struct Row
    {
        QString name;
        QString type;
        double impact;
        QString message;
    };
    QVector<Row> rows;
    auto found = ctx.db().prepare(QStringLiteral(
        "SELECT finding_name, type, coalesce(impact, 0) / 1000000.0, message"
        "  FROM demo_dba_advisor_findings WHERE task_id = ? ORDER BY finding_id"));
    found.bind(1, task.id);
    while (found.step())
        rows.push_back({found.textValue(0), found.textValue(1), found.doubleValue(2),
                        found.textValue(3)});

    text += underline(QStringLiteral("Summary of Findings"));
    text += QStringLiteral("   Description                         Active Sessions      "
                           "Recommendations\n"
                           "                                       Percent of Activity\n"
                           "   ----------------------------------  -------------------  "
                           "---------------\n");
    int number = 0;
    for (const Row &row : std::as_const(rows)) {
        const QString activity =
            dbTime > 0 ? figure(sessions * row.impact / dbTime, 2) + QStringLiteral(" | ") +
                             figure(row.impact * 100 / dbTime, 2)
                       : QString();
        text += QStringLiteral("%1  %2  %3  %4\n")
                    .arg(++number, -1)
                    .arg(row.name.left(34), -34)
                    .arg(activity, -19)
                    .arg(row.type == QLatin1String("PROBLEM") ? 1 : 0);
    }
    text += QLatin1Char('\n');
    text += QStringLiteral("          ") + QStringLiteral("Findings and Recommendations\n") +
            QStringLiteral("          ----------------------------\n\n");
    number = 0;
    for (const Row &row : std::as_const(rows)) {
        text += QStringLiteral("Finding %1: %2\n").arg(++number).arg(row.name);
        if (dbTime > 0 && row.impact > 0)
            text += QStringLiteral("Impact is %1 active sessions, %2% of total activity.\n")
                        .arg(figure(sessions * row.impact / dbTime, 2),
                             figure(row.impact * 100 / dbTime, 2));
        text += QString(60, QLatin1Char('-')) + QLatin1Char('\n');
        text += row.message + QStringLiteral("\n\n");
    }
    return text;
}

void setArgument(QVariantList &args, int index, const QVariant &value)
{
    while (args.size() <= index)
        args << QVariant();
    args[index] = value;
}

} // namespace

void installAdvisorTasks()
{
    const QString release10 = QStringLiteral("10.1");
    const QString release11 = QStringLiteral("11.1");
    const QStringList taskNameOnly = {QStringLiteral("TASK_NAME")};
    registerProcedure(
        QStringLiteral("DBMS_ADVISOR.CREATE_TASK"),
        {QStringLiteral("ADVISOR_NAME"), QStringLiteral("TASK_ID"), QStringLiteral("TASK_NAME"),
         QStringLiteral("TASK_DESC"), QStringLiteral("TEMPLATE"), QStringLiteral("IS_TEMPLATE"),
         QStringLiteral("HOW_CREATED")},
        3, release10,
        [](StatementContext &ctx, QVariantList &args) {
            const Task task = createTask(ctx, args.value(0).toString(), taskName(args.value(2)),
                                         args.value(3).toString());
            setArgument(args, 1, task.id);
            setArgument(args, 2, task.name);
        },
        {1, 2});
    registerProcedure(
        QStringLiteral("DBMS_ADVISOR.SET_TASK_PARAMETER"),
        {QStringLiteral("TASK_NAME"), QStringLiteral("PARAMETER"), QStringLiteral("VALUE")}, 3,
        release10, [](StatementContext &ctx, QVariantList &args) {
            setParameter(ctx, requireTask(ctx, args.value(0)), args.value(1).toString(),
                         args.value(2));
        });
    registerProcedure(QStringLiteral("DBMS_ADVISOR.EXECUTE_TASK"), taskNameOnly, 1, release10,
                      [](StatementContext &ctx, QVariantList &args) {
                          Task task = requireTask(ctx, args.value(0));
                          executeTask(ctx, task);
                      });
    registerProcedure(QStringLiteral("DBMS_ADVISOR.DELETE_TASK"), taskNameOnly, 1, release10,
                      [](StatementContext &ctx, QVariantList &args) {
                          deleteTask(ctx, requireTask(ctx, args.value(0)));
                      });
    registerFunction(
        QStringLiteral("DBMS_ADVISOR.GET_TASK_REPORT"),
        {QStringLiteral("TASK_NAME"), QStringLiteral("TYPE"), QStringLiteral("LEVEL"),
         QStringLiteral("SECTION"), QStringLiteral("OWNER_NAME")},
        1, release10, SqlType::Text, [](StatementContext &ctx, const QVariantList &args) {
            return QVariant(taskReport(ctx, requireTask(ctx, args.value(0), args.value(4))));
        });

    registerProcedure(
        QStringLiteral("DBMS_ADDM.ANALYZE_DB"),
        {QStringLiteral("TASK_NAME"), QStringLiteral("BEGIN_SNAPSHOT"),
         QStringLiteral("END_SNAPSHOT"), QStringLiteral("DB_ID")},
        3, release11,
        [](StatementContext &ctx, QVariantList &args) {
            Task task = createTask(ctx, QStringLiteral("ADDM"), taskName(args.value(0)), QString());
            setParameter(ctx, task, QStringLiteral("START_SNAPSHOT"), args.value(1));
            setParameter(ctx, task, QStringLiteral("END_SNAPSHOT"), args.value(2));
            if (!args.value(3).isNull())
                setParameter(ctx, task, QStringLiteral("DB_ID"), args.value(3));
            executeTask(ctx, task);
            setArgument(args, 0, task.name);
        },
        {0});
    registerFunction(QStringLiteral("DBMS_ADDM.GET_REPORT"), taskNameOnly, 1, release11,
                     SqlType::Text, [](StatementContext &ctx, const QVariantList &args) {
                         return QVariant(taskReport(ctx, requireTask(ctx, args.value(0))));
                     });
    registerProcedure(QStringLiteral("DBMS_ADDM.DELETE"), taskNameOnly, 1, release11,
                      [](StatementContext &ctx, QVariantList &args) {
                          deleteTask(ctx, requireTask(ctx, args.value(0)));
                      });
}

} // namespace Oracle::Demo
