#include "Dictionary.h"
#include "Engine.h"
#include "SessionContext.h"
#include "local/SqliteDb.h"

namespace Oracle::Demo {

namespace {

// Longer values are cut, not refused; 12c widened module and action to 64 bytes.
QString cut(const QVariant &value, int width)
{
    const QString text = value.toString();
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= width)
        return text;
    QString result = text;
    while (result.toUtf8().size() > width)
        result.chop(1);
    return result;
}

qint64 nameHash(const QString &text)
{
    return text.isEmpty() ? 0 : static_cast<qint64>(qHash(text) & 0x7FFFFFFF);
}

void updateSession(StatementContext &ctx, const QString &assignments, const QVariantList &values)
{
    auto statement = ctx.db().prepare(
        QStringLiteral("UPDATE \"demo_v$session\" SET %1 WHERE sid = ?").arg(assignments));
    int index = 1;
    for (const QVariant &value : values)
        statement.bind(index++, value.toString().isEmpty() ? QVariant() : value);
    statement.bind(index, ctx.session().sid).step();
}

int moduleWidth(StatementContext &ctx)
{
    return compareReleases(ctx.release(), QStringLiteral("12.1")) >= 0 ? 64 : 48;
}

int actionWidth(StatementContext &ctx)
{
    return compareReleases(ctx.release(), QStringLiteral("12.1")) >= 0 ? 64 : 32;
}

void setModule(StatementContext &ctx, const QVariant &module, const QVariant &action)
{
    SessionContext &session = ctx.session();
    session.module = cut(module, moduleWidth(ctx));
    session.action = cut(action, actionWidth(ctx));
    updateSession(
        ctx, QStringLiteral("module = ?, module_hash = ?, action = ?, action_hash = ?"),
        {session.module, nameHash(session.module), session.action, nameHash(session.action)});
}

} // namespace

void installApplicationInfo()
{
    registerRoutine({QStringLiteral("DBMS_APPLICATION_INFO.SET_CLIENT_INFO"),
                     {QStringLiteral("CLIENT_INFO")},
                     1,
                     [](StatementContext &ctx, const QVariantList &args) {
                         ctx.session().clientInfo = cut(args.value(0), 64);
                         updateSession(ctx, QStringLiteral("client_info = ?"),
                                       {ctx.session().clientInfo});
                     },
                     {},
                     SqlType::Unknown,
                     QString(),
                     false});
    registerRoutine({QStringLiteral("DBMS_APPLICATION_INFO.SET_MODULE"),
                     {QStringLiteral("MODULE_NAME"), QStringLiteral("ACTION_NAME")},
                     2,
                     [](StatementContext &ctx, const QVariantList &args) {
                         setModule(ctx, args.value(0), args.value(1));
                     },
                     {},
                     SqlType::Unknown,
                     QString(),
                     false});
    registerRoutine({QStringLiteral("DBMS_APPLICATION_INFO.SET_ACTION"),
                     {QStringLiteral("ACTION_NAME")},
                     1,
                     [](StatementContext &ctx, const QVariantList &args) {
                         setModule(ctx, ctx.session().module, args.value(0));
                     },
                     {},
                     SqlType::Unknown,
                     QString(),
                     false});
    // OUT parameters cannot travel back through a call; reading is a no-op here.
    registerRoutine({QStringLiteral("DBMS_APPLICATION_INFO.READ_CLIENT_INFO"),
                     {QStringLiteral("CLIENT_INFO")},
                     1,
                     [](StatementContext &, const QVariantList &) {},
                     {},
                     SqlType::Unknown,
                     QString(),
                     false});
    registerRoutine({QStringLiteral("DBMS_APPLICATION_INFO.READ_MODULE"),
                     {QStringLiteral("MODULE_NAME"), QStringLiteral("ACTION_NAME")},
                     2,
                     [](StatementContext &, const QVariantList &) {},
                     {},
                     SqlType::Unknown,
                     QString(),
                     false});
}

} // namespace Oracle::Demo
