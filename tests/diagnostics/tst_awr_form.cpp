/*
 * Drives the snapshots list and the ADDM tasks list on the demo instance, for a release before 11
 * and a current one. Each command is judged by the questions and input dialogs it raises, the
 * lines it adds to the console's log, what the server holds afterwards and which report tab it
 * opens. Snapshot rows are named relative to the newest local snapshot found by lastSnapshot, or
 * by the imported database's id. snapshotRow maps them to grid nodes and selectNodes selects them.
 * A ModalScript is armed before each trigger so that its boxes and dialogs are answered in order,
 * and every test builds its own console.
 */
#include "DiagnosticsFixtures.h"

#include "diagnostics/ADDMForm.h"
#include "diagnostics/ReportForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBrowser>

using Diagnostics::TADDMForm;
using Diagnostics::TAWRForm;
using Diagnostics::TReportForm;

namespace {

// Only R19 counts as release 11 or later in these tests; R10 stands for the releases before it,
// which have the other ADDM command and no pack status.
const QString R10 = QStringLiteral("10.2.0.4.0");
const QString R19 = QStringLiteral("19.0.0.0.0");
// Rows of this dbid are named by their absolute snapshot number, such as 1231, never by an offset
// from the local last snapshot.
const QString importedDbid = QStringLiteral("3141592653");
// Logged once for each dropped snapshot, so dropping three rows must add it three times and
// answering no must add nothing.
const QString dropLog =
    QStringLiteral("Выполнение sys.dbms_workload_repository.drop_snapshot_range");

// Read from v$database on each call, so it always names the database the console is connected to
// and can be compared with the grid's DBID column as text.
QString localDbid(DiagnosticsConsole &console)
{
    return console.scalar(QStringLiteral("SELECT dbid FROM v$database"));
}

// Restricted to the local dbid so that imported snapshot numbers never move the base that the
// "local:offset" rows are counted from; the scalar text is converted with toLongLong.
qint64 lastSnapshot(DiagnosticsConsole &console)
{
    return console
        .scalar(QStringLiteral("SELECT max(snap_id) FROM dba_hist_snapshot WHERE dbid = "
                               "(SELECT dbid FROM v$database)"))
        .toLongLong();
}

// Both columns are compared as text, so the number is formatted with QString::number to match the
// grid; -1 comes back when the list lacks the row, and selectNodes then fails its QVERIFY.
int snapshotRow(const ListForms::VSTGrid &grid, const QString &dbid, qint64 snapId)
{
    return nodeWhere(grid, {QStringLiteral("DBID"), QStringLiteral("SNAP_ID")},
                     {dbid, QString::number(snapId)});
}

// Counts on the server rather than in the grid, so it shows whether a drop really reached the
// database, whatever the list still displays.
int snapshotCount(DiagnosticsConsole &console, const QString &dbid, qint64 snapId)
{
    return console
        .scalar(QStringLiteral("SELECT count(*) FROM dba_hist_snapshot WHERE dbid = %1 AND "
                               "snap_id = %2")
                    .arg(dbid)
                    .arg(snapId))
        .toInt();
}

// Changes the instance parameter that the form reads for its Diagnostic Pack status; it must run
// before the form opens for the status label to reflect it.
void setPackAccess(DiagnosticsConsole &console, const QString &value)
{
    console.execute(
        QStringLiteral("ALTER SYSTEM SET control_management_pack_access = '%1'").arg(value));
}

} // namespace

// The snapshots list and the ADDM tasks list on the demo instance, before release 11 and on a
// current one: the pair choice, the calls each command makes, the licence question.
class TestAWRForm : public QObject
{
    Q_OBJECT

private slots:
    void pairChoice_data();
    void pairChoice();
    void reportTabIsReused();
    void sqlReportAsksForTheStatement();
    void createSnapshot();
    void dropSnapshots_data();
    void dropSnapshots();
    void addmPerRelease_data();
    void addmPerRelease();
    void licenceQuestion_data();
    void licenceQuestion();
    void addmTasksSelection();
    void deleteTasks_data();
    void deleteTasks();
    void taskReport_data();
    void taskReport();
};

void TestAWRForm::pairChoice_data()
{
    // With a last local snapshot of 1240, "local:-2" means snapshot 1238 of the local dbid, while
    // "imported:1231" means snapshot 1231 of importedDbid.
    QTest::addColumn<QStringList>("rows"); // "local:offset" or "imported:snap", list order
    QTest::addColumn<QString>("error");    // the error box's text, empty for a report
    QTest::addColumn<int>("begin");        // offsets from the last local snapshot
    QTest::addColumn<int>("end");

    // One row and three rows give the same error, so the report needs exactly two selected
    // snapshots; begin and end are read only when the error is empty.
    QTest::newRow("one row") << QStringList{"local:0"} << "Выделите два снимка" << 0 << 0;
    QTest::newRow("three rows") << QStringList{"local:0", "local:-1", "local:-2"}
                                << "Выделите два снимка" << 0 << 0;
    // The list shows the newest first: the later snapshot comes first and is swapped.
    QTest::newRow("later and earlier") << QStringList{"local:0", "local:-4"} << QString() << -4
                                       << 0;
    // With last 1240 the rows are 1239 and 1238, so the report is titled "(1238-1239)": the lower
    // number always comes first.
    QTest::newRow("next to each other") << QStringList{"local:-1", "local:-2"} << QString() << -2
                                        << -1;
    // The last row names the database: the local number does not exist among the imported.
    QTest::newRow("two databases") << QStringList{"local:0", "imported:1231"}
                                   << "ORA-20200: End Snapshot Id %e does not exist for this "
                                      "database/instance"
                                   << 0 << 0;
}

void TestAWRForm::pairChoice()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    QFETCH(int, begin);
    QFETCH(int, end);

    DiagnosticsConsole console;
    const qint64 last = lastSnapshot(console);
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    QVERIFY(form);
    QVector<int> nodes;
    for (const QString &row : rows) {
        // The text after the colon is the number: an offset added to last for local rows, kept as
        // is for imported ones.
        const bool imported = row.startsWith(QLatin1String("imported"));
        const qint64 number = row.section(QLatin1Char(':'), 1).toLongLong();
        nodes << snapshotRow(*form->VST(), imported ? importedDbid : localDbid(console),
                             imported ? number : last + number);
    }
    selectNodes(*form->VST(), nodes);
    // The end snapshot is the local last one, looked for in the imported database, so the expected
    // error names it, for example 1240.
    error.replace(QStringLiteral("%e"), QString::number(last));

    ModalScript modal;
    // Counted before the trigger so that the error case can prove that no report tab was added.
    const int tabs = console.tabCount();
    form->actAWRReportHTML()->trigger();
    if (!error.isEmpty()) {
        // value(0) yields an empty string when no box appeared, so a missing error fails the
        // comparison instead of indexing out of range.
        QCOMPARE(modal.messages().value(0), error);
        QCOMPARE(console.tabCount(), tabs);
        return;
    }
    QVERIFY(modal.messages().isEmpty());
    auto *report = console.current<TReportForm>();
    QVERIFY(report);
    // The title takes the earlier snapshot first, whatever order the rows were selected in.
    QCOMPARE(report->windowTitle(),
             QStringLiteral("Отчёт AWR (%1-%2)").arg(last + begin).arg(last + end));
    QCOMPARE(report->ReportMode(), TReportForm::Mode::Html);
    const QString page = report->hvReport()->toPlainText();
    QVERIFY(page.contains(QStringLiteral("WORKLOAD REPOSITORY report for")));
    QVERIFY(page.contains(QStringLiteral("Begin Snap:")));
    // Source holds the HTML as received, so both snapshot numbers are looked for as the contents
    // of table cells.
    QVERIFY(report->Source().contains(QStringLiteral(">%1</td>").arg(last + begin)));
    QVERIFY(report->Source().contains(QStringLiteral(">%1</td>").arg(last + end)));
}

void TestAWRForm::reportTabIsReused()
{
    DiagnosticsConsole console;
    const qint64 last = lastSnapshot(console);
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    const QString dbid = localDbid(console);
    selectNodes(*form->VST(),
                {snapshotRow(*form->VST(), dbid, last), snapshotRow(*form->VST(), dbid, last - 1)});
    // This script stays armed for the whole test, so the single message compared at the end proves
    // that the first two triggers raised no box.
    ModalScript modal;
    form->actAWRReportHTML()->trigger();
    auto *report = console.current<TReportForm>();
    QVERIFY(report);
    const QString page = report->Source();
    const int tabs = console.tabCount();

    // Asked again from the list, the open tab is only brought forward.
    console.main().ActivateTab(form->windowTitle());
    form->actAWRReportHTML()->trigger();
    QCOMPARE(console.tabCount(), tabs);
    QCOMPARE(console.current<TReportForm>(), report);
    QCOMPARE(report->Source(), page);

    // The report is asked for each time: with the end snapshot gone the server's error shows,
    // and the open tab keeps what it showed.
    console.execute(QStringLiteral("BEGIN sys.dbms_workload_repository.drop_snapshot_range(%1, "
                                   "%1); END;")
                        .arg(last));
    form->actAWRReportHTML()->trigger();
    QCOMPARE(modal.messages(),
             QStringList{QStringLiteral("ORA-20200: End Snapshot Id %1 does not exist for this "
                                        "database/instance")
                             .arg(last)});
    // The failed request neither adds a tab nor replaces the open report's page.
    QCOMPARE(console.tabCount(), tabs);
    QCOMPARE(report->Source(), page);
}

void TestAWRForm::sqlReportAsksForTheStatement()
{
    DiagnosticsConsole console;
    const qint64 last = lastSnapshot(console);
    // The highest sql_id captured in the last snapshot is a statement inside the selected range,
    // so its report must name it.
    const QString sqlId = console.scalar(
        QStringLiteral("SELECT max(sql_id) FROM dba_hist_sqlstat WHERE snap_id = %1").arg(last));
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    const QString dbid = localDbid(console);
    selectNodes(*form->VST(),
                {snapshotRow(*form->VST(), dbid, last), snapshotRow(*form->VST(), dbid, last - 2)});

    ModalScript modal;
    InputAnswer input;
    const int tabs = console.tabCount();
    // Cancelling the SQL ID prompt with nothing typed must open no tab; the prompt offers an empty
    // value.
    modal.then(input.answer(QString(), QDialog::Rejected));
    form->actAWRSQLReportHTML()->trigger();
    QCOMPARE(input.prompt, QStringLiteral("Введите SQL ID"));
    QCOMPARE(input.offered, QString());
    QCOMPARE(console.tabCount(), tabs);

    // then queues the answer for the next dialog the command opens, here the same SQL ID prompt.
    modal.then(input.answer(sqlId));
    form->actAWRSQLReportHTML()->trigger();
    auto *report = console.current<TReportForm>();
    QVERIFY(report);
    QCOMPARE(report->windowTitle(), QStringLiteral("Отчёт AWR SQL (%1-%2)").arg(last - 2).arg(last));
    QVERIFY(report->Source().contains(QStringLiteral("SQL Id: ") + sqlId));
    QVERIFY(modal.messages().isEmpty());
}

void TestAWRForm::createSnapshot()
{
    DiagnosticsConsole console;
    const qint64 last = lastSnapshot(console);
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    ModalScript modal;
    // Taken before the trigger so that logSince returns only the lines this command writes.
    const int before = console.logCount();
    form->actCreateSnapshot()->trigger();
    QCOMPARE(modal.messages(), QStringList{QStringLiteral("Снимок создан")});
    QCOMPARE(console.logSince(before),
             QStringList{QStringLiteral("Выполнение sys.dbms_workload_repository.create_snapshot")});
    // The new snapshot takes the next number and the grid is refreshed to list it.
    QCOMPARE(lastSnapshot(console), last + 1);
    QVERIFY(snapshotRow(*form->VST(), localDbid(console), last + 1) >= 0);
}

void TestAWRForm::dropSnapshots_data()
{
    QTest::addColumn<QStringList>("rows"); // as in pairChoice
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");

    // Only this question contains %1; it is replaced by the selected number, last-1, before the
    // comparison.
    QTest::newRow("one") << QStringList{"local:-1"} << int(Core::TDialogForm::ResultYes)
                         << "Вы уверены, что хотите удалить снимок <font color=red>%1</font> ?";
    QTest::newRow("three") << QStringList{"local:0", "local:-2", "local:-5"}
                           << int(Core::TDialogForm::ResultYes)
                           << "Вы уверены, что хотите удалить  выбранные снимки?";
    QTest::newRow("answered no") << QStringList{"local:0", "local:-2"}
                                 << int(Core::TDialogForm::ResultNo)
                                 << "Вы уверены, что хотите удалить  выбранные снимки?";
    // An imported snapshot goes alone: the local one of the same number stays.
    QTest::newRow("imported") << QStringList{"imported:1231"} << int(Core::TDialogForm::ResultYes)
                              << "Вы уверены, что хотите удалить снимок <font color=red>1231</font> ?";
}

void TestAWRForm::dropSnapshots()
{
    QFETCH(QStringList, rows);
    QFETCH(int, answer);
    QFETCH(QString, question);

    DiagnosticsConsole console;
    const qint64 last = lastSnapshot(console);
    const QString local = localDbid(console);
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    // The dbid and absolute number of each row are kept apart from the nodes, because the checks
    // after a drop must not rely on grid rows that may be gone.
    QVector<QPair<QString, qint64>> chosen;
    QVector<int> nodes;
    for (const QString &row : rows) {
        const bool imported = row.startsWith(QLatin1String("imported"));
        const qint64 number = row.section(QLatin1Char(':'), 1).toLongLong();
        chosen.push_back({imported ? importedDbid : local, imported ? number : last + number});
        nodes << snapshotRow(*form->VST(), chosen.last().first, chosen.last().second);
    }
    selectNodes(*form->VST(), nodes);
    // Only the "imported" case has an imported first row; only then is the local snapshot of the
    // same number watched.
    const bool imported = chosen.first().first == importedDbid;
    // For example, with 1231 chosen, the count of local snapshot 1231 before the drop; it must be
    // the same afterwards.
    const int localTwin = imported ? snapshotCount(console, local, chosen.first().second) : 0;

    ModalScript modal;
    modal.setBoxAnswer(answer);
    const int before = console.logCount();
    form->actDropSnapshot()->trigger();
    // replace changes question itself; for the rows without %1 it is left as written.
    QCOMPARE(modal.messages(),
             QStringList{question.replace(QStringLiteral("%1"), QString::number(last - 1))});
    const bool yes = answer == Core::TDialogForm::ResultYes;
    QCOMPARE(console.logSince(before), yes ? QStringList(rows.size(), dropLog) : QStringList());
    for (const auto &[dbid, snapId] : chosen) {
        // Answered yes, each snapshot is gone from both the server and the list; answered no, each
        // is still there once.
        QCOMPARE(snapshotCount(console, dbid, snapId), yes ? 0 : 1);
        QCOMPARE(snapshotRow(*form->VST(), dbid, snapId) >= 0, !yes);
    }
    if (imported)
        QCOMPARE(snapshotCount(console, local, chosen.first().second), localTwin);
}

void TestAWRForm::addmPerRelease_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<bool>("imported");
    QTest::newRow("10.2") << R10 << false;
    QTest::newRow("19") << R19 << false;
    QTest::newRow("10.2 imported snapshots") << R10 << true;
    QTest::newRow("19 imported snapshots") << R19 << true;
}

void TestAWRForm::addmPerRelease()
{
    QFETCH(QString, release);
    QFETCH(bool, imported);
    const bool release11 = release == R19;

    DiagnosticsConsole console(release);
    // The imported pair is 1234 and 1231 of importedDbid, the local pair last and last-3; in both
    // cases the newer row is selected first.
    const qint64 last = imported ? 1234 : lastSnapshot(console);
    const QString dbid = imported ? importedDbid : localDbid(console);
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    QVERIFY(form);
    // Each release shows just one of the two ADDM commands, and the test triggers that one.
    QCOMPARE(form->actADDMTask()->isVisible(), !release11);
    QCOMPARE(form->actADDMAnalyzeDB()->isVisible(), release11);
    QAction *command = release11 ? form->actADDMAnalyzeDB() : form->actADDMTask();
    selectNodes(*form->VST(),
                {snapshotRow(*form->VST(), dbid, last), snapshotRow(*form->VST(), dbid, last - 3)});

    ModalScript modal;
    InputAnswer input;
    // Cancelled at the name, nothing runs.
    modal.then(input.answer(QString(), QDialog::Rejected));
    int before = console.logCount();
    command->trigger();
    QCOMPARE(console.logSince(before), QStringList());
    // The prompt's wording differs between the releases, matching the command used.
    QCOMPARE(input.prompt, release11 ? QStringLiteral("Введите имя задания:")
                                     : QStringLiteral("Введите имя задачи:"));
    // Only the shape of the offered default name is checked: a fixed prefix per release followed
    // by twelve digits.
    const QString pattern = release11 ? QStringLiteral("^ANALYZE_DB_TASK_\\d{12}$")
                                      : QStringLiteral("^ADDM:\\d{12}$");
    QVERIFY2(QRegularExpression(pattern).match(input.offered).hasMatch(),
             qPrintable(input.offered));

    // The names differ between the imported and local cases; each holds a colon, which the task
    // name must accept.
    const QString name = QStringLiteral("NIGHT:%1").arg(imported ? 1 : 2);
    modal.then(input.answer(name));
    before = console.logCount();
    command->trigger();
    // The success box names the task as typed.
    QCOMPARE(modal.messages(), QStringList{QStringLiteral("ADDM задача %1 создана").arg(name)});
    // Before release 11 the task's block goes to the server unlogged.
    QCOMPARE(console.logSince(before),
             release11 ? QStringList{QStringLiteral("Выполнение sys.dbms_addm.analyze_db")}
                       : QStringList());
    // The task already shows as owned by SYSTEM and completed when the trigger returns, so it was
    // executed before the message appeared.
    QCOMPARE(console.scalar(QStringLiteral("SELECT owner || ' ' || status FROM dba_advisor_tasks"
                                           " WHERE task_name = '%1'")
                                .arg(name)),
             QStringLiteral("SYSTEM COMPLETED"));
    // The task analyses the snapshots of the pair's own database.
    QCOMPARE(console.query(QStringLiteral("SELECT parameter_name || '=' || parameter_value FROM "
                                          "dba_advisor_parameters WHERE task_name = '%1' AND "
                                          "parameter_name IN ('START_SNAPSHOT', 'END_SNAPSHOT', "
                                          "'DB_ID') ORDER BY parameter_name")
                                   .arg(name)),
             (QStringList{QStringLiteral("DB_ID=") + dbid,
                          QStringLiteral("END_SNAPSHOT=%1").arg(last),
                          QStringLiteral("START_SNAPSHOT=%1").arg(last - 3)}));
}

void TestAWRForm::licenceQuestion_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("access"); // empty: as the seed has it
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("status"); // empty: no status shown

    // With the pack allowed, the status label shows it and no question is asked.
    QTest::newRow("19 with the pack") << R19 << QString() << false
                                      << "Diagnostic Pack: разрешён";
    // With NONE the form shows the parameter's value and asks before each command.
    QTest::newRow("19 without it")
        << R19 << "NONE" << true
        << "Diagnostic Pack: не разрешён (control_management_pack_access = NONE)";
    QTest::newRow("19 with diagnostics only") << R19 << "DIAGNOSTIC" << false
                                              << "Diagnostic Pack: разрешён";
    // On 10.2 the label stays hidden and no question is asked.
    QTest::newRow("10.2 cannot say") << R10 << QString() << false << QString();
}

void TestAWRForm::licenceQuestion()
{
    QFETCH(QString, release);
    QFETCH(QString, access);
    QFETCH(bool, asks);
    QFETCH(QString, status);

    DiagnosticsConsole console(release);
    // An empty access column leaves the instance's parameter untouched.
    if (!access.isEmpty())
        setPackAccess(console, access);
    const qint64 last = lastSnapshot(console);
    auto *form = console.run<TAWRForm>(QStringLiteral("actAWRSnapshots"));
    // isVisibleTo(form) tests the label against the form itself, so it holds whether or not the
    // window is on screen.
    QCOMPARE(form->lPackAccess()->isVisibleTo(form), !status.isEmpty());
    if (!status.isEmpty())
        QCOMPARE(form->lPackAccess()->text(), status);
    const QString dbid = localDbid(console);
    selectNodes(*form->VST(),
                {snapshotRow(*form->VST(), dbid, last), snapshotRow(*form->VST(), dbid, last - 1)});

    // Answered "Нет", nothing reaches the server.
    const QVector<QAction *> commands = {form->actCreateSnapshot(), form->actAWRReportHTML(),
                                         form->actAWRSQLReportHTML(),
                                         release == R19 ? form->actADDMAnalyzeDB()
                                                        : form->actADDMTask()};
    // A fresh script per command keeps each command's messages apart; box answers are No, and the
    // SQL report and ADDM command get an input answer "X" queued in case they prompt.
    for (QAction *command : commands) {
        ModalScript modal;
        InputAnswer input;
        modal.setBoxAnswer(Core::TDialogForm::ResultNo);
        if (command == form->actAWRSQLReportHTML() || command == commands.last())
            modal.then(input.answer(QStringLiteral("X")));
        const int before = console.logCount();
        const int tabs = console.tabCount();
        command->trigger();
        // Without the question, commands may raise other messages, such as results or errors; the
        // only requirement is that the first one, if any, does not contain "DIAGNOSTIC".
        if (!asks) {
            QVERIFY2(modal.messages().isEmpty() ||
                         !modal.messages().first().contains(QLatin1String("DIAGNOSTIC")),
                     qPrintable(command->text()));
            continue;
        }
        // Exactly one box, the question, shows that the refusal stopped the command before any
        // input dialog or server call.
        QCOMPARE(modal.messages().size(), 1);
        QVERIFY(modal.messages().first().contains(
            QStringLiteral("control_management_pack_access = <font color=red>%1</font>")
                .arg(access)));
        QVERIFY(modal.messages().first().endsWith(QStringLiteral("Всё равно продолжить?")));
        QCOMPARE(console.logSince(before), QStringList());
        QCOMPARE(console.tabCount(), tabs);
    }
    if (!asks)
        return;
    // The refused create command left the last snapshot unchanged; the answer yes below lets the
    // same command run and add one.
    QCOMPARE(lastSnapshot(console), last);
    // Answered "Да", the command goes on.
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    form->actCreateSnapshot()->trigger();
    QCOMPARE(lastSnapshot(console), last + 1);
}

void TestAWRForm::addmTasksSelection()
{
    DiagnosticsConsole console;
    auto *form = console.run<TADDMForm>(QStringLiteral("actADDMTasks"));
    QVERIFY(form);
    ListForms::VSTGrid &grid = *form->VST();
    // At least two tasks are needed for the two-row selection below.
    QVERIFY(grid.vstModel().nodeCount() >= 2);
    // The report needs exactly one task, delete needs at least one, and an empty selection
    // disables both.
    selectNodes(grid, {0});
    QVERIFY(form->actADDMReport()->isEnabled());
    QVERIFY(form->actDeleteTask()->isEnabled());
    selectNodes(grid, {0, 1});
    QVERIFY(!form->actADDMReport()->isEnabled());
    QVERIFY(form->actDeleteTask()->isEnabled());
    selectNodes(grid, {});
    QVERIFY(!form->actADDMReport()->isEnabled());
    QVERIFY(!form->actDeleteTask()->isEnabled());
}

void TestAWRForm::deleteTasks_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("procedure");
    QTest::newRow("10.2") << R10 << "sys.dbms_advisor.delete_task";
    QTest::newRow("19") << R19 << "sys.dbms_addm.delete";
}

void TestAWRForm::deleteTasks()
{
    QFETCH(QString, release);
    QFETCH(QString, procedure);
    DiagnosticsConsole console(release);
    // The seed's analyses made by SYSTEM.
    const QStringList tasks = console.query(QStringLiteral(
        "SELECT task_name FROM dba_advisor_tasks WHERE owner = 'SYSTEM' AND advisor_name = 'ADDM'"
        " ORDER BY task_name"));
    // Exactly two, so deleting both must leave SYSTEM with no tasks at all.
    QCOMPARE(tasks.size(), 2);
    auto *form = console.run<TADDMForm>(QStringLiteral("actADDMTasks"));
    ListForms::VSTGrid &grid = *form->VST();
    // Nodes are found by name, so the test does not rely on the order of the grid's rows.
    selectNodes(grid, {nodeWhere(grid, {QStringLiteral("TASK_NAME")}, {tasks[0]}),
                       nodeWhere(grid, {QStringLiteral("TASK_NAME")}, {tasks[1]})});
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actDeleteTask()->trigger();
    QCOMPARE(modal.messages(),
             QStringList{QStringLiteral("Вы уверены, что хотите удалить выбранные задачи?")});
    // One call per selected task, with the procedure that depends on the release.
    QCOMPARE(console.logSince(before), QStringList(2, QStringLiteral("Выполнение ") + procedure));
    QCOMPARE(console.scalar(QStringLiteral("SELECT count(*) FROM dba_advisor_tasks WHERE owner = "
                                           "'SYSTEM'")),
             QStringLiteral("0"));
    QCOMPARE(nodeWhere(grid, {QStringLiteral("TASK_NAME")}, {tasks[0]}), -1);

    // One task of another user: the question names it, the server refuses, the list goes on.
    const QString other = console.scalar(QStringLiteral(
        "SELECT max(task_name) FROM dba_advisor_tasks WHERE owner = 'SYS' AND advisor_name = 'ADDM'"));
    selectNodes(grid, {nodeWhere(grid, {QStringLiteral("TASK_NAME")}, {other})});
    ModalScript again;
    again.setBoxAnswer(Core::TDialogForm::ResultYes);
    form->actDeleteTask()->trigger();
    // The first message is the question for a single task; the second is the server's refusal,
    // beginning with ORA-13605.
    QCOMPARE(again.messages().value(0),
             QStringLiteral("Вы уверены, что хотите удалить задачу <font color=red>%1</font> ?")
                 .arg(other));
    QVERIFY(again.messages().value(1).startsWith(QStringLiteral("ORA-13605")));
}

void TestAWRForm::taskReport_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("function");
    QTest::newRow("10.2") << R10 << "sys.dbms_advisor.get_task_report";
    QTest::newRow("19") << R19 << "sys.dbms_addm.get_report";
}

void TestAWRForm::taskReport()
{
    QFETCH(QString, release);
    QFETCH(QString, function);
    DiagnosticsConsole console(release);
    const qint64 last = lastSnapshot(console);
    // A task whose name holds colons, made as the snapshots list makes one before release 11.
    console.execute(QStringLiteral("DECLARE i NUMBER; n VARCHAR2(30) := 'ADDM:13:12'; BEGIN "
                                   "sys.dbms_advisor.create_task('ADDM', i, n); "
                                   "dbms_advisor.set_task_parameter(n, 'START_SNAPSHOT', %1); "
                                   "dbms_advisor.set_task_parameter(n, 'END_SNAPSHOT', %2); "
                                   "sys.dbms_advisor.execute_task(n); END;")
                        .arg(last - 2)
                        .arg(last));
    auto *form = console.run<TADDMForm>(QStringLiteral("actADDMTasks"));
    ListForms::VSTGrid &grid = *form->VST();
    selectNodes(grid, {nodeWhere(grid, {QStringLiteral("TASK_NAME")}, {QStringLiteral("ADDM:13:12")})});
    ModalScript modal;
    const int before = console.logCount();
    form->actADDMReport()->trigger();
    // The report is fetched with the function of the release, and it is logged once.
    QCOMPARE(console.logSince(before), QStringList{QStringLiteral("Выполнение ") + function});
    auto *report = console.current<TReportForm>();
    QVERIFY(report);
    QCOMPARE(report->windowTitle(), QStringLiteral("Отчёт ADDM (ADDM:13:12)"));
    // ADDM reports are plain text and show in reReport, not the HTML view.
    QCOMPARE(report->ReportMode(), TReportForm::Mode::Text);
    QVERIFY(report->reReport()->toPlainText().contains(
        QStringLiteral("AWR snapshot range from %1 to %2.").arg(last - 2).arg(last)));
    // The proposed name drops the caption's colons and adds ".txt": "ADDM:13:12" becomes
    // "ADDM1312".
    QCOMPARE(report->ProposedFileName(), QStringLiteral("Отчёт ADDM (ADDM1312).txt"));

    // Asked again, the call runs but the open tab is only activated.
    console.main().ActivateTab(form->windowTitle());
    const int tabs = console.tabCount();
    form->actADDMReport()->trigger();
    // Counted from before the first trigger, so two lines mean the second trigger called the
    // server again even though no tab was added.
    QCOMPARE(console.logSince(before).size(), 2);
    QCOMPARE(console.tabCount(), tabs);
    QCOMPARE(console.current<TReportForm>(), report);
}

QTEST_MAIN(TestAWRForm)
#include "tst_awr_form.moc"
