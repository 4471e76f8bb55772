#pragma once

#include "DiagnosticPack.h"

namespace Diagnostics {

// The ADDM tasks of the instance: the text report of the focused task, and deleting tasks.
// Tasks are made from the snapshots list.
class TADDMForm : public TPackListForm
{
    Q_OBJECT

public:
    explicit TADDMForm(QWidget *parent = nullptr);

    QAction *actADDMReport() const { return m_actADDMReport; }
    QAction *actDeleteTask() const { return m_actDeleteTask; }

    void actADDMReportExecute();
    void actDeleteTaskExecute();

protected:
    void VSTNodeDblClick(int node) override;

private:
    QAction *m_actADDMReport;
    QAction *m_actDeleteTask;
};

TADDMForm *ShowADDMTasks(int formId, const QString &caption, const QString &formKey);

} // namespace Diagnostics
