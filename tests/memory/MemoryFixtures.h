#pragma once

// nodeWith and columnOf of the monitoring tests.
#include "../monitoring/MonitoringFixtures.h"

#include "core/MainForm.h"
#include "listforms/VSTGrid.h"
#include "listforms/VSTUtils.h"
#include "memory/InitParamsForm.h"
#include "memory/MemParamsDialog.h"

#include <QTabWidget>

#include <memory>

// The console connected to a fresh demo instance (as SYSTEM, or as SYS in SYSDBA mode), with
// the main window and the memory commands installed; forms open through the main window's
// commands. Parameter dialogs apply without their pause.
class MemoryConsole : public Console
{
public:
    explicit MemoryConsole(const QString &release = QStringLiteral("19.0.0.0.0"),
                           bool asSys = false)
        : Console(release)
        , m_main(std::make_unique<Core::TMainForm>())
    {
        const bool connected =
            asSys ? connect(QStringLiteral("SYS"), QStringLiteral("change_on_install"),
                            Oracle::ConnectMode::SysDba)
                  : connect(QStringLiteral("SYSTEM"), QStringLiteral("manager"));
        if (!connected)
            qFatal("the console does not connect to the test instance");
        Memory::RegisterMemoryForms(*m_main);
        Memory::TMemParamsDialog::ApplyPauseMs = 0;
    }

    Core::TMainForm &main() { return *m_main; }

    // Runs a command of the main window and answers the form of its new or activated tab.
    template <typename Form> Form *run(const QString &command)
    {
        m_main->Command(command)->trigger();
        return qobject_cast<Form *>(m_main->pcMain()->currentWidget());
    }

    QStringList logSince(int count) const { return logTexts().mid(count); }
    int logCount() const { return logTexts().size(); }

    // One value of the instance, read through a session of its own.
    QString value(const QString &sql) { return query(sql).value(0); }

private:
    std::unique_ptr<Core::TMainForm> m_main;
};
