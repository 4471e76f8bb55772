// A stand-in for the Oracle client library, for tests only: it exports the entry points the
// backend loads and carries them out on a demo instance, so the backend's own code runs through
// dlopen exactly as with a real client. The demo engine has one text type and one date-time type;
// the describe reports text longer than 4000 bytes as CLOB, and date-times as the type a test
// chooses (DATE unless they carry fractions of a second), so that every fetch path of the backend
// is taken. A test may also declare the server types of a query's columns (LONG, NVARCHAR2,
// INTERVAL, BFILE, XMLTYPE...): the describe then reports them with their sizes and character set
// forms, and the fetch gives their values as a client gives them, refusing a define the client
// would refuse.

#include "StandInControl.h"

#include "oracle/Session.h"
#include "oracle/demo/DemoInstances.h"
#include "oracle/oci/OciApi.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace Oracle::Oci::Api;
using Oracle::BindList;
using Oracle::ColumnType;
using Oracle::OracleError;
using Oracle::ResultSet;

namespace Oracle::Oci::Api {

// Base of the handles an environment owns. Each handle records its environment so that
// OCIHandleFree can unlink it from that environment's children before deleting it.
struct Handle
{
    // Virtual, so that ~OCIEnv, which deletes children through Handle pointers, runs each derived
    // destructor, OCISession's among them.
    virtual ~Handle() = default;
    OCIEnv *env = nullptr;
};

struct OCIEnv
{
    OCIEnv();
    ~OCIEnv();
    // Holds the error, server, service and session handles made by OCIHandleAlloc on this
    // environment. They are deleted with it unless freed earlier. Statements and descriptors are
    // not kept here; g_liveStatements and g_liveDescriptors track them instead.
    std::set<Handle *> children;
    ub4 mode = 0;
};

struct OCIError : Handle
{
    struct Record
    {
        int code;
        QByteArray text;
    };
    // The error stack of the last failed call, first record first. setError replaces it whole, and
    // OCIErrorGet reads it by a 1-based record number.
    std::vector<Record> records;
};

struct OCIServer : Handle
{
    // Upper-case name of the instance resolved at attach. OCISessionBegin and OCIPasswordChange
    // connect the demo to it.
    QString instance;
    bool attached = false;
    // The drop generation at attach time. Once QuvStandInDropConnections raises g_dropGeneration
    // past it, the connection counts as dropped.
    int generation = 0;
    // Set once a dropped connection has answered with end-of-file, so that later calls get "not
    // connected" instead.
    bool lossReported = false;
    bool timedOut = false; // a call ran past its timeout: the connection is unusable
};

struct OCISession : Handle
{
    // Credentials from OCIAttrSet, copied byte for byte with the size the caller gave.
    // OCISessionBegin reads them only for a logon with database credentials.
    QByteArray user;
    QByteArray password;
    // The connected demo session. It is null until a logon succeeds, and null again after
    // OCISessionEnd.
    std::unique_ptr<Oracle::Session> demo;
    ~OCISession() override;
};

struct OCISvcCtx : Handle
{
    OCIServer *server = nullptr;
    OCISession *session = nullptr;
    // connectionLost only asks whether this is zero, and only on a silent network.
    ub4 callTimeout = 0; // milliseconds
};

// References a caller's bind buffer, which is read at each execute rather than at bind time, so
// values changed between executions are picked up.
struct OCIBind
{
    ub4 position = 0; // 0 when bound by name
    QString name;
    void *value = nullptr;
    // Buffer size in bytes. When a length pointer was given, readBind reads *length bytes instead.
    sb4 size = 0;
    ub2 type = 0;
    sb2 *indicator = nullptr;
    ub2 *length = nullptr;
};

// References a caller's define buffer. OCIStmtFetch2 fills it on each row, or, for a dynamic
// define, hands the value out piece by piece.
struct OCIDefine
{
    void *value = nullptr;
    // Capacity in bytes. For SQLT_STR, writeValue keeps one byte of it for the terminating NUL.
    ub8 size = 0;
    ub2 type = 0;
    sb2 *indicator = nullptr;
    ub2 *length = nullptr;  // from OCIDefineByPos
    ub4 *length4 = nullptr; // from OCIDefineByPos2
    ub2 *code = nullptr;
    bool dynamic = false; // piecewise: buffers come with OCIStmtSetPieceInfo
    ub1 charsetForm = SQLCS_IMPLICIT;
};

// Describe data of one select-list column, filled by describe. OCIParamGet hands out a heap copy
// of it.
struct OCIParam
{
    QByteArray name;
    QByteArray typeName;
    ub2 type = 0;
    // The byte size the describe reports: two bytes per character for national text, and 0 for
    // LONG and LONG RAW.
    ub2 size = 0;
    // Length in characters. It is non-zero only for VARCHAR2 and CHAR columns.
    ub2 charSize = 0;
    ub1 charsetForm = SQLCS_IMPLICIT;
};

// One LONG or LONG RAW value of the current row, handed over piece by piece.
struct PendingPiece
{
    // The define this value is for. OCIStmtGetPieceInfo returns it as the handle, and
    // OCIStmtSetPieceInfo finds the piece through it.
    OCIDefine *define = nullptr;
    // The whole value as text or raw bytes, made when the row is fetched. Each piece is cut from
    // it starting at offset.
    QByteArray bytes;
    bool null = false;
    qsizetype offset = 0;
    // OCI_FIRST_PIECE until the first piece has been delivered, then OCI_NEXT_PIECE.
    ub1 piece = OCI_FIRST_PIECE;
    // nextPiece clears this after each piece, so every further piece needs a fresh
    // OCIStmtSetPieceInfo.
    void *buffer = nullptr; // from OCIStmtSetPieceInfo, for the next fetch call
    ub4 *length = nullptr;
    sb2 *indicator = nullptr;
    ub2 *code = nullptr;
};

struct OCIStmt
{
    // The service the statement was prepared on. Execute and fetch reach the demo through its
    // session.
    OCISvcCtx *service = nullptr;
    QString sql;
    // The code statementType gives for the leading keyword, or 0 when the keyword is unknown.
    ub2 type = 0;
    std::vector<std::unique_ptr<OCIBind>> binds;
    // Keyed by 1-based position, so fetch fills defines in column order. A second define on the
    // same position replaces the first.
    std::map<ub4, std::unique_ptr<OCIDefine>> defines;
    // True once a query has been executed. OCIStmtFetch2 and OCI_ATTR_PARAM_COUNT both require it.
    bool open = false;
    ResultSet result;
    std::vector<OCIParam> params;
    // Index of the row the next fetch returns.
    int nextRow = 0;
    std::vector<PendingPiece> pieces; // of the row being fetched
    // Index into pieces of the value being delivered now.
    size_t currentPiece = 0;
    // Set by writeValue when a static define of the current row was cut short. rowDone turns it
    // into a warning once the row completes.
    bool rowTruncated = false;
};

// One descriptor type serves CLOB, NCLOB, BLOB and BFILE locators; writeValue fills the fields the
// define type needs.
struct OCILobLocator
{
    QByteArray bytes;   // BLOB content
    QString characters; // CLOB content
    bool binary = false;
    bool national = false; // NCLOB
    QString directory;     // BFILE
    QString fileName;
};

} // namespace Oracle::Oci::Api

namespace {

// A registered instance, keyed in instances() by its upper-case name.
struct Instance
{
    QString name;
    // Set by QuvStandInSetInstanceDown. A logon to an instance that is down fails with the
    // ORA-01034 stack.
    bool down = false;
};

// A function-local static is built on first use, whatever order the library's other statics are
// set up in.
QMap<QString, Instance> &instances()
{
    static QMap<QString, Instance> map;
    return map;
}

// Sessions with a demo connection; QuvStandInDropConnections disconnects them and
// QuvStandInOpenSessions counts them. A session leaves the set on OCISessionEnd or when it is
// destroyed.
std::set<OCISession *> &liveSessions()
{
    static std::set<OCISession *> sessions;
    return sessions;
}

// Raised by each QuvStandInDropConnections. A server attached under a lower value counts as
// dropped.
int g_dropGeneration = 0;
// The describe type for date-time columns, chosen by the test.
ub2 g_dateTimeType = TYPE_DATE;
QByteArray g_lastConnectString;
// One declared server type per column position, set by QuvStandInDeclareColumns. An empty list
// lets describe infer every type.
QStringList g_declaredTypes;
bool g_envWarning = false;
bool g_serverStatusUnreadable = false;
bool g_networkSilent = false;
// Counts calls that hit a connection already known to be gone, so a test can check that the
// backend stops calling.
int g_callsAfterLoss = 0;
// Counts frees and releases of handles that are not in the live sets.
int g_invalidHandles = 0;
int g_liveEnvironments = 0;
std::set<const void *> g_liveStatements;
std::set<const void *> g_liveDescriptors;

// Splits a message into stacked records. Example: "ORA-01034: A\nORA-27101: B\nLinux Error: 2"
// gives record 1034 with "ORA-01034: A\n" and record 27101 with the last two lines. A line that
// matches no record start stays with the record before it.
void setError(OCIError *error, int code, const QString &text)
{
    // Without an error handle the message is dropped; callers still return their status.
    if (!error)
        return;
    error->records.clear();
    // The server stacks errors as records of their own; each ends with a newline.
    static const QRegularExpression recordStart(QStringLiteral("^(ORA|TNS)-(\\d+)"));
    QStringList current;
    int currentCode = code;
    auto flush = [&] {
        if (!current.isEmpty())
            error->records.push_back({currentCode, (current.join('\n') + '\n').toUtf8()});
        current.clear();
    };
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = recordStart.match(line);
        // A matching first line opens the first record but keeps the code the caller passed, not
        // the one in the text.
        if (m.hasMatch() && !current.isEmpty()) {
            flush();
            currentCode = m.captured(2).toInt();
        }
        current << line;
    }
    flush();
}

// Example: code 942 with "table or view does not exist" gives "ORA-00942: table or view does not
// exist", the code padded to five digits.
sword fail(OCIError *error, int code, const QString &message)
{
    setError(error, code,
             QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(message));
    return OCI_ERROR;
}

sword fail(OCIError *error, const OracleError &e)
{
    setError(error, e.code(), e.text());
    return OCI_ERROR;
}

// A dropped connection answers its first call with end-of-file and later ones with "not
// connected", as a client does. On a silent network a call ends with its timeout, after which
// the connection is unusable; without a timeout it would wait for ever, which a test must never
// do, so the stand-in stops the test instead.
bool connectionLost(OCISvcCtx *service, OCIError *error)
{
    // A missing or detached server answers as a client with no connection at all would.
    OCIServer *server = service ? service->server : nullptr;
    if (!server || !server->attached) {
        fail(error, 3114, QStringLiteral("not connected to ORACLE"));
        return true;
    }
    // This is checked before the drop itself, so only the first call after a drop reports
    // end-of-file. Trace: a server of generation 0 meets g_dropGeneration 1. Its first call gets
    // 3113 and sets lossReported; each later call gets 3114 and raises g_callsAfterLoss. A
    // timed-out connection stays dead even without a drop.
    if (server->timedOut || (server->generation < g_dropGeneration && server->lossReported)) {
        ++g_callsAfterLoss;
        fail(error, 3114, QStringLiteral("not connected to ORACLE"));
        return true;
    }
    if (server->generation < g_dropGeneration) {
        server->lossReported = true;
        fail(error, 3113, QStringLiteral("end-of-file on communication channel"));
        return true;
    }
    if (g_networkSilent) {
        if (service->callTimeout == 0)
            qFatal("a call without a timeout on a silent network would wait for ever");
        // Marks the connection dead, so later calls and the server status both see it as lost.
        server->timedOut = true;
        fail(error, 3156, QStringLiteral("OCI call timed out"));
        return true;
    }
    return false;
}

// Every call that talks to the server goes through here. A null result means the error is already
// set.
Oracle::Session *openSession(OCISvcCtx *service, OCIError *error)
{
    if (!service || connectionLost(service, error))
        return nullptr;
    // Covers a service before any logon and after OCISessionEnd, when demo is null.
    if (!service->session || !service->session->demo) {
        fail(error, 1012, QStringLiteral("not logged on"));
        return nullptr;
    }
    return service->session->demo.get();
}

QString instanceFor(const QString &identifier, OCIError *error, bool &ok)
{
    ok = false;
    // Names are upper-cased before lookup, so connect strings match instances in any case.
    QString name = identifier.trimmed();
    // An empty connect string reaches the local instance that ORACLE_SID names.
    if (name.isEmpty()) {
        name = qEnvironmentVariable("ORACLE_SID").trimmed();
        if (name.isEmpty()) {
            fail(error, 12162, QStringLiteral("TNS:net service name is incorrectly specified"));
            return {};
        }
    }
    // A connect descriptor. SID wins over SERVICE_NAME when both name a registered instance.
    // Example: "(DESCRIPTION=(CONNECT_DATA=(SERVICE_NAME=demo)))" resolves to DEMO if that name is
    // registered.
    if (name.startsWith(QLatin1Char('('))) {
        static const QRegularExpression service(QStringLiteral("\\(SERVICE_NAME=([^)]*)\\)"));
        static const QRegularExpression sid(QStringLiteral("\\(SID=([^)]*)\\)"));
        const QRegularExpressionMatch bySid = sid.match(name);
        const QRegularExpressionMatch byService = service.match(name);
        if (bySid.hasMatch() && instances().contains(bySid.captured(1).toUpper())) {
            ok = true;
            return bySid.captured(1).toUpper();
        }
        if (byService.hasMatch() && instances().contains(byService.captured(1).toUpper())) {
            ok = true;
            return byService.captured(1).toUpper();
        }
        // An unknown SID gives 12505. Anything else gives 12514, including a descriptor with
        // neither key.
        if (bySid.hasMatch()) {
            fail(error, 12505,
                 QStringLiteral("TNS:listener does not currently know of SID "
                                "given in connect descriptor"));
        } else {
            fail(error, 12514,
                 QStringLiteral("TNS:listener does not currently know of service "
                                "requested in connect descriptor"));
        }
        return {};
    }
    if (instances().contains(name.toUpper())) {
        ok = true;
        return name.toUpper();
    }
    fail(error, 12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
    return {};
}

// Takes the flag values as parameters because logon and password change use different mode bits.
// SYSDBA wins when both bits are set.
Oracle::ConnectMode modeFromBits(ub4 bits, ub4 sysdba, ub4 sysoper)
{
    if (bits & sysdba)
        return Oracle::ConnectMode::SysDba;
    if (bits & sysoper)
        return Oracle::ConnectMode::SysOper;
    return Oracle::ConnectMode::Normal;
}

// Only after the demo connects does the session get its demo, the service point at it, and the
// live set include it. A failed connect leaves all three as they were.
sword beginDemoSession(OCISvcCtx *service, OCIError *error, OCISession *session,
                       const Oracle::ConnectParams &params)
{
    auto demo = Oracle::Demo::createDemoSession();
    if (!demo)
        return fail(error, 1034, QStringLiteral("ORACLE not available"));
    // A client commits only when the execution mode asks for it.
    demo->setAutoCommit(false);
    try {
        demo->connect(params);
    } catch (const OracleError &e) {
        return fail(error, e);
    }
    session->demo = std::move(demo);
    service->session = session;
    liveSessions().insert(session);
    return OCI_SUCCESS;
}

// Maps the first keyword, after any leading blanks or parentheses, to a statement type code.
// "(SELECT ...)" counts as a query; an unknown keyword gives 0.
ub2 statementType(const QString &sql)
{
    static const QRegularExpression first(QStringLiteral("^[\\s(]*([A-Za-z]+)"));
    const QString keyword = first.match(sql).captured(1).toUpper();
    static const QMap<QString, ub2> types = {
        {"SELECT", 1}, {"WITH", 1},   {"UPDATE", 2},    {"DELETE", 3}, {"INSERT", 4},
        {"CREATE", 5}, {"DROP", 6},   {"ALTER", 7},     {"BEGIN", 8},  {"DECLARE", 9},
        {"CALL", 10},  {"MERGE", 16}, {"ROLLBACK", 17}, {"COMMIT", 21}};
    return types.value(keyword, 0);
}

// Turns a caller's bind buffer into a value for the demo. It returns false with error 3115 for a
// type or size it cannot read.
bool readBind(const OCIBind &bind, QVariant &value, OCIError *error)
{
    if (bind.indicator && *bind.indicator == OCI_IND_NULL) {
        value = QVariant();
        return true;
    }
    const char *data = static_cast<const char *>(bind.value);
    // With a length pointer, *length bytes are read instead of the whole buffer. For SQLT_STR the
    // value also stops at the first NUL within that size.
    const sb4 size = bind.length ? sb4(*bind.length) : bind.size;
    switch (bind.type) {
    case SQLT_CHR:
        value = QString::fromUtf8(data, size);
        return true;
    case SQLT_STR:
        value = QString::fromUtf8(data, qsizetype(qstrnlen(data, size_t(size))));
        return true;
    // The integer width follows the byte size, 1, 2, 4 or 8, each read as signed.
    case SQLT_INT: {
        qint64 v = 0;
        switch (size) {
        case 1:
            v = *reinterpret_cast<const qint8 *>(data);
            break;
        case 2:
            v = *reinterpret_cast<const qint16 *>(data);
            break;
        case 4:
            v = *reinterpret_cast<const qint32 *>(data);
            break;
        case 8:
            v = *reinterpret_cast<const qint64 *>(data);
            break;
        default:
            fail(error, 3115, "unsupported network datatype or representation");
            return false;
        }
        value = qlonglong(v);
        return true;
    }
    case SQLT_FLT:
    case SQLT_BDOUBLE:
        // An 8-byte buffer is read as a double, and a 4-byte one as a float widened to double.
        if (size == sizeof(double)) {
            double v;
            std::memcpy(&v, data, sizeof v);
            value = v;
        } else if (size == sizeof(float)) {
            float v;
            std::memcpy(&v, data, sizeof v);
            value = double(v);
        } else {
            fail(error, 3115, "unsupported network datatype or representation");
            return false;
        }
        return true;
    case SQLT_ODT: {
        OCIDate d;
        std::memcpy(&d, data, sizeof d);
        // The OCIDate fields become a date-time with no fraction of a second.
        value = QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second));
        return true;
    }
    case SQLT_BIN:
        // Raw bytes reach the demo as upper-case hex text: bytes 0xAB 0x01 become "AB01".
        value = QString::fromLatin1(QByteArray(data, size).toHex().toUpper());
        return true;
    default:
        fail(error, 3115, "unsupported network datatype or representation");
        return false;
    }
}

// What a PL/SQL block left in a bind, written into the caller's buffer as the client does.
void writeBind(OCIBind &bind, const QVariant &value)
{
    // A null or invalid value only sets the indicator and leaves the buffer untouched.
    if (!value.isValid() || value.isNull()) {
        if (bind.indicator)
            *bind.indicator = OCI_IND_NULL;
        return;
    }
    if (bind.indicator)
        *bind.indicator = OCI_IND_NOTNULL;
    char *data = static_cast<char *>(bind.value);
    switch (bind.type) {
    case SQLT_CHR: {
        // Text longer than the buffer is cut to bind.size bytes, and *length gets the number of
        // bytes written.
        const QByteArray bytes = value.toString().toUtf8().left(bind.size);
        std::memcpy(data, bytes.constData(), size_t(bytes.size()));
        if (bind.length)
            *bind.length = ub2(bytes.size());
        break;
    }
    case SQLT_INT:
        // Integers and doubles are written only into buffers of exactly their size. Other sizes
        // and other types leave the buffer as it was.
        if (bind.size == sizeof(qint64)) {
            const qint64 v = value.toLongLong();
            std::memcpy(data, &v, sizeof v);
        }
        break;
    case SQLT_FLT:
        if (bind.size == sizeof(double)) {
            const double v = value.toDouble();
            std::memcpy(data, &v, sizeof v);
        }
        break;
    default:
        break;
    }
}

std::vector<OCIBind *> orderedBinds(OCIStmt *stmt)
{
    std::vector<OCIBind *> ordered;
    for (const auto &b : stmt->binds)
        ordered.push_back(b.get());
    // Positional binds come first in ascending position, then named ones in the order they were
    // bound; stable_sort keeps ties in bind order. Example: binds at positions 2, 0 (named) and 1
    // give the order 1, 2, named.
    std::stable_sort(ordered.begin(), ordered.end(), [](const OCIBind *a, const OCIBind *b) {
        return a->position != 0 && (b->position == 0 || a->position < b->position);
    });
    return ordered;
}

// Fills binds with every bind in that order, and positional with the values of the unnamed ones.
// OCIStmtExecute compares the two sizes to tell whether all binds are positional.
bool collectBinds(OCIStmt *stmt, OCIError *error, BindList &binds, QVariantList &positional)
{
    for (const OCIBind *b : orderedBinds(stmt)) {
        QVariant value;
        if (!readBind(*b, value, error))
            return false;
        binds.push_back({b->name, value});
        if (b->name.isEmpty())
            positional << value;
    }
    return true;
}

// The describe of a declared server type: its type code, its size in bytes (national
// characters in AL16UTF16, two bytes each), its length in characters and its character set form.
bool declaredParam(const QString &declaration, OCIParam &p)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*([A-Z0-9_ ]+?)\\s*(?:\\((\\d+)\\))?\\s*$"));
    // Example: "nvarchar2(10)" becomes VARCHAR2 with size 20, 10 characters and form SQLCS_NCHAR.
    // "NUMBER(5)" keeps size 22 and no character length. An unknown name returns false, and the
    // column is then described from its data.
    const QRegularExpressionMatch m = form.match(declaration.toUpper());
    if (!m.hasMatch())
        return false;
    const QString name = m.captured(1);
    const int length = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    struct Known
    {
        const char *name;
        ub2 type;
        int size; // 0: the declared length
        bool national;
    };
    static const Known known[] = {
        {"VARCHAR2", TYPE_VARCHAR2, 0, false},
        {"NVARCHAR2", TYPE_VARCHAR2, 0, true},
        {"CHAR", TYPE_CHAR, 0, false},
        {"NCHAR", TYPE_CHAR, 0, true},
        {"NUMBER", TYPE_NUMBER, 22, false},
        {"BINARY_FLOAT", TYPE_BINARY_FLOAT, 4, false},
        {"BINARY_DOUBLE", TYPE_BINARY_DOUBLE, 8, false},
        {"LONG", TYPE_LONG, 0, false},
        {"LONG RAW", TYPE_LONG_RAW, 0, false},
        {"RAW", TYPE_RAW, 0, false},
        {"ROWID", TYPE_ROWID_DESC, 10, false},
        {"UROWID", TYPE_UROWID, 0, false},
        {"DATE", TYPE_DATE, 7, false},
        {"TIMESTAMP", TYPE_TIMESTAMP, 11, false},
        {"TIMESTAMP WITH TIME ZONE", TYPE_TIMESTAMP_TZ, 13, false},
        {"TIMESTAMP WITH LOCAL TIME ZONE", TYPE_TIMESTAMP_LTZ, 11, false},
        {"INTERVAL YEAR TO MONTH", TYPE_INTERVAL_YM, 5, false},
        {"INTERVAL DAY TO SECOND", TYPE_INTERVAL_DS, 11, false},
        {"CLOB", TYPE_CLOB, 4000, false},
        {"NCLOB", TYPE_CLOB, 4000, true},
        {"BLOB", TYPE_BLOB, 4000, false},
        {"BFILE", TYPE_BFILE, 530, false},
        {"XMLTYPE", TYPE_NAMED, 2000, false},
        {"REF", TYPE_REF, 36, false},
        {"CURSOR", TYPE_CURSOR, 0, false},
        {"JSON", TYPE_JSON, 8200, false},
        {"VECTOR", TYPE_VECTOR, 0, false},
        {"BOOLEAN", TYPE_BOOLEAN, 1, false},
    };
    for (const Known &k : known) {
        if (name != QLatin1String(k.name))
            continue;
        p.type = k.type;
        const bool character = k.type == TYPE_VARCHAR2 || k.type == TYPE_CHAR;
        // A type with a fixed size ignores the declared length. Other types take it, doubled for
        // national ones.
        p.size = ub2(k.size ? k.size : (k.national ? 2 * length : length));
        p.charSize = character ? ub2(length) : 0;
        // LONG and LONG RAW report size 0, whatever length was declared.
        if (k.type == TYPE_LONG || k.type == TYPE_LONG_RAW)
            p.size = 0;
        p.charsetForm = k.national ? SQLCS_NCHAR : SQLCS_IMPLICIT;
        // Only XMLTYPE carries a type name, which OCIAttrGet gives out for OCI_ATTR_TYPE_NAME.
        if (k.type == TYPE_NAMED)
            p.typeName = "XMLTYPE";
        return true;
    }
    return false;
}

void describe(OCIStmt *stmt)
{
    // Rebuilds the describe from the result. A declared type wins for its position; otherwise type
    // and size come from the column's engine type and its widest value across all rows.
    stmt->params.clear();
    for (int c = 0; c < stmt->result.columns.size(); ++c) {
        const Oracle::Column &column = stmt->result.columns[c];
        OCIParam p;
        p.name = column.name.toUtf8();
        if (c < g_declaredTypes.size() && declaredParam(g_declaredTypes[c], p)) {
            stmt->params.push_back(p);
            continue;
        }
        // Starting at 1 means an empty or all-null column still reports a non-zero size.
        int maxBytes = 1;
        int maxChars = 1;
        bool fractions = false;
        for (const auto &row : stmt->result.rows) {
            const QVariant &v = row[c];
            if (!v.isValid())
                continue;
            // A single date-time with milliseconds marks the whole column as carrying fractions.
            if (v.typeId() == QMetaType::QDateTime && v.toDateTime().time().msec() != 0)
                fractions = true;
            const QString text = v.toString();
            maxBytes = std::max(maxBytes, int(text.toUtf8().size()));
            maxChars = std::max(maxChars, int(text.size()));
        }
        switch (column.type) {
        case ColumnType::Text:
            // Example: a text column whose longest value is 5000 bytes describes as a CLOB of size
            // 4000; one of 12 bytes describes as a VARCHAR2 of size 12.
            p.type = maxBytes > 4000 ? TYPE_CLOB : TYPE_VARCHAR2;
            p.size = ub2(std::min(maxBytes, 4000));
            p.charSize = ub2(std::min(maxChars, 4000));
            break;
        case ColumnType::Integer:
        case ColumnType::Float:
            p.type = TYPE_NUMBER;
            p.size = 22;
            break;
        case ColumnType::DateTime:
            // Only the default DATE gives way to TIMESTAMP when there are fractions; a type the
            // test set stays as set. Every type other than DATE reports 13 bytes.
            p.type = fractions && g_dateTimeType == TYPE_DATE ? TYPE_TIMESTAMP : g_dateTimeType;
            p.size = p.type == TYPE_DATE ? 7 : 13;
            break;
        case ColumnType::Raw:
            p.type = TYPE_RAW;
            // Raw values are hex text, two characters per byte, so "DEADBEEF" gives size 4.
            p.size = ub2(std::max(1, maxBytes / 2));
            break;
        }
        stmt->params.push_back(p);
    }
}

// A number as the server writes it in text: no leading zero before the point, an upper-case
// exponent.
QByteArray numberText(const QVariant &v)
{
    // Example: 0.5 gives ".5", -0.25 gives "-.25" and 1e20 gives "1E+20". Integers are written
    // plainly.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        QByteArray text =
            QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest).toUpper().toLatin1();
        if (text.startsWith("0."))
            text.remove(0, 1);
        else if (text.startsWith("-0."))
            text.remove(1, 1);
        return text;
    }
    return QByteArray::number(v.toLongLong());
}

QByteArray valueText(const QVariant &v, ColumnType type, ub2 describedType)
{
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Float:
        return numberText(v);
    case ColumnType::DateTime:
        // The timestamp formats the backend sets at logon.
        return v.toDateTime()
            .toString(describedType == TYPE_TIMESTAMP_TZ
                          ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz000 +03:00")
                          : QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz000"))
            .toUtf8();
    case ColumnType::Raw:
        // Raw values go out as upper-case hex.
        return v.toString().toUpper().toUtf8();
    case ColumnType::Text:
        break;
    }
    return v.toString().toUtf8();
}

// Whether the client converts a column of the described type into the define's type.
bool convertible(ub2 defineType, const OCIParam &p)
{
    // Types with rules of their own decide first, by the described type; for all other columns the
    // define type decides.
    switch (p.type) {
    case TYPE_NAMED:
    case TYPE_REF:
    case TYPE_CURSOR:
    case TYPE_JSON:
    case TYPE_VECTOR:
    case TYPE_BOOLEAN:
        return false; // object cache or a newer client needed
    case TYPE_BFILE:
        // A BFILE converts only into a file locator. A CLOB converts into a locator, text or LONG;
        // a BLOB into a locator or raw bytes.
        return defineType == SQLT_BFILE;
    case TYPE_CLOB:
        return defineType == SQLT_CLOB || defineType == SQLT_STR || defineType == SQLT_CHR ||
               defineType == SQLT_LNG;
    case TYPE_BLOB:
        return defineType == SQLT_BLOB || defineType == SQLT_BIN || defineType == SQLT_LBI;
    default:
        break;
    }
    switch (defineType) {
    // A LOB define needs a LOB column, and those were all settled by the first switch.
    case SQLT_CLOB:
    case SQLT_BLOB:
    case SQLT_BFILE:
        return false;
    case SQLT_ODT:
        return p.type == TYPE_DATE || p.type == TYPE_TIMESTAMP || p.type == TYPE_TIMESTAMP_TZ ||
               p.type == TYPE_TIMESTAMP_LTZ;
    case SQLT_BDOUBLE:
    case SQLT_FLT:
        return p.type == TYPE_NUMBER || p.type == TYPE_BINARY_FLOAT ||
               p.type == TYPE_BINARY_DOUBLE;
    case SQLT_BIN:
    case SQLT_LBI:
        return p.type == TYPE_RAW || p.type == TYPE_LONG_RAW;
    default:
        // Any other define type, text among them, takes any remaining column type.
        return true;
    }
}

// The bytes of a value for a define of text or of raw bytes.
QByteArray valueBytes(const OCIDefine &d, const QVariant &v, ColumnType type, ub2 describedType)
{
    // For a raw define the value's hex text is turned back into bytes; every other define gets the
    // value's text.
    const bool binary = d.type == SQLT_BIN || d.type == SQLT_LBI;
    return binary ? QByteArray::fromHex(v.toString().toLatin1())
                  : valueText(v, type, describedType);
}

// The 16-bit length is capped at 65535, while the 32-bit length from OCIDefineByPos2 carries the
// whole length.
void setLength(const OCIDefine &d, qsizetype length)
{
    if (d.length)
        *d.length = ub2(std::min<qsizetype>(length, 65535));
    if (d.length4)
        *d.length4 = ub4(length);
}

// Puts one value into a define's buffer; false with an error set when it cannot.
bool writeValue(const OCIDefine &d, const QVariant &v, ColumnType type, const OCIParam &param,
                bool &truncated, OCIError *error)
{
    // Cleared first so that a code left from an earlier row does not linger.
    if (d.code)
        *d.code = 0;
    if (!convertible(d.type, param)) {
        fail(error, 932, QStringLiteral("inconsistent datatypes"));
        return false;
    }
    // A null into a define without an indicator fails with 1405. With an indicator, only the
    // indicator changes and the buffer keeps its old content.
    if (!v.isValid()) {
        if (!d.indicator) {
            fail(error, 1405, QStringLiteral("fetched column value is NULL"));
            return false;
        }
        *d.indicator = OCI_IND_NULL;
        return true;
    }
    if (d.indicator)
        *d.indicator = OCI_IND_NOTNULL;
    switch (d.type) {
    case SQLT_STR:
    case SQLT_CHR:
    case SQLT_LNG:
    case SQLT_BIN:
    case SQLT_LBI: {
        const QByteArray bytes = valueBytes(d, v, type, param.type);
        // Example: SQLT_STR with size 5 and value "abcdefg" gives room 4. "abcd" and a NUL are
        // written, the length is 4, the indicator 7 and the code 1406.
        const qsizetype room = d.type == SQLT_STR ? qsizetype(d.size) - 1 : qsizetype(d.size);
        const qsizetype n = std::min(bytes.size(), std::max<qsizetype>(room, 0));
        std::memcpy(d.value, bytes.constData(), size_t(n));
        if (d.type == SQLT_STR && d.size > 0)
            static_cast<char *>(d.value)[n] = '\0';
        setLength(d, n);
        if (n < bytes.size()) {
            // The indicator holds the whole length, or -2 when that does not fit in it.
            truncated = true;
            if (d.indicator)
                *d.indicator = bytes.size() > 32767 ? sb2(-2) : sb2(bytes.size());
            if (d.code)
                *d.code = 1406;
        }
        return true;
    }
    case SQLT_ODT: {
        // Only whole seconds are written; the value's milliseconds are not carried over.
        const QDateTime dt = v.toDateTime();
        OCIDate date{sb2(dt.date().year()), ub1(dt.date().month()),  ub1(dt.date().day()),
                     ub1(dt.time().hour()), ub1(dt.time().minute()), ub1(dt.time().second())};
        std::memcpy(d.value, &date, sizeof date);
        return true;
    }
    case SQLT_BDOUBLE:
    case SQLT_FLT: {
        const double value = v.toDouble();
        std::memcpy(d.value, &value, sizeof value);
        return true;
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        // The define buffer holds a pointer to a locator the caller allocated with
        // OCIDescriptorAlloc.
        OCILobLocator *lob = *static_cast<OCILobLocator **>(d.value);
        lob->binary = d.type == SQLT_BLOB;
        lob->national = param.charsetForm == SQLCS_NCHAR;
        lob->characters = v.toString();
        // Both fields are filled, and OCILobGetLength2 and OCILobRead2 pick one by binary. For a
        // BLOB the value's text is hex.
        lob->bytes = QByteArray::fromHex(v.toString().toLatin1());
        return true;
    }
    case SQLT_BFILE: {
        // The demo holds a BFILE as the text that makes one.
        static const QRegularExpression file(
            QStringLiteral("^BFILENAME\\('((?:[^']|'')*)', '((?:[^']|'')*)'\\)$"));
        const QRegularExpressionMatch m = file.match(v.toString());
        OCILobLocator *lob = *static_cast<OCILobLocator **>(d.value);
        // Doubled quotes inside the quoted names are unescaped. A value that does not match gives
        // empty names.
        lob->directory = m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
        lob->fileName = m.captured(2).replace(QLatin1String("''"), QLatin1String("'"));
        return true;
    }
    default:
        fail(error, 932, QStringLiteral("inconsistent datatypes"));
        return false;
    }
}

QString bannerFor(const QString &version)
{
    // Example: "19.3.0.0.0" gives "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 -
    // Production\nVersion 19.3.0.0.0". "12.1.0.2.0" gives "Oracle Database 12g Enterprise Edition
    // Release 12.1.0.2.0 - 64bit Production".
    const int major = version.section(QLatin1Char('.'), 0, 0).toInt();
    if (major >= 18) {
        return QStringLiteral("Oracle Database %1c Enterprise Edition Release %1.0.0.0.0 - "
                              "Production\nVersion %2")
            .arg(major)
            .arg(version);
    }
    return QStringLiteral("Oracle Database %1g Enterprise Edition Release %2 - 64bit Production")
        .arg(major)
        .arg(version);
}

#ifndef QUV_STANDIN_WITHOUT_RELEASE2
ub4 packedVersion(const QString &version)
{
    // Packs up to five dotted parts into one number, with missing parts as 0. From major 18 on,
    // the second part takes 8 bits at bit 16: "19.3.0.0.0" gives (19<<24)|(3<<16) = 0x13030000.
    // Before that it takes 4 bits at bit 20: "12.1.0.2.0" gives 0x0C100200.
    const QStringList p = version.split(QLatin1Char('.'));
    auto part = [&](int i) { return i < p.size() ? ub4(p[i].toUInt()) : 0u; };
    if (part(0) >= 18) {
        return (part(0) << 24) | (part(1) << 16) | (part(2) << 12) | (part(3) << 4) | part(4);
    }
    return (part(0) << 24) | (part(1) << 20) | (part(2) << 12) | (part(3) << 8) | part(4);
}
#endif

void copyText(const QString &text, OraText *buffer, ub4 size)
{
    // Copies as much UTF-8 as fits before a terminating NUL; size 4 with "abcdef" gives "abc". A
    // null buffer or size 0 writes nothing.
    if (!buffer || size == 0)
        return;
    const QByteArray bytes = text.toUtf8();
    const size_t n = std::min(size_t(bytes.size()), size_t(size) - 1);
    std::memcpy(buffer, bytes.constData(), n);
    buffer[n] = '\0';
}

} // namespace

OCISession::~OCISession()
{
    // Keeps liveSessions from holding a freed session, whether it was freed by OCIHandleFree or
    // along with its environment.
    liveSessions().erase(this);
}

OCIEnv::OCIEnv()
{
    ++g_liveEnvironments;
}

OCIEnv::~OCIEnv()
{
    // Children freed earlier have already left the set, so each remaining one is deleted once.
    for (Handle *child : children)
        delete child;
    --g_liveEnvironments;
}

extern "C" {

// The compiler checks each export against the backend's own declaration of it.
OCIEnvNlsCreateFn OCIEnvNlsCreate;
OCIHandleAllocFn OCIHandleAlloc;
OCIHandleFreeFn OCIHandleFree;
OCIDescriptorAllocFn OCIDescriptorAlloc;
OCIDescriptorFreeFn OCIDescriptorFree;
OCIAttrSetFn OCIAttrSet;
OCIAttrGetFn OCIAttrGet;
OCIErrorGetFn OCIErrorGet;
OCIServerAttachFn OCIServerAttach;
OCIServerDetachFn OCIServerDetach;
OCISessionBeginFn OCISessionBegin;
OCISessionEndFn OCISessionEnd;
OCIPasswordChangeFn OCIPasswordChange;
OCIStmtPrepare2Fn OCIStmtPrepare2;
OCIStmtReleaseFn OCIStmtRelease;
OCIStmtExecuteFn OCIStmtExecute;
OCIStmtFetch2Fn OCIStmtFetch2;
OCIBindByPosFn OCIBindByPos;
OCIBindByNameFn OCIBindByName;
OCIDefineByPosFn OCIDefineByPos;
OCIDefineByPos2Fn OCIDefineByPos2;
OCIStmtGetPieceInfoFn OCIStmtGetPieceInfo;
OCIStmtSetPieceInfoFn OCIStmtSetPieceInfo;
OCIClientVersionFn OCIClientVersion;
OCILobFileGetNameFn OCILobFileGetName;
OCIParamGetFn OCIParamGet;
OCITransCommitFn OCITransCommit;
OCITransRollbackFn OCITransRollback;
OCIServerVersionFn OCIServerVersion;
#ifndef QUV_STANDIN_WITHOUT_RELEASE2
OCIServerRelease2Fn OCIServerRelease2;
#endif
OCILobGetLength2Fn OCILobGetLength2;
OCILobRead2Fn OCILobRead2;

// Control entry points for tests. They change the shared state that the OCI calls above read.
QuvStandInAddInstanceFn QuvStandInAddInstance;
QuvStandInSetInstanceDownFn QuvStandInSetInstanceDown;
QuvStandInSetDateTimeTypeFn QuvStandInSetDateTimeType;
QuvStandInDropConnectionsFn QuvStandInDropConnections;
QuvStandInLastConnectStringFn QuvStandInLastConnectString;
QuvStandInOpenSessionsFn QuvStandInOpenSessions;
QuvStandInDeclareColumnsFn QuvStandInDeclareColumns;
QuvStandInSetEnvironmentWarningFn QuvStandInSetEnvironmentWarning;
QuvStandInSetServerStatusUnreadableFn QuvStandInSetServerStatusUnreadable;
QuvStandInSetNetworkSilentFn QuvStandInSetNetworkSilent;
QuvStandInCallsAfterLossFn QuvStandInCallsAfterLoss;
QuvStandInInvalidHandlesFn QuvStandInInvalidHandles;
QuvStandInLiveHandlesFn QuvStandInLiveHandles;

sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4 mode, void *, void *(*)(void *, std::size_t),
                      void *(*)(void *, void *, std::size_t), void (*)(void *, void *), std::size_t,
                      void **, ub2 charset, ub2 ncharset)
{
    *envhpp = nullptr;
    // *envhpp was cleared before this check, so a refused character set leaves the caller with no
    // environment.
    if (charset != AL32UTF8_ID || ncharset != AL32UTF8_ID)
        return OCI_ERROR; // the backend always asks for UTF-8
    *envhpp = new OCIEnv;
    (*envhpp)->mode = mode;
    // A client may make a working environment and still have something to say about it.
    return g_envWarning ? OCI_SUCCESS_WITH_INFO : OCI_SUCCESS;
}

// Allocates only error, server, service and session handles. The parent is taken as an
// environment, and each new handle joins its children so it dies with it.
sword OCIHandleAlloc(const void *parenth, void **hndlpp, ub4 type, std::size_t, void **)
{
    auto *env = static_cast<OCIEnv *>(const_cast<void *>(parenth));
    Handle *handle = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR:
        handle = new OCIError;
        break;
    case OCI_HTYPE_SERVER:
        handle = new OCIServer;
        break;
    case OCI_HTYPE_SVCCTX:
        handle = new OCISvcCtx;
        break;
    case OCI_HTYPE_SESSION:
        handle = new OCISession;
        break;
    default:
        return OCI_INVALID_HANDLE;
    }
    handle->env = env;
    env->children.insert(handle);
    *hndlpp = handle;
    return OCI_SUCCESS;
}

sword OCIHandleFree(void *hndlp, ub4 type)
{
    if (!hndlp)
        return OCI_INVALID_HANDLE;
    // An environment deletes its remaining children. Any other handle first leaves its
    // environment's set, then is deleted.
    if (type == OCI_HTYPE_ENV) {
        delete static_cast<OCIEnv *>(hndlp);
        return OCI_SUCCESS;
    }
    Handle *handle = nullptr;
    switch (type) {
    case OCI_HTYPE_ERROR:
        handle = static_cast<OCIError *>(hndlp);
        break;
    case OCI_HTYPE_SERVER:
        handle = static_cast<OCIServer *>(hndlp);
        break;
    case OCI_HTYPE_SVCCTX:
        handle = static_cast<OCISvcCtx *>(hndlp);
        break;
    case OCI_HTYPE_SESSION:
        handle = static_cast<OCISession *>(hndlp);
        break;
    default:
        return OCI_INVALID_HANDLE;
    }
    handle->env->children.erase(handle);
    delete handle;
    return OCI_SUCCESS;
}

sword OCIDescriptorAlloc(const void *parenth, void **descpp, ub4 type, std::size_t, void **)
{
    // LOB and file descriptors share one locator type. Each is tracked so that OCIDescriptorFree
    // can spot a pointer it does not hold.
    if (!parenth || (type != OCI_DTYPE_LOB && type != OCI_DTYPE_FILE))
        return OCI_INVALID_HANDLE;
    *descpp = new OCILobLocator;
    g_liveDescriptors.insert(*descpp);
    return OCI_SUCCESS;
}

sword OCIDescriptorFree(void *descp, ub4 type)
{
    // A pointer that is not in the live set, such as one freed twice, counts as an invalid handle.
    if (!g_liveDescriptors.erase(descp)) {
        ++g_invalidHandles;
        return OCI_INVALID_HANDLE;
    }
    if (type == OCI_DTYPE_LOB || type == OCI_DTYPE_FILE)
        delete static_cast<OCILobLocator *>(descp);
    else if (type == OCI_DTYPE_PARAM)
        delete static_cast<OCIParam *>(descp);
    else
        return OCI_INVALID_HANDLE;
    return OCI_SUCCESS;
}

sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                 OCIError *errhp)
{
    switch (trghndltyp) {
    case OCI_HTYPE_SVCCTX: {
        auto *service = static_cast<OCISvcCtx *>(trgthndlp);
        // Only the service attributes shown are known; the call timeout is stored exactly as
        // given.
        if (attrtype == OCI_ATTR_SERVER)
            service->server = static_cast<OCIServer *>(attributep);
        else if (attrtype == OCI_ATTR_SESSION)
            service->session = static_cast<OCISession *>(attributep);
#ifndef QUV_STANDIN_WITHOUT_RELEASE2
        else if (attrtype == OCI_ATTR_CALL_TIMEOUT)
            service->callTimeout = *static_cast<const ub4 *>(attributep);
#endif
        else
            return fail(errhp, 24315, QStringLiteral("illegal attribute type"));
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_DEFINE: {
        if (attrtype != OCI_ATTR_CHARSET_FORM)
            return fail(errhp, 24315, QStringLiteral("illegal attribute type"));
        static_cast<OCIDefine *>(trgthndlp)->charsetForm = *static_cast<const ub1 *>(attributep);
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_SESSION: {
        auto *session = static_cast<OCISession *>(trgthndlp);
        const QByteArray text(static_cast<const char *>(attributep), qsizetype(size));
        if (attrtype == OCI_ATTR_USERNAME)
            session->user = text;
        else if (attrtype == OCI_ATTR_PASSWORD)
            session->password = text;
        else
            return OCI_ERROR;
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_STMT:
        // The prefetch row count is accepted, but fetch still returns one row per call.
        return attrtype == OCI_ATTR_PREFETCH_ROWS ? OCI_SUCCESS : OCI_ERROR;
    default:
        return OCI_INVALID_HANDLE;
    }
}

sword OCIAttrGet(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep, ub4 attrtype,
                 OCIError *error)
{
    switch (trghndltyp) {
    case OCI_HTYPE_STMT: {
        const auto *stmt = static_cast<const OCIStmt *>(trgthndlp);
        if (attrtype == OCI_ATTR_STMT_TYPE) {
            *static_cast<ub2 *>(attributep) = stmt->type;
        } else if (attrtype == OCI_ATTR_PARAM_COUNT) {
            // The column count exists only after an execute has run describe.
            if (!stmt->open)
                return fail(error, 24338, QStringLiteral("statement handle not executed"));
            *static_cast<ub4 *>(attributep) = ub4(stmt->params.size());
        } else {
            return OCI_ERROR;
        }
        return OCI_SUCCESS;
    }
    case OCI_HTYPE_SERVER: {
        const auto *server = static_cast<const OCIServer *>(trgthndlp);
        if (attrtype != OCI_ATTR_SERVER_STATUS || g_serverStatusUnreadable)
            return OCI_ERROR;
        // A connection counts as normal while it is attached, not timed out and not dropped since
        // attach; any other connection reports 0.
        const bool normal =
            server->attached && !server->timedOut && server->generation >= g_dropGeneration;
        *static_cast<ub4 *>(attributep) = normal ? OCI_SERVER_NORMAL : 0;
        return OCI_SUCCESS;
    }
    case OCI_DTYPE_PARAM: {
        const auto *param = static_cast<const OCIParam *>(trgthndlp);
        switch (attrtype) {
        case OCI_ATTR_DATA_TYPE:
            *static_cast<ub2 *>(attributep) = param->type;
            break;
        case OCI_ATTR_DATA_SIZE:
            *static_cast<ub2 *>(attributep) = param->size;
            break;
        case OCI_ATTR_CHAR_SIZE:
            *static_cast<ub2 *>(attributep) = param->charSize;
            break;
        case OCI_ATTR_CHARSET_FORM:
            *static_cast<ub1 *>(attributep) = param->charsetForm;
            break;
        case OCI_ATTR_NAME:
        case OCI_ATTR_TYPE_NAME: {
            // The pointer points into the descriptor's own bytes and stays valid until
            // OCIDescriptorFree; *sizep gives their length.
            const QByteArray &text = attrtype == OCI_ATTR_NAME ? param->name : param->typeName;
            *static_cast<const OraText **>(attributep) =
                reinterpret_cast<const OraText *>(text.constData());
            if (sizep)
                *sizep = ub4(text.size());
            break;
        }
        default:
            return OCI_ERROR;
        }
        return OCI_SUCCESS;
    }
    default:
        return OCI_INVALID_HANDLE;
    }
}

sword OCIErrorGet(void *hndlp, ub4 recordno, OraText *, sb4 *errcodep, OraText *bufp, ub4 bufsiz,
                  ub4 type)
{
    if (type != OCI_HTYPE_ERROR)
        return OCI_NO_DATA;
    const auto *error = static_cast<const OCIError *>(hndlp);
    // Record numbers start at 1. Past the last record the call returns OCI_NO_DATA, which ends a
    // caller's loop over the stack.
    if (recordno < 1 || recordno > error->records.size())
        return OCI_NO_DATA;
    const OCIError::Record &record = error->records[recordno - 1];
    *errcodep = record.code;
    // A message longer than the caller's buffer arrives cut short but NUL-terminated.
    copyText(QString::fromUtf8(record.text), bufp, bufsiz);
    return OCI_SUCCESS;
}

sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblinkLength,
                      ub4)
{
    // Stored before resolution, so a test can read the connect string even when the attach fails.
    g_lastConnectString = QByteArray(reinterpret_cast<const char *>(dblink), dblinkLength);
    bool ok = false;
    const QString instance = instanceFor(QString::fromUtf8(g_lastConnectString), errhp, ok);
    if (!ok)
        return OCI_ERROR;
    srvhp->instance = instance;
    srvhp->attached = true;
    // Takes the current drop generation, so only later drops count against this connection.
    srvhp->generation = g_dropGeneration;
    srvhp->lossReported = false;
    return OCI_SUCCESS;
}

sword OCIServerDetach(OCIServer *srvhp, OCIError *, ub4)
{
    srvhp->attached = false;
    return OCI_SUCCESS;
}

sword OCISessionBegin(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt, ub4 mode)
{
    // Checks run in this order: credential kind and server, user name, connection loss, instance
    // state, then the demo logon.
    if ((credt != OCI_CRED_RDBMS && credt != OCI_CRED_EXT) || !svchp->server)
        return OCI_INVALID_HANDLE;
    // User name and password given for a logon with database credentials; none with external
    // ones, which the instance checks itself.
    if (credt == OCI_CRED_RDBMS && usrhp->user.isEmpty())
        return fail(errhp, 1017, QStringLiteral("invalid username/password; logon denied"));
    if (connectionLost(svchp, errhp))
        return OCI_ERROR;
    if (instances().value(svchp->server->instance).down) {
        // A down instance answers with three lines. setError splits them into records 1034 and
        // 27101, with the last line joining the second record.
        setError(errhp, 1034,
                 QStringLiteral("ORA-01034: ORACLE not available\n"
                                "ORA-27101: shared memory realm does not exist\n"
                                "Linux-x86_64 Error: 2: No such file or directory"));
        return OCI_ERROR;
    }
    Oracle::ConnectParams params;
    if (credt == OCI_CRED_RDBMS) {
        params.userName = QString::fromUtf8(usrhp->user);
        params.password = QString::fromUtf8(usrhp->password);
    }
    params.server = svchp->server->instance;
    params.mode = modeFromBits(mode, OCI_SYSDBA, OCI_SYSOPER);
    return beginDemoSession(svchp, errhp, usrhp, params);
}

sword OCISessionEnd(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4)
{
    // The session ends even on a lost connection, so its demo is released; the caller still gets
    // OCI_ERROR with the loss error.
    const bool lost = connectionLost(svchp, errhp);
    liveSessions().erase(usrhp);
    if (usrhp->demo) {
        usrhp->demo->disconnect();
        usrhp->demo.reset();
    }
    return lost ? OCI_ERROR : OCI_SUCCESS;
}

sword OCIPasswordChange(OCISvcCtx *svchp, OCIError *errhp, const OraText *userName,
                        ub4 userNameLength, const OraText *oldPassword, ub4 oldPasswordLength,
                        const OraText *newPassword, ub4 newPasswordLength, ub4 mode)
{
    // Serves only a logon that changes the password: OCI_AUTH must be set, and the session handle
    // must not be logged on yet. On success that session gets its demo, as with OCISessionBegin.
    if (!(mode & OCI_AUTH) || !svchp->session || svchp->session->demo)
        return fail(errhp, 3115, QStringLiteral("unsupported network datatype or representation"));
    if (connectionLost(svchp, errhp))
        return OCI_ERROR;
    Oracle::ConnectParams params;
    params.userName =
        QString::fromUtf8(reinterpret_cast<const char *>(userName), qsizetype(userNameLength));
    params.password = QString::fromUtf8(reinterpret_cast<const char *>(oldPassword),
                                        qsizetype(oldPasswordLength));
    params.newPassword = QString::fromUtf8(reinterpret_cast<const char *>(newPassword),
                                           qsizetype(newPasswordLength));
    params.server = svchp->server->instance;
    params.mode = modeFromBits(mode, OCI_CPW_SYSDBA, OCI_CPW_SYSOPER);
    return beginDemoSession(svchp, errhp, svchp->session, params);
}

sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmtpp, OCIError *errhp, const OraText *stmt,
                      ub4 stmtLength, const OraText *, ub4, ub4, ub4)
{
    // Text that is only whitespace counts as empty.
    if (QByteArray(reinterpret_cast<const char *>(stmt), qsizetype(stmtLength)).trimmed().isEmpty()) {
        // A client promises nothing about the handle after a failed prepare.
        static int notAHandle;
        *stmtpp = reinterpret_cast<OCIStmt *>(&notAHandle);
        // The handed-out address is not a live statement, so releasing it counts as an invalid
        // handle and deletes nothing.
        return fail(errhp, 24373, QStringLiteral("invalid length specified for statement"));
    }
    auto *statement = new OCIStmt;
    // Statements are not environment children; only OCIStmtRelease deletes them.
    g_liveStatements.insert(statement);
    statement->service = svchp;
    statement->sql = QString::fromUtf8(reinterpret_cast<const char *>(stmt), qsizetype(stmtLength));
    statement->type = statementType(statement->sql);
    *stmtpp = statement;
    return OCI_SUCCESS;
}

sword OCIStmtRelease(OCIStmt *stmtp, OCIError *, const OraText *, ub4, ub4)
{
    if (!g_liveStatements.erase(stmtp)) {
        ++g_invalidHandles;
        return OCI_INVALID_HANDLE;
    }
    delete stmtp;
    return OCI_SUCCESS;
}

sword OCIBindByPos(OCIStmt *stmtp, OCIBind **bindpp, OCIError *, ub4 position, void *valuep,
                   sb4 valueSize, ub2 dty, void *indp, ub2 *alenp, ub2 *, ub4, ub4 *, ub4)
{
    // The statement owns the bind until it is released; the caller's buffers are only referenced.
    auto bind = std::make_unique<OCIBind>();
    bind->position = position;
    bind->value = valuep;
    bind->size = valueSize;
    bind->type = dty;
    bind->indicator = static_cast<sb2 *>(indp);
    bind->length = alenp;
    *bindpp = bind.get();
    stmtp->binds.push_back(std::move(bind));
    return OCI_SUCCESS;
}

sword OCIBindByName(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, const OraText *placeholder,
                    sb4 placeholderLength, void *valuep, sb4 valueSize, ub2 dty, void *indp,
                    ub2 *alenp, ub2 *rcodep, ub4 maxarrLength, ub4 *curelep, ub4 mode)
{
    QString name = QString::fromUtf8(reinterpret_cast<const char *>(placeholder),
                                     qsizetype(placeholderLength));
    // Only placeholders with a leading colon are taken. The name is stored without the colon, with
    // position 0.
    if (!name.startsWith(QLatin1Char(':')))
        return fail(errhp, 1036, QStringLiteral("illegal variable name/number"));
    const sword status = OCIBindByPos(stmtp, bindpp, errhp, 0, valuep, valueSize, dty, indp, alenp,
                                      rcodep, maxarrLength, curelep, mode);
    (*bindpp)->name = name.mid(1);
    return status;
}

sword OCIStmtExecute(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters, ub4,
                     const OCISnapshot *, OCISnapshot *, ub4 mode)
{
    Oracle::Session *demo = openSession(svchp, errhp);
    if (!demo)
        return OCI_ERROR;
    BindList binds;
    QVariantList positional;
    if (!collectBinds(stmtp, errhp, binds, positional))
        return OCI_ERROR;
    try {
        // A query runs at once regardless of iters. It resets the fetch state and describes the
        // result, and the commit mode does not apply to it.
        if (stmtp->type == OCI_STMT_SELECT) {
            stmtp->result = demo->query(stmtp->sql, binds);
            stmtp->nextRow = 0;
            stmtp->pieces.clear();
            stmtp->open = true;
            describe(stmtp);
            return OCI_SUCCESS;
        }
        // Any statement other than a query needs at least one iteration.
        if (iters == 0)
            return fail(errhp, 24333, QStringLiteral("zero iteration count"));
        // The demo engine takes procedure calls through its own entry; the block the backend
        // builds for one is handed over as such.
        static const QRegularExpression call(
            QStringLiteral("^\\s*BEGIN\\s+([A-Za-z0-9_$#.\"@]+)\\s*(?:\\(\\s*(:\\d+(?:\\s*,\\s*:"
                           "\\d+)*)\\s*\\))?"
                           "\\s*;\\s*END;\\s*$"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = call.match(stmtp->sql);
        // A block hands back what it left in its binds.
        const bool block = stmtp->type == 8 || stmtp->type == 9;
        // Example: "BEGIN pkg.proc(:1, :2); END;" with binds at positions 1 and 2 calls
        // callProcedure with both values, and returned value i goes back into the bind at position
        // i. A named bind makes the two sizes differ and sends the block down the next path.
        if (m.hasMatch() && binds.size() == positional.size()) {
            const QVariantList returned = demo->callProcedure(m.captured(1), positional);
            for (auto *b : orderedBinds(stmtp)) {
                if (b->position > 0 && int(b->position) <= returned.size())
                    writeBind(*b, returned[int(b->position) - 1]);
            }
        } else if (block) {
            // Every bind is treated as in-out and is written back in orderedBinds order.
            for (Oracle::BindValue &bind : binds)
                bind.output = true;
            demo->executeBlock(stmtp->sql, binds);
            const auto ordered = orderedBinds(stmtp);
            for (size_t i = 0; i < ordered.size() && i < size_t(binds.size()); ++i)
                writeBind(*ordered[i], binds[qsizetype(i)].value);
        } else {
            demo->execute(stmtp->sql, binds);
        }
        // Reached only when execution did not throw, so a failed statement commits nothing.
        if (mode & OCI_COMMIT_ON_SUCCESS)
            demo->commit();
    } catch (const OracleError &e) {
        return fail(errhp, e);
    }
    return OCI_SUCCESS;
}

sword OCIParamGet(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos)
{
    if (htype != OCI_HTYPE_STMT)
        return OCI_INVALID_HANDLE;
    const auto *stmt = static_cast<const OCIStmt *>(hndlp);
    // Positions start at 1. The descriptor is a copy that the caller must free with
    // OCIDescriptorFree.
    if (pos < 1 || pos > stmt->params.size())
        return fail(errhp, 24334, QStringLiteral("no descriptor for this position"));
    *parmdpp = new OCIParam(stmt->params[pos - 1]);
    g_liveDescriptors.insert(*parmdpp);
    return OCI_SUCCESS;
}

sword OCIDefineByPos2(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position,
                      void *valuep, ub8 valueSize, ub2 dty, void *indp, ub4 *rlenp, ub2 *rcodep,
                      ub4 mode)
{
    auto define = std::make_unique<OCIDefine>();
    define->dynamic = mode & OCI_DYNAMIC_FETCH;
    // Only a dynamic define may come without a buffer, since its buffers arrive later with
    // OCIStmtSetPieceInfo.
    if (!define->dynamic && (!valuep || valueSize == 0))
        return fail(errhp, 1007, QStringLiteral("variable not in select list"));
    define->value = valuep;
    define->size = valueSize;
    define->type = dty;
    define->indicator = static_cast<sb2 *>(indp);
    define->length4 = rlenp;
    define->code = rcodep;
    *defnpp = define.get();
    // A new define on an existing position replaces the old one, which is destroyed along with the
    // handle handed out for it.
    stmtp->defines[position] = std::move(define);
    return OCI_SUCCESS;
}

sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position,
                     void *valuep, sb4 valueSize, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep,
                     ub4 mode)
{
    // A negative size becomes 0, which fails with 1007 unless the define is dynamic. The 16-bit
    // length pointer is set only after success.
    const sword status = OCIDefineByPos2(stmtp, defnpp, errhp, position, valuep,
                                         ub8(std::max(valueSize, 0)), dty, indp, nullptr, rcodep,
                                         mode);
    if (status == OCI_SUCCESS)
        (*defnpp)->length = rlenp;
    return status;
}

// The next piece of the row's current piecewise value goes into the buffer the caller handed
// over; the answer says whether more pieces, of this value or the next, are wanted.
sword nextPiece(OCIStmt *stmtp, OCIError *errhp)
{
    // Example: a 10-byte LONG with a 4-byte buffer takes three fetches, writing 4, 4 and then 2
    // bytes. The first two return OCI_NEED_DATA with piece OCI_NEXT_PIECE. After the last value's
    // last piece, the queue is cleared and OCI_SUCCESS is returned.
    PendingPiece &p = stmtp->pieces[stmtp->currentPiece];
    // A fetch that was not preceded by OCIStmtSetPieceInfo has no buffer to write into.
    if (!p.buffer || !p.length)
        return fail(errhp, 3106, QStringLiteral("fatal two-task communication protocol error"));
    if (p.indicator)
        *p.indicator = p.null ? OCI_IND_NULL : OCI_IND_NOTNULL;
    // A null value is delivered as one empty piece carrying the null indicator.
    const qsizetype n = p.null ? 0 : std::min<qsizetype>(*p.length, p.bytes.size() - p.offset);
    std::memcpy(p.buffer, p.bytes.constData() + p.offset, size_t(n));
    *p.length = ub4(n);
    if (p.code)
        *p.code = 0;
    p.offset += n;
    p.buffer = nullptr;
    if (!p.null && p.offset < p.bytes.size()) {
        p.piece = OCI_NEXT_PIECE;
        return OCI_NEED_DATA;
    }
    // The next pending value of the row starts at its own first piece.
    if (++stmtp->currentPiece < stmtp->pieces.size())
        return OCI_NEED_DATA;
    stmtp->pieces.clear();
    return OCI_SUCCESS;
}

sword OCIStmtFetch2(OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4, ub4)
{
    if (!openSession(stmtp->service, errhp))
        return OCI_ERROR;
    // Serves only single-row forward fetches. The first call for a row fills the static defines
    // and queues the dynamic ones.
    if (nrows != 1 || orientation != OCI_FETCH_NEXT)
        return fail(errhp, 24391, QStringLiteral("invalid fetch operation"));
    if (!stmtp->open)
        return fail(errhp, 24338, QStringLiteral("statement handle not executed"));
    const auto rowDone = [&](sword status) {
        // The truncation warning comes only once the whole row has been delivered, as
        // OCI_SUCCESS_WITH_INFO with 24345.
        if (status != OCI_SUCCESS || !stmtp->rowTruncated)
            return status;
        setError(errhp, 24345,
                 QStringLiteral("ORA-24345: A Truncation or null fetch error occurred"));
        return OCI_SUCCESS_WITH_INFO;
    };
    // While this row has pending pieces, a fetch continues them instead of reading the next row.
    if (!stmtp->pieces.empty())
        return rowDone(nextPiece(stmtp, errhp));
    if (stmtp->nextRow >= stmtp->result.rows.size())
        return OCI_NO_DATA;
    // The row is consumed before its defines are filled, so a define that fails does not make the
    // next fetch retry that row.
    const auto &row = stmtp->result.rows[stmtp->nextRow++];
    stmtp->rowTruncated = false;
    for (const auto &[position, define] : stmtp->defines) {
        const int column = int(position) - 1;
        if (column < 0 || column >= row.size())
            return fail(errhp, 1007, QStringLiteral("variable not in select list"));
        const OCIParam &param = stmtp->params[column];
        // For a dynamic define only the conversion is checked now; its bytes are made here and
        // handed out by later calls.
        if (define->dynamic) {
            if (!convertible(define->type, param))
                return fail(errhp, 932, QStringLiteral("inconsistent datatypes"));
            PendingPiece p;
            p.define = define.get();
            p.null = !row[column].isValid();
            if (!p.null)
                p.bytes = valueBytes(*define, row[column], stmtp->result.columns[column].type,
                                     param.type);
            stmtp->pieces.push_back(std::move(p));
            continue;
        }
        if (!writeValue(*define, row[column], stmtp->result.columns[column].type, param,
                        stmtp->rowTruncated, errhp))
            return OCI_ERROR;
    }
    // Pending pieces mean the row is incomplete. The caller must call OCIStmtGetPieceInfo, give a
    // buffer with OCIStmtSetPieceInfo, and fetch again.
    if (!stmtp->pieces.empty()) {
        stmtp->currentPiece = 0;
        return OCI_NEED_DATA;
    }
    return rowDone(OCI_SUCCESS);
}

sword OCIStmtGetPieceInfo(const OCIStmt *stmtp, OCIError *errhp, void **hndlpp, ub4 *typep,
                          ub1 *inOut, ub4 *iterp, ub4 *idxp, ub1 *piecep)
{
    if (stmtp->pieces.empty())
        return fail(errhp, 3106, QStringLiteral("fatal two-task communication protocol error"));
    // Reports the define of the value due next and whether this is its first piece. Iteration and
    // index are 0, since one row is fetched at a time.
    const PendingPiece &p = stmtp->pieces[stmtp->currentPiece];
    *hndlpp = p.define;
    *typep = OCI_HTYPE_DEFINE;
    *inOut = OCI_PARAM_OUT;
    *iterp = 0;
    *idxp = 0;
    *piecep = p.piece;
    return OCI_SUCCESS;
}

sword OCIStmtSetPieceInfo(void *hndlp, ub4 type, OCIError *errhp, const void *bufp, ub4 *alenp,
                          ub1, const void *indp, ub2 *rcodep)
{
    if (type != OCI_HTYPE_DEFINE)
        return OCI_INVALID_HANDLE;
    // The define belongs to a statement whose fetch asked for this piece.
    for (const void *live : g_liveStatements) {
        auto *stmt = static_cast<OCIStmt *>(const_cast<void *>(live));
        if (stmt->pieces.empty() || stmt->pieces[stmt->currentPiece].define != hndlp)
            continue;
        PendingPiece &p = stmt->pieces[stmt->currentPiece];
        p.buffer = const_cast<void *>(bufp);
        p.length = alenp;
        p.indicator = static_cast<sb2 *>(const_cast<void *>(indp));
        p.code = rcodep;
        return OCI_SUCCESS;
    }
    return fail(errhp, 3106, QStringLiteral("fatal two-task communication protocol error"));
}

sword OCITransCommit(OCISvcCtx *svchp, OCIError *errhp, ub4)
{
    Oracle::Session *demo = openSession(svchp, errhp);
    if (!demo)
        return OCI_ERROR;
    try {
        demo->commit();
    } catch (const OracleError &e) {
        return fail(errhp, e);
    }
    return OCI_SUCCESS;
}

sword OCITransRollback(OCISvcCtx *svchp, OCIError *errhp, ub4)
{
    Oracle::Session *demo = openSession(svchp, errhp);
    if (!demo)
        return OCI_ERROR;
    try {
        demo->rollback();
    } catch (const OracleError &e) {
        return fail(errhp, e);
    }
    return OCI_SUCCESS;
}

sword OCIServerVersion(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype)
{
    if (hndltype != OCI_HTYPE_SVCCTX)
        return OCI_INVALID_HANDLE;
    // A logged-on service is needed, because the banner comes from the demo session's version.
    Oracle::Session *demo = openSession(static_cast<OCISvcCtx *>(hndlp), errhp);
    if (!demo)
        return OCI_ERROR;
    copyText(bannerFor(demo->serverVersion()), bufp, bufsz);
    return OCI_SUCCESS;
}

// Clients before release 18 lack this call; the stand-in can be built to lack it too.
#ifndef QUV_STANDIN_WITHOUT_RELEASE2
sword OCIServerRelease2(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz, ub1 hndltype,
                        ub4 *version, ub4 mode)
{
    const sword status = OCIServerVersion(hndlp, errhp, bufp, bufsz, hndltype);
    if (status != OCI_SUCCESS)
        return status;
    (void)mode;
    *version = packedVersion(openSession(static_cast<OCISvcCtx *>(hndlp), errhp)->serverVersion());
    return OCI_SUCCESS;
}
#endif

sword OCILobGetLength2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub8 *lenp)
{
    if (!openSession(svchp, errhp))
        return OCI_ERROR;
    *lenp = locp->binary ? ub8(locp->bytes.size()) : ub8(locp->characters.size());
    return OCI_SUCCESS;
}

sword OCILobRead2(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub8 *byteAmount,
                  ub8 *charAmount, ub8 offset, void *bufp, ub8 bufl, ub1 piece, void *, void *,
                  ub2 csid, ub1 csfrm)
{
    if (!openSession(svchp, errhp))
        return OCI_ERROR;
    // Only whole reads from an offset counted from 1 are served.
    if (piece != OCI_ONE_PIECE || offset < 1)
        return fail(errhp, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
    // Reading an NCLOB needs SQLCS_NCHAR; reading a CLOB needs any other form.
    if (!locp->binary && (csfrm == SQLCS_NCHAR) != locp->national)
        return fail(errhp, 24806, QStringLiteral("LOB form mismatch"));
    QByteArray bytes;
    if (locp->binary) {
        // Reads at most the smaller of the requested amount and the buffer size; *byteAmount then
        // holds what was read.
        bytes = locp->bytes.mid(qsizetype(offset - 1), qsizetype(std::min(*byteAmount, bufl)));
        *byteAmount = ub8(bytes.size());
        *charAmount = 0;
    } else {
        // Example: charAmount 3, a 4-byte buffer and text "aéé". "aéé" is 5 bytes in UTF-8, so one
        // character is dropped and "aé" arrives as 3 bytes, with charAmount 2.
        qsizetype count = qsizetype(*charAmount);
        QString part = locp->characters.mid(qsizetype(offset - 1), count);
        // Never split a surrogate pair, and never write past the buffer.
        if (!part.isEmpty() && part.back().isHighSurrogate())
            part.chop(1);
        while (ub8(part.toUtf8().size()) > bufl)
            part.chop(1);
        *charAmount = ub8(part.size());
        // Without a character set the text comes in the one NLS_LANG names, American ASCII
        // when it names none: what that set lacks arrives as question marks.
        if (csid == 0 && !qEnvironmentVariable("NLS_LANG").toUpper().endsWith("AL32UTF8")) {
            QString ascii;
            for (const QChar ch : std::as_const(part)) {
                if (!ch.isLowSurrogate())
                    ascii += ch.unicode() > 0x7F ? QLatin1Char('?') : ch;
            }
            part = ascii;
        } else if (csid != 0 && csid != AL32UTF8_ID) {
            return fail(errhp, 1482, QStringLiteral("unsupported character set"));
        }
        bytes = part.toUtf8();
        *byteAmount = ub8(bytes.size());
    }
    std::memcpy(bufp, bytes.constData(), size_t(bytes.size()));
    return OCI_SUCCESS;
}

sword OCILobFileGetName(OCIEnv *, OCIError *errhp, const OCILobLocator *filep, OraText *dirAlias,
                        ub2 *dirLength, OraText *fileName, ub2 *fileLength)
{
    const QByteArray directory = filep->directory.toUtf8();
    const QByteArray name = filep->fileName.toUtf8();
    // The lengths come in as buffer capacities and go out as the bytes written; neither name is
    // NUL-terminated.
    if (directory.size() > *dirLength || name.size() > *fileLength)
        return fail(errhp, 22285, QStringLiteral("non-existent directory or file for FILEGETNAME "
                                                 "operation"));
    std::memcpy(dirAlias, directory.constData(), size_t(directory.size()));
    std::memcpy(fileName, name.constData(), size_t(name.size()));
    *dirLength = ub2(directory.size());
    *fileLength = ub2(name.size());
    return OCI_SUCCESS;
}

// The stand-in plays a client of release 19, or of 12.1 when built without the calls of
// release 18.
void OCIClientVersion(sword *major, sword *minor, sword *update, sword *patch, sword *portUpdate)
{
#ifndef QUV_STANDIN_WITHOUT_RELEASE2
    *major = 19;
    *minor = 3;
#else
    *major = 12;
    *minor = 1;
#endif
    *update = 0;
    *patch = 0;
    *portUpdate = 0;
}

void QuvStandInAddInstance(const char *name, const char *filePath, const char *release)
{
    // Registers the file with the demo and makes the upper-cased name resolvable in connect
    // strings. Adding a name again replaces its entry, which also clears down.
    const QString instance = QString::fromUtf8(name).toUpper();
    Oracle::Demo::registerInstance(instance, QString::fromUtf8(filePath),
                                   QString::fromUtf8(release));
    instances().insert(instance, {instance});
}

void QuvStandInSetInstanceDown(const char *name, int down)
{
    const QString instance = QString::fromUtf8(name).toUpper();
    // Names that were never added are ignored.
    if (instances().contains(instance))
        instances()[instance].down = down != 0;
}

void QuvStandInSetDateTimeType(int type)
{
    g_dateTimeType = ub2(type);
}

void QuvStandInDropConnections()
{
    // Every server attached before this call now counts as dropped. The loop below runs over a
    // copy of the live set.
    ++g_dropGeneration;
    // The server side of each dropped connection is gone too.
    for (OCISession *session : std::set<OCISession *>(liveSessions())) {
        if (session->demo)
            session->demo->disconnect();
    }
}

const char *QuvStandInLastConnectString()
{
    // Points into a global that the next OCIServerAttach overwrites.
    return g_lastConnectString.constData();
}

int QuvStandInOpenSessions()
{
    return int(liveSessions().size());
}

void QuvStandInDeclareColumns(const char *types)
{
    const QString text = QString::fromUtf8(types);
    // Types are separated by semicolons, one per column position: "NUMBER;NVARCHAR2(10)" declares
    // the first two columns. An empty string clears all declarations.
    g_declaredTypes = text.isEmpty() ? QStringList() : text.split(QLatin1Char(';'));
}

void QuvStandInSetEnvironmentWarning(int on)
{
    g_envWarning = on != 0;
}

void QuvStandInSetServerStatusUnreadable(int on)
{
    g_serverStatusUnreadable = on != 0;
}

void QuvStandInSetNetworkSilent(int on)
{
    g_networkSilent = on != 0;
}

int QuvStandInCallsAfterLoss()
{
    return g_callsAfterLoss;
}

int QuvStandInInvalidHandles()
{
    return g_invalidHandles;
}

int QuvStandInLiveHandles()
{
    // Counts live environments, statements and descriptors; handles held inside environments are
    // not counted separately.
    return g_liveEnvironments + int(g_liveStatements.size() + g_liveDescriptors.size());
}

} // extern "C"
