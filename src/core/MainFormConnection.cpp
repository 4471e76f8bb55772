#include "ConnForm.h"
#include "DialogForm.h"
#include "Formatters.h"
#include "MainDM.h"
#include "MainForm.h"
#include "Pictures.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>

namespace Core {

namespace {

QString profileText(const char *name)
{
    return ConfStore->ConnectText(QLatin1String(name));
}

} // namespace

void TMainForm::FillProfileBox()
{
    const QSignalBlocker blocker(m_profileBox);
    m_profileBox->clear();
    const QString current = ConfStore->ProfileName();
    int selected = -1;
    for (const ProfileEntry &profile : ConfStore->ProfileList()) {
        m_profileBox->addItem(SharedPicture(2), profile.Caption, profile.Name);
        if (selected < 0 && profile.Name.compare(current, Qt::CaseInsensitive) == 0)
            selected = m_profileBox->count() - 1;
    }
    if (selected < 0) {
        m_profileBox->addItem(SharedPicture(2), current, current);
        selected = m_profileBox->count() - 1;
        ConfStore->SaveProfile();
    }
    m_profileBox->setCurrentIndex(selected);
}

QString TMainForm::ProfileCaption() const
{
    return m_profileBox->currentText();
}

void TMainForm::ShowConnectedProfile(const QString &caption)
{
    m_statusPanels.last()->setText(caption);
    // The application's title is its display name, which the task bar shows.
    QGuiApplication::setApplicationDisplayName(WindowCaption + QStringLiteral(" - ") + caption);
}

void TMainForm::selectProfileItem(const QString &profileName)
{
    const QSignalBlocker blocker(m_profileBox);
    for (int i = 0; i < m_profileBox->count(); ++i) {
        if (m_profileBox->itemData(i).toString().compare(profileName, Qt::CaseInsensitive) == 0) {
            m_profileBox->setCurrentIndex(i);
            return;
        }
    }
}

void TMainForm::ConnectCommand()
{
    ConfStore->SaveProfile();
    const QString current = ConfStore->ProfileName();
    const bool savePassword = MainDM->SavePassword;
    // The tabs belong to the session being left: once the new logon succeeded they close and
    // save their settings into that session's profile, before the new one's profile loads. A
    // cancelled dialog leaves them open.
    m_connection->setAfterLogon([this, &current] {
        if (ConfStore->ProfileName() != current) {
            ConfStore->SetProfileName(current);
            ConfStore->LoadProfile();
        }
        CloseAllTabs();
        ConfStore->SaveProfile();
    });
    const bool connected = ConnectDialog(*m_connection);
    m_connection->setAfterLogon({});
    if (connected)
        return;
    MainDM->SavePassword = savePassword;
    // A profile chosen in the dialog became the current one; without a new connection the
    // settings go on belonging to the profile of the connection the console still shows.
    if (ConfStore->ProfileName() != current) {
        ConfStore->SetProfileName(current);
        ConfStore->LoadProfile();
    }
}

void TMainForm::DisconnectCommand()
{
    m_connection->disconnect();
    CloseAllTabs();
}

void TMainForm::ReconnectCommand()
{
    if (!MainDM->ucMain())
        return;
    // The logon reloads the profile; what changed since it was loaded (favourites) is kept.
    ConfStore->SaveProfile();
    Oracle::ConnectParams params = m_connection->params();
    params.newPassword.clear();
    logOnAgain(params);
}

bool TMainForm::logOnAgain(const Oracle::ConnectParams &params)
{
    const quint64 logons = m_connection->logonCount();
    try {
        m_connection->connect(params);
    } catch (const Oracle::OracleError &e) {
        ShowError(e.text());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    return m_connection->logonCount() != logons;
}

bool TMainForm::connectFromProfile(const QString &password)
{
    Oracle::ConnectParams params;
    params.userName = profileText("UserName");
    params.password = password;
    params.direct = TQvConf::ToBool(profileText("Direct"));
    const bool bySid = profileText("Data") == QLatin1String("SID");
    params.server = params.direct ? DirectServerText(profileText("Server"), profileText("Port"),
                                                     bySid, profileText(bySid ? "SID" : "SN"))
                                  : profileText("Database");
    params.mode = ConnectModeOfName(profileText("Mode")).value_or(Oracle::ConnectMode::Normal);
    // The profile keeps its saved password; a logon without the box checked would clear it.
    MainDM->SavePassword = TQvConf::ToBool(profileText("SavePass"));
    return logOnAgain(params);
}

void TMainForm::cmbProfileSelect(int index)
{
    const QString remembered = ConfStore->ProfileName();
    const QString caption = m_profileBox->itemText(index);
    const QString chosen = ConfStore->ProfileNameOfCaption(caption);
    if (AskYesNo(QStringLiteral("Подключиться как ") + RedName(caption) + QStringLiteral(" ?")) !=
        TDialogForm::ResultYes) {
        selectProfileItem(remembered);
        return;
    }

    // The lists save their column settings as they close: into the profile being left, before it
    // is written and the chosen one replaces it.
    CloseAllTabs();
    ConfStore->SaveProfile();
    const QString rememberedPassword = m_connection->params().password;
    ConfStore->SetProfileName(chosen);
    ConfStore->LoadProfile();

    const bool savePassword = MainDM->SavePassword;
    const QString savedPassword = profileText("Password");
    if (!savedPassword.isEmpty() ? connectFromProfile(savedPassword)
                                 : ConnectDialog(*m_connection))
        return;
    // The session in use stays, and so do the profile it belongs to and its password choice.
    MainDM->SavePassword = savePassword;
    ConfStore->SetProfileName(remembered);
    ConfStore->LoadProfile();
    if (!m_connection->isConnected())
        connectFromProfile(rememberedPassword);
    selectProfileItem(ConfStore->ProfileName());
}

} // namespace Core
