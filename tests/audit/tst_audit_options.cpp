/*
 * Exercises the statement, privilege and object audit-option forms against a console fixture, and
 * checks two things: the AUDIT and NOAUDIT texts each action writes to the log, and what the
 * server's option views report afterwards. The pure helpers come first, driven by table rows:
 * OptionStatements builds statements from old and new levels, and OptionFromCode, OptionEntry and
 * OptionFromEntry convert between encodings. The later slots open a list form through console.run,
 * queue dialog replies on a ModalScript with then(), and trigger an action such as actAddExecute.
 * They then read only the log entries made after a count taken just before that action. Several
 * slots repeat across server releases given as data rows.
 */
#include "AuditFixtures.h"

#include "audit/AudObjOptsForm.h"
#include "audit/AudOptForm.h"
#include "audit/AudOptsForm.h"
#include "audit/AuditSql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace Audit;

namespace {

QString optionRow(Console &console, const QString &view, const QString &column,
                  const QString &option, const QString &user)
{
    const QStringList r = console.query(
        QStringLiteral("SELECT success || '/' || failure FROM %1 WHERE %2 = '%3' AND "
                       "NVL(user_name, '-') = '%4'")
            .arg(view, column, option, user.isEmpty() ? QStringLiteral("-") : user));
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

QString objectRow(Console &console, const QString &owner, const QString &name)
{
    const QStringList r = console.query(
        QStringLiteral("SELECT alt || ' ' || del || ' ' || ins || ' ' || sel || ' ' || upd || "
                       "' ' || rea FROM dba_obj_audit_opts WHERE owner = '%1' AND "
                       "object_name = '%2'")
            .arg(owner, name));
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

} // namespace

// The three option lists: the statements their dialogs send, for a table of option kinds and
// releases, and what the server's option views hold afterwards.
class TestAuditOptions : public QObject
{
    Q_OBJECT

private slots:
    void statementBuilder_data();
    void statementBuilder();
    void objectEncoding_data();
    void objectEncoding();
    void addAndChangeOption_data();
    void addAndChangeOption();
    void editNeedsALevel();
    void removeOptions();
    void objectOptions_data();
    void objectOptions();
    void objectDialogByRelease_data();
    void objectDialogByRelease();
    void cancelSendsNothing();
};

// Each row gives OptionStatements an option, a comma list of users and the old and new level of
// each side. As the expected texts show, level 0 is none, 1 is BY ACCESS and 2 is BY SESSION.
void TestAuditOptions::statementBuilder_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QVector<int>>("levels"); // old success, old failure, new success, new failure
    QTest::addColumn<QStringList>("expected");

    // Starting from 0/0, each side that gains a level gets its own AUDIT statement with its own BY
    // clause, and the success side is sent before the failure side.
    QTest::newRow("add, both sides")
        << "SESSION" << "SCOTT" << QVector<int>{0, 0, 1, 2}
        << QStringList{"AUDIT SESSION BY SCOTT BY ACCESS WHENEVER SUCCESSFUL",
                       "AUDIT SESSION BY SCOTT BY SESSION WHENEVER NOT SUCCESSFUL"};
    // The comma list SCOTT,HR comes out as "SCOTT, HR" in a single statement.
    QTest::newRow("add for several users")
        << "SELECT ANY TABLE" << "SCOTT,HR" << QVector<int>{0, 0, 0, 1}
        << QStringList{"AUDIT SELECT ANY TABLE BY SCOTT, HR BY ACCESS WHENEVER NOT SUCCESSFUL"};
    // An unchanged side sends nothing. A side that moves from one level to another is first
    // cleared with NOAUDIT and then audited again. An empty user list leaves the BY user clause
    // out.
    QTest::newRow("change only the failure side")
        << "TABLE" << "" << QVector<int>{2, 2, 2, 1}
        << QStringList{"NOAUDIT TABLE WHENEVER NOT SUCCESSFUL",
                       "AUDIT TABLE BY ACCESS WHENEVER NOT SUCCESSFUL"};
    // Dropping a side to 0 sends only that side's NOAUDIT, with no following AUDIT.
    QTest::newRow("take the success side away")
        << "ROLE" << "" << QVector<int>{1, 1, 0, 1}
        << QStringList{"NOAUDIT ROLE WHENEVER SUCCESSFUL"};
    // A lower-case name goes out in double quotes rather than as typed.
    QTest::newRow("a user name that is no plain identifier is quoted")
        << "TABLE" << "scott" << QVector<int>{0, 0, 1, 0}
        << QStringList{"AUDIT TABLE BY \"scott\" BY ACCESS WHENEVER SUCCESSFUL"};
}

void TestAuditOptions::statementBuilder()
{
    QFETCH(QString, option);
    QFETCH(QString, users);
    QFETCH(QVector<int>, levels);
    QFETCH(QStringList, expected);
    // The whole list is compared, so the order of the statements matters as well as their text.
    QCOMPARE(OptionStatements(option, users, levels[0], levels[1], levels[2], levels[3]),
             expected);
}

// A code is the one-letter pair used by dba_obj_audit_opts: "-" for none, A for by access, S for
// by session. The entry is the "SELECT=success/failure" form, with the BY clause spelled out and
// an empty side left blank.
void TestAuditOptions::objectEncoding_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("entry");
    QTest::newRow("neither") << "-/-" << "SELECT=/";
    QTest::newRow("success by access") << "A/-" << "SELECT=BY ACCESS/";
    QTest::newRow("failure by session") << "-/S" << "SELECT=/BY SESSION";
    QTest::newRow("both") << "S/A" << "SELECT=BY SESSION/BY ACCESS";
}

void TestAuditOptions::objectEncoding()
{
    QFETCH(QString, code);
    QFETCH(QString, entry);
    // The value makes a round trip: code to option, option to entry, entry back to option, and
    // option back to code.
    const ObjectOption fromCode = OptionFromCode(QStringLiteral("SELECT"), code);
    QCOMPARE(OptionEntry(fromCode), entry);
    const ObjectOption back = OptionFromEntry(entry);
    QCOMPARE(back.word, QStringLiteral("SELECT"));
    QCOMPARE(back.success, fromCode.success);
    QCOMPARE(back.failure, fromCode.failure);
    // Indexing "-AS" by a level turns it back into a letter: 0, 1 and 2 give "-", A and S. For
    // example, the "both" row has success 2 and failure 1, which gives "S/A".
    QCOMPARE(QString(QStringLiteral("-AS")[back.success]) + QLatin1Char('/') +
                 QStringLiteral("-AS")[back.failure],
             code);
}

// Each row names the release the console reports, the command that opens the form, an option the
// dialog must list, and the view and column where the server keeps that option. The statement form
// runs on two releases and the privilege form on one.
void TestAuditOptions::addAndChangeOption_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("column");
    QTest::newRow("statement, 19") << "19.0.0.0.0" << "actAudOptsStmt" << "TRIGGER"
                                   << "dba_stmt_audit_opts" << "audit_option";
    QTest::newRow("statement, 9.2") << "9.2.0.8.0" << "actAudOptsStmt" << "TRIGGER"
                                    << "dba_stmt_audit_opts" << "audit_option";
    QTest::newRow("privilege, 10.2") << "10.2.0.4.0" << "actAudOptsPriv" << "DROP ANY INDEX"
                                     << "dba_priv_audit_opts" << "privilege";
}

void TestAuditOptions::addAndChangeOption()
{
    QFETCH(QString, release);
    QFETCH(QString, command);
    QFETCH(QString, option);
    QFETCH(QString, view);
    QFETCH(QString, column);
    AuditConsole console(release);
    auto *form = console.run<TAudOptsForm>(command);
    QVERIFY(form);
    // Only the privilege form is checked for ALL PRIVILEGES heading its name list.
    if (command == QLatin1String("actAudOptsPriv"))
        QCOMPARE(form->PrivilegeNames().value(0), QStringLiteral("ALL PRIVILEGES"));

    ModalScript modal;
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudOptForm &>(dialog);
        // QVERIFY and QCOMPARE return from the function they are in. Wrapping the checks in an
        // immediately called lambda means a failed check leaves only that lambda, and the dialog
        // step still returns its result.
        [&] {
            QVERIFY(d.cmbOption()->findText(option) >= 0);
            // With no option and no level chosen yet, OK stays disabled.
            QVERIFY(!d.btnOk()->isEnabled());
        }();
        d.cmbOption()->setCurrentText(option);
        d.eUser()->setText(QStringLiteral("SCOTT"));
        // Index 1 is by access and 2 is by session, so the expected statements audit success by
        // access and failure by session.
        d.cmbSuccess()->setCurrentIndex(1);
        d.cmbFailure()->setCurrentIndex(2);
        [&] { QVERIFY(d.btnOk()->isEnabled()); }();
        return int(QDialog::Accepted);
    });
    // The count taken here bounds statementsSince, which keeps only later log entries matching the
    // pattern, here AUDIT with or without NO.
    int before = console.logCount();
    form->actAddExecute();
    QCOMPARE(console.statementsSince(before, QStringLiteral("(NO)?AUDIT")),
             (QStringList{QStringLiteral("AUDIT %1 BY SCOTT BY ACCESS WHENEVER SUCCESSFUL")
                              .arg(option),
                          QStringLiteral("AUDIT %1 BY SCOTT BY SESSION WHENEVER NOT SUCCESSFUL")
                              .arg(option)}));
    // The server view spells the levels out, so the pair reads "BY ACCESS/BY SESSION".
    QCOMPARE(optionRow(console, view, column, option, QStringLiteral("SCOTT")),
             QStringLiteral("BY ACCESS/BY SESSION"));

    // Edit: only the failure side changes; the row stays focused.
    const int node = nodeWith(*form->VST(), column.toUpper(), option);
    // nodeWith takes the tree's column name in upper case, while the view columns here are lower
    // case. A result of -1 means no row matched.
    QVERIFY(node >= 0);
    form->VST()->focusNode(node);
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudOptForm &>(dialog);
        [&] {
            QCOMPARE(d.windowTitle(), command == QLatin1String("actAudOptsStmt")
                                          ? QStringLiteral("Опция аудита операторов")
                                          : QStringLiteral("Опция аудита привилегий"));
            // When editing, the option box is locked, and the user and both levels are filled in
            // from the focused row.
            QVERIFY(!d.cmbOption()->isEnabled());
            QCOMPARE(d.eUser()->text(), QStringLiteral("SCOTT"));
            QCOMPARE(d.cmbSuccess()->currentIndex(), 1);
            QCOMPARE(d.cmbFailure()->currentIndex(), 2);
        }();
        // Failure moves from by session (2) to by access (1). Only that side is cleared and
        // audited again; the unchanged success side sends nothing.
        d.cmbFailure()->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    before = console.logCount();
    form->actEditExecute();
    QCOMPARE(console.statementsSince(before, QStringLiteral("(NO)?AUDIT")),
             (QStringList{QStringLiteral("NOAUDIT %1 BY SCOTT WHENEVER NOT SUCCESSFUL").arg(option),
                          QStringLiteral("AUDIT %1 BY SCOTT BY ACCESS WHENEVER NOT SUCCESSFUL")
                              .arg(option)}));
    QCOMPARE(optionRow(console, view, column, option, QStringLiteral("SCOTT")),
             QStringLiteral("BY ACCESS/BY ACCESS"));
    // After the list reloads, the focused node still holds the edited option.
    QCOMPARE(ListForms::VSTValueText(ListForms::VSTGetNodeValue(
                 form->VST()->vstModel(), form->VST()->focusedNode(), column.toUpper())),
             option);
    QCOMPARE(modal.unexpected(), QStringList());
}

// Editing a row enables OK only while at least one side has a level and the option text names a
// known option. Rejecting the dialog must leave nothing in the log.
void TestAuditOptions::editNeedsALevel()
{
    AuditConsole console;
    auto *form = console.run<TAudOptsForm>(QStringLiteral("actAudOptsStmt"));
    form->VST()->focusNode(nodeWith(*form->VST(), QStringLiteral("AUDIT_OPTION"),
                                    QStringLiteral("SYSTEM AUDIT")));
    ModalScript modal;
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudOptForm &>(dialog);
        d.cmbSuccess()->setCurrentIndex(0);
        d.cmbFailure()->setCurrentIndex(0);
        [&] { QVERIFY(!d.btnOk()->isEnabled()); }();
        d.cmbFailure()->setCurrentIndex(2);
        [&] { QVERIFY(d.btnOk()->isEnabled()); }();
        // Text that is no option name never reaches a statement.
        d.cmbOption()->setEnabled(true);
        d.cmbOption()->setCurrentText(QStringLiteral("TABLE BY SCOTT;"));
        [&] { QVERIFY(!d.btnOk()->isEnabled()); }();
        return int(QDialog::Rejected);
    });
    const int before = console.logCount();
    form->actEditExecute();
    // The whole log after the count is compared, not only its AUDIT entries.
    QCOMPARE(console.logSince(before), QStringList());
}

// Two selected rows are removed after a single confirmation, each with its own NOAUDIT. A row that
// carries a user also gets a BY clause naming that user.
void TestAuditOptions::removeOptions()
{
    AuditConsole console;
    auto *form = console.run<TAudOptsForm>(QStringLiteral("actAudOptsStmt"));
    selectSids(*form->VST(), {QStringLiteral("ROLE"), QStringLiteral("DELETE TABLE")},
               QStringLiteral("AUDIT_OPTION"));
    ModalScript modal;
    // The confirmation is a message box, answered through setBoxAnswer rather than a queued dialog
    // step.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actDeleteExecute();
    QCOMPARE(modal.messages(),
             QStringList{QStringLiteral("Вы уверены, что хотите удалить выбранные опции")});
    // DELETE TABLE is sent before ROLE, although selectSids named ROLE first, so the statement
    // order does not follow the order of selection.
    QCOMPARE(console.statementsSince(before, QStringLiteral("NOAUDIT")),
             (QStringList{QStringLiteral("NOAUDIT DELETE TABLE BY HR"), QStringLiteral("NOAUDIT ROLE")}));
    QCOMPARE(optionRow(console, QStringLiteral("dba_stmt_audit_opts"),
                       QStringLiteral("audit_option"), QStringLiteral("ROLE"), QString()),
             QStringLiteral("<none>"));
    // The removed option is also dropped from the list.
    QCOMPARE(nodeWith(*form->VST(), QStringLiteral("AUDIT_OPTION"), QStringLiteral("ROLE")), -1);
}

// The object form reports a different FormId for each release, and both its Add caption and its
// entry count follow that id.
void TestAuditOptions::objectOptions_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("formId");
    QTest::newRow("19") << "19.0.0.0.0" << 1011;
    QTest::newRow("9.2") << "9.2.0.8.0" << 1012;
}

void TestAuditOptions::objectOptions()
{
    QFETCH(QString, release);
    QFETCH(int, formId);
    AuditConsole console(release);
    auto *form = console.run<TAudOptsForm>(QStringLiteral("actAudOptsObj"));
    QVERIFY(form);
    QCOMPARE(form->FormId(), formId);
    // Form 1011 uses the plural Add caption and the other form the singular one.
    QCOMPARE(form->actAdd()->text(), formId == 1011 ? QStringLiteral("Добавить опции...")
                                                    : QStringLiteral("Добавить опцию..."));

    // Edit SCOTT.EMP: only the changed side of SELECT goes to the server, although the table's
    // row holds options (REFERENCE, EXECUTE ...) that a table does not take.
    form->VST()->focusNode(
        nodeWith(*form->VST(), QStringLiteral("OBJECT_NAME"), QStringLiteral("EMP")));
    ModalScript modal;
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudObjOptsForm &>(dialog);
        [&] {
            QCOMPARE(d.windowTitle(), QStringLiteral("Опции аудита объекта"));
            // When editing, the type box is locked and the level boxes come from the row: DELETE
            // success and SELECT failure are set to by access, and EXECUTE, which a table does not
            // take, is disabled.
            QVERIFY(!d.cmbType()->isEnabled());
            QCOMPARE(d.cmbObject()->currentText(), QStringLiteral("EMP"));
            QCOMPARE(d.SuccessBox(QStringLiteral("DELETE"))->currentIndex(), 1);
            QCOMPARE(d.FailureBox(QStringLiteral("SELECT"))->currentIndex(), 1);
            QVERIFY(!d.SuccessBox(QStringLiteral("EXECUTE"))->isEnabled());
            // The dialog holds 17 entries under form 1011 and 16 under 1012.
            QCOMPARE(d.Entries().size(), formId == 1011 ? 17 : 16);
        }();
        // SELECT success goes from none to by session. Because the old side had no level, no
        // NOAUDIT comes first, and the untouched failure side sends nothing.
        d.SuccessBox(QStringLiteral("SELECT"))->setCurrentIndex(2);
        return int(QDialog::Accepted);
    });
    int before = console.logCount();
    form->actEditExecute();
    QCOMPARE(console.statementsSince(before, QStringLiteral("(NO)?AUDIT")),
             QStringList{QStringLiteral("AUDIT SELECT ON SCOTT.EMP BY SESSION WHENEVER SUCCESSFUL")});
    // Matching "ORA-" catches any server error written to the log during the edit.
    QCOMPARE(console.statementsSince(before, QStringLiteral("ORA-")), QStringList());
    // SEL now reads S/A: the new by-session success next to the by-access failure the row already
    // had.
    QCOMPARE(objectRow(console, QStringLiteral("SCOTT"), QStringLiteral("EMP")),
             QStringLiteral("-/- A/A S/S S/A A/A -/-"));

    // Add: a view of SYS with only SELECT on success by session.
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudObjOptsForm &>(dialog);
        [&] {
            QCOMPARE(d.windowTitle(), QStringLiteral("Новые опции аудита объекта"));
            // A new object dialog keeps OK disabled until type, owner and object are chosen.
            QVERIFY(!d.btnOk()->isEnabled());
        }();
        d.cmbType()->setCurrentText(QStringLiteral("VIEW"));
        d.cmbOwner()->setCurrentText(QStringLiteral("SYS"));
        d.cmbObject()->setCurrentText(QStringLiteral("DBA_USERS"));
        [&] {
            QVERIFY(d.btnOk()->isEnabled());
            QVERIFY(!d.SuccessBox(QStringLiteral("ALTER"))->isEnabled());
            QVERIFY(d.SuccessBox(QStringLiteral("SELECT"))->isEnabled());
        }();
        d.SuccessBox(QStringLiteral("SELECT"))->setCurrentIndex(2);
        return int(QDialog::Accepted);
    });
    before = console.logCount();
    form->actAddExecute();
    QCOMPARE(console.statementsSince(before, QStringLiteral("(NO)?AUDIT")),
             QStringList{
                 QStringLiteral("AUDIT SELECT ON SYS.DBA_USERS BY SESSION WHENEVER SUCCESSFUL")});
    // In the new row only the SEL column carries a level.
    QCOMPARE(objectRow(console, QStringLiteral("SYS"), QStringLiteral("DBA_USERS")),
             QStringLiteral("-/- -/- -/- S/- -/- -/-"));
    QVERIFY(nodeWith(*form->VST(), QStringLiteral("OBJECT_NAME"), QStringLiteral("DBA_USERS")) >=
            0);

    // A directory is audited ON DIRECTORY, without an owner.
    modal.then([&](QDialog &dialog) {
        auto &d = static_cast<TAudObjOptsForm &>(dialog);
        // SYS is set as owner, yet the directory statement names no owner.
        d.cmbType()->setCurrentText(QStringLiteral("DIRECTORY"));
        d.cmbOwner()->setCurrentText(QStringLiteral("SYS"));
        d.cmbObject()->setCurrentText(QStringLiteral("DATA_PUMP_DIR"));
        // Index 1 is by access on the READ failure side, which the REA column shows as -/A.
        d.FailureBox(QStringLiteral("READ"))->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    before = console.logCount();
    form->actAddExecute();
    QCOMPARE(console.statementsSince(before, QStringLiteral("(NO)?AUDIT")),
             QStringList{QStringLiteral(
                 "AUDIT READ ON DIRECTORY DATA_PUMP_DIR BY ACCESS WHENEVER NOT SUCCESSFUL")});
    QCOMPARE(objectRow(console, QStringLiteral("SYS"), QStringLiteral("DATA_PUMP_DIR")),
             QStringLiteral("-/- -/- -/- -/- -/- -/A"));

    // Removing takes every option of the object.
    selectSids(*form->VST(), {QStringLiteral("EMP")}, QStringLiteral("OBJECT_NAME"));
    // Deleting an object sends one NOAUDIT ALL. Its view row remains with every code at -/-, while
    // the list drops the object.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    before = console.logCount();
    form->actDeleteExecute();
    QCOMPARE(modal.messages().last(),
             QStringLiteral("Вы уверены, что хотите удалить все опции аудита объекта"));
    QCOMPARE(console.statementsSince(before, QStringLiteral("NOAUDIT")),
             QStringList{QStringLiteral("NOAUDIT ALL ON SCOTT.EMP")});
    QCOMPARE(objectRow(console, QStringLiteral("SCOTT"), QStringLiteral("EMP")),
             QStringLiteral("-/- -/- -/- -/- -/- -/-"));
    QCOMPARE(nodeWith(*form->VST(), QStringLiteral("OBJECT_NAME"), QStringLiteral("EMP")), -1);
    QCOMPARE(modal.unexpected(), QStringList());
}

// FLASHBACK is offered only from 10.2 on; on 9.2 its box is hidden and it is missing from the
// entries.
void TestAuditOptions::objectDialogByRelease_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("flashback");
    QTest::newRow("9.2") << "9.2.0.8.0" << false;
    QTest::newRow("10.2") << "10.2.0.4.0" << true;
}

void TestAuditOptions::objectDialogByRelease()
{
    QFETCH(QString, release);
    QFETCH(bool, flashback);
    AuditConsole console(release);
    // The dialog is built directly, with no list form and empty owner, object and type, once the
    // console for the row's release exists.
    TAudObjOptsForm dialog(QString(), QString(), QString(), {});
    // isVisibleTo asks whether the box would show once the dialog is shown, since the dialog
    // itself never is.
    QCOMPARE(dialog.SuccessBox(QStringLiteral("FLASHBACK"))->isVisibleTo(&dialog), flashback);
    QCOMPARE(dialog.Entries().filter(QStringLiteral("FLASHBACK")).size(), flashback ? 1 : 0);
    // Materialized views are listed by the dictionary's own type name.
    dialog.cmbType()->setCurrentText(QStringLiteral("MVIEW"));
    QCOMPARE(dialog.Type(), QStringLiteral("MATERIALIZED VIEW"));
    QVERIFY(dialog.SuccessBox(QStringLiteral("INDEX"))->isEnabled());
    QVERIFY(!dialog.SuccessBox(QStringLiteral("RENAME"))->isEnabled());
    // A type the list does not know leaves every level disabled.
    TAudObjOptsForm odd(QStringLiteral("SYS"), QStringLiteral("X"), QStringLiteral("QUEUE"), {});
    // ObjectOptionColumns supplies every column word, so each success box of the unknown type is
    // checked.
    for (const OptionColumn &column : ObjectOptionColumns())
        QVERIFY(!odd.SuccessBox(QLatin1String(column.word))->isEnabled());
}

// Rejecting the privilege option dialog, even after a level was picked, and rejecting the new
// object dialog must both send nothing. Both queued steps must be used up.
void TestAuditOptions::cancelSendsNothing()
{
    AuditConsole console;
    auto *form = console.run<TAudOptsForm>(QStringLiteral("actAudOptsPriv"));
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        static_cast<TAudOptForm &>(dialog).cmbSuccess()->setCurrentIndex(1);
        return int(QDialog::Rejected);
    });
    modal.then([](QDialog &) { return int(QDialog::Rejected); });
    const int before = console.logCount();
    form->actAddExecute();
    // A second form opened by the same console runs the second queued step.
    console.run<TAudOptsForm>(QStringLiteral("actAudOptsObj"))->actAddExecute();
    QCOMPARE(console.logSince(before), QStringList());
    QCOMPARE(modal.stepsLeft(), 0);
}

QTEST_MAIN(TestAuditOptions)
#include "tst_audit_options.moc"
