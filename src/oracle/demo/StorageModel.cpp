#include "StorageModel.h"

#include "Dictionary.h"
#include "OracleErrors.h"
#include "SecurityInternal.h"

#include <QFileInfo>

namespace Oracle::Demo::Storage {

using Security::Internal::column;
using Security::Internal::exists;
using Security::Internal::raise;
using Security::Internal::run;
using Security::Internal::value;

namespace {

// A locally managed file keeps its header and space bitmap in its first megabyte.
qint64 headerBlocks(qint64 blockSize)
{
    return 1048576 / blockSize;
}

// The largest small file: 4194303 blocks less one; a big file may have 2^32 - 3 blocks.
qint64 maxBlocks(bool bigfile)
{
    return bigfile ? 4294967293LL : 4194302LL;
}

const QString now = QStringLiteral("julianday('now', 'localtime')");

} // namespace

qint64 minimumFileBytes(qint64 blockSize)
{
    return (headerBlocks(blockSize) + 8) * blockSize;
}

Model::Model(Local::SqliteDb &db)
    : m_db(db)
    , m_level(Security::Internal::releaseLevel(db))
{
    ensureOsFiles();
}

// Files that left the database but stay on the server's disk (dropped without their files):
// creating one again needs REUSE.
void Model::ensureOsFiles()
{
    run(m_db, QStringLiteral("CREATE TABLE IF NOT EXISTS demo_os_files "
                             "(name TEXT PRIMARY KEY, bytes INTEGER)"));
}

std::optional<Tablespace> Model::findTablespace(const QString &name)
{
    Local::Statement row = m_db.prepare(QStringLiteral(
        "SELECT tablespace_name, contents, status, block_size, bigfile FROM demo_dba_tablespaces "
        "WHERE tablespace_name = ?"));
    row.bind(1, name);
    if (!row.step())
        return std::nullopt;
    Tablespace ts;
    ts.name = row.textValue(0);
    ts.contents = row.textValue(1);
    ts.status = row.textValue(2);
    ts.blockSize = row.isNull(3) ? 8192 : row.intValue(3);
    ts.bigfile = row.textValue(4) == QLatin1String("YES");
    ts.number = value(m_db,
                      QStringLiteral("SELECT \"TS#\" FROM \"demo_v$datafile\" d JOIN "
                                     "demo_dba_data_files f ON f.file_id = d.\"FILE#\" "
                                     "WHERE f.tablespace_name = ?1 UNION ALL "
                                     "SELECT \"TS#\" FROM \"demo_v$tempfile\" d JOIN "
                                     "demo_dba_temp_files f ON f.file_id = d.\"FILE#\" "
                                     "WHERE f.tablespace_name = ?1 LIMIT 1"),
                      {ts.name})
                    .toLongLong();
    return ts;
}

Tablespace Model::existingTablespace(const QString &name)
{
    const std::optional<Tablespace> ts = findTablespace(name);
    if (!ts)
        raise(959, QStringLiteral("tablespace '%1' does not exist").arg(name));
    return *ts;
}

bool Model::hasSegments(const QString &tablespace)
{
    return exists(m_db,
                  QStringLiteral("SELECT 1 FROM demo_dba_segments WHERE tablespace_name = ? "
                                 "AND segment_type NOT IN ('TYPE2 UNDO', 'ROLLBACK')"),
                  {tablespace});
}

QString Model::parameter(const QString &name)
{
    return value(m_db,
                 QStringLiteral("SELECT coalesce(value, '') FROM \"demo_v$parameter\" "
                                "WHERE name = ?"),
                 {name})
        .toString();
}

bool Model::archivelog()
{
    return value(m_db, QStringLiteral("SELECT log_mode FROM \"demo_v$database\"")).toString() ==
           QLatin1String("ARCHIVELOG");
}

QString Model::fullFileName(const QString &name)
{
    if (name.startsWith(QLatin1Char('/')))
        return name;
    // The server's own folder, where it keeps its parameter file.
    const QString spfile =
        value(m_db, QStringLiteral("SELECT coalesce(value, default_value) FROM demo_x_parameter "
                                   "WHERE name = 'spfile'"))
            .toString();
    const QString dbs =
        spfile.isEmpty() ? QStringLiteral("/u01/app/oracle/product/dbs") : QFileInfo(spfile).path();
    return dbs + QLatin1Char('/') + name;
}

std::optional<DbFile> Model::findFile(bool temp, const QString &nameOrNumber, bool byNumber)
{
    const QString sql =
        temp ? QStringLiteral("SELECT f.file_id, f.file_name, f.tablespace_name, v.status, "
                              "f.bytes, t.block_size FROM demo_dba_temp_files f "
                              "JOIN \"demo_v$tempfile\" v ON v.\"FILE#\" = f.file_id "
                              "JOIN demo_dba_tablespaces t ON t.tablespace_name = "
                              "f.tablespace_name WHERE %1")
             : QStringLiteral("SELECT f.file_id, f.file_name, f.tablespace_name, v.status, "
                              "f.bytes, t.block_size FROM demo_dba_data_files f "
                              "JOIN \"demo_v$datafile\" v ON v.\"FILE#\" = f.file_id "
                              "JOIN demo_dba_tablespaces t ON t.tablespace_name = "
                              "f.tablespace_name WHERE %1");
    // File names on the server's file system are compared exactly, case included.
    Local::Statement row = m_db.prepare(
        sql.arg(byNumber ? QStringLiteral("f.file_id = ?") : QStringLiteral("f.file_name = ?")));
    if (byNumber)
        row.bind(1, nameOrNumber.toLongLong());
    else
        row.bind(1, fullFileName(nameOrNumber));
    if (!row.step())
        return std::nullopt;
    DbFile file;
    file.temp = temp;
    file.id = row.intValue(0);
    file.name = row.textValue(1);
    file.tablespace = row.textValue(2);
    file.status = row.textValue(3);
    file.bytes = row.intValue(4);
    file.blockSize = row.intValue(5);
    return file;
}

QVector<DbFile> Model::filesOf(const QString &tablespace)
{
    QVector<DbFile> files;
    for (bool temp : {false, true}) {
        const QStringList ids =
            column(m_db,
                   temp ? QStringLiteral("SELECT file_id FROM demo_dba_temp_files WHERE "
                                         "tablespace_name = ? ORDER BY file_id")
                        : QStringLiteral("SELECT file_id FROM demo_dba_data_files WHERE "
                                         "tablespace_name = ? ORDER BY file_id"),
                   {tablespace});
        for (const QString &id : ids) {
            if (const auto file = findFile(temp, id, true))
                files << *file;
        }
    }
    return files;
}

qint64 Model::currentScn()
{
    return value(m_db, QStringLiteral("SELECT coalesce(current_scn, 0) FROM \"demo_v$database\""))
        .toLongLong();
}

void Model::createTablespace(const Tablespace &ts, const QString &logging, const QString &ssm,
                             const QString &allocation, qint64 uniformBytes, bool guarantee)
{
    const bool temporary = ts.contents == QLatin1String("TEMPORARY");
    const QVariant uniform = uniformBytes > 0 ? QVariant(uniformBytes) : QVariant();
    run(m_db,
        QStringLiteral(
            "INSERT INTO demo_dba_tablespaces (tablespace_name, block_size, initial_extent, "
            "next_extent, min_extents, max_extents, max_size, pct_increase, min_extlen, status, "
            "contents, logging, force_logging, extent_management, allocation_type, plugged_in, "
            "segment_space_management, def_tab_compression, retention, bigfile, "
            "predicate_evaluation, encrypted, compress_for, def_inmemory, shared, "
            "def_index_compression, lost_write_protect, chunk_tablespace) "
            "VALUES (?1, ?2, coalesce(?3, 65536), ?3, 1, CASE WHEN ?4 THEN NULL ELSE 2147483645 "
            "END, 2147483645, CASE WHEN ?4 THEN 0 END, coalesce(?3, 65536), ?5, ?6, ?7, 'NO', "
            "'LOCAL', ?8, 'NO', ?9, 'DISABLED', ?10, ?11, 'HOST', 'NO', NULL, 'DISABLED', "
            "'SHARED', 'DISABLED', 'OFF', 'N')"),
        {ts.name, ts.blockSize, uniform, temporary, ts.status, ts.contents, logging, allocation,
         ssm,
         ts.contents == QLatin1String("UNDO")
             ? (guarantee ? QStringLiteral("GUARANTEE") : QStringLiteral("NOGUARANTEE"))
             : QStringLiteral("NOT APPLY"),
         ts.bigfile ? QStringLiteral("YES") : QStringLiteral("NO")});
}

void Model::addFile(const Tablespace &ts, const FileSpec &spec)
{
    const bool temp = ts.contents == QLatin1String("TEMPORARY");
    const QString name = spec.name;
    if (exists(m_db,
               QStringLiteral("SELECT 1 FROM demo_dba_data_files WHERE file_name = ?1 UNION ALL "
                              "SELECT 1 FROM demo_dba_temp_files WHERE file_name = ?1"),
               {name}))
        raise(1537,
              QStringLiteral("cannot add file '%1' - file already part of database").arg(name));
    const QVariant onDisk =
        value(m_db, QStringLiteral("SELECT bytes FROM demo_os_files WHERE name = ?"), {name});
    if (onDisk.isValid() && !spec.reuse)
        throw oraErrorStack(
            {OracleError::make(1119,
                               QStringLiteral("error in creating database file '%1'").arg(name)),
             OracleError::make(27038, QStringLiteral("created file already exists"))});
    qint64 bytes = spec.bytes ? *spec.bytes : onDisk.toLongLong();
    if (!spec.bytes && !onDisk.isValid())
        throw oraErrorStack(
            {OracleError::make(1119,
                               QStringLiteral("error in creating database file '%1'").arg(name)),
             OracleError::make(
                 17610,
                 QStringLiteral("file '%1' does not exist and no size specified").arg(name))});
    const qint64 blocks = bytes / ts.blockSize;
    bytes = blocks * ts.blockSize;
    if (bytes < minimumFileBytes(ts.blockSize))
        raise(3214, QStringLiteral("File Size specified is smaller than minimum required"));
    if (blocks > maxBlocks(ts.bigfile))
        raise(1144, QStringLiteral("File size (%1 blocks) exceeds maximum of %2 blocks")
                        .arg(blocks)
                        .arg(maxBlocks(ts.bigfile)));
    run(m_db, QStringLiteral("DELETE FROM demo_os_files WHERE name = ?"), {name});

    const Autoextend auto_ = spec.autoextend.value_or(Autoextend{});
    const qint64 limitBlocks =
        !auto_.on ? 0
                  : (auto_.maxSize < 0 ? maxBlocks(ts.bigfile)
                                       : qMax(blocks, auto_.maxSize / ts.blockSize));
    const qint64 increment = !auto_.on ? 0 : qMax<qint64>(1, auto_.next / ts.blockSize);
    const qint64 user = blocks - headerBlocks(ts.blockSize);
    const QString table =
        temp ? QStringLiteral("demo_dba_temp_files") : QStringLiteral("demo_dba_data_files");
    const qint64 id =
        value(m_db, QStringLiteral("SELECT coalesce(max(file_id), 0) + 1 FROM %1").arg(table))
            .toLongLong();
    const bool offline = ts.status == QLatin1String("OFFLINE");
    const QString status = offline ? QStringLiteral("OFFLINE") : QStringLiteral("ONLINE");
    const QVariantList common = {name,
                                 id,
                                 ts.name,
                                 bytes,
                                 blocks,
                                 ts.bigfile ? 1024 : id,
                                 auto_.on ? QStringLiteral("YES") : QStringLiteral("NO"),
                                 limitBlocks * ts.blockSize,
                                 limitBlocks,
                                 increment,
                                 user * ts.blockSize,
                                 user};
    if (temp) {
        run(m_db,
            QStringLiteral("INSERT INTO demo_dba_temp_files (file_name, file_id, tablespace_name, "
                           "bytes, blocks, status, relative_fno, autoextensible, maxbytes, "
                           "maxblocks, increment_by, user_bytes, user_blocks, shared, inst_id) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, 'ONLINE', ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
                           "'SHARED', NULL)"),
            common);
        run(m_db,
            QStringLiteral("INSERT INTO \"demo_v$tempfile\" (\"FILE#\", \"CREATION_CHANGE#\", "
                           "creation_time, \"TS#\", \"RFILE#\", status, enabled, bytes, blocks, "
                           "create_bytes, block_size, name, con_id) VALUES (?, ?, %1, ?, ?, "
                           "'ONLINE', 'READ WRITE', ?, ?, ?, ?, ?, 0)")
                .arg(now),
            {id, currentScn(), ts.number, common[5], bytes, blocks, bytes, ts.blockSize, name});
    } else {
        QVariantList binds = common;
        binds << status;
        run(m_db,
            QStringLiteral("INSERT INTO demo_dba_data_files (file_name, file_id, tablespace_name, "
                           "bytes, blocks, status, relative_fno, autoextensible, maxbytes, "
                           "maxblocks, increment_by, user_bytes, user_blocks, online_status, "
                           "lost_write_protect) VALUES (?1, ?2, ?3, ?4, ?5, 'AVAILABLE', ?6, ?7, "
                           "?8, ?9, ?10, ?11, ?12, ?13, 'OFF')"),
            binds);
        run(m_db,
            QStringLiteral(
                "INSERT INTO \"demo_v$datafile\" (\"FILE#\", \"CREATION_CHANGE#\", "
                "creation_time, \"TS#\", \"RFILE#\", status, enabled, \"CHECKPOINT_CHANGE#\", "
                "checkpoint_time, \"UNRECOVERABLE_CHANGE#\", \"OFFLINE_CHANGE#\", "
                "\"ONLINE_CHANGE#\", bytes, blocks, create_bytes, block_size, name, plugged_in, "
                "block1_offset, aux_name, first_nonlogged_scn, foreign_dbid, "
                "\"FOREIGN_CREATION_CHANGE#\", plugged_readonly, \"PLUGIN_CHANGE#\", "
                "\"PLUGIN_RESETLOGS_CHANGE#\", con_id) VALUES (?1, ?2, %1, ?3, ?4, ?5, ?6, ?2, "
                "%1, 0, 0, 0, ?7, ?8, ?7, ?9, ?10, 0, ?9, 'NONE', 0, 0, 0, 'NO', 0, 0, 0)")
                .arg(now),
            {id, currentScn(), ts.number, common[5], status,
             offline ? QStringLiteral("DISABLED") : QStringLiteral("READ WRITE"), bytes, blocks,
             ts.blockSize, name});
        if (offline)
            run(m_db,
                QStringLiteral("INSERT INTO \"demo_v$recover_file\" (\"FILE#\", online, "
                               "online_status, error, \"CHANGE#\", time, con_id) VALUES "
                               "(?, 'OFFLINE', 'OFFLINE', 'OFFLINE NORMAL', 0, NULL, 0)"),
                {id});
        const std::optional<DbFile> added = findFile(false, QString::number(id), true);
        rebuildFreeSpace(*added);
    }
    refreshUsage(ts.name);
}

qint64 Model::usedBlocks(const DbFile &file)
{
    // The end of the last extent in use, counted from the file's first block.
    const qint64 end = value(m_db,
                             QStringLiteral("SELECT coalesce(max(block_id + blocks), 0) FROM "
                                            "demo_dba_extents WHERE file_id = ?"),
                             {file.id})
                           .toLongLong();
    return qMax(end, headerBlocks(file.blockSize));
}

// Free space is every range of the file's usable blocks that no extent covers.
void Model::rebuildFreeSpace(const DbFile &file)
{
    run(m_db, QStringLiteral("DELETE FROM demo_dba_free_space WHERE file_id = ?"), {file.id});
    if (file.temp)
        return;
    const qint64 fileBlocks = file.bytes / file.blockSize;
    qint64 at = headerBlocks(file.blockSize);
    auto addFree = [&](qint64 from, qint64 to) {
        if (to > from)
            run(m_db,
                QStringLiteral("INSERT INTO demo_dba_free_space (tablespace_name, file_id, "
                               "block_id, bytes, blocks, relative_fno) VALUES (?, ?, ?, ?, ?, "
                               "(SELECT relative_fno FROM demo_dba_data_files WHERE file_id = "
                               "?2))"),
                {file.tablespace, file.id, from, (to - from) * file.blockSize, to - from});
    };
    Local::Statement extents = m_db.prepare(QStringLiteral(
        "SELECT block_id, blocks FROM demo_dba_extents WHERE file_id = ? ORDER BY block_id"));
    extents.bind(1, file.id);
    QVector<QPair<qint64, qint64>> used;
    while (extents.step())
        used.push_back({extents.intValue(0), extents.intValue(1)});
    for (const auto &[block, blocks] : std::as_const(used)) {
        addFree(at, block);
        at = qMax(at, block + blocks);
    }
    addFree(at, fileBlocks);
}

void Model::dropFile(const DbFile &file, bool deleteOsFile)
{
    if (file.temp) {
        run(m_db, QStringLiteral("DELETE FROM demo_dba_temp_files WHERE file_id = ?"), {file.id});
        run(m_db, QStringLiteral("DELETE FROM \"demo_v$tempfile\" WHERE \"FILE#\" = ?"), {file.id});
    } else {
        run(m_db, QStringLiteral("DELETE FROM demo_dba_data_files WHERE file_id = ?"), {file.id});
        run(m_db, QStringLiteral("DELETE FROM \"demo_v$datafile\" WHERE \"FILE#\" = ?"), {file.id});
        run(m_db, QStringLiteral("DELETE FROM \"demo_v$recover_file\" WHERE \"FILE#\" = ?"),
            {file.id});
        run(m_db, QStringLiteral("DELETE FROM demo_dba_free_space WHERE file_id = ?"), {file.id});
    }
    if (!deleteOsFile)
        run(m_db,
            QStringLiteral("INSERT OR REPLACE INTO demo_os_files (name, bytes) VALUES (?, ?)"),
            {file.name, file.bytes});
}

void Model::resizeFile(const DbFile &file, qint64 bytes)
{
    const qint64 blocks = bytes / file.blockSize;
    if (!file.temp && blocks < usedBlocks(file))
        raise(3297, QStringLiteral("file contains used data beyond requested RESIZE value"));
    if (blocks * file.blockSize < minimumFileBytes(file.blockSize))
        raise(3214, QStringLiteral("File Size specified is smaller than minimum required"));
    const QString table =
        file.temp ? QStringLiteral("demo_dba_temp_files") : QStringLiteral("demo_dba_data_files");
    const QString view =
        file.temp ? QStringLiteral("\"demo_v$tempfile\"") : QStringLiteral("\"demo_v$datafile\"");
    const qint64 user = blocks - headerBlocks(file.blockSize);
    // An autoextension limit below the new size moves up with it.
    run(m_db,
        QStringLiteral("UPDATE %1 SET bytes = ?1, blocks = ?2, user_bytes = ?3, user_blocks = ?4, "
                       "maxblocks = CASE WHEN autoextensible = 'YES' THEN max(maxblocks, ?2) "
                       "ELSE maxblocks END, maxbytes = CASE WHEN autoextensible = 'YES' THEN "
                       "max(maxbytes, ?1) ELSE maxbytes END WHERE file_id = ?5")
            .arg(table),
        {blocks * file.blockSize, blocks, user * file.blockSize, user, file.id});
    run(m_db, QStringLiteral("UPDATE %1 SET bytes = ?, blocks = ? WHERE \"FILE#\" = ?").arg(view),
        {blocks * file.blockSize, blocks, file.id});
    DbFile resized = file;
    resized.bytes = blocks * file.blockSize;
    rebuildFreeSpace(resized);
    refreshUsage(file.tablespace);
}

void Model::setAutoextend(const DbFile &file, const Autoextend &autoextend)
{
    const bool bigfile = findTablespace(file.tablespace).value_or(Tablespace{}).bigfile;
    const qint64 blocks = file.bytes / file.blockSize;
    const qint64 limit = !autoextend.on ? 0
                         : autoextend.maxSize < 0
                             ? maxBlocks(bigfile)
                             : qMax(blocks, autoextend.maxSize / file.blockSize);
    const qint64 increment = !autoextend.on ? 0 : qMax<qint64>(1, autoextend.next / file.blockSize);
    const QString table =
        file.temp ? QStringLiteral("demo_dba_temp_files") : QStringLiteral("demo_dba_data_files");
    run(m_db,
        QStringLiteral("UPDATE %1 SET autoextensible = ?, maxbytes = ?, maxblocks = ?, "
                       "increment_by = CASE WHEN ?5 AND increment_by > 0 AND ?6 = 0 THEN "
                       "increment_by ELSE ?4 END WHERE file_id = ?7")
            .arg(table),
        {autoextend.on ? QStringLiteral("YES") : QStringLiteral("NO"), limit * file.blockSize,
         limit, increment, autoextend.on, autoextend.next, file.id});
    refreshUsage(file.tablespace);
}

void Model::setFileStatus(const DbFile &file, const QString &status)
{
    if (file.temp) {
        run(m_db,
            QStringLiteral("UPDATE \"demo_v$tempfile\" SET status = ?1, enabled = CASE WHEN ?1 = "
                           "'ONLINE' THEN 'READ WRITE' ELSE 'DISABLED' END WHERE \"FILE#\" = ?2"),
            {status, file.id});
        run(m_db, QStringLiteral("UPDATE demo_dba_temp_files SET status = ? WHERE file_id = ?"),
            {status, file.id});
        return;
    }
    const std::optional<Tablespace> ts = findTablespace(file.tablespace);
    const bool online = status == QLatin1String("ONLINE");
    const QString shown =
        online && ts && ts->name == QLatin1String("SYSTEM") ? QStringLiteral("SYSTEM") : status;
    const QString enabled = !online ? QStringLiteral("DISABLED")
                            : ts && ts->status == QLatin1String("READ ONLY")
                                ? QStringLiteral("READ ONLY")
                                : QStringLiteral("READ WRITE");
    run(m_db,
        QStringLiteral("UPDATE \"demo_v$datafile\" SET status = ?, enabled = ?, "
                       "\"OFFLINE_CHANGE#\" = CASE WHEN ?3 THEN \"OFFLINE_CHANGE#\" ELSE ?4 END, "
                       "\"ONLINE_CHANGE#\" = CASE WHEN ?3 THEN ?4 ELSE \"ONLINE_CHANGE#\" END, "
                       "online_time = CASE WHEN ?3 THEN %1 ELSE online_time END "
                       "WHERE \"FILE#\" = ?5")
            .arg(now),
        {shown, enabled, online, currentScn(), file.id});
    run(m_db, QStringLiteral("UPDATE demo_dba_data_files SET online_status = ? WHERE file_id = ?"),
        {shown, file.id});
    run(m_db, QStringLiteral("DELETE FROM \"demo_v$recover_file\" WHERE \"FILE#\" = ?"), {file.id});
    if (online)
        return;
    // A file that needs recovery says from which change on; one taken offline cleanly says so.
    const bool recover = status == QLatin1String("RECOVER");
    run(m_db,
        QStringLiteral("INSERT INTO \"demo_v$recover_file\" (\"FILE#\", online, online_status, "
                       "error, \"CHANGE#\", time, con_id) VALUES (?1, 'OFFLINE', 'OFFLINE', "
                       "CASE WHEN ?2 THEN NULL ELSE 'OFFLINE NORMAL' END, "
                       "CASE WHEN ?2 THEN ?3 ELSE 0 END, CASE WHEN ?2 THEN %1 END, 0)")
            .arg(now),
        {file.id, recover, currentScn()});
}

void Model::renameFile(const DbFile &file, const QString &newName)
{
    const QString table =
        file.temp ? QStringLiteral("demo_dba_temp_files") : QStringLiteral("demo_dba_data_files");
    const QString view =
        file.temp ? QStringLiteral("\"demo_v$tempfile\"") : QStringLiteral("\"demo_v$datafile\"");
    run(m_db, QStringLiteral("UPDATE %1 SET file_name = ? WHERE file_id = ?").arg(table),
        {newName, file.id});
    run(m_db, QStringLiteral("UPDATE %1 SET name = ? WHERE \"FILE#\" = ?").arg(view),
        {newName, file.id});
}

void Model::setTablespaceStatus(const Tablespace &ts, const QString &status, bool immediate)
{
    run(m_db,
        QStringLiteral("UPDATE demo_dba_tablespaces SET status = ? WHERE tablespace_name = ?"),
        {status, ts.name});
    Tablespace changed = ts;
    changed.status = status;
    for (const DbFile &file : filesOf(ts.name)) {
        if (status == QLatin1String("OFFLINE"))
            setFileStatus(file, immediate ? QStringLiteral("RECOVER") : QStringLiteral("OFFLINE"));
        else
            setFileStatus(file, QStringLiteral("ONLINE"));
    }
}

void Model::renameTablespace(const QString &from, const QString &to)
{
    // Every view that names a tablespace follows it, and so do the users' defaults and the
    // undo parameter.
    for (const DictionaryView &view : Dictionary::instance().views()) {
        for (const DictionaryColumn &c : view.columns) {
            if (c.name != QLatin1String("TABLESPACE_NAME") &&
                c.name != QLatin1String("DEFAULT_TABLESPACE") &&
                c.name != QLatin1String("TEMPORARY_TABLESPACE"))
                continue;
            run(m_db,
                QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"%2\" = ?")
                    .arg(view.baseTable(), c.baseName()),
                {to, from});
        }
    }
    run(m_db,
        QStringLiteral("UPDATE \"demo_v$parameter\" SET value = ?1, display_value = ?1 "
                       "WHERE name = 'undo_tablespace' AND value = ?2"),
        {to, from});
    run(m_db,
        QStringLiteral("UPDATE \"demo_v$spparameter\" SET value = ?1, display_value = ?1 "
                       "WHERE name = 'undo_tablespace' AND value = ?2"),
        {to, from});
}

void Model::coalesce(const Tablespace &ts)
{
    for (const DbFile &file : filesOf(ts.name)) {
        if (!file.temp)
            rebuildFreeSpace(file);
    }
}

void Model::dropTablespace(const Tablespace &ts, bool deleteFiles)
{
    // The objects whose segments lived here go with them.
    run(m_db,
        QStringLiteral("DELETE FROM demo_dba_objects WHERE EXISTS (SELECT 1 FROM "
                       "demo_dba_segments s WHERE s.tablespace_name = ? AND s.owner = "
                       "demo_dba_objects.owner AND s.segment_name = demo_dba_objects.object_name)"),
        {ts.name});
    for (const DbFile &file : filesOf(ts.name))
        dropFile(file, deleteFiles);
    for (const char *table : {"demo_dba_extents", "demo_dba_segments", "demo_dba_rollback_segs",
                              "demo_dba_undo_extents", "demo_dba_ts_quotas",
                              "demo_dba_tablespace_usage_metrics", "demo_dba_tablespaces"}) {
        run(m_db,
            QStringLiteral("DELETE FROM %1 WHERE tablespace_name = ?").arg(QLatin1String(table)),
            {ts.name});
    }
}

void Model::refreshUsage(const QString &tablespace)
{
    // Measured against the largest size autoextension allows; temporary space keeps what
    // sorts hold now, undo what its active and unexpired extents hold.
    const QVariant sorts = value(m_db,
                                 QStringLiteral("SELECT used_space FROM "
                                                "demo_dba_tablespace_usage_metrics WHERE "
                                                "tablespace_name = ?"),
                                 {tablespace});
    run(m_db,
        QStringLiteral("DELETE FROM demo_dba_tablespace_usage_metrics WHERE tablespace_name = ?"),
        {tablespace});
    run(m_db,
        QStringLiteral(
            "INSERT INTO demo_dba_tablespace_usage_metrics (tablespace_name, used_space, "
            "tablespace_size, used_percent) "
            "SELECT name, used, size, CASE WHEN size > 0 THEN used * 100.0 / size ELSE 0 END "
            "FROM (SELECT t.tablespace_name AS name, "
            "CASE t.contents WHEN 'UNDO' THEN (SELECT coalesce(sum(blocks), 0) FROM "
            "demo_dba_undo_extents u WHERE u.tablespace_name = t.tablespace_name AND status IN "
            "('ACTIVE', 'UNEXPIRED')) WHEN 'TEMPORARY' THEN coalesce(?2, 0) "
            "ELSE (SELECT coalesce(sum(blocks), 0) FROM demo_dba_extents x WHERE "
            "x.tablespace_name = t.tablespace_name) END AS used, "
            "(SELECT coalesce(sum(CASE WHEN autoextensible = 'YES' THEN max(maxblocks, blocks) "
            "ELSE blocks END), 0) FROM (SELECT tablespace_name, autoextensible, maxblocks, "
            "blocks FROM demo_dba_data_files UNION ALL SELECT tablespace_name, autoextensible, "
            "maxblocks, blocks FROM demo_dba_temp_files) d WHERE d.tablespace_name = "
            "t.tablespace_name) AS size FROM demo_dba_tablespaces t WHERE t.tablespace_name = ?1)"),
        {tablespace, sorts});
}

} // namespace Oracle::Demo::Storage
