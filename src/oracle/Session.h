#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>
#include <stdexcept>

namespace Oracle {

// The connect modes of a logon; their option texts are "cmNormal", "cmSysDBA", "cmSysOper".
enum class ConnectMode { Normal, SysDba, SysOper };

// A server error. code is the ORA number (942 for ORA-00942); text is the server's whole message,
// "ORA-00942: table or view does not exist", several lines when the server stacks errors.
class OracleError : public std::runtime_error
{
public:
    OracleError(int code, const QString &text);
    // Builds "ORA-nnnnn: message" from the code and the bare message.
    static OracleError make(int code, const QString &message);

    int code() const { return m_code; }
    QString text() const { return m_text; }

private:
    int m_code;
    QString m_text;
};

// How a result column's values are typed. NULL is always an invalid QVariant.
enum class ColumnType {
    Text,     // QString
    Integer,  // qlonglong
    Float,    // double
    DateTime, // QDateTime as serverDateTime makes it
    Raw,      // QString of upper-case hexadecimal digits
};

struct Column
{
    QString name; // as the server reports it (upper case unless quoted)
    ColumnType type = ColumnType::Text;
};

struct ResultSet
{
    QVector<Column> columns;
    QVector<QVector<QVariant>> rows;

    int columnIndex(const QString &name) const; // case-insensitive; -1 when absent
};

// A bind value: by position when name is empty, else by name (":name" without the colon).
// QVariant types: invalid (NULL), QString, int/qlonglong, double, QDateTime, QDate.
struct BindValue
{
    QString name;
    QVariant value;
    // Bound IN OUT by executeBlock: afterwards value holds what the block left in it.
    bool output = false;
};
using BindList = QVector<BindValue>;
BindList positional(const QVariantList &values);

struct ConnectParams
{
    QString userName;
    QString password;
    QString server;      // TNS alias, direct-mode text host:port:SID=x / host:port:SN=x, or demo name
    bool direct = false; // the "Direct" option
    ConnectMode mode = ConnectMode::Normal;
    QString newPassword; // when not empty: change the expired password during logon (ORA-28001)
};

// One session on an Oracle instance, real or demo. Every failing call throws OracleError.
class Session
{
public:
    virtual ~Session() = default;

    virtual void connect(const ConnectParams &params) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // Five dot-separated numbers, for example "19.0.0.0.0".
    virtual QString serverVersion() const = 0;

    virtual void execute(const QString &sql, const BindList &binds = {}) = 0;
    virtual ResultSet query(const QString &sql, const BindList &binds = {}) = 0;
    // Runs a PL/SQL block whose binds marked output receive what the block assigned to them
    // (OUT and IN OUT arguments of the procedures it calls, assignments to the bind).
    virtual void executeBlock(const QString &sql, BindList &binds) = 0;
    // Calls a stored procedure ("sys.dbms_application_info.set_client_info") with the arguments
    // in order, and answers them as the call left them: an OUT or IN OUT parameter holds what
    // the procedure assigned (a task name the server chose), the others come back unchanged.
    virtual QVariantList callProcedure(const QString &name, const QVariantList &args = {}) = 0;
    // The same, writing the arguments back into args.
    void callProcedureInOut(const QString &name, QVariantList &args)
    {
        args = callProcedure(name, args);
    }
    virtual void commit() = 0;
    virtual void rollback() = 0;

    // On by default: every statement executed and every procedure called is committed as soon
    // as it succeeds. A caller that needs several statements in one transaction turns it off,
    // then commits or rolls back itself.
    void setAutoCommit(bool on) { m_autoCommit = on; }
    bool autoCommit() const { return m_autoCommit; }

    const ConnectParams &connectParams() const { return m_params; }
    // The warning the server gave with a logon that succeeded ("ORA-28002: the password will
    // expire within 7 days"); empty when it gave none.
    QString logonWarning() const { return m_logonWarning; }

    // The longest a single call to the server may take, in seconds, before it is given up and
    // the connection counted as lost, so that a network gone silent never leaves the console
    // waiting for ever; 0 (the default) waits as long as the call takes. Kept across connects.
    virtual void setCallTimeout(int seconds) { m_callTimeout = seconds; }
    int callTimeout() const { return m_callTimeout; }

protected:
    ConnectParams m_params;
    QString m_logonWarning;
    bool m_autoCommit = true;
    int m_callTimeout = 0;
};

// The backend for a server text: a demo instance name gives a demo session, anything else a
// session over the Oracle client library.
std::unique_ptr<Session> createSession(const QString &server);

// Names a user can pick: the TNS aliases of tnsnames.ora and the demo instances, sorted.
QStringList knownServers();

// Server dates carry no time zone: a DATE is the date and time as the server keeps them. They
// are held as QDateTime in Qt::UTC, which Qt never moves through a zone: a local QDateTime could
// not hold a time that falls in the client's daylight-saving gap (it turns invalid) and costs a
// call to the C library to make. Order and compare them by their date and time
// (wallClockMSecs), never against the instant of a local QDateTime.
QDateTime serverDateTime(QDate date, QTime time);
inline QDateTime serverDateTime(const QDateTime &wallClock)
{
    return serverDateTime(wallClock.date(), wallClock.time());
}
// Milliseconds from the start of the Julian calendar by the date and time alone, whatever the
// QDateTime's zone: the order of wall-clock times.
qint64 wallClockMSecs(const QDateTime &value);

// Local date-times (log stamps, the client's clock) ask the C library for the zone each time.
// With TZ unset, glibc then checks /etc/localtime on disk, one stat() per call. Naming that same
// file in TZ keeps the zone and drops the checks (a change of the system zone then shows after
// a restart). Call it first in main, before any thread exists.
void pinLocalTimeZone();

} // namespace Oracle
