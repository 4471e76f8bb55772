#pragma once

#include "local/SqliteDb.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

// The storage of the demo instance as its statements change it: tablespaces, their data and
// temp files in the dictionary and the control file views, free space, usage metrics and the
// files left on the server's disk. Nothing outside Storage*.cpp includes this.
namespace Oracle::Demo::Storage {

// Autoextension as a file clause gives it; a limit of -1 is UNLIMITED.
struct Autoextend
{
    bool on = false;
    qint64 next = 0;     // bytes, 0 when not given
    qint64 maxSize = -1; // bytes, -1 unlimited
};

struct FileSpec
{
    QString name; // as the server keeps it: a path relative to the dbs folder made absolute
    std::optional<qint64> bytes;
    bool reuse = false;
    std::optional<Autoextend> autoextend;
};

struct Tablespace
{
    QString name;
    QString contents; // PERMANENT, TEMPORARY, UNDO
    QString status;   // ONLINE, OFFLINE, READ ONLY
    qint64 blockSize = 8192;
    bool bigfile = false;
    qint64 number = 0; // TS#
};

// A data file or temp file of the database.
struct DbFile
{
    bool temp = false;
    qint64 id = 0;
    QString name;
    QString tablespace;
    QString status; // the control file's: ONLINE, OFFLINE, RECOVER, SYSTEM
    qint64 bytes = 0;
    qint64 blockSize = 8192;
};

class Model
{
public:
    explicit Model(Local::SqliteDb &db);

    Local::SqliteDb &db() { return m_db; }
    int releaseLevel() const { return m_level; }

    std::optional<Tablespace> findTablespace(const QString &name);
    Tablespace existingTablespace(const QString &name); // ORA-00959 when absent
    bool hasSegments(const QString &tablespace);
    QString parameter(const QString &name);
    bool archivelog();

    // The full name of a file as the server writes it: names without a folder go to dbs.
    QString fullFileName(const QString &name);
    std::optional<DbFile> findFile(bool temp, const QString &nameOrNumber, bool byNumber);
    QVector<DbFile> filesOf(const QString &tablespace);

    void createTablespace(const Tablespace &ts, const QString &logging, const QString &ssm,
                          const QString &allocation, qint64 uniformBytes, bool guarantee);
    // Checks the file can be created (ORA-01537, ORA-01119) and adds it to the tablespace.
    void addFile(const Tablespace &ts, const FileSpec &spec);
    void dropFile(const DbFile &file, bool deleteOsFile);
    void resizeFile(const DbFile &file, qint64 bytes);
    void setAutoextend(const DbFile &file, const Autoextend &autoextend);
    // ONLINE, OFFLINE or RECOVER for a data file; ONLINE or OFFLINE for a temp file.
    void setFileStatus(const DbFile &file, const QString &status);
    void renameFile(const DbFile &file, const QString &newName);
    void setTablespaceStatus(const Tablespace &ts, const QString &status, bool immediate);
    void renameTablespace(const QString &from, const QString &to);
    void coalesce(const Tablespace &ts);
    void dropTablespace(const Tablespace &ts, bool deleteFiles);
    void refreshUsage(const QString &tablespace);

private:
    void ensureOsFiles();
    void rebuildFreeSpace(const DbFile &file);
    qint64 currentScn();
    qint64 usedBlocks(const DbFile &file);

    Local::SqliteDb &m_db;
    int m_level = 190;
};

// The smallest file a locally managed tablespace accepts: its header and one extent.
qint64 minimumFileBytes(qint64 blockSize);

} // namespace Oracle::Demo::Storage
