#include "ConnForm.h"

#include "ChangePasswordForm.h"
#include "DialogForm.h"
#include "Formatters.h"
#include "MainDM.h"
#include "Modal.h"
#include "PasswordEdit.h"
#include "QvConf.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QValidator>

#include <algorithm>

namespace Core {

namespace {

constexpr int BorderWidth = 11;
constexpr int Gap = 6;
constexpr int PanelPadding = 8;
constexpr int BelowLastField = 11;
constexpr int MaxAttempts = 6;
constexpr int MinimumFieldWidth = 150;
constexpr int PortWidth = 70;
constexpr double GoldenRatio = 1.618;

// Oracle names are typed in upper case whatever the keyboard says.
class UpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

int bottomOf(const QWidget *widget)
{
    return widget->y() + widget->height();
}

QLabel *makeLabel(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    label->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    return label;
}

QString profileText(const char *name)
{
    return ConfStore->ConnectText(QLatin1String(name));
}

// The server refuses an expired password until it is changed during a logon; the change is made
// on a logon of its own, so the connection itself is tried again as the administrator confirms.
void changeExpiredPassword(Oracle::ConnectParams params, const QString &newPassword)
{
    params.newPassword = newPassword;
    const std::unique_ptr<Oracle::Session> session = Oracle::createSession(params.server);
    session->connect(params);
    session->disconnect();
}

// After ORA-28001: asks for a new password and sets it. False when the administrator cancels.
bool renewExpiredPassword(TConnForm &form, const Oracle::ConnectParams &params)
{
    QString newPassword;
    if (!ChangePassword(params.userName.toUpper(), newPassword))
        return false;
    if (TrimBlanks(newPassword).isEmpty())
        return true;
    try {
        changeExpiredPassword(params, newPassword);
        // What the administrator would type next; the profile keeps its selection.
        form.ePassword()->setText(newPassword);
    } catch (const Oracle::OracleError &e) {
        ShowError(e.text());
    }
    return true;
}

} // namespace

Oracle::ConnectParams MainConnection::params() const
{
    const Oracle::Session *session = MainDM->ucMain();
    return session ? session->connectParams() : Oracle::ConnectParams();
}

void MainConnection::connect(const Oracle::ConnectParams &params)
{
    MainDM->ConnectMain(params, m_afterLogon);
}

void MainConnection::disconnect()
{
    if (Oracle::Session *session = MainDM->ucMain())
        session->disconnect();
}

bool MainConnection::isConnected() const
{
    const Oracle::Session *session = MainDM->ucMain();
    return session && session->isConnected();
}

quint64 MainConnection::logonCount() const
{
    return MainDM->LogonCount();
}

Oracle::ConnectParams SessionConnection::params() const
{
    return m_params;
}

void SessionConnection::connect(const Oracle::ConnectParams &params)
{
    std::unique_ptr<Oracle::Session> session = Oracle::createSession(params.server);
    session->connect(params);
    disconnect();
    m_session = std::move(session);
    m_params = params;
    ++m_logons;
}

void SessionConnection::disconnect()
{
    if (!m_session)
        return;
    try {
        m_session->disconnect();
    } catch (const Oracle::OracleError &) {
        // A session the server has already ended has nothing left to end.
    }
}

bool SessionConnection::isConnected() const
{
    return m_session && m_session->isConnected();
}

void AliasComboBox::showPopup()
{
    emit aboutToDropDown();
    QComboBox::showPopup();
}

TConnForm::TConnForm(Kind kind, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_client(new QWidget(this))
{
    setObjectName(QStringLiteral("ConnForm"));
    setWindowTitle(QStringLiteral("Подключение"));
    m_client->move(BorderWidth, BorderWidth);
    createControls();
    if (m_kind == Kind::PasswordOnly)
        layOutPasswordOnly();
    else
        layOutDirect();
}

void TConnForm::createControls()
{
    m_profile = new QComboBox(m_client);
    m_profile->setObjectName(QStringLiteral("cmbProfile"));
    m_profileLabel = makeLabel(QStringLiteral("Профиль:"), m_profile, m_client);

    m_panel = new QFrame(m_client);
    m_panel->setObjectName(QStringLiteral("Panel"));
    static_cast<QFrame *>(m_panel)->setFrameShape(QFrame::StyledPanel);

    m_userName = new QLineEdit(m_panel);
    m_userName->setObjectName(QStringLiteral("eUserName"));
    m_userName->setValidator(new UpperCaseValidator(m_userName));
    m_userNameLabel = makeLabel(QStringLiteral("Имя пользователя:"), m_userName, m_panel);

    m_password = new QLineEdit(m_panel);
    m_password->setObjectName(QStringLiteral("ePassword"));
    SetPasswordMask(*m_password);
    m_passwordLabel = makeLabel(QStringLiteral("Пароль:"), m_password, m_panel);
    m_savePass = new QCheckBox(QStringLiteral("Сохранить пароль"), m_panel);
    m_savePass->setObjectName(QStringLiteral("chkSavePass"));

    m_database = new AliasComboBox(m_panel);
    m_database->setObjectName(QStringLiteral("cmbDatabase"));
    m_database->setEditable(true);
    m_database->setInsertPolicy(QComboBox::InsertAlphabetically);
    m_database->setValidator(new UpperCaseValidator(m_database));
    m_databaseLabel = makeLabel(QStringLiteral("База данных:"), m_database, m_panel);

    m_server = new QLineEdit(m_panel);
    m_server->setObjectName(QStringLiteral("eServer"));
    m_server->setValidator(new UpperCaseValidator(m_server));
    m_serverLabel = makeLabel(QStringLiteral("Сервер:"), m_server, m_panel);
    m_port = new QSpinBox(m_panel);
    m_port->setObjectName(QStringLiteral("sePort"));
    m_port->setRange(0, 65535);
    m_port->setValue(1521);
    m_portLabel = makeLabel(QStringLiteral("Порт:"), m_port, m_panel);

    m_bySid = new QRadioButton(QStringLiteral("SID:"), m_panel);
    m_bySid->setObjectName(QStringLiteral("rbSID"));
    m_bySid->setChecked(true);
    m_sid = new QLineEdit(m_panel);
    m_sid->setObjectName(QStringLiteral("eSID"));
    m_sid->setValidator(new UpperCaseValidator(m_sid));
    m_byService = new QRadioButton(QStringLiteral("Сервис:"), m_panel);
    m_byService->setObjectName(QStringLiteral("rbService"));
    m_service = new QLineEdit(m_panel);
    m_service->setObjectName(QStringLiteral("eService"));
    m_service->setValidator(new UpperCaseValidator(m_service));
    m_service->setEnabled(false);

    m_mode = new QComboBox(m_panel);
    m_mode->setObjectName(QStringLiteral("cmbMode"));
    m_mode->addItems(
        {QStringLiteral("NORMAL"), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
    m_mode->setCurrentIndex(0);
    m_modeLabel = makeLabel(QStringLiteral("Режим:"), m_mode, m_panel);

    m_direct = new QCheckBox(QStringLiteral("Прямой доступ"), m_client);
    m_direct->setObjectName(QStringLiteral("chkDirect"));
    m_ok = new QPushButton(QStringLiteral("Подключиться"), m_client);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setDefault(true);
    m_ok->setEnabled(false);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), m_client);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_userName, &QLineEdit::textChanged, this, [this] { ChangeValue(false); });
    connect(m_password, &QLineEdit::textChanged, this, [this] { ChangeValue(true); });
    for (QLineEdit *edit : {m_server, m_sid, m_service})
        connect(edit, &QLineEdit::textChanged, this, [this] { ChangeValue(false); });
    connect(m_database, &QComboBox::editTextChanged, this, [this] { ChangeValue(false); });
    connect(m_database, &AliasComboBox::aboutToDropDown, this, &TConnForm::cmbDatabaseDropDown);
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { ChangeValue(false); });
    connect(m_profile, &QComboBox::activated, this, &TConnForm::cmbProfileSelect);
    connect(m_direct, &QCheckBox::clicked, this, &TConnForm::chkDirectClick);
    connect(m_bySid, &QRadioButton::toggled, this, &TConnForm::sourceChoiceChanged);
}

void TConnForm::sourceChoiceChanged()
{
    m_sid->setEnabled(m_bySid->isChecked());
    m_service->setEnabled(!m_bySid->isChecked());
}

bool TConnForm::FillProfiles()
{
    m_profile->clear();
    int selected = -1;
    const QString current = ConfStore->ProfileName();
    for (const ProfileEntry &profile : ConfStore->ProfileList()) {
        m_profile->addItem(profile.Caption, profile.Name);
        if (selected < 0 && profile.Name.compare(current, Qt::CaseInsensitive) == 0)
            selected = m_profile->count() - 1;
    }
    m_profile->setCurrentIndex(selected);
    // The profile is read by its exact name.
    if (selected >= 0)
        ConfStore->SetProfileName(m_profile->itemData(selected).toString());
    return selected >= 0;
}

void TConnForm::FillFromProfile()
{
    const bool direct = TQvConf::ToBool(profileText("Direct"));
    m_direct->setChecked(direct);
    m_userName->setText(profileText("UserName"));
    m_password->setText(profileText("Password"));
    if (direct) {
        m_server->setText(profileText("Server"));
        m_port->setValue(profileText("Port").toInt());
        const bool bySid = profileText("Data") == QLatin1String("SID");
        m_bySid->setChecked(bySid);
        m_byService->setChecked(!bySid);
        m_sid->setText(profileText("SID"));
        m_service->setText(profileText("SN"));
    } else {
        m_database->setEditText(profileText("Database"));
    }
    // The mode list's items stand in the order of the modes; another text leaves the selection.
    if (const std::optional<Oracle::ConnectMode> mode = ConnectModeOfName(profileText("Mode")))
        m_mode->setCurrentIndex(int(*mode));
    ChangeValue(false);
    m_savePass->setChecked(TQvConf::ToBool(profileText("SavePass")));
    chkDirectClick();
}

void TConnForm::cmbProfileSelect(int index)
{
    m_initialised = false;
    const QString caption = m_profile->itemText(index);
    ConfStore->SetProfileName(ConfStore->ProfileNameOfCaption(caption));
    ConfStore->LoadProfile();
    FillFromProfile();
    m_initialised = true;
}

void TConnForm::ChangeValue(bool fromPassword)
{
    bool ok =
        !TrimBlanks(m_userName->text()).isEmpty() && !TrimBlanks(m_password->text()).isEmpty();
    if (!m_direct->isHidden()) {
        if (m_direct->isChecked()) {
            const QLineEdit *source = m_bySid->isChecked() ? m_sid : m_service;
            ok = ok && !TrimBlanks(m_server->text()).isEmpty() &&
                 !TrimBlanks(source->text()).isEmpty();
        } else {
            ok = ok && !TrimBlanks(m_database->currentText()).isEmpty();
        }
    }
    m_ok->setEnabled(ok);
    if (m_initialised && !fromPassword)
        m_profile->setCurrentIndex(-1);
}

void TConnForm::cmbDatabaseDropDown()
{
    if (m_database->count() > 0)
        return;
    const QString typed = m_database->currentText();
    QStringList aliases;
    try {
        aliases = Oracle::knownServers();
    } catch (const Oracle::OracleError &e) {
        ShowError(e.text());
        return;
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    aliases.sort();
    const QSignalBlocker blocker(m_database);
    m_database->addItems(aliases);
    m_database->setCurrentIndex(-1);
    m_database->setEditText(typed);
}

void TConnForm::chkDirectClick()
{
    layOutDirect();
    ChangeValue(false);
}

void TConnForm::layOutDirect()
{
    const bool direct = m_direct->isChecked();
    const int rowHeight = std::max({m_userName->sizeHint().height(),
                                    m_database->sizeHint().height(), m_port->sizeHint().height()});

    m_profileLabel->setGeometry(PanelPadding, 0, 0, rowHeight);
    m_profile->setGeometry(0, 0, 0, rowHeight);
    m_panel->move(0, rowHeight + Gap);

    const int userTop = PanelPadding;
    const int passwordTop = userTop + rowHeight + Gap;
    const int sourceTop = passwordTop + rowHeight + Gap;
    m_userName->setGeometry(0, userTop, 0, rowHeight);
    m_password->setGeometry(0, passwordTop, 0, rowHeight);

    m_database->setVisible(!direct);
    m_databaseLabel->setVisible(!direct);
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_server, m_serverLabel, m_port, m_portLabel, m_bySid, m_sid, m_byService, m_service})
        widget->setVisible(direct);

    QWidget *lastField = m_database;
    if (direct) {
        m_server->setGeometry(0, sourceTop, 0, rowHeight);
        m_port->setGeometry(0, sourceTop, PortWidth, rowHeight);
        m_sid->setGeometry(0, bottomOf(m_port) + Gap, 0, rowHeight);
        m_service->setGeometry(0, bottomOf(m_sid) + Gap, 0, rowHeight);
        m_bySid->setGeometry(0, m_sid->y() - 1, 0, rowHeight);
        m_byService->setGeometry(0, m_service->y() - 1, 0, rowHeight);
        lastField = m_service;
        if (m_server->text().isEmpty())
            m_server->setFocus();
    } else {
        m_database->setGeometry(0, sourceTop, 0, rowHeight);
        if (m_database->currentText().isEmpty())
            m_database->setFocus();
    }
    if (m_password->text().isEmpty())
        m_password->setFocus();
    if (m_userName->text().isEmpty())
        m_userName->setFocus();

    m_mode->setGeometry(0, bottomOf(lastField) + Gap, 0, rowHeight);
    m_panel->resize(0, bottomOf(m_mode) + BelowLastField);
    finishLayout(GoldenRatio);
}

void TConnForm::layOutPasswordOnly()
{
    const int rowHeight = m_userName->sizeHint().height();
    for (QWidget *widget : std::initializer_list<QWidget *>{
             m_profileLabel, m_profile, m_databaseLabel, m_database, m_serverLabel, m_server,
             m_portLabel, m_port, m_bySid, m_sid, m_byService, m_service, m_modeLabel, m_mode,
             m_savePass, m_direct})
        widget->hide();
    m_panel->move(0, 0);
    m_userName->setGeometry(0, PanelPadding, 0, rowHeight);
    m_userName->setEnabled(false);
    m_password->setGeometry(0, bottomOf(m_userName) + Gap, 0, rowHeight);
    m_panel->resize(0, bottomOf(m_password) + BelowLastField);
    finishLayout(2.0);
    m_password->setFocus();
}

void TConnForm::finishLayout(double widthPerHeight)
{
    const int buttonHeight = m_ok->sizeHint().height();
    const int buttonWidth = std::max({75, m_ok->sizeHint().width(), m_cancel->sizeHint().width()});
    const int panelBottom = bottomOf(m_panel);
    const int clientHeight = panelBottom + buttonHeight + BelowLastField;
    const int formHeight = clientHeight + 2 * BorderWidth;

    // Labels take the width of the widest; the fields get the rest.
    int labelWidth = 0;
    for (const QWidget *label : std::initializer_list<const QWidget *>{
             m_profileLabel, m_userNameLabel, m_passwordLabel, m_databaseLabel, m_serverLabel,
             m_bySid, m_byService, m_modeLabel})
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    const int fieldLeft = PanelPadding + labelWidth + Gap;
    const int savePassWidth = m_savePass->isHidden() ? 0 : m_savePass->sizeHint().width() + Gap;
    const int neededWidth = std::max(
        fieldLeft + MinimumFieldWidth + savePassWidth + PanelPadding,
        (m_direct->isHidden() ? 0 : m_direct->sizeHint().width() + Gap) + 2 * buttonWidth + Gap);
    const int clientWidth =
        std::max(static_cast<int>(formHeight * widthPerHeight) - 2 * BorderWidth, neededWidth);
    const int fieldRight = clientWidth - PanelPadding;
    const int fieldWidth = fieldRight - fieldLeft;

    const auto placeRow = [&](QWidget *label, QWidget *field, int width) {
        label->setGeometry(PanelPadding, field->y(), labelWidth, field->height());
        field->setGeometry(fieldLeft, field->y(), width, field->height());
    };
    placeRow(m_profileLabel, m_profile, fieldWidth);
    placeRow(m_userNameLabel, m_userName, fieldWidth);
    placeRow(m_passwordLabel, m_password, fieldWidth - savePassWidth);
    m_savePass->setGeometry(fieldRight - m_savePass->sizeHint().width(), m_password->y(),
                            m_savePass->sizeHint().width(), m_password->height());
    placeRow(m_databaseLabel, m_database, fieldWidth);
    placeRow(m_modeLabel, m_mode, fieldWidth);

    const int portLabelWidth = m_portLabel->sizeHint().width();
    m_port->setGeometry(fieldRight - PortWidth, m_server->y(), PortWidth, m_server->height());
    m_portLabel->setGeometry(m_port->x() - Gap - portLabelWidth, m_server->y(), portLabelWidth,
                             m_server->height());
    placeRow(m_serverLabel, m_server, m_portLabel->x() - Gap - fieldLeft);
    m_bySid->setGeometry(PanelPadding, m_bySid->y(), labelWidth, m_bySid->height());
    m_byService->setGeometry(PanelPadding, m_byService->y(), labelWidth, m_byService->height());
    m_sid->setGeometry(fieldLeft, m_sid->y(), fieldWidth, m_sid->height());
    m_service->setGeometry(fieldLeft, m_service->y(), fieldWidth, m_service->height());

    m_panel->resize(clientWidth, m_panel->height());
    const int buttonTop = panelBottom + BelowLastField;
    m_cancel->setGeometry(clientWidth - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_ok->setGeometry(m_cancel->x() - Gap - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    m_direct->setGeometry(0, buttonTop, m_direct->sizeHint().width(), buttonHeight);

    m_client->resize(clientWidth, clientHeight);
    setFixedSize(clientWidth + 2 * BorderWidth, formHeight);
}

QString DirectServerText(const QString &host, const QString &port, bool bySid,
                         const QString &name)
{
    const QString kind = bySid ? QStringLiteral(":SID=") : QStringLiteral(":SN=");
    return host + QLatin1Char(':') + port + kind + name;
}

QString TConnForm::ServerText() const
{
    if (!m_direct->isChecked())
        return m_database->currentText();
    return DirectServerText(m_server->text(), QString::number(m_port->value()),
                            m_bySid->isChecked(),
                            m_bySid->isChecked() ? m_sid->text() : m_service->text());
}

Oracle::ConnectParams TConnForm::ConnectParams() const
{
    Oracle::ConnectParams params;
    params.userName = m_userName->text();
    params.password = m_password->text();
    params.server = ServerText();
    params.direct = m_direct->isChecked();
    params.mode = Oracle::ConnectMode(std::clamp(m_mode->currentIndex(), 0, 2));
    return params;
}

bool ConnectDialog(OracleConnection &connection)
{
    TConnForm form(TConnForm::Kind::Full, QApplication::activeWindow());
    if (form.FillProfiles()) {
        ConfStore->LoadProfile();
        form.FillFromProfile();
    }
    form.chkDirectClick();
    form.SetInitialised(true);

    bool connected = false;
    for (int attempt = 1; !connected && attempt <= MaxAttempts; ++attempt) {
        if (execModal(form) != QDialog::Accepted)
            break;
        const Oracle::ConnectParams params = form.ConnectParams();
        MainDM->SavePassword = form.chkSavePass()->isChecked();
        // A step after the logon itself may fail; it is reported and the connection stays open.
        const quint64 logons = connection.logonCount();
        try {
            connection.connect(params);
        } catch (const Oracle::OracleError &e) {
            ShowError(e.text());
            if (e.code() == 28001 && connection.logonCount() == logons &&
                !renewExpiredPassword(form, params))
                break;
        } catch (const std::exception &e) {
            ShowError(QString::fromUtf8(e.what()));
        }
        connected = connection.logonCount() != logons && connection.isConnected();
    }
    return connected;
}

bool PasswordDialog(OracleConnection &connection)
{
    TConnForm form(TConnForm::Kind::PasswordOnly, QApplication::activeWindow());
    Oracle::ConnectParams params = connection.params();
    params.newPassword.clear();
    form.eUserName()->setText(params.userName);
    form.SetInitialised(true);

    bool connected = false;
    for (int attempt = 1; !connected && attempt <= MaxAttempts; ++attempt) {
        if (execModal(form) != QDialog::Accepted)
            break;
        params.password = form.ePassword()->text();
        // The data module's save-password choice belongs to the main connection: a job owner's
        // logon must not clear the profile's saved password at the next reconnect.
        const quint64 logons = connection.logonCount();
        try {
            connection.connect(params);
        } catch (const Oracle::OracleError &e) {
            ShowError(e.text());
        }
        connected = connection.logonCount() != logons && connection.isConnected();
    }
    return connected;
}

} // namespace Core
