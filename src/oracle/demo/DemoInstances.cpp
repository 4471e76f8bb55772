/*
 * Keeps a registry of demo instances, each a SQLite file with a release, and creates or recreates
 * those files from a seeded in-memory image. The image for a release is built once per process
 * from the engine tables, the bundled seed scripts and the dictionary views, then cached and
 * serialized into each new file. Names are trimmed and upper-cased, and an empty name falls back
 * to ORACLE_SID. DEMO resolves even when unregistered, to a file under the application data
 * folder. The registry is guarded by a mutex, while files are created outside it.
 */
#include "DemoInstances.h"

#include "DemoSession.h"
#include "Dictionary.h"
#include "SqlFunctions.h"
#include "local/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>

namespace Oracle::Demo {

namespace {

const QString defaultInstance = QStringLiteral("DEMO");
const QString defaultRelease = QStringLiteral("19.0.0.0.0");

struct InstanceEntry
{
    QString filePath;
    QString release;
};

QMutex registryMutex;

// A function-local static, created on first use. Every access to it in this file holds
// registryMutex.
QHash<QString, InstanceEntry> &registry()
{
    static QHash<QString, InstanceEntry> entries;
    return entries;
}

// Without a server name a logon goes to the local instance that ORACLE_SID names, as the
// client's does.
QString key(const QString &name)
{
    const QString trimmed = name.trimmed();
    // For example, ' demo ' gives 'DEMO', and an empty name with ORACLE_SID=orcl gives 'ORCL'.
    return (trimmed.isEmpty() ? qEnvironmentVariable("ORACLE_SID").trimmed() : trimmed).toUpper();
}

QString defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/demo/DEMO.db");
}

// Runs every *.sql resource in name order, each in its own transaction, so the file names fix the
// run order. A failing script is rolled back and rethrown with its name, while earlier scripts
// stay committed.
void runSeedScripts(Local::SqliteDb &db)
{
    QDir seedDir(QStringLiteral(":/demo/seed"));
    const QStringList scripts =
        seedDir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &script : scripts) {
        QFile file(seedDir.filePath(script));
        if (!file.open(QIODevice::ReadOnly))
            throw Local::SqliteError(QStringLiteral("cannot read seed script %1").arg(script));
        try {
            db.exec(QStringLiteral("BEGIN"));
            db.exec(QString::fromUtf8(file.readAll()));
            db.exec(QStringLiteral("COMMIT"));
        } catch (const Local::SqliteError &error) {
            db.exec(QStringLiteral("ROLLBACK"));
            throw Local::SqliteError(
                QStringLiteral("seed script %1: %2").arg(script, error.message()));
        }
    }
}

// The order matters: settings and base tables come first, seed data next, and the views last,
// created for the release.
QByteArray buildSeededImage(const QString &release)
{
    Local::SqliteDb db;
    db.open(QStringLiteral(":memory:"), Local::SqliteDb::Mode::ReadWriteCreate);
    registerSqlFunctions(db, nullptr);
    // The engine's own state: the release, the live sessions and the serial numbers of SIDs.
    db.exec(QStringLiteral(
        "CREATE TABLE demo_x_settings (name TEXT PRIMARY KEY, value TEXT);"
        "CREATE TABLE demo_x_live_sessions (sid INTEGER PRIMARY KEY, serial INTEGER, "
        "os_pid INTEGER);"
        "CREATE TABLE demo_x_sid_serials (sid INTEGER PRIMARY KEY, serial INTEGER);"));
    auto insert = db.prepare(
        QStringLiteral("INSERT INTO demo_x_settings (name, value) VALUES ('release', ?)"));
    insert.bind(1, release).step();
    db.prepare(
          QStringLiteral("INSERT INTO demo_x_settings (name, value) VALUES ('release_key', ?)"))
        .bind(1, releaseKey(release))
        .step();
    Dictionary::instance().createBaseTables(db);
    runSeedScripts(db);
    Dictionary::instance().createViews(db, release);
    return db.serialize();
}

// Builds each release's image once, under its own mutex, and returns the cached bytes. Concurrent
// first requests for a release wait instead of building it twice.
QByteArray seededImage(const QString &release)
{
    static QMutex mutex;
    static QHash<QString, QByteArray> images;
    QMutexLocker locker(&mutex);
    auto it = images.find(release);
    if (it == images.end())
        it = images.insert(release, buildSeededImage(release));
    return it.value();
}

// Deletes the database file together with its WAL and shared-memory companions, so a recreated
// file never pairs with a stale log.
void removeInstanceFiles(const QString &filePath)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(filePath + suffix);
}

// A registered name wins. An unregistered DEMO maps to the default file with an empty release,
// which callers resolve from the file or the default. Any other name raises error 12154.
InstanceEntry entryFor(const QString &name)
{
    QMutexLocker locker(&registryMutex);
    const auto it = registry().constFind(key(name));
    if (it != registry().constEnd())
        return it.value();
    if (key(name) == defaultInstance)
        return {defaultFilePath(), QString()};
    throw OracleError::make(
        12154, QStringLiteral("TNS:could not resolve the connect identifier specified"));
}

} // namespace

QStringList instanceNames()
{
    QMutexLocker locker(&registryMutex);
    // DEMO always comes first, registered or not, and is never listed twice.
    QStringList names{defaultInstance};
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (!names.contains(it.key()))
            names << it.key();
    }
    return names;
}

bool isDemoInstance(const QString &server)
{
    // key() upper-cases the name, so an empty server matches only when ORACLE_SID names a known
    // instance.
    return instanceNames().contains(key(server), Qt::CaseInsensitive);
}

// An empty release means the default release. QSaveFile replaces the file only after the whole
// image is written. The switch to WAL journaling is stored in the file itself, so later
// connections inherit it.
void createInstanceFile(const QString &filePath, const QString &release)
{
    const QByteArray image = seededImage(release.isEmpty() ? defaultRelease : release);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    removeInstanceFiles(filePath);
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size() || !file.commit())
        throw Local::SqliteError(QStringLiteral("cannot write %1").arg(filePath));
    // Several sessions share one file, each through its own connection.
    Local::SqliteDb db;
    db.open(filePath);
    db.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
}

// A file without a release setting counts as the default release.
QString fileRelease(const QString &filePath)
{
    Local::SqliteDb db;
    db.open(filePath, Local::SqliteDb::Mode::ReadOnly);
    auto statement =
        db.prepare(QStringLiteral("SELECT value FROM demo_x_settings WHERE name = 'release'"));
    return statement.step() ? statement.textValue(0) : defaultRelease;
}

// An existing file with a different release is rebuilt, which discards its data; registering again
// with the same release keeps the file.
void registerInstance(const QString &name, const QString &filePath, const QString &release)
{
    if (!QFileInfo::exists(filePath))
        createInstanceFile(filePath, release);
    else if (fileRelease(filePath) != release)
        createInstanceFile(filePath, release); // another release is another instance
    QMutexLocker locker(&registryMutex);
    registry().insert(key(name), {filePath, release});
}

// Recreates the instance from the seeded image and discards its data. An unregistered default
// instance keeps the release stored in its file, or uses the default release if no file exists
// yet.
void resetInstance(const QString &name)
{
    const InstanceEntry entry = entryFor(name);
    QString release = entry.release;
    if (release.isEmpty())
        release = QFileInfo::exists(entry.filePath) ? fileRelease(entry.filePath) : defaultRelease;
    createInstanceFile(entry.filePath, release);
}

// Creates the file on first use, so callers can open the returned path directly.
QString instanceFilePath(const QString &name)
{
    const InstanceEntry entry = entryFor(name);
    if (!QFileInfo::exists(entry.filePath))
        createInstanceFile(entry.filePath,
                           entry.release.isEmpty() ? defaultRelease : entry.release);
    return entry.filePath;
}

std::unique_ptr<Session> createDemoSession()
{
    return std::make_unique<DemoSession>();
}

} // namespace Oracle::Demo
