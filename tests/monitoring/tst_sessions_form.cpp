/*
 * Qt Test cases that drive the monitoring console's session lists (and, for one check, its process
 * list) against a seeded demo instance. Each test builds its own MonitoringConsole, opens a list
 * by its command name, then selects rows, triggers actions and answers dialogs through a
 * ModalScript. It then compares three things: the statements logged since a count taken just
 * before the action, the instance state read back by query, and the grid's cells, colours and tree
 * shape. The ModalScript must exist before an action fires so that message boxes and dialogs get
 * the scripted answers. The helpers in the anonymous namespace find rows by their SID value and
 * columns by name, so they all assume the SID is present in the grid.
 */
#include "MonitoringFixtures.h"

#include "monitoring/ProcessForm.h"
#include "monitoring/SessionPropsForm.h"
#include "monitoring/TraceForm.h"

#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>

using Monitoring::KillKind;
using Monitoring::TSessionsForm;

namespace {

// Seed sessions: the blocking chain 41 -> 47 -> 53 and 41 -> 58, a killed session 55, a job
// slave 24 and a session 60 whose last wait was shorter than 10 ms.
const QString serialOf47 = QStringLiteral("15213");
// Serial numbers the seed gives sessions 47 and 53. Every expected kill, disconnect or trace
// statement quotes them after the SID, as in '47,15213'.
const QString serialOf53 = QStringLiteral("6144");

// Reads the status from v$session on the instance rather than from the grid, so it still sees
// sessions that the list's status filter hides. value(0) takes the first column of the first row
// returned.
QString sessionState(Console &console, const QString &sid)
{
    return console.query(QStringLiteral("SELECT status FROM v$session WHERE sid = ") + sid)
        .value(0);
}

QString cellText(const ListForms::VSTGrid &grid, const QString &sid, const QString &column)
{
    // nodeWith finds the node whose SID cell equals sid; columnOf turns the column name into its
    // index.
    return grid.vstModel().cellText(nodeWith(grid, QStringLiteral("SID"), sid),
                                    columnOf(grid, column));
}

QVariant cellColour(const ListForms::VSTGrid &grid, const QString &sid, const QString &column)
{
    // Builds a model index from the node's row and the named column under an empty parent, which
    // addresses the row at the top level of a flat list.
    const QModelIndex index = grid.vstModel().index(
        grid.vstModel().indexOfNode(nodeWith(grid, QStringLiteral("SID"), sid)).row(),
        columnOf(grid, column), {});
    // An invalid QVariant means no foreground was set for the cell; the tests treat that as the
    // default colour.
    return grid.vstModel().data(index, Qt::ForegroundRole);
}

// The tree as "sid<parent sid" in tree order, "-" for a top row.
QStringList treeShape(const ListForms::VSTGrid &grid)
{
    const ListForms::VSTModel &model = grid.vstModel();
    QStringList shape;
    for (int node : model.treeOrder()) {
        // A negative parent marks a top row. For example, node 53 under 47 is written "53<47" and
        // node 41 is written "41<-".
        const int parent = model.nodeParent(node);
        shape << ListForms::VSTValueText(ListForms::VSTGetNodeValue(model, node, "SID")) + "<" +
                     (parent < 0 ? QStringLiteral("-")
                                 : ListForms::VSTValueText(
                                       ListForms::VSTGetNodeValue(model, parent, "SID")));
    }
    return shape;
}

} // namespace

// Each slot opens its own console and seed, so no test depends on another's kills, filters or
// tabs. Every slot ending in _data feeds its rows to the slot of the same name.
class TestSessionsForm : public QObject
{
    Q_OBJECT

private slots:
    void killOrDisconnect_data();
    void killOrDisconnect();
    void answeringNoSendsNothing();
    void failingRowDoesNotStopTheOthers();
    void statusAndTypeChoicesAreKept();
    void sessionCountCountsTheInstance();
    void waitCellTexts_data();
    void waitCellTexts();
    void colours();
    void queueTree_data();
    void queueTree();
    void traceStatements_data();
    void traceStatements();
    void traceNeedsASession();
    void malformedSessionNumbersSendNothing_data();
    void malformedSessionNumbersSendNothing();
    void queueFocusesARowAndKeepsItsPlace();
    void failedLogonLeavesTheListWorking();
    void listWithoutDictionaryAccessReportsOnce_data();
    void listWithoutDictionaryAccessReportsOnce();
    void propertiesOfTheFocusedRow();
};

// The kind is stored as int and cast back with KillKind(kind) in the test. The question is
// singular for one selected row and plural for two.
void TestSessionsForm::killOrDisconnect_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("sids");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("kill one") << int(KillKind::Kill) << QStringList{"47"}
                              << "Вы уверены, что хотите уничтожить выбранный сеанс?"
                              << QStringList{"ALTER SYSTEM KILL SESSION '47," + serialOf47 + "'"};
    // Selected as 53 then 47, yet the statements are expected for 47 first, because the list's
    // order decides the order sent.
    QTest::newRow("kill two at once")
        << int(KillKind::KillImmediate) << QStringList{"53", "47"}
        << "Вы уверены, что хотите немедленно уничтожить выбранные сеансы?"
        << QStringList{"ALTER SYSTEM KILL SESSION '47," + serialOf47 + "' IMMEDIATE",
                       "ALTER SYSTEM KILL SESSION '53," + serialOf53 + "' IMMEDIATE"};
    QTest::newRow("disconnect after the transaction")
        << int(KillKind::DisconnectPostTransaction) << QStringList{"53"}
        << "Вы уверены, что хотите отключить с ожиданием завершения транзакции выбранный сеанс?"
        << QStringList{"ALTER SYSTEM DISCONNECT SESSION '53," + serialOf53 + "' POST_TRANSACTION"};
    QTest::newRow("disconnect now")
        << int(KillKind::DisconnectImmediate) << QStringList{"47", "53"}
        << "Вы уверены, что хотите немедленно отключить выбранные сеансы?"
        << QStringList{"ALTER SYSTEM DISCONNECT SESSION '47," + serialOf47 + "' IMMEDIATE",
                       "ALTER SYSTEM DISCONNECT SESSION '53," + serialOf53 + "' IMMEDIATE"};
}

void TestSessionsForm::killOrDisconnect()
{
    QFETCH(int, kind);
    QFETCH(QStringList, sids);
    QFETCH(QString, question);
    QFETCH(QStringList, statements);

    // Opens the default session list, which shows active sessions only.
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    QVERIFY(form);
    ListForms::VSTGrid &grid = *form->VST();
    selectSids(grid, sids);
    // Checks that the selection enabled the action before it is triggered; with no rows selected
    // the trigger would prove nothing.
    QVERIFY(form->Actions().killAction(KillKind(kind))->isEnabled());

    ModalScript modal;
    // Answers Yes to the confirmation box so the statements are sent.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    // Log lines from before this count are ignored, so only lines caused by the trigger are
    // compared.
    const int before = console.logCount();
    form->Actions().killAction(KillKind(kind))->trigger();

    QCOMPARE(modal.messages(), QStringList{question});
    // One statement per row, in the list's order, whatever order they were selected in.
    QStringList sent;
    // Only the ALTER SYSTEM lines are kept; any other lines logged after the trigger are left out
    // of the comparison.
    for (const QString &line : console.logSince(before)) {
        if (line.startsWith(QStringLiteral("ALTER SYSTEM")))
            sent << line;
    }
    QCOMPARE(sent, statements);
    for (const QString &sid : sids) {
        // Each selected session must be KILLED on the instance, not just gone from the grid.
        QCOMPARE(sessionState(console, sid), QStringLiteral("KILLED"));
        // The list shows active sessions and was refreshed.
        QCOMPARE(nodeWith(grid, QStringLiteral("SID"), sid), -1);
    }
}

void TestSessionsForm::answeringNoSendsNothing()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    selectSids(*form->VST(), {"47"});
    ModalScript modal;
    // Answering No must end the action after the question: one message, no ALTER SYSTEM line, and
    // 47 still ACTIVE.
    modal.setBoxAnswer(Core::TDialogForm::ResultNo);
    const int before = console.logCount();
    form->Actions().actKill->trigger();
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(console.logSince(before).filter(QStringLiteral("ALTER SYSTEM")).isEmpty());
    QCOMPARE(sessionState(console, "47"), QStringLiteral("ACTIVE"));
}

void TestSessionsForm::failingRowDoesNotStopTheOthers()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    // Status choice 0 shows every status, so the already killed 55 is in the list and can be
    // selected.
    form->SelectStatus(0);
    // SID 55 is killed already; killing it again fails with ORA-00031.
    selectSids(*form->VST(), {"55", "47"});
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->Actions().actKill->trigger();

    // Two messages: the confirmation question and the error for 55. Both kill statements are still
    // logged, and 47 ends KILLED although the row for 55 failed.
    QCOMPARE(modal.messages().size(), 2);
    QVERIFY(modal.messages().at(1).contains(QStringLiteral("ORA-00031")));
    const QStringList log = console.logSince(before);
    QCOMPARE(log.filter(QStringLiteral("ALTER SYSTEM KILL SESSION")).size(), 2);
    QVERIFY(!log.filter(QStringLiteral("ORA-00031")).isEmpty());
    QCOMPARE(sessionState(console, "47"), QStringLiteral("KILLED"));
}

void TestSessionsForm::statusAndTypeChoicesAreKept()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    // The defaults are choice 1 for both status and type, which binds parameter "1" to ACTIVE.
    QCOMPARE(form->StatusIndex(), 1);
    QCOMPARE(form->TypeIndex(), 1);
    QCOMPARE(form->Query().findParam("1")->Value.toString(), QStringLiteral("ACTIVE"));

    // Status choice 4 binds KILLED and type choice 0 binds the pattern "%". Only session 55 is
    // killed in the seed, so one row remains.
    form->StatusItem(4)->trigger();
    form->TypeItem(0)->trigger();
    QCOMPARE(form->Query().findParam("1")->Value.toString(), QStringLiteral("KILLED"));
    QCOMPARE(form->Query().findParam("2")->Value.toString(), QStringLiteral("%"));
    QCOMPARE(form->VST()->vstModel().nodeCount(), 1);
    QCOMPARE(cellText(*form->VST(), "55", "STATUS"), QStringLiteral("KILLED"));

    // Closing the tab and reopening the same command restores both checked choices and the same
    // single row.
    console.closeTab(form);
    form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    QVERIFY(form->StatusItem(4)->isChecked());
    QVERIFY(form->TypeItem(0)->isChecked());
    QCOMPARE(form->VST()->vstModel().nodeCount(), 1);

    // The other session lists keep choices of their own.
    auto *io = console.run<TSessionsForm>(QStringLiteral("actSessionsIO"));
    // actSessionsIO starts at the default status choice 1 even after actSessions was changed.
    QCOMPARE(io->StatusIndex(), 1);
}

void TestSessionsForm::sessionCountCountsTheInstance()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessionsLock"));
    // Counted on the console's own connection: another one would add itself.
    const QString all = ListForms::VSTValueText(
        console.dm().ucMain()->query(QStringLiteral("SELECT COUNT(*) FROM v$session")).rows[0][0]);
    // The label counts every session on the instance, while the lock list shows only some of them,
    // so its node count must be strictly smaller.
    QCOMPARE(form->lSessions()->text(), QStringLiteral("Сеансов: ") + all);
    QVERIFY(form->VST()->vstModel().nodeCount() < all.toInt());
}

void TestSessionsForm::waitCellTexts_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");

    // Session 47 is waiting now, so its cell shows the time spent in the wait, rounded to minutes.
    QTest::newRow("waiting now: the time in wait") << "47"
                                                   << "SECONDS_IN_WAIT"
                                                   << "14 мин.";
    // Session 60's last wait was under 10 ms, which is shown as a bound rather than as a number.
    QTest::newRow("last wait below 10 ms") << "60"
                                           << "SECONDS_IN_WAIT"
                                           << "< 10 мсек.";
    // A last wait of 35 hundredths of a second is shown as 35 × 10 = 350 ms.
    QTest::newRow("last wait of 35 hundredths") << "70"
                                                << "SECONDS_IN_WAIT"
                                                << "350 мсек.";
    // With timing off the cell is empty. Session 80 gets that state only from the update made in
    // the test itself.
    QTest::newRow("timing off") << "80"
                                << "SECONDS_IN_WAIT"
                                << "";
    QTest::newRow("call time") << "53"
                               << "LAST_CALL_ET"
                               << "10 мин.";
}

void TestSessionsForm::waitCellTexts()
{
    QFETCH(QString, sid);
    QFETCH(QString, column);
    QFETCH(QString, text);

    MonitoringConsole console;
    // The seed has no session with timing off.
    console.changeInstance(
        QStringLiteral("UPDATE \"demo_v$session\" SET wait_time = -2 WHERE sid = 80;"
                       "UPDATE \"demo_v$session_wait\" SET wait_time = -2 WHERE sid = 80;"));
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    QCOMPARE(cellText(*form->VST(), sid, column), text);
}

void TestSessionsForm::colours()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    // All statuses are shown so that killed session 55 has a row whose colour can be read.
    form->SelectStatus(0);
    const ListForms::VSTGrid &grid = *form->VST();
    // Active 47 is red, killed 55 is grey (192,192,192), and idle 41 has no foreground of its own.
    QCOMPARE(cellColour(grid, "47", "STATUS").value<QBrush>().color(), QColor(Qt::red));
    QCOMPARE(cellColour(grid, "55", "STATUS").value<QBrush>().color(), QColor(192, 192, 192));
    QVERIFY(!cellColour(grid, "41", "STATUS").isValid());
    // A call of an active session longer than a minute; a short one; an idle session's.
    QCOMPARE(cellColour(grid, "47", "LAST_CALL_ET").value<QBrush>().color(), QColor(Qt::red));
    QVERIFY(!cellColour(grid, "88", "LAST_CALL_ET").isValid());
    QVERIFY(!cellColour(grid, "41", "LAST_CALL_ET").isValid());
}

// The same tree is expected from two releases: 9.2 builds it from v$lock and 19 from the
// blocking_session column.
void TestSessionsForm::queueTree_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("9.2, through v$lock") << "9.2.0.8.0";
    QTest::newRow("19, through blocking_session") << "19.0.0.0.0";
}

void TestSessionsForm::queueTree()
{
    QFETCH(QString, release);

    // The console is created for the given release, which selects the query the queue list uses.
    MonitoringConsole console(release);
    // A second chain beside the seed's: session 70 waits for session 60's row lock.
    console.changeInstance(QStringLiteral(
        "UPDATE \"demo_v$session\" SET blocking_session = 60 WHERE sid = 70;"
        "INSERT INTO \"demo_v$lock\" (addr, kaddr, sid, type, id1, id2, lmode, request, ctime,"
        " block, con_id) VALUES ('00000000A4FF0001', '00000000A4FF0001', 60, 'TX', 9999, 1,"
        " 6, 0, 30, 1, 0), ('00000000A4FF0002', '00000000A4FF0002', 70, 'TX', 9999, 1, 0, 6,"
        " 30, 0, 0);"));
    // Both data sources get the new chain. Session 60 holds a TX lock in mode 6 with block 1 and
    // 70 requests mode 6 on the same id1/id2, while blocking_session of 70 is set to 60, so either
    // release finds the same chain.
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessionsBlock"));
    QVERIFY(form);
    // In queue mode the filter action is hidden and no status menu exists, since the tree is not
    // filtered by status.
    QVERIFY(form->IsQueue());
    QVERIFY(!form->actFilter()->isVisible());
    QVERIFY(!form->miSessionStatus());

    // LEVEL1 1, 2, 3, 2, 1, 2: a chain of three, a second child of the top row, a new top row.
    QStringList levels;
    const ListForms::VSTModel &model = form->VST()->vstModel();
    for (int node : model.treeOrder())
        levels << ListForms::VSTValueText(ListForms::VSTGetNodeValue(model, node, "LEVEL1"));
    // Levels 1, 2, 3, 2, 1, 2 match the shape below: 41 over 47 over 53, then 58 under 41, then 60
    // over 70.
    QCOMPARE(levels, (QStringList{"1", "2", "3", "2", "1", "2"}));
    QCOMPARE(treeShape(*form->VST()),
             (QStringList{"41<-", "47<41", "53<47", "58<41", "60<-", "70<60"}));

    // Header clicks leave the tree order alone.
    form->VST()->header()->sectionClicked(columnOf(*form->VST(), "SID"));
    QCOMPARE(treeShape(*form->VST()).first(), QStringLiteral("41<-"));
    QCOMPARE(form->VST()->vstModel().sortColumn(), -1);

    // The tree is rebuilt on refresh.
    form->actRefresh()->trigger();
    // After a refresh all six rows are rebuilt into the tree.
    QCOMPARE(treeShape(*form->VST()).size(), 6);
}

// item is the index of the level button in the trace dialog: 0 is level 1, 2 is level 8 (waits)
// and 3 is level 12 (waits and binds). traced is sql_trace/sql_trace_waits/sql_trace_binds as
// stored afterwards.
void TestSessionsForm::traceStatements_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("enable");
    QTest::addColumn<QString>("disable");
    QTest::addColumn<QString>("traced");

    // From 10.2 on, tracing goes through dbms_monitor with waits and binds as booleans. Level 8
    // gives TRUE,FALSE and level 12 gives TRUE,TRUE.
    QTest::newRow("19, level 8") << "19.0.0.0.0" << 2
                                 << "BEGIN sys.dbms_monitor.session_trace_enable(47," + serialOf47 +
                                        ",TRUE,FALSE); END;"
                                 << "BEGIN sys.dbms_monitor.session_trace_disable(47," +
                                        serialOf47 + "); END;"
                                 << "ENABLED/TRUE/FALSE";
    QTest::newRow("10.2, level 12")
        << "10.2.0.4.0" << 3
        << "BEGIN sys.dbms_monitor.session_trace_enable(47," + serialOf47 + ",TRUE,TRUE); END;"
        << "BEGIN sys.dbms_monitor.session_trace_disable(47," + serialOf47 + "); END;"
        << "ENABLED/TRUE/TRUE";
    // On 9.2, tracing goes through dbms_system, and event 10046 is set with the chosen level
    // number (8 or 1). Disabling only turns SQL trace off.
    QTest::newRow("9.2, level 8") << "9.2.0.8.0" << 2
                                  << "BEGIN sys.dbms_system.set_sql_trace_in_session(47," +
                                         serialOf47 + ",TRUE); sys.dbms_system.set_ev(47," +
                                         serialOf47 + ",10046,8,''); END;"
                                  << "BEGIN sys.dbms_system.set_sql_trace_in_session(47," +
                                         serialOf47 + ",FALSE); END;"
                                  << "ENABLED/TRUE/FALSE";
    QTest::newRow("9.2, level 1") << "9.2.0.8.0" << 0
                                  << "BEGIN sys.dbms_system.set_sql_trace_in_session(47," +
                                         serialOf47 + ",TRUE); sys.dbms_system.set_ev(47," +
                                         serialOf47 + ",10046,1,''); END;"
                                  << "BEGIN sys.dbms_system.set_sql_trace_in_session(47," +
                                         serialOf47 + ",FALSE); END;"
                                  << "ENABLED/FALSE/FALSE";
}

void TestSessionsForm::traceStatements()
{
    QFETCH(QString, release);
    QFETCH(int, item);
    QFETCH(QString, enable);
    QFETCH(QString, disable);
    QFETCH(QString, traced);

    MonitoringConsole console(release);
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    selectSids(*form->VST(), {"47"});
    QVERIFY(form->Actions().actTraceEnable->isEnabled());

    // Opens the instance file read-only on each call and reads the three trace columns joined by
    // '/'. It returns an empty string if session 47 has no row.
    auto storedTrace = [&] {
        Local::SqliteDb db;
        db.open(console.instancePath(), Local::SqliteDb::Mode::ReadOnly);
        auto row = db.prepare(
            QStringLiteral("SELECT sql_trace || '/' || sql_trace_waits || '/' || sql_trace_binds "
                           "FROM \"demo_v$session\" WHERE sid = 47"));
        return row.step() ? row.textValue(0) : QString();
    };

    ModalScript modal;
    QString title;
    // Handles the trace dialog: it records the title, checks the level button for this row and
    // accepts, which lets the enable statement be sent.
    modal.then([&](QDialog &dialog) {
        auto *trace = qobject_cast<Monitoring::TTraceForm *>(&dialog);
        title = dialog.windowTitle();
        trace->LevelButton(item)->setChecked(true);
        return int(QDialog::Accepted);
    });
    int before = console.logCount();
    form->Actions().actTraceEnable->trigger();
    QCOMPARE(title, QStringLiteral("Трассировка сеанса SID = 47"));
    QCOMPARE(console.logSince(before).filter(QStringLiteral("BEGIN")), QStringList{enable});
    QCOMPARE(storedTrace(), traced);

    // Disabling asks for confirmation in a message box instead of showing the level dialog, so the
    // Yes answer is set before the trigger.
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    before = console.logCount();
    form->Actions().actTraceDisable->trigger();
    QCOMPARE(modal.messages(),
             QStringList{"Выключить трассировку сеанса <font color=red>SID=47</font> ?"});
    QCOMPARE(console.logSince(before).filter(QStringLiteral("BEGIN")), QStringList{disable});
    // After disabling, all three columns are off, whatever level was enabled.
    QCOMPARE(storedTrace(), QStringLiteral("DISABLED/FALSE/FALSE"));
}

void TestSessionsForm::traceNeedsASession()
{
    MonitoringConsole console;
    ModalScript modal;
    // Cancelling the dialog sends nothing; without a SID the error says so.
    modal.then([](QDialog &) { return int(QDialog::Rejected); });
    const int before = console.logCount();
    QVERIFY(!Monitoring::SessionTraceEnable(QStringLiteral("47"), serialOf47));
    QVERIFY(!Monitoring::SessionTraceEnable(QString(), QString()));
    QVERIFY(!Monitoring::SessionTraceDisable(QString(), QString()));
    QCOMPARE(modal.messages(), (QStringList{"Сеанс не выбран", "Сеанс не выбран"}));
    // No line at all may be logged: neither the cancelled enable nor the refused calls send a
    // statement.
    QCOMPARE(console.logSince(before), QStringList());
}

void TestSessionsForm::malformedSessionNumbersSendNothing_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("serial");
    // Each row spoils either the SID or the serial, with an embedded quote and statement text, a
    // blank, a sign, digits outside ASCII, or an empty value.
    QTest::newRow("statement in the SID") << "1,2' IMMEDIATE --" << serialOf47;
    QTest::newRow("statement in the serial") << "47" << "15213' IMMEDIATE --";
    QTest::newRow("blank inside") << "4 7" << serialOf47;
    QTest::newRow("sign") << "+47" << serialOf47;
    QTest::newRow("other digits") << QStringLiteral("４７") << serialOf47;
    QTest::newRow("empty serial") << "47" << "";
}

// Only whole numbers reach a kill or trace statement: anything else is refused before a
// statement is made, whichever action asked.
void TestSessionsForm::malformedSessionNumbersSendNothing()
{
    QFETCH(QString, sid);
    QFETCH(QString, serial);

    MonitoringConsole console;
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    // Four kill kinds plus enable and disable trace give six refused calls. Each shows the same
    // message, and no trace dialog opens, so the check happens before any dialog.
    for (KillKind kind : {KillKind::Kill, KillKind::KillImmediate,
                          KillKind::DisconnectPostTransaction, KillKind::DisconnectImmediate})
        QVERIFY(!Monitoring::KillSession(kind, sid, serial));
    QVERIFY(!Monitoring::SessionTraceEnable(sid, serial));
    QVERIFY(!Monitoring::SessionTraceDisable(sid, serial));
    QCOMPARE(modal.messages(), QStringList(6, QStringLiteral("Сеанс не выбран")));
    QCOMPARE(modal.dialogsShown(), 0);
    QCOMPARE(console.logSince(before), QStringList());
    // Session 47 stays ACTIVE, which shows that no statement reached the instance.
    QCOMPARE(sessionState(console, "47"), QStringLiteral("ACTIVE"));
}

void TestSessionsForm::queueFocusesARowAndKeepsItsPlace()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessionsBlock"));
    QVERIFY(form);
    ListForms::VSTGrid &grid = *form->VST();
    const auto focusedSid = [&grid] { return ListForms::VSTFocusedValue(grid, "SID"); };

    // Opened: the first row is focused and selected, so its actions are ready.
    QCOMPARE(focusedSid(), QStringLiteral("41"));
    // On opening, the selection is exactly the focused node, which is what enables the properties
    // and kill actions.
    QCOMPARE(grid.selectedNodes(), QVector<int>{grid.focusedNode()});
    QVERIFY(form->actProperties()->isEnabled());
    QVERIFY(form->Actions().actKill->isEnabled());

    // The third row in tree order keeps the focus through a refresh.
    selectSids(grid, {"53"});
    form->actRefresh()->trigger();
    QCOMPARE(focusedSid(), QStringLiteral("53"));
    QCOMPARE(grid.selectedCount(), 1);
    QVERIFY(form->actProperties()->isEnabled());
}

// A logon that fails in the connection dialog leaves the list on the session in use.
void TestSessionsForm::failedLogonLeavesTheListWorking()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessions"));
    QVERIFY(form);
    ModalScript modal;
    // Handlers are used in order: the first logon dialog gets a wrong password and the dialog
    // shown after the failure is cancelled.
    modal.then(logOn(QStringLiteral("SYSTEM"), QStringLiteral("wrong")));
    modal.then([](QDialog &) { return int(QDialog::Rejected); });
    console.main().ConnectCommand();
    QCOMPARE(modal.messages().size(), 1);
    // The only message is the logon error, ORA-01017 being Oracle's invalid username or password
    // error.
    QVERIFY(modal.messages().first().startsWith(QStringLiteral("ORA-01017")));

    QCOMPARE(console.main().pcMain()->currentWidget(), form);
    // The refresh still succeeds on the session already in use, with no new message, and row 47 is
    // present.
    QVERIFY(form->actRefreshExecute());
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(nodeWith(*form->VST(), QStringLiteral("SID"), QStringLiteral("47")) >= 0);
}

void TestSessionsForm::listWithoutDictionaryAccessReportsOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("countLabel");
    QTest::newRow("sessions") << "actSessions" << "Сеансов: ";
    QTest::newRow("queue") << "actSessionsBlock" << "Сеансов: ";
    QTest::newRow("processes") << "actProcess" << "Процессов: ";
}

// One click, one error box; the failing query is in the operation log.
void TestSessionsForm::listWithoutDictionaryAccessReportsOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, countLabel);

    MonitoringConsole console;
    // The CONNECT_ONLY user cannot read the dictionary views, so every list query fails with
    // ORA-00942.
    QVERIFY(console.connect(QStringLiteral("CONNECT_ONLY"), QStringLiteral("connect")));
    ModalScript modal;
    const int before = console.logCount();
    auto *form = console.run<ListForms::TBaseForm>(command);
    QVERIFY(form);
    QCOMPARE(modal.messages().size(), 1);
    QVERIFY(modal.messages().first().startsWith(QStringLiteral("ORA-00942")));
    const QStringList log = console.logSince(before);
    // The log holds two lines: the failing SELECT, then the error text, which is the same as the
    // single message shown.
    QCOMPARE(log.size(), 2);
    QVERIFY(log.first().startsWith(QStringLiteral("SELECT")));
    QCOMPARE(log.last(), modal.messages().first());
    auto *sessions = qobject_cast<TSessionsForm *>(form);
    auto *processes = qobject_cast<Monitoring::TProcessForm *>(form);
    // With no rows fetched, the count label shows only its text without a number. Forms that are
    // not session lists are taken to be process lists here.
    QCOMPARE((sessions ? sessions->lSessions() : processes->lProcess())->text(), countLabel);

    // A refresh repeats the pair: one more message and two more log lines, four in all.
    form->actRefresh()->trigger();
    QCOMPARE(modal.messages().size(), 2);
    QCOMPARE(console.logSince(before).size(), 4);
}

void TestSessionsForm::propertiesOfTheFocusedRow()
{
    MonitoringConsole console;
    auto *form = console.run<TSessionsForm>(QStringLiteral("actSessionsWait"));
    selectSids(*form->VST(), {"47", "53"});
    // Properties need exactly one selected row; with two selected the action is disabled.
    QVERIFY(!form->actProperties()->isEnabled());
    selectSids(*form->VST(), {"53"});
    QVERIFY(form->actProperties()->isEnabled());
    form->actProperties()->trigger();
    auto *props =
        qobject_cast<Monitoring::TSessionPropsForm *>(console.main().pcMain()->currentWidget());
    QVERIFY(props);
    // The properties tab is titled with the user and the SID, and its serial matches the one the
    // seed gives session 53.
    QCOMPARE(props->windowTitle(), QStringLiteral("Свойства сеанса: SCOTT (53)"));
    QCOMPARE(props->Serial(), serialOf53);

    // A second request for the same session, here by a double click, activates its tab.
    const int tabs = console.main().pcMain()->count();
    console.main().pcMain()->setCurrentWidget(form);
    emit form->VST()->doubleClicked(
        form->VST()->vstModel().indexOfNode(nodeWith(*form->VST(), "SID", "53")));
    // Asking again for session 53 activates its existing tab, so the number of tabs does not
    // change.
    QCOMPARE(console.main().pcMain()->count(), tabs);
    QCOMPARE(console.main().pcMain()->currentWidget(), props);

    // A double click on another row opens that session.
    console.main().pcMain()->setCurrentWidget(form);
    selectSids(*form->VST(), {"47"});
    emit form->VST()->doubleClicked(
        form->VST()->vstModel().indexOfNode(nodeWith(*form->VST(), "SID", "47")));
    // A different session gets a new tab of its own, titled for SID 47.
    QCOMPARE(console.main().pcMain()->count(), tabs + 1);
    QCOMPARE(console.main().pcMain()->currentWidget()->windowTitle(),
             QStringLiteral("Свойства сеанса: SCOTT (47)"));
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TestSessionsForm)
#include "tst_sessions_form.moc"
