/*
 * Drives the data files list form and the file dialogs against a fresh demo instance held by a
 * StorageConsole. Most tests open the list through the console's action opener and select rows by
 * FILE_NAME. They then trigger a form action while a ModalScript answers message boxes or fills
 * the dialog it is handed. Finally they compare the questions shown, the statements logged after a
 * count taken just before the trigger, and what the instance reports afterwards. Taking the log
 * count before the trigger matters, because `statementsSince` then yields only that action's
 * statements, with error lines dropped.
 */
#include "StorageFixtures.h"

#include "storage/StorDataFilesForm.h"
#include "storage/StorFilePropsForm.h"
#include "storage/StorageFileForm.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

using Storage::TStorDataFilesForm;
using Storage::TStorFilePropsForm;

namespace {

// The demo instance's data folder; the grid holds full paths, so tests append base file names to
// it.
const QString oradata = QStringLiteral("/u01/app/oracle/oradata/DEMO/");
const QString FileName = QStringLiteral("FILE_NAME");

// Opens the list through the registered action name; `usageColour` checks the pointer before using
// it.
TStorDataFilesForm *openList(StorageConsole &console)
{
    return console.run<TStorDataFilesForm>(QStringLiteral("actDatafiles"));
}

// Looks up a file's v$datafile status by full path, spliced into the literal unescaped, so the
// base name must hold no single quote.
QString fileState(StorageConsole &console, const QString &file)
{
    return console.value("SELECT status FROM v$datafile WHERE name = '" + oradata + file + "'");
}

} // namespace

// The data files list and the file properties dialog on a fresh demo instance: rules,
// questions, statements and what the instance shows afterwards.
class TestDataFilesForm : public QObject
{
    Q_OBJECT

private slots:
    void usageColour_data();
    void usageColour();
    void actionRules_data();
    void actionRules();
    void statements_data();
    void statements();
    void offlineRecoverOnline();
    void dropOnAnOldRelease();
    void addFileThroughTheDialog();
    void addFileLikeTheSelectedOne();
    void propertiesResizeAndAutoextend();
    void propertiesOfAnOfflineFile();
    void undoFilesGetNoAutoextend();
};

// The expected colouring is red from 97 inclusive through 100 inclusive; 96.99 and 100.5 both fall
// outside.
void TestDataFilesForm::usageColour_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<bool>("red");
    QTest::newRow("96.99") << 96.99 << false;
    QTest::newRow("97") << 97.0 << true;
    QTest::newRow("100") << 100.0 << true;
    QTest::newRow("100.5") << 100.5 << false;
}

void TestDataFilesForm::usageColour()
{
    QFETCH(double, used);
    QFETCH(bool, red);
    StorageConsole console;
    auto *form = openList(console);
    QVERIFY(form);
    ListForms::VSTGrid &grid = *form->VST();
    // Column indexes are pinned here because the brush below is read by index 5 rather than by
    // field name.
    QCOMPARE(grid.vstModel().column(5).FieldName, QStringLiteral("USED_PERCENT"));
    QCOMPARE(grid.vstModel().column(1).FieldName, FileName);
    const int node = nodeWith(grid, FileName, oradata + "users01.dbf");
    // The node's stored value is overwritten directly, so the colour comes from the model's
    // foreground rule for that value, not from the instance.
    ListForms::VSTSetDataValue(grid.vstModel().nodeData(node), QStringLiteral("USED_PERCENT"),
                               used);
    const QVariant brush = grid.vstModel().data(
        grid.vstModel().index(grid.vstModel().indexOfNode(node).row(), 5, {}), Qt::ForegroundRole);
    // An invalid variant counts as not red, and only pure 0xFF,0,0 counts as red.
    QCOMPARE(brush.isValid() && brush.value<QBrush>().color() == QColor(0xFF, 0, 0), red);
}

void TestDataFilesForm::actionRules_data()
{
    QTest::addColumn<QStringList>("files");
    // add as, online, offline, offline for drop, recover, drop, properties
    QTest::addColumn<QString>("enabled");
    // One character per action, in the order of the comment above: users01 gives add-as on, online
    // off, offline on, offline for drop on, recover off, drop on and properties on.
    QTest::newRow("online data file") << QStringList{"users01.dbf"} << "1011011";
    QTest::newRow("offline data file") << QStringList{"staging01.dbf"} << "1100011";
    QTest::newRow("system file") << QStringList{"system01.dbf"} << "1100011";
    QTest::newRow("temp file") << QStringList{"temp01.dbf"} << "1010011";
    // With two rows selected, add-as, recover and properties are off, while online, offline,
    // offline for drop and drop stay on.
    QTest::newRow("several rows, whatever their status")
        << QStringList{"users01.dbf", "staging01.dbf"} << "0111010";
}

void TestDataFilesForm::actionRules()
{
    QFETCH(QStringList, files);
    QFETCH(QString, enabled);
    StorageConsole console;
    auto *form = openList(console);
    QStringList names;
    for (const QString &file : std::as_const(files))
        names << oradata + file;
    selectRows(*form->VST(), FileName, names);
    QString actual;
    // The initializer list fixes the order so each character lines up with the expected string.
    for (QAction *action :
         {form->actAddNewFileAs(), form->actOnline(), form->actOffline(), form->actOfflineForDrop(),
          form->actRecover(), form->actDropFile(), form->actProperties()})
        actual += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(actual, enabled);
    // Adding a new file is expected to be enabled whatever the selection.
    QVERIFY(form->actAddFile()->isEnabled());
}

// Each row gives SQL to run before opening the list (or empty), the rows to select, the action
// name, the first message expected, the statements in log order, and a check query with its single
// expected value.
void TestDataFilesForm::statements_data()
{
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    const QString temp01 = oradata + "temp01.dbf";
    // Offline for drop looks at the focused row; a temp file among the rows goes plainly.
    QTest::newRow("temp file offline for drop is a plain offline")
        << "" << QStringList{oradata + "users01.dbf", temp01} << "offlineForDrop"
        << "Вы уверены, что хотите выключить выбранные файлы?"
        << QStringList{"ALTER DATABASE TEMPFILE '" + temp01 + "' OFFLINE",
                       "ALTER DATABASE DATAFILE '" + oradata + "users01.dbf' OFFLINE FOR DROP"}
        << "SELECT status FROM v$tempfile"
        << "OFFLINE";
    // With one row, the question names the file in red; a temp file is dropped through its
    // tablespace, and one temp file, temp01, remains.
    QTest::newRow("drop a temp file")
        << "ALTER TABLESPACE TEMP ADD TEMPFILE '/u02/temp02.dbf' SIZE 10M"
        << QStringList{"/u02/temp02.dbf"} << "drop"
        << "Вы уверены, что хотите удалить файл <font color=red>/u02/temp02.dbf</font> ?"
        << QStringList{"ALTER TABLESPACE TEMP DROP TEMPFILE '/u02/temp02.dbf'"}
        << "SELECT count(*) FROM dba_temp_files"
        << "1";
    // The logged order is users01 first, though users02 was selected first. The users01 statement
    // fails, and its error line is filtered out by `statementsSince`. The users02 drop succeeds,
    // leaving one USERS file.
    QTest::newRow("drop two data files, the first fails")
        << "ALTER TABLESPACE USERS ADD DATAFILE '/u02/users02.dbf' SIZE 10M"
        << QStringList{"/u02/users02.dbf", oradata + "users01.dbf"} << "drop"
        << "Вы уверены, что хотите удалить выбранные файлы?"
        << QStringList{"ALTER TABLESPACE USERS DROP DATAFILE '" + oradata + "users01.dbf'",
                       "ALTER TABLESPACE USERS DROP DATAFILE '/u02/users02.dbf'"}
        << "SELECT count(*) FROM dba_data_files WHERE tablespace_name = 'USERS'"
        << "1";
    // A temp file comes back online through ALTER DATABASE TEMPFILE, not through its tablespace.
    QTest::newRow("bring an offline temp file online")
        << "ALTER DATABASE TEMPFILE '" + temp01 + "' OFFLINE" << QStringList{temp01} << "online"
        << "Вы уверены, что хотите включить файл <font color=red>" + temp01 + "</font> ?"
        << QStringList{"ALTER DATABASE TEMPFILE '" + temp01 + "' ONLINE"}
        << "SELECT status FROM v$tempfile"
        << "ONLINE";
    // The question shows the name raw, while the statement doubles its quote inside the literal.
    QTest::newRow("a name with a quote stays one literal")
        << "ALTER TABLESPACE USERS ADD DATAFILE '/u02/o''hara.dbf' SIZE 10M"
        << QStringList{"/u02/o'hara.dbf"} << "drop"
        << "Вы уверены, что хотите удалить файл <font color=red>/u02/o'hara.dbf</font> ?"
        << QStringList{"ALTER TABLESPACE USERS DROP DATAFILE '/u02/o''hara.dbf'"}
        << "SELECT count(*) FROM dba_data_files WHERE tablespace_name = 'USERS'"
        << "1";
}

// Maps the action column: "drop" and "online" pick their actions, and any other value picks
// offline for drop.
void TestDataFilesForm::statements()
{
    QFETCH(QString, prepare);
    QFETCH(QStringList, files);
    QFETCH(QString, action);
    QFETCH(QString, question);
    QFETCH(QStringList, statements);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    StorageConsole console;
    if (!prepare.isEmpty())
        console.execute(prepare);
    auto *form = openList(console);
    selectRows(*form->VST(), FileName, files);
    QAction *a = action == "drop"     ? form->actDropFile()
                 : action == "online" ? form->actOnline()
                                      : form->actOfflineForDrop();
    // A disabled QAction ignores `trigger`, so this check keeps the row from passing with nothing
    // executed.
    QVERIFY(a->isEnabled());
    ModalScript modal;
    // Every message box is answered Yes, including the confirmation question.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    a->trigger();
    // Only the first message, the question, is compared; later error messages are not.
    QCOMPARE(modal.messages().first(), question);
    QCOMPARE(console.statementsSince(before), statements);
    QCOMPARE(console.value(check), expected);
}

void TestDataFilesForm::offlineRecoverOnline()
{
    StorageConsole console;
    auto *form = openList(console);
    const QString users01 = oradata + "users01.dbf";
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    // The count is taken once, so the final comparison covers all four actions, including the one
    // that fails.
    const int before = console.logCount();
    // Without archived logs only "for drop" takes a data file offline.
    selectRows(*form->VST(), FileName, {users01});
    form->actOffline()->trigger();
    // The plain offline is refused with ORA-01145 and shown as the last message, yet its statement
    // is still logged.
    QVERIFY(modal.messages().last().contains(QStringLiteral("ORA-01145")));
    selectRows(*form->VST(), FileName, {users01});
    form->actOfflineForDrop()->trigger();
    // Offline for drop leaves the file in RECOVER status, which is what enables the Recover action
    // below.
    QCOMPARE(fileState(console, "users01.dbf"), QStringLiteral("RECOVER"));
    selectRows(*form->VST(), FileName, {users01});
    QVERIFY(form->actRecover()->isEnabled());
    form->actRecover()->trigger();
    // Recovery moves the file from RECOVER to OFFLINE, and Online then returns it to ONLINE.
    QCOMPARE(fileState(console, "users01.dbf"), QStringLiteral("OFFLINE"));
    selectRows(*form->VST(), FileName, {users01});
    form->actOnline()->trigger();
    QCOMPARE(fileState(console, "users01.dbf"), QStringLiteral("ONLINE"));
    QCOMPARE(console.statementsSince(before),
             QStringList({"ALTER DATABASE DATAFILE '" + users01 + "' OFFLINE",
                          "ALTER DATABASE DATAFILE '" + users01 + "' OFFLINE FOR DROP",
                          "ALTER DATABASE RECOVER DATAFILE '" + users01 + "'",
                          "ALTER DATABASE DATAFILE '" + users01 + "' ONLINE"}));
}

// On the 9.2 release a data file cannot be dropped, but a temp file can, using the older ALTER
// DATABASE TEMPFILE ... DROP INCLUDING DATAFILES form.
void TestDataFilesForm::dropOnAnOldRelease()
{
    StorageConsole console(QStringLiteral("9.2.0.8.0"));
    console.execute("ALTER TABLESPACE TEMP ADD TEMPFILE '/u02/temp02.dbf' SIZE 10M");
    auto *form = openList(console);
    selectRows(*form->VST(), FileName, {oradata + "users01.dbf"});
    QVERIFY(!form->actDropFile()->isEnabled());
    selectRows(*form->VST(), FileName, {"/u02/temp02.dbf"});
    QVERIFY(form->actDropFile()->isEnabled());
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actDropFile()->trigger();
    QCOMPARE(console.statementsSince(before),
             QStringList{"ALTER DATABASE TEMPFILE '/u02/temp02.dbf' DROP INCLUDING DATAFILES"});
    // One temp file, the original temp01, remains after the drop.
    QCOMPARE(console.value("SELECT count(*) FROM dba_temp_files"), QStringLiteral("1"));
}

void TestDataFilesForm::addFileThroughTheDialog()
{
    StorageConsole console;
    auto *form = openList(console);
    ModalScript modal;
    QString proposed;
    // The dialog handed to the script is cast to the properties form; the lambda records its
    // starting state, fills it in, and returns the result of clicking OK.
    modal.then([&](QDialog &dialog) {
        auto &props = static_cast<TStorFilePropsForm &>(dialog);
        proposed = props.eFileName()->text() + QLatin1Char('|') + props.windowTitle() +
                   QLatin1Char('|') + props.btnOK()->text() +
                   (props.btnOK()->isEnabled() ? "|enabled" : "|disabled");
        props.cmbTablespace()->setCurrentIndex(props.cmbTablespace()->findText("EXAMPLE"));
        props.dseSize()->setValue(50);
        // Unit index 2 yields the M suffix seen in the expected statement.
        props.cmbSizeDim()->setCurrentIndex(2);
        props.cbAutoextend()->setChecked(true);
        return clickIn(dialog, props.btnOK());
    });
    const int before = console.logCount();
    form->actAddFile()->trigger();
    // A new file starts as TBS01.DBF under the title "Новый файл", with OK labelled Создать and
    // disabled until a tablespace is chosen.
    QCOMPARE(proposed, QStringLiteral("TBS01.DBF|Новый файл|Создать|disabled"));
    // The name the administrator did not touch follows the chosen tablespace.
    QCOMPARE(console.statementsSince(before),
             QStringList{"ALTER TABLESPACE EXAMPLE ADD DATAFILE 'EXAMPLE01.DBF' SIZE 50M "
                         "AUTOEXTEND ON"});
    // The only message is the success notice; no confirmation question is asked for adding.
    QCOMPARE(modal.messages(), QStringList{"Файл EXAMPLE01.DBF создан успешно"});
    // The unqualified name resolves into the server's dbs folder, and the new row becomes the
    // focused one.
    QVERIFY(form->FocusedValue(FileName).endsWith(QStringLiteral("/dbs/EXAMPLE01.DBF")));
    QCOMPARE(form->FocusedValue(QStringLiteral("TABLESPACE_NAME")), QStringLiteral("EXAMPLE"));
}

void TestDataFilesForm::addFileLikeTheSelectedOne()
{
    StorageConsole console;
    auto *form = openList(console);
    selectRows(*form->VST(), FileName, {oradata + "app_index01.dbf"});
    ModalScript modal;
    QString shown;
    modal.then([&](QDialog &dialog) {
        // Add-as opens a TStorageFileForm prefilled from the selected app_index01 row.
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        shown = file.eFileName()->text() + QLatin1Char('|') + file.seSize()->text() +
                QLatin1Char('|') + file.cmbSizeDim()->currentText() + QLatin1Char('|') +
                (file.cbAutoextend()->isChecked() ? "auto" : "fixed") + QLatin1Char('|') +
                (file.cmbTBS()->isEnabled() ? "chooser" : "fixed");
        file.cmbTBS()->setCurrentIndex(file.cmbTBS()->findText("APP_INDEX"));
        file.eFileName()->setText(oradata + "app_index02.dbf");
        // Checking Offline makes the dialog issue a second statement taking the new file offline.
        file.cbOffline()->setChecked(true);
        return clickIn(dialog, file.btnOK());
    });
    const int before = console.logCount();
    form->actAddNewFileAs()->trigger();
    // 1 GB is not over 1024 MB: it shows in megabytes.
    QCOMPARE(shown, oradata + "app_index01.dbf|1024|Мбайт|auto|chooser");
    // The file is added; taking it offline needs archived logs, which this database lacks.
    QCOMPARE(console.statementsSince(before),
             QStringList({"ALTER TABLESPACE APP_INDEX ADD DATAFILE '" + oradata +
                              "app_index02.dbf' SIZE 1024M AUTOEXTEND ON",
                          "ALTER DATABASE DATAFILE '" + oradata + "app_index02.dbf' OFFLINE"}));
    // The offline step fails with ORA-01145, but the file stays added and is focused.
    QVERIFY(modal.messages().last().contains(QStringLiteral("ORA-01145")));
    QCOMPARE(form->FocusedValue(FileName), oradata + "app_index02.dbf");
}

void TestDataFilesForm::propertiesResizeAndAutoextend()
{
    StorageConsole console;
    auto *form = openList(console);
    const QString users01 = oradata + "users01.dbf";
    selectRows(*form->VST(), FileName, {users01});
    ModalScript modal;
    QStringList script;
    modal.then([&](QDialog &dialog) {
        auto &props = static_cast<TStorFilePropsForm &>(dialog);
        // If the title, the read-only name or the hidden Reuse box differ, the dialog is rejected,
        // the script stays empty, and the comparison below fails.
        if (props.windowTitle() != "Свойства файла: " + users01 ||
            !props.eFileName()->isReadOnly() || !props.cbReuse()->isHidden())
            return int(QDialog::Rejected);
        props.dseSize()->setValue(300);
        props.cbAutoextend()->setChecked(false);
        // The script is taken before OK; each change gets its own ALTER DATABASE block ending with
        // "/".
        script = props.GenerateScript();
        return clickIn(dialog, props.btnOK());
    });
    const int before = console.logCount();
    form->actProperties()->trigger();
    QCOMPARE(script,
             QStringList({"ALTER DATABASE", "  DATAFILE '" + users01 + "' RESIZE 300M", "/",
                          "ALTER DATABASE", "  DATAFILE '" + users01 + "' AUTOEXTEND OFF", "/"}));
    // Two statements ran, one per script block.
    QCOMPARE(console.statementsSince(before).size(), 2);
    // File 4 is users01, and 300M is 300 × 1048576 = 314572800 bytes with autoextend now off.
    QCOMPARE(console.value("SELECT bytes || ' ' || autoextensible FROM dba_data_files WHERE "
                           "file_id = 4"),
             QStringLiteral("314572800 NO"));
}

void TestDataFilesForm::propertiesOfAnOfflineFile()
{
    StorageConsole console;
    const QString staging = oradata + "staging01.dbf";
    QStringList enabled;
    QStringList script;
    ModalScript modal;
    modal.then([&](QDialog &dialog) {
        auto &props = static_cast<TStorFilePropsForm &>(dialog);
        // Records, as 0 or 1: whether the name is editable, whether size and autoextend are
        // enabled, and whether Offline is checked.
        enabled << QString::number(!props.eFileName()->isReadOnly())
                << QString::number(props.dseSize()->isEnabled())
                << QString::number(props.cbAutoextend()->isEnabled())
                << QString::number(props.cbOffline()->isChecked());
        // The same name in other letters is another file on the server.
        props.eFileName()->setText(oradata + "STAGING01.DBF");
        script = props.GenerateScript();
        return clickIn(dialog, props.btnOK());
    });
    // Properties is called directly with file id 9, the full name and the contents kind; the
    // QVERIFY expects it to report success after OK.
    QVERIFY(TStorFilePropsForm::Properties(9, staging, QStringLiteral("PERMANENT")));
    // For an offline file only the name can change: size and autoextend are disabled, and Offline
    // is checked.
    QCOMPARE(enabled, QStringList({"1", "0", "0", "1"}));
    // Only the name changed, so the script holds just a RENAME FILE block.
    QCOMPARE(script, QStringList({"ALTER DATABASE", "  RENAME FILE '" + staging + "'",
                                  "  TO '" + oradata + "STAGING01.DBF'", "/"}));
    QCOMPARE(console.value("SELECT file_name FROM dba_data_files WHERE file_id = 9"),
             oradata + "STAGING01.DBF");
}

void TestDataFilesForm::undoFilesGetNoAutoextend()
{
    StorageConsole console;
    QStringList script;
    ModalScript modal;
    modal.then([&](QDialog &dialog) {
        auto &props = static_cast<TStorFilePropsForm &>(dialog);
        props.cmbTablespace()->setCurrentIndex(props.cmbTablespace()->findText("UNDOTBS1"));
        // Choosing the UNDO tablespace disables autoextend, recorded as "0".
        script << QString::number(props.cbAutoextend()->isEnabled());
        props.eFileName()->setText(QStringLiteral("undotbs02.dbf"));
        props.dseSize()->setValue(100);
        props.cmbSizeDim()->setCurrentIndex(2);
        script << props.GenerateScript();
        return clickIn(dialog, props.btnOK());
    });
    QString name = QStringLiteral("TBS01.DBF");
    QVERIFY(TStorFilePropsForm::NewFile(name));
    // The script for the undo file carries no AUTOEXTEND clause at all.
    QCOMPARE(script, QStringList({"0", "ALTER TABLESPACE UNDOTBS1",
                                  "  ADD DATAFILE 'undotbs02.dbf' SIZE 100M", "/"}));
    // Changing the file later gives no AUTOEXTEND either.
    modal.then([&](QDialog &dialog) {
        auto &props = static_cast<TStorFilePropsForm &>(dialog);
        // Toggling autoextend on an UNDO file's properties must still produce no script.
        props.cbAutoextend()->setChecked(!props.cbAutoextend()->isChecked());
        script = props.GenerateScript();
        return int(QDialog::Rejected);
    });
    // File 3 is undotbs01 of the UNDO tablespace; the dialog is rejected, so nothing runs.
    TStorFilePropsForm::Properties(3, oradata + "undotbs01.dbf", QStringLiteral("UNDO"));
    QVERIFY(script.isEmpty());
}

QTEST_MAIN(TestDataFilesForm)
#include "tst_datafiles_form.moc"
