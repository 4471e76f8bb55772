#pragma once

#include "../Session.h"

namespace Oracle::Demo {

// The demo instances the console knows: "DEMO" always, plus any registered instance.
QStringList instanceNames();
bool isDemoInstance(const QString &server);

// Points an instance name at a state file and sets the release it reports. A missing file is
// created from the seed, and so is one that holds another release.
// Tests use this to start from a fresh copy:
//     Oracle::Demo::registerInstance("T1", tempDir.filePath("t1.db"), "10.2.0.4.0");
//     auto session = Oracle::createSession("T1");
void registerInstance(const QString &name, const QString &filePath,
                      const QString &release = QStringLiteral("19.0.0.0.0"));

// Deletes an instance's file and creates it again from the seed, keeping its release.
void resetInstance(const QString &name);

// The state file of a known instance; "DEMO" lives in the user's data folder.
QString instanceFilePath(const QString &name);

// Writes a freshly seeded instance file: the dictionary's base tables, then the seed
// scripts (:/demo/seed/*.sql in name order), then the Oracle views of the release. The seeded
// image is built once per release and process, so fresh copies are cheap. Seed tests call it
// directly and open the file with Local::SqliteDb; the release is stored in the file, in
// demo_x_settings (name 'release'), where a seed script can read it, with 'release_key', a
// number that orders releases (11.2.0.4.0 gives 11020004).
void createInstanceFile(const QString &filePath,
                        const QString &release = QStringLiteral("19.0.0.0.0"));

// The release an instance file reports.
QString fileRelease(const QString &filePath);

std::unique_ptr<Session> createDemoSession();

} // namespace Oracle::Demo
