/*
 * Tests the audit management tab and the audit initialization parameters dialog against an
 * AuditConsole. Each test makes its own console and opens forms through the console's commands.
 * Every modal answer is scripted with ModalScript. What reached the server is checked in the
 * operation log, counting from a logCount taken just before the action. spfileValue reads back
 * what the server parameter file holds, so a test can confirm that a statement took effect there.
 */
#include "AuditFixtures.h"

#include "audit/AudForm.h"
#include "audit/AudParamsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using Audit::TAudForm;
using Audit::TAudParamsForm;

namespace {

// Rows of a list parameter are joined with commas in ordinal order, so a multi-item value compares
// equal to the text chosen in the combo box; a null value shows as '-'.
QString spfileValue(Console &console, const QString &name)
{
    return console
        .query(QStringLiteral("SELECT NVL(value, '-') FROM v$spparameter WHERE name = '%1' "
                              "ORDER BY ordinal")
                   .arg(name))
        .join(QLatin1Char(','));
}

} // namespace

// The audit management tab and the audit parameters dialog.
class TestAuditManagement : public QObject
{
    Q_OBJECT

private slots:
    void truncateNeedsSys_data();
    void truncateNeedsSys();
    void summaryTree();
    void truncate();
    void parameterStatements_data();
    void parameterStatements();
    void parametersChangeTheFile();
    void cancelSendsNothing();
};

void TestAuditManagement::truncateNeedsSys_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    // Only a SYS connection, as SYSDBA or SYSOPER, enables truncation; the default SYSTEM
    // connection does not.
    QTest::newRow("SYSTEM") << "SYSTEM" << int(Oracle::ConnectMode::Normal) << false;
    QTest::newRow("SYS as SYSDBA") << "SYS" << int(Oracle::ConnectMode::SysDba) << true;
    QTest::newRow("SYS as SYSOPER") << "SYS" << int(Oracle::ConnectMode::SysOper) << true;
}

void TestAuditManagement::truncateNeedsSys()
{
    QFETCH(QString, user);
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    AuditConsole console;
    // The console starts connected as SYSTEM, so only the other rows reconnect, and SYS gets its
    // own password.
    if (user != QLatin1String("SYSTEM") || mode != int(Oracle::ConnectMode::Normal)) {
        QVERIFY(console.connect(user, user == QLatin1String("SYS")
                                          ? QStringLiteral("change_on_install")
                                          : QStringLiteral("manager"),
                                Oracle::ConnectMode(mode)));
    }
    auto *form = console.run<TAudForm>(QStringLiteral("actAudit"));
    QVERIFY(form);
    QCOMPARE(form->actTuncate()->isEnabled(), enabled);
    // Opening the tab leaves the tree empty and the label without a time.
    QCOMPARE(form->vstAudit()->topLevelItemCount(), 0);
    QCOMPARE(form->lUpdateTime()->text(), QStringLiteral("Обновлено:"));
    // A second command activates the same tab.
    QCOMPARE(console.run<TAudForm>(QStringLiteral("actAudit")), form);
}

void TestAuditManagement::summaryTree()
{
    AuditConsole console;
    // Reads of AUD$ are audited in the seed; without that the counts hold still.
    console.execute(QStringLiteral("NOAUDIT ALL ON sys.aud$"));
    auto *form = console.run<TAudForm>(QStringLiteral("actAudit"));
    // The tree is refreshed before the counts are read, so both see the same rows.
    form->actRefresh()->trigger();
    // Reads the first cell of the first row through VSTValueText, so it is formatted the way the
    // tree formats numbers.
    auto count = [&](const QString &sql) {
        return ListForms::VSTValueText(console.dm().ucMain()->query(sql).rows[0][0]);
    };
    const QString total = count(QStringLiteral("SELECT count(*) FROM sys.aud$"));
    const QString failed = count(QStringLiteral("SELECT count(*) FROM sys.aud$ WHERE returncode <> 0"));
    const QStringList storage = console.query(QStringLiteral(
        "SELECT tablespace_name, SUM(blocks), COUNT(*) FROM dba_extents WHERE segment_name = "
        "'AUD$' GROUP BY owner, segment_name, tablespace_name"));
    // The grouping must give exactly one row, so the table lies in a single tablespace.
    QCOMPARE(storage.size(), 1);
    // Each row from console.query holds its columns separated by '|': tablespace, blocks and
    // extents.
    const QStringList s = storage.first().split(QLatin1Char('|'));
    // treeRows gives each row as its path of captions, followed by '=' and the value when there is
    // one.
    const QStringList tree = treeRows(form->vstAudit());
    // The first four rows are the parameters group and its three parameters.
    QCOMPARE(tree.mid(0, 4),
             (QStringList{"Параметры инициализации",
                          "Параметры инициализации/audit_trail=DB",
                          "Параметры инициализации/audit_file_dest=/u01/app/oracle/admin/demo/adump",
                          "Параметры инициализации/audit_sys_operations=FALSE"}));
    QCOMPARE(tree.value(4), QStringLiteral("Хранение"));
    QCOMPARE(tree.value(5), QStringLiteral("Хранение/Таблица=SYS.AUD$"));
    QCOMPARE(tree.value(6), QStringLiteral("Хранение/Табличное пространство=") + s[0]);
    // Only the prefix of the size row is checked, since its text depends on formatting.
    QVERIFY(tree.value(7).startsWith(QStringLiteral("Хранение/Размер=")));
    QCOMPARE(tree.value(8), QStringLiteral("Хранение/Блоков=") + s[1]);
    QCOMPARE(tree.value(9), QStringLiteral("Хранение/Экстентов=") + s[2]);
    QCOMPARE(tree.mid(10),
             (QStringList{"Записи", "Записи/Всего=" + total, "Записи/Ошибок=" + failed}));
    // After a refresh the label holds the update time after its prefix.
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
}

void TestAuditManagement::truncate()
{
    AuditConsole console;
    QVERIFY(console.connect(QStringLiteral("SYS"), QStringLiteral("change_on_install"),
                            Oracle::ConnectMode::SysDba));
    auto *form = console.run<TAudForm>(QStringLiteral("actAudit"));
    ModalScript modal;
    // The first answer is No, so the question must appear and nothing must be logged.
    modal.setBoxAnswer(Core::TDialogForm::ResultNo);
    int before = console.logCount();
    form->actTuncate()->trigger();
    QCOMPARE(modal.messages(),
             QStringList{QStringLiteral("Вы уверены, что хотите полностью очистить таблицу аудита?")});
    QCOMPARE(console.logSince(before), QStringList());
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    form->actTuncate()->trigger();
    // Both checks count from the same before, so the No produced nothing and the Yes exactly one
    // statement.
    QCOMPARE(console.logSince(before), QStringList{QStringLiteral("TRUNCATE TABLE sys.aud$")});
    // After truncating, the form shows zero records without a manual refresh.
    QVERIFY(treeRows(form->vstAudit()).contains(QStringLiteral("Записи/Всего=0")));
}

void TestAuditManagement::parameterStatements_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QStringList>("trailChoices");
    QTest::addColumn<QString>("trail");
    QTest::addColumn<QString>("facility");
    QTest::addColumn<QString>("priority");
    QTest::addColumn<QStringList>("expected");

    // Each row gives the release, the audit_trail choices the dialog should offer, the values to
    // pick and the statements expected; an empty facility or priority leaves that combo box as it
    // was.
    QTest::newRow("9.2: audit_sys_operations is sent too")
        << "9.2.0.8.0" << QStringList{"FALSE", "TRUE", "NONE", "DB", "OS"} << "OS" << "" << ""
        << QStringList{"ALTER SYSTEM SET audit_trail = \"OS\" SCOPE=SPFILE",
                       "ALTER SYSTEM SET audit_file_dest = \"/u01/app/oracle/admin/demo/adump\" "
                       "DEFERRED SCOPE = SPFILE",
                       "ALTER SYSTEM SET audit_sys_operations = TRUE SCOPE=SPFILE"};
    // Example: facility LOCAL3 without a priority gives audit_syslog_level "LOCAL3", while the
    // release 19 row joins AUTH and ALERT with a dot.
    QTest::newRow("10.2 with a list value and a syslog facility alone")
        << "10.2.0.4.0"
        << QStringList{"FALSE", "TRUE", "NONE", "DB", "OS", "DB,EXTENDED", "XML", "XML,EXTENDED"}
        << "DB,EXTENDED" << "LOCAL3" << ""
        << QStringList{"ALTER SYSTEM SET audit_trail = \"DB,EXTENDED\" SCOPE=SPFILE",
                       "ALTER SYSTEM SET audit_file_dest = \"/u01/app/oracle/admin/demo/adump\" "
                       "DEFERRED SCOPE = SPFILE",
                       "ALTER SYSTEM SET audit_sys_operations = TRUE SCOPE=SPFILE",
                       "ALTER SYSTEM SET audit_syslog_level = \"LOCAL3\" SCOPE=SPFILE"};
    QTest::newRow("19 with facility and priority")
        << "19.0.0.0.0"
        << QStringList{"FALSE", "TRUE", "NONE", "DB", "OS", "DB,EXTENDED", "XML", "XML,EXTENDED"}
        << "NONE" << "AUTH" << "ALERT"
        << QStringList{"ALTER SYSTEM SET audit_trail = \"NONE\" SCOPE=SPFILE",
                       "ALTER SYSTEM SET audit_file_dest = \"/u01/app/oracle/admin/demo/adump\" "
                       "DEFERRED SCOPE = SPFILE",
                       "ALTER SYSTEM SET audit_sys_operations = TRUE SCOPE=SPFILE",
                       "ALTER SYSTEM SET audit_syslog_level = \"AUTH.ALERT\" SCOPE=SPFILE"};
}

void TestAuditManagement::parameterStatements()
{
    QFETCH(QString, release);
    QFETCH(QStringList, trailChoices);
    QFETCH(QString, trail);
    QFETCH(QString, facility);
    QFETCH(QString, priority);
    QFETCH(QStringList, expected);
    // The console is built for the row's release, which decides the choices offered and whether
    // the facility box is enabled.
    AuditConsole console(release);
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudParamsForm &>(dialog);
        // QCOMPARE and QVERIFY return from the enclosing function on failure, which needs a void
        // function; this immediately called lambda gives them one inside the int-returning
        // callback, and a failure is still recorded by the test.
        [&] {
            QStringList items;
            for (int i = 0; i < d.cmbAuditTrail()->count(); ++i)
                items << d.cmbAuditTrail()->itemText(i);
            QCOMPARE(items, trailChoices);
            // The starting trail differs by release: DB on 19 and NONE on the others.
            QCOMPARE(d.cmbAuditTrail()->currentText(), release == QLatin1String("19.0.0.0.0")
                                                           ? QStringLiteral("DB")
                                                           : QStringLiteral("NONE"));
            QVERIFY(d.cmbSysOperations()->isEnabled());
            QCOMPARE(d.cmbSysOperations()->currentText(), QStringLiteral("FALSE"));
            QCOMPARE(d.cmbFacility()->isEnabled(), release != QLatin1String("9.2.0.8.0"));
            // OK stays disabled until a value is changed.
            QVERIFY(!d.btnOk()->isEnabled());
        }();
        d.cmbAuditTrail()->setCurrentText(trail);
        d.cmbSysOperations()->setCurrentText(QStringLiteral("TRUE"));
        if (!facility.isEmpty())
            d.cmbFacility()->setCurrentText(facility);
        if (!priority.isEmpty())
            d.cmbPriority()->setCurrentText(priority);
        // After the edits OK must be enabled before the script accepts.
        [&] { QVERIFY(d.btnOk()->isEnabled()); }();
        return int(QDialog::Accepted);
    });
    const int before = console.logCount();
    console.main().Command(QStringLiteral("actAudInitParams"))->trigger();
    // The first message is the confirmation, which setBoxAnswer answers with Yes.
    QCOMPARE(modal.messages().value(0),
             QStringLiteral("Вы уверены, что хотите изменить параметры инициализации аудита?"));
    QCOMPARE(console.logSince(before), expected);
    // Reading the server parameter file confirms the statements reached it, not only the log.
    QCOMPARE(spfileValue(console, QStringLiteral("audit_trail")), trail);
    QCOMPARE(spfileValue(console, QStringLiteral("audit_sys_operations")), QStringLiteral("TRUE"));
}

void TestAuditManagement::parametersChangeTheFile()
{
    AuditConsole console;
    auto *form = console.run<TAudForm>(QStringLiteral("actAudit"));
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    modal.then([](QDialog &dialog) {
        auto &d = static_cast<TAudParamsForm &>(dialog);
        d.eFileDest()->setText(QStringLiteral("/audit/\"x\""));
        // setText does not emit textEdited, so the test emits it to stand for a typed edit.
        emit d.eFileDest()->textEdited(d.eFileDest()->text());
        return int(QDialog::Accepted);
    });
    const int before = console.logCount();
    form->actInitParams()->trigger();
    // A quote typed into the folder cannot end the value early.
    QCOMPARE(console.logSince(before).value(1),
             QStringLiteral("ALTER SYSTEM SET audit_file_dest = \"/audit/x\" DEFERRED SCOPE = "
                            "SPFILE"));
    // The stored folder is the same text without the quotes.
    QCOMPARE(spfileValue(console, QStringLiteral("audit_file_dest")), QStringLiteral("/audit/x"));
    // The running instance keeps its trail until it starts again.
    form->actRefresh()->trigger();
    // With DEFERRED and SCOPE = SPFILE, the instance still reports the old folder after a refresh.
    QVERIFY(treeRows(form->vstAudit()).contains(
        QStringLiteral("Параметры инициализации/audit_file_dest=/u01/app/oracle/admin/demo/adump")));
}

void TestAuditManagement::cancelSendsNothing()
{
    AuditConsole console;
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        // A value is changed before Rejected, so the test shows that an edited but cancelled
        // dialog sends nothing.
        static_cast<TAudParamsForm &>(dialog).cmbAuditTrail()->setCurrentText(
            QStringLiteral("OS"));
        return int(QDialog::Rejected);
    });
    const int before = console.logCount();
    console.main().Command(QStringLiteral("actAudInitParams"))->trigger();
    QCOMPARE(console.logSince(before), QStringList());
    // No confirmation is asked either.
    QCOMPARE(modal.messages(), QStringList());
}

// QTEST_MAIN supplies main, and the moc include brings in the meta-object code for the Q_OBJECT
// class declared in this .cpp.
QTEST_MAIN(TestAuditManagement)
#include "tst_audit_management.moc"
