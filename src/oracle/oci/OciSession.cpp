#include "OciSession.h"

#include "ClientLibrary.h"
#include "ConnectString.h"
#include "OciErrors.h"
#include "OciStatement.h"
#include "ServerRelease.h"

#include <QRegularExpression>

#include <algorithm>

namespace Oracle::Oci {

using namespace Api;

namespace {

// Timestamps are fetched as text; fixing their format makes that text readable by the backend
// whatever the server's defaults are.
const char SessionFormats[] =
    "ALTER SESSION SET NLS_TIMESTAMP_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF6' "
    "NLS_TIMESTAMP_TZ_FORMAT = 'YYYY-MM-DD HH24:MI:SS.FF6 TZH:TZM'";

ub4 logonModeBits(ConnectMode mode)
{
    switch (mode) {
    case ConnectMode::SysDba:
        return OCI_SYSDBA;
    case ConnectMode::SysOper:
        return OCI_SYSOPER;
    case ConnectMode::Normal:
        break;
    }
    return OCI_DEFAULT;
}

ub4 passwordChangeModeBits(ConnectMode mode)
{
    switch (mode) {
    case ConnectMode::SysDba:
        return OCI_AUTH | OCI_CPW_SYSDBA;
    case ConnectMode::SysOper:
        return OCI_AUTH | OCI_CPW_SYSOPER;
    case ConnectMode::Normal:
        break;
    }
    return OCI_AUTH;
}

// A procedure name the anonymous block may carry: dotted parts, each a plain identifier or a
// quoted one.
bool isProcedureName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral(
        "^(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"]+\")(?:\\.(?:[A-Za-z][A-Za-z0-9_$#]*|\"[^\"]+\")){0,"
        "2}(?:@[A-Za-z][A-Za-z0-9_$#.]*)?$"));
    return form.match(name).hasMatch();
}

class OciSession : public Session
{
public:
    ~OciSession() override { disconnect(); }

    void connect(const ConnectParams &params) override;
    void disconnect() override;
    bool isConnected() const override { return m_loggedOn; }
    QString serverVersion() const override { return m_version; }

    void execute(const QString &sql, const BindList &binds) override;
    ResultSet query(const QString &sql, const BindList &binds) override;
    void executeBlock(const QString &sql, BindList &binds) override;
    QVariantList callProcedure(const QString &name, const QVariantList &args) override;
    void commit() override;
    void rollback() override;
    void setCallTimeout(int seconds) override;

private:
    template <typename Work> auto onConnection(Work work);
    void requireConnection() const;
    template <typename Handle> Handle *allocate(ub4 type);
    void logOn(const QByteArray &user, const QByteArray &password);
    void applyCallTimeout();
    QString readServerVersion();
    // Lets go of the connection; on one already lost nothing more is sent to the server.
    void releaseHandles(bool connectionLost = false);

    const ClientFunctions *m_client = nullptr;
    OCIEnv *m_env = nullptr;
    OCIError *m_error = nullptr;
    OCIServer *m_server = nullptr;
    OCISvcCtx *m_service = nullptr;
    OCISession *m_session = nullptr;
    bool m_attached = false;
    bool m_loggedOn = false;
    QString m_version;
};

template <typename Handle> Handle *OciSession::allocate(ub4 type)
{
    void *handle = nullptr;
    const sword status = m_client->handleAlloc(m_env, &handle, type, 0, nullptr);
    if (status != OCI_SUCCESS)
        throw readError(*m_client, m_env, OCI_HTYPE_ENV, status);
    return static_cast<Handle *>(handle);
}

void OciSession::connect(const ConnectParams &params)
{
    disconnect();
    m_params = params;
    // A malformed direct text is reported before the client is even looked for.
    const QByteArray identifier = connectIdentifier(params.server, params.direct).toUtf8();
    m_client = &clientLibrary();

    try {
        // Object support lets the describe name XMLTYPE and other object columns.
        const sword status =
            m_client->envNlsCreate(&m_env, OCI_THREADED | OCI_OBJECT, nullptr, nullptr, nullptr,
                                   nullptr, 0, nullptr, AL32UTF8_ID, AL32UTF8_ID);
        // An environment made with a warning is a working one.
        if (status != OCI_SUCCESS && status != OCI_SUCCESS_WITH_INFO) {
            if (!m_env) {
                throw OracleError(-1, QStringLiteral("Не удалось создать окружение клиента "
                                                     "Oracle (код возврата %1).")
                                          .arg(status));
            }
            throw readError(*m_client, m_env, OCI_HTYPE_ENV, status);
        }
        m_error = allocate<OCIError>(OCI_HTYPE_ERROR);
        m_server = allocate<OCIServer>(OCI_HTYPE_SERVER);
        check(*m_client, m_error,
              m_client->serverAttach(m_server, m_error,
                                     reinterpret_cast<const OraText *>(identifier.constData()),
                                     sb4(identifier.size()), OCI_DEFAULT));
        m_attached = true;
        m_service = allocate<OCISvcCtx>(OCI_HTYPE_SVCCTX);
        check(
            *m_client, m_error,
            m_client->attrSet(m_service, OCI_HTYPE_SVCCTX, m_server, 0, OCI_ATTR_SERVER, m_error));
        logOn(params.userName.toUtf8(), params.password.toUtf8());
        m_loggedOn = true;
        applyCallTimeout();
        execute(QString::fromLatin1(SessionFormats), {});
        m_version = readServerVersion();
    } catch (...) {
        releaseHandles();
        throw;
    }
}

// Begins the session; an expired password is changed in the same step when a new one was given,
// which leaves the session open.
void OciSession::logOn(const QByteArray &user, const QByteArray &password)
{
    m_session = allocate<OCISession>(OCI_HTYPE_SESSION);
    // Without user name and password the logon is external: "/ AS SYSDBA" as the
    // operating-system user, "/@ALIAS" through the wallet's credentials.
    const bool external = user.isEmpty() && password.isEmpty();
    if (!external) {
        // The client wants these texts NUL-terminated; QByteArray keeps a terminator after them.
        check(*m_client, m_error,
              m_client->attrSet(m_session, OCI_HTYPE_SESSION, const_cast<char *>(user.constData()),
                                ub4(user.size()), OCI_ATTR_USERNAME, m_error));
        check(*m_client, m_error,
              m_client->attrSet(m_session, OCI_HTYPE_SESSION,
                                const_cast<char *>(password.constData()), ub4(password.size()),
                                OCI_ATTR_PASSWORD, m_error));
    }
    check(*m_client, m_error,
          m_client->attrSet(m_service, OCI_HTYPE_SVCCTX, m_session, 0, OCI_ATTR_SESSION, m_error));
    const sword status =
        m_client->sessionBegin(m_service, m_error, m_session,
                               external ? OCI_CRED_EXT : OCI_CRED_RDBMS,
                               logonModeBits(m_params.mode));
    m_logonWarning.clear();
    if (status == OCI_SUCCESS_WITH_INFO)
        m_logonWarning = readError(*m_client, m_error, OCI_HTYPE_ERROR, status).text();
    if (status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO)
        return;
    const OracleError error = readError(*m_client, m_error, OCI_HTYPE_ERROR, status);
    if (error.code() != 28001 || m_params.newPassword.isEmpty())
        throw error;

    const QByteArray newPassword = m_params.newPassword.toUtf8();
    check(*m_client, m_error,
          m_client->passwordChange(
              m_service, m_error, reinterpret_cast<const OraText *>(user.constData()),
              ub4(user.size()), reinterpret_cast<const OraText *>(password.constData()),
              ub4(password.size()), reinterpret_cast<const OraText *>(newPassword.constData()),
              ub4(newPassword.size()), passwordChangeModeBits(m_params.mode)));
    // From now on the new password is the one that logs on, for a reconnect too.
    m_params.password = m_params.newPassword;
    m_params.newPassword.clear();
}

QString OciSession::readServerVersion()
{
    QByteArray banner(1024, '\0');
    if (m_client->serverRelease2) {
        ub4 packed = 0;
        check(*m_client, m_error,
              m_client->serverRelease2(m_service, m_error,
                                       reinterpret_cast<OraText *>(banner.data()),
                                       ub4(banner.size()), OCI_HTYPE_SVCCTX, &packed, OCI_DEFAULT));
        if (packed != 0)
            return versionFromRelease(packed);
    } else {
        check(*m_client, m_error,
              m_client->serverVersion(m_service, m_error,
                                      reinterpret_cast<OraText *>(banner.data()),
                                      ub4(banner.size()), OCI_HTYPE_SVCCTX));
    }
    return versionFromBanner(QString::fromUtf8(banner.constData()));
}

// The client has the call timeout from release 18 on; an older one waits as long as it takes.
void OciSession::applyCallTimeout()
{
    if (!m_loggedOn || !m_client->clientVersion)
        return;
    sword major = 0, minor = 0, update = 0, patch = 0, portUpdate = 0;
    m_client->clientVersion(&major, &minor, &update, &patch, &portUpdate);
    if (major < 18)
        return;
    ub4 milliseconds = ub4(std::max(m_callTimeout, 0)) * 1000;
    check(*m_client, m_error,
          m_client->attrSet(m_service, OCI_HTYPE_SVCCTX, &milliseconds, 0, OCI_ATTR_CALL_TIMEOUT,
                            m_error));
}

void OciSession::setCallTimeout(int seconds)
{
    Session::setCallTimeout(seconds);
    applyCallTimeout();
}

void OciSession::disconnect()
{
    releaseHandles();
}

void OciSession::releaseHandles(bool connectionLost)
{
    if (!m_client)
        return;
    // Errors while leaving do not matter any more. A lost connection gets no rollback and no
    // logoff: the server has ended the session, and on a silent network each call would only
    // wait for its timeout again.
    if (m_loggedOn && !connectionLost) {
        m_client->transRollback(m_service, m_error, OCI_DEFAULT);
        m_client->sessionEnd(m_service, m_error, m_session, OCI_DEFAULT);
    }
    if (m_attached)
        m_client->serverDetach(m_server, m_error, OCI_DEFAULT);
    // Freeing the environment frees every handle allocated under it.
    if (m_env)
        m_client->handleFree(m_env, OCI_HTYPE_ENV);
    m_env = nullptr;
    m_error = nullptr;
    m_server = nullptr;
    m_service = nullptr;
    m_session = nullptr;
    m_attached = false;
    m_loggedOn = false;
    m_version.clear();
}

void OciSession::requireConnection() const
{
    if (!m_loggedOn)
        throw OracleError::make(3114, QStringLiteral("not connected to ORACLE"));
}

// Runs work on the open connection. When the server or the network has dropped it, the handles
// are let go, so that isConnected() says so and the console can connect again.
template <typename Work> auto OciSession::onConnection(Work work)
{
    requireConnection();
    try {
        return work(Connection{m_client, m_env, m_service, m_error});
    } catch (const OracleError &error) {
        // A server status the client cannot tell is no sign of a working connection.
        ub4 serverStatus = OCI_SERVER_NORMAL;
        const bool statusKnown =
            m_client->attrGet(m_server, OCI_HTYPE_SERVER, &serverStatus, nullptr,
                              OCI_ATTR_SERVER_STATUS, m_error) == OCI_SUCCESS;
        if (isConnectionLostCode(error.code()) || !statusKnown ||
            serverStatus != OCI_SERVER_NORMAL)
            releaseHandles(true);
        throw;
    }
}

void OciSession::execute(const QString &sql, const BindList &binds)
{
    onConnection([&](const Connection &connection) {
        Statement statement(connection, sql);
        statement.bind(binds);
        statement.execute(autoCommit());
    });
}

void OciSession::executeBlock(const QString &sql, BindList &binds)
{
    onConnection([&](const Connection &connection) {
        Statement statement(connection, sql);
        statement.bind(binds);
        statement.execute(autoCommit());
        statement.readOutputs(binds);
    });
}

ResultSet OciSession::query(const QString &sql, const BindList &binds)
{
    return onConnection([&](const Connection &connection) {
        Statement statement(connection, sql);
        statement.bind(binds);
        statement.execute(autoCommit());
        return statement.fetchAll();
    });
}

QVariantList OciSession::callProcedure(const QString &name, const QVariantList &args)
{
    const QString procedure = name.trimmed();
    if (!isProcedureName(procedure)) {
        throw OracleError(-1, QStringLiteral("Недопустимое имя процедуры: \"%1\".").arg(procedure));
    }
    QStringList placeholders;
    for (int i = 1; i <= args.size(); ++i)
        placeholders << QStringLiteral(":%1").arg(i);
    const QString block = args.isEmpty()
                              ? QStringLiteral("BEGIN %1; END;").arg(procedure)
                              : QStringLiteral("BEGIN %1(%2); END;")
                                    .arg(procedure, placeholders.join(QLatin1String(", ")));
    BindList binds = positional(args);
    for (BindValue &bind : binds)
        bind.output = true;
    executeBlock(block, binds);
    QVariantList returned;
    for (const BindValue &bind : binds)
        returned << bind.value;
    return returned;
}

void OciSession::commit()
{
    onConnection([&](const Connection &c) {
        check(*c.client, c.error, c.client->transCommit(c.service, c.error, OCI_DEFAULT));
    });
}

void OciSession::rollback()
{
    onConnection([&](const Connection &c) {
        check(*c.client, c.error, c.client->transRollback(c.service, c.error, OCI_DEFAULT));
    });
}

} // namespace

std::unique_ptr<Session> createOciSession()
{
    return std::make_unique<OciSession>();
}

} // namespace Oracle::Oci
