#include "MemoryModel.h"

#include "Engine.h"
#include "OracleErrors.h"
#include "local/SqliteDb.h"

#include <QFile>

namespace Oracle::Demo {

namespace {

const qint64 megabyte = 1024 * 1024;
// The buffer cache never gives up its last four granules.
const int cacheMinimumGranules = 4;

const QString bufferCache = QStringLiteral("DEFAULT buffer cache");
const QString sharedPool = QStringLiteral("shared pool");

struct Component
{
    QString name;
    qint64 current = 0;
    qint64 userSpecified = 0;
    bool exists = false;
};

OracleError invalid(int code, const QStringList &args = {})
{
    return oraErrorStack({oraError(2097), oraError(code, args)});
}

qint64 parameterBytes(StatementContext &ctx, const char *name)
{
    auto query = ctx.db().prepare(QStringLiteral(
        "SELECT CAST(value AS INTEGER) FROM \"demo_v$parameter\" WHERE name = ?"));
    query.bind(1, QString::fromLatin1(name));
    return query.step() ? query.intValue(0) : 0;
}

qint64 granule(StatementContext &ctx)
{
    auto query = ctx.db().prepare(
        QStringLiteral("SELECT bytes FROM \"demo_v$sgainfo\" WHERE name = 'Granule Size'"));
    return query.step() && query.intValue(0) > 0 ? query.intValue(0) : 16 * megabyte;
}

Component component(StatementContext &ctx, const QString &name)
{
    auto query = ctx.db().prepare(
        QStringLiteral("SELECT current_size, coalesce(user_specified_size, 0) "
                       "FROM \"demo_v$sga_dynamic_components\" WHERE component = ?"));
    query.bind(1, name);
    Component c;
    c.name = name;
    if (query.step()) {
        c.exists = true;
        c.current = query.intValue(0);
        c.userSpecified = query.intValue(1);
    }
    return c;
}

qint64 componentsTotal(StatementContext &ctx)
{
    auto query = ctx.db().prepare(QStringLiteral(
        "SELECT coalesce(sum(current_size), 0) FROM \"demo_v$sga_dynamic_components\""));
    query.step();
    return query.intValue(0);
}

// What a pool holds besides its free memory, rounded up to whole granules.
qint64 poolInUse(StatementContext &ctx, const QString &pool, qint64 granuleBytes)
{
    auto query = ctx.db().prepare(
        QStringLiteral("SELECT coalesce(sum(bytes), 0) FROM \"demo_v$sgastat\" "
                       "WHERE pool = ? AND name <> 'free memory'"));
    query.bind(1, pool);
    query.step();
    return (query.intValue(0) + granuleBytes - 1) / granuleBytes * granuleBytes;
}

// The least a component can shrink to: what the administrator asked as its minimum and, for
// a pool, what it holds; the buffer cache keeps a few granules.
qint64 floorOf(StatementContext &ctx, const Component &c, qint64 granuleBytes)
{
    const qint64 held = c.name == bufferCache ? cacheMinimumGranules * granuleBytes
                                              : poolInUse(ctx, c.name, granuleBytes);
    return qMax(c.userSpecified, held);
}

void setUserSpecified(StatementContext &ctx, const Component &c, qint64 bytes)
{
    ctx.db()
        .prepare(QStringLiteral("UPDATE \"demo_v$sga_dynamic_components\" "
                                "SET user_specified_size = ? WHERE component = ?"))
        .bind(1, bytes)
        .bind(2, c.name)
        .step();
}

// Moves a component to a new size and writes the operation to v$sga_resize_ops.
void resize(StatementContext &ctx, const Component &c, qint64 size, const QString &mode,
            const QString &parameter)
{
    if (size == c.current)
        return;
    const QString type = size > c.current ? QStringLiteral("GROW") : QStringLiteral("SHRINK");
    Local::SqliteDb &db = ctx.db();
    db.prepare(QStringLiteral(
                   "UPDATE \"demo_v$sga_dynamic_components\" SET current_size = ?, "
                   "min_size = min(min_size, ?), max_size = max(max_size, ?), "
                   "oper_count = oper_count + 1, last_oper_type = ?, last_oper_mode = ?, "
                   "last_oper_time = julianday('now', 'localtime') WHERE component = ?"))
        .bind(1, size)
        .bind(2, size)
        .bind(3, size)
        .bind(4, type)
        .bind(5, mode)
        .bind(6, c.name)
        .step();
    db.prepare(QStringLiteral(
                   "INSERT INTO \"demo_v$sga_resize_ops\" (component, oper_type, oper_mode, "
                   "parameter, initial_size, target_size, final_size, status, start_time, "
                   "end_time, con_id) VALUES (?, ?, ?, ?, ?, ?, ?, 'COMPLETE', "
                   "julianday('now', 'localtime'), julianday('now', 'localtime'), 0)"))
        .bind(1, c.name)
        .bind(2, type)
        .bind(3, mode)
        .bind(4, parameter)
        .bind(5, c.current)
        .bind(6, size)
        .bind(7, size)
        .step();
}

const QString immediate = QStringLiteral("IMMEDIATE");
const QString manual = QStringLiteral("MANUAL");

void resizeTarget(StatementContext &ctx, qint64 target)
{
    if (target > parameterBytes(ctx, "sga_max_size"))
        throw invalid(823);
    if (target == 0)
        return; // the components keep their sizes, now managed by hand
    const qint64 granuleBytes = granule(ctx);
    // The first granule holds the fixed SGA and the redo buffers.
    const qint64 delta = target - (granuleBytes + componentsTotal(ctx));
    const Component cache = component(ctx, bufferCache);
    if (!cache.exists || delta == 0)
        return;
    if (cache.current + delta < floorOf(ctx, cache, granuleBytes))
        throw invalid(827);
    resize(ctx, cache, cache.current + delta, immediate, QStringLiteral("db_cache_size"));
}

// The memory a growing component takes: the SGA's free memory when sizes are set by hand,
// else what the donor (the buffer cache, or the shared pool for the cache) can give up.
void resizeComponent(StatementContext &ctx, const QString &parameter, const Component &c,
                     qint64 bytes)
{
    const qint64 granuleBytes = granule(ctx);
    const bool automatic = parameterBytes(ctx, "sga_target") > 0;
    const bool isCache = c.name == bufferCache;
    const int shortOfMemory = isCache ? 384 : 4033;
    setUserSpecified(ctx, c, bytes);
    if (automatic) {
        // The value is the component's minimum; below its size it changes nothing now.
        if (bytes <= c.current)
            return;
        const Component donor = component(ctx, isCache ? sharedPool : bufferCache);
        const qint64 need = bytes - c.current;
        if (!donor.exists || donor.current - need < floorOf(ctx, donor, granuleBytes))
            throw invalid(shortOfMemory);
        resize(ctx, donor, donor.current - need, immediate, parameter);
        resize(ctx, c, bytes, manual, parameter);
        return;
    }
    if (bytes > c.current) {
        const qint64 free =
            parameterBytes(ctx, "sga_max_size") - granuleBytes - componentsTotal(ctx);
        if (bytes - c.current > free)
            throw invalid(shortOfMemory);
    } else if (!isCache && bytes < poolInUse(ctx, c.name, granuleBytes)) {
        throw invalid(4034);
    } else if (isCache && bytes < cacheMinimumGranules * granuleBytes) {
        throw invalid(384);
    }
    resize(ctx, c, bytes, manual, parameter);
}

struct Sizing
{
    const char *parameter;
    const char *component;
};

const Sizing sizings[] = {
    {"db_cache_size", "DEFAULT buffer cache"}, {"shared_pool_size", "shared pool"},
    {"large_pool_size", "large pool"},         {"java_pool_size", "java pool"},
    {"streams_pool_size", "streams pool"},
};

} // namespace

bool isMemoryParameter(const QString &name)
{
    if (name == QLatin1String("sga_target") || name == QLatin1String("pga_aggregate_target"))
        return true;
    for (const Sizing &s : sizings) {
        if (name == QLatin1String(s.parameter))
            return true;
    }
    return false;
}

void resizeMemory(StatementContext &ctx, const QString &name, qint64 bytes)
{
    if (name == QLatin1String("pga_aggregate_target")) {
        // 0 hands the work areas back to the *_area_size parameters.
        const qint64 maximum = 4096LL * 1024 * megabyte - 1;
        if (bytes != 0 && (bytes < 10 * megabyte || bytes > maximum))
            throw invalid(93, {name, QStringLiteral("10M"), QStringLiteral("4096G-1")});
        return;
    }
    if (name == QLatin1String("sga_target")) {
        resizeTarget(ctx, bytes);
        return;
    }
    for (const Sizing &s : sizings) {
        if (name != QLatin1String(s.parameter))
            continue;
        const Component c = component(ctx, QString::fromLatin1(s.component));
        if (c.exists)
            resizeComponent(ctx, name, c, bytes);
    }
}

void refreshMemoryViews(StatementContext &ctx)
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/demo/seed/41_memory_derived.sql"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The demo instance's memory script is missing");
        return QString::fromUtf8(file.readAll());
    }();
    ctx.db().exec(script);
}

} // namespace Oracle::Demo
