#include "DemoSession.h"
#include "Engine.h"
#include "OracleErrors.h"
#include "OracleFormat.h"
#include "PlsqlBlock.h"
#include "SqlFunctions.h"
#include "local/SqliteDb.h"

#include <cmath>

// The job queue package (dbms_job). Every call acts only on the caller's own jobs, as on a
// real server; a job's run executes its PL/SQL in the caller's session.
namespace Oracle::Demo {

namespace {

// After this many failed runs in a row the job queue gives a job up (marks it broken).
constexpr int failuresBeforeBroken = 16;
// NEXT_DATE of a broken job.
double brokenNextDate()
{
    return toJulian(QDateTime(QDate(4000, 1, 1), QTime(0, 0)));
}

OracleError notAJob(const QVariant &job)
{
    return OracleError::make(23421, QStringLiteral("job number %1 is not a job in the job queue")
                                        .arg(job.toString()));
}

bool flag(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

DemoSession &demoSession(StatementContext &ctx)
{
    return dynamic_cast<DemoSession &>(ctx);
}

QString timeOfDay(double julian)
{
    return fromJulian(julian).time().toString(QStringLiteral("HH:mm:ss"));
}

// A DATE argument as a Julian day; NULL stays empty. A text is read in the session's date
// format, as Oracle converts it.
std::optional<double> dateArgument(StatementContext &ctx, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::QDateTime)
        return toJulian(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return toJulian(QDateTime(value.toDate(), QTime(0, 0)));
    if (value.typeId() == QMetaType::QString)
        return toJulian(Format::parseDate(value.toString(), ctx.session().nlsDateFormat));
    throw oraError(932, {QStringLiteral("DATE"), QStringLiteral("NUMBER")});
}

bool isNullInterval(const QString &interval)
{
    const QString text = interval.trimmed();
    return text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
}

// The date an interval formula gives now; empty for a job that runs once. A formula that is no
// date expression fails as its query would.
std::optional<double> intervalDate(StatementContext &ctx, const QString &interval)
{
    if (isNullInterval(interval))
        return std::nullopt;
    const ResultSet result = demoSession(ctx).query(QStringLiteral("SELECT ") + interval +
                                                    QStringLiteral(" FROM dual"));
    if (result.columns.size() != 1 || result.rows.isEmpty())
        throw oraError(932, {QStringLiteral("DATE"), QStringLiteral("NUMBER")});
    const QVariant value = result.rows[0][0];
    if (!value.isValid())
        return std::nullopt;
    if (result.columns[0].type != ColumnType::DateTime)
        throw oraError(932, {QStringLiteral("DATE"), QStringLiteral("NUMBER")});
    return toJulian(value.toDateTime());
}

// The interval as a job keeps it: checked by evaluating it once.
QString checkedInterval(StatementContext &ctx, const QVariant &value)
{
    const QString interval = value.isValid() ? value.toString() : QStringLiteral("null");
    const std::optional<double> next = intervalDate(ctx, interval);
    if (next && *next < ctx.session().statementTime)
        throw OracleError::make(23420,
                                QStringLiteral("interval must evaluate to a time in the future"));
    return interval;
}

// The PL/SQL of a job, parsed as the job queue will run it.
QString checkedWhat(StatementContext &ctx, const QVariant &value)
{
    const QString what = value.toString();
    if (what.trimmed().isEmpty())
        throw OracleError::make(
            23319, QStringLiteral("parameter value \"\" is not appropriate"));
    checkPlsqlBlock(demoSession(ctx), QStringLiteral("BEGIN ") + what + QStringLiteral(" END;"));
    return what;
}

struct Job
{
    qint64 number = 0;
    QString what;
    QString interval;
    double nextDate = 0;
    qint64 failures = 0;
};

// The caller's job of that number; another user's job is not one the caller may name.
Job ownJob(StatementContext &ctx, const QVariant &number)
{
    bool ok = false;
    const qint64 job = number.toString().trimmed().toLongLong(&ok);
    auto row = ctx.db().prepare(QStringLiteral(
        "SELECT what, interval, next_date, coalesce(failures, 0) FROM demo_dba_jobs "
        "WHERE job = ? AND log_user = ?"));
    row.bind(1, job).bind(2, ctx.session().userName);
    if (!ok || !row.step())
        throw notAJob(number);
    return {job, row.textValue(0), row.textValue(1), row.doubleValue(2), row.intValue(3)};
}

void setColumn(StatementContext &ctx, qint64 job, const char *column, const QVariant &value)
{
    ctx.db()
        .prepare(QStringLiteral("UPDATE demo_dba_jobs SET %1 = ? WHERE job = ?")
                     .arg(QLatin1String(column)))
        .bind(1, value)
        .bind(2, job)
        .step();
}

void setNextDate(StatementContext &ctx, qint64 job, double next)
{
    setColumn(ctx, job, "next_date", next);
    setColumn(ctx, job, "next_sec", timeOfDay(next));
}

QString nlsEnvironment(const SessionContext &session)
{
    auto quoted = [](const QString &text) {
        return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    };
    return QStringLiteral("NLS_LANGUAGE='AMERICAN' NLS_TERRITORY='AMERICA' NLS_CURRENCY='$' "
                          "NLS_ISO_CURRENCY='AMERICA' NLS_NUMERIC_CHARACTERS='.,' "
                          "NLS_DATE_FORMAT=") +
           quoted(session.nlsDateFormat) +
           QStringLiteral(" NLS_DATE_LANGUAGE='AMERICAN' NLS_SORT='BINARY'");
}

void submit(StatementContext &ctx, QVariantList &args)
{
    args.resize(qMax(args.size(), 4));
    const QString what = args.size() > 4 && flag(args[4]) ? args[1].toString()
                                                            : checkedWhat(ctx, args[1]);
    const double next = dateArgument(ctx, args[2]).value_or(ctx.session().statementTime);
    const QString interval = checkedInterval(ctx, args[3]);
    auto number = ctx.db().prepare(
        QStringLiteral("SELECT max(coalesce(max(job), 0), coalesce((SELECT last_number FROM "
                       "demo_x_jobseq), 0)) + 1 FROM demo_dba_jobs"));
    number.step();
    const qint64 job = number.intValue(0);
    ctx.db().prepare(QStringLiteral("UPDATE demo_x_jobseq SET last_number = ?")).bind(1, job).step();
    const QString user = ctx.session().userName;
    ctx.db()
        .prepare(QStringLiteral(
            "INSERT INTO demo_dba_jobs (job, log_user, priv_user, schema_user, next_date, "
            "next_sec, total_time, broken, interval, failures, what, nls_env, misc_env, "
            "instance) VALUES (?, ?, ?, ?, ?, ?, 0, 'N', ?, 0, ?, ?, '0102000200000000', 0)"))
        .bind(1, job)
        .bind(2, user)
        .bind(3, user)
        .bind(4, ctx.session().currentSchema.isEmpty() ? user : ctx.session().currentSchema)
        .bind(5, next)
        .bind(6, timeOfDay(next))
        .bind(7, interval)
        .bind(8, what)
        .bind(9, nlsEnvironment(ctx.session()))
        .step();
    args[0] = job;
}

// Runs the job's PL/SQL now. Success clears its failures and sets the next date from the
// interval (a job without one is done and leaves the queue); a failure is counted and the
// job is retried after 1, 2, 4 ... minutes, until the sixteenth failure breaks it.
void run(StatementContext &ctx, QVariantList &args)
{
    const Job job = ownJob(ctx, args.value(0));
    DemoSession &session = demoSession(ctx);
    const double start = ctx.session().statementTime;
    const std::optional<double> next = intervalDate(ctx, job.interval);
    const QString block = QStringLiteral("DECLARE job BINARY_INTEGER := :job; next_date DATE := "
                                         ":next_date; broken BOOLEAN := FALSE; BEGIN ") +
                          job.what + QStringLiteral(" END;");
    std::optional<OracleError> failure;
    const bool autoCommit = session.autoCommit();
    session.setAutoCommit(false);
    ctx.db().exec(QStringLiteral("SAVEPOINT demo_job_run"));
    try {
        BindList binds{{QStringLiteral("job"), job.number},
                       {QStringLiteral("next_date"), fromJulian(job.nextDate)}};
        runPlsqlBlock(session, block, binds);
        ctx.db().exec(QStringLiteral("RELEASE demo_job_run"));
    } catch (const OracleError &error) {
        ctx.db().exec(QStringLiteral("ROLLBACK TO demo_job_run"));
        ctx.db().exec(QStringLiteral("RELEASE demo_job_run"));
        failure = error;
    }
    session.setAutoCommit(autoCommit);

    const double end = nowJulian();
    ctx.db()
        .prepare(QStringLiteral("UPDATE demo_dba_jobs SET total_time = coalesce(total_time, 0) "
                                "+ ? WHERE job = ?"))
        .bind(1, qMax<qint64>(0, std::llround((end - start) * 86400)))
        .bind(2, job.number)
        .step();
    if (!failure) {
        if (!next) {
            ctx.db().prepare(QStringLiteral("DELETE FROM demo_dba_jobs WHERE job = ?"))
                .bind(1, job.number)
                .step();
            return;
        }
        setColumn(ctx, job.number, "failures", 0);
        setColumn(ctx, job.number, "broken", QStringLiteral("N"));
        setColumn(ctx, job.number, "last_date", start);
        setColumn(ctx, job.number, "last_sec", timeOfDay(start));
        setNextDate(ctx, job.number, *next);
        return;
    }
    const qint64 failures = job.failures + 1;
    setColumn(ctx, job.number, "failures", failures);
    if (failures >= failuresBeforeBroken) {
        setColumn(ctx, job.number, "broken", QStringLiteral("Y"));
        setNextDate(ctx, job.number, brokenNextDate());
    } else {
        const double retry = end + std::pow(2.0, double(failures - 1)) / 1440.0;
        setNextDate(ctx, job.number, next ? qMin(retry, *next) : retry);
    }
    throw CommittedFailure{oraErrorStack(
        {OracleError::make(12011, QStringLiteral("execution of 1 jobs failed")), *failure})};
}

// Like DML, job queue changes wait for COMMIT.
void procedure(const char *name, const QStringList &parameters, int required,
               const ProcedureHandler &handler, const QVector<int> &outParameters = {})
{
    registerProcedure(QLatin1String(name), parameters, required, QString(), handler,
                      outParameters, true);
}

} // namespace

void installJobQueue()
{
    const QString job = QStringLiteral("JOB");
    const QString what = QStringLiteral("WHAT");
    const QString nextDate = QStringLiteral("NEXT_DATE");
    const QString interval = QStringLiteral("INTERVAL");
    procedure("DBMS_JOB.SUBMIT",
              {job, what, nextDate, interval, QStringLiteral("NO_PARSE"),
               QStringLiteral("INSTANCE"), QStringLiteral("FORCE")},
              2, submit, {0});
    procedure("DBMS_JOB.REMOVE", {job}, 1, [](StatementContext &ctx, QVariantList &args) {
        const Job found = ownJob(ctx, args.value(0));
        ctx.db().prepare(QStringLiteral("DELETE FROM demo_dba_jobs WHERE job = ?"))
            .bind(1, found.number)
            .step();
    });
    procedure("DBMS_JOB.BROKEN", {job, QStringLiteral("BROKEN"), nextDate}, 2,
              [](StatementContext &ctx, QVariantList &args) {
                  const Job found = ownJob(ctx, args.value(0));
                  const bool broken = flag(args.value(1));
                  setColumn(ctx, found.number, "broken",
                            broken ? QStringLiteral("Y") : QStringLiteral("N"));
                  setNextDate(ctx, found.number,
                              broken ? brokenNextDate()
                                     : dateArgument(ctx, args.value(2))
                                           .value_or(ctx.session().statementTime));
              });
    procedure("DBMS_JOB.CHANGE",
              {job, what, nextDate, interval, QStringLiteral("INSTANCE"), QStringLiteral("FORCE")},
              4, [](StatementContext &ctx, QVariantList &args) {
                  const Job found = ownJob(ctx, args.value(0));
                  // NULL leaves a value as it is.
                  if (args.value(1).isValid())
                      setColumn(ctx, found.number, "what", checkedWhat(ctx, args[1]));
                  if (const std::optional<double> next = dateArgument(ctx, args.value(2)))
                      setNextDate(ctx, found.number, *next);
                  if (args.value(3).isValid())
                      setColumn(ctx, found.number, "interval", checkedInterval(ctx, args[3]));
              });
    procedure("DBMS_JOB.WHAT", {job, what}, 2, [](StatementContext &ctx, QVariantList &args) {
        const Job found = ownJob(ctx, args.value(0));
        setColumn(ctx, found.number, "what", checkedWhat(ctx, args.value(1)));
    });
    procedure("DBMS_JOB.NEXT_DATE", {job, nextDate}, 2,
              [](StatementContext &ctx, QVariantList &args) {
                  const Job found = ownJob(ctx, args.value(0));
                  const std::optional<double> next = dateArgument(ctx, args.value(1));
                  if (!next)
                      throw OracleError::make(
                          23319, QStringLiteral("parameter value \"\" is not appropriate"));
                  setNextDate(ctx, found.number, *next);
              });
    procedure("DBMS_JOB.INTERVAL", {job, interval}, 2,
              [](StatementContext &ctx, QVariantList &args) {
                  const Job found = ownJob(ctx, args.value(0));
                  setColumn(ctx, found.number, "interval", checkedInterval(ctx, args.value(1)));
              });
    procedure("DBMS_JOB.RUN", {job, QStringLiteral("FORCE")}, 1, run);
}

} // namespace Oracle::Demo
