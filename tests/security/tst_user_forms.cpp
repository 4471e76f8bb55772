/*
 * Drives the user-security screens (the user list, the user properties dialog with its grant
 * grids, and the object and privilege pickers) against a demo database and checks both the
 * statements they send and the dictionary rows that result. Most slots first build a
 * SecurityConsole, then open a form directly or through the list's actions. Dialogs opened modally
 * are answered by ModalScript, whose queued steps must be added before the action that opens them.
 * A log marker taken with logCount() just before an action lets statementsSince or logSince return
 * only what that action sent. Small helpers select grid rows, read a row's state, answer pickers
 * and password dialogs, and read a user's dba_users row.
 */
#include "SecurityFixtures.h"

#include "core/ChangePasswordForm.h"
#include "core/QvConf.h"
#include "listforms/FindFrame.h"
#include "listforms/InputValueForm.h"
#include "listforms/SelectForm.h"
#include "listforms/CommentTab.h"
#include "security/GrantGrid.h"
#include "security/SecUserPropsForm.h"
#include "security/SelDBObjForm.h"
#include "security/SelectObjPrivsForm.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

using namespace Security;
using ListForms::VSTModel;

namespace {

// Selects the rows of the grid whose first column holds the values, the first focused.
void selectRows(ListForms::VSTGrid &grid, const QStringList &values)
{
    // Takes the field name of column 0 so callers can select by the visible first column without
    // naming it; selectSids then matches the values against that field.
    const QString column = grid.vstModel().column(0).FieldName;
    selectSids(grid, values, column);
}

// Scans every node, hidden ones included, and returns the State of the first whose column 0 text
// equals first; returns -1 when no node holds it.
int stateOf(TGrantGrid *grid, const QString &first)
{
    const VSTModel &model = grid->VST()->vstModel();
    // Loops over nodeCount rather than shownCount because a removed loaded row stays in the model
    // as rsDeleted and is only hidden; stateOf must still find it.
    for (int node = 0; node < model.nodeCount(); ++node) {
        if (CellText(model.nodeData(node), 0) == first)
            return model.nodeData(node).State;
    }
    // -1 tells a row that left the model entirely (an added row removed again) from one that is
    // only marked deleted.
    return -1;
}

// Answers a pick dialog by selecting the rows whose returned column holds the values.
ModalScript::Step pick(const QStringList &values)
{
    // The values are captured by copy because the step runs later, when the picker opens, after
    // the caller's argument list is gone.
    return [values](QDialog &dialog) {
        auto &form = static_cast<ListForms::TSelectForm &>(dialog);
        // The column to match comes from the picker's kind, so one helper serves the role,
        // privilege and group pickers alike.
        selectSids(*form.VST(), values, ListForms::SelectKindColumn(form.kind()));
        // The int returned becomes the dialog's result; Accepted makes the caller take the
        // selected rows.
        return int(QDialog::Accepted);
    };
}

// Fills both the password and its confirmation with the same text and accepts, so the
// change-password dialog's match check passes.
ModalScript::Step typePassword(const QString &password)
{
    return [password](QDialog &dialog) {
        auto &form = static_cast<Core::TChangePassForm &>(dialog);
        form.ePassword()->setText(password);
        form.eConfirm()->setText(password);
        return int(QDialog::Accepted);
    };
}

// Returns an empty string when no node has focus (focusedNode below zero), otherwise the text of
// the focused node's value in the named column.
QString focusedValue(const ListForms::VSTGrid &grid, const QString &column)
{
    const int node = grid.focusedNode();
    return node < 0
               ? QString()
               : ListForms::VSTValueText(ListForms::VSTGetNodeValue(grid.vstModel(), node, column));
}

// Returns one row of status, profile and default tablespace joined by '|'; callers split it with
// section, index 0 for status and 2 for tablespace.
QStringList userRow(Console &console, const QString &user)
{
    return console.query("SELECT account_status, profile, default_tablespace FROM dba_users "
                         "WHERE username = '" +
                         user + "'");
}

} // namespace

// Qt Test runs these private slots in declaration order; each _data slot feeds rows to the slot of
// the same name without the suffix.
class TestUserForms : public QObject
{
    Q_OBJECT

private slots:
    void newUserNeedsAName();
    void createUserWithEveryKindOfGrant();
    void partlyFailedCreateIsRetriedAsChanges();
    void rowStateRules();
    void passwordIsSentOnce();
    void okWithoutEditRunsNothing();
    void onlyTheActiveTabReloadsAfterApply();
    void refreshAsksBeforeLosingChanges();
    void systemSeesSysGroup();
    void objectPrivilegePicker();
    void removingTheInitialGroup();
    void commentTab();
    void objectPicker();
    void bulkActions_data();
    void bulkActions();
    void answeringNoRunsNothing();
    void assignProfileToTwoUsers();
    void copyUser();
    void copyOntoAnExistingName();
    void grantRolesOfAnotherUser();
    void grantRoleGroupsByRole();
    void scriptsRunBack_data();
    void scriptsRunBack();
    void menusInOrder();
    void screenshots();
};

// A new-user dialog stays unusable until a name is typed, and typing it enables OK and SQL.
void TestUserForms::newUserNeedsAName()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareNew();
    QCOMPARE(form.btnOk()->text(), QStringLiteral("Создать"));
    QVERIFY(!form.btnOk()->isEnabled());
    QVERIFY(!form.btnSQL()->isEnabled());
    // Apply exists only for an existing user, so it starts hidden, not merely disabled.
    QVERIFY(!form.btnApply()->isVisible() && form.btnApply()->isHidden());
    QVERIFY(!form.pcMain()->isTabVisible(TSecUserPropsForm::tsComment));
    // PrepareNew already holds a generated password, which is why CREATE USER can carry IDENTIFIED
    // BY without the password dialog ever being opened.
    QCOMPARE(form.PendingPassword().size(), 29);
    // Nothing to reload before the user exists.
    QVERIFY(!form.Grid(TSecUserPropsForm::tsRoles)->actRefresh()->isEnabled());
    // QLineEdit::setText does not emit textEdited, so the signal is emitted by hand to run the
    // form's handler as a keystroke would.
    form.eName()->setText(QStringLiteral("x"));
    emit form.eName()->textEdited(QStringLiteral("x"));
    // The handler uppercases the typed name.
    QCOMPARE(form.eName()->text(), QStringLiteral("X"));
    QVERIFY(form.btnOk()->isEnabled());
    QVERIFY(form.btnSQL()->isEnabled());
}

void TestUserForms::createUserWithEveryKindOfGrant()
{
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    QVERIFY(list);
    ModalScript modal;
    // The first step answers the properties dialog itself; the picker steps are queued from inside
    // it, each just before the action that opens its picker, so the queue order matches the order
    // the dialogs appear.
    modal.then([&](QDialog &dialog) {
        auto &form = static_cast<TSecUserPropsForm &>(dialog);
        form.eName()->setText(QStringLiteral("NEWBIE"));
        emit form.eName()->textEdited(QStringLiteral("NEWBIE"));
        form.cmbDefaultTS()->setCurrentText(QStringLiteral("USERS"));
        form.cmbTempTS()->setCurrentText(QStringLiteral("TEMP"));
        modal.then(pick({"CONNECT", "APP_ADMIN"}));
        form.actAddRolesExecute();
        selectRows(*form.Grid(TSecUserPropsForm::tsRoles)->VST(), {"APP_ADMIN"});
        // Marking APP_ADMIN non-default is what later yields the DEFAULT ROLE ALL EXCEPT APP_ADMIN
        // statement.
        form.Grid(TSecUserPropsForm::tsRoles)->SetSelected("DEFAULT_ROLE", "NO");
        modal.then(pick({"CREATE TABLE"}));
        form.actAddSysPrivsExecute();
        // A row with a column name (SAL) becomes a column privilege; the next row with no column
        // is a table-wide SELECT.
        form.Grid(TSecUserPropsForm::tsObjPrivs)
            ->AddRow({"UPDATE", "SCOTT", "EMP", "SAL", "TABLE", QVariant()});
        form.Grid(TSecUserPropsForm::tsObjPrivs)
            ->AddRow({"SELECT", "SCOTT", "EMP", QVariant(), "TABLE", QVariant()});
        modal.then(pick({"BATCH_GROUP"}));
        form.actAddGroupsExecute();
        // The initial group is chosen only after the group has been granted in the grid, since the
        // combo lists the granted groups.
        form.cmbGroup()->setCurrentIndex(form.cmbGroup()->findText("BATCH_GROUP"));
        form.actOkExecute();
        // Returning the form's own result lets the list see whether the dialog really accepted.
        return form.result();
    });
    // The marker is taken before the trigger so statementsSince holds only what creating this user
    // sent.
    const int before = console.logCount();
    list->actCreateUser()->trigger();

    // An empty list means no dialog appeared that the script had no step for.
    QCOMPARE(modal.unexpected(), QStringList{});
    QCOMPARE(modal.messages(), QStringList{"Пользователь NEWBIE создан успешно"});
    const QStringList sent = console.statementsSince(before);
    // The password is logged masked as ***, so only the rest of CREATE USER is matched.
    QVERIFY(sent.first().contains("CREATE USER NEWBIE IDENTIFIED BY *** DEFAULT TABLESPACE USERS "
                                  "TEMPORARY TABLESPACE TEMP"));
    QVERIFY(sent.filter("ALTER USER NEWBIE DEFAULT ROLE ALL EXCEPT APP_ADMIN").size() == 1);
    QCOMPARE(console.query("SELECT granted_role, default_role FROM dba_role_privs WHERE grantee "
                           "= 'NEWBIE' ORDER BY 1"),
             (QStringList{"APP_ADMIN|NO", "CONNECT|YES"}));
    QCOMPARE(console.query("SELECT privilege FROM dba_sys_privs WHERE grantee = 'NEWBIE'"),
             QStringList{"CREATE TABLE"});
    // Only UPDATE on SAL is a column privilege; the table-wide SELECT does not appear in
    // dba_col_privs.
    QCOMPARE(console.query("SELECT privilege, column_name FROM dba_col_privs WHERE grantee = "
                           "'NEWBIE'"),
             QStringList{"UPDATE|SAL"});
    QCOMPARE(console.query("SELECT initial_rsrc_consumer_group FROM dba_users WHERE username = "
                           "'NEWBIE'"),
             QStringList{"BATCH_GROUP"});
    // The list shows the new user, focused.
    QCOMPARE(focusedValue(*list->VST(), "USERNAME"), QStringLiteral("NEWBIE"));

    // Opened again, the dialog shows everything as applied.
    TSecUserPropsForm again;
    again.PrepareEdit("NEWBIE");
    // The tabs load only when shown, so each one from tsRoles to tsGroups is selected once; this
    // relies on those tab constants being consecutive.
    for (int tab = TSecUserPropsForm::tsRoles; tab <= TSecUserPropsForm::tsGroups; ++tab)
        again.pcMain()->setCurrentIndex(tab);
    QCOMPARE(again.Grid(TSecUserPropsForm::tsRoles)->VST()->vstModel().nodeCount(), 2);
    QCOMPARE(again.Grid(TSecUserPropsForm::tsObjPrivs)->VST()->vstModel().nodeCount(), 2);
    QCOMPARE(again.cmbGroup()->currentText(), QStringLiteral("BATCH_GROUP"));
    // An empty alter script means the reloaded state matches the database, so nothing created is
    // seen as pending.
    QVERIFY(BuildUserAlterScript(again.State()).isEmpty());
}

// When CREATE USER succeeds but a grant fails, the dialog switches to edit mode and stays open,
// and a second OK sends only what is still missing.
void TestUserForms::partlyFailedCreateIsRetriedAsChanges()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareNew();
    form.eName()->setText("HALF");
    emit form.eName()->textEdited("HALF");
    TGrantGrid *roles = form.Grid(TSecUserPropsForm::tsRoles);
    roles->AddRow({"CONNECT", "NO", "YES"});
    roles->AddRow({"NO_SUCH_ROLE", "NO", "YES"});
    ModalScript modal;
    form.actOkExecute();
    // The missing role makes its GRANT fail with ORA-01919; the user and the CONNECT grant remain.
    QVERIFY(modal.messages().join("").contains("ORA-01919"));
    QVERIFY(form.Created());
    QVERIFY(!form.IsNew());
    // Result 0 means the dialog did not close after the partial failure.
    QCOMPARE(form.result(), 0);

    // What succeeded is not sent again.
    roles->VST()->selectionModel()->clearSelection();
    selectRows(*roles->VST(), {"NO_SUCH_ROLE"});
    roles->RemoveSelected();
    roles->AddRow({"RESOURCE", "NO", "YES"});
    const int before = console.logCount();
    form.actOkExecute();
    // RESOURCE is a reserved word: the role is named in quotes.
    QCOMPARE(console.statementsSince(before), QStringList{"GRANT \"RESOURCE\" TO HALF"});
    QCOMPARE(form.result(), int(QDialog::Accepted));
}

// Follows one grant grid through remove, re-add, add-then-remove and toggle sequences, checking
// the row state each leaves and that none of them produces a statement.
void TestUserForms::rowStateRules()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareEdit("SCOTT");
    form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsRoles);
    TGrantGrid *roles = form.Grid(TSecUserPropsForm::tsRoles);
    QCOMPARE(roles->VST()->vstModel().shownCount(), 2);
    QVERIFY(!form.btnApply()->isEnabled());

    // Removed, then added again: shown as loaded, no statement.
    selectRows(*roles->VST(), {"CONNECT"});
    roles->RemoveSelected();
    QCOMPARE(roles->VST()->vstModel().shownCount(), 1);
    // A loaded row that is removed stays in the model as rsDeleted, hidden from view, and enables
    // Apply.
    QCOMPARE(stateOf(roles, "CONNECT"), int(ListForms::rsDeleted));
    QVERIFY(form.btnApply()->isEnabled());
    // Adding back a row identical to a deleted loaded one restores it as rsUnchanged instead of
    // creating an added row.
    roles->AddRow({"CONNECT", "NO", "YES"});
    QCOMPARE(stateOf(roles, "CONNECT"), int(ListForms::rsUnchanged));
    QCOMPARE(roles->VST()->vstModel().shownCount(), 2);
    // A search does not bring a removed row back into view.
    selectRows(*roles->VST(), {"CONNECT"});
    roles->RemoveSelected();
    // showAll clears the search filter but still leaves rsDeleted rows hidden, so the count stays
    // at 1.
    roles->FindFrame()->showAll();
    QCOMPARE(roles->VST()->vstModel().shownCount(), 1);
    roles->AddRow({"CONNECT", "NO", "YES"});

    // Added, then removed: gone, no statement.
    roles->AddRow({"DBA", "NO", "YES"});
    QCOMPARE(stateOf(roles, "DBA"), int(ListForms::rsAdded));
    selectRows(*roles->VST(), {"DBA"});
    roles->RemoveSelected();
    // A row that was only added is dropped from the model when removed, so stateOf finds nothing.
    QCOMPARE(stateOf(roles, "DBA"), -1);

    // Toggled and toggled back: changed, no statement.
    selectRows(*roles->VST(), {"RESOURCE"});
    roles->SetSelected("ADMIN_OPTION", "YES");
    roles->SetSelected("ADMIN_OPTION", "NO");
    // The row remains rsChanged after toggling back, but the script compares values with the
    // loaded ones and so stays empty.
    QCOMPARE(stateOf(roles, "RESOURCE"), int(ListForms::rsChanged));
    QCOMPARE(BuildUserAlterScript(form.State()), QStringList{});

    // A removed row that had been toggled comes back as loaded.
    roles->SetSelected("ADMIN_OPTION", "YES");
    roles->RemoveSelected();
    roles->AddRow({"RESOURCE", "NO", "YES"});
    QCOMPARE(BuildUserAlterScript(form.State()), QStringList{});

    const int before = console.logCount();
    form.actApplyExecute();
    QCOMPARE(console.statementsSince(before), QStringList{});
}

// A changed password is sent with the first Apply only; a later Apply sends just the newer edits.
void TestUserForms::passwordIsSentOnce()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareEdit("SCOTT");
    ModalScript modal;
    modal.then(typePassword("Tiger2"));
    form.actChangePasswordExecute();
    QVERIFY(form.btnApply()->isEnabled());
    int before = console.logCount();
    form.actApplyExecute();
    QCOMPARE(console.statementsSince(before), QStringList{"ALTER USER SCOTT IDENTIFIED BY ***"});
    // Apply disabled again shows the pending password was cleared once sent.
    QVERIFY(!form.btnApply()->isEnabled());

    form.chkLocked()->setChecked(true);
    // QCheckBox::setChecked does not emit clicked, so the signal is sent by hand to reach the
    // form's handler.
    emit form.chkLocked()->clicked(true);
    before = console.logCount();
    form.actApplyExecute();
    QCOMPARE(console.statementsSince(before), QStringList{"ALTER USER SCOTT ACCOUNT LOCK"});
    QCOMPARE(userRow(console, "SCOTT").value(0).section('|', 0, 0), QStringLiteral("LOCKED"));
    // The new password is in force, with its case.
    auto session = Oracle::createSession(Console::Server);
    console.execute("ALTER USER SCOTT ACCOUNT UNLOCK");
    session->connect(Console::params("SCOTT", "Tiger2"));
    QVERIFY(session->isConnected());
}

void TestUserForms::okWithoutEditRunsNothing()
{
    SecurityConsole console;
    // Index 2 of the row is the default tablespace, which the dialog must show as selected.
    const QString tablespace = userRow(console, "HR").value(0).section('|', 2);
    ModalScript modal;
    modal.then([tablespace](QDialog &dialog) {
        auto &form = static_cast<TSecUserPropsForm &>(dialog);
        // QCOMPARE returns from its enclosing function on failure, and the step must return an
        // int, so the checks sit in an immediately called void lambda.
        [&] {
            QCOMPARE(form.windowTitle(), QStringLiteral("Свойства пользователя: HR"));
            QCOMPARE(form.cmbDefaultTS()->currentText(), tablespace);
        }();
        form.actOkExecute();
        return form.result();
    });
    const int before = console.logCount();
    // EditUser returns false here because OK with no edits applies nothing.
    QVERIFY(!EditUser("HR"));
    QCOMPARE(console.statementsSince(before), QStringList{});
    QCOMPARE(modal.dialogsShown(), 1);
}

// After Apply only the tab being shown is reloaded; other tabs, even ones loaded before, are
// marked unloaded so they reload when next opened.
void TestUserForms::onlyTheActiveTabReloadsAfterApply()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareEdit("SCOTT");
    // Visiting the system privileges tab first loads it, so the later check shows Apply unloaded
    // it rather than that it was never opened.
    form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsSysPrivs);
    form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsRoles);
    form.Grid(TSecUserPropsForm::tsRoles)->AddRow({"APP_READ", "NO", "YES"});
    form.actApplyExecute();
    QVERIFY(form.IsTabLoaded(TSecUserPropsForm::tsRoles));
    QVERIFY(!form.IsTabLoaded(TSecUserPropsForm::tsSysPrivs));
    QVERIFY(!form.IsTabLoaded(TSecUserPropsForm::tsGeneral));
    // The reload turns the added row into a loaded one.
    QCOMPARE(stateOf(form.Grid(TSecUserPropsForm::tsRoles), "APP_READ"),
             int(ListForms::rsUnchanged));
    QVERIFY(form.Applied());
}

// Refreshing a grid that has unapplied edits asks first; No keeps the edits, Yes reloads and drops
// them.
void TestUserForms::refreshAsksBeforeLosingChanges()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareEdit("SCOTT");
    form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsRoles);
    TGrantGrid *roles = form.Grid(TSecUserPropsForm::tsRoles);
    roles->AddRow({"APP_READ", "NO", "YES"});
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultNo);
    roles->actRefresh()->trigger();
    QCOMPARE(modal.messages(), QStringList{"Обнаружены неприменённые изменения в данных. При "
                                           "обновлении они будут потеряны. Продолжить?"});
    // Answering No leaves the added row as it was.
    QCOMPARE(stateOf(roles, "APP_READ"), int(ListForms::rsAdded));
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    roles->actRefresh()->trigger();
    // After Yes the reload replaces the grid, and the unsaved row is gone.
    QCOMPARE(stateOf(roles, "APP_READ"), -1);
}

void TestUserForms::systemSeesSysGroup()
{
    SecurityConsole console;
    // SYSTEM's switch privilege for SYS_GROUP is revoked first so the check shows the combo offers
    // SYS_GROUP without that grant.
    console.execute("BEGIN dbms_resource_manager_privs.revoke_switch_consumer_group('SYSTEM', "
                    "'SYS_GROUP'); END;");
    TSecUserPropsForm form;
    form.PrepareEdit("SYSTEM");
    QVERIFY(form.cmbGroup()->findText("SYS_GROUP") >= 0);
    QVERIFY(form.cmbGroup()->findText("LOW_GROUP") >= 0);
}

void TestUserForms::objectPrivilegePicker()
{
    SecurityConsole console;
    TSelectObjPrivsForm picker;
    // Select stays disabled until an object and at least one privilege are chosen.
    QVERIFY(!picker.btnSelect()->isEnabled());
    picker.cmbType()->setCurrentIndex(picker.cmbType()->findText("TABLE"));
    QVERIFY(picker.cmbColumn()->isEnabled());
    // For TABLE, the privilege boxes that fit the type (such as DEBUG) are enabled and others
    // (such as EXECUTE) are disabled.
    QVERIFY(picker.Box("DEBUG")->isEnabled());
    QVERIFY(!picker.Box("EXECUTE")->isEnabled());
    picker.cmbOwner()->setCurrentIndex(picker.cmbOwner()->findText("SCOTT"));
    picker.cmbObject()->setCurrentIndex(picker.cmbObject()->findText("EMP"));
    picker.Box("SELECT")->setChecked(true);
    emit picker.Box("SELECT")->clicked(true);
    QVERIFY(picker.btnSelect()->isEnabled());
    // A column leaves only the column privileges, unchecked.
    picker.cmbColumn()->setCurrentIndex(picker.cmbColumn()->findText("SAL"));
    QVERIFY(!picker.Box("SELECT")->isChecked());
    QVERIFY(!picker.Box("SELECT")->isEnabled());
    QVERIFY(picker.Box("UPDATE")->isEnabled());
    QVERIFY(!picker.btnSelect()->isEnabled());
    // Materialized views are found under the dictionary's name for them.
    console.changeInstance("INSERT INTO demo_dba_objects(owner, object_name, object_id, "
                           "object_type, status) VALUES ('SCOTT', 'EMP_MV', 99001, "
                           "'MATERIALIZED VIEW', 'VALID'), ('SCOTT', 'EMP_MV', 99002, 'TABLE', "
                           "'VALID')");
    picker.cmbType()->setCurrentIndex(picker.cmbType()->findText("MVIEW"));
    // The MVIEW item maps to the dictionary type MATERIALIZED VIEW, so the owner list is filled
    // from objects of that type.
    QCOMPARE(picker.ObjectType(), QStringLiteral("MATERIALIZED VIEW"));
    QVERIFY(picker.cmbOwner()->findText("SCOTT") >= 0);
    // The owner is kept when the new type has objects of it.
    QCOMPARE(picker.cmbOwner()->currentText(), QStringLiteral("SCOTT"));
    // Column privileges do not apply to a materialized view, so the column combo is disabled.
    QVERIFY(!picker.cmbColumn()->isEnabled());
}

// Removing the user's initial consumer group from the grid also removes it from the group combo,
// which falls back to DEFAULT_CONSUMER_GROUP.
void TestUserForms::removingTheInitialGroup()
{
    SecurityConsole console;
    TSecUserPropsForm form;
    form.PrepareEdit("BATCH_USER");
    QCOMPARE(form.cmbGroup()->currentText(), QStringLiteral("BATCH_GROUP"));
    form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsGroups);
    TGrantGrid *groups = form.Grid(TSecUserPropsForm::tsGroups);
    selectRows(*groups->VST(), {"BATCH_GROUP"});
    groups->RemoveSelected();
    QCOMPARE(form.cmbGroup()->findText("BATCH_GROUP"), -1);
    QCOMPARE(form.cmbGroup()->currentText(), QStringLiteral("DEFAULT_CONSUMER_GROUP"));
    const int before = console.logCount();
    form.actApplyExecute();
    // Apply sends a single statement, the revoke; the database then reports DEFAULT_CONSUMER_GROUP
    // as the initial group without a separate change.
    QCOMPARE(console.statementsSince(before).size(), 1);
    QVERIFY(console.statementsSince(before).first().contains("revoke_switch_consumer_group("
                                                             "'BATCH_USER', 'BATCH_GROUP')"));
    QCOMPARE(console.query("SELECT initial_rsrc_consumer_group FROM dba_users WHERE username = "
                           "'BATCH_USER'"),
             QStringList{"DEFAULT_CONSUMER_GROUP"});
    QCOMPARE(console.query("SELECT granted_group FROM dba_rsrc_consumer_group_privs WHERE "
                           "grantee = 'BATCH_USER'"),
             QStringList{"LOW_GROUP"});
}

void TestUserForms::commentTab()
{
    SecurityConsole console;
    // The comment query takes the username as :1 and returns HTML; the browser's plain text drops
    // the tags, leaving the name.
    Core::ConfStore->SetValue("UserProps", "SQLComment",
                              "SELECT '<b>' || username || '</b>' FROM dba_users "
                              "WHERE username = :1");
    Core::ConfStore->SetValue("UserProps", "ShowComment", "True");
    {
        TSecUserPropsForm form;
        form.PrepareEdit("SCOTT");
        // The comment tab is filled only when first shown.
        QVERIFY(!form.IsTabLoaded(TSecUserPropsForm::tsComment));
        form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsComment);
        QCOMPARE(form.CommentTab()->hvComment()->toPlainText(), QStringLiteral("SCOTT"));
        // Switching it off counts as an edit; it is saved with the script.
        form.CommentTab()->chkShowComment()->setChecked(false);
        emit form.CommentTab()->chkShowComment()->clicked(false);
        QVERIFY(form.btnApply()->isEnabled());
        form.actApplyExecute();
        QCOMPARE(Core::ConfStore->GetValue("UserProps", "ShowComment").toString(),
                 QStringLiteral("False"));
    }
    // A query that fails when the tab opens shows one error message, unchecks the box and saves
    // the setting as False.
    Core::ConfStore->SetValue("UserProps", "SQLComment", "SELECT nothing FROM nowhere");
    Core::ConfStore->SetValue("UserProps", "ShowComment", "True");
    TSecUserPropsForm form;
    form.PrepareEdit("SCOTT");
    ModalScript modal;
    form.pcMain()->setCurrentIndex(TSecUserPropsForm::tsComment);
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(modal.messages().first().startsWith("При выполнении запроса коментария"));
    QVERIFY(!form.CommentTab()->chkShowComment()->isChecked());
    QCOMPARE(Core::ConfStore->GetValue("UserProps", "ShowComment").toString(),
             QStringLiteral("False"));
}

void TestUserForms::objectPicker()
{
    SecurityConsole console;
    // An object whose name starts with BIN$ is added so the list can be checked to leave such
    // names out.
    console.changeInstance("INSERT INTO demo_dba_objects(owner, object_name, object_id, "
                           "object_type, status) VALUES ('SYS', 'BIN$abc==$0', 99003, "
                           "'FUNCTION', 'VALID')");
    TSelDBObjForm picker;
    picker.Prepare("SYS", "FUNCTION", {"FUNCTION"});
    QCOMPARE(picker.cmbSchema()->currentText(), QStringLiteral("SYS"));
    QVERIFY(picker.lvObjects()->topLevelItemCount() > 0);
    QVERIFY(picker.lvObjects()->findItems("BIN$", Qt::MatchStartsWith).isEmpty());
    ModalScript modal;
    // An unknown name shows a message box and keeps the picker open with result 0.
    picker.eName()->setText("NO_SUCH_FUNCTION");
    picker.actOkExecute();
    QCOMPARE(modal.dialogsShown(), 1);
    QCOMPARE(modal.unexpected(), QStringList{"Выбор объекта"});
    QCOMPARE(picker.result(), 0);
    const QString first = picker.lvObjects()->topLevelItem(0)->text(0);
    // A known name typed in lower case is accepted, and ChosenName returns it as the list spells
    // it.
    picker.eName()->setText(first.toLower());
    picker.actOkExecute();
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    QCOMPARE(picker.ChosenName(), first);
    // With no schema given, the connected user's own one is chosen.
    TSelDBObjForm own;
    // With no schema given, the picker picks the schema of the connected user, SYSTEM here.
    own.Prepare(QString(), "TABLE", {});
    QCOMPARE(own.cmbSchema()->currentText(), QStringLiteral("SYSTEM"));
}

void TestUserForms::bulkActions_data()
{
    // The action is stored as an int so the column type needs no metatype registration;
    // bulkActions converts it back.
    QTest::addColumn<int>("bulk");
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    using B = TSecUsersForm::TBulk;
    // With more than one user the question is general; statements are sent in name order, HR
    // before SCOTT, not in the order given.
    QTest::newRow("lock two")
        << int(B::Lock) << QStringList{"SCOTT", "HR"}
        << "Вы уверены, что хотите заблокировать выбранных пользователей?"
        << QStringList{"ALTER USER HR ACCOUNT LOCK", "ALTER USER SCOTT ACCOUNT LOCK"}
        << "SELECT account_status FROM dba_users WHERE username IN ('HR', 'SCOTT')"
        << "LOCKED,LOCKED";
    // With one user the question names the user in red.
    QTest::newRow("expire one")
        << int(B::Expire) << QStringList{"HR"}
        << "Вы уверены, что хотите установить истечение срока действия пароля для пользователя "
           "<font color=red>HR</font> ?"
        << QStringList{"ALTER USER HR PASSWORD EXPIRE"}
        << "SELECT account_status FROM dba_users WHERE username = 'HR'"
        << "EXPIRED";
    QTest::newRow("unlock one")
        << int(B::Unlock) << QStringList{"LOCKED_USER"}
        << "Вы уверены, что хотите разблокировать пользователя <font color=red>LOCKED_USER</font> ?"
        << QStringList{"ALTER USER LOCKED_USER ACCOUNT UNLOCK"}
        << "SELECT account_status FROM dba_users WHERE username = 'LOCKED_USER'"
        << "OPEN";
    // HR is connected, so its DROP fails with ORA-01940 and the log shows the error after the
    // statements; APP_USER is dropped, leaving only HR.
    QTest::newRow("drop two, one of them connected")
        << int(B::Drop) << QStringList{"APP_USER", "HR"}
        << "Вы уверены, что хотите удалить выбранных пользователей?"
        << QStringList{"DROP USER APP_USER CASCADE", "DROP USER HR CASCADE",
                       "ORA-01940: cannot drop a user that is currently connected"}
        << "SELECT username FROM dba_users WHERE username IN ('APP_USER', 'HR')"
        << "HR";
}

void TestUserForms::bulkActions()
{
    QFETCH(int, bulk);
    QFETCH(QStringList, users);
    QFETCH(QString, question);
    QFETCH(QStringList, statements);
    QFETCH(QString, check);
    QFETCH(QString, expected);

    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), users);
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    list->actBulk(TSecUsersForm::TBulk(bulk))->trigger();
    QCOMPARE(modal.messages().value(0), question);
    // logSince lists the error text lines along with the statements, which is how the failed drop
    // shows up.
    QCOMPARE(console.logSince(before), statements);
    QCOMPARE(console.query(check).join(','), expected);
}

void TestUserForms::answeringNoRunsNothing()
{
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"SCOTT"});
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultNo);
    const int before = console.logCount();
    list->actBulk(TSecUsersForm::TBulk::Drop)->trigger();
    QCOMPARE(modal.messages().size(), 1);
    // Answering No to the confirmation sends nothing.
    QCOMPARE(console.logSince(before), QStringList{});
}

void TestUserForms::assignProfileToTwoUsers()
{
    SecurityConsole console;
    console.execute("CREATE PROFILE QUV_PROFILE LIMIT SESSIONS_PER_USER 5");
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"SCOTT", "HR"});
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    // The profile picker step is queued; the Yes answer then serves the confirmation, which names
    // the chosen profile and so comes after the pick.
    modal.then([](QDialog &dialog) {
        auto &form = static_cast<ListForms::TSelectForm &>(dialog);
        selectSids(*form.VST(), {"QUV_PROFILE"}, "PROFILE");
        return int(QDialog::Accepted);
    });
    const int before = console.logCount();
    list->actBulk(TSecUsersForm::TBulk::Profile)->trigger();
    QCOMPARE(modal.messages(),
             QStringList{"Вы уверены, что хотите установить профиль <font "
                         "color=red>QUV_PROFILE</font> для  выбранных пользователей?"});
    // Statements follow name order, HR before SCOTT.
    QCOMPARE(console.logSince(before), (QStringList{"ALTER USER HR PROFILE QUV_PROFILE",
                                                    "ALTER USER SCOTT PROFILE QUV_PROFILE"}));
    QCOMPARE(console.query("SELECT DISTINCT profile FROM dba_users WHERE username IN ('HR', "
                           "'SCOTT')"),
             QStringList{"QUV_PROFILE"});
}

void TestUserForms::copyUser()
{
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"BATCH_USER"});
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        // The spaces and lower case show the new name is trimmed and uppercased to BATCH_COPY.
        static_cast<ListForms::TInputValueForm &>(dialog).eValue()->setText(" batch_copy ");
        return int(QDialog::Accepted);
    });
    list->actCopyUser()->trigger();
    QCOMPARE(modal.messages(),
             QStringList{"Пользователь BATCH_USER скопирован с именем BATCH_COPY"});
    QStringList copied = rightsOf(console, "BATCH_COPY");
    // The copy must hold the same rights as its source, as rightsOf lists them.
    QCOMPARE(copied, rightsOf(console, "BATCH_USER"));
    // After copying, the list focuses the new user.
    QCOMPARE(focusedValue(*list->VST(), "USERNAME"), QStringLiteral("BATCH_COPY"));
}

void TestUserForms::copyOntoAnExistingName()
{
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"BATCH_USER"});
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        static_cast<ListForms::TInputValueForm &>(dialog).eValue()->setText("hr");
        return int(QDialog::Accepted);
    });
    const int before = console.logCount();
    list->actCopyUser()->trigger();
    const QStringList log = console.logSince(before);
    // The failed CREATE USER and its error are the only log lines, so no grants are tried after it
    // fails.
    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).startsWith("CREATE USER HR IDENTIFIED BY ***"));
    QVERIFY(log.at(1).startsWith("ORA-01920"));
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(modal.messages().first().startsWith("ORA-01920"));
}

void TestUserForms::grantRolesOfAnotherUser()
{
    SecurityConsole console;
    // REPORT_USER is given a non-default SECURE_ROLE so the check can show the existing exception
    // is kept.
    console.execute("GRANT SECURE_ROLE TO REPORT_USER");
    console.execute("ALTER USER REPORT_USER DEFAULT ROLE ALL EXCEPT SECURE_ROLE");
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"REPORT_USER"});
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        auto &form = static_cast<ListForms::TSelectForm &>(dialog);
        selectSids(*form.VST(), {"BATCH_USER"}, "USERNAME");
        return int(QDialog::Accepted);
    });
    const int before = console.logCount();
    list->actGrandRolesUser()->trigger();
    // The missing roles are granted, CONNECT quoted, and the DEFAULT ROLE statement joins the
    // existing exception SECURE_ROLE with APP_ADMIN, which is non-default for the source.
    QCOMPARE(console.logSince(before),
             (QStringList{"GRANT APP_ADMIN TO REPORT_USER", "GRANT APP_WRITE TO REPORT_USER",
                          "GRANT \"CONNECT\" TO REPORT_USER",
                          "ALTER USER REPORT_USER DEFAULT ROLE ALL EXCEPT SECURE_ROLE,APP_ADMIN"}));
    QCOMPARE(console.query("SELECT granted_role, default_role FROM dba_role_privs WHERE grantee "
                           "= 'REPORT_USER' ORDER BY 1"),
             (QStringList{"APP_ADMIN|NO", "APP_READ|YES", "APP_WRITE|YES", "CONNECT|YES",
                          "SECURE_ROLE|NO"}));
    QCOMPARE(modal.messages().last(),
             QStringLiteral("Роли пользователя BATCH_USER предоставлены пользователю REPORT_USER"));
}

void TestUserForms::grantRoleGroupsByRole()
{
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"SCOTT", "HR"});
    ModalScript modal;
    modal.then(pick({"APP_READ", "APP_WRITE", "CONNECT"}));
    const int before = console.logCount();
    list->actGrantRole()->trigger();
    // Statements are grouped by role, and within each role by user in name order.
    QCOMPARE(console.logSince(before),
             (QStringList{"GRANT APP_READ TO HR", "GRANT APP_READ TO SCOTT",
                          "GRANT APP_WRITE TO HR", "GRANT APP_WRITE TO SCOTT",
                          "GRANT \"CONNECT\" TO HR", "GRANT \"CONNECT\" TO SCOTT"}));
}

// One row for each kind of user script.
void TestUserForms::scriptsRunBack_data()
{
    QTest::addColumn<int>("script");
    QTest::newRow("CREATE") << int(TSecUsersForm::TScript::Create);
    QTest::newRow("DROP and CREATE") << int(TSecUsersForm::TScript::DropCreate);
    QTest::newRow("ALTER") << int(TSecUsersForm::TScript::Alter);
    QTest::newRow("GRANT") << int(TSecUsersForm::TScript::Grant);
}

// Each script of two users, run on a fresh instance where the users were dropped (or, for
// ALTER and GRANT, changed), gives them their rights back.
void TestUserForms::scriptsRunBack()
{
    // Generates a script for two users, undoes their rights on the instance, runs the script back
    // and checks that each user's rights match what they were before.
    QFETCH(int, script);
    const auto kind = TSecUsersForm::TScript(script);
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"BATCH_USER", "REPORT_USER"});
    const QStringList batch = rightsOf(console, "BATCH_USER");
    const QStringList report = rightsOf(console, "REPORT_USER");
    const QString text = list->ScriptText(kind);
    // Only the CREATE and DROP and CREATE scripts may carry IDENTIFIED BY.
    QVERIFY(!text.contains("IDENTIFIED BY") || kind == TSecUsersForm::TScript::Create ||
            kind == TSecUsersForm::TScript::DropCreate);

    // Disconnected, the users can be dropped.
    console.changeInstance("DELETE FROM \"demo_v$session\" WHERE username IN ('BATCH_USER', "
                           "'REPORT_USER')");
    for (const QString &user : {QStringLiteral("BATCH_USER"), QStringLiteral("REPORT_USER")}) {
        // CREATE is run on dropped users and ALTER on users whose tablespace and profile were
        // changed; the DROP and CREATE script drops the users itself.
        if (kind == TSecUsersForm::TScript::Create)
            console.execute("DROP USER " + user + " CASCADE");
        else if (kind == TSecUsersForm::TScript::Alter)
            console.execute("ALTER USER " + user + " DEFAULT TABLESPACE SYSTEM PROFILE DEFAULT");
    }
    // For GRANT each user loses one role that the script must grant back.
    if (kind == TSecUsersForm::TScript::Grant) {
        console.execute("REVOKE APP_WRITE FROM BATCH_USER");
        console.execute("REVOKE APP_READ FROM REPORT_USER");
    }
    // It starts at -1 so the compare passes only if ExecScript writes a count of zero.
    int failures = -1;
    Core::MainDM->ExecScript(text.split('\n'), failures, false);
    QCOMPARE(failures, 0);
    QCOMPARE(rightsOf(console, "BATCH_USER"), batch);
    QCOMPARE(rightsOf(console, "REPORT_USER"), report);
}

void TestUserForms::menusInOrder()
{
    SecurityConsole console;
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    QStringList items;
    // Separators are written as "-" so the menu's full layout can be compared as one list.
    for (QAction *action : list->pmGrid()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, (QStringList{"Копировать...", "Предоставить роли как у пользователя...",
                                 "Предоставить роль...", "-", "Создать скрипт", "-",
                                 "Заблокировать", "Разблокировать", "-", "Пароль истёк...",
                                 "Сменить пароль...", "-", "Назначить профиль...",
                                 "Назначить табличное пространство по умолчанию...",
                                 "Назначить временное табличное пространство...", "-", "Удалить",
                                 "-", "Свойства"}));
    items.clear();
    for (QAction *action : list->pmActions()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items.mid(0, 3), (QStringList{"Создать пользователя...", "-", "Копировать..."}));
    // The action menu is checked at its start and from the first Delete item to its end.
    QCOMPARE(items.mid(items.indexOf("Удалить")),
             (QStringList{"Удалить", "-", "Вывести список в файл...", "-", "Печать..."}));
    QVERIFY(list->actSelectAll()->isEnabled());
    // Red rows: every status with LOCKED or EXPIRED in it.
    const int locked = nodeWith(*list->VST(), "USERNAME", "LOCKED_USER");
    const int open = nodeWith(*list->VST(), "USERNAME", "SCOTT");
    const VSTModel &model = list->VST()->vstModel();
    QCOMPARE(model.data(model.indexOfNode(locked, 1), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));
    QVERIFY(!model.data(model.indexOfNode(open, 1), Qt::ForegroundRole).isValid());
}

// With QUV_SHOTS naming a folder, the list and every tab of the dialog are saved there as
// pictures, for a person to look at.
void TestUserForms::screenshots()
{
    const QString folder = qEnvironmentVariable("QUV_SHOTS");
    // Without QUV_SHOTS the slot is skipped before any console is built.
    if (folder.isEmpty())
        QSKIP("QUV_SHOTS is not set");
    SecurityConsole console;
    // The main window gets a fixed size so pictures from different runs match.
    console.main().resize(1200, 700);
    console.main().show();
    auto *list = console.run<TSecUsersForm>(QStringLiteral("actSecUsers"));
    selectRows(*list->VST(), {"BATCH_USER"});
    // Events are processed so layout and painting are done before grab.
    QCoreApplication::processEvents();
    console.main().grab().save(folder + "/users-list.png");
    TSecUserPropsForm form;
    form.PrepareEdit("BATCH_USER");
    form.show();
    // Showing each tab also loads it, so every picture has its data.
    for (int tab = 0; tab < form.pcMain()->count(); ++tab) {
        form.pcMain()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
        form.grab().save(folder + QStringLiteral("/user-tab%1.png").arg(tab));
    }
    TSecUserPropsForm created;
    created.PrepareNew();
    created.show();
    QCoreApplication::processEvents();
    created.grab().save(folder + "/user-new.png");
    TSelectObjPrivsForm picker;
    picker.show();
    picker.cmbType()->setCurrentIndex(picker.cmbType()->findText("TABLE"));
    picker.cmbOwner()->setCurrentIndex(picker.cmbOwner()->findText("SCOTT"));
    QCoreApplication::processEvents();
    picker.grab().save(folder + "/objprivs-picker.png");
}

// QTEST_MAIN supplies main, creating the application object and running the slots.
QTEST_MAIN(TestUserForms)
#include "tst_user_forms.moc"
