#include "SqliteDb.h"

#include <QDateTime>

#include <sqlite3.h>

#include <cstring>

namespace Local {

namespace {

QString errorText(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

SqliteError errorOf(sqlite3 *db)
{
    return SqliteError(errorText(db), db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
}

// The Russian administrator reads what went wrong first; SQLite's words follow for the details.
QString russianSentence(int code)
{
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Локальная база данных занята другой программой");
    case SQLITE_READONLY:
        return QStringLiteral("Локальная база данных доступна только для чтения");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Нет доступа к локальной базе данных");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Не удалось открыть файл локальной базы данных");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("Файл локальной базы данных повреждён или не является базой данных");
    case SQLITE_FULL:
        return QStringLiteral("Недостаточно места для записи локальной базы данных");
    case SQLITE_IOERR:
        return QStringLiteral("Ошибка чтения или записи файла локальной базы данных");
    case SQLITE_NOMEM:
        return QStringLiteral("Недостаточно памяти для работы с локальной базой данных");
    default:
        return QStringLiteral("Ошибка локальной базы данных");
    }
}

} // namespace

SqliteError::SqliteError(const QString &message, int code)
    : std::runtime_error((russianSentence(code) + QStringLiteral(": ") + message).toStdString())
    , m_message(message)
    , m_code(code)
{}

SqliteDb::~SqliteDb()
{
    close();
}

SqliteDb::SqliteDb(SqliteDb &&other) noexcept : m_db(other.m_db)
{
    other.m_db = nullptr;
}

SqliteDb &SqliteDb::operator=(SqliteDb &&other) noexcept
{
    if (this != &other) {
        close();
        m_db = other.m_db;
        other.m_db = nullptr;
    }
    return *this;
}

void SqliteDb::open(const QString &path, Mode mode)
{
    close();
    int flags = SQLITE_OPEN_READONLY;
    if (mode == Mode::ReadWrite)
        flags = SQLITE_OPEN_READWRITE;
    else if (mode == Mode::ReadWriteCreate)
        flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX;
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const SqliteError error = errorOf(db);
        sqlite3_close(db);
        throw error;
    }
    m_db = db;
    sqlite3_busy_timeout(m_db, 2000);
}

void SqliteDb::openImage(const QByteArray &image, bool readOnly)
{
    close();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        const SqliteError error = errorOf(db);
        sqlite3_close(db);
        throw error;
    }
    const auto size = static_cast<sqlite3_int64>(image.size());
    auto *buffer = static_cast<unsigned char *>(sqlite3_malloc64(size ? size : 1));
    if (size)
        std::memcpy(buffer, image.constData(), static_cast<size_t>(size));
    unsigned flags = SQLITE_DESERIALIZE_FREEONCLOSE;
    if (readOnly)
        flags |= SQLITE_DESERIALIZE_READONLY;
    else
        flags |= SQLITE_DESERIALIZE_RESIZEABLE;
    const int rc = sqlite3_deserialize(db, "main", buffer, size, size, flags);
    if (rc != SQLITE_OK) {
        const SqliteError error = errorOf(db);
        sqlite3_close(db);
        throw error;
    }
    m_db = db;
    // A damaged or still encrypted image only shows when it is read.
    try {
        prepare(QStringLiteral("SELECT count(*) FROM sqlite_master")).step();
    } catch (...) {
        close();
        throw;
    }
}

void SqliteDb::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteDb::exec(const QString &sql)
{
    if (!m_db)
        throw SqliteError(QStringLiteral("database is not open"));
    char *message = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = message ? QString::fromUtf8(message) : errorText(m_db);
        sqlite3_free(message);
        throw SqliteError(text, sqlite3_extended_errcode(m_db));
    }
}

Statement SqliteDb::prepare(const QString &sql)
{
    if (!m_db)
        throw SqliteError(QStringLiteral("database is not open"));
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), static_cast<int>(text.size()), &stmt, nullptr)
        != SQLITE_OK)
        throw errorOf(m_db);
    return Statement(m_db, stmt);
}

QByteArray SqliteDb::serialize() const
{
    sqlite3_int64 size = 0;
    unsigned char *data = sqlite3_serialize(m_db, "main", &size, 0);
    if (!data)
        throw SqliteError(QStringLiteral("cannot serialize database"));
    QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    sqlite3_free(data);
    return bytes;
}

qint64 SqliteDb::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Transaction::Transaction(SqliteDb &db) : m_db(db)
{
    m_db.exec(QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (m_open) {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const SqliteError &) {
            // SQLite has already rolled back after the error that brought us here.
        }
    }
}

void Transaction::commit()
{
    m_db.exec(QStringLiteral("COMMIT"));
    m_open = false;
}

Statement::~Statement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement &&other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt)
{
    other.m_stmt = nullptr;
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw errorOf(m_db);
}

Statement &Statement::bind(int index, const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        check(sqlite3_bind_null(m_stmt, index));
        return *this;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        check(sqlite3_bind_int64(m_stmt, index, value.toLongLong()));
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        check(sqlite3_bind_double(m_stmt, index, value.toDouble()));
        break;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        check(sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                  static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT));
        break;
    }
    case QMetaType::QDateTime:
        check(sqlite3_bind_text(m_stmt, index,
                                value.toDateTime().toString(Qt::ISODate).toUtf8().constData(), -1,
                                SQLITE_TRANSIENT));
        break;
    default: {
        const QByteArray text = value.toString().toUtf8();
        check(sqlite3_bind_text64(m_stmt, index, text.constData(),
                                  static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
        break;
    }
    }
    return *this;
}

Statement &Statement::bind(const QString &name, const QVariant &value)
{
    const int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    if (index == 0)
        throw SqliteError(QStringLiteral("no parameter %1").arg(name));
    return bind(index, value);
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw errorOf(m_db);
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int index) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, index));
}

QString Statement::columnDeclType(int index) const
{
    const char *type = sqlite3_column_decltype(m_stmt, index);
    return type ? QString::fromUtf8(type) : QString();
}

QVariant Statement::value(int index) const
{
    switch (sqlite3_column_type(m_stmt, index)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_stmt, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, index));
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, index));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, index)));
    }
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(textValue(index));
    }
}

bool Statement::isNull(int index) const
{
    return sqlite3_column_type(m_stmt, index) == SQLITE_NULL;
}

qint64 Statement::intValue(int index) const
{
    return sqlite3_column_int64(m_stmt, index);
}

double Statement::doubleValue(int index) const
{
    return sqlite3_column_double(m_stmt, index);
}

QString Statement::textValue(int index) const
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, index));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, index)) : QString();
}

} // namespace Local
