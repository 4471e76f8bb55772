#include "ConnForm.h"
#include "DialogForm.h"
#include "Formatters.h"
#include "MainDM.h"
#include "MainForm.h"
#include "Pictures.h"

#include <QComboBox>
#include <QLabel>

namespace Core {

namespace {

QString profileText(const char *name)
{
    return TQvConf::ToText(ConfStore->GetValue(QStringLiteral("Connect"), QLatin1String(name)));
}

} // namespace

void TMainForm::FillProfileBox()
{
    const QSignalBlocker blocker(m_profileBox);
    m_profileBox->clear();
    const QString current = ConfStore->ProfileName();
    Local::Statement query = MainDM->ucConf().prepare(
        QStringLiteral("SELECT Name, DisplayName FROM Profiles ORDER BY PIndex"));
    int selected = -1;
    while (query.step()) {
        const QString name = query.textValue(0);
        m_profileBox->addItem(SharedPicture(2), IfEmpty(query.textValue(1), name), name);
        if (selected < 0 && name.compare(current, Qt::CaseInsensitive) == 0)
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
    m_applicationTitle = windowTitle() + QStringLiteral(" - ") + caption;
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
    if (ConnectDialog(*m_connection)) {
        CloseAllTabs();
        return;
    }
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

void TMainForm::logOnAgain(const Oracle::ConnectParams &params)
{
    try {
        m_connection->disconnect();
        m_connection->connect(params);
    } catch (const Oracle::OracleError &e) {
        ShowError(e.text());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

void TMainForm::connectFromProfile(const QString &password)
{
    Oracle::ConnectParams params;
    params.userName = profileText("UserName");
    params.password = password;
    params.direct = TQvConf::ToBool(profileText("Direct"));
    if (!params.direct) {
        params.server = profileText("Database");
    } else {
        params.server = profileText("Server") + QLatin1Char(':') + profileText("Port");
        if (profileText("Data") == QLatin1String("SID"))
            params.server += QStringLiteral(":SID=") + profileText("SID");
        else
            params.server += QStringLiteral(":SN=") + profileText("SN");
    }
    const QString mode = ModeNameToConnectMode(profileText("Mode"));
    if (mode == QLatin1String("cmSysDBA"))
        params.mode = Oracle::ConnectMode::SysDba;
    else if (mode == QLatin1String("cmSysOper"))
        params.mode = Oracle::ConnectMode::SysOper;
    // The profile keeps its saved password; a logon without the box checked would clear it.
    MainDM->SavePassword = TQvConf::ToBool(profileText("SavePass"));
    logOnAgain(params);
}

void TMainForm::cmbProfileSelect(int index)
{
    const QString remembered = ConfStore->ProfileName();
    const QString caption = m_profileBox->itemText(index);
    const QString chosen = ConfStore->ProfileNameOfCaption(caption);
    if (AskYesNo(QStringLiteral("Подключиться как <font color=red>") + caption +
                 QStringLiteral("</font> ?")) != TDialogForm::ResultYes) {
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

    const QString savedPassword = profileText("Password");
    if (!savedPassword.isEmpty()) {
        connectFromProfile(savedPassword);
        return;
    }
    if (ConnectDialog(*m_connection))
        return;
    ConfStore->SetProfileName(remembered);
    ConfStore->LoadProfile();
    if (!m_connection->isConnected())
        connectFromProfile(rememberedPassword);
    selectProfileItem(ConfStore->ProfileName());
}

} // namespace Core
