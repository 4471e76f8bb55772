#include "Session.h"
#include "demo/DemoInstances.h"
#include "oci/OciSession.h"

#include <algorithm>

namespace Oracle {

std::unique_ptr<Session> createSession(const QString &server)
{
    if (Demo::isDemoInstance(server))
        return Demo::createDemoSession();
    return Oci::createOciSession();
}

QStringList knownServers()
{
    QStringList names = Oci::tnsAliases();
    for (const QString &demo : Demo::instanceNames()) {
        if (!names.contains(demo, Qt::CaseInsensitive))
            names << demo;
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace Oracle
