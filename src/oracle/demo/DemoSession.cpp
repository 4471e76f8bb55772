#include "DemoSession.h"

#include "Audit.h"
#include "DemoInstances.h"
#include "Dictionary.h"
#include "OracleErrors.h"
#include "PlsqlBlock.h"
#include "Security.h"
#include "SqlFunctions.h"
#include "SessionParameters.h"
#include "SqlParser.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <QSysInfo>

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#endif

namespace Oracle::Demo {

namespace {

// The sessions of this process, so that killing one can end its transaction at once instead
// of waiting for its connection's write lock.
QMutex liveMutex;

QHash<QString, DemoSession *> &liveSessions()
{
    static QHash<QString, DemoSession *> sessions;
    return sessions;
}

QString liveKey(const QString &filePath, qint64 sid)
{
    return QFileInfo(filePath).absoluteFilePath() + QLatin1Char('#') + QString::number(sid);
}

bool processAlive(qint64 pid)
{
#ifdef Q_OS_UNIX
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#else
    Q_UNUSED(pid);
    return true;
#endif
}

QString hexAddress(quint64 value)
{
    return QStringLiteral("%1").arg(value, 16, 16, QLatin1Char('0')).toUpper();
}

QString firstWord(const QVector<Token> &tokens, int index = 0)
{
    return index < tokens.size() && tokens[index].type == Token::Type::Identifier
               ? tokens[index].value
               : QString();
}

QString osUserName()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return user.isEmpty() ? QStringLiteral("unknown") : user;
}

} // namespace

// The values of one result column that repeat (owners, statuses, days) are made once and
// shared by every row that holds them: that saves the conversion and the memory of each copy.
// The values made last sit in a small table indexed by a hash of the cell, a new value taking
// its slot's place, so a lookup is one probe of a table that stays in the cache however many
// distinct values the column holds. A column whose values hardly repeat soon stops looking.
namespace {
class RepeatedValues
{
public:
    QVariant text(const char *utf8, int size);
    QVariant date(double julian);

private:
    template <typename Key> struct Slot
    {
        Key key{};
        QVariant value; // invalid while the slot is empty: NULLs are never shared
    };
    template <typename Key> Slot<Key> &slotFor(std::vector<Slot<Key>> &table, size_t hash);
    void counted(bool hit);

    std::vector<Slot<std::string>> m_texts;
    std::vector<Slot<double>> m_dates;
    qint64 m_hits = 0;
    qint64 m_misses = 0;
    qint64 m_missesSinceGrowth = 0;
    qint64 m_nextReview = 1024;
    bool m_sharing = true;
};
} // namespace

QVariant typedValue(const Local::Statement &statement, int column, SqlType type,
                    RepeatedValues *repeated = nullptr);

// ---- errors and binds ------------------------------------------------------------------------

OracleError translateSqliteError(const QString &message)
{
    static const QRegularExpression ora(QStringLiteral("^ORA-(\\d{5}): "));
    const auto oraMatch = ora.match(message);
    if (oraMatch.hasMatch())
        return OracleError(oraMatch.captured(1).toInt(), message);
    auto quotedName = [](const QString &name) {
        QStringList parts = name.trimmed().split(QLatin1Char('.'));
        for (QString &part : parts)
            part = QLatin1Char('"') + part.remove(QLatin1Char('"')).toUpper() + QLatin1Char('"');
        return parts.join(QLatin1Char('.'));
    };
    if (message.startsWith(QLatin1String("no such table")))
        return oraError(942);
    if (message.startsWith(QLatin1String("no such column: ")))
        return oraError(904, {quotedName(message.mid(16))});
    if (message.startsWith(QLatin1String("no such function: ")))
        return oraError(904, {quotedName(message.mid(18))});
    if (message.startsWith(QLatin1String("ambiguous column name")))
        return oraError(918);
    if (message.startsWith(QLatin1String("wrong number of arguments")))
        return oraError(909);
    if (message.startsWith(QLatin1String("misuse of aggregate")))
        return oraError(934);
    if (message.contains(QLatin1String("database is locked")) ||
        message.contains(QLatin1String("database table is locked")))
        return oraError(54);
    if (message.startsWith(QLatin1String("UNIQUE constraint failed")))
        return oraError(1, {QStringLiteral("SYS"), QStringLiteral("SYS_C00%1").arg(1001)});
    if (message.startsWith(QLatin1String("NOT NULL constraint failed: ")))
        return oraError(1400, {QStringLiteral("\"SYS\".") + quotedName(message.mid(28))});
    if (message.contains(QLatin1String("do not have the same number of result columns")))
        return oraError(1789);
    if (message.startsWith(QLatin1String("sub-select returns")))
        return oraError(913);
    if (message.startsWith(QLatin1String("interrupted")))
        return oraError(1013);
    if (message.startsWith(QLatin1String("cannot modify")) ||
        message.contains(QLatin1String("view")))
        return oraError(1732);
    return oraError(900);
}

SqlType bindType(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return SqlType::Unknown;
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return SqlType::Date;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return SqlType::Number;
    default:
        return SqlType::Text;
    }
}

QVector<QVariant> resolveBinds(const QStringList &placeholders, const BindList &binds,
                               bool uniqueNames)
{
    // SQL binds each occurrence by position; PL/SQL binds each distinct name once.
    QStringList positions;
    for (const QString &name : placeholders) {
        if (!uniqueNames || !positions.contains(name, Qt::CaseInsensitive))
            positions << name;
    }
    QVector<QVariant> byPosition(positions.size());
    QVector<bool> bound(positions.size(), false);
    int next = 0;
    for (const BindValue &bind : binds) {
        if (bind.name.isEmpty()) {
            if (next >= positions.size())
                throw oraError(1036);
            byPosition[next] = bind.value;
            bound[next++] = true;
            continue;
        }
        QString name = bind.name;
        if (name.startsWith(QLatin1Char(':')))
            name = name.mid(1);
        bool matched = false;
        for (int i = 0; i < positions.size(); ++i) {
            if (positions[i].compare(name, Qt::CaseInsensitive) == 0) {
                byPosition[i] = bind.value;
                bound[i] = true;
                matched = true;
            }
        }
        if (!matched)
            throw oraError(1036);
    }
    if (bound.contains(false))
        throw oraError(1008);
    QVector<QVariant> values;
    for (const QString &name : placeholders)
        values << byPosition[positions.indexOf(name)];
    if (!uniqueNames)
        values = byPosition;
    return values;
}

void bindValues(Local::Statement &statement, const QVector<QVariant> &values)
{
    sqlite3_stmt *handle = statement.handle();
    const int count = sqlite3_bind_parameter_count(handle);
    for (int i = 1; i <= count; ++i) {
        const char *name = sqlite3_bind_parameter_name(handle, i);
        if (!name)
            continue;
        const int occurrence = QByteArray(name + 1).toInt();
        if (occurrence < 1 || occurrence > values.size())
            continue;
        const QVariant &value = values[occurrence - 1];
        if (value.typeId() == QMetaType::QDateTime)
            statement.bind(i, toJulian(value.toDateTime()));
        else if (value.typeId() == QMetaType::QDate)
            statement.bind(i, toJulian(QDateTime(value.toDate(), QTime(0, 0))));
        else if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
            statement.bind(i, QVariant()); // Oracle's empty text is NULL
        else
            statement.bind(i, value);
    }
}

// ---- the session's life ----------------------------------------------------------------------

DemoSession::DemoSession()
{
    m_context.engine = this;
}

DemoSession::~DemoSession()
{
    try {
        disconnect();
    } catch (...) {
    }
}

QString DemoSession::serverVersion() const
{
    return m_context.release;
}

void DemoSession::openInstance(const QString &server)
{
    m_filePath = instanceFilePath(server);
    m_db.open(m_filePath);
    sqlite3 *handle = m_db.handle();
    // A double-quoted name that is not a column must fail, not read as text.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_busy_timeout(handle, 3000);
    m_db.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    registerSqlFunctions(m_db, &m_context);
    auto release =
        m_db.prepare(QStringLiteral("SELECT value FROM demo_x_settings WHERE name = 'release'"));
    m_context.release = release.step() ? release.textValue(0) : QStringLiteral("19.0.0.0.0");
}

void DemoSession::readInstanceFacts()
{
    m_context.instanceName = QStringLiteral("DEMO");
    m_context.databaseName = QStringLiteral("DEMO");
    m_context.hostName = QStringLiteral("demohost");
    auto instance = m_db.prepare(
        QStringLiteral("SELECT instance_name, host_name FROM \"demo_v$instance\" LIMIT 1"));
    if (instance.step()) {
        if (!instance.isNull(0))
            m_context.instanceName = instance.textValue(0);
        if (!instance.isNull(1))
            m_context.hostName = instance.textValue(1);
    }
    auto database = m_db.prepare(QStringLiteral("SELECT name FROM \"demo_v$database\" LIMIT 1"));
    if (database.step() && !database.isNull(0))
        m_context.databaseName = database.textValue(0);
    m_context.serviceName = m_context.databaseName;
}

void DemoSession::connect(const ConnectParams &params)
{
    if (m_connected)
        disconnect();
    try {
        openInstance(params.server);
        const Security::LogonResult logon = params.userName.isEmpty() && params.password.isEmpty()
                                                ? externalLogon(params)
                                                : Security::logon(m_db, params);
        m_params = params;
        m_logonWarning = logon.warning;
        m_context.logonUserName = logon.userName;
        m_context.sysdba = params.mode == ConnectMode::SysDba;
        m_context.sysoper = params.mode == ConnectMode::SysOper;
        if (m_context.sysdba) {
            m_context.userName = QStringLiteral("SYS");
            m_context.userId = 0;
        } else if (m_context.sysoper) {
            m_context.userName = QStringLiteral("PUBLIC");
            m_context.userId = 1;
        } else {
            m_context.userName = logon.userName;
            m_context.userId = logon.userId;
        }
        m_context.currentSchema = m_context.userName;
        m_context.osUser = osUserName();
        m_context.machine = QSysInfo::machineHostName();
        m_context.terminal = QStringLiteral("unknown");
        m_context.program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (m_context.program.isEmpty())
            m_context.program = QStringLiteral("quvinta");
        m_context.module = m_context.program;
        readInstanceFacts();
        registerSessionRows(params, logon.userId);
    } catch (const Local::SqliteError &error) {
        m_db.close();
        throw translateSqliteError(error.message());
    } catch (const OracleError &error) {
        recordRefusedLogon(params, error.code());
        m_db.close();
        throw;
    } catch (...) {
        m_db.close();
        throw;
    }
    m_connected = true;
    m_readsDictionary.reset();
    QMutexLocker locker(&liveMutex);
    liveSessions().insert(liveKey(m_filePath, m_context.sid), this);
}

// "/ AS SYSDBA": the operating-system user logs on as SYS when the instance lets it (its
// setting os_authentication, allowed unless FALSE). The instance keeps no wallet, so an external
// logon without a privilege mode finds no credentials.
Security::LogonResult DemoSession::externalLogon(const ConnectParams &params)
{
    auto setting = m_db.prepare(
        QStringLiteral("SELECT value FROM demo_x_settings WHERE name = 'os_authentication'"));
    const bool allowed = !setting.step() || setting.textValue(0).toUpper() != QLatin1String("FALSE");
    if (params.mode == ConnectMode::Normal || !allowed)
        throw oraError(1017);
    Security::LogonResult sys;
    sys.userName = QStringLiteral("SYS");
    return sys;
}

// A refused logon leaves its record when logons are audited, under a session id of its own.
void DemoSession::recordRefusedLogon(const ConnectParams &params, int code)
{
    if (!m_db.isOpen())
        return;
    SessionContext refused;
    refused.userName = params.userName.toUpper();
    refused.osUser = osUserName();
    refused.machine = QSysInfo::machineHostName();
    refused.terminal = QStringLiteral("unknown");
    try {
        refused.audsid = Audit::nextSessionId(m_db);
        Audit::recordLogon(m_db, refused, code);
    } catch (const Local::SqliteError &) {
        // The refusal is what the caller hears about.
    }
}

void DemoSession::registerSessionRows(const ConnectParams &params, qint64 logonUserId)
{
    Q_UNUSED(params);
    Q_UNUSED(logonUserId);
    const qint64 osPid = QCoreApplication::applicationPid();
    m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // Sessions left behind by a program that ended without logging off.
        auto stale = m_db.prepare(QStringLiteral("SELECT sid, os_pid FROM demo_x_live_sessions"));
        QVector<qint64> gone;
        while (stale.step()) {
            if (stale.intValue(1) != osPid && !processAlive(stale.intValue(1)))
                gone << stale.intValue(0);
        }
        for (qint64 sid : gone) {
            m_context.sid = sid;
            removeSessionRows();
        }

        auto used =
            m_db.prepare(QStringLiteral("SELECT sid FROM \"demo_v$session\" WHERE sid >= 100 UNION "
                                        "SELECT sid FROM demo_x_live_sessions ORDER BY 1"));
        qint64 sid = 100;
        while (used.step()) {
            if (used.intValue(0) == sid)
                ++sid;
            else if (used.intValue(0) > sid)
                break;
        }
        auto lastSerial =
            m_db.prepare(QStringLiteral("SELECT serial FROM demo_x_sid_serials WHERE sid = ?"));
        lastSerial.bind(1, sid);
        const qint64 serial = lastSerial.step() ? lastSerial.intValue(0) + 1 : 1 + (sid * 37) % 997;
        m_db.prepare(QStringLiteral(
                         "INSERT OR REPLACE INTO demo_x_sid_serials (sid, serial) VALUES (?, ?)"))
            .bind(1, sid)
            .bind(2, serial)
            .step();

        const qint64 audsid =
            m_context.userName != QLatin1String("SYS") ? Audit::nextSessionId(m_db) : 0;
        auto pidQuery = m_db.prepare(
            QStringLiteral("SELECT coalesce(max(pid), 20) + 1 FROM \"demo_v$process\""));
        pidQuery.step();
        const qint64 pid = pidQuery.intValue(0);
        const qint64 spid = 20000 + sid * 13 + serial % 100;
        const QString paddr = hexAddress(0x000000007A000000ULL + static_cast<quint64>(pid) * 0x5C8);
        const QString saddr = hexAddress(0x000000007B000000ULL + static_cast<quint64>(sid) * 0x2F0);
        m_context.sid = sid;
        m_context.serial = serial;
        m_context.audsid = audsid;
        const double now = nowJulian();
        const QString clientProcess = QString::number(osPid);

        m_db
            .prepare(QStringLiteral(
                "INSERT INTO \"demo_v$process\" (addr, pid, spid, pname, username, \"SERIAL#\", "
                "terminal, program, traceid, tracefile, background, latchwait, latchspin, "
                "pga_used_mem, pga_alloc_mem, pga_freeable_mem, pga_max_mem, sosid, stid, "
                "execution_type, numa_default, numa_curr, cpu_used, con_id) VALUES "
                "(?, ?, ?, NULL, 'oracle', 1, 'UNKNOWN', ?, NULL, ?, NULL, NULL, NULL, "
                "1528472, 2342872, 655360, 2342872, ?, ?, 'PROCESS', 0, 0, 0, 0)"))
            .bind(1, paddr)
            .bind(2, pid)
            .bind(3, QString::number(spid))
            .bind(4, QStringLiteral("oracle@%1 (TNS V1-V3)").arg(m_context.hostName))
            .bind(5, QStringLiteral("/u01/app/oracle/diag/rdbms/%1/%2/trace/%2_ora_%3.trc")
                         .arg(m_context.databaseName.toLower(), m_context.instanceName)
                         .arg(spid))
            .bind(6, QString::number(spid))
            .bind(7, QString::number(spid))
            .step();

        auto insert = m_db.prepare(QStringLiteral(
            "INSERT INTO \"demo_v$session\" (saddr, sid, \"SERIAL#\", audsid, paddr, \"USER#\", "
            "username, command, ownerid, status, server, \"SCHEMA#\", schemaname, osuser, process, "
            "machine, port, terminal, program, type, sql_address, sql_hash_value, "
            "sql_child_number, prev_sql_addr, prev_hash_value, prev_child_number, module, "
            "module_hash, client_info, fixed_table_sequence, \"ROW_WAIT_OBJ#\", "
            "\"ROW_WAIT_FILE#\", \"ROW_WAIT_BLOCK#\", \"ROW_WAIT_ROW#\", \"TOP_LEVEL_CALL#\", "
            "logon_time, last_call_et, pdml_enabled, failover_type, failover_method, failed_over, "
            "resource_consumer_group, pdml_status, pddl_status, pq_status, "
            "current_queue_duration, blocking_session_status, final_blocking_session_status, "
            "\"SEQ#\", \"EVENT#\", event, p1text, p1, p1raw, p2text, p2, p2raw, p3text, p3, p3raw, "
            "wait_class_id, \"WAIT_CLASS#\", wait_class, wait_time, seconds_in_wait, state, "
            "wait_time_micro, time_remaining_micro, time_since_last_wait_micro, service_name, "
            "sql_trace, sql_trace_waits, sql_trace_binds, sql_trace_plan_stats, "
            "session_edition_id, creator_addr, \"CREATOR_SERIAL#\", pga_tunable_mem, con_id, "
            "plsql_debugger_connected) VALUES ("
            "?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 2147483644, 'INACTIVE', 'DEDICATED', ?6, ?7, ?8, ?9, "
            "?10, 0, ?11, ?12, 'USER', '0000000000000000', 0, NULL, '0000000000000000', 0, NULL, "
            "?12, 0, NULL, 0, -1, 0, 0, 0, 94, ?13, 0, 'NO', 'NONE', 'NONE', 'NO', "
            "'OTHER_GROUPS', 'DISABLED', 'ENABLED', 'ENABLED', 0, 'NO HOLDER', 'NO HOLDER', "
            "1, 352, 'SQL*Net message from client', 'driver id', 1413697536, '0000000054435000', "
            "'#bytes', 1, '0000000000000001', NULL, 0, '00', 2723168908, 6, 'Idle', 0, 0, "
            "'WAITING', 0, NULL, NULL, ?14, 'DISABLED', 'FALSE', 'FALSE', 'FIRST EXEC', 100, ?5, "
            "1, 0, 0, 'FALSE')"));
        insert.bind(1, saddr)
            .bind(2, sid)
            .bind(3, serial)
            .bind(4, audsid)
            .bind(5, paddr)
            .bind(6, m_context.userId)
            .bind(7, m_context.userName)
            .bind(8, m_context.osUser)
            .bind(9, clientProcess)
            .bind(10, m_context.machine)
            .bind(11, m_context.terminal)
            .bind(12, m_context.program)
            .bind(13, now)
            .bind(14, m_context.userName == QLatin1String("SYS") ? QStringLiteral("SYS$USERS")
                                                                 : m_context.serviceName)
            .step();

        m_db
            .prepare(QStringLiteral(
                "INSERT INTO \"demo_v$sess_io\" (sid, block_gets, consistent_gets, "
                "physical_reads, block_changes, consistent_changes, optimized_physical_reads, "
                "con_id) VALUES (?, 4, 120, 2, 0, 0, 0, 0)"))
            .bind(1, sid)
            .step();
        m_db
            .prepare(QStringLiteral(
                "INSERT INTO \"demo_v$session_wait\" (sid, \"SEQ#\", event, p1text, p1, p1raw, "
                "p2text, p2, p2raw, p3text, p3, p3raw, wait_class_id, \"WAIT_CLASS#\", "
                "wait_class, wait_time, seconds_in_wait, state, wait_time_micro, "
                "time_remaining_micro, time_since_last_wait_micro, con_id) VALUES "
                "(?, 1, 'SQL*Net message from client', 'driver id', 1413697536, "
                "'0000000054435000', '#bytes', 1, '0000000000000001', NULL, 0, '00', "
                "2723168908, 6, 'Idle', 0, 0, 'WAITING', 0, NULL, NULL, 0)"))
            .bind(1, sid)
            .step();
        m_db.prepare(QStringLiteral(
                         "INSERT INTO \"demo_v$sesstat\" (sid, \"STATISTIC#\", value, con_id) "
                         "SELECT ?, \"STATISTIC#\", 0, 0 FROM \"demo_v$statname\""))
            .bind(1, sid)
            .step();
        m_db.prepare(
                QStringLiteral("INSERT INTO \"demo_v$mystat\" (sid, \"STATISTIC#\", value, con_id) "
                               "SELECT ?, \"STATISTIC#\", 0, 0 FROM \"demo_v$statname\""))
            .bind(1, sid)
            .step();
        m_db.prepare(QStringLiteral(
                         "INSERT INTO demo_x_live_sessions (sid, serial, os_pid) VALUES (?, ?, ?)"))
            .bind(1, sid)
            .bind(2, serial)
            .bind(3, osPid)
            .step();
        Audit::recordLogon(m_db, m_context, 0);
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        m_db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void DemoSession::removeSessionRows()
{
    const qint64 sid = m_context.sid;
    auto paddr = m_db.prepare(QStringLiteral("SELECT paddr FROM \"demo_v$session\" WHERE sid = ?"));
    paddr.bind(1, sid);
    if (paddr.step()) {
        m_db.prepare(QStringLiteral("DELETE FROM \"demo_v$process\" WHERE addr = ?"))
            .bind(1, paddr.textValue(0))
            .step();
    }
    for (const char *table :
         {"demo_v$session", "demo_v$sess_io", "demo_v$session_wait", "demo_v$session_event",
          "demo_v$sesstat", "demo_v$mystat", "demo_v$open_cursor", "demo_x_session_parameter"}) {
        m_db.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE sid = ?").arg(QLatin1String(table)))
            .bind(1, sid)
            .step();
    }
    m_db.prepare(QStringLiteral("DELETE FROM demo_x_live_sessions WHERE sid = ?"))
        .bind(1, sid)
        .step();
}

void DemoSession::disconnect()
{
    if (!m_connected)
        return;
    {
        QMutexLocker locker(&liveMutex);
        liveSessions().remove(liveKey(m_filePath, m_context.sid));
    }
    m_connected = false;
    try {
        if (m_inTransaction)
            m_db.exec(QStringLiteral("ROLLBACK"));
        m_inTransaction = false;
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        Audit::recordLogoff(m_db, m_context);
        removeSessionRows();
        m_db.exec(QStringLiteral("COMMIT"));
    } catch (const Local::SqliteError &) {
        // The instance file went away or stays locked: nothing is left to log off from.
    }
    m_db.close();
    m_schema.clear();
}

void DemoSession::abandonTransaction()
{
    if (m_inTransaction) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const Local::SqliteError &) {
        }
        m_inTransaction = false;
    }
}

void DemoSession::abandonTransactionOf(qint64 sid)
{
    QMutexLocker locker(&liveMutex);
    DemoSession *session = liveSessions().value(liveKey(m_filePath, sid));
    if (session && session != this)
        session->abandonTransaction();
}

bool DemoSession::disconnectAfterTransactionOf(qint64 sid)
{
    QMutexLocker locker(&liveMutex);
    DemoSession *session = liveSessions().value(liveKey(m_filePath, sid));
    if (!session || session == this || !session->m_inTransaction)
        return false;
    session->m_disconnectAfterTransaction = true;
    return true;
}

bool DemoSession::transactionEnded()
{
    if (!m_disconnectAfterTransaction.exchange(false))
        return false;
    m_db.prepare(QStringLiteral("UPDATE \"demo_v$session\" SET status = 'KILLED', "
                                "server = 'PSEUDO' WHERE sid = ? AND \"SERIAL#\" = ?"))
        .bind(1, m_context.sid)
        .bind(2, m_context.serial)
        .step();
    return true;
}

QVariant DemoSession::evaluate(const Ast::ExprPtr &expr, const QVector<QVariant> &values)
{
    QVector<SqlType> types;
    for (const QVariant &value : values)
        types << bindType(value);
    SqlTranslator translator([this](const QString &name) { return objectColumns(name); }, types,
                             m_context.release);
    const Translation translation = translator.translateValue(expr);
    checkDictionaryAccess(translation.objects);
    try {
        Local::Statement statement = m_db.prepare(translation.sql);
        bindValues(statement, values);
        if (!statement.step())
            return QVariant();
        return typedValue(statement, 0, translation.columns[0].type);
    } catch (const Local::SqliteError &error) {
        throw translateSqliteError(error.message());
    }
}

// Every call starts here: a session that was never connected, or was killed, cannot work.
void DemoSession::checkCallable()
{
    if (!m_connected)
        throw oraError(3114);
    try {
        auto status = m_db.prepare(QStringLiteral(
            "SELECT status FROM \"demo_v$session\" WHERE sid = ? AND \"SERIAL#\" = ?"));
        status.bind(1, m_context.sid).bind(2, m_context.serial);
        const bool alive = status.step() && status.textValue(0) != QLatin1String("KILLED");
        if (!alive) {
            abandonTransaction();
            disconnect();
            throw oraError(28);
        }
    } catch (const Local::SqliteError &error) {
        throw translateSqliteError(error.message());
    }
    m_context.statementTime = nowJulian();
}

// ---- privileges and the dictionary -----------------------------------------------------------

bool DemoSession::hasSystemPrivilege(const QString &privilege)
{
    if (m_context.userName == QLatin1String("SYS"))
        return true;
    return Security::hasSystemPrivilege(m_db, m_context.userName, privilege);
}

void DemoSession::checkDictionaryAccess(const QStringList &objects)
{
    for (const QString &object : objects) {
        if (object.startsWith(QLatin1String("X$"))) {
            if (!m_context.sysdba)
                throw oraError(942);
            continue;
        }
        const bool restricted =
            object.startsWith(QLatin1String("DBA_")) || object.startsWith(QLatin1String("V$")) ||
            object.startsWith(QLatin1String("GV$")) || object == QLatin1String("AUD$") ||
            object == QLatin1String("USER$");
        if (!restricted)
            continue;
        if (!m_readsDictionary)
            m_readsDictionary = hasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"));
        if (!*m_readsDictionary)
            throw oraError(942);
    }
}

std::optional<QVector<ColumnInfo>> DemoSession::objectColumns(const QString &name)
{
    const QString key = name.toLower();
    const auto cached = m_schema.constFind(key);
    if (cached != m_schema.constEnd())
        return cached.value();
    std::optional<QVector<ColumnInfo>> result;
    auto exists = m_db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type IN ('view', 'table') AND lower(name) = ?"));
    exists.bind(1, key);
    if (exists.step()) {
        QVector<ColumnInfo> columns;
        auto info = m_db.prepare(
            QStringLiteral("PRAGMA table_info(\"%1\")")
                .arg(exists.textValue(0).replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        while (info.step()) {
            SqlType type = SqlType::Unknown;
            switch (declaredKind(info.textValue(2))) {
            case DeclaredKind::Number:
                type = SqlType::Number;
                break;
            case DeclaredKind::Date:
                type = SqlType::Date;
                break;
            case DeclaredKind::Raw:
                type = SqlType::Raw;
                break;
            case DeclaredKind::Text:
                type = info.textValue(2).isEmpty() ? SqlType::Unknown : SqlType::Text;
                break;
            }
            columns.push_back({info.textValue(1), type});
        }
        result = columns;
    }
    m_schema.insert(key, result);
    return result;
}

// ---- statements ------------------------------------------------------------------------------

// A small table first; it grows while the column keeps bringing more distinct values than it
// holds, up to a size that still stays in the cache.
template <typename Key>
RepeatedValues::Slot<Key> &RepeatedValues::slotFor(std::vector<Slot<Key>> &table, size_t hash)
{
    constexpr size_t kFirstSlots = 64;
    constexpr size_t kMostSlots = 4096;
    if (table.empty()) {
        table.resize(kFirstSlots);
    } else if (table.size() < kMostSlots && m_missesSinceGrowth > qint64(2 * table.size())) {
        table = std::vector<Slot<Key>>(table.size() * 4);
        m_missesSinceGrowth = 0;
    }
    return table[hash & (table.size() - 1)]; // the sizes are powers of two
}

QVariant RepeatedValues::text(const char *utf8, int size)
{
    if (!m_sharing)
        return QString::fromUtf8(utf8, size);
    const std::string_view key(utf8, size_t(size));
    Slot<std::string> &slot = slotFor(m_texts, std::hash<std::string_view>()(key));
    if (slot.value.isValid() && slot.key == key) {
        counted(true);
        return slot.value;
    }
    const QVariant value = QString::fromUtf8(utf8, size);
    slot.key.assign(key);
    slot.value = value;
    counted(false);
    return value;
}

QVariant RepeatedValues::date(double julian)
{
    if (!m_sharing)
        return fromJulian(julian);
    quint64 bits = 0;
    std::memcpy(&bits, &julian, sizeof bits);
    Slot<double> &slot = slotFor(m_dates, size_t((bits * 0x9E3779B97F4A7C15ull) >> 32));
    if (slot.value.isValid() && slot.key == julian) {
        counted(true);
        return slot.value;
    }
    const QVariant value = fromJulian(julian);
    slot.key = julian;
    slot.value = value;
    counted(false);
    return value;
}

// Every time the misses double, a column where fewer than one lookup in five finds a value
// stops sharing.
void RepeatedValues::counted(bool hit)
{
    if (hit) {
        ++m_hits;
        return;
    }
    ++m_missesSinceGrowth;
    if (++m_misses < m_nextReview)
        return;
    m_nextReview *= 2;
    if (m_hits * 4 < m_misses) {
        m_sharing = false;
        m_texts = {};
        m_dates = {};
    }
}

QVariant typedValue(const Local::Statement &statement, int column, SqlType type,
                    RepeatedValues *repeated)
{
    // One call for the cell, then its parts without a call to the statement each: every column
    // call checks the statement and its row again, and a big result reads millions of cells.
    sqlite3_value *cell = sqlite3_column_value(statement.handle(), column);
    const int storage = sqlite3_value_type(cell);
    if (storage == SQLITE_NULL)
        return QVariant();
    switch (type) {
    case SqlType::Date:
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
            const double julian = sqlite3_value_double(cell);
            return repeated ? repeated->date(julian) : fromJulian(julian);
        }
        return serverDateTime(QDateTime::fromString(statement.textValue(column), Qt::ISODate));
    case SqlType::Raw:
        if (storage == SQLITE_BLOB)
            return QString::fromLatin1(statement.value(column).toByteArray().toHex().toUpper());
        return statement.textValue(column).toUpper();
    case SqlType::Text:
        if (storage == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(cell);
            return std::floor(v) == v && std::fabs(v) < 9e15
                       ? QString::number(static_cast<qlonglong>(v))
                       : QString::number(v, 'g', 15);
        }
        if (repeated && storage == SQLITE_TEXT) {
            const auto *utf8 = reinterpret_cast<const char *>(sqlite3_value_text(cell));
            return repeated->text(utf8, sqlite3_value_bytes(cell));
        }
        return statement.textValue(column);
    case SqlType::Number:
    case SqlType::Unknown:
        if (storage == SQLITE_INTEGER)
            return QVariant(static_cast<qlonglong>(sqlite3_value_int64(cell)));
        if (storage == SQLITE_FLOAT) {
            const double v = sqlite3_value_double(cell);
            if (std::floor(v) == v && std::fabs(v) < 9e15)
                return QVariant(static_cast<qlonglong>(v));
            return QVariant(v);
        }
        if (type == SqlType::Number) {
            bool ok = false;
            const double v = statement.textValue(column).toDouble(&ok);
            if (ok)
                return std::floor(v) == v && std::fabs(v) < 9e15
                           ? QVariant(static_cast<qlonglong>(v))
                           : QVariant(v);
        }
        return statement.value(column);
    }
    return statement.value(column);
}

namespace {

// What a result column turned out to hold, noted as its values are read, so that typing the
// column does not walk every row again.
struct ValueKinds
{
    bool text = false;      // a value that is no number
    bool number = false;
    bool fraction = false;  // a double
    bool nonString = false; // a value that is no QString
    void note(const QVariant &v)
    {
        if (!v.isValid())
            return;
        const int type = v.typeId();
        nonString = nonString || type != QMetaType::QString;
        if (type == QMetaType::Double)
            number = fraction = true;
        else if (type == QMetaType::LongLong)
            number = true;
        else
            text = true;
    }
};

ColumnType columnTypeFor(SqlType type, const ValueKinds &kinds)
{
    switch (type) {
    case SqlType::Date:
        return ColumnType::DateTime;
    case SqlType::Raw:
        return ColumnType::Raw;
    case SqlType::Text:
        return ColumnType::Text;
    case SqlType::Number:
    case SqlType::Unknown:
        break;
    }
    if (type == SqlType::Unknown && (kinds.text || !kinds.number))
        return ColumnType::Text;
    return kinds.fraction ? ColumnType::Float : ColumnType::Integer;
}

} // namespace

ResultSet DemoSession::runQuery(const QString &sql, const BindList &binds, bool checkPrivileges)
{
    SqlParser parser(sql);
    const Ast::QueryPtr parsed = parser.parseQueryStatement();
    const QVector<QVariant> values = resolveBinds(parser.bindNames(), binds, false);
    QVector<SqlType> types;
    for (const QVariant &value : values)
        types << bindType(value);
    SqlTranslator translator([this](const QString &name) { return objectColumns(name); }, types,
                             m_context.release);
    const Translation translation = translator.translateQuery(*parsed);
    if (checkPrivileges)
        checkDictionaryAccess(translation.objects);

    ResultSet result;
    std::vector<ValueKinds> kinds(translation.columns.size());
    try {
        fillTableCalls(translation.tableCalls, values);
        Local::Statement statement = m_db.prepare(translation.sql);
        bindValues(statement, values);
        const int count = translation.columns.size();
        std::vector<RepeatedValues> repeated(count);
        while (statement.step()) {
            QVector<QVariant> row(count);
            for (int i = 0; i < count; ++i) {
                row[i] = typedValue(statement, i, translation.columns[i].type, &repeated[i]);
                kinds[i].note(row[i]);
            }
            result.rows.push_back(std::move(row));
        }
    } catch (const Local::SqliteError &error) {
        dropTableCalls(translation.tableCalls);
        // Set QUVINTA_DEMO_TRACE to see the SQLite text behind a failing statement.
        if (qEnvironmentVariableIsSet("QUVINTA_DEMO_TRACE"))
            qWarning("%s\n%s", qPrintable(translation.sql), qPrintable(error.message()));
        throw translateSqliteError(error.message());
    } catch (...) {
        dropTableCalls(translation.tableCalls);
        throw;
    }
    dropTableCalls(translation.tableCalls);
    if (checkPrivileges) {
        try {
            Audit::recordObjectAccess(m_db, m_context, translation.objects, Audit::Select, 0);
        } catch (const Local::SqliteError &) {
            // A query does not fail for its audit record (another session holds the file).
        }
    }
    for (int i = 0; i < translation.columns.size(); ++i) {
        const ColumnType type = columnTypeFor(translation.columns[i].type, kinds[i]);
        if (type == ColumnType::Text && kinds[i].nonString) {
            for (QVector<QVariant> &row : result.rows) {
                if (row[i].isValid() && row[i].typeId() != QMetaType::QString)
                    row[i] = row[i].typeId() == QMetaType::Double
                                 ? QVariant(QString::number(row[i].toDouble(), 'g', 15))
                                 : QVariant(row[i].toString());
            }
        }
        result.columns.push_back({translation.columns[i].name, type});
    }
    return result;
}

void DemoSession::fillTableCalls(const QVector<TableCall> &calls, const QVector<QVariant> &values)
{
    for (const TableCall &call : calls) {
        const PackageRoutine *routine = findRoutine(call.routine, m_context.release);
        if (!routine || !routine->table)
            throw oraError(904, {call.routine});
        QVariantList args;
        if (!call.arguments.isEmpty()) {
            Local::Statement statement =
                m_db.prepare(QStringLiteral("SELECT ") + call.arguments.join(QStringLiteral(", ")));
            bindValues(statement, values);
            statement.step();
            for (int i = 0; i < call.arguments.size(); ++i)
                args << typedValue(statement, i, SqlType::Unknown);
        }
        const QVector<QVariantList> rows = routine->table(*this, args);
        QStringList columns;
        QStringList marks;
        for (const Column &column : routine->tableColumns) {
            QString type = QStringLiteral("TEXT");
            if (column.type == ColumnType::Integer || column.type == ColumnType::Float)
                type = QStringLiteral("NUMBER");
            else if (column.type == ColumnType::DateTime)
                type = QStringLiteral("DATE");
            columns << QLatin1Char('"') + column.name + QStringLiteral("\" ") + type;
            marks << QStringLiteral("?");
        }
        m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"%1\"; CREATE TEMP TABLE \"%1\" (%2)")
                      .arg(call.table, columns.join(QStringLiteral(", "))));
        Local::Statement insert =
            m_db.prepare(QStringLiteral("INSERT INTO temp.\"%1\" VALUES (%2)")
                             .arg(call.table, marks.join(QStringLiteral(", "))));
        for (const QVariantList &row : rows) {
            insert.reset();
            for (int i = 0; i < marks.size(); ++i) {
                const QVariant value = row.value(i);
                insert.bind(i + 1, value.typeId() == QMetaType::QDateTime
                                       ? QVariant(toJulian(value.toDateTime()))
                                       : value);
            }
            insert.step();
        }
    }
}

void DemoSession::dropTableCalls(const QVector<TableCall> &calls)
{
    for (const TableCall &call : calls) {
        try {
            m_db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"%1\"").arg(call.table));
        } catch (const Local::SqliteError &) {
        }
    }
}

void DemoSession::beginTransaction()
{
    if (!m_inTransaction) {
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_inTransaction = true;
    }
}

void DemoSession::atomically(const std::function<void()> &body)
{
    m_db.exec(QStringLiteral("SAVEPOINT demo_statement"));
    try {
        body();
    } catch (...) {
        m_db.exec(QStringLiteral("ROLLBACK TO demo_statement"));
        m_db.exec(QStringLiteral("RELEASE demo_statement"));
        throw;
    }
    m_db.exec(QStringLiteral("RELEASE demo_statement"));
}

void DemoSession::runDml(const QString &sql, const BindList &binds)
{
    SqlParser parser(sql);
    const Ast::Dml dml = parser.parseDmlStatement();
    const QVector<QVariant> values = resolveBinds(parser.bindNames(), binds, false);
    QVector<SqlType> types;
    for (const QVariant &value : values)
        types << bindType(value);
    SqlTranslator translator([this](const QString &name) { return objectColumns(name); }, types,
                             m_context.release);
    const Translation translation = translator.translateDml(dml);
    checkDictionaryAccess(translation.objects);
    // SYS's views are changed by SYS alone.
    if (translation.objects.contains(QStringLiteral("DBA_JOBS")) &&
        m_context.userName != QLatin1String("SYS"))
        throw oraError(1031);
    const QString verb = firstWord(tokenize(sql));
    if (translation.objects.contains(QStringLiteral("AUD$")))
        Audit::checkTrailChange(*this, verb);
    try {
        beginTransaction();
        atomically([&] {
            Local::Statement statement = m_db.prepare(translation.sql);
            bindValues(statement, values);
            statement.step();
        });
        if (verb == QLatin1String("DELETE"))
            Audit::recordObjectAccess(m_db, m_context, translation.objects, Audit::Delete, 0);
    } catch (const Local::SqliteError &error) {
        throw translateSqliteError(error.message());
    }
}

void DemoSession::runDdl(const std::function<bool()> &body, const QString &sql)
{
    try {
        // Oracle commits the open transaction before any DDL, whether or not it succeeds.
        if (m_inTransaction) {
            m_db.exec(QStringLiteral("COMMIT"));
            m_inTransaction = false;
            // The session that was to go once its transaction ended runs no DDL.
            if (transactionEnded())
                checkCallable();
        }
        // Deferred: a KILL must be able to end its victim's transaction before it writes.
        m_db.exec(QStringLiteral("BEGIN"));
    } catch (const Local::SqliteError &error) {
        throw translateSqliteError(error.message());
    }
    bool done = false;
    try {
        done = body();
    } catch (const Local::SqliteError &error) {
        m_db.exec(QStringLiteral("ROLLBACK"));
        throw translateSqliteError(error.message());
    } catch (...) {
        m_db.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    m_db.exec(done ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
    if (!done) {
        Q_UNUSED(sql);
        throw oraError(900);
    }
    // Grants and revokes may have changed what this session reads.
    m_readsDictionary.reset();
}

void DemoSession::runStatement(const QString &sql, const BindList &binds)
{
    const QVector<Token> tokens = tokenize(sql);
    const QString first = firstWord(tokens);
    const bool plsql = first == QLatin1String("BEGIN") || first == QLatin1String("DECLARE");
    if (!plsql && tokens.size() > 1 && tokens[tokens.size() - 2].isOp(";"))
        throw oraError(911);
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH") ||
        (!tokens.isEmpty() && tokens[0].isOp("("))) {
        runQuery(sql, binds, true);
    } else if (first == QLatin1String("INSERT") || first == QLatin1String("UPDATE") ||
               first == QLatin1String("DELETE")) {
        runDml(sql, binds);
    } else if (plsql) {
        BindList values = binds;
        runPlsqlBlock(*this, sql, values);
    } else if (first == QLatin1String("CALL")) {
        BindList values = binds;
        runPlsqlBlock(*this,
                      QStringLiteral("BEGIN ") + sql.trimmed().mid(4) + QStringLiteral("; END;"),
                      values);
    } else if (first == QLatin1String("COMMIT")) {
        commit();
    } else if (first == QLatin1String("ROLLBACK")) {
        if (firstWord(tokens, 1) == QLatin1String("TO")) {
            const int nameAt = firstWord(tokens, 2) == QLatin1String("SAVEPOINT") ? 3 : 2;
            const QString name = nameAt < tokens.size() ? tokens[nameAt].value : QString();
            try {
                m_db.exec(QStringLiteral("ROLLBACK TO \"user_%1\"").arg(name));
            } catch (const Local::SqliteError &) {
                throw OracleError::make(1086, QStringLiteral("savepoint '%1' never established in "
                                                             "this session or is invalid")
                                                  .arg(name));
            }
        } else {
            rollback();
        }
    } else if (first == QLatin1String("SAVEPOINT")) {
        beginTransaction();
        m_db.exec(QStringLiteral("SAVEPOINT \"user_%1\"").arg(firstWord(tokens, 1)));
    } else if (first == QLatin1String("SET") &&
               firstWord(tokens, 1) == QLatin1String("TRANSACTION")) {
        beginTransaction();
    } else if (first == QLatin1String("ALTER") &&
               firstWord(tokens, 1) == QLatin1String("SESSION")) {
        alterSession(sql);
    } else {
        try {
            runDdl(
                [&] {
                    if (Security::execute(m_db, m_context.userName, sql))
                        return true;
                    for (const StatementFamily &family : statementFamilies()) {
                        if (family(*this, sql))
                            return true;
                    }
                    return false;
                },
                sql);
        } catch (const OracleError &error) {
            recordStatement(sql, error.code());
            throw;
        }
        recordStatement(sql, 0);
    }
}

// The audit record of a statement is the server's own write: its failure fails no statement.
void DemoSession::recordStatement(const QString &sql, int returnCode)
{
    try {
        Audit::recordStatement(m_db, m_context, sql, returnCode);
    } catch (const Local::SqliteError &) {
    }
}

void DemoSession::execute(const QString &sql, const BindList &binds)
{
    checkCallable();
    runStatement(sql, binds);
    if (autoCommit())
        commit();
}

ResultSet DemoSession::query(const QString &sql, const BindList &binds)
{
    checkCallable();
    const QVector<Token> tokens = tokenize(sql);
    const QString first = firstWord(tokens);
    if (first == QLatin1String("SELECT") || first == QLatin1String("WITH") ||
        (!tokens.isEmpty() && tokens[0].isOp("(")))
        return runQuery(sql, binds, true);
    runStatement(sql, binds);
    return {};
}

ResultSet DemoSession::internalQuery(const QString &sql, const BindList &binds)
{
    return runQuery(sql, binds, false);
}

void DemoSession::executeBlock(const QString &sql, BindList &binds)
{
    checkCallable();
    runPlsqlBlock(*this, sql, binds);
    if (autoCommit())
        commit();
}

QVariantList DemoSession::callProcedure(const QString &name, const QVariantList &args)
{
    checkCallable();
    QVariantList returned = args;
    callRoutine(*this, name, returned);
    if (autoCommit())
        commit();
    return returned;
}

void DemoSession::invokeRoutine(const PackageRoutine &routine, QVariantList &args)
{
    std::optional<OracleError> failure;
    const auto body = [&] {
        try {
            routine.procedure(*this, args);
        } catch (const CommittedFailure &committed) {
            failure = committed.error;
        }
    };
    try {
        if (routine.transactional || m_inTransaction) {
            // A failing call that opened the transaction leaves none behind: it changed nothing.
            const bool opened = !m_inTransaction;
            beginTransaction();
            try {
                atomically(body);
            } catch (...) {
                if (opened) {
                    m_db.exec(QStringLiteral("ROLLBACK"));
                    m_inTransaction = false;
                }
                throw;
            }
        } else {
            m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
            try {
                body();
            } catch (...) {
                m_db.exec(QStringLiteral("ROLLBACK"));
                throw;
            }
            m_db.exec(QStringLiteral("COMMIT"));
        }
    } catch (const Local::SqliteError &error) {
        throw translateSqliteError(error.message());
    }
    if (failure) {
        // The failure's record is part of the work: it stays even though the call fails.
        if (autoCommit())
            commit();
        throw *failure;
    }
}

void DemoSession::commit()
{
    endTransaction(QStringLiteral("COMMIT"));
}

void DemoSession::rollback()
{
    endTransaction(QStringLiteral("ROLLBACK"));
}

void DemoSession::endTransaction(const QString &statement)
{
    checkCallable();
    if (!m_inTransaction)
        return;
    try {
        m_db.exec(statement);
    } catch (const Local::SqliteError &error) {
        throw translateSqliteError(error.message());
    }
    m_inTransaction = false;
    transactionEnded();
}

// ---- ALTER SESSION ---------------------------------------------------------------------------

void DemoSession::alterSession(const QString &sql)
{
    SqlParser parser(sql);
    parser.expectWord("ALTER");
    parser.expectWord("SESSION");
    if (parser.acceptWord("ENABLE") || parser.acceptWord("DISABLE") || parser.acceptWord("FORCE") ||
        parser.acceptWord("CLOSE") || parser.acceptWord("ADVISE")) {
        while (!parser.atEnd())
            parser.next();
        return;
    }
    if (!parser.acceptWord("SET"))
        throw oraError(2248);
    if (parser.atEnd())
        throw oraError(922);
    while (!parser.atEnd()) {
        const Token &nameToken = parser.next();
        if (nameToken.type != Token::Type::Identifier &&
            nameToken.type != Token::Type::QuotedIdentifier)
            throw oraError(922);
        const QString name = nameToken.value.toUpper();
        // SET EVENTS takes its text without an equal sign.
        if (name == QLatin1String("EVENTS") && parser.peek().type == Token::Type::String) {
            parser.next();
            continue;
        }
        parser.expectOp("=", 922);
        QString value;
        const Token &valueToken = parser.next();
        if (valueToken.type == Token::Type::End)
            throw oraError(922);
        value = valueToken.value;
        if (valueToken.isOp("-") && parser.peek().type == Token::Type::Number)
            value = QLatin1Char('-') + parser.next().value;

        try {
            if (name == QLatin1String("CURRENT_SCHEMA")) {
                auto user = m_db.prepare(
                    QStringLiteral("SELECT user_id FROM \"demo_dba_users\" WHERE username = ?"));
                user.bind(1, value.toUpper());
                if (!user.step())
                    throw oraError(1435);
                m_context.currentSchema = value.toUpper();
                m_db.prepare(QStringLiteral(
                                 "UPDATE \"demo_v$session\" SET schemaname = ?, \"SCHEMA#\" = ? "
                                 "WHERE sid = ?"))
                    .bind(1, m_context.currentSchema)
                    .bind(2, user.intValue(0))
                    .bind(3, m_context.sid)
                    .step();
            } else if (name == QLatin1String("SQL_TRACE")) {
                const QString flag = value.toUpper();
                if (flag != QLatin1String("TRUE") && flag != QLatin1String("FALSE"))
                    throw oraError(
                        96, {flag, QStringLiteral("sql_trace"), QStringLiteral("FALSE, TRUE")});
                m_db.prepare(
                        QStringLiteral("UPDATE \"demo_v$session\" SET sql_trace = ? WHERE sid = ?"))
                    .bind(1, flag == QLatin1String("TRUE") ? QStringLiteral("ENABLED")
                                                           : QStringLiteral("DISABLED"))
                    .bind(2, m_context.sid)
                    .step();
            } else if (name == QLatin1String("NLS_DATE_FORMAT")) {
                m_context.nlsDateFormat = value;
            } else if (name == QLatin1String("NLS_TIMESTAMP_FORMAT")) {
                m_context.nlsTimestampFormat = value;
            } else if (name.startsWith(QLatin1String("NLS_")) || name == QLatin1String("EVENTS") ||
                       name == QLatin1String("TIME_ZONE") || name == QLatin1String("CONTAINER") ||
                       name == QLatin1String("EDITION") ||
                       name == QLatin1String("ISOLATION_LEVEL") ||
                       name == QLatin1String("TRACEFILE_IDENTIFIER") ||
                       name.startsWith(QLatin1Char('_'))) {
                // Accepted; the demo instance does not change its behaviour for them.
            } else {
                auto parameter =
                    m_db.prepare(QStringLiteral("SELECT isses_modifiable FROM \"demo_v$parameter\" "
                                                "WHERE lower(name) = lower(?)"));
                parameter.bind(1, name);
                if (!parameter.step())
                    throw oraError(2248);
                if (parameter.textValue(0) != QLatin1String("TRUE"))
                    throw oraError(2095);
                setSessionParameter(*this, name, value,
                                    valueToken.type == Token::Type::String);
            }
        } catch (const Local::SqliteError &error) {
            throw translateSqliteError(error.message());
        }
        parser.acceptOp(",");
    }
}

} // namespace Oracle::Demo
