/*
 * Lists database users in a grid and drives actions on the focused or selected rows: creating and
 * editing through the CreateUser and EditUser dialogs, copying a user, granting roles, showing
 * generated scripts, and bulk ALTER USER or DROP USER statements. Statements run one by one
 * through Core::MainDM, and most actions then refresh the grid. createActions builds every action
 * once and inserts the same QAction objects into both the grid menu and the actions menu.
 * RegisterSecurityForms makes Open reachable from the main form under "actSecUsers".
 */
#include "SecUsersForm.h"

#include "SecUserPropsForm.h"

#include "core/ChangePasswordForm.h"
#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/SqlQuote.h"
#include "listforms/InputValueForm.h"
#include "listforms/SelectForm.h"
#include "listforms/SqlEditForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QBrush>
#include <QMenu>

namespace Security {

namespace Sql = Core::Sql;

namespace {

// Grid column read by focusedUser and selectedUsers to get a user's name from a row.
const QString UserColumn = QStringLiteral("USERNAME");

// Texts and statement parts of one bulk action; actBulkExecute indexes bulkTexts with int(bulk),
// so the order of bulkTexts must follow the TBulk values.
struct BulkText
{
    const char *caption;
    const char *hint;
    const char *question; // the value chosen goes where %1 stands
    const char *clause;   // after "ALTER USER name"; DROP USER for the drop
    // A non-zero value is passed to ListForms::PickValue, and the value picked from pickColumn
    // both fills %1 in the question and is appended after clause.
    int pickForm;         // 0: nothing to pick
    const char *pickColumn;
};

// Seven entries, the count createActions loops over. For example, the profile entry with a picked
// value builds "ALTER USER" plus the user, " PROFILE " and the value.
const BulkText bulkTexts[] = {
    {"Заблокировать", "Блокировать выбранного пользователя",
     "Вы уверены, что хотите заблокировать ", " ACCOUNT LOCK", 0, ""},
    {"Разблокировать", "Разблокировать выбранного пользователя",
     "Вы уверены, что хотите разблокировать ", " ACCOUNT UNLOCK", 0, ""},
    {"Пароль истёк...", "Установить истечение срока действия пароля выбранного пользователя",
     "Вы уверены, что хотите установить истечение срока действия пароля для ", " PASSWORD EXPIRE",
     0, ""},
    {"Удалить", "Удалить пользователя", "Вы уверены, что хотите удалить ", " CASCADE", 0, ""},
    {"Назначить профиль...", "",
     "Вы уверены, что хотите установить профиль <font color=red>%1</font> для  ", " PROFILE ", 1053,
     "PROFILE"},
    {"Назначить табличное пространство по умолчанию...", "",
     "Вы уверены, что хотите установить табличное пространство по умолчанию <font "
     "color=red>%1</font> для ",
     " DEFAULT TABLESPACE ", 1054, "TABLESPACE_NAME"},
    {"Назначить временное табличное пространство...", "",
     "Вы уверены, что хотите установить временное табличное пространство <font "
     "color=red>%1</font> для ",
     " TEMPORARY TABLESPACE ", 1055, "TABLESPACE_NAME"},
};

// Captions in TScript order; createActions turns index i into TScript(i).
const char *const scriptCaptions[] = {"Используя CREATE", "Используя DROP и CREATE",
                                      "Используя ALTER", "Используя GRANT"};

// Paints a row's text red when its ACCOUNT_STATUS contains LOCKED or EXPIRED, so "EXPIRED &
// LOCKED" is red and "OPEN" is not. Any other role returns an empty QVariant, which keeps the
// default look.
QVariant userCellStyle(const ListForms::VSTModel &model, int node, int, int role)
{
    if (role != Qt::ForegroundRole)
        return {};
    const QString status = ListForms::VSTValueText(
        ListForms::VSTGetNodeValue(model, node, QStringLiteral("ACCOUNT_STATUS")));
    if (status.contains(QLatin1String("LOCKED")) || status.contains(QLatin1String("EXPIRED")))
        return QBrush(Qt::red);
    return {};
}

} // namespace

TSecUsersForm::TSecUsersForm(QWidget *parent)
    : TBaseForm(parent)
{
    createActions();
    VST()->vstModel().setStyleFunc(userCellStyle);
}

void TSecUsersForm::createActions()
{
    // Each action is owned by the form; a tooltip is set only when a hint is given.
    const auto make = [this](const QString &caption, const QString &hint = QString()) {
        auto *action = new QAction(caption, this);
        if (!hint.isEmpty())
            action->setToolTip(hint);
        return action;
    };
    m_create = make(QStringLiteral("Создать пользователя..."),
                    QStringLiteral("Создать нового пользователя"));
    m_properties = make(QStringLiteral("Свойства"),
                        QStringLiteral("Открыть окно свойств выбранного пользователя"));
    m_copy = make(QStringLiteral("Копировать..."));
    m_grantRolesOf = make(QStringLiteral("Предоставить роли как у пользователя..."));
    m_grantRole = make(QStringLiteral("Предоставить роль..."));
    m_changePassword = make(QStringLiteral("Сменить пароль..."),
                            QStringLiteral("Сменить пароль выбранного пользователя"));
    for (int i = 0; i < 4; ++i) {
        m_scripts[i] = make(QString::fromUtf8(scriptCaptions[i]));
        // i is captured by value, so each action passes its own enum value.
        connect(m_scripts[i], &QAction::triggered, this,
                [this, i] { actScriptExecute(TScript(i)); });
        ActionUpdate1(m_scripts[i]);
    }
    for (int i = 0; i < 7; ++i) {
        m_bulk[i] =
            make(QString::fromUtf8(bulkTexts[i].caption), QString::fromUtf8(bulkTexts[i].hint));
        connect(m_bulk[i], &QAction::triggered, this, [this, i] { actBulkExecute(TBulk(i)); });
        ActionUpdate1(m_bulk[i]);
    }
    // Delete drops the selected users. WidgetWithChildrenShortcut limits the key to focus inside
    // this form, and addAction is what makes the shortcut live outside any menu.
    QAction *drop = m_bulk[int(TBulk::Drop)];
    drop->setShortcut(QKeySequence::Delete);
    drop->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(drop);
    for (QAction *action :
         {m_create, m_properties, m_copy, m_grantRolesOf, m_grantRole, m_changePassword})
        action->setProperty("category", QStringLiteral("Действия"));
    for (QAction *action : m_bulk)
        action->setProperty("category", QStringLiteral("Действия"));
    ActionUpdate2(m_properties);
    ActionUpdate2(m_copy);
    ActionUpdate2(m_grantRolesOf);
    ActionUpdate1(m_grantRole);
    ActionUpdate2(m_changePassword);
    ActionAlwaysEnabled(actSelectAll());

    connect(m_create, &QAction::triggered, this, &TSecUsersForm::actCreateUserExecute);
    connect(m_properties, &QAction::triggered, this, &TSecUsersForm::actPropertiesExecute);
    connect(m_copy, &QAction::triggered, this, &TSecUsersForm::actCopyUserExecute);
    connect(m_grantRolesOf, &QAction::triggered, this, &TSecUsersForm::actGrandRolesUserExecute);
    connect(m_grantRole, &QAction::triggered, this, &TSecUsersForm::actGrantRoleExecute);
    connect(m_changePassword, &QAction::triggered, this, &TSecUsersForm::actChangePasswordExecute);

    // The grid's menu and the "Действия" menu share everything from the copy to the drop.
    const auto addShared = [this](QMenu *menu, QAction *before) {
        const auto add = [&](QAction *action) { menu->insertAction(before, action); };
        const auto separator = [&] { menu->insertSeparator(before); };
        add(m_copy);
        add(m_grantRolesOf);
        add(m_grantRole);
        separator();
        // A new submenu per call, parented to the menu it goes into, holding the same four script
        // actions.
        auto *scripts = new QMenu(QStringLiteral("Создать скрипт"), menu);
        for (QAction *action : m_scripts)
            scripts->addAction(action);
        menu->insertMenu(before, scripts);
        separator();
        add(m_bulk[int(TBulk::Lock)]);
        add(m_bulk[int(TBulk::Unlock)]);
        separator();
        add(m_bulk[int(TBulk::Expire)]);
        add(m_changePassword);
        separator();
        add(m_bulk[int(TBulk::Profile)]);
        add(m_bulk[int(TBulk::DefaultTS)]);
        add(m_bulk[int(TBulk::TempTS)]);
        separator();
        add(m_bulk[int(TBulk::Drop)]);
    };
    addShared(pmGrid(), nullptr);
    pmGrid()->addSeparator();
    pmGrid()->addAction(m_properties);

    // The new entries go in front of the menu's existing actions: create, a separator, the shared
    // block, a separator. On an empty menu value(0) gives nullptr, and everything is appended.
    QAction *firstBase = pmActions()->actions().value(0);
    pmActions()->insertAction(firstBase, m_create);
    pmActions()->insertSeparator(firstBase);
    addShared(pmActions(), firstBase);
    pmActions()->insertSeparator(firstBase);
}

// When a tab with this caption exists it is activated and nullptr is returned; otherwise a new
// form is returned, or nullptr when Init fails.
TSecUsersForm *TSecUsersForm::Open(const QString &caption)
{
    if (Core::MainForm && Core::MainForm->ActivateTab(caption))
        return nullptr;
    auto *form = new TSecUsersForm;
    return form->Init(1000, caption, {}, QStringLiteral("Users")) ? form : nullptr;
}

// Empty when no row has focus; callers treat an empty name as "do nothing".
QString TSecUsersForm::focusedUser() const
{
    const int node = VST()->focusedNode();
    return node < 0 ? QString()
                    : ListForms::VSTValueText(
                          ListForms::VSTGetNodeValue(VST()->vstModel(), node, UserColumn));
}

QStringList TSecUsersForm::selectedUsers() const
{
    QStringList users;
    for (int node : VST()->selectedNodes())
        users << ListForms::VSTValueText(
            ListForms::VSTGetNodeValue(VST()->vstModel(), node, UserColumn));
    return users;
}

// Searches column 0 for the name and does nothing when no row matches.
void TSecUsersForm::focusUser(const QString &name)
{
    const int node = ListForms::VSTFindNodeByValue(VST()->vstModel(), 0, name);
    if (node < 0)
        return;
    VST()->focusNode(node);
    VST()->scrollTo(VST()->vstModel().indexOfNode(node));
    VST()->setFocus();
}

// Picks the value first (cancelling ends here), then asks once for all selected users and runs one
// statement per user. A failed statement does not stop the others, and the grid is refreshed
// afterwards.
void TSecUsersForm::actBulkExecute(TBulk bulk)
{
    const BulkText &text = bulkTexts[int(bulk)];
    QString value;
    if (text.pickForm) {
        QVariant picked;
        if (!ListForms::PickValue(text.pickForm, {}, QLatin1String(text.pickColumn), picked))
            return;
        value = ListForms::VSTValueText(picked);
    }
    const QStringList users = selectedUsers();
    if (users.isEmpty())
        return;
    QString subject;
    // One user is named through Core::RedName; several get a generic phrase.
    if (users.size() == 1)
        subject = QStringLiteral("пользователя ") + Core::RedName(users.first()) + QLatin1Char(' ');
    else
        subject = bulk == TBulk::Expire ? QStringLiteral(" выбранных пользователей")
                                        : QStringLiteral("выбранных пользователей");
    QString question = QString::fromUtf8(text.question);
    // Only entries that have a pick form carry %1. The value is escaped because the question is
    // rich text with font tags.
    if (text.pickForm)
        question = question.arg(Core::EscapedText(value));
    if (Core::AskYesNo(question + subject + u'?') != Core::TDialogForm::ResultYes)
        return;
    for (const QString &user : users) {
        const QString head =
            bulk == TBulk::Drop ? QStringLiteral("DROP USER ") : QStringLiteral("ALTER USER ");
        Core::MainDM->ExecSQL(head + Sql::name(user) + QString::fromUtf8(text.clause) +
                              (text.pickForm ? Sql::name(value) : QString()));
    }
    actRefreshExecute();
}

// Works on the focused row only, not the whole selection, and runs nothing when the password
// dialog is cancelled.
void TSecUsersForm::actChangePasswordExecute()
{
    const QString user = focusedUser();
    if (user.isEmpty())
        return;
    QString password;
    if (!Core::ChangePassword(user, password))
        return;
    Core::MainDM->ExecSQL(QStringLiteral("ALTER USER ") + Sql::name(user) +
                          QStringLiteral(" IDENTIFIED BY ") + Sql::password(password));
    actRefreshExecute();
}

// The grid is refreshed before focusing, so that the new user's row exists.
void TSecUsersForm::actCreateUserExecute()
{
    QString name;
    if (!CreateUser(name))
        return;
    actRefreshExecute();
    focusUser(name);
}

// Refreshes only when EditUser reports that a script was applied.
void TSecUsersForm::actPropertiesExecute()
{
    const QString user = focusedUser();
    if (!user.isEmpty() && EditUser(user))
        actRefreshExecute();
}

// Double-click follows the enabled state of the properties action.
void TSecUsersForm::VSTNodeDblClick(int)
{
    if (m_properties->isEnabled())
        actPropertiesExecute();
}

// Builds the whole script from the source user's definition and grants, rewritten for the new
// name, before anything runs. A build error shows a message and changes nothing.
void TSecUsersForm::actCopyUserExecute()
{
    const QString source = focusedUser();
    if (source.isEmpty())
        return;
    QString typed;
    if (!ListForms::InputText(typed, QStringLiteral("Введите имя нового пользователя:")))
        return;
    // For example, " scott " becomes "SCOTT".
    const QString target = typed.trimmed().toUpper();
    QStringList lines{QStringLiteral("CREATE USER ") + Sql::name(target)};
    try {
        BuildUserScript(TUserScriptPart::Create, source, target, lines);
        BuildUserScript(TUserScriptPart::Grants, source, target, lines);
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
        return;
    }
    // When any statement fails the grid is still refreshed, but the new user is neither focused
    // nor reported as copied.
    int failures = 0;
    Core::MainDM->ExecScript(lines, failures, true);
    actRefreshExecute();
    if (failures > 0)
        return;
    focusUser(target);
    Core::ShowInfo(QStringLiteral("Пользователь ") + source +
                   QStringLiteral(" скопирован с именем ") + target);
}

// Grants each role of the picked source user to the focused target, with ADMIN OPTION where the
// source has it. It then keeps non-default roles non-default: source roles HR (default NO) and APP
// (YES) with target holding RPT (NO) give exceptions RPT then HR, hence "DEFAULT ROLE ALL EXCEPT
// RPT,HR". Without new exceptions no ALTER USER is issued.
void TSecUsersForm::actGrandRolesUserExecute()
{
    const QString target = focusedUser();
    if (target.isEmpty())
        return;
    const QString source = ListForms::PickUser(
        QStringLiteral("Выберите пользователя, роли которого будут предоставлены"));
    if (source.isEmpty())
        return;
    Oracle::ResultSet roles;
    QStringList held;
    QStringList exceptions;
    // One query serves both users through the bind :1.
    const QString rolesOf = QStringLiteral(
        "SELECT granted_role, admin_option, default_role FROM dba_role_privs WHERE grantee = :1"
        " ORDER BY 1");
    try {
        // Both queries run before any GRANT, so a query error leaves the target unchanged.
        roles = Core::MainDM->ucMain()->query(rolesOf, {{QStringLiteral("1"), source}});
        for (const auto &row :
             Core::MainDM->ucMain()->query(rolesOf, {{QStringLiteral("1"), target}}).rows) {
            held << ListForms::VSTValueText(row.value(0));
            // The target's own choice of non-default roles stays as it is.
            if (ListForms::VSTValueText(row.value(2)) == QLatin1String("NO"))
                exceptions << Sql::name(ListForms::VSTValueText(row.value(0)));
        }
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
        return;
    }
    bool newExceptions = false;
    for (const auto &row : std::as_const(roles.rows)) {
        const QString role = ListForms::VSTValueText(row.value(0));
        const bool granted =
            Core::MainDM->ExecSQL(QStringLiteral("GRANT ") + Sql::name(role) +
                                  QStringLiteral(" TO ") + Sql::name(target) +
                                  (ListForms::VSTValueText(row.value(1)) == QLatin1String("YES")
                                       ? QStringLiteral(" WITH ADMIN OPTION")
                                       : QString()));
        // Only a successful grant of a role new to the target adds an exception; a role the target
        // already held keeps its own default setting.
        if (granted && !held.contains(role) &&
            ListForms::VSTValueText(row.value(2)) == QLatin1String("NO")) {
            exceptions << Sql::name(role);
            newExceptions = true;
        }
    }
    if (newExceptions)
        Core::MainDM->ExecSQL(QStringLiteral("ALTER USER ") + Sql::name(target) +
                              QStringLiteral(" DEFAULT ROLE ALL EXCEPT ") + exceptions.join(u','));
    // Shown even when some GRANT statements failed.
    Core::ShowInfo(QStringLiteral("Роли пользователя ") + source +
                   QStringLiteral(" предоставлены пользователю ") + target);
    actRefreshExecute();
}

// Every picked role goes to every selected user, without confirmation and without refreshing the
// grid.
void TSecUsersForm::actGrantRoleExecute()
{
    QStringList roles;
    if (!ListForms::PickRoles(roles))
        return;
    const QStringList users = selectedUsers();
    for (const QString &role : std::as_const(roles)) {
        for (const QString &user : users)
            Core::MainDM->ExecSQL(QStringLiteral("GRANT ") + Sql::name(role) +
                                  QStringLiteral(" TO ") + Sql::name(user));
    }
}

// One block per selected user, each followed by an empty line. DropCreate falls through to Create,
// so its block is DROP ... CASCADE, a "/" line, then the CREATE script. BuildUserScript errors
// propagate to actScriptExecute.
QString TSecUsersForm::ScriptText(TScript script)
{
    QStringList lines;
    for (const QString &user : selectedUsers()) {
        const QString name = Sql::name(user);
        switch (script) {
        case TScript::DropCreate:
            lines << QStringLiteral("DROP USER ") + name + QStringLiteral(" CASCADE")
                  << QStringLiteral("/");
            [[fallthrough]];
        case TScript::Create:
            lines << QStringLiteral("CREATE USER ") + name;
            BuildUserScript(TUserScriptPart::Create, user, user, lines);
            BuildUserScript(TUserScriptPart::Grants, user, user, lines);
            break;
        case TScript::Alter:
            lines << QStringLiteral("ALTER USER ") + name;
            BuildUserScript(TUserScriptPart::Alter, user, user, lines);
            break;
        case TScript::Grant:
            BuildUserScript(TUserScriptPart::Grants, user, user, lines);
            break;
        }
        lines << QString();
    }
    return lines.join(u'\n');
}

// Nothing is shown when building the script fails; only the error is reported.
void TSecUsersForm::actScriptExecute(TScript script)
{
    QString text;
    try {
        text = ScriptText(script);
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
        return;
    }
    ListForms::ShowSQLText(text);
}

// The request's tab caption reaches Open, so a repeated request activates the existing tab instead
// of opening a second one.
void RegisterSecurityForms(Core::TMainForm &mainForm)
{
    mainForm.SetOpener(QStringLiteral("actSecUsers"), [](const Core::FormRequest &request) {
        TSecUsersForm::Open(request.TabCaption);
    });
}

} // namespace Security
