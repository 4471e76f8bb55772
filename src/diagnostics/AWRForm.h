#pragma once

#include "DiagnosticPack.h"

namespace Core {
class TMainForm;
}

namespace Diagnostics {

// The workload repository's snapshots: take and drop snapshots, the AWR and AWR SQL reports of
// a pair, and an ADDM analysis of a pair (a task before release 11, analyze_db from it).
class TAWRForm : public TPackListForm
{
    Q_OBJECT

public:
    struct SnapshotPair
    {
        qint64 Dbid = 0;
        qint64 InstanceNumber = 0;
        qint64 BeginSnap = 0;
        qint64 EndSnap = 0;
    };

    explicit TAWRForm(QWidget *parent = nullptr);

    QAction *actCreateSnapshot() const { return m_actCreateSnapshot; }
    QAction *actAWRReportHTML() const { return m_actAWRReportHTML; }
    QAction *actAWRSQLReportHTML() const { return m_actAWRSQLReportHTML; }
    QAction *actADDMTask() const { return m_actADDMTask; }
    QAction *actADDMAnalyzeDB() const { return m_actADDMAnalyzeDB; }
    QAction *actDropSnapshot() const { return m_actDropSnapshot; }

    // Exactly two selected rows, in the list's order: their database and instance, the lower
    // snapshot as the begin. Anything else is refused with "Выделите два снимка".
    bool GetSnapshotPair(SnapshotPair &pair);

    void actCreateSnapshotExecute();
    void actDropSnapshotExecute();
    void actAWRReportHTMLExecute();
    void actAWRSQLReportHTMLExecute();
    void actADDMTaskExecute();
    void actADDMAnalyzeDBExecute();

private:
    // The pair, the task's name (offered with the prefix and the time) and the licence
    // question of an ADDM analysis; false when any of them stops it.
    bool chooseAnalysis(const QString &prefix, const QString &prompt, SnapshotPair &pair,
                        QString &name);

    QAction *m_actCreateSnapshot;
    QAction *m_actAWRReportHTML;
    QAction *m_actAWRSQLReportHTML;
    QAction *m_actADDMTask;
    QAction *m_actADDMAnalyzeDB;
    QAction *m_actDropSnapshot;
};

// The opener of the snapshots list: activates its tab, or creates the form with the commands of
// the server's release and loads it.
TAWRForm *ShowAWRSnapshots(int formId, const QString &caption, const QString &formKey);

// A default task name: the prefix and the current date and time as ddMMyyHHmmss.
QString DefaultTaskName(const QString &prefix);

// Installs the openers of the snapshots list and the ADDM tasks list (release 10 and later).
void RegisterDiagnosticsForms(Core::TMainForm &mainForm);

} // namespace Diagnostics
