/*
 * These tests drive the job properties dialog end to end against the demo instance. CreateJob and
 * JobProperties open it modally, and ModalScript steps fill it and press OK or cancel. Each test
 * then checks the dbms_job calls in the console's statement log, the messages the script
 * collected, and the stored dba_jobs row. Some tests instead construct a TJobPropsForm directly to
 * inspect its widgets without a modal loop. The Jobs settings written through SchedulerConsole
 * choose grants, password change and logging before each action.
 */
#include "SchedulerFixtures.h"

#include "core/Formatters.h"
#include "listforms/CommentTab.h"
#include "listforms/Cp1251.h"
#include "scheduler/JobPropsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimeEdit>

using Scheduler::IntervalKind;
using Scheduler::TJobPropsForm;

using Fill = std::function<void(TJobPropsForm &)>;
// Fill is the per-row edit applied to the dialog before OK, carried as a QTest data column.
Q_DECLARE_METATYPE(Fill)

namespace {

// A step that edits the job dialog and presses OK; the dialog's answer is what it closed with,
// or Rejected when it stayed open.
ModalScript::Step fillAndOk(const Fill &fill, bool *stayedOpen = nullptr)
{
    return [fill, stayedOpen](QDialog &dialog) {
        auto &form = dynamic_cast<TJobPropsForm &>(dialog);
        fill(form);
        // -1 is no dialog result. If OK's handler neither accepts nor rejects, for example after a
        // failed call or a cancelled prompt, the result stays -1 and marks the dialog as still
        // open.
        form.setResult(-1);
        form.btnOk()->click();
        if (stayedOpen)
            *stayedOpen = form.result() == -1;
        // A dialog still open is answered Rejected so its modal loop ends instead of waiting.
        return form.result() == QDialog::Accepted ? int(QDialog::Accepted)
                                                  : int(QDialog::Rejected);
    };
}

QStringList jobCalls(const QStringList &log)
{
    // filter keeps entries that contain the substring, case-sensitively, so only job package calls
    // remain.
    return log.filter(QStringLiteral("sys.dbms_job."));
}

QString jobRow(Console &console, const QString &job)
{
    // Columns are joined with '|' so one string compares the whole row; next_date is field 4
    // counting from 0, which changes() reads with section. A missing job gives "<gone>".
    return console
        .query(QStringLiteral("SELECT log_user || '|' || broken || '|' || interval || '|' || "
                              "what || '|' || TO_CHAR(next_date, 'YYYY-MM-DD HH24:MI:SS') FROM "
                              "dba_jobs WHERE job = ") +
               job)
        .value(0, QStringLiteral("<gone>"));
}

} // namespace

class TestJobProps : public QObject
{
    Q_OBJECT

private slots:
    void createAsAnotherUser();
    void createNeedsAnOwner();
    void cancelledPromptKeepsTheDialog();
    void propertiesLoad();
    void changes_data();
    void changes();
    void enablingABrokenJobRunsIt();
    void nlsAloneOnTheMainConnection();
    void intervalComposition();
    void commentQuery();
};

void TestJobProps::createAsAnotherUser()
{
    SchedulerConsole console;
    QTemporaryDir dir;
    const QString logName = dir.filePath(QStringLiteral("jobs.log"));
    console.setJobs(true, true, true, true, logName);
    ModalScript script;
    script.then(fillAndOk([](TJobPropsForm &form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Новое задание"));
        QCOMPARE(form.btnOk()->text(), QStringLiteral("Создать"));
        // A new job starts without an owner, so OK stays disabled until ceLogUser is filled.
        QVERIFY(!form.btnOk()->isEnabled());
        QVERIFY(form.btnApply()->isHidden());
        QCOMPARE(form.pcMain()->count(), 3);
        QVERIFY(!form.cbBroken()->isEnabled());
        // Defaults for a new job are a run tomorrow and the plain TRUNC(SYSDATE+1) formula.
        QCOMPARE(form.deNextDate()->date(), QDate::currentDate().addDays(1));
        QCOMPARE(form.eInterval()->text(), QStringLiteral("TRUNC(SYSDATE+1)"));
        form.ceLogUser()->setText(QStringLiteral("SCOTT"));
        QVERIFY(form.btnOk()->isEnabled());
        // Choosing Daily at 08:30 rewrites eInterval, and that rewritten text is what the stored
        // row shows.
        form.SelectIntervalKind(IntervalKind::Daily);
        form.tpDailyTime()->setTime(QTime(8, 30));
        form.deNextDate()->setDate(QDate(2031, 3, 4));
        form.tpNextDate()->setTime(QTime(5, 6, 7));
    }));
    int job = -1;
    const int before = console.logCount();
    // The new job number comes back through job; the demo instance hands out 148 next.
    QVERIFY(TJobPropsForm::CreateJob(job));
    QCOMPARE(job, 148);
    QCOMPARE(script.messages(), QStringList{"Задание №148 успешно создано"});
    // what was never filled, so the job's PL/SQL is NULL;.
    QCOMPARE(jobRow(console, QStringLiteral("148")),
             QStringLiteral("SCOTT|N|TRUNC(SYSDATE+1)+(08+(30/60))/24|NULL;|2031-03-04 05:06:07"));
    // Creating the job for SCOTT while connected as SYSTEM logs a single submit call.
    QCOMPARE(jobCalls(console.logSince(before)),
             QStringList{"sys.dbms_job.submit... Выполнено"});
    // SCOTT's password is unchanged once creation ends, even with ChangePass enabled.
    QVERIFY(console.logsOn(QStringLiteral("SCOTT"), QStringLiteral("tiger")));

    QFile file(logName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Read as Latin-1 so each byte maps to one character; the expected text goes through ToCp1251
    // and the same mapping, which makes the check a byte comparison of the Windows-1251 log.
    const QString text = QString::fromLatin1(file.readAll());
    const QString expected = QStringLiteral("\r\n\r\nДействие:\t\t\t\t\tСоздание\r\n"
                                            "Идентификатор:\t\t\t\t\t148\r\n"
                                            "Владелец:\t\t\t\t\tSCOTT\r\n"
                                            "Дата следующего выполнения:\t\t\t%1\r\n"
                                            "Интервал:\t\t\t\t\tTRUNC(SYSDATE+1)+(08+(30/60))/24\r\n"
                                            "PL/SQL:\t\t\t\t\t\tNULL;\r\n\r\n")
                                 .arg(Scheduler::JobLogDate(
                                     QDateTime(QDate(2031, 3, 4), QTime(5, 6, 7))));
    // endsWith allows anything written to the file before this entry.
    QVERIFY2(text.endsWith(QString::fromLatin1(ListForms::ToCp1251(expected))), qPrintable(text));
}

void TestJobProps::createNeedsAnOwner()
{
    SchedulerConsole console;
    TJobPropsForm form(-1);
    // A whitespace-only owner counts as no owner.
    form.ceLogUser()->setText(QStringLiteral("   "));
    QVERIFY(!form.btnOk()->isEnabled());
    form.ceLogUser()->setText(QStringLiteral("hr"));
    // A lowercase owner name is accepted.
    QVERIFY(form.btnOk()->isEnabled());
}

void TestJobProps::cancelledPromptKeepsTheDialog()
{
    SchedulerConsole console;
    // With grants and password change off, OK raises a second dialog, which the next step cancels.
    console.setJobs(false, false, false);
    ModalScript script;
    bool stayedOpen = false;
    script.then(fillAndOk(
        [](TJobPropsForm &form) {
            form.ceLogUser()->setText(QStringLiteral("SCOTT"));
            form.mWhat()->setPlainText(QStringLiteral("BEGIN NULL; END;"));
        },
        &stayedOpen));
    script.then(cancelDialog());
    int job = 0;
    // Cancelling the second dialog leaves the job dialog open; the first step then answers
    // Rejected, so CreateJob fails and sets job to -1.
    QVERIFY(!TJobPropsForm::CreateJob(job));
    QVERIFY(stayedOpen);
    QCOMPARE(job, -1);
    QCOMPARE(script.messages(), QStringList());
    // The demo instance's seven jobs are still all there is, so nothing was submitted.
    QCOMPARE(console.query(QStringLiteral("SELECT COUNT(*) FROM dba_jobs")), QStringList{"7"});
}

void TestJobProps::propertiesLoad()
{
    SchedulerConsole console;
    // Constructed directly and loaded without a modal loop.
    TJobPropsForm form(143);
    QVERIFY(form.LoadJob());
    QCOMPARE(form.windowTitle(), QStringLiteral("Свойства задания: 143"));
    QCOMPARE(form.ceLogUser()->text(), QStringLiteral("HR"));
    QVERIFY(form.ceLogUser()->isReadOnly());
    // Job 143 is running in the demo data, so the status and session fields are filled.
    QCOMPARE(form.lStatus()->text(), QStringLiteral("Выполняется"));
    QCOMPARE(form.lSID()->text(), QStringLiteral("24"));
    QCOMPARE(form.eInterval()->text(), QStringLiteral("SYSDATE + 1/24"));
    QCOMPARE(form.mWhat()->toPlainText(), QStringLiteral("hr.load_job_history;"));
    QCOMPARE(form.lTotalTime()->text(), Core::FormatInterval(9735000));
    QVERIFY(form.mNLS()->isReadOnly()); // SYSTEM is not SYS
    // Apply stays disabled until a field differs from the loaded job, as toggling broken below
    // shows.
    QVERIFY(!form.btnApply()->isEnabled());
    QCOMPARE(form.SelectedIntervalKind(), IntervalKind::UserDefined);
    form.cbBroken()->setChecked(true);
    QVERIFY(form.btnApply()->isEnabled());
}

void TestJobProps::changes_data()
{
    QTest::addColumn<Fill>("fill");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("row");
    // A row ending in '|' stands for an unchanged next date, which changes() fills in from the
    // live row.
    const QString next = QStringLiteral("2030-01-02 03:04:05");
    auto setNext = [](TJobPropsForm &form) {
        form.deNextDate()->setDate(QDate(2030, 1, 2));
        form.tpNextDate()->setTime(QTime(3, 4, 5));
    };
    // Marking the job broken alone issues only the broken call, and its stored next date becomes
    // 4000-01-01.
    QTest::newRow("only disabled")
        << Fill([](TJobPropsForm &form) { form.cbBroken()->setChecked(true); })
        << QStringList{"sys.dbms_job.broken... Выполнено"} << QStringList{"Задание выключено"}
        << "SCOTT|Y|SYSDATE + 1/24|scott.refresh_dept_totals;|4000-01-01 00:00:00";
    // Two changed fields give one call and one message each.
    QTest::newRow("date and interval")
        << Fill([setNext](TJobPropsForm &form) {
               setNext(form);
               form.eInterval()->setText(QStringLiteral("SYSDATE+2"));
           })
        << QStringList{"sys.dbms_job.next_date... Выполнено", "sys.dbms_job.interval... Выполнено"}
        << QStringList{"Параметр \"Дата следующего выполнения\" изменён.",
                       "Параметр \"Интервал\" изменён."}
        << "SCOTT|N|SYSDATE+2|scott.refresh_dept_totals;|" + next;
    // Changing date, interval and what together becomes a single change call with one message.
    QTest::newRow("all three")
        << Fill([setNext](TJobPropsForm &form) {
               setNext(form);
               form.eInterval()->setText(QStringLiteral("SYSDATE+2"));
               form.mWhat()->setPlainText(QStringLiteral("BEGIN NULL; END;"));
           })
        << QStringList{"sys.dbms_job.change... Выполнено"}
        << QStringList{"Параметры задания №142 изменены."}
        << "SCOTT|N|SYSDATE+2|BEGIN NULL; END;|" + next;
    // A case-only edit can change what a formula means (a format mask, a literal).
    QTest::newRow("case of the interval")
        << Fill([](TJobPropsForm &form) {
               form.eInterval()->setText(QStringLiteral("sysdate + 1/24"));
           })
        << QStringList{"sys.dbms_job.interval... Выполнено"}
        << QStringList{"Параметр \"Интервал\" изменён."}
        << "SCOTT|N|sysdate + 1/24|scott.refresh_dept_totals;|";
    // The what call is logged without its success suffix, the message is the server error, and the
    // stored row keeps its old values.
    QTest::newRow("a failing call") << Fill([](TJobPropsForm &form) {
        form.mWhat()->setPlainText(QStringLiteral("scott.no_such;"));
    }) << QStringList{"sys.dbms_job.what"}
                                    << QStringList{"<error>"}
                                    << "SCOTT|N|SYSDATE + 1/24|scott.refresh_dept_totals;|";
}

void TestJobProps::changes()
{
    QFETCH(Fill, fill);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, messages);
    QFETCH(QString, row);
    SchedulerConsole console;
    console.setJobs(true, true, true);
    // Captured before the edit so rows ending in '|' can expect the original next date.
    const QString nextBefore = jobRow(console, QStringLiteral("142")).section(QLatin1Char('|'), 4);
    if (row.endsWith(QLatin1Char('|')))
        row += nextBefore;
    ModalScript script;
    bool stayedOpen = false;
    script.then(fillAndOk(fill, &stayedOpen));
    const int before = console.logCount();
    // 142 is SCOTT's job in the demo data.
    const bool ok = TJobPropsForm::JobProperties(142);
    QCOMPARE(jobCalls(console.logSince(before)), calls);
    // "<error>" marks the failing row: the call must fail, the dialog must stay open, and the
    // first message must be the server's ORA-06550.
    if (messages == QStringList{"<error>"}) {
        QVERIFY(!ok);
        QVERIFY(stayedOpen);
        QVERIFY(script.messages().value(0).startsWith(QStringLiteral("ORA-06550")));
    } else {
        QVERIFY(ok);
        QCOMPARE(script.messages(), messages);
    }
    QCOMPARE(jobRow(console, QStringLiteral("142")), row);
    // With ChangePass on, SCOTT still logs on with tiger after every row, failing ones included.
    QVERIFY(console.logsOn(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
}

void TestJobProps::enablingABrokenJobRunsIt()
{
    SchedulerConsole console;
    // Only ChangePass is on, and no password prompt is scripted.
    console.setJobs(false, false, true);
    ModalScript script;
    script.then(fillAndOk([](TJobPropsForm &form) {
        // A broken job shows 4000-01-01 as its next date.
        QCOMPARE(form.deNextDate()->date(), QDate(4000, 1, 1));
        form.cbBroken()->setChecked(false);
    }));
    QVERIFY(TJobPropsForm::JobProperties(144));
    QCOMPARE(script.messages(), QStringList{"Задание включено"});
    // The CASE adds ' due' only when next_date is not in the future, so re-enabling schedules the
    // job to run now rather than at its old date.
    QCOMPARE(console.query(QStringLiteral("SELECT broken || CASE WHEN next_date <= SYSDATE THEN "
                                          "' due' END FROM dba_jobs WHERE job = 144")),
             QStringList{"N due"});
}

void TestJobProps::nlsAloneOnTheMainConnection()
{
    SchedulerConsole console;
    // Reconnecting as SYS with SYSDBA makes the NLS field editable, unlike under SYSTEM.
    QVERIFY(console.connect(QStringLiteral("SYS"), QStringLiteral("change_on_install"),
                            Oracle::ConnectMode::SysDba));
    ModalScript script;
    const QString nls = QStringLiteral("NLS_LANGUAGE='RUSSIAN' NLS_DATE_FORMAT='DD.MM.YYYY'");
    script.then(fillAndOk([nls](TJobPropsForm &form) {
        QVERIFY(!form.mNLS()->isReadOnly());
        form.mNLS()->setPlainText(nls);
    }));
    const int before = console.logCount();
    QVERIFY(TJobPropsForm::JobProperties(142));
    // The only logged statement is a bound UPDATE of sys.dba_jobs and no dbms_job call appears, so
    // the NLS change goes alone over the main connection.
    QCOMPARE(console.logSince(before),
             QStringList{"UPDATE sys.dba_jobs SET nls_env = :2 WHERE job = :1"});
    QCOMPARE(script.messages(), QStringList{"Параметр NLS_ENV изменён."});
    QCOMPARE(console.query(QStringLiteral("SELECT nls_env FROM dba_jobs WHERE job = 142")),
             QStringList{nls});
}

void TestJobProps::intervalComposition()
{
    SchedulerConsole console;
    TJobPropsForm form(142);
    QVERIFY(form.LoadJob());
    // Each kind selection rewrites eInterval from that kind's own widgets.
    form.SelectIntervalKind(IntervalKind::EveryMinutes);
    form.seMinutes()->setValue(15);
    QCOMPARE(form.eInterval()->text(), QStringLiteral("SYSDATE+(15/1440)"));
    form.SelectIntervalKind(IntervalKind::Once);
    QCOMPARE(form.eInterval()->text(), QStringLiteral("NULL"));
    form.SelectIntervalKind(IntervalKind::Monthly);
    form.seMothlyDay()->setValue(1);
    QCOMPARE(form.eInterval()->text(), QStringLiteral("TRUNC(LAST_DAY(SYSDATE)+1)+00/24"));
    // The loaded formula comes back with the user-defined kind.
    form.SelectIntervalKind(IntervalKind::UserDefined);
    QCOMPARE(form.eInterval()->text(), QStringLiteral("SYSDATE + 1/24"));
    // Typing makes the formula the user's own, as typed.
    form.SelectIntervalKind(IntervalKind::Daily);
    // selectAll makes the typed text replace the formula, and typing switches the kind to
    // UserDefined.
    form.eInterval()->setFocus();
    form.eInterval()->selectAll();
    QTest::keyClicks(form.eInterval(), QStringLiteral("SYSDATE+7"));
    QCOMPARE(form.SelectedIntervalKind(), IntervalKind::UserDefined);
    QCOMPARE(form.eInterval()->text(), QStringLiteral("SYSDATE+7"));
}

void TestJobProps::commentQuery()
{
    SchedulerConsole console;
    const QString section = QStringLiteral("JobProps");
    // ShowComment turns the comment page on; SQLComment is the query whose result that page shows.
    console.conf().SetValue(section, QStringLiteral("ShowComment"), QStringLiteral("True"));
    // :log_user and :JOB are bound from the job's fields regardless of case, as the shown text
    // confirms.
    console.conf().SetValue(section, QStringLiteral("SQLComment"),
                            QStringLiteral("SELECT '<b>' || :log_user || '</b> ' || what FROM "
                                           "dba_jobs WHERE job = TO_NUMBER(:JOB)"));
    {
        ModalScript script;
        QString shown;
        script.then([&shown](QDialog &dialog) {
            auto &form = dynamic_cast<TJobPropsForm &>(dialog);
            form.pcMain()->setCurrentWidget(form.CommentPage());
            // The HTML view renders the <b> tags, so its plain text has no markup.
            shown = form.CommentPage()->hvComment()->toPlainText();
            return int(QDialog::Rejected);
        });
        // The step answers Rejected, so JobProperties reports false and no message is collected.
        QVERIFY(!TJobPropsForm::JobProperties(142));
        QCOMPARE(script.messages(), QStringList());
        QCOMPARE(shown, QStringLiteral("SCOTT scott.refresh_dept_totals;"));
    }
    console.conf().SetValue(section, QStringLiteral("SQLComment"),
                            QStringLiteral("SELECT :owner FROM dual"));
    ModalScript script;
    script.then(cancelDialog());
    TJobPropsForm::JobProperties(142);
    QCOMPARE(script.messages(),
             QStringList{"Не найдено поле для переменной owner.\r\n\r\nВывод информации будет "
                         "отключён."});
    // An unbound variable switches ShowComment to False in the stored settings.
    QCOMPARE(console.conf().GetValue(section, QStringLiteral("ShowComment")).toString(),
             QStringLiteral("False"));
}

QTEST_MAIN(TestJobProps)
#include "tst_job_props.moc"
