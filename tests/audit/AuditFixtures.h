#pragma once

#include "../monitoring/MonitoringFixtures.h"

#include "audit/AudForm.h"

// The console with the audit commands installed, connected as SYSTEM (or another account).
class AuditConsole : public MonitoringConsole
{
public:
    explicit AuditConsole(const QString &release = QStringLiteral("19.0.0.0.0"))
        : MonitoringConsole(release)
    {
        Audit::RegisterAuditForms(main());
    }

    // The statements the operation log holds after the count, without the errors' lines.
    QStringList statementsSince(int count, const QString &prefix) const
    {
        return logSince(count).filter(QRegularExpression(QStringLiteral("^") + prefix));
    }
};
