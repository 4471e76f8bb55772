#pragma once

#include "oracle/Session.h"

#include <QComboBox>
#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace Core {

// An Oracle connection the connection dialogs log on.
class OracleConnection
{
public:
    virtual ~OracleConnection() = default;
    // The settings of the last logon (empty before the first).
    virtual Oracle::ConnectParams params() const = 0;
    // Logs on with new settings; once the logon succeeded, the new session replaces the one
    // open now, which a failed logon leaves in use. Throws Oracle::OracleError.
    virtual void connect(const Oracle::ConnectParams &params) = 0;
    virtual void disconnect() = 0;
    virtual bool isConnected() const = 0;
    // How many logons succeeded: tells a caller whether its attempt logged on.
    virtual quint64 logonCount() const = 0;
};

// The data module's main connection; a logon runs the data module's after-connect steps.
class MainConnection : public OracleConnection
{
public:
    Oracle::ConnectParams params() const override;
    void connect(const Oracle::ConnectParams &params) override;
    void disconnect() override;
    bool isConnected() const override;
    quint64 logonCount() const override;
    // Runs after each successful logon, before the after-connect steps load its profile.
    void setAfterLogon(const std::function<void()> &afterLogon) { m_afterLogon = afterLogon; }

private:
    std::function<void()> m_afterLogon;
};

// A connection a form owns (the job forms log on as a job's owner). Its settings are given
// before the first logon: PasswordDialog asks only for the password.
class SessionConnection : public OracleConnection
{
public:
    SessionConnection(std::unique_ptr<Oracle::Session> &session,
                      const Oracle::ConnectParams &params)
        : m_session(session)
        , m_params(params)
    {}
    Oracle::ConnectParams params() const override;
    void connect(const Oracle::ConnectParams &params) override;
    void disconnect() override;
    bool isConnected() const override;
    quint64 logonCount() const override { return m_logons; }

private:
    std::unique_ptr<Oracle::Session> &m_session;
    Oracle::ConnectParams m_params;
    quint64 m_logons = 0;
};

// The TNS alias box; it asks for its list the first time it drops down.
class AliasComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;
    void showPopup() override;

signals:
    void aboutToDropDown();
};

// The connection dialog, in its full form (ConnectDialog) or reduced to the password
// (PasswordDialog). Created for one call.
class TConnForm : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Full, PasswordOnly };
    explicit TConnForm(Kind kind, QWidget *parent = nullptr);

    // Fills the profile box from the configuration database and selects the current profile
    // (none when it was never saved). True when one is selected.
    bool FillProfiles();
    // Fills the fields from the current profile's Connect values.
    void FillFromProfile();
    // The profile chosen in the dialog becomes the current one and fills the dialog.
    void cmbProfileSelect(int index);
    // The OK rule; an edit of anything but the password clears the profile selection once the
    // dialog waits for the user.
    void ChangeValue(bool fromPassword = false);
    // Shows the alias box or the direct fields and lays the form out around them.
    void chkDirectClick();
    // Fills the alias list the first time it is opened.
    void cmbDatabaseDropDown();

    bool Initialised() const { return m_initialised; }
    void SetInitialised(bool initialised) { m_initialised = initialised; }

    // The server text the fields give: the alias, or host:port:SID=x / host:port:SN=x.
    QString ServerText() const;
    // User name, password, server text, Direct option and connect mode from the fields.
    Oracle::ConnectParams ConnectParams() const;

    QComboBox *cmbProfile() const { return m_profile; }
    QLineEdit *eUserName() const { return m_userName; }
    QLineEdit *ePassword() const { return m_password; }
    QCheckBox *chkSavePass() const { return m_savePass; }
    AliasComboBox *cmbDatabase() const { return m_database; }
    QLineEdit *eServer() const { return m_server; }
    QSpinBox *sePort() const { return m_port; }
    QRadioButton *rbSID() const { return m_bySid; }
    QLineEdit *eSID() const { return m_sid; }
    QRadioButton *rbService() const { return m_byService; }
    QLineEdit *eService() const { return m_service; }
    QComboBox *cmbMode() const { return m_mode; }
    QCheckBox *chkDirect() const { return m_direct; }
    QPushButton *btnOk() const { return m_ok; }
    QPushButton *btnCancel() const { return m_cancel; }
    QWidget *panel() const { return m_panel; }
    QWidget *clientArea() const { return m_client; }

private:
    void createControls();
    void layOutDirect();
    void layOutPasswordOnly();
    // Places the buttons under the panel and sizes the form: its width is its height times
    // the ratio, unless the fields need more.
    void finishLayout(double widthPerHeight);
    void sourceChoiceChanged();

    Kind m_kind;
    bool m_initialised = false;
    QWidget *m_client;
    QLabel *m_profileLabel;
    QComboBox *m_profile;
    QWidget *m_panel;
    QLabel *m_userNameLabel;
    QLineEdit *m_userName;
    QLabel *m_passwordLabel;
    QLineEdit *m_password;
    QCheckBox *m_savePass;
    QLabel *m_databaseLabel;
    AliasComboBox *m_database;
    QLabel *m_serverLabel;
    QLineEdit *m_server;
    QLabel *m_portLabel;
    QSpinBox *m_port;
    QRadioButton *m_bySid;
    QLineEdit *m_sid;
    QRadioButton *m_byService;
    QLineEdit *m_service;
    QLabel *m_modeLabel;
    QComboBox *m_mode;
    QCheckBox *m_direct;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// The server text of a direct connection: host:port:SID=name, or host:port:SN=name by service.
QString DirectServerText(const QString &host, const QString &port, bool bySid, const QString &name);

// Runs the connection dialog on the connection: up to six attempts; an expired password is
// changed on the way. True when this call connected it.
bool ConnectDialog(OracleConnection &connection);
// Asks only for the password of the connection's user and logs on with its other settings.
bool PasswordDialog(OracleConnection &connection);

} // namespace Core
