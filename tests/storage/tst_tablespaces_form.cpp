/*
 * Tests the tablespaces list form against a demo instance, driving it through its actions and the
 * dialogs those actions open. Each test builds a fresh StorageConsole, opens the list with
 * openList and selects rows by the TABLESPACE_NAME field. Modal dialogs are answered ahead of time
 * through ModalScript: either a fixed message-box answer or one callback per dialog, used in the
 * order the dialogs appear. Each test records console.logCount() just before triggering an action,
 * so statementsSince returns only the SQL that action sent. It then checks the instance itself
 * through value or query.
 */
#include "StorageFixtures.h"

#include "listforms/InputValueForm.h"
#include "storage/StorTSPropsForm.h"
#include "storage/StorageFileForm.h"
#include "storage/TSDropForm.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

using Storage::TStorTSForm;

namespace {

// Field that every test uses to find a row by its tablespace name, both in nodeWith lookups and in
// selectRows.
const QString Name = QStringLiteral("TABLESPACE_NAME");

// Runs the actTablespaces command and returns the form it opened as a TStorTSForm; tests that
// depend on it existing check it with QVERIFY.
TStorTSForm *openList(StorageConsole &console)
{
    return console.run<TStorTSForm>(QStringLiteral("actTablespaces"));
}

// Finds the grid row whose name field equals name and reads the foreground role at the given
// column. A row with no colour gives an invalid QVariant, which maps to a default, invalid QColor,
// so an uncoloured cell compares equal to the "none" value in colouring_data.
QColor colourAt(const ListForms::VSTGrid &grid, const QString &name, int column)
{
    const ListForms::VSTModel &model = grid.vstModel();
    const QModelIndex index =
        model.index(model.indexOfNode(nodeWith(grid, Name, name)).row(), column, {});
    const QVariant brush = model.data(index, Qt::ForegroundRole);
    return brush.isValid() ? brush.value<QBrush>().color() : QColor();
}

} // namespace

// The tablespaces list on a fresh demo instance: colours, the rules of its actions, the
// questions and statements of each action and what the instance shows afterwards.
class TestTablespacesForm : public QObject
{
    Q_OBJECT

private slots:
    void usageCountsAutoextension();
    void colouring_data();
    void colouring();
    void actionRules_data();
    void actionRules();
    void severalRowsAllowOnlyDrop();
    void actionsByRelease_data();
    void actionsByRelease();
    void confirmedActions_data();
    void confirmedActions();
    void answeringNoSendsNothing();
    void renameSendsTrimmedUpperName();
    void drop_data();
    void drop();
    void dropSeveralGoesOnAfterAFailure();
    void createFromTheList();
};

void TestTablespacesForm::usageCountsAutoextension()
{
    StorageConsole console;
    auto *form = openList(console);
    QVERIFY(form);
    const ListForms::VSTGrid &grid = *form->VST();
    // Column 4 is asserted to be USED_PERCENT because colouring reads the usage colour from column
    // 4 by position.
    QCOMPARE(grid.vstModel().column(4).FieldName, QStringLiteral("USED_PERCENT"));
    auto used = [&](const QString &name) {
        return ListForms::VSTGetNodeValue(grid.vstModel(), nodeWith(grid, Name, name),
                                          QStringLiteral("USED_PERCENT"))
            .toDouble();
    };
    // APP_DATA cannot grow and is nearly full; APP_INDEX holds as much in a file that may grow
    // to four times its size.
    QVERIFY(used(QStringLiteral("APP_DATA")) > 97);
    QVERIFY(used(QStringLiteral("APP_INDEX")) < 20);
    QVERIFY(used(QStringLiteral("SYSTEM")) < 5);
    // Resizing the full tablespace's file brings it under the mark.
    console.execute(QStringLiteral("ALTER DATABASE DATAFILE "
                                   "'/u01/app/oracle/oradata/DEMO/app_data01.dbf' RESIZE 4G"));
    // The list is not refreshed automatically after SQL sent directly through the console, so the
    // refresh is needed before reading the new percentage.
    form->actRefreshExecute();
    QVERIFY(used(QStringLiteral("APP_DATA")) < 70);
}

void TestTablespacesForm::colouring_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<double>("used");
    QTest::addColumn<QColor>("usageColour");
    QTest::addColumn<QColor>("nameColour");

    // A default QColor is invalid and stands for "no foreground set"; colourAt returns the same
    // for an uncoloured cell.
    const QColor none;
    const QColor red(0xFF, 0, 0);
    const QColor silver(0xC0, 0xC0, 0xC0);
    // The boundary is strict: exactly 97.0 stays uncoloured, while 97.01 turns red, whatever the
    // status.
    QTest::newRow("online at 97") << "ONLINE" << 97.0 << none << none;
    QTest::newRow("online just over 97") << "ONLINE" << 97.01 << red << none;
    QTest::newRow("read only over 97") << "READ ONLY" << 99.0 << red << none;
    // Offline greys both the name (column 0) and the usage cell. When usage is also over 97, the
    // usage cell shows red and the name stays silver.
    QTest::newRow("offline under 97") << "OFFLINE" << 50.0 << silver << silver;
    QTest::newRow("offline over 97: red wins in the usage cell")
        << "OFFLINE" << 98.0 << red << silver;
}

void TestTablespacesForm::colouring()
{
    QFETCH(QString, status);
    QFETCH(double, used);
    QFETCH(QColor, usageColour);
    QFETCH(QColor, nameColour);
    StorageConsole console;
    auto *form = openList(console);
    ListForms::VSTGrid &grid = *form->VST();
    // Edits the cached row data in place instead of changing the instance, so only the form's
    // colouring logic is exercised.
    ListForms::TVSTData &row = grid.vstModel().nodeData(nodeWith(grid, Name, "USERS"));
    ListForms::VSTSetDataValue(row, QStringLiteral("STATUS"), status);
    ListForms::VSTSetDataValue(row, QStringLiteral("USED_PERCENT"), used);
    QCOMPARE(colourAt(grid, "USERS", 4), usageColour);
    QCOMPARE(colourAt(grid, "USERS", 0), nameColour);
}

void TestTablespacesForm::actionRules_data()
{
    QTest::addColumn<QString>("tablespace");
    // The four characters follow the order of the loop in actionRules. For example, "0101" means
    // online disabled, offline enabled, shrink disabled and coalesce enabled.
    QTest::addColumn<QString>("enabled"); // online, offline, shrink, coalesce as 0/1

    QTest::newRow("permanent online") << "USERS"
                                      << "0101";
    QTest::newRow("permanent offline") << "STAGING"
                                       << "1001";
    QTest::newRow("read only") << "ARCHIVE"
                               << "0101";
    QTest::newRow("temporary") << "TEMP"
                               << "0010";
    QTest::newRow("undo") << "UNDOTBS1"
                          << "0100";
}

void TestTablespacesForm::actionRules()
{
    QFETCH(QString, tablespace);
    QFETCH(QString, enabled);
    StorageConsole console;
    auto *form = openList(console);
    selectRows(*form->VST(), Name, {tablespace});
    QString actual;
    // Builds a 0/1 string in the same order as the expected column, so one comparison covers all
    // four actions.
    for (QAction *action :
         {form->actOnline(), form->actOffline(), form->actShrink(), form->actCoalesce()})
        actual += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(actual, enabled);
    // Properties, rename and drop do not depend on the tablespace kind; every single-row case
    // enables them.
    QVERIFY(form->actProperties()->isEnabled());
    QVERIFY(form->actRename()->isEnabled());
    QVERIFY(form->actDrop()->isEnabled());
}

void TestTablespacesForm::severalRowsAllowOnlyDrop()
{
    StorageConsole console;
    auto *form = openList(console);
    selectRows(*form->VST(), Name, {"STAGING", "USERS"});
    // With two rows selected, every single-row action is disabled. Drop stays enabled, and so does
    // create, which needs no selection.
    for (QAction *action : {form->actOnline(), form->actOffline(), form->actShrink(),
                            form->actCoalesce(), form->actRename(), form->actProperties()})
        QVERIFY2(!action->isEnabled(), qPrintable(action->text()));
    QVERIFY(form->actDrop()->isEnabled());
    QVERIFY(form->actCreateTablespace()->isEnabled());
}

void TestTablespacesForm::actionsByRelease_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<bool>("rename");
    // Shrink is visible only on release 19. Rename is visible on 19 and 10.2 but not on 9.2.
    QTest::newRow("19") << "19.0.0.0.0" << true << true;
    QTest::newRow("10.2") << "10.2.0.4.0" << false << true;
    QTest::newRow("9.2") << "9.2.0.8.0" << false << false;
}

void TestTablespacesForm::actionsByRelease()
{
    QFETCH(QString, release);
    QFETCH(bool, shrink);
    QFETCH(bool, rename);
    // The release given to StorageConsole sets the server version the form sees, and the form uses
    // it to decide which actions are visible.
    StorageConsole console(release);
    auto *form = openList(console);
    QVERIFY(form);
    QCOMPARE(form->actShrink()->isVisible(), shrink);
    QCOMPARE(form->actRename()->isVisible(), rename);
    // Both menus show the same actions: they are the same objects.
    QVERIFY(form->pmGrid()->actions().contains(form->actShrink()));
    // The create action must be the first entry of the actions menu.
    QCOMPARE(form->pmActions()->actions().first(), form->actCreateTablespace());
}

void TestTablespacesForm::confirmedActions_data()
{
    QTest::addColumn<QString>("tablespace");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    // Check query for the offline, online and coalesce rows; coalesce must leave APP_DATA ONLINE.
    // The shrink row instead checks the temp file size against a fixed byte count.
    const QString status =
        QStringLiteral("SELECT status FROM dba_tablespaces WHERE tablespace_name = '%1'");
    QTest::newRow("offline")
        << "USERS"
        << "offline"
        << "Вы уверены, что хотите выключить табличное пространство <font color=red>USERS</font> ?"
        << "ALTER TABLESPACE USERS OFFLINE" << status.arg("USERS") << "OFFLINE";
    QTest::newRow("online")
        << "STAGING"
        << "online"
        << "Вы уверены, что хотите включить табличное пространство <font color=red>STAGING</font> ?"
        << "ALTER TABLESPACE STAGING ONLINE" << status.arg("STAGING") << "ONLINE";
    QTest::newRow("shrink")
        << "TEMP"
        << "shrink"
        << "Вы уверены, что хотите сжать табличное пространство <font color=red>TEMP</font> ?"
        << "ALTER TABLESPACE TEMP SHRINK SPACE"
        << "SELECT CASE WHEN bytes < 536870912 THEN 'smaller' END FROM dba_temp_files"
        << "smaller";
    QTest::newRow("coalesce")
        << "APP_DATA"
        << "coalesce"
        << "Вы уверены, что хотите объединить свободные экстенты в табличном пространстве "
           "<font color=red>APP_DATA</font> ?"
        << "ALTER TABLESPACE APP_DATA COALESCE" << status.arg("APP_DATA") << "ONLINE";
}

void TestTablespacesForm::confirmedActions()
{
    QFETCH(QString, tablespace);
    QFETCH(QString, action);
    QFETCH(QString, question);
    QFETCH(QString, statement);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    StorageConsole console;
    auto *form = openList(console);
    selectRows(*form->VST(), Name, {tablespace});
    // Maps the row's action name to its QAction; any name other than the first three falls through
    // to coalesce.
    QAction *a = action == "offline"  ? form->actOffline()
                 : action == "online" ? form->actOnline()
                 : action == "shrink" ? form->actShrink()
                                      : form->actCoalesce();
    ModalScript modal;
    // Every confirmation box is answered Yes, so the action proceeds to send its statement.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    // Taken just before the trigger so that statementsSince covers only what this action sends.
    const int before = console.logCount();
    a->trigger();
    // Exactly one confirmation is shown, and its text names the tablespace in red.
    QCOMPARE(modal.messages(), QStringList{question});
    QCOMPARE(console.statementsSince(before), QStringList{statement});
    QCOMPARE(console.value(check), expected);
}

void TestTablespacesForm::answeringNoSendsNothing()
{
    StorageConsole console;
    auto *form = openList(console);
    selectRows(*form->VST(), Name, {"USERS"});
    ModalScript modal;
    // Answering No must stop the action after its single question, before any SQL is sent.
    modal.setBoxAnswer(Core::TDialogForm::ResultNo);
    const int before = console.logCount();
    form->actOffline()->trigger();
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(console.statementsSince(before).isEmpty());
}

void TestTablespacesForm::renameSendsTrimmedUpperName()
{
    StorageConsole console;
    auto *form = openList(console);
    selectRows(*form->VST(), Name, {"EXAMPLE"});
    ModalScript modal;
    QString prompt;
    // The input dialog is captured as label text and edit text joined by '|', before the edit is
    // overwritten. This shows the edit is prefilled with the current name.
    modal.then([&](QDialog &dialog) {
        auto &input = static_cast<ListForms::TInputValueForm &>(dialog);
        prompt = input.lValue()->text() + QLatin1Char('|') + input.eValue()->text();
        // Leading and trailing blanks plus lower case test that the form trims and upper-cases the
        // name before building the statement.
        input.eValue()->setText(QStringLiteral("  samples "));
        return int(QDialog::Accepted);
    });
    const int before = console.logCount();
    form->actRename()->trigger();
    QCOMPARE(prompt, QStringLiteral("Введите новое имя табл. пространства:|EXAMPLE"));
    QCOMPARE(console.statementsSince(before),
             QStringList{"ALTER TABLESPACE EXAMPLE RENAME TO SAMPLES"});
    // After the rename the focused row carries the new name, and the instance still has one data
    // file under it.
    QCOMPARE(form->FocusedValue(Name), QStringLiteral("SAMPLES"));
    QCOMPARE(console.value("SELECT count(*) FROM dba_data_files WHERE tablespace_name = "
                           "'SAMPLES'"),
             QStringLiteral("1"));
}

void TestTablespacesForm::drop_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("statement");
    // Counts how many of T1's two files still exist after the drop, as a string to match the data
    // column.
    QTest::addColumn<QString>("filesLeft"); // files of the dropped tablespace left on disk

    const QString r19 = QStringLiteral("19.0.0.0.0");
    const QString r92 = QStringLiteral("9.2.0.8.0");
    // Without AND DATAFILES the files stay on the server's disk.
    QTest::newRow("bare") << r19 << QStringList() << "DROP TABLESPACE T1"
                          << "2";
    QTest::newRow("contents") << r19 << QStringList{"contents"}
                              << "DROP TABLESPACE T1 INCLUDING CONTENTS"
                              << "2";
    QTest::newRow("contents and files") << r19 << QStringList{"contents", "files"}
                                        << "DROP TABLESPACE T1 INCLUDING CONTENTS AND DATAFILES"
                                        << "0";
    QTest::newRow("contents, keep files, constraints")
        << r19 << QStringList{"contents", "files", "keep", "constraints"}
        << "DROP TABLESPACE T1 INCLUDING CONTENTS KEEP DATAFILES CASCADE CONSTRAINTS"
        << "2";
    // Contents is clicked a second time, unchecking it; the statement falls back to the bare form
    // even though files and constraints had been checked.
    QTest::newRow("unchecking contents forgets the rest")
        << r19 << QStringList{"contents", "files", "constraints", "contents"}
        << "DROP TABLESPACE T1"
        << "2";
    // On 9.2 the keep radio stays disabled, so its click is skipped by the isEnabled check in drop
    // and the files are dropped.
    QTest::newRow("9.2 has no KEEP") << r92 << QStringList{"contents", "files", "keep"}
                                     << "DROP TABLESPACE T1 INCLUDING CONTENTS AND DATAFILES"
                                     << "0";
}

void TestTablespacesForm::drop()
{
    QFETCH(QString, release);
    QFETCH(QStringList, clicks);
    QFETCH(QString, statement);
    QFETCH(QString, filesLeft);
    StorageConsole console(release);
    // T1 is created with two 10M files so that the count of leftover files can be 0 or 2.
    console.execute("CREATE TABLESPACE T1 DATAFILE 't1a.dbf' SIZE 10M, 't1b.dbf' SIZE 10M");
    auto *form = openList(console);
    selectRows(*form->VST(), Name, {"T1"});
    ModalScript modal;
    QString caption;
    QStringList startState;
    modal.then([&](QDialog &dialog) {
        auto &drop = static_cast<Storage::TTSDropForm &>(dialog);
        caption = drop.windowTitle();
        // Records each button as two digits, checked then enabled, in the order contents, files,
        // drop files, keep files, constraints. For example, "10" means checked but disabled.
        for (QAbstractButton *box : {static_cast<QAbstractButton *>(drop.chkContents()),
                                     static_cast<QAbstractButton *>(drop.chkFiles()),
                                     static_cast<QAbstractButton *>(drop.rbDropFiles()),
                                     static_cast<QAbstractButton *>(drop.rbKeepFiles()),
                                     static_cast<QAbstractButton *>(drop.chkConstraints())})
            startState << QStringLiteral("%1%2").arg(box->isChecked()).arg(box->isEnabled());
        // Clicks that land on a disabled button are ignored rather than forced, mirroring what a
        // user could do.
        for (const QString &click : std::as_const(clicks)) {
            QAbstractButton *box =
                click == "contents" ? static_cast<QAbstractButton *>(drop.chkContents())
                : click == "files"  ? drop.chkFiles()
                : click == "keep"   ? static_cast<QAbstractButton *>(drop.rbKeepFiles())
                                    : drop.chkConstraints();
            if (box->isEnabled())
                box->click();
        }
        return clickIn(dialog, drop.btnDrop());
    });
    const int before = console.logCount();
    form->actDrop()->trigger();
    QCOMPARE(caption, QStringLiteral("Удалить табличное пространство T1"));
    // Only the contents box is offered at first; dropping the files is the default.
    QCOMPARE(startState, QStringList({"01", "00", "10", "00", "00"}));
    QCOMPARE(console.statementsSince(before), QStringList{statement});
    QCOMPARE(console.value("SELECT count(*) FROM dba_tablespaces WHERE tablespace_name = 'T1'"),
             QStringLiteral("0"));
    // nodeWith returns -1 when the row is gone, so the list drops T1 without a separate refresh.
    QCOMPARE(nodeWith(*form->VST(), Name, "T1"), -1);
    // What is left on disk needs REUSE to be made again.
    int left = 0;
    // Tries to create a new tablespace on each old file name without REUSE. Oracle error 1119
    // means the file still exists, and each such failure counts as one leftover file; a success
    // means the file was gone.
    for (const char *file : {"t1a.dbf", "t1b.dbf"}) {
        try {
            // left(3) gives "t1a" and "t1b", so the two probe tablespaces get distinct names.
            console.execute(QStringLiteral("CREATE TABLESPACE X_%1 DATAFILE '%2' SIZE 10M")
                                .arg(QLatin1String(file).left(3), QLatin1String(file)));
        } catch (const Oracle::OracleError &e) {
            QCOMPARE(e.code(), 1119);
            ++left;
        }
    }
    QCOMPARE(QString::number(left), filesLeft);
}

void TestTablespacesForm::dropSeveralGoesOnAfterAFailure()
{
    StorageConsole console;
    console.execute("CREATE TABLESPACE T1 DATAFILE 't1.dbf' SIZE 10M");
    auto *form = openList(console);
    // APP_DATA is not empty: its statement fails and T1 is dropped all the same.
    selectRows(*form->VST(), Name, {"T1", "APP_DATA"});
    ModalScript modal;
    QString caption;
    modal.then([&](QDialog &dialog) {
        caption = dialog.windowTitle();
        return clickIn(dialog, static_cast<Storage::TTSDropForm &>(dialog).btnDrop());
    });
    const int before = console.logCount();
    form->actDrop()->trigger();
    // Several selected rows give a plural caption instead of naming one tablespace.
    QCOMPARE(caption, QStringLiteral("Удалить выбанные табличные пространства"));
    // Both statements are sent even though the first fails, which shows the loop continues after
    // an error. The order is the form's own, not the order passed to selectRows.
    QCOMPARE(console.statementsSince(before),
             QStringList({"DROP TABLESPACE APP_DATA", "DROP TABLESPACE T1"}));
    // The failure surfaces as exactly one message carrying the server error, and the rows follow
    // the outcome of each statement: T1 is removed and APP_DATA stays.
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(modal.messages().first().contains(QStringLiteral("ORA-01549")));
    QCOMPARE(nodeWith(*form->VST(), Name, "T1"), -1);
    QVERIFY(nodeWith(*form->VST(), Name, "APP_DATA") >= 0);
}

void TestTablespacesForm::createFromTheList()
{
    StorageConsole console;
    auto *form = openList(console);
    ModalScript modal;
    QString proposed;
    // The create dialog adds two files through the file dialog, then creates.
    modal.then([&](QDialog &dialog) {
        auto &props = static_cast<Storage::TStorTSPropsForm &>(dialog);
        proposed = props.eTSName()->text();
        props.eTSName()->setText(QStringLiteral("SALES_DATA"));
        // The add-file action is used from the files page, so the page is switched before
        // triggering it.
        props.pcMain()->setCurrentIndex(Storage::TStorTSPropsForm::pgFiles);
        props.actAddFile()->trigger();
        props.actAddFile()->trigger();
        return clickIn(dialog, props.btnOK());
    });
    modal.then([](QDialog &dialog) {
        // The first file keeps its proposed name, which the statement shows as SALES_DATA01.DBF,
        // derived from the new tablespace name. Only the size is set, with combo index 2 giving
        // the M unit in the statement.
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        file.seSize()->setValue(20);
        file.cmbSizeDim()->setCurrentIndex(2);
        return clickIn(dialog, file.btnOK());
    });
    modal.then([](QDialog &dialog) {
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        file.eFileName()->setText(QStringLiteral("sales02.dbf"));
        file.seSize()->setValue(10);
        file.cmbSizeDim()->setCurrentIndex(2);
        // Autoextend on the second file adds AUTOEXTEND ON to its part of the statement only.
        file.cbAutoextend()->setChecked(true);
        return clickIn(dialog, file.btnOK());
    });
    const int before = console.logCount();
    form->actCreateTablespace()->trigger();
    // TBS is the name the create dialog proposes before it is edited.
    QCOMPARE(proposed, QStringLiteral("TBS"));
    // Zero steps left proves that all three dialogs opened; an unused callback would mean a file
    // dialog never appeared.
    QCOMPARE(modal.stepsLeft(), 0);
    QCOMPARE(modal.messages(), QStringList{"Табличное пространство SALES_DATA создано успешно"});
    QCOMPARE(console.statementsSince(before),
             QStringList{"CREATE TABLESPACE SALES_DATA DATAFILE 'SALES_DATA01.DBF' SIZE 20M, "
                         "'sales02.dbf' SIZE 10M AUTOEXTEND ON"});
    QCOMPARE(form->FocusedValue(Name), QStringLiteral("SALES_DATA"));
    // Relative file names end up under this directory. 20M is 20 * 1048576 = 20971520 bytes and
    // 10M is 10485760.
    const QString dbs = QStringLiteral("/u01/app/oracle/product/19.0.0/dbhome_1/dbs/");
    QCOMPARE(console.query("SELECT file_name || ' ' || bytes || ' ' || autoextensible FROM "
                           "dba_data_files WHERE tablespace_name = 'SALES_DATA' ORDER BY "
                           "file_id"),
             QStringList({dbs + "SALES_DATA01.DBF 20971520 NO", dbs + "sales02.dbf 10485760 YES"}));
}

QTEST_MAIN(TestTablespacesForm)
#include "tst_tablespaces_form.moc"
