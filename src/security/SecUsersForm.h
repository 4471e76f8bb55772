#pragma once

#include "UserDDL.h"

#include "listforms/BaseForm.h"

namespace Core {
class TMainForm;
}

namespace Security {

// The database users: lock, unlock, expire, drop, assign a profile or tablespaces to the
// selected users, grant roles, copy a user, and scripts that re-create users from the
// dictionary; the properties dialog for creating and editing.
class TSecUsersForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    enum class TBulk { Lock, Unlock, Expire, Drop, Profile, DefaultTS, TempTS };
    enum class TScript { Create, DropCreate, Alter, Grant };

    explicit TSecUsersForm(QWidget *parent = nullptr);

    static TSecUsersForm *Open(const QString &caption = QStringLiteral("Пользователи"));

    QAction *actCreateUser() const { return m_create; }
    QAction *actProperties() const { return m_properties; }
    QAction *actCopyUser() const { return m_copy; }
    QAction *actGrandRolesUser() const { return m_grantRolesOf; }
    QAction *actGrantRole() const { return m_grantRole; }
    QAction *actScript(TScript script) const { return m_scripts[int(script)]; }
    QAction *actBulk(TBulk bulk) const { return m_bulk[int(bulk)]; }
    QAction *actChangePassword() const { return m_changePassword; }

    void actCreateUserExecute();
    void actPropertiesExecute();
    void actCopyUserExecute();
    void actGrandRolesUserExecute();
    void actGrantRoleExecute();
    void actScriptExecute(TScript script);
    void actBulkExecute(TBulk bulk);
    void actChangePasswordExecute();
    // The script text of the selected users, as the script actions show it.
    QString ScriptText(TScript script);

protected:
    void VSTNodeDblClick(int node) override;

private:
    void createActions();
    QString focusedUser() const;
    QStringList selectedUsers() const;
    void focusUser(const QString &name);

    QAction *m_create;
    QAction *m_properties;
    QAction *m_copy;
    QAction *m_grantRolesOf;
    QAction *m_grantRole;
    QAction *m_scripts[4] = {};
    QAction *m_bulk[7] = {};
    QAction *m_changePassword;
};

// Installs the main window's opener of the users list.
void RegisterSecurityForms(Core::TMainForm &mainForm);

} // namespace Security
