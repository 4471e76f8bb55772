#include "DemoInstances.h"

namespace Oracle::Demo {

QStringList instanceNames()
{
    return {QStringLiteral("DEMO")};
}

bool isDemoInstance(const QString &server)
{
    return instanceNames().contains(server.trimmed(), Qt::CaseInsensitive);
}

void registerInstance(const QString &, const QString &, const QString &) {}

std::unique_ptr<Session> createDemoSession()
{
    return nullptr; // the demo engine fills this in
}

} // namespace Oracle::Demo
