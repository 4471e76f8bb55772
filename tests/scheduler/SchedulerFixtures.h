/*
 * Shared fixtures for the scheduler GUI tests. SchedulerConsole is a console logged on as SYSTEM
 * that owns a main window with the scheduler forms registered. It adds helpers that write the Jobs
 * settings, read the statement log, edit the demo instance file and check logons. Free functions
 * supply ModalScript steps for prompts and grid helpers that find and select jobs by number. Tests
 * take logCount before an action and pass it to logSince afterwards, so they see only the
 * statements that action logged.
 */
#pragma once

#include "../mainwindow/MainWindowFixtures.h"

#include "core/ConnForm.h"
#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"
#include "scheduler/JobsForm.h"

#include <QLineEdit>
#include <QTabWidget>

#include <memory>

// The console connected as SYSTEM to a fresh demo instance, with the main window and the
// scheduler's commands installed.
class SchedulerConsole : public Console
{
public:
    SchedulerConsole()
        : m_main(std::make_unique<Core::TMainForm>())
    {
        // Without a SYSTEM session none of the scheduler tests can run, so failure aborts the
        // whole process rather than failing one case.
        if (!connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")))
            qFatal("SYSTEM does not connect to the test instance");
        // The forms are registered on the freshly built main window, so commands such as actJobs
        // exist before any test triggers them.
        Scheduler::RegisterSchedulerForms(*m_main);
    }

    Core::TMainForm &main() { return *m_main; }

    Scheduler::TJobsForm *openJobs()
    {
        m_main->Command(QStringLiteral("actJobs"))->trigger();
        // qobject_cast yields null if the current page after the command is not a jobs form, so
        // callers can QVERIFY the result.
        return qobject_cast<Scheduler::TJobsForm *>(m_main->pcMain()->currentWidget());
    }

    void setJobs(bool grantSession, bool grantExecute, bool changePass, bool log = false,
                 const QString &logName = QString())
    {
        const QString section = QStringLiteral("Jobs");
        // Settings are stored as the strings "True" and "False", not as booleans.
        auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
        conf().SetValue(section, QStringLiteral("GrantCreateSess"), flag(grantSession));
        conf().SetValue(section, QStringLiteral("GrantExecDbmsJob"), flag(grantExecute));
        conf().SetValue(section, QStringLiteral("ChangePass"), flag(changePass));
        conf().SetValue(section, QStringLiteral("LogEnable"), flag(log));
        conf().SetValue(section, QStringLiteral("LogName"), logName);
    }

    // mid(count) drops the first count entries; pair it with a logCount taken before the action to
    // see only that action's statements.
    QStringList logSince(int count) const { return logTexts().mid(count); }
    int logCount() const { return logTexts().size(); }

    void changeInstance(const QString &sqliteSql)
    {
        Local::SqliteDb db;
        // Opens the demo instance's SQLite file read-write and runs raw SQL on it; the db object
        // closes when the method returns.
        db.open(Oracle::Demo::instanceFilePath(Server), Local::SqliteDb::Mode::ReadWrite);
        db.exec(sqliteSql);
    }

    // Whether the user logs on with the password.
    bool logsOn(const QString &user, const QString &password)
    {
        // A fresh session is used so the console's own connection is untouched; only OracleError
        // means a refused logon, and any other exception propagates.
        try {
            Oracle::createSession(Server)->connect(params(user, password));
            return true;
        } catch (const Oracle::OracleError &) {
            return false;
        }
    }

private:
    std::unique_ptr<Core::TMainForm> m_main;
};

// A step that answers the owner's password prompt.
inline ModalScript::Step typePassword(const QString &password)
{
    return [password](QDialog &dialog) {
        // The reference dynamic_cast throws std::bad_cast if the modal dialog is not the
        // connection form.
        auto &form = dynamic_cast<Core::TConnForm &>(dialog);
        form.ePassword()->setText(password);
        return int(QDialog::Accepted);
    };
}

inline ModalScript::Step cancelDialog()
{
    // Answers Rejected without touching the dialog, whatever dialog it is.
    return [](QDialog &) { return int(QDialog::Rejected); };
}

inline int jobNode(const ListForms::VSTGrid &grid, const QString &job)
{
    const ListForms::VSTModel &model = grid.vstModel();
    // A linear scan over the grid's nodes comparing the JOB column as text; -1 when no node
    // matches.
    for (int node = 0; node < model.nodeCount(); ++node) {
        if (ListForms::VSTValueText(ListForms::VSTGetNodeValue(model, node, "JOB")) == job)
            return node;
    }
    return -1;
}

// Selects exactly the jobs, the first one focused.
inline void selectJobs(ListForms::VSTGrid &grid, const QStringList &jobs)
{
    // The old selection is cleared first so the result is exactly the given jobs.
    grid.selectionModel()->clearSelection();
    for (const QString &job : jobs)
        grid.selectionModel()->select(grid.vstModel().indexOfNode(jobNode(grid, job)),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NoUpdate moves the current index to the first job without changing the selection just built.
    if (!jobs.isEmpty())
        grid.selectionModel()->setCurrentIndex(
            grid.vstModel().indexOfNode(jobNode(grid, jobs.first())),
            QItemSelectionModel::NoUpdate);
}
