#pragma once

#include "../Session.h"

namespace Oracle::Demo {

// The demo instances the console knows: "DEMO" always, plus any registered instance.
QStringList instanceNames();
bool isDemoInstance(const QString &server);

// Points an instance name at a state file (created from the seed when missing) and sets the
// release it reports. Tests use this to start from a fresh copy.
void registerInstance(const QString &name, const QString &filePath,
                      const QString &release = QStringLiteral("19.0.0.0.0"));

std::unique_ptr<Session> createDemoSession();

} // namespace Oracle::Demo
