#include "audit/AudForm.h"
#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "core/MainForm.h"
#include "core/QvConf.h"
#include "diagnostics/AWRForm.h"
#include "core/Russian.h"
#include "listforms/BaseForm.h"
#include "listforms/ProfiliForm.h"
#include "memory/InitParamsForm.h"
#include "monitoring/SessionsForm.h"
#include "security/SecUsersForm.h"
#include "oracle/Session.h"
#include "scheduler/JobsForm.h"
#include "storage/StorTSForm.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    Oracle::pinLocalTimeZone();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quvan for Oracle"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quvan for Oracle"));
    Core::InstallRussian(app);

    Core::TMainDM dataModule(QCoreApplication::applicationDirPath());
    // A missing or unreadable local database has been reported in the error box.
    if (!dataModule.DataModuleCreate())
        return 1;
    Core::TQvConf confStore(dataModule);

    std::unique_ptr<Core::TMainForm> mainForm;
    try {
        mainForm = std::make_unique<Core::TMainForm>();
    } catch (const std::exception &e) {
        // The configuration database could not be read.
        Core::ShowError(QString::fromUtf8(e.what()));
        return 1;
    }
    ListForms::RegisterPlainLists(*mainForm);
    ListForms::RegisterProfiliForm(*mainForm);
    Monitoring::RegisterMonitoringForms(*mainForm);
    Scheduler::RegisterSchedulerForms(*mainForm);
    Security::RegisterSecurityForms(*mainForm);
    Storage::RegisterStorageForms(*mainForm);
    Audit::RegisterAuditForms(*mainForm);
    Diagnostics::RegisterDiagnosticsForms(*mainForm);
    Memory::RegisterMemoryForms(*mainForm);
    // Without a connection there is nothing to administer: the dialog was cancelled or every
    // attempt failed, and the reason has been shown.
    if (!mainForm->Start(app.arguments().mid(1)))
        return 1;
    mainForm->show();
    return app.exec();
}
