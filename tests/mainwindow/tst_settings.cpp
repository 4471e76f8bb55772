/*
 * Tests the settings dialog and the profiles list of the main window against the configuration
 * database that the Console fixture sets up for each test. A test builds a Console and a
 * TMainForm, then usually connects as SYSTEM, which leaves the profile SYSTEM@T1. Modal dialogs
 * are driven by ModalScript: steps queued with then() handle each dialog as it opens and return
 * its result, stepsLeft() tells whether they all ran, and messages() holds the message boxes shown
 * meanwhile. Helpers in the anonymous namespace write SQL straight into the configuration file,
 * read stored values back, and find or select rows of the profiles grid by their Name column. The
 * checks compare what the dialogs show with what ends up in the Profiles and Params tables, the
 * profile box and the live connection.
 */
#include "MainWindowFixtures.h"

#include "core/ConnForm.h"
#include "core/MainForm.h"
#include "core/PreferencesForm.h"
#include "listforms/InputValueForm.h"
#include "listforms/OrderForm.h"
#include "listforms/ProfiliForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

using Core::TMainForm;
using Core::TPreferencesForm;
using ListForms::TProfiliForm;

namespace {

// Both the service menu item and the profiles tab carry this caption, and the list's window title
// is checked against it.
const QString ProfilesCaption = QStringLiteral("Управление профилями");

// Each call opens a fresh Local::SqliteDb on the console's configuration path, separate from the
// connections held by the Console and the forms; addProfile passes two statements in one string.
void execConf(Console &console, const QString &sql)
{
    Local::SqliteDb db;
    db.open(console.confPath());
    db.exec(sql);
}

// A profile of the configuration database with one stored value, as connecting would leave it.
void addProfile(Console &console, const QString &name, const QString &displayName = QString())
{
    // Name and displayName are pasted in with arg(), so neither may contain a quote, and a missing
    // display name is stored as an empty string, not NULL. The Params row finds its profile by
    // selecting on Name, so one row is added for each profile of that name. Example: ("SCOTT@T1",
    // "Скотт") adds a Profiles row SCOTT@T1/Скотт and a Params row Connect/UserName = SCOTT@T1 of
    // type ftString.
    execConf(console, QStringLiteral("INSERT INTO Profiles (Name, DisplayName) VALUES ('%1', '%2');"
                                     "INSERT INTO Params (ProfilID, Section, Name, Value, DataType)"
                                     " SELECT ID, 'Connect', 'UserName', '%1', 'ftString'"
                                     " FROM Profiles WHERE Name = '%1'")
                          .arg(name, displayName));
}

// Captions of the main window's profile box in index order; the tests expect a display name in
// place of the profile name wherever one is set.
QStringList profileBoxTexts(const TMainForm &form)
{
    QStringList texts;
    for (int i = 0; i < form.cmbProfile()->count(); ++i)
        texts << form.cmbProfile()->itemText(i);
    return texts;
}

// The same for any combo box; it is used for the start form choices and for the connection form's
// profile box.
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// The stored global value; "-" when it has no row.
QString storedGlobal(Console &console, const QString &section, const QString &name)
{
    // Program-wide values are Params rows with a NULL ProfilID; value(0, "-") takes the first
    // row's value, so the tests can tell no row apart from an empty stored value.
    return console
        .confRows(QStringLiteral("SELECT Value FROM Params WHERE ProfilID IS NULL"
                                 " AND Section = ? AND Name = ?"),
                  {section, name})
        .value(0, QStringLiteral("-"));
}

QString storedValue(Console &console, bool global, const QString &section, const QString &name)
{
    // global picks the program-wide row; otherwise the value stored for SYSTEM@T1, the profile
    // created by connecting as SYSTEM.
    return global ? storedGlobal(console, section, name)
                  : console.storedProfileValue(QStringLiteral("SYSTEM@T1"), section, name);
}

QCheckBox *checkBox(TPreferencesForm &form, const QString &name)
{
    // Looks the box up by object name and gives null when none matches; checkBoxesLoadAndSave uses
    // the result directly, so the names in its data rows must match the dialog's objects.
    return form.findChild<QCheckBox *>(name);
}

// Opens the profiles list through its menu command; the list shown in the active tab.
TProfiliForm *openProfiles(TMainForm &form)
{
    form.Command(QStringLiteral("actProfili"))->trigger();
    // qobject_cast gives null when the active tab holds some other widget, which each caller
    // checks with QVERIFY.
    return qobject_cast<TProfiliForm *>(form.pcMain()->currentWidget());
}

// Walks the nodes in tree order and returns the first whose Name cell matches, or -1 when none
// does.
int nodeNamed(const TProfiliForm &list, const QString &name)
{
    const ListForms::VSTModel &model = list.VST()->vstModel();
    for (int node : model.treeOrder()) {
        if (ListForms::VSTGetNodeValue(model, node, QStringLiteral("Name")).toString() == name)
            return node;
    }
    return -1;
}

void selectProfiles(TProfiliForm &list, const QStringList &names)
{
    ListForms::VSTGrid &grid = *list.VST();
    // Clearing first makes the selection exactly the given names, with nothing left from an
    // earlier call.
    grid.clearSelection();
    for (const QString &name : names) {
        const int node = nodeNamed(list, name);
        // A missing name fails the test with the name as its message; QVERIFY2 returns only from
        // this helper.
        QVERIFY2(node >= 0, qPrintable(name));
        // Select together with Rows adds the node's whole row to the selection, so several names
        // can be selected at once.
        grid.selectionModel()->select(grid.vstModel().indexOfNode(node),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// Names in grid tree order, which is the order the grid displays and the order the tests compare.
QStringList listedNames(const TProfiliForm &list)
{
    QStringList names;
    const ListForms::VSTModel &model = list.VST()->vstModel();
    for (int node : model.treeOrder())
        names << ListForms::VSTGetNodeValue(model, node, QStringLiteral("Name")).toString();
    return names;
}

} // namespace

// Each private slot is a QtTest case; a slot ending in _data supplies the rows of the slot with
// the same name without the suffix, which reads them with QFETCH and runs once per row.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void serviceMenuCommandsOpenTheirWindows();

    void checkBoxesLoadAndSave_data();
    void checkBoxesLoadAndSave();
    void logFileNameLoadsSavesAndIsPicked();
    void callTimeoutIsTheProfilesAndReachesTheConnection();
    void onlyEditsEnableApplyAndCancelStoresNothing();
    void startFormChoices_data();
    void startFormChoices();

    void profilesListReadsTheConfigurationDatabase();
    void deleteProfiles_data();
    void deleteProfiles();
    void displayName_data();
    void displayName();
    void reorderStoresTheOrderAndRefillsTheBox();
    void databaseErrorsAreShownAndTheListStaysOpen();
};

void TestSettings::serviceMenuCommandsOpenTheirWindows()
{
    Console console;
    TMainForm form;
    // The tests that open the profiles list register it with the form before connecting.
    ListForms::RegisterProfiliForm(form);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));

    QToolButton *service = nullptr;
    // Finds the service tool button by its text; if several buttons share that text, the last one
    // wins.
    for (QToolButton *button : form.findChildren<QToolButton *>()) {
        if (button->text() == QStringLiteral("Сервис"))
            service = button;
    }
    QVERIFY(service && service->menu());
    QStringList items;
    for (QAction *action : service->menu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(items, QStringList({ProfilesCaption, "-", "Настройки..."}));

    ModalScript script;
    QString title;
    // The step only records the title and rejects the dialog, so nothing is saved.
    script.then([&](QDialog &dialog) {
        title = dialog.windowTitle();
        return int(QDialog::Rejected);
    });
    // The last menu action opens the settings dialog; stepsLeft() of 0 below shows that it opened
    // modally and ran the step.
    service->menu()->actions().last()->trigger();
    QCOMPARE(title, QStringLiteral("Настройки"));
    QCOMPARE(script.stepsLeft(), 0);

    service->menu()->actions().first()->trigger();
    // The first action opens the profiles list as the only tab of pcMain.
    QCOMPARE(form.pcMain()->count(), 1);
    QCOMPARE(form.pcMain()->tabText(0), ProfilesCaption);
    QVERIFY(qobject_cast<TProfiliForm *>(form.pcMain()->widget(0)));
    // A second time the open tab is activated.
    service->menu()->actions().first()->trigger();
    QCOMPARE(form.pcMain()->count(), 1);
    // Neither command produced a message box.
    QVERIFY(script.messages().isEmpty());
}

void TestSettings::checkBoxesLoadAndSave_data()
{
    // Columns: the check box's object name, whether the value is program-wide or belongs to the
    // profile, its Params section and name, and the boolean stored before the dialog opens; after
    // one click and OK the opposite is expected.
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("global");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("stored");

    // Example: this row stores False for the profile under Jobs/GrantCreateSess, so the box shows
    // unchecked, the click checks it, and OK must store True.
    QTest::newRow("create session grant") << "cbGrantCreateSession" << false << "Jobs"
                                          << "GrantCreateSess" << false;
    QTest::newRow("execute grant") << "cbGrantExecDbmsJob" << false << "Jobs"
                                   << "GrantExecDbmsJob" << false;
    QTest::newRow("owner password") << "cbChangePassword" << false << "Jobs"
                                    << "ChangePass" << true;
    QTest::newRow("action log") << "cbJobsLogEnable" << false << "Jobs"
                                << "LogEnable" << true;
    QTest::newRow("tray") << "cbTray" << true << "Application"
                          << "Tray" << true;
    QTest::newRow("extended borders") << "cbExtendedBorders" << true << "Interface"
                                      << "ExtendedBorders" << true;
    QTest::newRow("minimizing") << "cbMinimizing" << true << "AnimEffects"
                                << "Minimizing" << true;
}

void TestSettings::checkBoxesLoadAndSave()
{
    QFETCH(QString, control);
    QFETCH(bool, global);
    QFETCH(QString, section);
    QFETCH(QString, name);
    QFETCH(bool, stored);

    Console console;
    // Booleans are stored as the text True or False.
    const QString storedText = stored ? QStringLiteral("True") : QStringLiteral("False");
    const QString flipped = stored ? QStringLiteral("False") : QStringLiteral("True");
    // A program-wide row is written straight into the file before connecting. The insert has no
    // column list, so it needs Params to have exactly these five columns in the order ProfilID,
    // Section, Name, Value, DataType.
    if (global)
        execConf(console, QStringLiteral("INSERT INTO Params VALUES (NULL, '%1', '%2', '%3',"
                                         " 'ftBoolean')")
                              .arg(section, name, storedText));
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // A profile value needs the profile, which exists only after connecting, so it is set through
    // conf() and written with SaveProfile.
    if (!global) {
        console.conf().SetValue(section, name, storedText);
        console.conf().SaveProfile();
    }

    ModalScript script;
    // Both start at the opposite of what is expected, so the checks fail if the step never runs.
    bool shown = !stored;
    bool applyAtStart = true;
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        QCheckBox *box = checkBox(preferences, control);
        shown = box->isChecked();
        applyAtStart = preferences.btnApply()->isEnabled();
        // The click flips the box and counts as an edit; OK then saves and closes, and the
        // dialog's result is passed back to the script.
        box->click();
        preferences.btnOk()->click();
        return preferences.result();
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    QCOMPARE(script.stepsLeft(), 0);
    QCOMPARE(shown, stored);
    // Apply starts disabled because loading the values is not an edit.
    QVERIFY(!applyAtStart);
    QVERIFY(script.messages().isEmpty());
    // OK wrote the new value at once, for the program as for the profile.
    QCOMPARE(storedValue(console, global, section, name), flipped);
    // A program-wide value must also reach the in-memory configuration and the main window's
    // window settings. The ternary chain maps the three program-wide names of the data rows to
    // their WindowSettings field, with any other name falling to Minimizing; for the tray row,
    // stored True, Tray must now be false.
    if (global) {
        QCOMPARE(Core::TQvConf::ToText(console.conf().GetGlobal(section, name)), flipped);
        const Core::WindowSettings window = form.TakeWindowSettings();
        const bool windowValue = name == QLatin1String("Tray")              ? window.Tray
                                 : name == QLatin1String("ExtendedBorders") ? window.ExtendedBorders
                                                                            : window.Minimizing;
        QCOMPARE(windowValue, !stored);
    }
}

void TestSettings::logFileNameLoadsSavesAndIsPicked()
{
    Console console;
    // The temporary folder and the picked file path in it are removed when the test ends.
    QTemporaryDir folder;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // Folder in which the default log name is expected to lie.
    const QString logs = QDir(console.dm().ProgramDir()).filePath(QStringLiteral("Logs"));
    const QString picked = folder.filePath(QStringLiteral("owner-actions.log"));

    ModalScript script;
    QString shown;
    bool editEnabled = true;
    QStringList filters;
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        shown = preferences.feJobsLogName()->text();
        // isEnabledTo(&preferences) reports whether the field would be enabled if the dialog were,
        // so the check holds for the field alone.
        editEnabled = preferences.feJobsLogName()->isEnabledTo(&preferences);
        // Turning logging on enables the file field. The browse button then opens a file dialog,
        // answered by the second queued step, and OK is clicked only after that.
        preferences.cbJobsLogEnable()->click();
        preferences.btnJobsLogName()->click();
        preferences.btnOk()->click();
        return preferences.result();
    });
    script.then([&](QDialog &dialog) {
        // The second step records the file dialog's filters and picks the path in the temporary
        // folder.
        auto &files = dynamic_cast<QFileDialog &>(dialog);
        filters = files.nameFilters();
        files.selectFile(picked);
        return int(QDialog::Accepted);
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    QCOMPARE(script.stepsLeft(), 0);
    // A profile that never stored one logs into the Logs folder beside the program.
    QCOMPARE(QFileInfo(shown).absolutePath(), logs);
    QVERIFY(!editEnabled);
    QCOMPARE(filters, QStringList({"Все файлы (*.*)", "Журнал (*.log)"}));
    // OK stores the picked path and the enabled flag for the profile.
    QCOMPARE(console.storedProfileValue("SYSTEM@T1", "Jobs", "LogName"), picked);
    QCOMPARE(console.storedProfileValue("SYSTEM@T1", "Jobs", "LogEnable"), QStringLiteral("True"));

    // Typed, it is kept as typed, up to 255 characters.
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        shown = preferences.feJobsLogName()->text();
        editEnabled = preferences.feJobsLogName()->isEnabledTo(&preferences);
        // 9 + 300 = 309 characters are typed; only the first 255 are expected to be stored.
        preferences.feJobsLogName()->setText(QStringLiteral("/var/log/") + QString(300, 'j'));
        preferences.btnOk()->click();
        return preferences.result();
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    // The first step showing the path picked before proves the earlier save is loaded back, and
    // the field is enabled now because LogEnable is stored True.
    QCOMPARE(shown, picked);
    QVERIFY(editEnabled);
    QCOMPARE(console.storedProfileValue("SYSTEM@T1", "Jobs", "LogName"),
             (QStringLiteral("/var/log/") + QString(300, 'j')).left(255));
}

// The call timeout belongs to the profile: off until set, the open connection takes it at once
// and every later connection of the profile with it.
void TestSettings::callTimeoutIsTheProfilesAndReachesTheConnection()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // 0 means no timeout on the connection before any value is stored.
    QCOMPARE(console.dm().ucMain()->callTimeout(), 0);

    ModalScript script;
    QString shown;
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        // While the value is unset, the box shows a word instead of a number.
        shown = preferences.seCallTimeout()->text();
        preferences.seCallTimeout()->setValue(30);
        preferences.btnOk()->click();
        return preferences.result();
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    QCOMPARE(script.stepsLeft(), 0);
    QCOMPARE(shown, QStringLiteral("нет"));
    QCOMPARE(console.storedProfileValue("SYSTEM@T1", "Connect", "CallTimeout"),
             QStringLiteral("30"));
    // The open connection takes the new timeout at once, without reconnecting.
    QCOMPARE(console.dm().ucMain()->callTimeout(), 30);

    // Connecting again reads the stored value back into the new connection.
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QCOMPARE(console.dm().ucMain()->callTimeout(), 30);
}

void TestSettings::onlyEditsEnableApplyAndCancelStoresNothing()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // A snapshot of all Params rows before any edit.
    const QStringList paramsBefore = console.confRows(QStringLiteral("SELECT * FROM Params"));

    ModalScript script;
    QStringList states;
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        states << QString::number(preferences.btnApply()->isEnabled());
        // Index 0 is the "none" entry, so index 2 picks a real start form, stored as a nonzero
        // number.
        preferences.cmbStartForm()->setCurrentIndex(2);
        states << QString::number(preferences.btnApply()->isEnabled());
        // Applying disables it again until the next edit.
        preferences.btnApply()->click();
        states << QString::number(preferences.btnApply()->isEnabled());
        preferences.cbTray()->click();
        states << QString::number(preferences.btnApply()->isEnabled());
        preferences.btnCancel()->click();
        return preferences.result();
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    // The trace: disabled on load, enabled by the edit, disabled after Apply, enabled again by the
    // tray click.
    QCOMPARE(states, QStringList({"0", "1", "0", "1"}));
    // What was applied stays; the tray change after it was cancelled.
    QVERIFY(console.storedProfileValue("SYSTEM@T1", "Application", "StartForm") != "0");
    QVERIFY(storedGlobal(console, "Application", "Tray") != QStringLiteral("True"));
    // The cancelled tray change did not reach the window either.
    QVERIFY(!form.TakeWindowSettings().Tray);

    // Loading again enables nothing, and a cancelled dialog writes nothing.
    const QStringList paramsApplied = console.confRows(QStringLiteral("SELECT * FROM Params"));
    // Apply really changed rows, so the equality check below shows that the rejected dialog wrote
    // nothing.
    QVERIFY(paramsApplied != paramsBefore);
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        // Calling Load again inside the open dialog re-reads the stored values and must leave
        // Apply disabled.
        preferences.Load();
        states << QString::number(preferences.btnApply()->isEnabled());
        preferences.cbGrantCreateSession()->click();
        preferences.feJobsLogName()->setText(QStringLiteral("/tmp/other.log"));
        // The step edits two fields and then rejects the dialog without pressing any button.
        return int(QDialog::Rejected);
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    QCOMPARE(states.last(), QStringLiteral("0"));
    QCOMPARE(console.confRows(QStringLiteral("SELECT * FROM Params")), paramsApplied);
}

void TestSettings::startFormChoices_data()
{
    // Columns: the server release the console reports, the StartForm number stored before opening,
    // the caption expected to be selected, and the number stored after OK.
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("storedAfter");

    // On release 19 the stored number selects its entry, and OK keeps it.
    QTest::newRow("AWR snapshots on 19") << "19.0.0.0.0" << 30 << "Снимки AWR"
                                         << "30";
    // Not offered on release 9: none is selected, and applying stores none.
    QTest::newRow("AWR snapshots on 9.2") << "9.2.0.8.0" << 30 << "Нет"
                                          << "0";
    // A number matching no entry falls back to none, and OK then stores 0.
    QTest::newRow("a number no entry has") << "19.0.0.0.0" << 999 << "Нет"
                                           << "0";
    QTest::newRow("none") << "19.0.0.0.0" << 0 << "Нет"
                          << "0";
}

void TestSettings::startFormChoices()
{
    QFETCH(QString, release);
    QFETCH(int, stored);
    QFETCH(QString, selected);
    QFETCH(QString, storedAfter);

    // The console is built with the release to report for the connection.
    Console console(release);
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    console.conf().SetValue(QStringLiteral("Application"), QStringLiteral("StartForm"), stored);
    console.conf().SaveProfile();

    QStringList expected;
    // The expected list is the form's own StartForms() captions, sorted locale-aware, with the
    // "none" entry put first.
    for (const Core::StartForm &entry : form.StartForms())
        expected << entry.Caption;
    std::sort(expected.begin(), expected.end(),
              [](const QString &a, const QString &b) { return a.localeAwareCompare(b) < 0; });
    expected.prepend(QStringLiteral("Нет"));

    ModalScript script;
    QStringList items;
    QString shown;
    int shownNumber = -1;
    script.then([&](QDialog &dialog) {
        auto &preferences = dynamic_cast<TPreferencesForm &>(dialog);
        items = comboTexts(preferences.cmbStartForm());
        shown = preferences.cmbStartForm()->currentText();
        // Each entry carries its number as item data; none is 0.
        shownNumber = preferences.cmbStartForm()->currentData().toInt();
        // Any edit, undone, lets OK apply what is shown.
        preferences.cbTray()->click();
        preferences.cbTray()->click();
        preferences.btnOk()->click();
        return preferences.result();
    });
    form.Command(QStringLiteral("actPreferences"))->trigger();
    QCOMPARE(items, expected);
    QCOMPARE(shown, selected);
    QCOMPARE(shownNumber, storedAfter.toInt());
    // No row is the default, none.
    const QString storedNow = console.storedProfileValue("SYSTEM@T1", "Application", "StartForm");
    // An empty result means there is no row, which counts as 0.
    QCOMPARE(storedNow.isEmpty() ? QStringLiteral("0") : storedNow, storedAfter);
}

void TestSettings::profilesListReadsTheConfigurationDatabase()
{
    Console console;
    ModalScript script;
    TMainForm form;
    ListForms::RegisterProfiliForm(form);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // Two more profiles are added; only SCOTT@T1 is given an order index, 1, and the others keep
    // none.
    addProfile(console, QStringLiteral("SCOTT@T1"), QStringLiteral("Скотт"));
    addProfile(console, QStringLiteral("SYS@T1 AS SYSDBA"));
    execConf(console, QStringLiteral("UPDATE Profiles SET PIndex = 1 WHERE Name = 'SCOTT@T1'"));

    TProfiliForm *list = openProfiles(form);
    QVERIFY(list);
    QCOMPARE(list->windowTitle(), ProfilesCaption);
    QCOMPARE(list->FormKey(), QStringLiteral("Profili"));
    // The profile box's order: profiles never ordered first.
    QCOMPARE(listedNames(*list), QStringList({"SYSTEM@T1", "SYS@T1 AS SYSDBA", "SCOTT@T1"}));
    const ListForms::VSTModel &model = list->VST()->vstModel();
    const int scott = nodeNamed(*list, QStringLiteral("SCOTT@T1"));
    QCOMPARE(ListForms::VSTGetNodeValue(model, scott, "DisplayName").toString(),
             QStringLiteral("Скотт"));
    // The grid carries each profile's database ID as a hidden value.
    QVERIFY(ListForms::VSTGetNodeValue(model, scott, "ID").toLongLong() > 0);

    QStringList actions;
    for (QAction *action : list->pmActions()->actions())
        actions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Only the first five entries of the actions menu are fixed: rename, reorder, separator,
    // delete, separator.
    QCOMPARE(actions.mid(0, 5),
             QStringList({"Задать отображаемое имя...", "Изменить порядок в выпадающем списке...",
                          "-", "Удалить", "-"}));
    // The grid's own popup holds three actions, with rename first and delete last.
    QCOMPARE(list->pmGrid()->actions().size(), 3);
    QCOMPARE(list->pmGrid()->actions().first(), list->actZadOtobrImya());
    QCOMPARE(list->pmGrid()->actions().last(), list->actDelete());

    // Renaming takes one row, deleting any; ordering is always offered.
    list->VST()->clearSelection();
    QVERIFY(!list->actZadOtobrImya()->isEnabled());
    QVERIFY(!list->actDelete()->isEnabled());
    QVERIFY(list->actReorder()->isEnabled());
    selectProfiles(*list, {"SCOTT@T1"});
    QVERIFY(list->actZadOtobrImya()->isEnabled());
    QVERIFY(list->actDelete()->isEnabled());
    selectProfiles(*list, {"SCOTT@T1", "SYSTEM@T1"});
    QVERIFY(!list->actZadOtobrImya()->isEnabled());
    QVERIFY(list->actDelete()->isEnabled());

    // The list's column settings have their keys in the profile.
    list->actAutoFitColumns()->trigger();
    form.CloseActiveTab();
    QCOMPARE(Core::TQvConf::ToText(console.conf().GetValue("Profili", "AutoFitCols")),
             QStringLiteral("True"));
    QVERIFY(script.messages().isEmpty());
}

void TestSettings::deleteProfiles_data()
{
    // Columns: names to select, the answer given to the confirmation box, the question expected
    // first, the error messages after it, and the names left in Profiles in ID order.
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("errors");
    QTest::addColumn<QStringList>("left");

    // The IDs follow creation order: SYSTEM@T1 by connecting, then the two added profiles.
    const QStringList all = {"SYSTEM@T1", "SCOTT@T1", "HR@T1"};
    // One profile selected: the question names it in red, and only SCOTT@T1 is removed.
    QTest::newRow("one")
        << QStringList{"SCOTT@T1"} << int(Core::TDialogForm::ResultYes)
        << "Вы уверены, что хотите удалить профиль <font color=red>SCOTT@T1</font> ?"
        << QStringList() << QStringList({"SYSTEM@T1", "HR@T1"});
    // The active profile is refused with one error, while the others selected with it are still
    // deleted.
    QTest::newRow("the current one among others")
        << QStringList{"SCOTT@T1", "SYSTEM@T1", "HR@T1"} << int(Core::TDialogForm::ResultYes)
        << "Вы уверены, что хотите удалить выбранные профили?"
        << QStringList{"Нельзя удалять активный профиль"} << QStringList{"SYSTEM@T1"};
    // The active profile alone: the same error, and nothing is removed.
    QTest::newRow("the current one alone")
        << QStringList{"SYSTEM@T1"} << int(Core::TDialogForm::ResultYes)
        << "Вы уверены, что хотите удалить профиль <font color=red>SYSTEM@T1</font> ?"
        << QStringList{"Нельзя удалять активный профиль"} << all;
    // Answering no deletes nothing and shows no error.
    QTest::newRow("answered no") << QStringList{"SCOTT@T1", "HR@T1"}
                                 << int(Core::TDialogForm::ResultNo)
                                 << "Вы уверены, что хотите удалить выбранные профили?"
                                 << QStringList() << all;
}

void TestSettings::deleteProfiles()
{
    QFETCH(QStringList, selected);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, errors);
    QFETCH(QStringList, left);

    Console console;
    TMainForm form;
    ListForms::RegisterProfiliForm(form);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addProfile(console, QStringLiteral("SCOTT@T1"));
    addProfile(console, QStringLiteral("HR@T1"));
    // The box is filled after the inserts, so the checks at the end show that deletion refills it.
    form.FillProfileBox();
    TProfiliForm *list = openProfiles(form);
    QVERIFY(list);
    selectProfiles(*list, selected);

    ModalScript script;
    // Every message box shown during the delete gets this answer.
    script.setBoxAnswer(answer);
    list->actDelete()->trigger();
    QCOMPARE(script.messages().value(0), question);
    QCOMPARE(script.messages().mid(1), errors);

    QStringList expectedLeft = left;
    // Profiles is compared in ID order against the expected names.
    QCOMPARE(console.confRows("SELECT Name FROM Profiles ORDER BY ID"), expectedLeft);
    // A deleted profile's values go with it; the others keep theirs.
    QCOMPARE(console.confRows("SELECT COUNT(*) FROM Params p WHERE p.ProfilID IS NOT NULL AND"
                              " NOT EXISTS (SELECT 1 FROM Profiles f WHERE f.ID = p.ProfilID)"),
             QStringList{"0"});
    // Each remaining profile keeps at least one Params row: the UserName row from addProfile, or
    // the values written by connecting.
    for (const QString &name : left)
        QVERIFY2(!console
                      .confRows("SELECT p.Name FROM Params p JOIN Profiles f"
                                " ON f.ID = p.ProfilID WHERE f.Name = ?",
                                {name})
                      .isEmpty(),
                 qPrintable(name));
    // The grid and the box are compared sorted because only their contents matter here, not their
    // order.
    std::sort(expectedLeft.begin(), expectedLeft.end());
    QStringList listed = listedNames(*list);
    std::sort(listed.begin(), listed.end());
    QCOMPARE(listed, expectedLeft);
    QStringList boxed = profileBoxTexts(form);
    std::sort(boxed.begin(), boxed.end());
    QCOMPARE(boxed, expectedLeft);
    // The active profile stays selected in the box.
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SYSTEM@T1"));
}

void TestSettings::displayName_data()
{
    // Columns: profile to rename, text typed, text the input shows first, expected error, display
    // name stored afterwards (empty when refused), and the text of the status panel.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prefilled");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("status");

    // The typed spaces are trimmed. This is the current profile, so the status panel shows the new
    // name.
    QTest::newRow("current profile, trimmed") << "SYSTEM@T1"
                                              << "  Демо  "
                                              << "SYSTEM@T1"
                                              << ""
                                              << "Демо"
                                              << "Демо";
    QTest::newRow("another profile") << "HR@T1"
                                     << "Кадры"
                                     << "HR@T1"
                                     << ""
                                     << "Кадры"
                                     << "SYSTEM@T1";
    // Typing SCOTT's own display name in another case leaves the stored name as it was.
    QTest::newRow("same name in another case") << "SCOTT@T1"
                                               << "скотт"
                                               << "Скотт"
                                               << ""
                                               << "Скотт"
                                               << "SYSTEM@T1";
    // A display name held by SCOTT@T1 is refused with the error, and nothing is stored.
    QTest::newRow("another profile's display name") << "HR@T1"
                                                    << "Скотт"
                                                    << "HR@T1"
                                                    << "Данное имя присвоено другому профилю"
                                                    << ""
                                                    << "SYSTEM@T1";
    // Shown under that caption, choosing it in the box could reach either profile.
    QTest::newRow("another profile's name") << "HR@T1"
                                            << "SYSTEM@T1"
                                            << "HR@T1"
                                            << "Данное имя присвоено другому профилю"
                                            << ""
                                            << "SYSTEM@T1";
    // Typing the profile's own name stores it as its display name, replacing the old one.
    QTest::newRow("own name over a display name") << "SCOTT@T1"
                                                  << "SCOTT@T1"
                                                  << "Скотт"
                                                  << ""
                                                  << "SCOTT@T1"
                                                  << "SYSTEM@T1";
}

void TestSettings::displayName()
{
    QFETCH(QString, profile);
    QFETCH(QString, typed);
    QFETCH(QString, prefilled);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    QFETCH(QString, status);

    Console console;
    TMainForm form;
    ListForms::RegisterProfiliForm(form);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addProfile(console, QStringLiteral("SCOTT@T1"), QStringLiteral("Скотт"));
    addProfile(console, QStringLiteral("HR@T1"));
    form.FillProfileBox();
    TProfiliForm *list = openProfiles(form);
    QVERIFY(list);
    // Focusing the row makes it the profile the rename action works on.
    list->VST()->focusNode(nodeNamed(*list, profile));

    ModalScript script;
    QString shown;
    QString label;
    script.then([&](QDialog &dialog) {
        auto &input = dynamic_cast<ListForms::TInputValueForm &>(dialog);
        shown = input.eValue()->text();
        label = input.lValue()->text();
        input.eValue()->setText(typed);
        return int(QDialog::Accepted);
    });
    list->actZadOtobrImya()->trigger();
    QCOMPARE(shown, prefilled);
    QCOMPARE(label, QStringLiteral("Введите отображаемое имя профиля"));
    QCOMPARE(script.messages(), error.isEmpty() ? QStringList() : QStringList{error});

    const QStringList names = {"SYSTEM@T1", "SCOTT@T1", "HR@T1"};
    // Display names before the edit: SCOTT's from addProfile, and empty for the others.
    const QStringList before = {"", "Скотт", ""};
    QStringList expectedBox;
    for (int i = 0; i < names.size(); ++i) {
        // Only the renamed profile changes, and only when the row expects a value to be stored.
        const QString displayName = names[i] == profile && !stored.isEmpty() ? stored : before[i];
        QCOMPARE(console.confRows("SELECT IFNULL(DisplayName, '') FROM Profiles WHERE Name = ?",
                                  {names[i]}),
                 QStringList{displayName});
        // The box shows a display name where one is set and the profile name otherwise.
        expectedBox << (displayName.isEmpty() ? names[i] : displayName);
    }
    QCOMPARE(profileBoxTexts(form), expectedBox);
    // Status panel 2 shows the caption of the current profile, SYSTEM@T1.
    QCOMPARE(form.StatusPanel(2)->text(), status);
    const int node = nodeNamed(*list, profile);
    // The grid was refreshed with the new display name.
    QCOMPARE(ListForms::VSTGetNodeValue(list->VST()->vstModel(), node, "DisplayName").toString(),
             stored.isEmpty() ? before[names.indexOf(profile)] : stored);
}

void TestSettings::reorderStoresTheOrderAndRefillsTheBox()
{
    Console console;
    TMainForm form;
    ListForms::RegisterProfiliForm(form);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addProfile(console, QStringLiteral("SCOTT@T1"), QStringLiteral("Скотт"));
    addProfile(console, QStringLiteral("HR@T1"));
    form.FillProfileBox();
    TProfiliForm *list = openProfiles(form);
    QVERIFY(list);

    ModalScript script;
    QString caption;
    QStringList shownAtStart;
    script.then([&](QDialog &dialog) {
        auto &order = dynamic_cast<ListForms::TOrderForm &>(dialog);
        caption = order.windowTitle();
        ListForms::VSTGrid &grid = *order.VST();
        // Column 1 shows the display name where set, so SCOTT@T1 appears as its display name.
        for (int node : grid.vstModel().treeOrder())
            shownAtStart << ListForms::VSTGetCellText(grid.vstModel(), node, 1);
        // HR to the top.
        grid.focusNode(grid.vstModel().treeOrder().last());
        order.btnUp()->click();
        order.btnUp()->click();
        return int(QDialog::Accepted);
    });
    list->actReorder()->trigger();
    QCOMPARE(script.stepsLeft(), 0);
    QCOMPARE(caption, QStringLiteral("Порядок профилей в выпадающем списке"));
    QCOMPARE(shownAtStart, QStringList({"SYSTEM@T1", "Скотт", "HR@T1"}));
    // The new order is stored as PIndex 0, 1, 2.
    QCOMPARE(console.confRows("SELECT Name || '=' || PIndex FROM Profiles ORDER BY PIndex"),
             QStringList({"HR@T1=0", "SYSTEM@T1=1", "SCOTT@T1=2"}));
    // The box, the grid and a fresh connection form all follow the stored order.
    QCOMPARE(profileBoxTexts(form), QStringList({"HR@T1", "SYSTEM@T1", "Скотт"}));
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(listedNames(*list), QStringList({"HR@T1", "SYSTEM@T1", "SCOTT@T1"}));
    Core::TConnForm connForm(Core::TConnForm::Kind::Full);
    QVERIFY(connForm.FillProfiles());
    QCOMPARE(comboTexts(connForm.cmbProfile()), QStringList({"HR@T1", "SYSTEM@T1", "Скотт"}));

    // A profile created by connecting has no place yet: the next time the box is filled it
    // comes first.
    QVERIFY(console.connect(QStringLiteral("ADMIN_DBA"), QStringLiteral("admin_dba")));
    form.FillProfileBox();
    QCOMPARE(profileBoxTexts(form), QStringList({"ADMIN_DBA@T1", "HR@T1", "SYSTEM@T1", "Скотт"}));

    // Cancelled, the order stays.
    script.then([](QDialog &dialog) {
        auto &order = dynamic_cast<ListForms::TOrderForm &>(dialog);
        order.VST()->focusNode(order.VST()->vstModel().treeOrder().last());
        order.btnUp()->click();
        return int(QDialog::Rejected);
    });
    list->actReorder()->trigger();
    // Rejected, so the indexes stay as they were; SQLite sorts NULL first in ascending order, so
    // ADMIN_DBA@T1 heads the list.
    QCOMPARE(console.confRows("SELECT Name || '=' || IFNULL(PIndex, '-') FROM Profiles"
                              " ORDER BY PIndex"),
             QStringList({"ADMIN_DBA@T1=-", "HR@T1=0", "SYSTEM@T1=1", "SCOTT@T1=2"}));
}

void TestSettings::databaseErrorsAreShownAndTheListStaysOpen()
{
    Console console;
    TMainForm form;
    ListForms::RegisterProfiliForm(form);
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    addProfile(console, QStringLiteral("HR@T1"));
    TProfiliForm *list = openProfiles(form);
    QVERIFY(list);
    list->VST()->focusNode(nodeNamed(*list, QStringLiteral("HR@T1")));

    // Another program holds the configuration database.
    Local::SqliteDb other;
    // A second connection on the same file; BEGIN EXCLUSIVE blocks reads and writes from every
    // other connection until it ends.
    other.open(console.confPath());
    other.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    ModalScript script;
    script.then([](QDialog &dialog) {
        dynamic_cast<ListForms::TInputValueForm &>(dialog).eValue()->setText(
            QStringLiteral("Кадры"));
        return int(QDialog::Accepted);
    });
    list->actZadOtobrImya()->trigger();
    // The rename and the refresh after it each report the lock, in Russian first.
    QCOMPARE(script.messages().size(), 2);
    for (const QString &message : script.messages()) {
        QVERIFY2(message.startsWith(QStringLiteral("Локальная база данных занята другой программой: ")),
                 qPrintable(message));
        // Each message ends with the database's own error text, which contains "locked".
        QVERIFY2(message.contains(QStringLiteral("locked")), qPrintable(message));
    }
    QCOMPARE(form.pcMain()->currentWidget(), list);
    // The list stays open as the active tab, but the failed refresh left the grid empty.
    QCOMPARE(list->VST()->vstModel().nodeCount(), 0);

    // ROLLBACK ends the transaction and releases the lock without changing anything.
    other.exec(QStringLiteral("ROLLBACK"));
    QVERIFY(list->actRefreshExecute());
    QCOMPARE(listedNames(*list), QStringList({"SYSTEM@T1", "HR@T1"}));
    // The rename made while the file was locked was never stored.
    QCOMPARE(console.confRows("SELECT COUNT(*) FROM Profiles WHERE DisplayName = 'Кадры'"),
             QStringList{"0"});
}

// QTEST_MAIN supplies main(), creating the application and running every slot; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
