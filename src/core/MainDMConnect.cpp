#include "MainDM.h"

#include "DialogForm.h"
#include "Formatters.h"
#include "MainWindowLink.h"
#include "QvConf.h"

#include <optional>

namespace Core {

namespace {

const QString connectSection = QStringLiteral("Connect");

// The number a version text gives when it is not one: the release the console knew best.
constexpr qint32 fallbackVersionNumber = 1102000000;
// Release 9 and later may run from a server parameter file.
constexpr qint32 lastVersionBeforeRelease9 = 899999999;

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

qint32 TMainDM::VersionNumber(const QString &versionText)
{
    QString digits = versionText;
    digits.replace(QLatin1Char('.'), QLatin1Char('0'));
    bool ok = false;
    const int number = digits.toInt(&ok);
    return ok ? number : fallbackVersionNumber;
}

void TMainDM::ConnectMain(const Oracle::ConnectParams &params,
                          const std::function<void()> &afterLogon)
{
    connectMain(params, booleanText(params.direct), afterLogon);
}

void TMainDM::connectMain(const Oracle::ConnectParams &params, const QString &directOption,
                          const std::function<void()> &afterLogon)
{
    // The session in use stays until the new one has logged on: a wrong password must not
    // leave the console without its connection.
    std::unique_ptr<Oracle::Session> session = Oracle::createSession(params.server);
    session->connect(params);
    if (m_main) {
        try {
            m_main->disconnect();
        } catch (const Oracle::OracleError &) {
            // A session the server has already ended has nothing left to end.
        }
    }
    m_main = std::move(session);
    ++m_logonCount;
    m_directOption = directOption;
    m_connectModeOption = Core::ConnectModeOption(params.mode);
    if (afterLogon)
        afterLogon();
    ucMainAfterConnect();
    // A logon in the password's grace period: the server's warning, logged and shown once.
    const QString warning = m_main->logonWarning();
    if (!warning.isEmpty()) {
        m_log.AddLog(warning, false);
        ShowWarning(warning);
    }
}

QString TMainDM::CommandLineConnectString(const QString &argument)
{
    const qsizetype slash = argument.indexOf(QLatin1Char('/'));
    const qsizetype at = argument.indexOf(QLatin1Char('@'), slash + 1);
    if (slash < 0 || at < 0)
        return argument.toUpper();
    return argument.left(slash + 1).toUpper() + argument.mid(slash + 1, at - slash - 1) +
           argument.mid(at).toUpper();
}

bool TMainDM::ConnectByString(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    const qsizetype as = text.toUpper().indexOf(QLatin1String(" AS "));

    Oracle::ConnectParams params;
    if (slash >= 0)
        params.userName = text.left(slash);
    else if (at >= 0)
        params.userName = text.left(at);
    if (slash >= 0 && at > slash)
        params.password = text.mid(slash + 1, at - slash - 1);
    if (at >= 0) {
        if (as < 0)
            params.server = text.mid(at + 1);
        else if (as > at)
            params.server = text.mid(at + 1, as - at - 1);
    }
    const QString modeText = as >= 0 ? text.mid(as + 4).trimmed() : QString();
    // A mode other than the privileged ones (or NORMAL) is a typing error, not a request for a
    // normal logon: nothing is tried, as with a missing part.
    const std::optional<Oracle::ConnectMode> mode = ConnectModeOfName(modeText);
    if (params.userName.isEmpty() || params.password.isEmpty() || params.server.isEmpty() || !mode)
        return false;
    params.mode = *mode;
    // The command line never sets the "Direct" option; it keeps what it was.
    params.direct = m_directOption == QLatin1String("True");

    SavePassword = false;
    const quint64 logons = m_logonCount;
    try {
        connectMain(params, m_directOption, {});
    } catch (const Oracle::OracleError &error) {
        ShowError(error.text());
    } catch (const std::exception &error) {
        ShowError(QString::fromUtf8(error.what()));
    }
    return m_logonCount != logons;
}

void TMainDM::ucMainAfterConnect()
{
    if (!m_main || !m_main->isConnected())
        return;
    const Oracle::ConnectParams &params = m_main->connectParams();

    ServerVersion = VersionNumber(m_main->serverVersion());
    const QString modeName = ConnectModeToModeName(m_connectModeOption);
    QString profileName = params.userName + QLatin1Char('@') + params.server;
    if (!modeName.isEmpty())
        profileName += QLatin1String(" AS ") + modeName;
    if (ConfStore) {
        ConfStore->SetProfileName(profileName);
        ConfStore->LoadProfile();
        storeConnectionInProfile(params, modeName);
        m_main->setCallTimeout(
            ConfStore->GetValue(connectSection, QStringLiteral("CallTimeout")).toInt());
    }

    QString caption = profileName;
    if (m_mainWindow) {
        m_mainWindow->BuildNavigator();
        m_mainWindow->FillProfileBox();
        caption = m_mainWindow->ProfileCaption();
        m_mainWindow->ShowConnectedProfile(caption);
    }
    m_log.AddLog(QStringLiteral("Подключение как ") + caption, true);

    m_main->callProcedure(QStringLiteral("sys.dbms_application_info.set_client_info"),
                          {QStringLiteral("Quvan")});

    UsesSPFile = false;
    if (ServerVersion > lastVersionBeforeRelease9) {
        // A user without access to v$parameter is still connected: the console then simply
        // does not know of a server parameter file.
        try {
            UsesSPFile = !ValueText(GetParamValue(QStringLiteral("SPFILE"))).isEmpty();
        } catch (const Oracle::OracleError &) {
            UsesSPFile = false;
        }
    }
}

void TMainDM::storeConnectionInProfile(const Oracle::ConnectParams &params, const QString &modeName)
{
    TQvConf &conf = *ConfStore;
    conf.SetValue(connectSection, QStringLiteral("UserName"), params.userName);
    if (!m_directOption.isEmpty())
        conf.SetValue(connectSection, QStringLiteral("Direct"), m_directOption);
    // An expired password changed during the logon is the one that now opens the account.
    const QString password = params.newPassword.isEmpty() ? params.password : params.newPassword;
    conf.SetValue(connectSection, QStringLiteral("Password"), SavePassword ? password : QString());

    if (m_directOption != QLatin1String("True")) {
        conf.SetValue(connectSection, QStringLiteral("Database"), params.server);
    } else {
        // host:port:SID=name or host:port:SN=name
        const QString &server = params.server;
        const qsizetype firstColon = server.indexOf(QLatin1Char(':'));
        const qsizetype secondColon =
            firstColon < 0 ? -1 : server.indexOf(QLatin1Char(':'), firstColon + 1);
        const QString host = firstColon < 0 ? server : server.left(firstColon);
        QString port;
        QString service;
        if (firstColon >= 0) {
            port = secondColon < 0 ? server.mid(firstColon + 1)
                                   : server.mid(firstColon + 1, secondColon - firstColon - 1);
        }
        if (secondColon >= 0)
            service = server.mid(secondColon + 1);
        conf.SetValue(connectSection, QStringLiteral("Server"), host);
        conf.SetValue(connectSection, QStringLiteral("Port"), port);
        if (service.startsWith(QLatin1String("SID"), Qt::CaseInsensitive)) {
            conf.SetValue(connectSection, QStringLiteral("Data"), QStringLiteral("SID"));
            conf.SetValue(connectSection, QStringLiteral("SID"), service.mid(4));
        } else {
            conf.SetValue(connectSection, QStringLiteral("Data"), QStringLiteral("SN"));
            conf.SetValue(connectSection, QStringLiteral("SN"), service.mid(3));
        }
    }

    conf.SetValue(connectSection, QStringLiteral("Mode"), modeName);
    conf.SetValue(connectSection, QStringLiteral("SavePass"), booleanText(SavePassword));
}

} // namespace Core
