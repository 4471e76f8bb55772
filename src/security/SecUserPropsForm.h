#pragma once

#include "SecPropsForm.h"
#include "UserDDL.h"

#include "listforms/ListQuery.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace Security {

class TGrantGrid;

// Creates a database user or shows and changes one: authentication, lock, tablespaces, profile
// and initial consumer group, the roles, system and object privileges and consumer groups
// granted to it, and a comment page. Nothing reaches the server before "Создать", "Пременить"
// or "OK", which run the script of the differences.
class TSecUserPropsForm : public TSecPropsForm
{
    Q_OBJECT

public:
    enum Tab { tsGeneral, tsRoles, tsSysPrivs, tsObjPrivs, tsGroups, tsComment };

    explicit TSecUserPropsForm(QWidget *parent = nullptr);
    ~TSecUserPropsForm() override;

    // The set-up of a new user's dialog, and of an existing user's, whose general tab loads.
    void PrepareNew();
    void PrepareEdit(const QString &name);

    // The user was created by this dialog (also when a later statement of its script failed).
    bool Created() const { return m_created; }
    QString UserName() const;
    QString PendingPassword() const { return m_pending; }
    QString PasswordBaseline() const { return m_baseline; }
    TUserDDLState State() const;

    QLineEdit *eName() const { return m_name; }
    QRadioButton *rbPassword() const { return m_password; }
    QRadioButton *rbExternal() const { return m_external; }
    QRadioButton *rbGlobal() const { return m_global; }
    QPushButton *btnChangePassword() const { return m_changePassword; }
    QLabel *lExpiryDate() const { return m_expiryDate; }
    QCheckBox *chkExpired() const { return m_expired; }
    QLineEdit *eExternalName() const { return m_externalName; }
    QCheckBox *chkLocked() const { return m_locked; }
    QLabel *lStatus() const { return m_status; }
    QLabel *lCreated() const { return m_createdDate; }
    QLabel *lLockDate() const { return m_lockDate; }
    QComboBox *cmbDefaultTS() const { return m_defaultTS; }
    QComboBox *cmbTempTS() const { return m_tempTS; }
    QComboBox *cmbProfile() const { return m_profile; }
    QComboBox *cmbGroup() const { return m_group; }
    TGrantGrid *Grid(Tab tab) const;

    void actChangePasswordExecute();
    void actAddRolesExecute();
    void actAddSysPrivsExecute();
    void actAddObjPrivsExecute();
    void actAddGroupsExecute();

protected:
    QString ObjectName() const override { return UserName(); }
    QStringList BuildScript() override;
    void ScriptRun(int failures) override;

private:
    QWidget *createGeneralTab();
    void createGrantTabs();
    void authenticationClicked();
    void prepareGrids(const QString &name);
    void loadGeneral(bool showValues);
    void fillGroupList(const QString &name);
    void adoptCreatedUser();
    void addRows(TGrantGrid *grid, const QVector<QVector<QVariant>> &rows);
    void removeGroups(const QStringList &groups);

    bool m_created = false;
    QString m_pending;
    QString m_baseline;
    QString m_loadedAuth;
    QString m_loadedExternalName;
    bool m_loadedLocked = false;
    QString m_loadedDefaultTS;
    QString m_loadedTempTS;
    QString m_loadedProfile;
    QString m_loadedGroup;
    ListForms::ListQuery m_general;

    QLineEdit *m_name;
    QRadioButton *m_password;
    QRadioButton *m_external;
    QRadioButton *m_global;
    QPushButton *m_changePassword;
    QLabel *m_expiresCaption;
    QLabel *m_expiryDate;
    QCheckBox *m_expired;
    QLineEdit *m_externalName;
    QCheckBox *m_locked;
    QLabel *m_status;
    QLabel *m_createdDate;
    QLabel *m_lockDate;
    QComboBox *m_defaultTS;
    QComboBox *m_tempTS;
    QComboBox *m_profile;
    QComboBox *m_group;
    TGrantGrid *m_grids[4] = {};
};

// The new-user dialog; true when a user was created, with its name.
bool CreateUser(QString &name);
// The properties dialog of a user; true when a script was applied.
bool EditUser(const QString &name);

} // namespace Security
