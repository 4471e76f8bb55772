/*
 * Parses and carries out the tablespace, data file and temp file statements of the demo server
 * against the SQLite tables behind Storage::Model. storageStatements tokenizes the SQL, matches
 * its leading words against a small table, builds a Parser over the tokens, skips the matched
 * words and calls the handler. Each handler reads its whole clause with the Parser, checks the
 * session's system privilege, raises the server's error for each refused case, and only then asks
 * the Model, or a direct UPDATE or DELETE, to change the storage. Each statement builds its own
 * Model on the context's database, so nothing is kept between statements except that database.
 */
#include "Engine.h"
#include "OracleErrors.h"
#include "SecurityInternal.h"
#include "SecurityParser.h"
#include "StorageModel.h"

// The storage statements: CREATE, ALTER and DROP TABLESPACE, ALTER DATABASE on data and temp
// files (with RECOVER DATAFILE, also written without ALTER DATABASE) and DROP ROLLBACK
// SEGMENT, checked and refused as a server does.
namespace Oracle::Demo {

namespace {

using Security::Internal::exists;
using Security::Internal::Parser;
using Security::Internal::raise;
using Security::Internal::run;
using Security::Internal::value;
using Storage::Autoextend;
using Storage::DbFile;
using Storage::FileSpec;
using Storage::Model;
using Storage::Tablespace;
using TT = Token::Type;

// The same strings are used both as keywords for acceptWord and as the stored Tablespace::contents
// values, so the parsed word and the value compared later are always spelled alike.
const QString temporaryKind = QStringLiteral("TEMPORARY");
const QString undoKind = QStringLiteral("UNDO");

// Passes as soon as the session holds any one of the listed privileges, checked in list order.
// When it holds none, ORA-01031 is raised; an empty list therefore always raises.
void requirePrivilege(StatementContext &ctx, std::initializer_list<const char *> privileges)
{
    for (const char *privilege : privileges) {
        if (ctx.hasSystemPrivilege(QLatin1String(privilege)))
            return;
    }
    raise(1031, QStringLiteral("insufficient privileges"));
}

// Returns the parser's size value as a qint64, the type of every byte field it fills
// (FileSpec::bytes, Autoextend::next and maxSize, uniform extent size).
qint64 sizeClause(Parser &p)
{
    return qint64(p.size());
}

// A missing or malformed name makes the parser raise ORA-02216.
QString tablespaceName(Parser &p)
{
    return p.name(2216, QStringLiteral("tablespace name expected"));
}

// A file name must be a string literal; any other token, or an empty literal, raises ORA-02236.
// The literal comes back as typed; callers pass it through fullFileName when they need the
// server's form.
QString fileName(Parser &p)
{
    if (p.peek().type != TT::String)
        raise(2236, QStringLiteral("invalid file name"));
    const QString name = p.next().value;
    if (name.isEmpty())
        raise(2236, QStringLiteral("invalid file name"));
    return name;
}

// AUTOEXTEND { OFF | ON [NEXT size] [MAXSIZE { UNLIMITED | size }] }, after AUTOEXTEND.
Autoextend autoextendClause(Parser &p)
{
    // Starts from the struct defaults (off, next 0, maxSize -1), so AUTOEXTEND OFF returns them
    // unchanged. After ON, NEXT and MAXSIZE may come in either order and may repeat, the last one
    // winning; the loop stops at the first other word and leaves it for the caller. Example: ON
    // MAXSIZE UNLIMITED NEXT 1M gives on = true, next = the 1M size, maxSize = -1.
    Autoextend a;
    if (p.acceptWord(QStringLiteral("OFF")))
        return a;
    p.expectWord(QStringLiteral("ON"));
    a.on = true;
    for (;;) {
        if (p.acceptWord(QStringLiteral("NEXT"))) {
            a.next = sizeClause(p);
        } else if (p.acceptWord(QStringLiteral("MAXSIZE"))) {
            a.maxSize = p.acceptWord(QStringLiteral("UNLIMITED")) ? -1 : sizeClause(p);
        } else {
            return a;
        }
    }
}

FileSpec fileSpec(Parser &p, Model &model)
{
    // The name is made full at once, so the duplicate check and the file lookups all compare the
    // server's absolute form. SIZE, REUSE and AUTOEXTEND may come in any order; a repeated clause
    // overwrites the earlier one, and bytes and autoextend stay empty when not given.
    FileSpec spec;
    spec.name = model.fullFileName(fileName(p));
    for (;;) {
        if (p.acceptWord(QStringLiteral("SIZE"))) {
            spec.bytes = sizeClause(p);
        } else if (p.acceptWord(QStringLiteral("REUSE"))) {
            spec.reuse = true;
        } else if (p.acceptWord(QStringLiteral("AUTOEXTEND"))) {
            spec.autoextend = autoextendClause(p);
        } else {
            return spec;
        }
    }
}

QVector<FileSpec> fileSpecs(Parser &p, Model &model)
{
    // At least one file spec is read, then one more after each comma.
    QVector<FileSpec> specs;
    do {
        specs << fileSpec(p, model);
    } while (p.acceptSymbol(QLatin1Char(',')));
    return specs;
}

// Each file once, neither in the database already nor named twice in the statement.
void checkNewFiles(const QVector<FileSpec> &specs)
{
    // Only names within this one statement are compared here, as full names: 'users02.dbf' and the
    // same file written with the dbs folder collide. The first repeat raises ORA-01537 naming that
    // full path.
    QStringList seen;
    for (const FileSpec &spec : specs) {
        if (seen.contains(spec.name))
            raise(1537, QStringLiteral("cannot add file '%1' - file already part of database")
                            .arg(spec.name));
        seen << spec.name;
    }
}

// 'name' or a file number, after DATAFILE or TEMPFILE.
DbFile namedFile(Parser &p, Model &model, bool temp)
{
    // A number token selects a file by its number, its text passed as the key; anything else must
    // be a string literal name. The lookup only searches files of the kind the caller asked for.
    const bool byNumber = p.peek().type == TT::Number;
    const QString key = byNumber ? p.next().value : fileName(p);
    const std::optional<DbFile> file = model.findFile(temp, key, byNumber);
    if (!file) {
        // For a name, the message shows the full server form rather than the literal that was
        // typed; for a number, the number itself.
        const QString shown = byNumber ? key : model.fullFileName(key);
        raise(
            1516,
            QStringLiteral("nonexistent log file, data file, or temporary file \"%1\"").arg(shown));
    }
    return *file;
}

QVector<DbFile> namedFiles(Parser &p, Model &model, bool temp)
{
    // At least one file, comma separated; the first unknown one raises ORA-01516, so callers never
    // get a partial list.
    QVector<DbFile> files;
    do {
        files << namedFile(p, model, temp);
    } while (p.acceptSymbol(QLatin1Char(',')));
    return files;
}

// Builds the two-entry stack the server reports for a file: the given error, then ORA-01110 naming
// the kind, number and full name. Example: code 1113 for data file 7 at /dbs/a.dbf ends with "data
// file 7: '/dbs/a.dbf'". Callers throw the returned value themselves.
OracleError fileError(int code, const QString &message, const DbFile &file)
{
    return oraErrorStack({OracleError::make(code, message),
                          OracleError::make(1110, QStringLiteral("%1 %2: '%3'")
                                                      .arg(file.temp ? QStringLiteral("temp file")
                                                                     : QStringLiteral("data file"))
                                                      .arg(file.id)
                                                      .arg(file.name))});
}

// ---- CREATE TABLESPACE ----------------------------------------------------------------------

void createTablespace(StatementContext &ctx, Parser &p)
{
    // The caller has skipped only CREATE, so this handler reads BIGFILE/SMALLFILE, the kind and
    // TABLESPACE itself.
    Model model(ctx.db());
    Tablespace ts;
    ts.status = QStringLiteral("ONLINE");
    ts.contents = QStringLiteral("PERMANENT");
    // BIGFILE and SMALLFILE are refused below release level 101 with ORA-00901; next() then
    // consumes the peeked word, and only BIGFILE sets the flag.
    if (p.peekWord(QStringLiteral("BIGFILE")) || p.peekWord(QStringLiteral("SMALLFILE"))) {
        if (model.releaseLevel() < 101)
            raise(901, QStringLiteral("invalid CREATE command"));
        ts.bigfile = p.next().value == QLatin1String("BIGFILE");
    }
    // PERMANENT is accepted but changes nothing, since it is already the default.
    if (p.acceptWord(temporaryKind))
        ts.contents = temporaryKind;
    else if (p.acceptWord(undoKind))
        ts.contents = undoKind;
    else
        p.acceptWord(QStringLiteral("PERMANENT"));
    p.expectWord(QStringLiteral("TABLESPACE"));
    // The privilege is checked after the TABLESPACE keyword but before the name is read, so a user
    // without the privilege gets ORA-01031 even when the rest of the statement is malformed.
    requirePrivilege(ctx, {"CREATE TABLESPACE"});
    ts.name = tablespaceName(p);
    const bool temporary = ts.contents == temporaryKind;
    const bool undo = ts.contents == undoKind;
    // Chooses the refusal by kind, temporary before undo: ORA-25139, ORA-30024, otherwise
    // ORA-02180.
    const auto invalidOption = [&]() {
        if (temporary)
            raise(25139, QStringLiteral("invalid option for CREATE TEMPORARY TABLESPACE"));
        if (undo)
            raise(30024, QStringLiteral("Invalid clause for CREATE UNDO TABLESPACE"));
        raise(2180, QStringLiteral("invalid option for CREATE TABLESPACE"));
    };

    // A missing or non-numeric db_block_size converts to 0 and the block size falls back to 8192;
    // the raw value is kept for the block size check after the loop.
    const qint64 dbBlockSize = model.parameter(QStringLiteral("db_block_size")).toLongLong();
    ts.blockSize = dbBlockSize > 0 ? dbBlockSize : 8192;
    QVector<FileSpec> files;
    bool filesGiven = false;
    // Defaults by kind: temporary tablespaces get NOLOGGING and UNIFORM 1048576-byte extents, the
    // others LOGGING and SYSTEM allocation; AUTO segment space management only for permanent
    // tablespaces at release level 102 or above, MANUAL otherwise.
    QString logging = temporary ? QStringLiteral("NOLOGGING") : QStringLiteral("LOGGING");
    QString ssm = !temporary && !undo && model.releaseLevel() >= 102 ? QStringLiteral("AUTO")
                                                                     : QStringLiteral("MANUAL");
    QString allocation = temporary ? QStringLiteral("UNIFORM") : QStringLiteral("SYSTEM");
    qint64 uniform = temporary ? 1048576 : 0;
    bool guarantee = false;
    // The attributes may come before or after the file clause, in any order.
    while (!p.atEnd()) {
        // One file clause only, and its keyword must fit the kind: TEMPFILE for temporary,
        // DATAFILE for permanent and undo. A second clause or a mismatch is an invalid option.
        if (p.peekWord(QStringLiteral("DATAFILE")) || p.peekWord(QStringLiteral("TEMPFILE"))) {
            const bool tempfile = p.next().value == QLatin1String("TEMPFILE");
            if (filesGiven || tempfile != temporary)
                invalidOption();
            filesGiven = true;
            // The specs are only parsed here; existence, count, block size and duplicates are
            // checked after the loop.
            files = fileSpecs(p, model);
        } else if (p.peekWord(QStringLiteral("ONLINE")) || p.peekWord(QStringLiteral("OFFLINE"))) {
            if (temporary || undo)
                invalidOption();
            // The keyword itself becomes the status, ONLINE or OFFLINE.
            ts.status = p.next().value;
        } else if (p.peekWord(QStringLiteral("LOGGING")) ||
                   p.peekWord(QStringLiteral("NOLOGGING"))) {
            if (temporary || undo)
                invalidOption();
            logging = p.next().value;
        } else if (p.acceptWord(QStringLiteral("BLOCKSIZE"))) {
            if (temporary || undo)
                invalidOption();
            ts.blockSize = sizeClause(p);
            // Values below 2048 count as kilobytes, while 2048 and above are bytes: BLOCKSIZE 8192
            // stays 8192.
            if (ts.blockSize < 2048)
                ts.blockSize *= 1024; // BLOCKSIZE 16 means 16K
        } else if (p.acceptWord(QStringLiteral("SEGMENT"))) {
            if (temporary || undo)
                invalidOption();
            p.expectWord(QStringLiteral("SPACE"));
            p.expectWord(QStringLiteral("MANAGEMENT"));
            // Temporary and undo kinds were refused just above, so only the permanent error
            // ORA-02180 can apply here.
            if (!p.peekWord(QStringLiteral("AUTO")) && !p.peekWord(QStringLiteral("MANUAL")))
                raise(2180, QStringLiteral("invalid option for CREATE TABLESPACE"));
            ssm = p.next().value;
        } else if (p.acceptWord(QStringLiteral("EXTENT"))) {
            p.expectWord(QStringLiteral("MANAGEMENT"));
            // DICTIONARY is still parsed so that a misspelt word gets the parser's error, then is
            // always refused with ORA-12913.
            if (!p.acceptWord(QStringLiteral("LOCAL"))) {
                p.expectWord(QStringLiteral("DICTIONARY"));
                raise(12913, QStringLiteral("Cannot create dictionary managed tablespace"));
            }
            // LOCAL alone keeps the current allocation. UNIFORM without SIZE means 1048576 bytes
            // and is refused for undo; AUTOALLOCATE resets the size to 0 and is refused for
            // temporary.
            if (p.acceptWord(QStringLiteral("UNIFORM"))) {
                if (undo)
                    invalidOption();
                allocation = QStringLiteral("UNIFORM");
                uniform = p.acceptWord(QStringLiteral("SIZE")) ? sizeClause(p) : 1048576;
            } else if (p.acceptWord(QStringLiteral("AUTOALLOCATE"))) {
                if (temporary)
                    invalidOption();
                allocation = QStringLiteral("SYSTEM");
                uniform = 0;
            }
        } else if (p.acceptWord(QStringLiteral("RETENTION"))) {
            if (!undo)
                invalidOption();
            // Only undo tablespaces reach here, and exactly one of GUARANTEE or NOGUARANTEE must
            // follow.
            guarantee = p.acceptWord(QStringLiteral("GUARANTEE"));
            if (!guarantee)
                p.expectWord(QStringLiteral("NOGUARANTEE"));
        } else {
            // Any other token, including a stray symbol, is an invalid option for the kind.
            invalidOption();
        }
    }
    // These checks run only after the whole statement parsed, so a syntax error is reported before
    // ORA-01543, and they run in this order: existing name, no file clause, bigfile with several
    // files, block size, duplicate files.
    if (model.findTablespace(ts.name))
        raise(1543, QStringLiteral("tablespace '%1' already exists").arg(ts.name));
    if (files.isEmpty())
        raise(2199, QStringLiteral("missing DATAFILE/TEMPFILE clause"));
    if (ts.bigfile && files.size() > 1)
        raise(32774, QStringLiteral("more than one file was specified for bigfile tablespace %1")
                         .arg(ts.name));
    // A block size other than db_block_size needs its own cache: BLOCKSIZE 16 gives 16384 bytes
    // and requires db_16k_cache_size above 0, or ORA-29339 is raised.
    if (ts.blockSize != dbBlockSize) {
        const QString cache = QStringLiteral("db_%1k_cache_size").arg(ts.blockSize / 1024);
        if (model.parameter(cache).toLongLong() <= 0)
            raise(29339,
                  QStringLiteral("tablespace block size %1 does not match configured block sizes")
                      .arg(ts.blockSize));
    }
    checkNewFiles(files);
    // The new TS# is one more than the highest number in either file view, so only tablespaces
    // that still have files count.
    ts.number =
        value(model.db(), QStringLiteral("SELECT max(n) + 1 FROM (SELECT \"TS#\" AS n FROM "
                                         "\"demo_v$datafile\" UNION ALL SELECT \"TS#\" FROM "
                                         "\"demo_v$tempfile\")"))
            .toLongLong();
    // The tablespace row goes in first because addFile attaches each file to ts; files are added
    // in statement order.
    model.createTablespace(ts, logging, ssm, allocation, uniform, guarantee);
    for (const FileSpec &spec : std::as_const(files))
        model.addFile(ts, spec);
}

// ---- ALTER TABLESPACE -----------------------------------------------------------------------

void alterTablespaceStatus(Model &model, const Tablespace &ts, Parser &p)
{
    // The caller peeked ONLINE or OFFLINE, so word is one of the two; temporary tablespaces are
    // refused for both.
    const QString word = p.next().value;
    if (ts.contents == temporaryKind)
        raise(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"));
    // Going online is refused while any file is in RECOVER, naming the first such file found. Only
    // an OFFLINE tablespace is changed; ONLINE or READ ONLY is left as it is.
    if (word == QLatin1String("ONLINE")) {
        p.expectEnd();
        for (const DbFile &file : model.filesOf(ts.name)) {
            if (file.status == QLatin1String("RECOVER"))
                throw fileError(1113, QStringLiteral("file %1 needs media recovery").arg(file.id),
                                file);
        }
        if (ts.status == QLatin1String("OFFLINE"))
            model.setTablespaceStatus(ts, QStringLiteral("ONLINE"), false);
        return;
    }
    // IMMEDIATE, NORMAL, TEMPORARY or no mode are all accepted; only IMMEDIATE changes the checks
    // and is passed on to the model.
    bool immediate = false;
    if (p.acceptWord(QStringLiteral("IMMEDIATE")))
        immediate = true;
    else if (!p.acceptWord(QStringLiteral("NORMAL")))
        p.acceptWord(QStringLiteral("TEMPORARY"));
    p.expectEnd();
    // Refusals in order: SYSTEM, the undo tablespace named by undo_tablespace, an already OFFLINE
    // tablespace, then IMMEDIATE without archivelog mode.
    if (ts.name == QLatin1String("SYSTEM"))
        raise(1541, QStringLiteral(
                        "system tablespace cannot be brought offline; shut down if necessary"));
    if (ts.contents == undoKind && model.parameter(QStringLiteral("undo_tablespace")) == ts.name)
        raise(30042, QStringLiteral("Cannot offline the undo tablespace"));
    if (ts.status == QLatin1String("OFFLINE"))
        raise(1539, QStringLiteral("tablespace '%1' is not online").arg(ts.name));
    if (immediate && !model.archivelog())
        raise(1145, QStringLiteral("offline immediate disallowed unless media recovery enabled"));
    model.setTablespaceStatus(ts, QStringLiteral("OFFLINE"), immediate);
}

void renameTablespace(Model &model, const Tablespace &ts, Parser &p)
{
    // The new name is read and the statement ended before any check, so syntax errors come first.
    const QString to = tablespaceName(p);
    p.expectEnd();
    if (ts.name == QLatin1String("SYSTEM"))
        raise(712, QStringLiteral("cannot rename system tablespace"));
    if (ts.name == QLatin1String("SYSAUX"))
        raise(13502, QStringLiteral("Cannot rename SYSAUX tablespace"));
    if (ts.status == QLatin1String("OFFLINE"))
        raise(1539, QStringLiteral("tablespace '%1' is not online").arg(ts.name));
    // Renaming to the same name succeeds without a change, but only after the SYSTEM, SYSAUX and
    // offline checks, so SYSTEM to SYSTEM still fails.
    if (to == ts.name)
        return;
    // The target is compared exactly as parsed; a taken name raises ORA-02154.
    if (model.findTablespace(to))
        raise(2154, QStringLiteral("a tablespace with the name '%1' is found").arg(to));
    model.renameTablespace(ts.name, to);
}

void shrinkTablespace(Model &model, const Tablespace &ts, Parser &p)
{
    p.expectWord(QStringLiteral("SPACE"));
    qint64 keep = 0;
    if (p.acceptWord(QStringLiteral("KEEP")))
        keep = sizeClause(p);
    p.expectEnd();
    // Only temporary tablespaces shrink; every other kind gets ORA-12916.
    if (ts.contents != temporaryKind)
        raise(12916, QStringLiteral("cannot shrink permanent or dictionary managed tablespace"));
    // What sorts hold stays; the rest of each file is given back, down to the space kept.
    const QVector<DbFile> files = model.filesOf(ts.name);
    // Each file's target is the larger of twice the minimum file size and an equal share of KEEP.
    // Example: KEEP 10M over two files aims at 5M each unless twice the minimum is larger. A file
    // is only ever made smaller, never grown.
    for (const DbFile &file : files) {
        const qint64 wanted = qMax(Storage::minimumFileBytes(file.blockSize) * 2,
                                   files.isEmpty() ? 0 : keep / files.size());
        if (wanted < file.bytes)
            model.resizeFile(file, wanted);
    }
}

void addFiles(Model &model, const Tablespace &ts, Parser &p)
{
    // The caller peeked DATAFILE or TEMPFILE. A mismatch with the kind gets ORA-03217 for a
    // temporary tablespace, ORA-02142 otherwise.
    const bool tempfile = p.next().value == QLatin1String("TEMPFILE");
    const bool temporary = ts.contents == temporaryKind;
    if (tempfile != temporary)
        raise(temporary ? 3217 : 2142,
              temporary ? QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE")
                        : QStringLiteral("missing or invalid ALTER TABLESPACE option"));
    // The whole list is parsed and the statement ended before the bigfile, READ ONLY and duplicate
    // checks; an OFFLINE tablespace still accepts files.
    const QVector<FileSpec> files = fileSpecs(p, model);
    p.expectEnd();
    if (ts.bigfile)
        raise(32771, QStringLiteral("cannot add file to bigfile tablespace"));
    if (ts.status == QLatin1String("READ ONLY"))
        raise(1641,
              QStringLiteral("tablespace '%1' is not online - cannot add data file").arg(ts.name));
    checkNewFiles(files);
    for (const FileSpec &spec : files)
        model.addFile(ts, spec);
}

void dropFileOfTablespace(Model &model, const Tablespace &ts, Parser &p)
{
    // Below release level 102 DROP DATAFILE and DROP TEMPFILE are not recognised options.
    if (model.releaseLevel() < 102)
        raise(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"));
    const bool temp = p.next().value == QLatin1String("TEMPFILE");
    // The file is found among all files of the keyword's kind, so a file of another tablespace, or
    // of the other kind, is refused by the tablespace check next.
    const DbFile file = namedFile(p, model, temp);
    p.expectEnd();
    if (file.tablespace != ts.name)
        raise(3263, QStringLiteral("cannot drop the first file of tablespace %1").arg(ts.name));
    const QVector<DbFile> files = model.filesOf(ts.name);
    // The last file of a tablespace can never be dropped, temp or data.
    if (files.size() == 1)
        raise(3261, QStringLiteral("the tablespace %1 has only one file").arg(ts.name));
    // Data files alone face further rules: not the first file in filesOf order, status ONLINE, and
    // no extents recorded for its number. Temp files skip them all.
    if (!temp) {
        if (files.first().id == file.id)
            raise(3263, QStringLiteral("cannot drop the first file of tablespace %1").arg(ts.name));
        if (file.status != QLatin1String("ONLINE"))
            raise(3264,
                  QStringLiteral("cannot drop offline datafile of locally managed tablespace"));
        if (exists(model.db(), QStringLiteral("SELECT 1 FROM demo_dba_extents WHERE file_id = ?"),
                   {file.id}))
            raise(3262, QStringLiteral("the file is non-empty"));
    }
    // The operating system file is always deleted too, and the tablespace's usage figures are
    // recomputed afterwards.
    model.dropFile(file, true);
    model.refreshUsage(ts.name);
}

// RENAME DATAFILE 'a' [, 'b']... TO 'c' [, 'd']..., of ALTER TABLESPACE or ALTER DATABASE.
void renameFiles(Model &model, Parser &p, const QString &tablespace, int errorCode,
                 const QString &errorText)
{
    // Each source is looked up by full name among data files, then temp files; with a tablespace
    // given (empty means any), it must belong to it. A failure reports the caller's error followed
    // by ORA-01516.
    QVector<DbFile> from;
    do {
        const QString name = model.fullFileName(fileName(p));
        std::optional<DbFile> file = model.findFile(false, name, false);
        if (!file)
            file = model.findFile(true, name, false);
        if (!file || (!tablespace.isEmpty() && file->tablespace != tablespace))
            throw oraErrorStack(
                {OracleError::make(errorCode, errorText),
                 OracleError::make(1516,
                                   QStringLiteral("nonexistent log file, data file, or temporary "
                                                  "file \"%1\"")
                                       .arg(name))});
        from << *file;
    } while (p.acceptSymbol(QLatin1Char(',')));
    // All sources are read before TO, and the targets are made full names the same way.
    p.expectWord(QStringLiteral("TO"));
    QStringList to;
    do {
        to << model.fullFileName(fileName(p));
    } while (p.acceptSymbol(QLatin1Char(',')));
    p.expectEnd();
    // Sources and targets pair by position, so their counts must match.
    if (to.size() != from.size())
        raise(1283, QStringLiteral("Invalid value for the number of files"));
    for (int i = 0; i < from.size(); ++i) {
        const DbFile &file = from[i];
        // The file must be closed: offline, or in an offline tablespace.
        if (file.status == QLatin1String("ONLINE") || file.status == QLatin1String("SYSTEM"))
            throw oraErrorStack(
                {OracleError::make(errorCode, errorText),
                 OracleError::make(1121, QStringLiteral("cannot rename database file %1 - file "
                                                        "is in use or recovery")
                                             .arg(file.id))});
        // A pair whose target equals its current name is skipped without a change.
        if (to[i] == file.name)
            continue;
        // The target is checked against the database as it stands at that pair, so swapping two
        // names in one statement fails at the first pair with ORA-01523.
        if (model.findFile(false, to[i], false) || model.findFile(true, to[i], false))
            throw oraErrorStack({OracleError::make(errorCode, errorText),
                                 OracleError::make(1523, QStringLiteral("cannot rename data file "
                                                                        "to '%1' - file already "
                                                                        "part of database")
                                                             .arg(to[i]))});
        model.renameFile(file, to[i]);
    }
}

void alterTablespace(StatementContext &ctx, Parser &p)
{
    Model model(ctx.db());
    // The name is read before the privilege check, the privilege before existence, so ORA-01031 is
    // reported before ORA-00959.
    const QString name = tablespaceName(p);
    const bool statusChange = p.peekWord(QStringLiteral("ONLINE")) ||
                              p.peekWord(QStringLiteral("OFFLINE")) ||
                              p.peekWord(QStringLiteral("READ"));
    // Status changes (ONLINE, OFFLINE, READ) also accept MANAGE TABLESPACE; every other alteration
    // needs ALTER TABLESPACE.
    if (statusChange)
        requirePrivilege(ctx, {"MANAGE TABLESPACE", "ALTER TABLESPACE"});
    else
        requirePrivilege(ctx, {"ALTER TABLESPACE"});
    const Tablespace ts = model.existingTablespace(name);
    const bool temporary = ts.contents == temporaryKind;
    if (p.peekWord(QStringLiteral("ONLINE")) || p.peekWord(QStringLiteral("OFFLINE"))) {
        alterTablespaceStatus(model, ts, p);
    } else if (p.acceptWord(QStringLiteral("READ"))) {
        // READ ONLY or READ WRITE, the latter setting ONLINE. Temporary, undo and SYSTEM are
        // refused, temporary with ORA-03217 and the rest with ORA-30021, then OFFLINE tablespaces
        // with ORA-01539.
        const bool readOnly = p.acceptWord(QStringLiteral("ONLY"));
        if (!readOnly)
            p.expectWord(QStringLiteral("WRITE"));
        p.expectEnd();
        if (temporary || ts.contents == undoKind || ts.name == QLatin1String("SYSTEM"))
            raise(temporary ? 3217 : 30021,
                  temporary ? QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE")
                            : QStringLiteral("Operation not allowed on undo tablespace"));
        if (ts.status == QLatin1String("OFFLINE"))
            raise(1539, QStringLiteral("tablespace '%1' is not online").arg(ts.name));
        model.setTablespaceStatus(
            ts, readOnly ? QStringLiteral("READ ONLY") : QStringLiteral("ONLINE"), false);
    } else if (p.acceptWord(QStringLiteral("RENAME"))) {
        // RENAME TO needs release level 101; otherwise RENAME DATAFILE follows, limited to this
        // tablespace's files and reported under ORA-01525.
        if (p.acceptWord(QStringLiteral("TO"))) {
            if (model.releaseLevel() < 101)
                raise(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"));
            renameTablespace(model, ts, p);
        } else {
            p.expectWord(QStringLiteral("DATAFILE"));
            if (temporary)
                raise(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"));
            renameFiles(model, p, ts.name, 1525, QStringLiteral("error in renaming data files"));
        }
    } else if (p.acceptWord(QStringLiteral("COALESCE"))) {
        // COALESCE is refused for temporary and OFFLINE tablespaces and otherwise left to the
        // model.
        p.expectEnd();
        if (temporary)
            raise(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"));
        if (ts.status == QLatin1String("OFFLINE"))
            raise(1539, QStringLiteral("tablespace '%1' is not online").arg(ts.name));
        model.coalesce(ts);
    } else if (p.acceptWord(QStringLiteral("SHRINK"))) {
        // SHRINK is not recognised below release level 111.
        if (model.releaseLevel() < 111)
            raise(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"));
        shrinkTablespace(model, ts, p);
    } else if (p.acceptWord(QStringLiteral("ADD"))) {
        // ADD and DROP only peek DATAFILE or TEMPFILE here; the helpers consume the keyword
        // themselves.
        if (!p.peekWord(QStringLiteral("DATAFILE")) && !p.peekWord(QStringLiteral("TEMPFILE")))
            raise(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"));
        addFiles(model, ts, p);
    } else if (p.acceptWord(QStringLiteral("DROP"))) {
        if (!p.peekWord(QStringLiteral("DATAFILE")) && !p.peekWord(QStringLiteral("TEMPFILE")))
            raise(2142, QStringLiteral("missing or invalid ALTER TABLESPACE option"));
        dropFileOfTablespace(model, ts, p);
    } else if (p.peekWord(QStringLiteral("LOGGING")) || p.peekWord(QStringLiteral("NOLOGGING"))) {
        // The flag is written straight into demo_dba_tablespaces without the model; only temporary
        // tablespaces are refused, so undo ones accept it.
        const QString logging = p.next().value;
        p.expectEnd();
        if (temporary)
            raise(3217, QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE"));
        run(model.db(),
            QStringLiteral("UPDATE demo_dba_tablespaces SET logging = ? WHERE "
                           "tablespace_name = ?"),
            {logging, ts.name});
    } else if (p.acceptWord(QStringLiteral("RETENTION"))) {
        // The clause is fully parsed before the kind check, so a syntax error comes before
        // ORA-30044.
        const bool guarantee = p.acceptWord(QStringLiteral("GUARANTEE"));
        if (!guarantee)
            p.expectWord(QStringLiteral("NOGUARANTEE"));
        p.expectEnd();
        if (ts.contents != undoKind)
            raise(30044, QStringLiteral("'Retention' can only specified for undo tablespace"));
        run(model.db(),
            QStringLiteral("UPDATE demo_dba_tablespaces SET retention = ? WHERE "
                           "tablespace_name = ?"),
            {guarantee ? QStringLiteral("GUARANTEE") : QStringLiteral("NOGUARANTEE"), ts.name});
    } else {
        // Any other option gets the temporary or the general ALTER TABLESPACE error by kind.
        raise(temporary ? 3217 : 2142,
              temporary ? QStringLiteral("invalid option for alter of TEMPORARY TABLESPACE")
                        : QStringLiteral("missing or invalid ALTER TABLESPACE option"));
    }
}

// ---- DROP TABLESPACE ------------------------------------------------------------------------

void dropTablespace(StatementContext &ctx, Parser &p)
{
    Model model(ctx.db());
    const QString name = tablespaceName(p);
    bool contents = false;
    bool deleteFiles = false;
    // INCLUDING CONTENTS may add AND DATAFILES (release level 90 and up) or KEEP DATAFILES (100
    // and up), otherwise ORA-00933; KEEP leaves deleteFiles false like the default, and CASCADE
    // CONSTRAINTS is accepted without effect here.
    if (p.acceptWord(QStringLiteral("INCLUDING"))) {
        p.expectWord(QStringLiteral("CONTENTS"));
        contents = true;
        if (p.acceptWord(QStringLiteral("AND"))) {
            if (model.releaseLevel() < 90)
                raise(933, QStringLiteral("SQL command not properly ended"));
            p.expectWord(QStringLiteral("DATAFILES"));
            deleteFiles = true;
        } else if (p.acceptWord(QStringLiteral("KEEP"))) {
            if (model.releaseLevel() < 100)
                raise(933, QStringLiteral("SQL command not properly ended"));
            p.expectWord(QStringLiteral("DATAFILES"));
        }
        if (p.acceptWord(QStringLiteral("CASCADE")))
            p.expectWord(QStringLiteral("CONSTRAINTS"));
    }
    p.expectEnd();
    // The privilege is checked only after the whole statement parsed.
    requirePrivilege(ctx, {"DROP TABLESPACE"});
    const Tablespace ts = model.existingTablespace(name);
    // SYSTEM is always protected; SYSAUX only from release level 100.
    if (ts.name == QLatin1String("SYSTEM"))
        raise(1550, QStringLiteral("cannot drop system tablespace"));
    if (ts.name == QLatin1String("SYSAUX") && model.releaseLevel() >= 100)
        raise(13501, QStringLiteral("Cannot drop SYSAUX tablespace"));
    // An undo tablespace can be dropped only when undo_tablespace names another one.
    if (ts.contents == undoKind && model.parameter(QStringLiteral("undo_tablespace")) == ts.name)
        raise(30013, QStringLiteral("undo tablespace '%1' is currently in use").arg(ts.name));
    // The defaults are USERS (from 10g) and TEMP, as the database was created.
    if (ts.contents == temporaryKind && ts.name == QLatin1String("TEMP"))
        raise(12906, QStringLiteral("cannot drop default temporary tablespace"));
    if (ts.name == QLatin1String("USERS") && model.releaseLevel() >= 100)
        raise(12919, QStringLiteral("Can not drop the default permanent tablespace"));
    // Without INCLUDING CONTENTS, any segment in the tablespace blocks the drop; with it, the
    // model drops the segments as well.
    if (!contents && model.hasSegments(ts.name))
        raise(1549, QStringLiteral("tablespace not empty, use INCLUDING CONTENTS option"));
    model.dropTablespace(ts, deleteFiles);
}

// ---- ALTER DATABASE -------------------------------------------------------------------------

void recoverFiles(Model &model, Parser &p)
{
    // AUTOMATIC is accepted and ignored; only data files can be recovered.
    p.acceptWord(QStringLiteral("AUTOMATIC"));
    p.expectWord(QStringLiteral("DATAFILE"));
    const QVector<DbFile> files = namedFiles(p, model, false);
    p.expectEnd();
    // Files are checked and recovered one by one, so a refusal on a later file comes after earlier
    // ones changed. An open file (ONLINE or SYSTEM) gets ORA-00283 over the file's own stack; one
    // not in RECOVER gets ORA-00264.
    for (const DbFile &file : files) {
        if (file.status == QLatin1String("ONLINE") || file.status == QLatin1String("SYSTEM"))
            throw oraErrorStack(
                {OracleError::make(283, QStringLiteral("recovery session canceled due to errors")),
                 fileError(1124,
                           QStringLiteral("cannot recover data file %1 - file is in use or "
                                          "recovery")
                               .arg(file.id),
                           file)});
        if (file.status != QLatin1String("RECOVER"))
            raise(264, QStringLiteral("no recovery required"));
        // Recovery leaves the file OFFLINE; it needs ALTER DATABASE DATAFILE ... ONLINE before
        // use.
        model.setFileStatus(file, QStringLiteral("OFFLINE"));
    }
}

void alterFiles(Model &model, Parser &p, bool temp)
{
    // The files are read before the action word, so every action applies to the whole list.
    const QVector<DbFile> files = namedFiles(p, model, temp);
    // Each file must be open, ONLINE or SYSTEM, to resize, and all get the same size; otherwise
    // ORA-00376 names the file.
    if (p.acceptWord(QStringLiteral("RESIZE"))) {
        const qint64 bytes = sizeClause(p);
        p.expectEnd();
        for (const DbFile &file : files) {
            if (file.status != QLatin1String("ONLINE") && file.status != QLatin1String("SYSTEM"))
                throw fileError(
                    376, QStringLiteral("file %1 cannot be read at this time").arg(file.id), file);
            model.resizeFile(file, bytes);
        }
    } else if (p.acceptWord(QStringLiteral("AUTOEXTEND"))) {
        // Autoextension is set on each file whatever its status.
        const Autoextend autoextend = autoextendClause(p);
        p.expectEnd();
        for (const DbFile &file : files)
            model.setAutoextend(file, autoextend);
    } else if (p.acceptWord(QStringLiteral("ONLINE"))) {
        // A file in RECOVER is refused with ORA-01113; OFFLINE files come online and ONLINE ones
        // are left alone.
        p.expectEnd();
        for (const DbFile &file : files) {
            if (file.status == QLatin1String("RECOVER"))
                throw fileError(1113, QStringLiteral("file %1 needs media recovery").arg(file.id),
                                file);
            if (file.status == QLatin1String("OFFLINE"))
                model.setFileStatus(file, QStringLiteral("ONLINE"));
        }
    } else if (p.acceptWord(QStringLiteral("OFFLINE"))) {
        // Data files accept FOR DROP or the bare DROP; temp files take neither.
        bool forDrop = false;
        if (!temp && p.acceptWord(QStringLiteral("FOR"))) {
            p.expectWord(QStringLiteral("DROP"));
            forDrop = true;
        } else if (!temp) {
            forDrop = p.acceptWord(QStringLiteral("DROP"));
        }
        p.expectEnd();
        // SYSTEM files and data files of the current undo tablespace are refused. A data file
        // without FOR DROP needs archivelog mode. An ONLINE data file then needs recovery
        // (RECOVER), while a temp file simply goes OFFLINE.
        for (const DbFile &file : files) {
            if (file.status == QLatin1String("SYSTEM"))
                raise(1541, QStringLiteral("system tablespace cannot be brought offline; shut "
                                           "down if necessary"));
            if (!temp && file.tablespace == model.parameter(QStringLiteral("undo_tablespace")))
                raise(30042, QStringLiteral("Cannot offline the undo tablespace"));
            if (!temp && !forDrop && !model.archivelog())
                raise(1145,
                      QStringLiteral("offline immediate disallowed unless media recovery enabled"));
            if (file.status == QLatin1String("ONLINE"))
                model.setFileStatus(file,
                                    temp ? QStringLiteral("OFFLINE") : QStringLiteral("RECOVER"));
        }
    } else if (temp && p.acceptWord(QStringLiteral("DROP"))) {
        // Only temp files may be dropped here; INCLUDING DATAFILES also deletes the operating
        // system file, and each file's tablespace usage is refreshed.
        bool including = false;
        if (p.acceptWord(QStringLiteral("INCLUDING"))) {
            p.expectWord(QStringLiteral("DATAFILES"));
            including = true;
        }
        p.expectEnd();
        for (const DbFile &file : files) {
            model.dropFile(file, including);
            model.refreshUsage(file.tablespace);
        }
    } else if (!temp && p.acceptWord(QStringLiteral("END"))) {
        // END BACKUP is accepted for data files and changes nothing.
        p.expectWord(QStringLiteral("BACKUP"));
        p.expectEnd();
    } else {
        raise(2231, QStringLiteral("missing or invalid option to ALTER DATABASE"));
    }
}

void alterDatabase(StatementContext &ctx, Parser &p)
{
    // The privilege is checked before any parsing, so any ALTER DATABASE without it gets
    // ORA-01031.
    requirePrivilege(ctx, {"ALTER DATABASE"});
    Model model(ctx.db());
    if (p.peekWord(QStringLiteral("DATAFILE")) || p.peekWord(QStringLiteral("TEMPFILE"))) {
        alterFiles(model, p, p.next().value == QLatin1String("TEMPFILE"));
    } else if (p.acceptWord(QStringLiteral("RENAME"))) {
        p.expectWord(QStringLiteral("FILE"));
        // RENAME FILE may name any database file, with no tablespace limit, and reports ORA-01511
        // as the outer error.
        renameFiles(model, p, QString(), 1511, QStringLiteral("error in renaming log/data files"));
    } else if (p.acceptWord(QStringLiteral("RECOVER"))) {
        recoverFiles(model, p);
    } else {
        raise(2231, QStringLiteral("missing or invalid option to ALTER DATABASE"));
    }
}

// ---- DROP ROLLBACK SEGMENT ------------------------------------------------------------------

void dropRollbackSegment(StatementContext &ctx, Parser &p)
{
    // The name is parsed and the statement ended before the privilege check.
    const QString name = p.name(2245, QStringLiteral("invalid ROLLBACK SEGMENT name"));
    p.expectEnd();
    requirePrivilege(ctx, {"DROP ROLLBACK SEGMENT"});
    Model model(ctx.db());
    // The join with demo_dba_tablespaces means a segment whose tablespace row is missing is also
    // reported as ORA-02175.
    Local::Statement row = ctx.db().prepare(QStringLiteral(
        "SELECT r.tablespace_name, r.status, t.contents FROM demo_dba_rollback_segs r "
        "JOIN demo_dba_tablespaces t ON t.tablespace_name = r.tablespace_name "
        "WHERE r.segment_name = ?"));
    row.bind(1, name);
    if (!row.step())
        raise(2175, QStringLiteral("invalid rollback segment name"));
    const QString tablespace = row.textValue(0);
    const QString status = row.textValue(1);
    const bool undoSegment = row.textValue(2) == undoKind;
    // Unless undo_management is MANUAL in any letter case, including when it is empty, the drop is
    // refused with ORA-30019.
    if (model.parameter(QStringLiteral("undo_management")).toUpper() != QLatin1String("MANUAL"))
        raise(30019, QStringLiteral("Illegal rollback Segment operation in Automatic Undo mode"));
    if (undoSegment)
        raise(30025,
              QStringLiteral("DROP segment '%1' (in undo tablespace) not allowed").arg(name));
    // An ONLINE segment, or the one named SYSTEM, is refused with ORA-01545.
    if (status == QLatin1String("ONLINE") || name == QLatin1String("SYSTEM"))
        raise(1545, QStringLiteral("rollback segment '%1' specified not available").arg(name));
    // The file numbers are gathered before the extents are deleted, since they are read from those
    // extents.
    const QStringList files =
        Security::Internal::column(ctx.db(),
                                   QStringLiteral("SELECT DISTINCT file_id FROM demo_dba_extents "
                                                  "WHERE segment_name = ? AND segment_type = "
                                                  "'ROLLBACK'"),
                                   {name});
    for (const char *table : {"demo_dba_extents", "demo_dba_segments"})
        run(model.db(),
            QStringLiteral("DELETE FROM %1 WHERE segment_name = ? AND segment_type = "
                           "'ROLLBACK'")
                .arg(QLatin1String(table)),
            {name});
    run(model.db(), QStringLiteral("DELETE FROM demo_dba_rollback_segs WHERE segment_name = ?"),
        {name});
    // The ids come back as text, so they are looked up by number; ids of files no longer found are
    // skipped. Resizing to the file's own size rebuilds its free space.
    for (const QString &id : files) {
        if (const auto file = model.findFile(false, id, true))
            model.resizeFile(*file, file->bytes); // gives the segment's blocks back
    }
    model.refreshUsage(tablespace);
}

// ---- the family -----------------------------------------------------------------------------

using Handler = void (*)(StatementContext &, Parser &);

// A statement matches an entry when its first tokens are identifiers equal to words, in order; a
// null handler marks RECOVER, handled inline below.
struct Entry
{
    QStringList words;
    Handler handler;
};

// Returns false when the SQL does not tokenize or is not one of these statements, so another
// family can take it; returns true after a handler completes, while errors a handler raises leave
// as exceptions.
bool storageStatements(StatementContext &ctx, const QString &sql)
{
    // Built once on first use; CREATE matches every CREATE statement, so the check below limits it
    // to CREATE TABLESPACE forms.
    static const QVector<Entry> entries = {
        {{QStringLiteral("CREATE")}, createTablespace},
        {{QStringLiteral("ALTER"), QStringLiteral("TABLESPACE")}, alterTablespace},
        {{QStringLiteral("DROP"), QStringLiteral("TABLESPACE")}, dropTablespace},
        {{QStringLiteral("ALTER"), QStringLiteral("DATABASE")}, alterDatabase},
        {{QStringLiteral("RECOVER")}, nullptr},
        {{QStringLiteral("DROP"), QStringLiteral("ROLLBACK"), QStringLiteral("SEGMENT")},
         dropRollbackSegment},
    };
    QVector<Token> tokens;
    // A tokenizer error is not reported here; returning false leaves the statement to the other
    // families.
    try {
        tokens = tokenize(sql);
    } catch (const OracleError &) {
        return false;
    }
    // Yields a word only for identifier tokens in range, so strings, numbers, symbols and
    // positions past the end never match.
    auto wordAt = [&](int i) {
        return i < tokens.size() && tokens[i].type == TT::Identifier ? tokens[i].value : QString();
    };
    // CREATE [BIGFILE|SMALLFILE] [PERMANENT|TEMPORARY|UNDO] TABLESPACE
    if (wordAt(0) == QLatin1String("CREATE")) {
        // Skips optional BIGFILE/SMALLFILE and then an optional kind: CREATE UNDO TABLESPACE u
        // reaches TABLESPACE at index 2, while CREATE TABLE t returns false.
        int at = 1;
        if (wordAt(at) == QLatin1String("BIGFILE") || wordAt(at) == QLatin1String("SMALLFILE"))
            ++at;
        if (wordAt(at) == QLatin1String("PERMANENT") || wordAt(at) == temporaryKind ||
            wordAt(at) == undoKind)
            ++at;
        if (wordAt(at) != QLatin1String("TABLESPACE"))
            return false;
    }
    for (const Entry &entry : entries) {
        bool match = true;
        // Every word of the entry must match, and the loop stops at the first mismatch.
        for (int i = 0; i < entry.words.size() && match; ++i)
            match = wordAt(i) == entry.words[i];
        if (!match)
            continue;
        // The tokens are moved into the parser; every path after this returns, so the loop never
        // reads them again.
        Parser p(std::move(tokens));
        p.setMaxNameLength(Security::Internal::maxNameLength(ctx.db()));
        // For RECOVER, only that word is consumed; recoverFiles then reads the optional AUTOMATIC
        // and DATAFILE.
        if (!entry.handler) {
            // RECOVER DATAFILE as the command-line tools write it.
            p.next();
            requirePrivilege(ctx, {"ALTER DATABASE"});
            Model model(ctx.db());
            recoverFiles(model, p);
            return true;
        }
        // CREATE skips only its first word because createTablespace reads the rest itself; other
        // entries skip every matched word, so DROP ROLLBACK SEGMENT leaves the segment name next.
        const int skip = entry.words.first() == QLatin1String("CREATE") ? 1 : entry.words.size();
        for (int i = 0; i < skip; ++i)
            p.next();
        // SQLite failures in the model or direct queries are turned into internal errors by
        // raiseInternal; other exceptions propagate as they are.
        try {
            entry.handler(ctx, p);
        } catch (const Local::SqliteError &error) {
            Security::Internal::raiseInternal(error);
        }
        return true;
    }
    return false;
}

} // namespace

void installStorageStatements()
{
    // Adds storageStatements to the engine's statement families so the engine can offer it SQL.
    registerStatementFamily(storageStatements);
}

} // namespace Oracle::Demo
