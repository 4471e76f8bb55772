#include "Dictionary.h"
#include "Engine.h"
#include "OracleErrors.h"
#include "SessionContext.h"
#include "local/SqliteDb.h"

// SQL tracing of other sessions: dbms_monitor (release 10 and later) and the older
// dbms_system calls. The state shows in v$session's SQL_TRACE columns where the release has them.
namespace Oracle::Demo {

namespace {

constexpr int sqlTraceEvent = 10046;

bool flag(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString().trimmed().compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
    return value.toBool();
}

QString flagText(bool on)
{
    return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

struct TraceState
{
    bool enabled = false;
    bool waits = false;
    bool binds = false;
    QString planStats = QStringLiteral("FIRST_EXEC");
};

// The session that a SID and serial number name; a missing serial number matches any.
// Without a SID the call is about the caller's own session.
qint64 targetSid(StatementContext &ctx, const QVariant &sid, const QVariant &serial)
{
    if (sid.isNull() || sid.toString().isEmpty())
        return ctx.session().sid;
    bool sidOk = false;
    const qint64 wanted = sid.toString().trimmed().toLongLong(&sidOk);
    const bool anySerial = serial.isNull() || serial.toString().isEmpty();
    auto row = ctx.db().prepare(
        anySerial ? QStringLiteral("SELECT sid FROM \"demo_v$session\" WHERE sid = ?")
                  : QStringLiteral(
                        "SELECT sid FROM \"demo_v$session\" WHERE sid = ? AND \"SERIAL#\" = ?"));
    row.bind(1, wanted);
    if (!anySerial)
        row.bind(2, serial.toString().trimmed().toLongLong());
    if (!sidOk || !row.step())
        throw oraError(30);
    return wanted;
}

void storeTrace(StatementContext &ctx, qint64 sid, const TraceState &state)
{
    ctx.db()
        .prepare(QStringLiteral("UPDATE \"demo_v$session\" SET sql_trace = ?, sql_trace_waits = ?, "
                                "sql_trace_binds = ?, sql_trace_plan_stats = ? WHERE sid = ?"))
        .bind(1, state.enabled ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"))
        .bind(2, flagText(state.enabled && state.waits))
        .bind(3, flagText(state.enabled && state.binds))
        .bind(4, state.planStats)
        .bind(5, sid)
        .step();
}

TraceState levelState(qint64 level)
{
    TraceState state;
    state.enabled = level > 0;
    state.binds = (level & 4) != 0;
    state.waits = (level & 8) != 0;
    return state;
}

} // namespace

void installSessionTracing()
{
    registerProcedure(QStringLiteral("DBMS_MONITOR.SESSION_TRACE_ENABLE"),
              {QStringLiteral("SESSION_ID"), QStringLiteral("SERIAL_NUM"), QStringLiteral("WAITS"),
               QStringLiteral("BINDS"), QStringLiteral("PLAN_STAT")},
              0, QStringLiteral("10.1"), [](StatementContext &ctx, const QVariantList &args) {
                  TraceState state;
                  state.enabled = true;
                  state.waits = args.size() > 2 && !args[2].isNull() ? flag(args[2]) : true;
                  state.binds = args.size() > 3 && !args[3].isNull() && flag(args[3]);
                  const QString plan = args.value(4).toString().trimmed().toUpper();
                  if (!plan.isEmpty()) {
                      if (plan != QLatin1String("NEVER") &&
                          plan != QLatin1String("FIRST_EXECUTION") &&
                          plan != QLatin1String("ALL_EXECUTIONS"))
                          throw oraError(6502);
                      state.planStats =
                          plan == QLatin1String("FIRST_EXECUTION")  ? QStringLiteral("FIRST_EXEC")
                          : plan == QLatin1String("ALL_EXECUTIONS") ? QStringLiteral("ALL_EXEC")
                                                                    : plan;
                  }
                  storeTrace(ctx, targetSid(ctx, args.value(0), args.value(1)), state);
              });
    registerProcedure(QStringLiteral("DBMS_MONITOR.SESSION_TRACE_DISABLE"),
              {QStringLiteral("SESSION_ID"), QStringLiteral("SERIAL_NUM")}, 0,
              QStringLiteral("10.1"), [](StatementContext &ctx, const QVariantList &args) {
                  storeTrace(ctx, targetSid(ctx, args.value(0), args.value(1)), TraceState());
              });
    registerProcedure(QStringLiteral("DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION"),
              {QStringLiteral("SID"), QStringLiteral("SERIAL#"), QStringLiteral("SQL_TRACE")}, 3,
              QString(), [](StatementContext &ctx, const QVariantList &args) {
                  TraceState state;
                  state.enabled = flag(args.value(2));
                  storeTrace(ctx, targetSid(ctx, args.value(0), args.value(1)), state);
              });
    // Event 10046 is SQL trace; its level adds binds (4) and waits (8). Other events are
    // accepted and change nothing the instance shows.
    registerProcedure(QStringLiteral("DBMS_SYSTEM.SET_EV"),
              {QStringLiteral("SI"), QStringLiteral("SE"), QStringLiteral("EV"),
               QStringLiteral("LE"), QStringLiteral("NM")},
              5, QString(), [](StatementContext &ctx, const QVariantList &args) {
                  const qint64 sid = targetSid(ctx, args.value(0), args.value(1));
                  if (args.value(2).toString().trimmed().toLongLong() == sqlTraceEvent)
                      storeTrace(ctx, sid, levelState(args.value(3).toString().toLongLong()));
              });
}

} // namespace Oracle::Demo
