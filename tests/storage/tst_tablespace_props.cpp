/*
 * Drives the tablespace properties dialog against a StorageConsole and checks both the SQL it
 * generates and what that SQL leaves on the server. Each file dialog the form opens is answered by
 * a queued ModalScript step. fillFileDialog queues a step and addFile then triggers the add
 * action, so the answer is waiting before the dialog appears. Confirmation boxes take the answer
 * set with setBoxAnswer, and their texts are collected in messages(). In edit mode the files page
 * is read only when it is shown, so each files test switches pcMain to pgFiles before it looks up
 * rows by FILE_NAME.
 */
#include "StorageFixtures.h"

#include "storage/StorTSPropsForm.h"
#include "storage/StorageCommon.h"
#include "storage/StorageFileForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using Storage::TStorTSPropsForm;

namespace {

// Loaded rows hold full paths, so a seeded file is found by this prefix plus its name. Names typed
// without a folder appear in the script exactly as given.
const QString oradata = QStringLiteral("/u01/app/oracle/oradata/DEMO/");

// One file for the file dialog: name|bytes|autoextend|reuse|offline.
struct FileRow
{
    // Used both as the dialog's file name and as the key that rowOf and focusFile match.
    QString name;
    // Bytes are handed to SetBytes, so each row's expected size text comes from the same
    // conversion that sizeText checks.
    qint64 bytes = 0;
    bool autoextend = false;
    bool reuse = false;
    bool offline = false;
};

// Missing fields fall back to an empty QString, so "a.dbf" alone gives 0 bytes and all flags
// false. A flag is set only by exactly "1".
FileRow fileRow(const QString &text)
{
    // A name that itself contains '|' would be cut short here.
    const QStringList parts = text.split(QLatin1Char('|'));
    return {parts.value(0), parts.value(1).toLongLong(), parts.value(2) == "1",
            parts.value(3) == "1", parts.value(4) == "1"};
}

// Answers the next file dialog with the file's values.
void fillFileDialog(ModalScript &modal, const FileRow &file)
{
    // The row is captured by value because the step runs later, when the dialog opens, after this
    // function has returned.
    modal.then([file](QDialog &dialog) {
        // The step assumes the next modal dialog is a file form; the cast is unchecked.
        auto &form = static_cast<Storage::TStorageFileForm &>(dialog);
        form.eFileName()->setText(file.name);
        form.SetBytes(file.bytes, true);
        form.cbAutoextend()->setChecked(file.autoextend);
        form.cbReuse()->setChecked(file.reuse);
        form.cbOffline()->setChecked(file.offline);
        // The step's result is whatever clickIn returns for the OK click.
        return clickIn(dialog, form.btnOK());
    });
}

void addFile(TStorTSPropsForm &form, ModalScript &modal, const FileRow &file)
{
    // Order matters: the step has to be queued before the trigger, or nothing would answer the
    // modal dialog it opens.
    fillFileDialog(modal, file);
    form.actAddFile()->trigger();
}

int rowOf(TStorTSPropsForm &form, const QString &fileName)
{
    // The tests treat a negative result as no row holding this name.
    return nodeWith(*form.vstFiles(), QStringLiteral("FILE_NAME"), fileName);
}

void focusFile(TStorTSPropsForm &form, const QString &fileName)
{
    // The edit, delete, offline and add-as actions work on this selection, so it is set just
    // before each of them is triggered.
    selectRows(*form.vstFiles(), QStringLiteral("FILE_NAME"), {fileName});
}

} // namespace

// The tablespace dialog: the create script for a table of cases run back on a fresh instance,
// the alter script from the files page's edits, and the rules of its buttons and rows.
class TestTablespaceProps : public QObject
{
    Q_OBJECT

private slots:
    // sizeText is driven by the rows of sizeText_data through QFETCH, and createScript by
    // createScript_data in the same way.
    void sizeText_data();
    void sizeText();
    void createScript_data();
    void createScript();
    void createNeedsANameAndAFile();
    void alterFiles();
    void renameFile_data();
    void renameFile();
    void renameTempFile();
    void deleteAndAddBack();
    void oldReleaseDropsTempFilesOnly();
    void systemFileKeepsItsStatus();
    void statusChangeThenNothingMore();
    void refreshWithPendingChangesAsks();
    void okWithoutChangesRunsNothing();
    void addLikeUnderAUsedName();
};

void TestTablespaceProps::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // The rows expect a larger unit only when the value divides evenly and the count in the
    // smaller unit is above 1024. So 5368709120 is 5120M and becomes 5G, while 1073741824 is
    // exactly 1024M and stays "1024M".
    QTest::newRow("5 GB") << 5368709120LL << "5G";
    QTest::newRow("1 GB is not over 1024 M") << 1073741824LL << "1024M";
    // 1610612736 is 1536 × 1048576, a whole number of M that is not whole in G.
    QTest::newRow("1536 MB") << 1610612736LL << "1536M";
    QTest::newRow("2000 MB") << 2097152000LL << "2000M";
    // 1000 bytes is not a multiple of 1024, so it is written in bytes.
    QTest::newRow("not whole in K") << 1000LL << "1000";
    // 1024 bytes is whole in K but not above 1024 bytes, so no K is used.
    QTest::newRow("1024 bytes") << 1024LL << "1024";
    QTest::newRow("8 K") << 8192LL << "8K";
    // 2199023255552 is 2048 × 1073741824. The rows have no unit above G, so it stays "2048G".
    QTest::newRow("2 TB stays in G") << 2199023255552LL << "2048G";
}

void TestTablespaceProps::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(Storage::SizeText(bytes), text);
}

void TestTablespaceProps::createScript_data()
{
    QTest::addColumn<QString>("release");
    // fileType 1 gives a bigfile tablespace, which is checked at the end of createScript. kind is
    // 0 for permanent, 1 for temporary and 2 for undo, as in the rows below.
    QTest::addColumn<int>("fileType");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("segSM");
    QTest::addColumn<QString>("blockSize");
    QTest::addColumn<QStringList>("files");
    // A statement run on the server before the dialog is built; an empty string means none is run.
    QTest::addColumn<QString>("prepare");
    QTest::addColumn<QStringList>("script");
    // The file count in "created" adds data files and temp files, because a temporary tablespace
    // lists its files as temp files.
    QTest::addColumn<QString>("created"); // contents|status|segment space|block size|files

    const QString r19 = QStringLiteral("19.0.0.0.0");
    QTest::newRow("permanent with one 5 GB file")
        << r19 << 0 << 0 << 0 << 0 << "8" << QStringList{"TBS01.DBF|5368709120|0|0|0"} << ""
        << QStringList{"CREATE TABLESPACE TBS", "  DATAFILE", "  'TBS01.DBF' SIZE 5G", "/"}
        << "PERMANENT|ONLINE|AUTO|8192|1";
    // The second file's offline flag cannot go into the CREATE, so the script takes it offline
    // with a separate ALTER DATABASE after creation. The tablespace itself still reports ONLINE.
    QTest::newRow("temporary, second file offline")
        << r19 << 0 << 1 << 0 << 0 << "8"
        << QStringList{"TBS01.DBF|104857600|1|0|0", "TBS02.DBF|1073741824|0|0|1"} << ""
        << QStringList{"CREATE TEMPORARY TABLESPACE TBS",
                       "  TEMPFILE",
                       "  'TBS01.DBF' SIZE 100M AUTOEXTEND ON,",
                       "  'TBS02.DBF' SIZE 1024M",
                       "/",
                       "ALTER DATABASE",
                       "  TEMPFILE 'TBS02.DBF' OFFLINE",
                       "/"}
        << "TEMPORARY|ONLINE|MANUAL|8192|2";
    // A 16K block size needs db_16k_cache_size set on the server first, which is why prepare runs
    // that statement. REUSE is written before AUTOEXTEND ON.
    QTest::newRow("offline, manual segments, 16 K blocks, two files")
        << r19 << 0 << 0 << 1 << 1 << "16"
        << QStringList{"TBS01.DBF|2097152000|0|0|0", "/u02/tbs02.dbf|1073741824|1|1|0"}
        << "ALTER SYSTEM SET db_16k_cache_size = 16M"
        << QStringList{"CREATE TABLESPACE TBS",
                       "  OFFLINE",
                       "  SEGMENT SPACE MANAGEMENT MANUAL",
                       "  BLOCKSIZE 16K",
                       "  DATAFILE",
                       "  'TBS01.DBF' SIZE 2000M,",
                       "  '/u02/tbs02.dbf' SIZE 1024M REUSE AUTOEXTEND ON",
                       "/"}
        << "PERMANENT|OFFLINE|MANUAL|16384|2";
    QTest::newRow("bigfile undo") << r19 << 1 << 2 << 0 << 0 << "8"
                                  << QStringList{"UNDO2.DBF|1073741824|1|0|0"} << ""
                                  << QStringList{"CREATE BIGFILE UNDO TABLESPACE TBS", "  DATAFILE",
                                                 "  'UNDO2.DBF' SIZE 1024M AUTOEXTEND ON", "/"}
                                  << "UNDO|ONLINE|MANUAL|8192|1";
    // The 9.2 and 10.2 rows differ only in release: only 9.2 gets an explicit SEGMENT SPACE
    // MANAGEMENT AUTO.
    QTest::newRow("9.2 writes automatic segment space out")
        << "9.2.0.8.0" << 0 << 0 << 0 << 0 << "8" << QStringList{"TBS01.DBF|104857600|0|0|0"} << ""
        << QStringList{"CREATE TABLESPACE TBS", "  SEGMENT SPACE MANAGEMENT AUTO", "  DATAFILE",
                       "  'TBS01.DBF' SIZE 100M", "/"}
        << "PERMANENT|ONLINE|AUTO|8192|1";
    QTest::newRow("10.2 leaves automatic segment space to the server")
        << "10.2.0.4.0" << 0 << 0 << 0 << 0 << "8" << QStringList{"TBS01.DBF|104857600|0|0|0"} << ""
        << QStringList{"CREATE TABLESPACE TBS", "  DATAFILE", "  'TBS01.DBF' SIZE 100M", "/"}
        << "PERMANENT|ONLINE|AUTO|8192|1";
}

void TestTablespaceProps::createScript()
{
    QFETCH(QString, release);
    QFETCH(int, fileType);
    QFETCH(int, kind);
    QFETCH(int, status);
    QFETCH(int, segSM);
    QFETCH(QString, blockSize);
    QFETCH(QStringList, files);
    QFETCH(QString, prepare);
    QFETCH(QStringList, script);
    QFETCH(QString, created);
    StorageConsole console(release);
    if (!prepare.isEmpty())
        console.execute(prepare);
    TStorTSPropsForm form(true, QStringLiteral("TBS"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Новое табличное пространство"));
    QCOMPARE(form.cmbBlockSize()->currentText(), QStringLiteral("8 Кбайт"));
    // Index 0 of the file type combo is the default, so it is only changed for bigfile rows.
    if (fileType > 0)
        form.cmbFileType()->setCurrentIndex(fileType);
    form.cmbTSType()->setCurrentIndex(kind);
    // A temporary kind disables status, segment space and block size. Those combos are skipped
    // then, and the row's values for them are ignored.
    if (form.cmbStatus()->isEnabled())
        form.cmbStatus()->setCurrentIndex(status);
    if (form.cmbSegSM()->isEnabled())
        form.cmbSegSM()->setCurrentIndex(segSM);
    if (form.cmbBlockSize()->isEnabled())
        form.cmbBlockSize()->setCurrentIndex(form.cmbBlockSize()->findData(blockSize));
    ModalScript modal;
    for (const QString &file : std::as_const(files))
        addFile(form, modal, fileRow(file));
    QCOMPARE(form.GenerateScript(), script);

    // Run back on the fresh instance, the script makes what the dialog describes.
    const int before = console.logCount();
    form.btnOK()->click();
    QCOMPARE(form.Failures(), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!console.statementsSince(before).isEmpty());
    // Fields are joined with '|' so that one query result can be compared with the row's "created"
    // string.
    QCOMPARE(console.value("SELECT contents || '|' || status || '|' || segment_space_management "
                           "|| '|' || block_size || '|' || ((SELECT count(*) FROM dba_data_files "
                           "WHERE tablespace_name = 'TBS') + (SELECT count(*) FROM "
                           "dba_temp_files WHERE tablespace_name = 'TBS')) FROM dba_tablespaces "
                           "WHERE tablespace_name = 'TBS'"),
             created);
    if (fileType > 0)
        QCOMPARE(console.value("SELECT bigfile FROM dba_tablespaces WHERE tablespace_name = "
                               "'TBS'"),
                 QStringLiteral("YES"));
}

void TestTablespaceProps::createNeedsANameAndAFile()
{
    StorageConsole console;
    TStorTSPropsForm form(true, QStringLiteral("TBS"));
    // A name is already given, yet OK stays disabled because no file has been added.
    QVERIFY(!form.btnOK()->isEnabled());
    QVERIFY(form.btnApply()->isHidden());
    QCOMPARE(form.btnOK()->text(), QStringLiteral("Создать"));
    ModalScript modal;
    // 10485760 is 10 × 1048576, so this file is 10M.
    addFile(form, modal, {QStringLiteral("a.dbf"), 10485760});
    QVERIFY(form.btnOK()->isEnabled());
    QVERIFY(form.btnSQL()->isEnabled());
    form.eTSName()->setText(QString());
    QVERIFY(!form.btnOK()->isEnabled());
    // Names are typed in upper case.
    QTest::keyClicks(form.eTSName(), QStringLiteral("tbs_x"));
    QCOMPARE(form.eTSName()->text(), QStringLiteral("TBS_X"));
    // Choosing a temporary kind fixes status and segment space management.
    form.cmbStatus()->setCurrentIndex(1);
    form.cmbTSType()->setCurrentIndex(1);
    QCOMPARE(form.cmbStatus()->currentIndex(), 0);
    QVERIFY(!form.cmbStatus()->isEnabled());
    QCOMPARE(form.cmbSegSM()->currentText(), QStringLiteral("MANUAL"));
    QVERIFY(!form.cmbBlockSize()->isEnabled());
}

void TestTablespaceProps::alterFiles()
{
    StorageConsole console;
    TStorTSPropsForm form(false, QStringLiteral("USERS"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Свойства табличного пространства: USERS"));
    QCOMPARE(form.cmbTSType()->currentText(), QStringLiteral("PERMANENT"));
    QCOMPARE(form.cmbSegSM()->currentText(), QStringLiteral("AUTO"));
    QCOMPARE(form.cmbBlockSize()->currentText(), QStringLiteral("8 Кбайт"));
    // The files page has not been shown yet, so no file rows have been read.
    QVERIFY(!form.FilesLoaded());
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    QVERIFY(form.FilesLoaded());
    QVERIFY(form.lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
    const QString users01 = oradata + QStringLiteral("users01.dbf");
    QVERIFY(rowOf(form, users01) >= 0);
    QVERIFY(!form.btnApply()->isEnabled());

    ModalScript modal;
    // 52428800 is 50 × 1048576, which appears as SIZE 50M in the expected script.
    addFile(form, modal, {QStringLiteral("users02.dbf"), 52428800, true});
    // The loaded online file: its size and autoextension change; its name cannot.
    focusFile(form, users01);
    bool nameLocked = false;
    modal.then([&](QDialog &dialog) {
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        nameLocked = file.eFileName()->isReadOnly() && file.cbReuse()->isHidden();
        file.seSize()->setValue(200);
        // Size-unit index 2 is megabytes here: 200 becomes RESIZE 200M, and the server then
        // reports 209715200 = 200 × 1048576.
        file.cmbSizeDim()->setCurrentIndex(2);
        file.cbAutoextend()->setChecked(false);
        return clickIn(dialog, file.btnOK());
    });
    form.actEditFile()->trigger();
    QVERIFY(nameLocked);
    QVERIFY(form.btnApply()->isEnabled());
    // The added file comes first, and each change to the loaded file gets its own ALTER DATABASE
    // block.
    QCOMPARE(form.GenerateScript(),
             QStringList({"ALTER TABLESPACE USERS", "  ADD DATAFILE",
                          "  'users02.dbf' SIZE 50M AUTOEXTEND ON", "/", "ALTER DATABASE",
                          "  DATAFILE '" + users01 + "' RESIZE 200M", "/", "ALTER DATABASE",
                          "  DATAFILE '" + users01 + "' AUTOEXTEND OFF", "/"}));
    const int before = console.logCount();
    form.btnApply()->click();
    QCOMPARE(form.Failures(), 0);
    QVERIFY(form.Applied());
    // Each "/"-ended block of the script above counts as one statement, giving three.
    QCOMPARE(console.statementsSince(before).size(), 3);
    QVERIFY(!form.btnApply()->isEnabled());
    QVERIFY(!form.btnSQL()->isEnabled());
    // The files page was read again: every row is as the server has it.
    QVERIFY(!ListForms::VSTAnyRowChanged(form.vstFiles()->vstModel()));
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 2);
    // ORDER BY file_id puts the seeded users01 before the file just added.
    QCOMPARE(console.query("SELECT bytes || ' ' || autoextensible FROM dba_data_files WHERE "
                           "tablespace_name = 'USERS' ORDER BY file_id"),
             QStringList({"209715200 NO", "52428800 YES"}));
}

void TestTablespaceProps::renameFile_data()
{
    QTest::addColumn<QString>("newName");
    QTest::newRow("another folder") << "/u02/staging01.dbf";
    // The server's file system tells the cases apart.
    QTest::newRow("other letter case") << oradata + "STAGING01.DBF";
}

void TestTablespaceProps::renameFile()
{
    QFETCH(QString, newName);
    StorageConsole console;
    // A data file is renamed while its tablespace is offline, and STAGING is loaded with status
    // OFFLINE.
    TStorTSPropsForm form(false, QStringLiteral("STAGING"));
    QCOMPARE(form.cmbStatus()->currentText(), QStringLiteral("OFFLINE"));
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    const QString oldName = oradata + QStringLiteral("staging01.dbf");
    focusFile(form, oldName);
    ModalScript modal;
    bool onlyTheName = false;
    modal.then([&](QDialog &dialog) {
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        // For this file the edit dialog offers only the name: the size and tablespace fields are
        // hidden.
        onlyTheName =
            file.seSize()->isHidden() && file.cmbTBS()->isHidden() && !file.eFileName()->isHidden();
        file.eFileName()->setText(newName);
        return clickIn(dialog, file.btnOK());
    });
    form.actEditFile()->trigger();
    QVERIFY(onlyTheName);
    QCOMPARE(form.GenerateScript(),
             QStringList({"ALTER TABLESPACE STAGING", "  RENAME DATAFILE '" + oldName + "'",
                          "  TO '" + newName + "'", "/"}));
    form.btnOK()->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(console.value("SELECT file_name FROM dba_data_files WHERE tablespace_name = "
                           "'STAGING'"),
             newName);
}

void TestTablespaceProps::renameTempFile()
{
    StorageConsole console;
    const QString temp01 = oradata + QStringLiteral("temp01.dbf");
    // The temp file is taken offline first, since a temp file is renamed through ALTER DATABASE
    // RENAME FILE while it is offline.
    console.execute("ALTER DATABASE TEMPFILE '" + temp01 + "' OFFLINE");
    TStorTSPropsForm form(false, QStringLiteral("TEMP"));
    // The status combo is disabled for a temporary tablespace.
    QVERIFY(!form.cmbStatus()->isEnabled());
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    focusFile(form, temp01);
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        file.eFileName()->setText(QStringLiteral("/u03/temp01.dbf"));
        return clickIn(dialog, file.btnOK());
    });
    form.actEditFile()->trigger();
    QCOMPARE(form.GenerateScript(), QStringList({"ALTER DATABASE", "  RENAME FILE '" + temp01 + "'",
                                                 "  TO '/u03/temp01.dbf'", "/"}));
    form.btnApply()->click();
    QCOMPARE(form.Failures(), 0);
    QCOMPARE(console.value("SELECT name FROM v$tempfile"), QStringLiteral("/u03/temp01.dbf"));
}

void TestTablespaceProps::deleteAndAddBack()
{
    StorageConsole console;
    TStorTSPropsForm form(false, QStringLiteral("TEMP"));
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    const QString temp01 = oradata + QStringLiteral("temp01.dbf");
    ModalScript modal;
    // Every confirmation box in this test is answered Yes.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    addFile(form, modal, {QStringLiteral("temp02.dbf"), 10485760});
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 2);
    // An added file that is deleted is gone at once.
    focusFile(form, QStringLiteral("temp02.dbf"));
    form.actDeleteFile()->trigger();
    QCOMPARE(modal.messages().last(),
             QStringLiteral("Вы уверены, что хотите удалить файл <font color=red>temp02.dbf"
                            "</font> ?"));
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 1);
    // A loaded file is hidden and dropped by the script.
    focusFile(form, temp01);
    form.actDeleteFile()->trigger();
    // The loaded row stays in the model, but no row is shown any more.
    QCOMPARE(form.vstFiles()->vstModel().shownCount(), 0);
    QVERIFY(!form.btnApply()->isEnabled()); // no file would be left
    QCOMPARE(form.GenerateScript(),
             QStringList({"ALTER TABLESPACE TEMP", "    DROP TEMPFILE '" + temp01 + "'", "/"}));
    // Adding it again brings the old row back, unchanged.
    addFile(form, modal, {temp01, 536870912});
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 1);
    QCOMPARE(form.vstFiles()->vstModel().nodeData(0).State, int(ListForms::rsUnchanged));
    QVERIFY(form.GenerateScript().isEmpty());
}

void TestTablespaceProps::oldReleaseDropsTempFilesOnly()
{
    StorageConsole console(QStringLiteral("9.2.0.8.0"));
    // The name has no folder, so the server places it in its default directory, which is the path
    // temp02 is looked up by.
    console.execute("ALTER TABLESPACE TEMP ADD TEMPFILE 'temp02.dbf' SIZE 10M");
    TStorTSPropsForm temp(false, QStringLiteral("TEMP"));
    temp.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    const QString temp02 = QStringLiteral("/u01/app/oracle/product/9.2.0/dbs/temp02.dbf");
    focusFile(temp, temp02);
    QVERIFY(temp.actDeleteFile()->isEnabled());
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    temp.actDeleteFile()->trigger();
    QCOMPARE(temp.GenerateScript(),
             QStringList(
                 {"ALTER DATABASE", "  TEMPFILE '" + temp02 + "' DROP INCLUDING DATAFILES", "/"}));
    temp.btnOK()->click();
    QCOMPARE(temp.Failures(), 0);
    // Only the one temp file left after the drop is counted.
    QCOMPARE(console.value("SELECT count(*) FROM dba_temp_files"), QStringLiteral("1"));
    // A data file cannot be dropped before 10.2; a row added in the dialog can be taken back.
    TStorTSPropsForm users(false, QStringLiteral("USERS"));
    users.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    focusFile(users, oradata + QStringLiteral("users01.dbf"));
    QVERIFY(!users.actDeleteFile()->isEnabled());
    // The same ModalScript is reused: addFile queues a new step, and the Yes box answer still
    // holds.
    addFile(users, modal, {QStringLiteral("users02.dbf"), 10485760});
    QVERIFY(users.actDeleteFile()->isEnabled());
}

void TestTablespaceProps::systemFileKeepsItsStatus()
{
    StorageConsole console;
    TStorTSPropsForm form(false, QStringLiteral("SYSTEM"));
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    focusFile(form, oradata + QStringLiteral("system01.dbf"));
    // The offline action is enabled for this file even though it ends up changing nothing.
    QVERIFY(form.actOfflineFile()->isEnabled());
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    form.actOfflineFile()->trigger();
    // Even with Yes as the answer, exactly one box is shown, the row stays unchanged and no script
    // is produced.
    QCOMPARE(modal.messages().size(), 1);
    QCOMPARE(form.vstFiles()->vstModel().nodeData(0).State, int(ListForms::rsUnchanged));
    QVERIFY(form.GenerateScript().isEmpty());
}

void TestTablespaceProps::statusChangeThenNothingMore()
{
    StorageConsole console;
    TStorTSPropsForm form(false, QStringLiteral("EXAMPLE"));
    QVERIFY(!form.btnApply()->isEnabled());
    // Index 1 of the status combo is OFFLINE.
    form.cmbStatus()->setCurrentIndex(1);
    QVERIFY(form.btnApply()->isEnabled());
    // A status change is written as one line ending in ';' rather than as a "/"-ended block.
    QCOMPARE(form.GenerateScript(), QStringList{"ALTER TABLESPACE EXAMPLE OFFLINE;"});
    form.btnApply()->click();
    QCOMPARE(form.Failures(), 0);
    QCOMPARE(console.value("SELECT status FROM dba_tablespaces WHERE tablespace_name = 'EXAMPLE'"),
             QStringLiteral("OFFLINE"));
    // The page was read again: the status now shown is the remembered one.
    QVERIFY(form.GenerateScript().isEmpty());
}

void TestTablespaceProps::refreshWithPendingChangesAsks()
{
    StorageConsole console;
    TStorTSPropsForm form(false, QStringLiteral("USERS"));
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    ModalScript modal;
    addFile(form, modal, {QStringLiteral("users02.dbf"), 10485760});
    // Answering No keeps the added row, so two rows remain.
    modal.setBoxAnswer(Core::TDialogForm::ResultNo);
    form.actRefresh()->trigger();
    QCOMPARE(modal.messages(),
             QStringList{"Обнаружены неприменённые изменения в данных. При обновлении они будут "
                         "потеряны. Продолжить?"});
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 2);
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    // With Yes the page is read again from the server and the unapplied row is gone.
    form.actRefresh()->trigger();
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 1);
}

void TestTablespaceProps::okWithoutChangesRunsNothing()
{
    StorageConsole console;
    ModalScript modal;
    // This step clicks OK on the properties dialog itself, not on a file dialog.
    modal.then([](QDialog &dialog) {
        return clickIn(dialog, static_cast<TStorTSPropsForm &>(dialog).btnOK());
    });
    const int before = console.logCount();
    // With no changes made, ShowProperties returns false.
    QVERIFY(!TStorTSPropsForm::ShowProperties(QStringLiteral("USERS")));
    // No steps left proves the dialog was shown and OK was clicked.
    QCOMPARE(modal.stepsLeft(), 0);
    QVERIFY(console.statementsSince(before).isEmpty());
}

void TestTablespaceProps::addLikeUnderAUsedName()
{
    StorageConsole console;
    TStorTSPropsForm form(false, QStringLiteral("USERS"));
    form.pcMain()->setCurrentIndex(TStorTSPropsForm::pgFiles);
    const QString users01 = oradata + QStringLiteral("users01.dbf");
    focusFile(form, users01);
    ModalScript modal;
    QString shownName;
    // The step records what the dialog was filled with as name|size|unit and accepts it unchanged.
    modal.then([&](QDialog &dialog) {
        auto &file = static_cast<Storage::TStorageFileForm &>(dialog);
        shownName = file.eFileName()->text() + QLatin1Char('|') + file.seSize()->text() +
                    QLatin1Char('|') + file.cmbSizeDim()->currentText();
        return clickIn(dialog, file.btnOK());
    });
    // Add-as fills the file dialog from the focused row: its name, and its size as 100 in
    // megabytes.
    form.actAddFileAs()->trigger();
    QCOMPARE(shownName, users01 + QStringLiteral("|100|Мбайт"));
    // Accepting an existing file name shows this message, and no row is added.
    QCOMPARE(modal.messages(), QStringList{"Такой файл уже существует"});
    QCOMPARE(form.vstFiles()->vstModel().nodeCount(), 1);
}

QTEST_MAIN(TestTablespaceProps)
#include "tst_tablespace_props.moc"
