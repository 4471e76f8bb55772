#pragma once

#include "JobLog.h"
#include "JobOwner.h"

#include "listforms/BaseForm.h"
#include "listforms/VSTModel.h"

#include <functional>

namespace Core {
class TMainForm;
}

namespace Scheduler {

// The jobs of the server's job queue: run, enable, disable and remove them as their owners,
// create a job or open one's properties. Failing, running and disabled jobs stand out by colour.
class TJobsForm : public ListForms::TBaseForm
{
    Q_OBJECT

public:
    explicit TJobsForm(QWidget *parent = nullptr);

    // Activates the list's tab, or opens the list; nullptr when no new list opened.
    static TJobsForm *Open(int formId, const QString &caption, const QString &formKey);

    QAction *actSubmit() const { return m_actSubmit; }
    QAction *actRun() const { return m_actRun; }
    QAction *actBrokenFalse() const { return m_actBrokenFalse; }
    QAction *actBrokenTrue() const { return m_actBrokenTrue; }
    QAction *actRemove() const { return m_actRemove; }
    QAction *actProperties() const { return m_actProperties; }
    const TJobOwner &Owner() const { return m_owner; }

    void actSubmitExecute();
    void actRunExecute();
    void actBrokenExecute(bool broken);
    void actRemoveExecute();
    void actPropertiesExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    struct Row
    {
        QString job;
        QString owner;
        QString nextDate;
        QString interval;
        QString what;
    };

    void createActions();
    void updateBrokenActions();
    // Acts as each row's owner in turn and calls the procedure with the job and the extra
    // arguments, writing the action log entry of each call that succeeded. The number of those.
    int callAsOwners(const QVector<Row> &rows, const JobSettings &settings,
                     const QString &procedure, const QVariantList &extraArgs,
                     const std::function<QVector<JobLogLine>(const Row &)> &logLines);
    static QVector<JobLogLine> logHead(const QString &action, const Row &row);
    Row rowOf(int node) const;
    QString focusedValue(const QString &name) const;

    QAction *m_actSubmit;
    QAction *m_actRun;
    QAction *m_actBrokenFalse;
    QAction *m_actBrokenTrue;
    QAction *m_actRemove;
    QAction *m_actProperties;
    TJobOwner m_owner;
};

// The colour of a job's row: red for failures, green while it runs, grey when disabled.
QVariant JobRowStyle(const ListForms::VSTModel &model, int node, int column, int role);

// Installs the main window's opener of the jobs list.
void RegisterSchedulerForms(Core::TMainForm &mainForm);

} // namespace Scheduler
