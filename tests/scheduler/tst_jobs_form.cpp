/*
 * Qt Test cases for the scheduler's jobs form, run against a SchedulerConsole seeded with jobs 141
 * to 147. Each test opens the form, selects jobs by number with selectJobs and queues the answers
 * to the modal dialogs in a ModalScript: first the message box answer, then the steps added with
 * then(). The test takes console.logCount() before it calls an action, so that logSince() returns
 * only the operation log lines that action wrote. The expected logs show that the setJobs flags
 * decide what the form does around a call on another owner's job: grant CREATE SESSION, grant
 * EXECUTE on dbms_job, or set a temporary password.
 */
#include "SchedulerFixtures.h"

#include "listforms/Cp1251.h"

#include <QBrush>
#include <QMenu>
#include <QTemporaryDir>

using Scheduler::TJobsForm;

namespace {

// Seed jobs: 141 SYSTEM waiting; 142 SCOTT failing (3 failures); 143 HR running; 144 HR
// disabled; 145 SCOTT broken after 16 failures; 146 SYSTEM once; 147 HR weekly.
QString jobState(Console &console, const QString &job)
{
    // Returns "broken/failures" for one job, such as "Y/3" once 142 is disabled, or "<gone>" when
    // the query yields no row because the job was removed.
    return console
        .query(QStringLiteral("SELECT broken || '/' || failures FROM dba_jobs WHERE job = ") + job)
        .value(0, QStringLiteral("<gone>"));
}

// Finds the grid node of the job, maps it to its model row and reads that cell's foreground role;
// an invalid QVariant means the row keeps the default colour.
QVariant rowColour(const ListForms::VSTGrid &grid, const QString &job, int column = 0)
{
    const ListForms::VSTModel &model = grid.vstModel();
    return model.data(model.index(model.indexOfNode(jobNode(grid, job)).row(), column, {}),
                      Qt::ForegroundRole);
}

// Only the two rights the form may grant for an owner's call are listed, and only when held
// directly; an empty list means the user holds neither.
QStringList directGrants(Console &console, const QString &user)
{
    return console.query(
        QStringLiteral("SELECT privilege FROM dba_sys_privs WHERE grantee = '%1' AND privilege = "
                       "'CREATE SESSION' UNION ALL SELECT privilege || ' ' || table_name FROM "
                       "dba_tab_privs WHERE grantee = '%1' AND table_name = 'DBMS_JOB'")
            .arg(user));
}

} // namespace

class TestJobsForm : public QObject
{
    Q_OBJECT

private slots:
    void listAndColours_data();
    void listAndColours();
    void actionsFollowTheSelection();
    void ownerSteps_data();
    void ownerSteps();
    void grantsHeldBeforeStay();
    void cancelledPromptCallsNothing();
    void failingCallStillReleases();
    void ownJobsOnTheMainConnection();
    void runAsksAndTells();
    void removeTwoWritesTwoEntries();
    void enableAndDisableQuestions_data();
    void enableAndDisableQuestions();
};

// Each row pairs a job number with the foreground brush its row should have. The trailing "*" on
// 143 means job 143, which is running, also gets 3 failures before the form opens; red then wins
// over the green of a running job.
void TestJobsForm::listAndColours_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QVariant>("colour");
    QTest::newRow("waiting") << "141" << QVariant();
    QTest::newRow("failing") << "142" << QVariant(QBrush(Qt::red));
    QTest::newRow("running") << "143" << QVariant(QBrush(QColor(0x00, 0x80, 0x00)));
    QTest::newRow("disabled") << "144" << QVariant(QBrush(QColor(0x80, 0x80, 0x80)));
    QTest::newRow("broken after failures") << "145" << QVariant(QBrush(Qt::red));
    QTest::newRow("failing while running") << "143*" << QVariant(QBrush(Qt::red));
}

void TestJobsForm::listAndColours()
{
    QFETCH(QString, job);
    QFETCH(QVariant, colour);
    SchedulerConsole console;
    // The star is stripped and the failure count is changed before openJobs, so the form loads the
    // changed row.
    if (job.endsWith(QLatin1Char('*'))) {
        job.chop(1);
        console.changeInstance(QStringLiteral("UPDATE demo_dba_jobs SET failures = 3 WHERE job = ") +
                               job);
    }
    TJobsForm *form = console.openJobs();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Задания"));
    QCOMPARE(form->VST()->vstModel().columns().value(0).FieldName, QStringLiteral("JOB"));
    // Seven nodes, one per seed job; every row is then checked in columns 0, 3 and 6, because the
    // colour must hold for the whole row.
    QCOMPARE(form->VST()->vstModel().nodeCount(), 7);
    // The whole row alike.
    for (int column : {0, 3, 6})
        QCOMPARE(rowColour(*form->VST(), job, column), colour);
}

void TestJobsForm::actionsFollowTheSelection()
{
    SchedulerConsole console;
    TJobsForm *form = console.openJobs();
    // Builds one '0' or '1' per action in this fixed order: submit, run, enable (broken false),
    // disable (broken true), remove, properties.
    auto enabled = [form] {
        QString flags;
        for (QAction *action : {form->actSubmit(), form->actRun(), form->actBrokenFalse(),
                                form->actBrokenTrue(), form->actRemove(), form->actProperties()})
            flags += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    };
    selectJobs(*form->VST(), {QStringLiteral("144")});
    QCOMPARE(enabled(), QStringLiteral("111011")); // disabled job: only "Включить"
    selectJobs(*form->VST(), {QStringLiteral("141")});
    // Waiting job 141: enable is off and disable is on, the reverse of the disabled job above.
    QCOMPARE(enabled(), QStringLiteral("110111"));
    selectJobs(*form->VST(), {QStringLiteral("141"), QStringLiteral("144")});
    // With two jobs selected, run and properties turn off, because they take a single job, while
    // enable, disable and remove stay on.
    QCOMPARE(enabled(), QStringLiteral("101110"));
    selectJobs(*form->VST(), {});
    // With nothing selected, only submit stays on.
    QCOMPARE(enabled(), QStringLiteral("100000"));

    // Separators are written as "-" so that the whole grid menu, separators included, can be
    // compared as one list.
    QStringList menu;
    for (QAction *action : form->pmGrid()->actions())
        menu << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(menu, (QStringList{"Выполнить", "-", "Включить", "Выключить", "-", "Удалить", "-",
                                "Свойства", "-"}));
    // The actions menu holds the same QAction objects as the form's accessors, at positions 0, 2,
    // 4 and 7, and ends in a separator at 8.
    const QList<QAction *> actions = form->pmActions()->actions();
    QCOMPARE(actions.value(0), form->actSubmit());
    QCOMPARE(actions.value(2), form->actRun());
    QCOMPARE(actions.value(4), form->actBrokenFalse());
    QCOMPARE(actions.value(7), form->actRemove());
    QVERIFY(actions.value(8)->isSeparator());
}

void TestJobsForm::ownerSteps_data()
{
    QTest::addColumn<bool>("grantSession");
    QTest::addColumn<bool>("grantExecute");
    QTest::addColumn<bool>("changePass");
    // Bits 0, 1 and 2 of i give session, execute and password, so the eight rows cover every
    // combination; for example, i = 5 gives session 1, execute 0, new password 1.
    for (int i = 0; i < 8; ++i) {
        const bool s = i & 1, e = i & 2, p = i & 4;
        QTest::addRow("session %d, execute %d, new password %d", s, e, p) << s << e << p;
    }
}

// Disabling SCOTT's job 142 from SYSTEM: the rights the console gives are taken back, and
// SCOTT keeps its password whichever way the console logged on.
void TestJobsForm::ownerSteps()
{
    QFETCH(bool, grantSession);
    QFETCH(bool, grantExecute);
    QFETCH(bool, changePass);
    SchedulerConsole console;
    console.setJobs(grantSession, grantExecute, changePass);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("142")});
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    // Without a new password the form asks for SCOTT's own password after the Yes answer, so the
    // script types it.
    if (!changePass)
        script.then(typePassword(QStringLiteral("tiger")));
    const int before = console.logCount();
    form->actBrokenExecute(true);

    // Expected order: grants, then the temporary password, then connect, call and disconnect.
    // After that the password is put back through IDENTIFIED BY VALUES and the grants are revoked
    // in the order they were given. The log masks passwords as ***.
    QStringList expected;
    if (grantSession)
        expected << QStringLiteral("GRANT CREATE SESSION TO SCOTT");
    if (grantExecute)
        expected << QStringLiteral("GRANT EXECUTE ON sys.dbms_job TO SCOTT");
    if (changePass)
        expected << QStringLiteral("ALTER USER SCOTT IDENTIFIED BY ***");
    expected << QStringLiteral("Подключение пользователя SCOTT")
             << QStringLiteral("sys.dbms_job.broken... Выполнено")
             << QStringLiteral("Отключение пользователя SCOTT");
    if (changePass)
        expected << QStringLiteral("ALTER USER SCOTT IDENTIFIED BY VALUES ***");
    if (grantSession)
        expected << QStringLiteral("REVOKE CREATE SESSION FROM SCOTT");
    if (grantExecute)
        expected << QStringLiteral("REVOKE EXECUTE ON SYS.DBMS_JOB FROM SCOTT");
    QCOMPARE(console.logSince(before), expected);
    QCOMPARE(script.messages(),
             QStringList{"Вы уверены, что хотите выключить задание <font color=red>142</font> ?"});
    QCOMPARE(script.stepsLeft(), 0);
    // "Y/3": the job is now broken, and its failure count is left as it was.
    QCOMPARE(jobState(console, QStringLiteral("142")), QStringLiteral("Y/3"));
    QCOMPARE(directGrants(console, QStringLiteral("SCOTT")), QStringList());
    // SCOTT ends with no direct grants and can still log on with its old password, whether or not
    // the console changed it.
    QVERIFY(console.logsOn(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
}

// Rights SCOTT already held are neither granted again nor revoked afterwards, even though setJobs
// asks for both grants.
void TestJobsForm::grantsHeldBeforeStay()
{
    SchedulerConsole console;
    console.execute(QStringLiteral("GRANT CREATE SESSION TO SCOTT"));
    console.execute(QStringLiteral("GRANT EXECUTE ON sys.dbms_job TO SCOTT"));
    console.setJobs(true, true, true);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("142")});
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actBrokenExecute(true);
    const QStringList log = console.logSince(before);
    QVERIFY2(log.filter(QStringLiteral("GRANT")).isEmpty(), qPrintable(log.join('\n')));
    QCOMPARE(directGrants(console, QStringLiteral("SCOTT")),
             (QStringList{"CREATE SESSION", "EXECUTE DBMS_JOB"}));
}

void TestJobsForm::cancelledPromptCallsNothing()
{
    SchedulerConsole console;
    // No new password is set, so every owner switch asks for SCOTT's password.
    console.setJobs(true, true, false);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("142"), QStringLiteral("145")});
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    // The first owner prompt gets cancelled and the second gets the password; jobs 142 and 145
    // both belong to SCOTT, so each one goes through its own grant and revoke cycle.
    script.then(cancelDialog());
    script.then(typePassword(QStringLiteral("tiger")));
    const int before = console.logCount();
    form->actBrokenExecute(false);
    // The first owner prompt was cancelled: nothing for 142, what was granted taken back, and
    // the next job goes on.
    QCOMPARE(console.logSince(before),
             (QStringList{"GRANT CREATE SESSION TO SCOTT", "GRANT EXECUTE ON sys.dbms_job TO SCOTT",
                          "REVOKE CREATE SESSION FROM SCOTT",
                          "REVOKE EXECUTE ON SYS.DBMS_JOB FROM SCOTT",
                          "GRANT CREATE SESSION TO SCOTT", "GRANT EXECUTE ON sys.dbms_job TO SCOTT",
                          "Подключение пользователя SCOTT", "sys.dbms_job.broken... Выполнено",
                          "Отключение пользователя SCOTT", "REVOKE CREATE SESSION FROM SCOTT",
                          "REVOKE EXECUTE ON SYS.DBMS_JOB FROM SCOTT"}));
    // Job 142 keeps its N/3, since the cancelled prompt left it untouched, while 145 is enabled
    // with its 16 failures kept.
    QCOMPARE(jobState(console, QStringLiteral("142")), QStringLiteral("N/3"));
    QCOMPARE(jobState(console, QStringLiteral("145")), QStringLiteral("N/16"));
}

// Runs SCOTT's job 142 with a session grant and a temporary password, and checks that a failing
// call still leads to disconnect, password restore and revoke.
void TestJobsForm::failingCallStillReleases()
{
    SchedulerConsole console;
    console.setJobs(true, false, true);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("142")});
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actRunExecute();
    const QStringList log = console.logSince(before);
    // Job 142 calls a procedure the instance does not have.
    QCOMPARE(log.value(3), QStringLiteral("sys.dbms_job.run"));
    QVERIFY2(log.value(4).startsWith(QStringLiteral("ORA-12011")), qPrintable(log.join('\n')));
    QCOMPARE(log.mid(log.indexOf(QStringLiteral("Отключение пользователя SCOTT"))),
             (QStringList{"Отключение пользователя SCOTT",
                                      "ALTER USER SCOTT IDENTIFIED BY VALUES ***",
                                      "REVOKE CREATE SESSION FROM SCOTT"}));
    QCOMPARE(script.messages().size(), 2); // the question and the error, no information
    QVERIFY(script.messages().value(1).startsWith(QStringLiteral("ORA-12011")));
    // The failed run raises the failure count from 3 to 4 but does not mark the job broken.
    QCOMPARE(jobState(console, QStringLiteral("142")), QStringLiteral("N/4"));
    QVERIFY(console.logsOn(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
}

// Job 141 belongs to SYSTEM, the console's own user, so even with every flag set the call runs on
// the main connection with no grants or owner switch.
void TestJobsForm::ownJobsOnTheMainConnection()
{
    SchedulerConsole console;
    console.setJobs(true, true, true);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("141")});
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->actBrokenExecute(true);
    QCOMPARE(console.logSince(before), QStringList{"sys.dbms_job.broken... Выполнено"});
    QCOMPARE(jobState(console, QStringLiteral("141")), QStringLiteral("Y/0"));
    QVERIFY(console.logsOn(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
}

void TestJobsForm::runAsksAndTells()
{
    SchedulerConsole console;
    console.setJobs(false, false, true);
    {
        // SCOTT submits a job of its own through a separate session, closed at the end of this
        // block, before the form is opened.
        auto scott = Oracle::createSession(Console::Server);
        scott->connect(Console::params(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
        // In-out arguments of dbms_job.submit: the job number (filled in on return), the PL/SQL
        // text, a null next date and the interval.
        QVariantList args{-1, QStringLiteral("NULL;"), QVariant(), QStringLiteral("SYSDATE+1")};
        scott->callProcedureInOut(QStringLiteral("sys.dbms_job.submit"), args);
        QCOMPARE(args[0].toInt(), 148);
    }
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("148")});
    {
        ModalScript script;
        // Answering No to the question writes nothing to the log.
        script.setBoxAnswer(Core::TDialogForm::ResultNo);
        const int before = console.logCount();
        form->actRunExecute();
        QCOMPARE(script.messages(),
                 QStringList{"Запустить задание <font color=red>148</font> на выполнение?"});
        QCOMPARE(console.logSince(before), QStringList());
    }
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    form->actRunExecute();
    // Message 0 is the question again; message 1 reports that job 148 was started, and last_date
    // proves it ran.
    QCOMPARE(script.messages().value(1), QStringLiteral("Задание №148 запущено на выполнение"));
    QCOMPARE(console.query(QStringLiteral("SELECT COUNT(*) FROM dba_jobs WHERE job = 148 AND "
                                          "last_date IS NOT NULL")),
             QStringList{"1"});
}

// Removes two SCOTT jobs with a log file set, then checks the file byte for byte.
void TestJobsForm::removeTwoWritesTwoEntries()
{
    SchedulerConsole console;
    QTemporaryDir dir;
    // The folder of the file is made when it is missing.
    const QString logName = dir.filePath(QStringLiteral("logs/jobs.log"));
    console.setJobs(false, false, true, true, logName);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), {QStringLiteral("142"), QStringLiteral("145")});
    QStringList expected;
    // Each expected entry is built from the grid values before removal, since the nodes are gone
    // afterwards; tabs align the labels, and every line ends in CRLF with a blank line after the
    // last.
    for (const QString &job : {QStringLiteral("142"), QStringLiteral("145")}) {
        const int node = jobNode(*form->VST(), job);
        auto text = [&](const char *name) {
            return ListForms::VSTValueText(
                ListForms::VSTGetNodeValue(form->VST()->vstModel(), node, name));
        };
        expected << QStringLiteral("Действие:\t\t\t\t\tУдаление\r\n"
                                   "Идентификатор:\t\t\t\t\t%1\r\n"
                                   "Владелец:\t\t\t\t\tSCOTT\r\n"
                                   "Дата следующего выполнения:\t\t\t%2\r\n"
                                   "Итервал:\t\t\t\t\t%3\r\n"
                                   "PL/SQL:\t\t\t\t\t\t%4\r\n\r\n")
                        .arg(job, text("NEXT_DATE"), text("INTERVAL"), text("WHAT"));
    }
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    form->actRemoveExecute();
    QCOMPARE(script.messages(),
             QStringList{"Вы уверены, что хотите удалить выбранные задания?"});
    QCOMPARE(jobState(console, QStringLiteral("142")), QStringLiteral("<gone>"));
    QCOMPARE(jobState(console, QStringLiteral("145")), QStringLiteral("<gone>"));

    QFile file(logName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Windows-1251, one byte a letter.
    QVERIFY(bytes.contains(ListForms::ToCp1251(QStringLiteral("Удаление"))));
    QVERIFY(!bytes.contains(QStringLiteral("Удаление").toUtf8()));
    // Every entry: the date and time, an empty line, the lines, and an empty line after it.
    QString text = QString::fromLatin1(bytes);
    // A stamp is any line without a tab that contains a time such as 9:05:12, followed by a blank
    // line.
    static const QRegularExpression stamp(QStringLiteral("(?m)^[^\\t\\r\\n]*\\d:\\d\\d:\\d\\d[^\\t\\r\\n]*\\r\\n\\r\\n"));
    // There are exactly two stamps, one per removed job.
    QCOMPARE(text.count(stamp), 2);
    text.replace(stamp, QStringLiteral("<date>\r\n\r\n"));
    // After the stamps are masked, the file must be exactly "<date>" headers followed by the two
    // entries in selection order, encoded as Windows-1251, with nothing else in it.
    QCOMPARE(text, QString::fromLatin1(ListForms::ToCp1251(QStringLiteral("<date>\r\n\r\n") +
                                                           expected.join(QStringLiteral(
                                                               "<date>\r\n\r\n")))));
}

void TestJobsForm::enableAndDisableQuestions_data()
{
    QTest::addColumn<QStringList>("jobs");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<QString>("question");
    // One job gets a question that names it in red; several jobs get the general question.
    QTest::newRow("enable one") << QStringList{"144"} << false
                                << "Вы уверены, что хотите включить задание <font color=red>144"
                                   "</font> ?";
    // Jobs 143 and 147 both belong to HR, so one owner switch covers the question asked once for
    // both.
    QTest::newRow("disable two") << QStringList{"143", "147"} << true
                                 << "Вы уверены, что хотите выключить выбранные задания?";
}

void TestJobsForm::enableAndDisableQuestions()
{
    QFETCH(QStringList, jobs);
    QFETCH(bool, broken);
    QFETCH(QString, question);
    SchedulerConsole console;
    console.setJobs(false, false, true);
    TJobsForm *form = console.openJobs();
    selectJobs(*form->VST(), jobs);
    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    form->actBrokenExecute(broken);
    QCOMPARE(script.messages(), QStringList{question});
    for (const QString &job : jobs)
        QVERIFY(jobState(console, job).startsWith(broken ? QLatin1Char('Y') : QLatin1Char('N')));
    // HR's password survives the temporary change.
    QVERIFY(console.logsOn(QStringLiteral("HR"), QStringLiteral("hr")));
}

QTEST_MAIN(TestJobsForm)
#include "tst_jobs_form.moc"
