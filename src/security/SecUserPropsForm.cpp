/*
 * Provides the dialog that creates or edits a database user: a general tab of authentication,
 * account, tablespace, profile and consumer-group fields, four grant grids for roles, system
 * privileges, object privileges and consumer groups, and the comment tab. The general fields keep
 * the values they were loaded with beside the edited ones. State packs both with the grid rows
 * into a TUserDDLState, which the create or alter script builder turns into statements. When a
 * create script fails after the user came into being, the dialog takes the user over in edit mode
 * so that only what is missing is sent again. CreateUser and EditUser run it modally.
 */
#include "SecUserPropsForm.h"

#include "listforms/CommentTab.h"
#include "GrantGrid.h"
#include "SelectObjPrivsForm.h"

#include "core/ChangePasswordForm.h"
#include "core/DialogForm.h"
#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/Modal.h"
#include "core/QvConf.h"
#include "listforms/CatalogReads.h"
#include "listforms/SelectForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Security {

namespace {

// The settings section and key under which the object grid's auto-fit choice is kept between
// dialogs.
const QString SectionName = QStringLiteral("UserProps");
const QString AutoFitName = QStringLiteral("ObjPrivsAutoFitCols");
const QString DefaultGroup = QStringLiteral("DEFAULT_CONSUMER_GROUP");
// Catalog identifiers passed to AppCatalog: grid i is prepared from part i+1 of userPropsForm, and
// the general query from generalDataSet.
constexpr int userPropsForm = 1037;
constexpr int generalDataSet = 1080;

// The name in an editable list: an item as the dictionary holds it, a typed one as the server
// folds an unquoted name.
QString listName(const QComboBox *combo)
{
    // Example: a typed "users" that is not an item becomes "USERS"; text found as an item is kept
    // as it stands.
    const QString text = combo->currentText().trimmed();
    return combo->findText(text, Qt::MatchExactly) >= 0 ? text : text.toUpper();
}

void fillList(QComboBox *combo, const QString &sql)
{
    QStringList items;
    Core::MainDM->SelectList(sql, items);
    combo->clear();
    combo->addItems(items);
    // No item is chosen after filling, so the field starts empty until a value is loaded or typed.
    combo->setCurrentIndex(-1);
}

QComboBox *editableList(QWidget *parent)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(true);
    // Typed text never becomes an item, so findText tells list items from typed names; State
    // relies on this for GroupChosen.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QString text(const Oracle::ResultSet &rows, const char *column)
{
    const int index = rows.columnIndex(QLatin1String(column));
    // Only the first row is read. A missing column or an empty result gives an empty string.
    return index < 0 || rows.rows.isEmpty() ? QString()
                                            : ListForms::VSTValueText(rows.rows[0].value(index));
}

bool isNull(const Oracle::ResultSet &rows, const char *column)
{
    const int index = rows.columnIndex(QLatin1String(column));
    // A missing column counts as NULL. The first row is read unchecked, so callers must have seen
    // a row; loadGeneral returns on an empty result before it calls this.
    return index < 0 || !rows.rows[0].value(index).isValid();
}

} // namespace

TSecUserPropsForm::TSecUserPropsForm(QWidget *parent)
    : TSecPropsForm(SectionName, parent)
{
    // The general tab comes first, then the four grant tabs, then the comment tab. SetMode marks
    // the first tab loaded, and adoptCreatedUser marks the tabs by this order.
    AddTab(createGeneralTab(), QStringLiteral("Общая"), QString(), [this] { loadGeneral(true); });
    createGrantTabs();
    AddCommentTab();
    resize(680, 540);
}

TSecUserPropsForm::~TSecUserPropsForm()
{
    // The object grid's auto-fit choice is saved as "True" or "False" when the dialog goes.
    if (Core::ConfStore)
        Core::ConfStore->SetValue(SectionName, AutoFitName,
                                  m_grids[2]->actAutoFit()->isChecked() ? QStringLiteral("True")
                                                                        : QStringLiteral("False"));
}

QWidget *TSecUserPropsForm::createGeneralTab()
{
    auto *page = new QWidget;
    m_name = new QLineEdit(page);
    m_password = new QRadioButton(QStringLiteral("Пароль"), page);
    m_external = new QRadioButton(QStringLiteral("Внешняя"), page);
    m_global = new QRadioButton(QStringLiteral("Глобальная"), page);
    m_changePassword = new QPushButton(QStringLiteral("Сменить..."), page);
    m_changePassword->setToolTip(QStringLiteral("Сменить пароль пользователя"));
    m_expiresCaption = new QLabel(QStringLiteral("Истекает:"), page);
    m_expiryDate = new QLabel(page);
    m_expired = new QCheckBox(QStringLiteral("Срок действия истёк"), page);
    m_externalName = new QLineEdit(page);
    m_locked = new QCheckBox(QStringLiteral("Учётная запись заблокирована"), page);
    m_status = new QLabel(page);
    m_createdDate = new QLabel(page);
    m_lockDate = new QLabel(page);
    m_defaultTS = editableList(page);
    m_tempTS = editableList(page);
    m_profile = editableList(page);
    m_group = editableList(page);
    m_group->setToolTip(QStringLiteral("Начальная потребительская ресурсная группа"));
    // Password authentication is the starting choice; authenticationClicked below enables the
    // widgets to match it.
    m_password->setChecked(true);

    auto *nameRow = new QFormLayout;
    nameRow->addRow(QStringLiteral("Имя:"), m_name);

    auto *auth = new QGroupBox(QStringLiteral("Аутентификация"), page);
    auto *authLayout = new QGridLayout(auth);
    authLayout->addWidget(m_password, 0, 0);
    authLayout->addWidget(m_changePassword, 0, 1);
    authLayout->addWidget(m_expiresCaption, 0, 2);
    authLayout->addWidget(m_expiryDate, 0, 3);
    authLayout->addWidget(m_expired, 1, 1, 1, 3);
    authLayout->addWidget(m_external, 2, 0);
    authLayout->addWidget(m_global, 3, 0);
    authLayout->addWidget(m_externalName, 3, 1, 1, 3);
    authLayout->setColumnStretch(3, 1);

    auto *account = new QGroupBox(QStringLiteral("Учётная запись"), page);
    auto *accountLayout = new QFormLayout(account);
    accountLayout->addRow(QStringLiteral("Статус:"), m_status);
    accountLayout->addRow(QStringLiteral("Создана:"), m_createdDate);
    accountLayout->addRow(QStringLiteral("Заблокирована:"), m_lockDate);

    auto *spaces = new QGroupBox(QStringLiteral("Табличные пространства"), page);
    auto *spacesLayout = new QFormLayout(spaces);
    spacesLayout->addRow(QStringLiteral("По умолчанию:"), m_defaultTS);
    spacesLayout->addRow(QStringLiteral("Временное:"), m_tempTS);

    auto *resources = new QGroupBox(QStringLiteral("Ресурсы"), page);
    auto *resourcesLayout = new QFormLayout(resources);
    resourcesLayout->addRow(QStringLiteral("Профиль:"), m_profile);
    resourcesLayout->addRow(QStringLiteral("Группа:"), m_group);

    auto *lower = new QGridLayout;
    lower->addWidget(account, 0, 0, 2, 1);
    lower->addWidget(spaces, 0, 1);
    lower->addWidget(resources, 1, 1);
    lower->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(nameRow);
    layout->addWidget(auth);
    layout->addWidget(m_locked);
    layout->addLayout(lower);
    layout->addStretch(1);

    // textEdited fires only on typing, so setting the upper-cased text here does not call the
    // handler again. The cursor is put back because setText moves it to the end.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &typed) {
        const int cursor = m_name->cursorPosition();
        m_name->setText(typed.toUpper());
        m_name->setCursorPosition(cursor);
        Edited();
    });
    for (QRadioButton *radio : {m_password, m_external, m_global})
        connect(radio, &QRadioButton::clicked, this, &TSecUserPropsForm::authenticationClicked);
    connect(m_changePassword, &QPushButton::clicked, this,
            &TSecUserPropsForm::actChangePasswordExecute);
    for (QCheckBox *box : {m_expired, m_locked})
        connect(box, &QCheckBox::clicked, this, &TSecUserPropsForm::Edited);
    connect(m_externalName, &QLineEdit::textEdited, this, &TSecUserPropsForm::Edited);
    // currentTextChanged also fires when loading sets the text, so loading calls Edited; the
    // dialog's ready flag keeps Apply off until then.
    for (QComboBox *combo : {m_defaultTS, m_tempTS, m_profile, m_group})
        connect(combo, &QComboBox::currentTextChanged, this, &TSecUserPropsForm::Edited);

    // The lists are the same in both modes; any text may still be typed.
    fillList(m_defaultTS, QStringLiteral("SELECT tablespace_name FROM sys.dba_tablespaces WHERE "
                                         "contents NOT IN ('TEMPORARY', 'UNDO') ORDER BY 1"));
    fillList(m_tempTS, QStringLiteral("SELECT tablespace_name FROM sys.dba_tablespaces WHERE "
                                      "contents = ('TEMPORARY') ORDER BY 1"));
    fillList(m_profile, QStringLiteral("SELECT DISTINCT profile FROM sys.dba_profiles ORDER BY 1"));
    authenticationClicked();
    return page;
}

void TSecUserPropsForm::createGrantTabs()
{
    // Four grids, in the order roles, system privileges, object privileges, groups; m_grids[i] is
    // used with those meanings throughout the file.
    for (TGrantGrid *&grid : m_grids)
        grid = new TGrantGrid;
    const QString grantOn = QStringLiteral("Включить право передачи");
    const QString grantOff = QStringLiteral("Выключить право передачи");

    TGrantGrid *roles = m_grids[0];
    // Each menu is built in the order the grid requires: add action, toggles, then FinishMenu.
    roles->AddAddAction(QStringLiteral("Добавить роли..."), [this] { actAddRolesExecute(); });
    roles->AddToggles(QStringLiteral("ADMIN_OPTION"), grantOn, grantOff);
    roles->AddToggles(QStringLiteral("DEFAULT_ROLE"), QStringLiteral("Включить роль"),
                      QStringLiteral("Выключить роль"));
    roles->FinishMenu();
    AddGrantTab(roles, QStringLiteral("Роли"), QString());

    TGrantGrid *privileges = m_grids[1];
    privileges->AddAddAction(QStringLiteral("Добавить системные привилегии..."),
                             [this] { actAddSysPrivsExecute(); });
    privileges->AddToggles(QStringLiteral("ADMIN_OPTION"), grantOn, grantOff);
    privileges->FinishMenu();
    AddGrantTab(privileges, QStringLiteral("Системные привилегии"), QString());

    TGrantGrid *objects = m_grids[2];
    // Privilege, owner, object, column and type tell two object grants apart; the grantor does
    // not.
    objects->SetKeyColumns(5);
    objects->AddAddAction(QStringLiteral("Добавить объектные привилегии..."),
                          [this] { actAddObjPrivsExecute(); });
    objects->FinishMenu();
    // The "Вид" drop-down is added after the menu is finished. The checked state is set from the
    // settings in PrepareNew or PrepareEdit.
    objects->AddAutoFitOption(false);
    AddGrantTab(objects, QStringLiteral("Объектные привилегии"), QString());

    TGrantGrid *groups = m_grids[3];
    groups->AddAddAction(QStringLiteral("Добавить группы..."), [this] { actAddGroupsExecute(); });
    // With a rule that is always true, the grant option toggles of the groups stay enabled without
    // a selection.
    groups->AddToggles(QStringLiteral("GRANT_OPTION"), grantOn, grantOff, [] { return true; });
    groups->FinishMenu();
    AddGrantTab(groups, QStringLiteral("Группы"), QString());
    // Removed groups must also leave the initial consumer group list.
    connect(groups, &TGrantGrid::rowsRemoved, this, &TSecUserPropsForm::removeGroups);
}

TGrantGrid *TSecUserPropsForm::Grid(Tab tab) const
{
    // Gives null for the general and comment tabs.
    return tab >= tsRoles && tab <= tsGroups ? m_grids[tab - tsRoles] : nullptr;
}

QString TSecUserPropsForm::UserName() const
{
    return m_name->text().trimmed();
}

void TSecUserPropsForm::PrepareNew()
{
    const bool autoFit = Core::TQvConf::ToBool(Core::ConfStore->GetValue(SectionName, AutoFitName));
    m_grids[2]->actAutoFit()->setChecked(autoFit);
    // A random password is both pending and baseline at the start; the change dialog can replace
    // the pending one.
    m_pending = Core::RandomPassword();
    m_baseline = m_pending;
    SetMode(true);
    m_name->setReadOnly(false);
    m_name->setFocus();
    // The grids start empty; their queries are ready for the user once it exists.
    prepareGrids(QString());
    setWindowTitle(QStringLiteral("Новый пользователь"));
    // A user that does not yet exist can only have the groups granted to PUBLIC.
    fillList(m_group, QStringLiteral("SELECT granted_group FROM sys.dba_rsrc_consumer_group_privs "
                                     "WHERE grantee = 'PUBLIC'ORDER BY 1"));
    // For a new object the create button follows CanCreate regardless of this flag; it matters
    // once the dialog switches to edit mode.
    SetReady();
}

void TSecUserPropsForm::PrepareEdit(const QString &name)
{
    m_grids[2]->actAutoFit()->setChecked(
        Core::TQvConf::ToBool(Core::ConfStore->GetValue(SectionName, AutoFitName)));
    SetMode(false);
    m_name->setText(name);
    m_name->setReadOnly(true);
    m_pending.clear();
    m_baseline.clear();
    ListForms::AppCatalog().PrepareDataSet(generalDataSet, m_general);
    // Binds the user's name as parameter "1" of every grid query and of the general query.
    prepareGrids(name);
    setWindowTitle(QStringLiteral("Свойства пользователя:") + u' ' + name);
    // Loads before SetReady, so the signals raised while filling fields do not enable Apply.
    loadGeneral(true);
    SetReady();
}

void TSecUserPropsForm::prepareGrids(const QString &name)
{
    for (int i = 0; i < 4; ++i) {
        ListForms::AppCatalog().PrepareGrid(userPropsForm, i + 1, m_grids[i]->FindFrame(),
                                            m_grids[i]->Query(), *m_grids[i]->VST());
        m_grids[i]->Query().addParam(QStringLiteral("1"), ListForms::ftString, name);
    }
    ListForms::AppCatalog().PrepareDataSet(generalDataSet, m_general);
    m_general.addParam(QStringLiteral("1"), ListForms::ftString, name);
}

void TSecUserPropsForm::loadGeneral(bool showValues)
{
    Oracle::ResultSet rows;
    // A query error is shown and every field keeps its value.
    try {
        m_general.setSession(Core::MainDM->ucMain());
        rows = m_general.open();
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
        return;
    }
    if (rows.rows.isEmpty())
        return;
    // These loaded values are the baseline that State hands to the alter script beside the edited
    // ones.
    m_loadedAuth = text(rows, "PASSWORD");
    m_loadedExternalName = text(rows, "EXTERNAL_NAME");
    const QString status = text(rows, "ACCOUNT_STATUS");
    // Locked when a lock date is present or the status text contains LOCKED.
    m_loadedLocked = !isNull(rows, "LOCK_DATE") || status.contains(QLatin1String("LOCKED"));
    m_loadedDefaultTS = text(rows, "DEFAULT_TABLESPACE");
    m_loadedTempTS = text(rows, "TEMPORARY_TABLESPACE");
    m_loadedProfile = text(rows, "PROFILE");
    m_loadedGroup = text(rows, "INITIAL_RSRC_CONSUMER_GROUP");
    // After a successful alter or an adopted create, only the list fields left empty take what the
    // server chose; the rest of the edits stay.
    if (!showValues) {
        // What the server chose for the lists left empty is what the user now has.
        const std::pair<QComboBox *, QString> lists[] = {{m_defaultTS, m_loadedDefaultTS},
                                                         {m_tempTS, m_loadedTempTS},
                                                         {m_profile, m_loadedProfile},
                                                         {m_group, m_loadedGroup}};
        for (const auto &[combo, loaded] : lists) {
            if (combo->currentText().trimmed().isEmpty())
                combo->setCurrentText(loaded);
        }
        // The status already reports the expiry, so the box is cleared and the next State does not
        // ask for it again.
        if (status.contains(QLatin1String("EXPIRED")))
            m_expired->setChecked(false);
        return;
    }
    // The password baseline moves only when a script ran without failure, never on a load: a
    // password that failed to apply is sent again.
    if (m_loadedAuth.compare(QLatin1String("EXTERNAL"), Qt::CaseInsensitive) == 0)
        m_external->setChecked(true);
    else if (m_loadedAuth.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) == 0)
        m_global->setChecked(true);
    else
        m_password->setChecked(true);
    // Enables the password-only fields and the external name for the chosen authentication.
    authenticationClicked();
    m_expiryDate->setText(text(rows, "EXPIRY_DATE"));
    m_expired->setChecked(false);
    m_externalName->setText(m_loadedExternalName);
    m_locked->setChecked(m_loadedLocked);
    m_status->setText(status);
    m_createdDate->setText(text(rows, "CREATED"));
    m_lockDate->setText(text(rows, "LOCK_DATE"));
    m_defaultTS->setCurrentText(m_loadedDefaultTS);
    m_tempTS->setCurrentText(m_loadedTempTS);
    m_profile->setCurrentText(m_loadedProfile);
    // The group list is rebuilt for this user before the loaded group is chosen from it.
    fillGroupList(UserName());
    // findText gives -1 for a group that is not listed, which clears the choice. setCurrentText
    // then writes the loaded name into the editable field either way.
    m_group->setCurrentIndex(m_group->findText(m_loadedGroup));
    m_group->setCurrentText(m_loadedGroup);
}

void TSecUserPropsForm::fillGroupList(const QString &name)
{
    QStringList groups;
    Core::MainDM->SelectListParams(
        QStringLiteral("SELECT granted_group FROM sys.dba_rsrc_consumer_group_privs WHERE "
                       "grantee = :1 OR grantee = 'PUBLIC' ORDER BY 1"),
        {name}, groups);
    // SYS and SYSTEM are offered SYS_GROUP even when the query does not return it.
    if ((name.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0) &&
        !groups.contains(QStringLiteral("SYS_GROUP")))
        groups << QStringLiteral("SYS_GROUP");
    // Sorting first lets removeDuplicates drop a group granted to both the user and PUBLIC.
    groups.sort();
    groups.removeDuplicates();
    m_group->clear();
    m_group->addItems(groups);
}

void TSecUserPropsForm::authenticationClicked()
{
    const bool password = m_password->isChecked();
    for (QWidget *widget :
         {static_cast<QWidget *>(m_changePassword), static_cast<QWidget *>(m_expiresCaption),
          static_cast<QWidget *>(m_expiryDate), static_cast<QWidget *>(m_expired)})
        widget->setEnabled(password);
    // The external name field is enabled only for global authentication, not for external.
    m_externalName->setEnabled(m_global->isChecked());
    Edited();
}

void TSecUserPropsForm::actChangePasswordExecute()
{
    QString password;
    if (!Core::ChangePassword(UserName(), password))
        return;
    // The new password stays pending; ScriptRun makes it the baseline only after a run without
    // failures.
    m_pending = password;
    Edited();
}

void TSecUserPropsForm::addRows(TGrantGrid *grid, const QVector<QVector<QVariant>> &rows)
{
    // A new row is appended at the end, so its node is the last; rows the grid already had do not
    // move the mark. Example: three picked and one already present leaves last at the second new
    // row's node.
    int last = -1;
    for (const QVector<QVariant> &values : rows) {
        if (grid->AddRow(values))
            last = grid->VST()->vstModel().nodeCount() - 1;
    }
    if (last >= 0)
        grid->ShowAdded(last);
}

void TSecUserPropsForm::actAddRolesExecute()
{
    QStringList roles;
    if (!ListForms::PickRoles(roles))
        return;
    QVector<QVector<QVariant>> rows;
    for (const QString &role : std::as_const(roles))
        rows.append({role, QStringLiteral("NO"), QStringLiteral("YES")});
    addRows(m_grids[0], rows);
}

void TSecUserPropsForm::actAddSysPrivsExecute()
{
    QStringList privileges;
    if (!ListForms::PickSysPrivs(privileges))
        return;
    QVector<QVector<QVariant>> rows;
    for (const QString &privilege : std::as_const(privileges))
        rows.append({privilege, QStringLiteral("NO")});
    addRows(m_grids[1], rows);
}

void TSecUserPropsForm::actAddObjPrivsExecute()
{
    QString owner, object, type, column;
    QStringList privileges;
    if (!SelectObjPrivs(owner, object, type, privileges, column))
        return;
    QVector<QVector<QVariant>> rows;
    for (const QString &privilege : std::as_const(privileges))
        rows.append({privilege, owner, object, column.isEmpty() ? QVariant() : QVariant(column),
                     type, QVariant()});
    addRows(m_grids[2], rows);
    // Column widths are fitted to content only when auto-fit is checked.
    ListForms::VSTAutoFitColumns(*m_grids[2]->VST(), m_grids[2]->actAutoFit()->isChecked());
}

void TSecUserPropsForm::actAddGroupsExecute()
{
    QStringList groups;
    if (!ListForms::PickConsumerGroups(groups))
        return;
    QVector<QVector<QVariant>> rows;
    for (const QString &group : std::as_const(groups)) {
        rows.append({group, QStringLiteral("NO"), QString()});
        // A picked group is also offered as the initial consumer group unless it is already in the
        // list.
        if (m_group->findText(group) >= 0)
            continue;
        // The list stays sorted.
        int at = 0;
        // Ordinal QString comparison finds the insertion point. Example: list {A, C} and group B
        // give at = 1.
        while (at < m_group->count() && m_group->itemText(at) < group)
            ++at;
        m_group->insertItem(at, group);
    }
    addRows(m_grids[3], rows);
}

void TSecUserPropsForm::removeGroups(const QStringList &groups)
{
    for (const QString &group : groups) {
        const int index = m_group->findText(group);
        if (index < 0)
            continue;
        const bool wasChosen = m_group->currentText() == group;
        m_group->removeItem(index);
        // When the chosen group or no group is left, the choice falls back to
        // DEFAULT_CONSUMER_GROUP, or to empty text when that is not listed either.
        if (wasChosen || m_group->currentIndex() < 0) {
            m_group->setCurrentIndex(m_group->findText(DefaultGroup));
            if (m_group->currentIndex() < 0)
                m_group->setCurrentText(QString());
        }
    }
}

TUserDDLState TSecUserPropsForm::State() const
{
    TUserDDLState s;
    s.Name = UserName();
    s.Auth = m_external->isChecked() ? TUserAuth::External
             : m_global->isChecked() ? TUserAuth::Global
                                     : TUserAuth::Password;
    s.PendingPassword = m_pending;
    s.PasswordBaseline = m_baseline;
    s.ExternalName = m_externalName->text();
    // Expiry counts only while the box is enabled, that is for password authentication.
    s.PasswordExpired = m_expired->isChecked() && m_expired->isEnabled();
    s.Locked = m_locked->isChecked();
    s.DefaultTablespace = listName(m_defaultTS);
    s.TemporaryTablespace = listName(m_tempTS);
    s.Profile = listName(m_profile);
    s.Group = listName(m_group);
    // True only when the group is an item of the list, not a name that was merely typed.
    s.GroupChosen = !s.Group.isEmpty() && m_group->findText(s.Group) >= 0;
    s.LoadedAuth = m_loadedAuth;
    s.LoadedExternalName = m_loadedExternalName;
    s.LoadedLocked = m_loadedLocked;
    s.LoadedDefaultTablespace = m_loadedDefaultTS;
    s.LoadedTemporaryTablespace = m_loadedTempTS;
    s.LoadedProfile = m_loadedProfile;
    s.LoadedGroup = m_loadedGroup;
    s.Roles = m_grids[0]->Rows();
    s.SysPrivs = m_grids[1]->Rows();
    s.ObjPrivs = m_grids[2]->Rows();
    s.Groups = m_grids[3]->Rows();
    return s;
}

QStringList TSecUserPropsForm::BuildScript()
{
    return IsNew() ? BuildUserCreateScript(State()) : BuildUserAlterScript(State());
}

void TSecUserPropsForm::ScriptRun(int failures)
{
    // A run without failures makes the pending password the baseline. A new user is marked
    // created; an existing one reloads what is now in force.
    if (failures == 0) {
        m_baseline = m_pending;
        if (IsNew())
            m_created = true;
        else
            loadGeneral(false); // what is now in force, whichever tab reloads
        return;
    }
    // A failed alter leaves the dialog as it is, and its edits stay to be sent again.
    if (!IsNew())
        return;
    QVariant count;
    // A failed create may still have made the user, with only a later statement failing; the
    // user's presence in dba_users decides whether to adopt it.
    if (Core::MainDM->SelectValueParams(
            QStringLiteral("SELECT COUNT(*) FROM sys.dba_users WHERE username = :1"), {UserName()},
            count) &&
        count.toInt() > 0)
        adoptCreatedUser();
}

// CREATE USER went through and a later statement failed: from now on the dialog is the
// created user's, and what is still missing goes as the differences.
void TSecUserPropsForm::adoptCreatedUser()
{
    m_created = true;
    m_baseline = m_pending;
    const QString name = UserName();
    m_general.addParam(QStringLiteral("1"), ListForms::ftString, name);
    // Binds the name and reads back what the server chose for the lists left empty.
    loadGeneral(false);
    try {
        for (TGrantGrid *grid : m_grids) {
            grid->Query().addParam(QStringLiteral("1"), ListForms::ftString, name);
            grid->AdoptServerRows();
        }
    } catch (const Oracle::OracleError &error) {
        Core::ShowError(error.text());
    }
    // Every tab counts as loaded, so showing one does not reload it and drop the rows still to be
    // sent.
    SetMode(false);
    for (int i = tsGeneral; i <= tsGroups; ++i)
        SetTabLoaded(i, true);
    m_name->setReadOnly(true);
    setWindowTitle(QStringLiteral("Свойства пользователя:") + u' ' + name);
    // Not new and ready, so Apply and SQL come on for the statements that are still missing.
    Edited();
}

bool CreateUser(QString &name)
{
    TSecUserPropsForm form;
    try {
        form.PrepareNew();
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    const bool confirmed = Core::execModal(form) == QDialog::Accepted;
    // A user created by a run that partly failed counts even when the dialog was then cancelled;
    // the success message appears only after a confirmed close.
    if (!form.Created())
        return false;
    name = form.UserName();
    if (confirmed)
        Core::ShowInfo(QStringLiteral("Пользователь ") + name + QStringLiteral(" создан успешно"));
    return true;
}

bool EditUser(const QString &name)
{
    TSecUserPropsForm form;
    try {
        form.PrepareEdit(name);
    } catch (const std::exception &e) {
        Core::ShowError(QString::fromUtf8(e.what()));
        return false;
    }
    Core::execModal(form);
    // Answers whether any non-empty script ran, even one with failures.
    return form.Applied();
}

} // namespace Security
