/*
 * Parses and carries out ALTER SYSTEM statements against dictionary tables held in a local SQLite
 * database. alterSystem reads tokens through a Cursor and hands KILL or DISCONNECT SESSION to
 * killSession. For SET and RESET it first parses every parameter clause into a Setting, then
 * applies each one in order through applySet or applyReset. Applying a setting settles its scope
 * and modifiability, normalizes the value, and writes the memory rows through setMemoryValue and
 * the spfile rows through writeSpfile. setSessionParameter reuses the same lookup and
 * normalization to store a value for the current session alone.
 */
#include "Dictionary.h"
#include "Engine.h"
#include "MemoryModel.h"
#include "OracleErrors.h"
#include "SessionParameters.h"
#include "SessionContext.h"
#include "SqlTokenizer.h"
#include "local/SqliteDb.h"

#include <QRegularExpression>

#include <cmath>

// ALTER SYSTEM: sessions (KILL, DISCONNECT) and initialization parameters (SET, RESET), with
// v$parameter, v$spparameter and the X$ parameter tables kept in step.
namespace Oracle::Demo {

namespace {

using TT = Token::Type;

// Walks the token list of one statement. Reads past the end return the last token, so next() keeps
// returning it and atEnd holds once the cursor rests on an End token.
class Cursor
{
public:
    explicit Cursor(const QString &sql)
        : m_tokens(tokenize(sql))
    {}
    const Token &peek(int ahead = 0) const
    {
        // The index is clamped to the last token, so looking ahead from near the end never leaves
        // the vector.
        return m_tokens[qMin(m_pos + ahead, static_cast<int>(m_tokens.size()) - 1)];
    }
    const Token &next()
    {
        const Token &t = peek();
        // The position stops at the last token, so surplus next() calls are harmless.
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return t;
    }
    // Consumes the current token only when it matches, so callers can try several keywords in turn
    // without backtracking.
    bool acceptWord(const char *word)
    {
        if (!peek().isWord(word))
            return false;
        next();
        return true;
    }
    bool acceptOp(const char *op)
    {
        if (!peek().isOp(op))
            return false;
        next();
        return true;
    }
    bool atEnd() const { return peek().type == TT::End; }

private:
    QVector<Token> m_tokens;
    int m_pos = 0;
};

// One parameter as read from v$parameter or, for hidden ones, from x$ksppi. index is the key that
// setMemoryValue uses to find the row in x$ksppcv.
struct Parameter
{
    bool hidden = false;
    qint64 index = 0; // x$ksppi.indx
    QString name;
    // Type codes follow typeName: 1 boolean, 3 integer, 4 file, 6 big integer, anything else
    // string; 2 therefore reads as string.
    int type = 2;
    bool sessionModifiable = false;
    QString systemModifiable; // IMMEDIATE, DEFERRED, FALSE
    QString defaultValue;
};

struct ValueItem
{
    QString text;
    bool quoted = false;
};

// One parsed SET or RESET clause. comment and hasComment are kept apart because COMMENT='' still
// counts as given and then clears the stored comment.
struct Setting
{
    Parameter parameter;
    QVector<ValueItem> values;
    QString comment;
    bool hasComment = false;
    bool deferred = false;
    QString scope; // empty: the default
    // "*" stands for every instance; sidGiven records whether a SID clause was written, which
    // RESET needs on older releases.
    QString sid = QStringLiteral("*");
    bool sidGiven = false;
};

const qint64 kilo = 1024;

// Writes a byte count with the largest unit that divides it exactly. 104857600 gives "100M"; 1536
// is not a whole number of K and stays "1536".
QString displaySize(qint64 bytes)
{
    static const struct
    {
        qint64 unit;
        const char *suffix;
    } units[] = {{kilo * kilo * kilo * kilo, "T"},
                 {kilo * kilo * kilo, "G"},
                 {kilo * kilo, "M"},
                 {kilo, "K"}};
    // Zero is divisible by every unit, so without this check it would come out as "0T".
    if (bytes == 0)
        return QStringLiteral("0");
    for (const auto &u : units) {
        if (bytes % u.unit == 0)
            return QString::number(bytes / u.unit) + QLatin1String(u.suffix);
    }
    return QString::number(bytes);
}

QString typeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("boolean");
    case 3:
        return QStringLiteral("integer");
    case 4:
        return QStringLiteral("file");
    case 6:
        return QStringLiteral("big integer");
    default:
        return QStringLiteral("string");
    }
}

// Places the specific reason beneath error 2097 in one error stack.
OracleError invalidValue(const OracleError &reason)
{
    return oraErrorStack({oraError(2097), reason});
}

// Looks a parameter up by name and throws error 2065 when none matches. Names without a leading
// underscore are matched case-insensitively in v$parameter; names with one are searched only when
// written quoted.
Parameter findParameter(StatementContext &ctx, const QString &name, bool quoted)
{
    Parameter p;
    Local::SqliteDb &db = ctx.db();
    if (!name.startsWith(QLatin1Char('_'))) {
        auto query = db.prepare(QStringLiteral(
            "SELECT num, name, type, isses_modifiable, issys_modifiable, default_value "
            "FROM \"demo_v$parameter\" WHERE lower(name) = lower(?)"));
        query.bind(1, name);
        if (query.step()) {
            // num counts from one while indx counts from zero, so subtracting one gives the
            // x$ksppcv key.
            p.index = query.intValue(0) - 1;
            p.name = query.textValue(1);
            p.type = static_cast<int>(query.intValue(2));
            p.sessionModifiable = query.textValue(3) == QLatin1String("TRUE");
            p.systemModifiable = query.textValue(4);
            p.defaultValue = query.textValue(5);
            return p;
        }
    } else if (quoted) {
        // Hidden parameters are reached only with their name in double quotes.
        auto query = db.prepare(QStringLiteral(
            "SELECT i.indx, i.ksppinm, i.ksppity, i.ksppiflg, s.default_value "
            "FROM \"demo_x$ksppi\" i LEFT JOIN demo_x_parameter s ON s.name = i.ksppinm "
            "WHERE i.ksppinm = lower(?)"));
        query.bind(1, name);
        if (query.step()) {
            p.hidden = true;
            p.index = query.intValue(0);
            p.name = query.textValue(1);
            p.type = static_cast<int>(query.intValue(2));
            // Bit 8 of the flags marks a session-modifiable parameter; bits 16 and 17 give system
            // modifiability: 2 is DEFERRED, 1 or 3 IMMEDIATE, 0 FALSE. For example, flags 65792
            // yields session-modifiable and IMMEDIATE.
            const qint64 flags = query.intValue(3);
            p.sessionModifiable = (flags / 256) % 2 == 1;
            const qint64 system = (flags / 65536) % 4;
            p.systemModifiable = system == 2   ? QStringLiteral("DEFERRED")
                                 : system != 0 ? QStringLiteral("IMMEDIATE")
                                               : QStringLiteral("FALSE");
            p.defaultValue = query.textValue(4);
            return p;
        }
    }
    throw oraError(2065);
}

// True when the spfile parameter has a non-empty value; effectiveScope uses this to choose the
// default scope and to refuse SPFILE or BOTH otherwise.
bool runsFromSpfile(StatementContext &ctx)
{
    auto query = ctx.db().prepare(QStringLiteral(
        "SELECT coalesce(value, '') FROM \"demo_v$parameter\" WHERE name = 'spfile'"));
    return query.step() && !query.textValue(0).isEmpty();
}

// SGA sizes are rounded up to this granule. When the row is missing or not positive, 16M is used
// instead.
qint64 granuleSize(StatementContext &ctx)
{
    auto query = ctx.db().prepare(
        QStringLiteral("SELECT bytes FROM \"demo_v$sgainfo\" WHERE name = 'Granule Size'"));
    if (query.step() && query.intValue(0) > 0)
        return query.intValue(0);
    return 16 * kilo * kilo;
}

bool isSgaComponent(const QString &name)
{
    // Anchored, so a name matches only as a whole; db_\d+k_cache_size covers names such as
    // db_16k_cache_size.
    static const QRegularExpression components(QStringLiteral(
        "^(db_cache_size|shared_pool_size|large_pool_size|java_pool_size|streams_pool_size|"
        "sga_target|sga_max_size|db_keep_cache_size|db_recycle_cache_size|db_\\d+k_cache_size)$"));
    return components.match(name).hasMatch();
}

struct Range
{
    const char *name;
    qint64 low;
    qint64 high;
};

// Inclusive bounds for numeric parameters, checked by exact name after the K/M/G/T suffix has been
// applied.
const Range ranges[] = {
    {"open_cursors", 0, 65535},
    {"processes", 6, 20000},
    {"sessions", 1, 65536},
    {"job_queue_processes", 0, 1000},
    {"session_cached_cursors", 0, 65535},
    {"aq_tm_processes", 0, 40},
    {"parallel_max_servers", 0, 3600},
    {"parallel_min_servers", 0, 3600},
    {"optimizer_index_cost_adj", 1, 10000},
    {"optimizer_index_caching", 0, 100},
    {"optimizer_dynamic_sampling", 0, 11},
    {"control_file_record_keep_time", 0, 365},
    {"fast_start_mttr_target", 0, 3600},
    {"db_file_multiblock_read_count", 1, 1024},
    {"log_archive_max_processes", 1, 30},
    {"undo_retention", 0, 2147483647},
    {"resumable_timeout", 0, 2147483647},
    {"archive_lag_target", 0, 7200},
    {"db_writer_processes", 1, 100},
    {"result_cache_max_result", 0, 100},
};

struct Choice
{
    const char *name;
    const char *values;
};

// Allowed words for string parameters. Each list is split on ", " exactly, so entries must keep
// that separator.
const Choice choices[] = {
    {"cursor_sharing", "EXACT, SIMILAR, FORCE"},
    {"statistics_level", "BASIC, TYPICAL, ALL"},
    {"workarea_size_policy", "AUTO, MANUAL"},
    {"optimizer_mode", "ALL_ROWS, FIRST_ROWS, FIRST_ROWS_1, FIRST_ROWS_10, FIRST_ROWS_100, "
                       "FIRST_ROWS_1000, CHOOSE, RULE"},
    {"db_block_checksum", "OFF, TYPICAL, FULL, TRUE, FALSE"},
    {"db_block_checking", "FALSE, OFF, LOW, MEDIUM, TRUE, FULL"},
    {"remote_login_passwordfile", "NONE, SHARED, EXCLUSIVE"},
    {"undo_management", "AUTO, MANUAL"},
    {"db_cache_advice", "OFF, READY, ON"},
    {"result_cache_mode", "MANUAL, FORCE"},
    {"parallel_degree_policy", "MANUAL, LIMITED, AUTO"},
    {"recyclebin", "ON, OFF"},
    {"query_rewrite_enabled", "TRUE, FALSE, FORCE"},
    {"query_rewrite_integrity", "ENFORCED, TRUSTED, STALE_TOLERATED"},
    {"star_transformation_enabled", "TRUE, FALSE, TEMP_DISABLE"},
    {"filesystemio_options", "NONE, SETALL, DIRECTIO, ASYNCH"},
    {"audit_trail", "NONE, OS, DB, DB_EXTENDED, XML, EXTENDED, TRUE, FALSE"},
    {"fast_start_parallel_rollback", "FALSE, LOW, HIGH"},
    {"plsql_code_type", "INTERPRETED, NATIVE"},
    {"db_securefile", "NEVER, PERMITTED, ALWAYS, IGNORE, FORCE, PREFERRED"},
    {"remote_dependencies_mode", "TIMESTAMP, SIGNATURE"},
    {"nls_length_semantics", "BYTE, CHAR"},
    {"commit_logging", "IMMEDIATE, BATCH"},
    {"commit_wait", "NOWAIT, WAIT, FORCE_WAIT"},
    {"db_lost_write_protect", "NONE, TYPICAL, FULL"},
    {"control_management_pack_access", "NONE, DIAGNOSTIC, DIAGNOSTIC+TUNING"},
    {"standby_file_management", "MANUAL, AUTO"},
};

// Checks a value against the parameter's type and rules and writes each of its items as the
// server keeps them (v$parameter shows them joined). adjusted tells whether it was rounded.
QStringList normalizedValues(StatementContext &ctx, const Setting &setting, bool *adjusted)
{
    const Parameter &p = setting.parameter;
    const QVector<ValueItem> &values = setting.values;
    *adjusted = false;
    if (values.isEmpty())
        throw oraError(2065);
    switch (p.type) {
    // A boolean takes exactly one TRUE or FALSE in any case, and it is stored uppercased.
    case 1: {
        const QString v = values.first().text.toUpper();
        if (values.size() != 1 || (v != QLatin1String("TRUE") && v != QLatin1String("FALSE")))
            throw invalidValue(
                oraError(96, {values.first().text, p.name, QStringLiteral("FALSE, TRUE")}));
        return {v};
    }
    case 3:
    case 6: {
        // Numbers take a single item: optional minus, digits, and an optional K, M, G or T in any
        // case.
        if (values.size() != 1)
            throw oraError(2017);
        static const QRegularExpression size(QStringLiteral("^(-?\\d+)([KMGT]?)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const auto m = size.match(values.first().text.trimmed());
        if (!m.hasMatch())
            throw oraError(2017);
        qint64 number = m.captured(1).toLongLong();
        const QString unit = m.captured(2).toUpper();
        // Multiplies by 1024 once per unit up to the one given, so "100M" becomes 100 × 1024 ×
        // 1024 = 104857600; with no suffix the number is unchanged.
        for (const char *u : {"K", "M", "G", "T"}) {
            if (unit.isEmpty())
                break;
            number *= kilo;
            if (unit == QLatin1String(u))
                break;
        }
        for (const Range &r : ranges) {
            if (p.name == QLatin1String(r.name) && (number < r.low || number > r.high))
                throw invalidValue(oraError(68, {QString::number(number), p.name,
                                                 QString::number(r.low), QString::number(r.high)}));
        }
        // Runs after the named ranges, so a listed parameter reports its own bounds and any other
        // parameter rejects only negatives.
        if (number < 0)
            throw invalidValue(oraError(68, {QString::number(number), p.name, QStringLiteral("0"),
                                             QStringLiteral("18446744073709551615")}));
        // SGA sizes round up to a whole granule and are marked adjusted. 100M with a 16M granule
        // gives (104857600 + 16777215) / 16777216 = 7 granules, which is 117440512, shown as 112M.
        if (p.type == 6 && isSgaComponent(p.name) && number > 0) {
            const qint64 granule = granuleSize(ctx);
            const qint64 rounded = (number + granule - 1) / granule * granule;
            *adjusted = rounded != number;
            number = rounded;
        }
        return {QString::number(number)};
    }
    default: {
        // Quoted items keep their case and unquoted ones are uppercased before any further check.
        QStringList parts;
        for (const ValueItem &item : values)
            parts << (item.quoted ? item.text : item.text.toUpper());
        for (const Choice &c : choices) {
            if (p.name != QLatin1String(c.name))
                continue;
            // One quoted value may hold a list of its own: "DB,EXTENDED".
            QStringList words;
            for (const QString &part : parts) {
                for (const QString &word : part.split(QLatin1Char(',')))
                    words << word.trimmed().toUpper();
            }
            const QStringList allowed = QString::fromLatin1(c.values).split(QStringLiteral(", "));
            for (const QString &word : words) {
                if (!allowed.contains(word))
                    throw invalidValue(oraError(96, {word, p.name, QString::fromLatin1(c.values)}));
            }
            // For listed parameters the stored items become the split, uppercased words, so
            // "db,extended" is kept as DB and EXTENDED.
            parts = words;
        }
        if (parts.size() == 1 && parts.first().isEmpty())
            return {}; // '' takes the value away
        // undo_tablespace must name an existing tablespace with UNDO contents; error 30012 reports
        // the name otherwise.
        if (p.name == QLatin1String("undo_tablespace")) {
            auto ts =
                ctx.db().prepare(QStringLiteral("SELECT 1 FROM \"demo_dba_tablespaces\" WHERE "
                                                "tablespace_name = ? AND contents = 'UNDO'"));
            ts.bind(1, parts.first().toUpper());
            if (!ts.step())
                throw invalidValue(oraError(30012, {parts.first().toUpper()}));
            parts.first() = parts.first().toUpper();
        }
        return parts;
    }
    }
}

// Only big-integer values get the K/M/G/T display form; every other type is shown as stored.
QString displayOf(const Parameter &p, const QString &value)
{
    if (p.type == 6 && !value.isEmpty())
        return displaySize(value.toLongLong());
    return value;
}

// Writes a value into memory. The v$parameter row is updated only for documented parameters, while
// the x$ksppcv row is updated for both kinds. An empty value is stored as NULL in value and
// display columns.
void setMemoryValue(StatementContext &ctx, const Parameter &p, const QString &value, bool adjusted,
                    const QString &comment, bool hasComment)
{
    Local::SqliteDb &db = ctx.db();
    // An empty value comes from RESET to an empty default or from SET to '', and it clears the
    // value instead of storing an empty string.
    const QVariant stored = value.isEmpty() ? QVariant() : QVariant(value);
    const QVariant display = value.isEmpty() ? QVariant() : QVariant(displayOf(p, value));
    if (!p.hidden) {
        auto update = db.prepare(QStringLiteral(
            "UPDATE \"demo_v$parameter\" SET value = ?, display_value = ?, ismodified = "
            "'SYSTEM_MOD', "
            "isadjusted = ?, update_comment = CASE WHEN ? THEN ? ELSE update_comment END "
            "WHERE name = ?"));
        update.bind(1, stored)
            .bind(2, display)
            .bind(3, adjusted ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
            .bind(4, hasComment ? 1 : 0)
            .bind(5, comment.isEmpty() ? QVariant() : QVariant(comment))
            .bind(6, p.name)
            .step();
    }
    // ksppstvf always gains bit 4, and bit 2 is set when adjusted and cleared otherwise. For
    // example, 2 not adjusted gives (2|4) & ~2 = 4. The comment is replaced only when a COMMENT
    // clause was given.
    auto update = db.prepare(QStringLiteral(
        "UPDATE \"demo_x$ksppcv\" SET ksppstvl = ?, ksppstdvl = ?, "
        "ksppstvf = (coalesce(ksppstvf, 0) | 4) & ~(CASE WHEN ? THEN 0 ELSE 2 END) | "
        "(CASE WHEN ? THEN 2 ELSE 0 END), "
        "ksppstcmnt = CASE WHEN ? THEN ? ELSE ksppstcmnt END WHERE indx = ?"));
    update.bind(1, stored)
        .bind(2, display)
        .bind(3, adjusted ? 1 : 0)
        .bind(4, adjusted ? 1 : 0)
        .bind(5, hasComment ? 1 : 0)
        .bind(6, comment.isEmpty() ? QVariant() : QVariant(comment))
        .bind(7, p.index)
        .step();
}

// Replaces all spfile rows for one sid and parameter. A list of values becomes one specified row
// per item, with ordinals from 1; an empty list leaves at most one unspecified row.
void writeSpfile(StatementContext &ctx, const Parameter &p, const QString &sid,
                 const QStringList &values, const QString &comment)
{
    Local::SqliteDb &db = ctx.db();
    db.prepare(QStringLiteral("DELETE FROM \"demo_v$spparameter\" WHERE sid = ? AND name = ?"))
        .bind(1, sid)
        .bind(2, p.name)
        .step();
    auto insert = db.prepare(QStringLiteral(
        "INSERT INTO \"demo_v$spparameter\" (sid, name, type, value, display_value, isspecified, "
        "ordinal, update_comment, con_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0)"));
    // An empty list is how RESET and SET '' remove the setting from the spfile.
    if (values.isEmpty()) {
        if (p.hidden || sid != QLatin1String("*"))
            return; // only documented parameters keep an unspecified row
        insert.bind(1, sid)
            .bind(2, p.name)
            .bind(3, typeName(p.type))
            .bind(4, QVariant())
            .bind(5, QVariant())
            .bind(6, QStringLiteral("FALSE"))
            .bind(7, 0)
            .bind(8, QVariant())
            .step();
        return;
    }
    for (int i = 0; i < values.size(); ++i) {
        // The one prepared insert is reused for every item, so it is reset before each new set of
        // bindings.
        insert.reset();
        insert.bind(1, sid)
            .bind(2, p.name)
            .bind(3, typeName(p.type))
            .bind(4, values[i])
            .bind(5, displayOf(p, values[i]))
            .bind(6, QStringLiteral("TRUE"))
            .bind(7, i + 1)
            .bind(8, comment.isEmpty() ? QVariant() : QVariant(comment))
            .step();
    }
}

// Only specified rows count, so the unspecified row left by an earlier RESET does not allow a
// second one.
bool spfileHasEntry(StatementContext &ctx, const Parameter &p, const QString &sid)
{
    auto query = ctx.db().prepare(QStringLiteral("SELECT 1 FROM \"demo_v$spparameter\" WHERE sid = "
                                                 "? AND name = ? AND isspecified = 'TRUE'"));
    query.bind(1, sid).bind(2, p.name);
    return query.step();
}

QString ownInstance(StatementContext &ctx)
{
    return ctx.session().instanceName;
}

// SCOPE, SID, COMMENT and DEFERRED may follow a parameter's value in any order.
void readOptions(Cursor &c, Setting &s, bool reset)
{
    // Loops until a token is not a recognised option word. Later clauses overwrite earlier ones,
    // and RESET does not accept COMMENT or DEFERRED, which then end the options.
    for (;;) {
        if (!reset && c.acceptWord("COMMENT")) {
            if (!c.acceptOp("=") || c.peek().type != TT::String)
                throw oraError(922);
            s.comment = c.next().value;
            s.hasComment = true;
        } else if (!reset && c.acceptWord("DEFERRED")) {
            s.deferred = true;
        } else if (c.acceptWord("SCOPE")) {
            if (!c.acceptOp("="))
                throw oraError(922);
            const QString scope = c.next().value;
            if (scope != QLatin1String("MEMORY") && scope != QLatin1String("SPFILE") &&
                scope != QLatin1String("BOTH"))
                throw oraError(922);
            s.scope = scope;
        } else if (c.acceptWord("SID")) {
            // SID must be a string literal, such as SID='*'.
            if (!c.acceptOp("=") || c.peek().type != TT::String)
                throw oraError(922);
            s.sid = c.next().value;
            s.sidGiven = true;
        } else if (c.acceptWord("CONTAINER")) {
            // A CONTAINER clause is read and its value dropped, leaving the setting unchanged.
            c.acceptOp("=");
            c.next();
        } else {
            return;
        }
    }
}

// With no SCOPE the default is BOTH when the instance runs from an spfile and MEMORY otherwise;
// any scope that reaches the spfile fails with 32001 when there is none.
QString effectiveScope(StatementContext &ctx, const Setting &s)
{
    const bool spfile = runsFromSpfile(ctx);
    QString scope =
        s.scope.isEmpty() ? (spfile ? QStringLiteral("BOTH") : QStringLiteral("MEMORY")) : s.scope;
    if (scope != QLatin1String("MEMORY") && !spfile)
        throw oraError(32001);
    return scope;
}

// Checks modifiability before normalizing the value. A DEFERRED parameter needs the DEFERRED
// keyword whenever memory is touched, and the keyword is refused for any other parameter, even
// with SCOPE=SPFILE.
void applySet(StatementContext &ctx, const Setting &s)
{
    const Parameter &p = s.parameter;
    const QString scope = effectiveScope(ctx, s);
    const bool memory = scope != QLatin1String("SPFILE");
    if (memory && p.systemModifiable == QLatin1String("FALSE"))
        throw oraError(2095);
    if (memory && p.systemModifiable == QLatin1String("DEFERRED") && !s.deferred)
        throw oraError(2096);
    if (s.deferred && p.systemModifiable != QLatin1String("DEFERRED"))
        throw oraError(2096);
    bool adjusted = false;
    const QStringList values = normalizedValues(ctx, s, &adjusted);
    // Multiple items are joined with ", " for the memory row, while the spfile receives them as
    // separate rows.
    const QString value = values.join(QStringLiteral(", "));
    // A SID naming another instance leaves this instance's memory alone but still writes that
    // SID's spfile rows.
    const bool thisInstance =
        s.sid == QLatin1String("*") || s.sid.compare(ownInstance(ctx), Qt::CaseInsensitive) == 0;
    const bool resizes = memory && thisInstance && !p.hidden && isMemoryParameter(p.name);
    // resizeMemory runs before any row changes, so when it throws nothing has been written. The
    // views are refreshed only after the new value is stored.
    if (resizes)
        resizeMemory(ctx, p.name, value.toLongLong());
    if (memory && thisInstance)
        setMemoryValue(ctx, p, value, adjusted, s.comment, s.hasComment);
    if (resizes)
        refreshMemoryViews(ctx);
    if (scope != QLatin1String("MEMORY"))
        writeSpfile(ctx, p, s.sid, values, s.comment);
}

void applyReset(StatementContext &ctx, const Setting &s)
{
    // RESET puts memory back to the parameter's default and removes the spfile setting, leaving an
    // unspecified row only for documented parameters under SID '*'.
    const Parameter &p = s.parameter;
    // Before 11.2 RESET needs its SID clause.
    if (!s.sidGiven && compareReleases(ctx.release(), QStringLiteral("11.2")) < 0)
        throw oraError(905);
    const QString scope = effectiveScope(ctx, s);
    const bool memory = scope != QLatin1String("SPFILE");
    if (memory && p.systemModifiable == QLatin1String("FALSE"))
        throw oraError(2095);
    // The spfile must already hold a specified row for this SID, or error 32010 is raised before
    // anything changes.
    if (scope != QLatin1String("MEMORY")) {
        if (!spfileHasEntry(ctx, p, s.sid))
            throw oraError(32010);
        writeSpfile(ctx, p, s.sid, {}, QString());
    }
    if (memory)
        setMemoryValue(ctx, p, p.defaultValue, false, QString(), false);
}

// 'sid, serial#[, @inst_id]'
void killSession(StatementContext &ctx, Cursor &c, bool disconnect)
{
    // The session must be given as a string literal; '12,345' names sid 12 with serial# 345.
    if (c.peek().type != TT::String)
        throw oraError(26);
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d+)\\s*,\\s*(\\d+)\\s*(?:,\\s*@\\s*(\\d+)\\s*)?$"));
    const auto m = pattern.match(c.next().value);
    if (!m.hasMatch())
        throw oraError(26);
    // The ,@inst_id part is accepted only from release 11.1, and only instance 1 passes the later
    // check.
    if (!m.captured(3).isEmpty() && compareReleases(ctx.release(), QStringLiteral("11.1")) < 0)
        throw oraError(26);
    const qint64 sid = m.captured(1).toLongLong();
    const qint64 serial = m.captured(2).toLongLong();
    bool postTransaction = false;
    // DISCONNECT needs POST_TRANSACTION or IMMEDIATE, while KILL takes IMMEDIATE optionally.
    if (disconnect) {
        postTransaction = c.acceptWord("POST_TRANSACTION");
        if (!postTransaction && !c.acceptWord("IMMEDIATE"))
            throw oraError(905);
    } else {
        c.acceptWord("IMMEDIATE");
    }
    // Extra tokens fail with 933 before any session is looked up.
    if (!c.atEnd())
        throw oraError(933);
    if (!m.captured(3).isEmpty() && m.captured(3).toInt() != 1)
        throw oraError(30);

    auto target = ctx.db().prepare(QStringLiteral(
        "SELECT type, status FROM \"demo_v$session\" WHERE sid = ? AND \"SERIAL#\" = ?"));
    target.bind(1, sid).bind(2, serial);
    if (!target.step())
        throw oraError(30);
    // The checks run in order: the session must exist (30), must not be the caller's own (27),
    // must not be a background session (29), and must not already be killed (31).
    if (sid == ctx.session().sid && serial == ctx.session().serial)
        throw oraError(27);
    if (target.textValue(0) == QLatin1String("BACKGROUND"))
        throw oraError(29);
    if (target.textValue(1) == QLatin1String("KILLED"))
        throw oraError(31);
    // A transaction in progress may finish first; the session goes when it ends.
    if (postTransaction && ctx.disconnectAfterTransactionOf(sid))
        return;
    // The victim's work is rolled back before its row shows KILLED.
    ctx.abandonTransactionOf(sid);
    ctx.db()
        .prepare(QStringLiteral("UPDATE \"demo_v$session\" SET status = 'KILLED', "
                                "server = 'PSEUDO' WHERE sid = ? AND \"SERIAL#\" = ?"))
        .bind(1, sid)
        .bind(2, serial)
        .step();
}

// Reads one or more comma-separated value items. Strings and quoted identifiers keep their text
// and are marked quoted; numbers, a leading minus and plain words stay unquoted.
QVector<ValueItem> readValues(Cursor &c)
{
    QVector<ValueItem> values;
    do {
        const Token &t = c.next();
        ValueItem item;
        if (t.type == TT::String) {
            item = {t.value, true};
        } else if (t.type == TT::Number) {
            item.text = t.value;
            // 100M reads as the number 100 and the word M written against it.
            if (c.peek().type == TT::Identifier && c.peek().pos == t.pos + t.text.size())
                item.text += c.next().value;
        } else if (t.isOp("-") && c.peek().type == TT::Number) {
            item.text = QLatin1Char('-') + c.next().value;
        } else if (t.type == TT::QuotedIdentifier) {
            item = {t.value, true}; // audit_trail = "DB,EXTENDED"
        } else if (t.type == TT::Identifier) {
            item.text = t.value;
        } else {
            // Running out of tokens where a value is due gives 921; any other token gives 922.
            throw oraError(t.type == TT::End ? 921 : 922);
        }
        values << item;
    } while (c.acceptOp(","));
    return values;
}

// Returns false when the statement does not begin with ALTER SYSTEM, before any privilege check.
// Otherwise it either handles the statement and returns true or throws.
bool alterSystem(StatementContext &ctx, const QString &sql)
{
    Cursor c(sql);
    if (!c.acceptWord("ALTER") || !c.acceptWord("SYSTEM"))
        return false;
    if (!ctx.hasSystemPrivilege(QStringLiteral("ALTER SYSTEM")))
        throw oraError(1031);
    if (c.acceptWord("KILL")) {
        if (!c.acceptWord("SESSION"))
            throw oraError(905);
        killSession(ctx, c, false);
        return true;
    }
    if (c.acceptWord("DISCONNECT")) {
        if (!c.acceptWord("SESSION"))
            throw oraError(905);
        killSession(ctx, c, true);
        return true;
    }
    // Peeked before the keyword is consumed, because acceptWord moves past it.
    const bool reset = c.peek().isWord("RESET");
    if (c.acceptWord("SET") || c.acceptWord("RESET")) {
        if (c.atEnd())
            throw oraError(921);
        QVector<Setting> settings;
        // Each clause's parameter is looked up and its options read before any clause is applied,
        // so a bad name or syntax anywhere stops the whole statement with nothing changed. An
        // error while applying stops the loop after the earlier settings have taken effect.
        while (!c.atEnd()) {
            const Token &name = c.next();
            if (name.type != TT::Identifier && name.type != TT::QuotedIdentifier)
                throw oraError(2065);
            Setting s;
            // Unquoted names are lowercased; quoted names are kept as written, which is what lets
            // findParameter reach hidden parameters.
            const QString parameterName =
                name.type == TT::QuotedIdentifier ? name.value : name.value.toLower();
            s.parameter = findParameter(ctx, parameterName, name.type == TT::QuotedIdentifier);
            if (!reset) {
                if (!c.acceptOp("="))
                    throw oraError(2065);
                s.values = readValues(c);
            }
            readOptions(c, s, reset);
            settings.push_back(s);
        }
        for (const Setting &setting : settings) {
            if (reset)
                applyReset(ctx, setting);
            else
                applySet(ctx, setting);
        }
        return true;
    }
    const bool enable = c.peek().isWord("ENABLE");
    // Only RESTRICTED SESSION changes a row, switching logins in v$instance; any other ENABLE or
    // DISABLE form consumes the rest of the statement and succeeds.
    if (c.acceptWord("ENABLE") || c.acceptWord("DISABLE")) {
        if (c.acceptWord("RESTRICTED")) {
            if (!c.acceptWord("SESSION"))
                throw oraError(905);
            ctx.db().exec(
                QStringLiteral("UPDATE \"demo_v$instance\" SET logins = '%1'")
                    .arg(enable ? QStringLiteral("RESTRICTED") : QStringLiteral("ALLOWED")));
            return true;
        }
        while (!c.atEnd())
            c.next();
        return true;
    }
    // Commands that change nothing the dictionary shows.
    static const char *const quiet[] = {"FLUSH",   "CHECKPOINT", "SWITCH",  "ARCHIVE",  "REGISTER",
                                        "SUSPEND", "RESUME",     "QUIESCE", "UNQUIESCE"};
    for (const char *word : quiet) {
        if (c.acceptWord(word))
            return true;
    }
    throw oraError(2065);
}

} // namespace

// Stores a value for the current session alone. The lookup uses the lowercased name as unquoted,
// so hidden parameters are not found, and the value goes through the same checks as ALTER SYSTEM
// before it is written with its display form.
void setSessionParameter(StatementContext &ctx, const QString &name, const QString &value,
                         bool quoted)
{
    Setting s;
    s.parameter = findParameter(ctx, name.toLower(), false);
    s.values = {{value, quoted}};
    bool adjusted = false;
    const QString normalized = normalizedValues(ctx, s, &adjusted).join(QStringLiteral(", "));
    ctx.db()
        .prepare(QStringLiteral("INSERT OR REPLACE INTO demo_x_session_parameter "
                                "(sid, name, value, display_value) VALUES (?, ?, ?, ?)"))
        .bind(1, ctx.session().sid)
        .bind(2, s.parameter.name)
        .bind(3, normalized)
        .bind(4, displayOf(s.parameter, normalized))
        .step();
}

// Makes alterSystem one of the handlers that incoming statements are offered to.
void installSystemStatements()
{
    registerStatementFamily(alterSystem);
}

} // namespace Oracle::Demo
