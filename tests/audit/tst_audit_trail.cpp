/*
 * Opens the audit trail list forms through the console fixture and checks several behaviours: the
 * default and chosen period, the red foreground of failed records, which views offer record
 * properties and delete, the record properties dialog, and deleting several records when the
 * server refuses one of them. Each list slot shows the main window, runs a form by command name,
 * sets a period with SetPeriod or the period dialog, and triggers actRefresh before reading the
 * VST model. Node values are read by upper-case column name through VSTGetNodeValue and
 * VSTValueText. The last slot creates fresh records by setting options through the option forms
 * and then working in separate sessions.
 */
#include "AuditFixtures.h"

#include "audit/AudObjOptsForm.h"
#include "audit/AudOptForm.h"
#include "audit/AudOptsForm.h"
#include "audit/AudRecPropsForm.h"
#include "audit/AudViewForm.h"
#include "listforms/DateForm.h"

#include <QBrush>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using Audit::TAudRecPropsForm;
using Audit::TAudViewForm;

namespace {

// Counts sys.aud$ rows matching a WHERE clause spliced in as text. The query returns rows as
// strings, and value(0) on an empty list gives an empty string, which toInt reads as 0.
int count(Console &console, const QString &where)
{
    return console.query(QStringLiteral("SELECT count(*) FROM sys.aud$ WHERE ") + where)
        .value(0)
        .toInt();
}

} // namespace

// The trail views: the period, the red failures, the record dialog and deleting records.
class TestAuditTrail : public QObject
{
    Q_OBJECT

private slots:
    void opensEmptyThenShowsToday();
    void periodChoice();
    void failuresAreRed();
    void sessionViewsHaveNoRecordActions_data();
    void sessionViewsHaveNoRecordActions();
    void logoffRecordDialog();
    void grantRecordDialog();
    void deleteInOneTransaction();
    void auditedWorkShowsInTodaysTrail();
};

// The trail form opens with no rows until it is refreshed, and its default period runs from
// midnight to the last millisecond of today.
void TestAuditTrail::opensEmptyThenShowsToday()
{
    AuditConsole console;
    console.main().show();
    // A logon of today, done through the console's own connection.
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    auto *form = console.run<TAudViewForm>(QStringLiteral("actAudViewTrail"));
    QVERIFY(form);
    QCOMPARE(form->FormId(), 1003);
    QCOMPARE(form->VST()->vstModel().nodeCount(), 0);
    const QDate today = QDate::currentDate();
    QCOMPARE(form->PeriodStart(), QDateTime(today, QTime(0, 0)));
    QCOMPARE(form->PeriodEnd(), QDateTime(today, QTime(23, 59, 59, 999)));
    form->actRefresh()->trigger();
    const ListForms::VSTModel &model = form->VST()->vstModel();
    QVERIFY(model.nodeCount() > 0);
    // Every row's TIMESTAMP must fall on today's date.
    for (int node = 0; node < model.nodeCount(); ++node) {
        const QDateTime at =
            ListForms::VSTGetNodeValue(model, node, QStringLiteral("TIMESTAMP")).toDateTime();
        QCOMPARE(at.date(), today);
    }
    QVERIFY(nodeWith(*form->VST(), QStringLiteral("ACTION_NAME"), QStringLiteral("LOGON")) >= 0);
}

// Choosing CurrentWeek in the period dialog, which opens on Today, starts the period on this
// week's Monday at midnight and ends it today at 23:59:59.999.
void TestAuditTrail::periodChoice()
{
    AuditConsole console;
    console.main().show();
    auto *form = console.run<TAudViewForm>(QStringLiteral("actAudViewSession"));
    QCOMPARE(form->FormId(), 1005);
    ModalScript modal;
    modal.then([](QDialog &dialog) {
        auto &d = static_cast<ListForms::TDateForm &>(dialog);
        [&] { QCOMPARE(d.cmbQuick()->currentIndex(), int(ListForms::TDateForm::Today)); }();
        d.cmbQuick()->setCurrentIndex(ListForms::TDateForm::CurrentWeek);
        return int(QDialog::Accepted);
    });
    form->actSetPeriod()->trigger();
    const QDate today = QDate::currentDate();
    QCOMPARE(form->PeriodStart(),
             QDateTime(today.addDays(1 - today.dayOfWeek()), QTime(0, 0)));
    QCOMPARE(form->PeriodEnd(), QDateTime(today, QTime(23, 59, 59, 999)));
    // TRUNC(SYSDATE, 'IW') is the Monday that starts the ISO week, matching PeriodStart. Rows of
    // the console's own session are left out, so the form's list must leave them out too for the
    // counts to agree.
    const QString inWeek = console
                               .query(QStringLiteral(
                                   "SELECT count(*) FROM dba_audit_session WHERE timestamp "
                                   "BETWEEN TRUNC(SYSDATE, 'IW') AND TRUNC(SYSDATE) + 1 "
                                   "AND sessionid <> USERENV('SESSIONID')"))
                               .value(0);
    // Both sides are compared as text, because query returns its value as a string.
    QCOMPARE(QString::number(form->VST()->vstModel().nodeCount()), inWeek);
}

// Over the last eight days, a row with a nonzero RETURNCODE is red in every column, and every
// other row is red in none. At least one failure must be present, or the check proves nothing.
void TestAuditTrail::failuresAreRed()
{
    AuditConsole console;
    console.main().show();
    auto *form = console.run<TAudViewForm>(QStringLiteral("actAudViewTrail"));
    form->SetPeriod(QDateTime::currentDateTime().addDays(-8), QDateTime::currentDateTime());
    form->actRefresh()->trigger();
    const ListForms::VSTModel &model = form->VST()->vstModel();
    int failed = 0;
    for (int node = 0; node < model.nodeCount(); ++node) {
        const bool failure =
            ListForms::VSTGetNodeValue(model, node, QStringLiteral("RETURNCODE")).toInt() != 0;
        failed += failure;
        for (int column = 0; column < model.columnCount(); ++column) {
            const QVariant brush =
                model.data(model.index(model.indexOfNode(node).row(), column), Qt::ForegroundRole);
            // A missing foreground, an invalid QVariant, counts as not red.
            QCOMPARE(brush.isValid() && brush.value<QBrush>().color() == Qt::red, failure);
        }
    }
    QVERIFY(failed > 0);
}

// The session view has no record actions; the statement, object and access views do, each on its
// own release.
void TestAuditTrail::sessionViewsHaveNoRecordActions_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("recordActions");
    QTest::newRow("session audit") << "19.0.0.0.0" << "actAudViewSession" << false;
    QTest::newRow("statement audit") << "19.0.0.0.0" << "actAudViewStatement" << true;
    QTest::newRow("object audit, 9.2") << "9.2.0.8.0" << "actAudViewObject" << true;
    QTest::newRow("access audit, 10.2") << "10.2.0.4.0" << "actAudViewExists" << true;
}

void TestAuditTrail::sessionViewsHaveNoRecordActions()
{
    QFETCH(QString, release);
    QFETCH(QString, command);
    QFETCH(bool, recordActions);
    AuditConsole console(release);
    console.main().show();
    auto *form = console.run<TAudViewForm>(command);
    QVERIFY(form);
    form->SetPeriod(QDateTime::currentDateTime().addDays(-8), QDateTime::currentDateTime());
    form->actRefresh()->trigger();
    QVERIFY(form->VST()->vstModel().nodeCount() > 0);
    // On the session view Properties and Delete are hidden, not merely disabled.
    QCOMPARE(form->actProperties()->isVisible(), recordActions);
    QCOMPARE(form->actDelete()->isVisible(), recordActions);
    form->VST()->focusNode(0);
    ModalScript modal;
    // One rejecting step is queued, and a double-click uses it only on views with record actions,
    // which dialogsShown then reports as 1.
    modal.then([](QDialog &) { return int(QDialog::Rejected); });
    emit form->VST()->doubleClicked(form->VST()->vstModel().indexOfNode(0));
    QCOMPARE(modal.dialogsShown(), recordActions ? 1 : 0);
}

// Picks a record with action 101 whose logoff_dlock, session_cpu and priv_used are all set, then
// opens its dialog directly by session and entry id.
void TestAuditTrail::logoffRecordDialog()
{
    AuditConsole console;
    const QStringList logoff = console.query(QStringLiteral(
        "SELECT sessionid, entryid FROM dba_audit_trail WHERE action = 101 AND "
        "logoff_dlock IS NOT NULL AND session_cpu IS NOT NULL AND priv_used IS NOT NULL AND "
        "ROWNUM = 1"));
    QVERIFY(!logoff.isEmpty());
    // The console joins columns with '|', so the first row splits into session id and entry id.
    const QStringList ids = logoff.first().split(QLatin1Char('|'));
    TAudRecPropsForm dialog(ids[0].toLongLong(), ids[1].toLongLong());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Свойства записи аудита: SESSIONID = ") + ids[0] +
                                       QStringLiteral(", ENTRYID = ") + ids[1]);
    QCOMPARE(dialog.ValueOf(QStringLiteral("ID сеанса:"))->text(), ids[0]);
    QCOMPARE(dialog.ValueOf(QStringLiteral("Имя:"))->text(), QStringLiteral("LOGOFF"));
    // Details() yields caption and value pairs, and only the captions are collected here.
    QStringList captions;
    for (const auto &slot : dialog.Details())
        captions << slot.first;
    // Six slots: the transaction and SCN pairs fall off the end.
    QCOMPARE(captions, (QStringList{"Время отключения:", "Логических чтений:",
                                    "Взаимоблокировок:", "CPU:", "Код возврата:", "Привилегия:"}));
    QCOMPARE(dialog.ValueOf(QStringLiteral("Привилегия:"))->text(),
             QStringLiteral("CREATE SESSION"));
}

// A record with action 108 and admin_option 'A' shows its privilege, its grantee and YES in the
// first three detail slots.
void TestAuditTrail::grantRecordDialog()
{
    AuditConsole console;
    const QStringList grant = console.query(QStringLiteral(
        "SELECT sessionid, entryid, sys_privilege, grantee, transactionid FROM dba_audit_trail "
        "WHERE action = 108 AND admin_option = 'A' AND ROWNUM = 1"));
    QVERIFY(!grant.isEmpty());
    const QStringList v = grant.first().split(QLatin1Char('|'));
    TAudRecPropsForm dialog(v[0].toLongLong(), v[1].toLongLong());
    const auto details = dialog.Details();
    // QList::value returns an empty pair past the end, so a short list fails the comparison
    // instead of reading out of range.
    QCOMPARE(details.value(0), qMakePair(QStringLiteral("Привилегия:"), v[2]));
    QCOMPARE(details.value(1), qMakePair(QStringLiteral("Кому выдана:"), v[3]));
    QCOMPARE(details.value(2), qMakePair(QStringLiteral("Право передачи:"), QStringLiteral("YES")));
    // A record that is gone opens with empty labels.
    TAudRecPropsForm gone(1, 999);
    QCOMPARE(gone.ValueOf(QStringLiteral("Имя в БД:"))->text(), QString());
    QCOMPARE(gone.mComment()->toPlainText(), QString());
}

// Deletes three selected object-trail records while a trigger aborts the delete of the second. The
// other two still go and stay committed, one failure message follows the confirmation, and the log
// gets a summary with the count instead of DELETE texts.
void TestAuditTrail::deleteInOneTransaction()
{
    AuditConsole console;
    console.main().show();
    auto *form = console.run<TAudViewForm>(QStringLiteral("actAudViewObject"));
    form->SetPeriod(QDateTime::currentDateTime().addDays(-8), QDateTime::currentDateTime());
    form->actRefresh()->trigger();
    const ListForms::VSTModel &model = form->VST()->vstModel();
    QVERIFY(model.nodeCount() >= 3);
    QStringList keys;
    // Each key is "sessionid/entryid" of one of the first three rows.
    for (int node = 0; node < 3; ++node)
        keys << ListForms::VSTValueText(
                    ListForms::VSTGetNodeValue(model, node, QStringLiteral("SESSIONID"))) +
                    QLatin1Char('/') +
                    ListForms::VSTValueText(
                        ListForms::VSTGetNodeValue(model, node, QStringLiteral("ENTRYID")));
    // The second record cannot go: the others still do, and are committed.
    const QStringList blocked = keys[1].split(QLatin1Char('/'));
    // The trigger is written with RAISE(ABORT) on demo_aud$ and aborts only the delete whose
    // session and entry id match the second key.
    console.changeInstance(
        QStringLiteral("CREATE TRIGGER keep_one BEFORE DELETE ON \"demo_aud$\" WHEN "
                       "old.sessionid = %1 AND old.entryid = %2 BEGIN SELECT RAISE(ABORT, "
                       "'record is kept'); END")
            .arg(blocked[0], blocked[1]));
    // The selection is cleared first, so exactly the three rows are selected whatever the form had
    // focused.
    form->VST()->selectionModel()->clearSelection();
    for (int node = 0; node < 3; ++node)
        form->VST()->selectionModel()->select(model.indexOfNode(node),
                                              QItemSelectionModel::Select |
                                                  QItemSelectionModel::Rows);
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actDelete()->trigger();
    QCOMPARE(modal.messages().value(0),
             QStringLiteral("Вы уверены, что хотите удалить выбранные записи"));
    QCOMPARE(modal.messages().size(), 2); // the question and the one failure
    const QStringList log = console.logSince(before);
    QVERIFY(log.filter(QStringLiteral("DELETE")).isEmpty());
    QCOMPARE(log.filter(QStringLiteral("Записи аудита удалены")),
             QStringList{QStringLiteral("Записи аудита удалены: 2, пользователь SYSTEM")});
    // Only the blocked record, at index 1, is still in sys.aud$.
    for (int i = 0; i < 3; ++i) {
        const QStringList k = keys[i].split(QLatin1Char('/'));
        QCOMPARE(count(console, QStringLiteral("sessionid = %1 AND entryid = %2").arg(k[0], k[1])),
                 i == 1 ? 1 : 0);
    }
    // Nothing removed: no summary line.
    console.changeInstance(QStringLiteral("DROP TRIGGER keep_one; CREATE TRIGGER keep_all BEFORE "
                                          "DELETE ON \"demo_aud$\" BEGIN SELECT RAISE(ABORT, "
                                          "'kept'); END"));
    // With every delete aborted, deleting the focused row writes no summary line.
    form->VST()->focusNode(0);
    const int again = console.logCount();
    form->actDelete()->trigger();
    QVERIFY(console.logSince(again).filter(QStringLiteral("Записи аудита удалены")).isEmpty());
}

// Sets session audit for HR and SELECT audit on SYS.DBA_USERS through the option dialogs, then
// creates records in separate sessions. Today's trail must show HR's SELECT, a LOGOFF and a
// refused logon drawn in red, and the SELECT record's dialog must show its object.
void TestAuditTrail::auditedWorkShowsInTodaysTrail()
{
    AuditConsole console;
    console.main().show();
    ModalScript modal;
    // Logons of HR and reads of DBA_USERS, both by access.
    modal.then([](QDialog &dialog) {
        auto &d = static_cast<Audit::TAudOptForm &>(dialog);
        d.cmbOption()->setCurrentText(QStringLiteral("SESSION"));
        d.eUser()->setText(QStringLiteral("HR"));
        d.cmbSuccess()->setCurrentIndex(1);
        // Index 1 on both sides is by access.
        d.cmbFailure()->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    console.run<Audit::TAudOptsForm>(QStringLiteral("actAudOptsStmt"))->actAddExecute();
    modal.then([](QDialog &dialog) {
        auto &d = static_cast<Audit::TAudObjOptsForm &>(dialog);
        d.cmbType()->setCurrentText(QStringLiteral("VIEW"));
        d.cmbOwner()->setCurrentText(QStringLiteral("SYS"));
        d.cmbObject()->setCurrentText(QStringLiteral("DBA_USERS"));
        d.SuccessBox(QStringLiteral("SELECT"))->setCurrentIndex(1);
        return int(QDialog::Accepted);
    });
    console.run<Audit::TAudOptsForm>(QStringLiteral("actAudOptsObj"))->actAddExecute();
    // SEL reads A/-: success by access and no failure audit.
    QCOMPARE(console.query(QStringLiteral("SELECT sel FROM dba_obj_audit_opts WHERE owner = "
                                          "'SYS' AND object_name = 'DBA_USERS'")),
             QStringList{QStringLiteral("A/-")});

    // A second connection logs on as HR, reads the view and logs off; a typo fails.
    {
        // hr goes out of scope at the closing brace, before the trail is read, and a LOGOFF row
        // for HR is expected afterwards.
        auto hr = Oracle::createSession(Console::Server);
        hr->connect(Console::params(QStringLiteral("HR"), QStringLiteral("hr")));
        hr->query(QStringLiteral("SELECT username FROM dba_users"));
    }
    int refusal = 0;
    // A wrong password must throw OracleError with code 1017. If nothing is thrown, refusal stays
    // 0 and the comparison fails.
    try {
        Oracle::createSession(Console::Server)
            ->connect(Console::params(QStringLiteral("HR"), QStringLiteral("typo")));
    } catch (const Oracle::OracleError &error) {
        refusal = error.code();
    }
    QCOMPARE(refusal, 1017);

    auto *trail = console.run<TAudViewForm>(QStringLiteral("actAudViewTrail"));
    // The trail keeps its default period of today.
    trail->actRefresh()->trigger();
    const ListForms::VSTModel &model = trail->VST()->vstModel();
    int select = -1;
    int logoff = -1;
    int refused = -1;
    for (int node = 0; node < model.nodeCount(); ++node) {
        auto text = [&](const char *column) {
            return ListForms::VSTValueText(
                ListForms::VSTGetNodeValue(model, node, QLatin1String(column)));
        };
        // Only HR rows from the last 600 seconds count, so records left by earlier runs are
        // skipped.
        if (text("USERNAME") != QLatin1String("HR") ||
            ListForms::VSTGetNodeValue(model, node, QStringLiteral("TIMESTAMP")).toDateTime() <
                QDateTime::currentDateTime().addSecs(-600))
            continue;
        // When several rows match, the last one in list order wins.
        if (text("ACTION_NAME") == QLatin1String("SELECT") &&
            text("OBJ_NAME") == QLatin1String("DBA_USERS"))
            select = node;
        else if (text("ACTION_NAME") == QLatin1String("LOGOFF"))
            logoff = node;
        else if (text("ACTION_NAME") == QLatin1String("LOGON") &&
                 text("RETURNCODE") == QLatin1String("1017"))
            refused = node;
    }
    QVERIFY(select >= 0);
    QVERIFY(logoff >= 0);
    QVERIFY(refused >= 0);
    // The refused logon, with its nonzero return code, is drawn in red.
    QCOMPARE(model.data(model.indexOfNode(refused), Qt::ForegroundRole).value<QBrush>().color(),
             QColor(Qt::red));

    // The record opens with its object.
    trail->VST()->focusNode(select);
    // Double-clicking the focused SELECT row opens its record dialog, which shows the object as
    // owner.name and the database user as HR.
    modal.then([](QDialog &dialog) {
        auto &d = static_cast<TAudRecPropsForm &>(dialog);
        [&] {
            QCOMPARE(d.ValueOf(QStringLiteral("Имя:"))->text(), QStringLiteral("SELECT"));
            QCOMPARE(d.ValueOf(QStringLiteral("Объект:"))->text(),
                     QStringLiteral("SYS.DBA_USERS"));
            QCOMPARE(d.ValueOf(QStringLiteral("Имя в БД:"))->text(), QStringLiteral("HR"));
        }();
        return int(QDialog::Rejected);
    });
    emit trail->VST()->doubleClicked(model.indexOfNode(select));
    // Every queued step must be used, and no unscripted dialog may appear.
    QCOMPARE(modal.stepsLeft(), 0);
    QCOMPARE(modal.unexpected(), QStringList());
}

QTEST_MAIN(TestAuditTrail)
#include "tst_audit_trail.moc"
