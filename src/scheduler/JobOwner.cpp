#include "JobOwner.h"

#include "core/ConnForm.h"
#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/QvConf.h"
#include "core/SqlQuote.h"

namespace Scheduler {

namespace {

const QString Section = QStringLiteral("Jobs");

bool setting(const QString &name)
{
    return Core::ConfStore && Core::TQvConf::ToBool(Core::ConfStore->GetValue(Section, name));
}

// The user the main connection's calls run as: SYSDBA works as SYS.
QString mainSessionUser()
{
    const Oracle::Session *main = Core::MainDM->ucMain();
    switch (main->connectParams().mode) {
    case Oracle::ConnectMode::SysDba:
        return QStringLiteral("SYS");
    case Oracle::ConnectMode::SysOper:
        return QStringLiteral("PUBLIC");
    case Oracle::ConnectMode::Normal:
        break;
    }
    return Core::MainDM->GetUserName();
}

} // namespace

JobSettings JobSettings::Read()
{
    JobSettings settings;
    settings.GrantCreateSess = setting(QStringLiteral("GrantCreateSess"));
    settings.GrantExecDbmsJob = setting(QStringLiteral("GrantExecDbmsJob"));
    settings.ChangePass = setting(QStringLiteral("ChangePass"));
    settings.LogEnable = setting(QStringLiteral("LogEnable"));
    if (Core::ConfStore)
        settings.LogName = Core::ConfStore->GetValue(Section, QStringLiteral("LogName")).toString();
    return settings;
}

TJobOwner::TJobOwner() = default;

TJobOwner::~TJobOwner()
{
    Release();
}

bool TJobOwner::holds(const QString &query) const
{
    QVariant count;
    // A privilege that cannot be looked up counts as held: nothing is granted that the
    // release could not tell apart from the owner's own.
    if (!Core::MainDM->SelectValueParams(query, {m_owner}, count))
        return true;
    return count.toLongLong() > 0;
}

bool TJobOwner::Act(const QString &owner, const JobSettings &settings)
{
    Release();
    m_owner = owner;
    if (owner == mainSessionUser()) {
        m_onMain = true;
        return true;
    }
    // SYS holds every right already, and its password is never touched.
    if (owner != QLatin1String("SYS")) {
        const QString name = Core::Sql::name(owner);
        if (settings.GrantCreateSess &&
            !holds(QStringLiteral("SELECT COUNT(*) FROM dba_sys_privs WHERE grantee = :1 "
                                  "AND privilege = 'CREATE SESSION'")))
            m_grantedSession =
                Core::MainDM->ExecSQL(QStringLiteral("GRANT CREATE SESSION TO ") + name);
        if (settings.GrantExecDbmsJob &&
            !holds(QStringLiteral("SELECT COUNT(*) FROM dba_tab_privs WHERE grantee = :1 "
                                  "AND owner = 'SYS' AND table_name = 'DBMS_JOB' "
                                  "AND privilege = 'EXECUTE'")))
            m_grantedExecute =
                Core::MainDM->ExecSQL(QStringLiteral("GRANT EXECUTE ON sys.dbms_job TO ") + name);
    }
    m_connected = logOn(settings);
    if (m_connected)
        Core::MainDM->Log().AddLog(QStringLiteral("Подключение пользователя ") + owner, true);
    return m_connected;
}

// The owner's stored verifier, to put its own password back after a temporary one. Without it
// the password is not changed at all.
bool TJobOwner::readVerifier()
{
    QVariant row;
    if (!Core::MainDM->SelectValueParams(
            QStringLiteral("SELECT password, spare4 FROM sys.user$ WHERE name = :1"), {m_owner},
            row))
        return false;
    QStringList parts;
    for (const QVariant &part : row.toList()) {
        if (!part.toString().isEmpty())
            parts.prepend(part.toString());
    }
    m_verifier = parts.join(QLatin1Char(';'));
    return !m_verifier.isEmpty();
}

bool TJobOwner::logOn(const JobSettings &settings)
{
    const Oracle::ConnectParams &main = Core::MainDM->ucMain()->connectParams();
    Oracle::ConnectParams params;
    params.userName = m_owner;
    params.server = main.server;
    params.direct = main.direct;
    params.mode = m_owner == QLatin1String("SYS") ? Oracle::ConnectMode::SysDba
                                                  : Oracle::ConnectMode::Normal;
    Core::SessionConnection connection(m_session, params);
    if (!settings.ChangePass || m_owner == QLatin1String("SYS") || !readVerifier())
        return Core::PasswordDialog(connection);

    const QString password = Core::RandomPassword();
    if (!Core::MainDM->ExecSQL(QStringLiteral("ALTER USER ") + Core::Sql::name(m_owner) +
                               QStringLiteral(" IDENTIFIED BY ") + Core::Sql::password(password))) {
        m_verifier.clear();
        return false;
    }
    params.password = password;
    try {
        connection.connect(params);
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
    }
    return connection.isConnected();
}

bool TJobOwner::Call(const QString &procedure, QVariantList &args)
{
    Oracle::Session *session = m_onMain ? Core::MainDM->ucMain() : m_session.get();
    Core::OperationLog &log = Core::MainDM->Log();
    try {
        if (!session || (!m_onMain && !m_connected))
            throw Oracle::OracleError::make(3114, QStringLiteral("not connected to ORACLE"));
        session->callProcedureInOut(procedure, args);
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
        log.AddLog(procedure, true);
        log.AddLog(error.text(), false);
        return false;
    }
    log.AddLog(procedure + QStringLiteral("... Выполнено"), true);
    return true;
}

void TJobOwner::Release()
{
    if (m_owner.isEmpty() || !Core::MainDM)
        return;
    const QString name = Core::Sql::name(m_owner);
    if (m_connected) {
        if (m_session)
            m_session->disconnect();
        Core::MainDM->Log().AddLog(QStringLiteral("Отключение пользователя ") + m_owner, true);
    }
    if (!m_verifier.isEmpty())
        Core::MainDM->ExecSQL(QStringLiteral("ALTER USER ") + name +
                              QStringLiteral(" IDENTIFIED BY VALUES ") +
                              Core::Sql::text(m_verifier));
    if (m_grantedSession)
        Core::MainDM->ExecSQL(QStringLiteral("REVOKE CREATE SESSION FROM ") + name);
    if (m_grantedExecute)
        Core::MainDM->ExecSQL(QStringLiteral("REVOKE EXECUTE ON SYS.DBMS_JOB FROM ") + name);
    m_owner.clear();
    m_onMain = false;
    m_connected = false;
    m_grantedSession = false;
    m_grantedExecute = false;
    m_verifier.clear();
}

} // namespace Scheduler
