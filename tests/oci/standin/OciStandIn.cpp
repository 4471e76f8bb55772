// A stand-in for the Oracle client library, for tests only: it exports the entry points the
// backend loads and carries them out on a demo instance, so the backend's own code runs through
// dlopen exactly as with a real client. The demo engine has one text type and one date-time type;
// the describe reports text longer than 4000 bytes as CLOB, and date-times as the type a test
// chooses (DATE unless they carry fractions of a second), so that every fetch path of the backend
// is taken.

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

struct Handle
{
    virtual ~Handle() = default;
    OCIEnv *env = nullptr;
};

struct OCIEnv
{
    std::set<Handle *> children;
    ~OCIEnv()
    {
        for (Handle *child : children)
            delete child;
    }
};

struct OCIError : Handle
{
    struct Record
    {
        int code;
        QByteArray text;
    };
    std::vector<Record> records;
};

struct OCIServer : Handle
{
    QString instance;
    bool attached = false;
    int generation = 0;
    bool lossReported = false;
};

struct OCISession : Handle
{
    QByteArray user;
    QByteArray password;
    std::unique_ptr<Oracle::Session> demo;
    ~OCISession() override;
};

struct OCISvcCtx : Handle
{
    OCIServer *server = nullptr;
    OCISession *session = nullptr;
};

struct OCIBind
{
    ub4 position = 0; // 0 when bound by name
    QString name;
    void *value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2 *indicator = nullptr;
    ub2 *length = nullptr;
};

struct OCIDefine
{
    void *value = nullptr;
    sb4 size = 0;
    ub2 type = 0;
    sb2 *indicator = nullptr;
    ub2 *length = nullptr;
    ub2 *code = nullptr;
};

struct OCIParam
{
    QByteArray name;
    ub2 type = 0;
    ub2 size = 0;
    ub2 charSize = 0;
    ub1 charsetForm = SQLCS_IMPLICIT;
};

struct OCIStmt
{
    OCISvcCtx *service = nullptr;
    QString sql;
    ub2 type = 0;
    std::vector<std::unique_ptr<OCIBind>> binds;
    std::map<ub4, std::unique_ptr<OCIDefine>> defines;
    bool open = false;
    ResultSet result;
    std::vector<OCIParam> params;
    int nextRow = 0;
};

struct OCILobLocator
{
    QByteArray bytes;   // BLOB content
    QString characters; // CLOB content
    bool binary = false;
};

} // namespace Oracle::Oci::Api

namespace {

struct Instance
{
    QString name;
    bool down = false;
};

QMap<QString, Instance> &instances()
{
    static QMap<QString, Instance> map;
    return map;
}

std::set<OCISession *> &liveSessions()
{
    static std::set<OCISession *> sessions;
    return sessions;
}

int g_dropGeneration = 0;
ub2 g_dateTimeType = TYPE_DATE;
QByteArray g_lastConnectString;

void setError(OCIError *error, int code, const QString &text)
{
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
        if (m.hasMatch() && !current.isEmpty()) {
            flush();
            currentCode = m.captured(2).toInt();
        }
        current << line;
    }
    flush();
}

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
// connected", as a client does.
bool connectionLost(OCIServer *server, OCIError *error)
{
    if (!server || !server->attached) {
        fail(error, 3114, QStringLiteral("not connected to ORACLE"));
        return true;
    }
    if (server->generation >= g_dropGeneration)
        return false;
    if (!server->lossReported) {
        server->lossReported = true;
        fail(error, 3113, QStringLiteral("end-of-file on communication channel"));
    } else {
        fail(error, 3114, QStringLiteral("not connected to ORACLE"));
    }
    return true;
}

Oracle::Session *openSession(OCISvcCtx *service, OCIError *error)
{
    if (!service || connectionLost(service->server, error))
        return nullptr;
    if (!service->session || !service->session->demo) {
        fail(error, 1012, QStringLiteral("not logged on"));
        return nullptr;
    }
    return service->session->demo.get();
}

QString instanceFor(const QString &identifier, OCIError *error, bool &ok)
{
    ok = false;
    QString name = identifier.trimmed();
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

Oracle::ConnectMode modeFromBits(ub4 bits, ub4 sysdba, ub4 sysoper)
{
    if (bits & sysdba)
        return Oracle::ConnectMode::SysDba;
    if (bits & sysoper)
        return Oracle::ConnectMode::SysOper;
    return Oracle::ConnectMode::Normal;
}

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

bool readBind(const OCIBind &bind, QVariant &value, OCIError *error)
{
    if (bind.indicator && *bind.indicator == OCI_IND_NULL) {
        value = QVariant();
        return true;
    }
    const char *data = static_cast<const char *>(bind.value);
    const sb4 size = bind.length ? sb4(*bind.length) : bind.size;
    switch (bind.type) {
    case SQLT_CHR:
        value = QString::fromUtf8(data, size);
        return true;
    case SQLT_STR:
        value = QString::fromUtf8(data, qsizetype(qstrnlen(data, size_t(size))));
        return true;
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
        value = QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second));
        return true;
    }
    case SQLT_BIN:
        value = QString::fromLatin1(QByteArray(data, size).toHex().toUpper());
        return true;
    default:
        fail(error, 3115, "unsupported network datatype or representation");
        return false;
    }
}

bool collectBinds(OCIStmt *stmt, OCIError *error, BindList &binds, QVariantList &positional)
{
    std::vector<const OCIBind *> ordered;
    for (const auto &b : stmt->binds)
        ordered.push_back(b.get());
    std::stable_sort(ordered.begin(), ordered.end(), [](const OCIBind *a, const OCIBind *b) {
        return a->position != 0 && (b->position == 0 || a->position < b->position);
    });
    for (const OCIBind *b : ordered) {
        QVariant value;
        if (!readBind(*b, value, error))
            return false;
        binds.push_back({b->name, value});
        if (b->name.isEmpty())
            positional << value;
    }
    return true;
}

void describe(OCIStmt *stmt)
{
    stmt->params.clear();
    for (int c = 0; c < stmt->result.columns.size(); ++c) {
        const Oracle::Column &column = stmt->result.columns[c];
        OCIParam p;
        p.name = column.name.toUtf8();
        int maxBytes = 1;
        int maxChars = 1;
        bool fractions = false;
        for (const auto &row : stmt->result.rows) {
            const QVariant &v = row[c];
            if (!v.isValid())
                continue;
            if (v.typeId() == QMetaType::QDateTime && v.toDateTime().time().msec() != 0)
                fractions = true;
            const QString text = v.toString();
            maxBytes = std::max(maxBytes, int(text.toUtf8().size()));
            maxChars = std::max(maxChars, int(text.size()));
        }
        switch (column.type) {
        case ColumnType::Text:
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
            p.type = fractions && g_dateTimeType == TYPE_DATE ? TYPE_TIMESTAMP : g_dateTimeType;
            p.size = p.type == TYPE_DATE ? 7 : 13;
            break;
        case ColumnType::Raw:
            p.type = TYPE_RAW;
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
        return v.toString().toUpper().toUtf8();
    case ColumnType::Text:
        break;
    }
    return v.toString().toUtf8();
}

// Puts one value into a define's buffer; false with an error set when it cannot.
bool writeValue(const OCIDefine &d, const QVariant &v, ColumnType type, ub2 describedType,
                bool &truncated, OCIError *error)
{
    if (d.code)
        *d.code = 0;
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
    case SQLT_CHR: {
        const QByteArray text = valueText(v, type, describedType);
        const int room = d.type == SQLT_STR ? int(d.size) - 1 : int(d.size);
        const int n = std::min(int(text.size()), std::max(room, 0));
        std::memcpy(d.value, text.constData(), size_t(n));
        if (d.type == SQLT_STR && d.size > 0)
            static_cast<char *>(d.value)[n] = '\0';
        if (d.length)
            *d.length = ub2(n);
        if (n < text.size()) {
            truncated = true;
            if (d.indicator)
                *d.indicator = sb2(std::min<qsizetype>(text.size(), 32767));
            if (d.code)
                *d.code = 1406;
        }
        return true;
    }
    case SQLT_ODT: {
        if (type != ColumnType::DateTime) {
            fail(error, 932, QStringLiteral("inconsistent datatypes"));
            return false;
        }
        const QDateTime dt = v.toDateTime();
        OCIDate date{sb2(dt.date().year()), ub1(dt.date().month()),  ub1(dt.date().day()),
                     ub1(dt.time().hour()), ub1(dt.time().minute()), ub1(dt.time().second())};
        std::memcpy(d.value, &date, sizeof date);
        return true;
    }
    case SQLT_BDOUBLE:
    case SQLT_FLT: {
        if (type != ColumnType::Integer && type != ColumnType::Float) {
            fail(error, 932, QStringLiteral("inconsistent datatypes"));
            return false;
        }
        const double value = v.toDouble();
        std::memcpy(d.value, &value, sizeof value);
        return true;
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        OCILobLocator *lob = *static_cast<OCILobLocator **>(d.value);
        lob->binary = d.type == SQLT_BLOB;
        lob->characters = v.toString();
        lob->bytes = QByteArray::fromHex(v.toString().toLatin1());
        return true;
    }
    default:
        fail(error, 932, QStringLiteral("inconsistent datatypes"));
        return false;
    }
}

QString bannerFor(const QString &version)
{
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
    liveSessions().erase(this);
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
OCIParamGetFn OCIParamGet;
OCITransCommitFn OCITransCommit;
OCITransRollbackFn OCITransRollback;
OCIServerVersionFn OCIServerVersion;
#ifndef QUV_STANDIN_WITHOUT_RELEASE2
OCIServerRelease2Fn OCIServerRelease2;
#endif
OCILobGetLength2Fn OCILobGetLength2;
OCILobRead2Fn OCILobRead2;

QuvStandInAddInstanceFn QuvStandInAddInstance;
QuvStandInSetInstanceDownFn QuvStandInSetInstanceDown;
QuvStandInSetDateTimeTypeFn QuvStandInSetDateTimeType;
QuvStandInDropConnectionsFn QuvStandInDropConnections;
QuvStandInLastConnectStringFn QuvStandInLastConnectString;
QuvStandInOpenSessionsFn QuvStandInOpenSessions;

sword OCIEnvNlsCreate(OCIEnv **envhpp, ub4, void *, void *(*)(void *, std::size_t),
                      void *(*)(void *, void *, std::size_t), void (*)(void *, void *), std::size_t,
                      void **, ub2 charset, ub2 ncharset)
{
    *envhpp = nullptr;
    if (charset != AL32UTF8_ID || ncharset != AL32UTF8_ID)
        return OCI_ERROR; // the backend always asks for UTF-8
    *envhpp = new OCIEnv;
    return OCI_SUCCESS;
}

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
    if (!parenth || type != OCI_DTYPE_LOB)
        return OCI_INVALID_HANDLE;
    *descpp = new OCILobLocator;
    return OCI_SUCCESS;
}

sword OCIDescriptorFree(void *descp, ub4 type)
{
    if (type == OCI_DTYPE_LOB)
        delete static_cast<OCILobLocator *>(descp);
    else if (type == OCI_DTYPE_PARAM)
        delete static_cast<OCIParam *>(descp);
    else
        return OCI_INVALID_HANDLE;
    return OCI_SUCCESS;
}

sword OCIAttrSet(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size, ub4 attrtype,
                 OCIError *)
{
    switch (trghndltyp) {
    case OCI_HTYPE_SVCCTX: {
        auto *service = static_cast<OCISvcCtx *>(trgthndlp);
        if (attrtype == OCI_ATTR_SERVER)
            service->server = static_cast<OCIServer *>(attributep);
        else if (attrtype == OCI_ATTR_SESSION)
            service->session = static_cast<OCISession *>(attributep);
        else
            return OCI_ERROR;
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
        if (attrtype != OCI_ATTR_SERVER_STATUS)
            return OCI_ERROR;
        const bool normal = server->attached && server->generation >= g_dropGeneration;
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
            *static_cast<const OraText **>(attributep) =
                reinterpret_cast<const OraText *>(param->name.constData());
            if (sizep)
                *sizep = ub4(param->name.size());
            break;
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
    if (recordno < 1 || recordno > error->records.size())
        return OCI_NO_DATA;
    const OCIError::Record &record = error->records[recordno - 1];
    *errcodep = record.code;
    copyText(QString::fromUtf8(record.text), bufp, bufsiz);
    return OCI_SUCCESS;
}

sword OCIServerAttach(OCIServer *srvhp, OCIError *errhp, const OraText *dblink, sb4 dblinkLength,
                      ub4)
{
    g_lastConnectString = QByteArray(reinterpret_cast<const char *>(dblink), dblinkLength);
    bool ok = false;
    const QString instance = instanceFor(QString::fromUtf8(g_lastConnectString), errhp, ok);
    if (!ok)
        return OCI_ERROR;
    srvhp->instance = instance;
    srvhp->attached = true;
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
    if (credt != OCI_CRED_RDBMS || !svchp->server)
        return OCI_INVALID_HANDLE;
    if (connectionLost(svchp->server, errhp))
        return OCI_ERROR;
    if (instances().value(svchp->server->instance).down) {
        setError(errhp, 1034,
                 QStringLiteral("ORA-01034: ORACLE not available\n"
                                "ORA-27101: shared memory realm does not exist\n"
                                "Linux-x86_64 Error: 2: No such file or directory"));
        return OCI_ERROR;
    }
    Oracle::ConnectParams params;
    params.userName = QString::fromUtf8(usrhp->user);
    params.password = QString::fromUtf8(usrhp->password);
    params.server = svchp->server->instance;
    params.mode = modeFromBits(mode, OCI_SYSDBA, OCI_SYSOPER);
    return beginDemoSession(svchp, errhp, usrhp, params);
}

sword OCISessionEnd(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4)
{
    const bool lost = connectionLost(svchp->server, errhp);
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
    if (!(mode & OCI_AUTH) || !svchp->session || svchp->session->demo)
        return fail(errhp, 3115, QStringLiteral("unsupported network datatype or representation"));
    if (connectionLost(svchp->server, errhp))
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

sword OCIStmtPrepare2(OCISvcCtx *svchp, OCIStmt **stmtpp, OCIError *, const OraText *stmt,
                      ub4 stmtLength, const OraText *, ub4, ub4, ub4)
{
    auto *statement = new OCIStmt;
    statement->service = svchp;
    statement->sql = QString::fromUtf8(reinterpret_cast<const char *>(stmt), qsizetype(stmtLength));
    statement->type = statementType(statement->sql);
    *stmtpp = statement;
    return OCI_SUCCESS;
}

sword OCIStmtRelease(OCIStmt *stmtp, OCIError *, const OraText *, ub4, ub4)
{
    delete stmtp;
    return OCI_SUCCESS;
}

sword OCIBindByPos(OCIStmt *stmtp, OCIBind **bindpp, OCIError *, ub4 position, void *valuep,
                   sb4 valueSize, ub2 dty, void *indp, ub2 *alenp, ub2 *, ub4, ub4 *, ub4)
{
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
        if (stmtp->type == OCI_STMT_SELECT) {
            stmtp->result = demo->query(stmtp->sql, binds);
            stmtp->nextRow = 0;
            stmtp->open = true;
            describe(stmtp);
            return OCI_SUCCESS;
        }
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
        if (m.hasMatch() && binds.size() == positional.size())
            demo->callProcedure(m.captured(1), positional);
        else
            demo->execute(stmtp->sql, binds);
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
    if (pos < 1 || pos > stmt->params.size())
        return fail(errhp, 24334, QStringLiteral("no descriptor for this position"));
    *parmdpp = new OCIParam(stmt->params[pos - 1]);
    return OCI_SUCCESS;
}

sword OCIDefineByPos(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *, ub4 position, void *valuep,
                     sb4 valueSize, ub2 dty, void *indp, ub2 *rlenp, ub2 *rcodep, ub4)
{
    auto define = std::make_unique<OCIDefine>();
    define->value = valuep;
    define->size = valueSize;
    define->type = dty;
    define->indicator = static_cast<sb2 *>(indp);
    define->length = rlenp;
    define->code = rcodep;
    *defnpp = define.get();
    stmtp->defines[position] = std::move(define);
    return OCI_SUCCESS;
}

sword OCIStmtFetch2(OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation, sb4, ub4)
{
    if (!openSession(stmtp->service, errhp))
        return OCI_ERROR;
    if (nrows != 1 || orientation != OCI_FETCH_NEXT)
        return fail(errhp, 24391, QStringLiteral("invalid fetch operation"));
    if (!stmtp->open)
        return fail(errhp, 24338, QStringLiteral("statement handle not executed"));
    if (stmtp->nextRow >= stmtp->result.rows.size())
        return OCI_NO_DATA;
    const auto &row = stmtp->result.rows[stmtp->nextRow++];
    bool truncated = false;
    for (const auto &[position, define] : stmtp->defines) {
        const int column = int(position) - 1;
        if (column < 0 || column >= row.size())
            return fail(errhp, 1007, QStringLiteral("variable not in select list"));
        if (!writeValue(*define, row[column], stmtp->result.columns[column].type,
                        stmtp->params[column].type, truncated, errhp))
            return OCI_ERROR;
    }
    if (truncated) {
        setError(errhp, 24345,
                 QStringLiteral("ORA-24345: A Truncation or null fetch error "
                                "occurred"));
        return OCI_SUCCESS_WITH_INFO;
    }
    return OCI_SUCCESS;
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
                  ub8 *charAmount, ub8 offset, void *bufp, ub8 bufl, ub1 piece, void *, void *, ub2,
                  ub1)
{
    if (!openSession(svchp, errhp))
        return OCI_ERROR;
    if (piece != OCI_ONE_PIECE || offset < 1)
        return fail(errhp, 24801, QStringLiteral("illegal parameter value in OCI lob function"));
    QByteArray bytes;
    if (locp->binary) {
        bytes = locp->bytes.mid(qsizetype(offset - 1), qsizetype(std::min(*byteAmount, bufl)));
        *byteAmount = ub8(bytes.size());
        *charAmount = 0;
    } else {
        qsizetype count = qsizetype(*charAmount);
        QString part = locp->characters.mid(qsizetype(offset - 1), count);
        // Never split a surrogate pair, and never write past the buffer.
        if (!part.isEmpty() && part.back().isHighSurrogate())
            part.chop(1);
        while (ub8(part.toUtf8().size()) > bufl)
            part.chop(1);
        bytes = part.toUtf8();
        *charAmount = ub8(part.size());
        *byteAmount = ub8(bytes.size());
    }
    std::memcpy(bufp, bytes.constData(), size_t(bytes.size()));
    return OCI_SUCCESS;
}

void QuvStandInAddInstance(const char *name, const char *filePath, const char *release)
{
    const QString instance = QString::fromUtf8(name).toUpper();
    Oracle::Demo::registerInstance(instance, QString::fromUtf8(filePath),
                                   QString::fromUtf8(release));
    instances().insert(instance, {instance});
}

void QuvStandInSetInstanceDown(const char *name, int down)
{
    const QString instance = QString::fromUtf8(name).toUpper();
    if (instances().contains(instance))
        instances()[instance].down = down != 0;
}

void QuvStandInSetDateTimeType(int type)
{
    g_dateTimeType = ub2(type);
}

void QuvStandInDropConnections()
{
    ++g_dropGeneration;
    // The server side of each dropped connection is gone too.
    for (OCISession *session : std::set<OCISession *>(liveSessions())) {
        if (session->demo)
            session->demo->disconnect();
    }
}

const char *QuvStandInLastConnectString()
{
    return g_lastConnectString.constData();
}

int QuvStandInOpenSessions()
{
    return int(liveSessions().size());
}

} // extern "C"
