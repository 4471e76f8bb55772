#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace Local {

// An error of a local database. what() and text() are what the console shows: a Russian
// sentence by the result code, then SQLite's own English text; message() is that text alone.
class SqliteError : public std::runtime_error
{
public:
    explicit SqliteError(const QString &message, int code = 0);
    QString message() const { return m_message; }
    // SQLite's extended result code; 0 for an error of the wrapper itself.
    int code() const { return m_code; }
    QString text() const { return QString::fromUtf8(what()); }

private:
    QString m_message;
    int m_code;
};

class Statement;

// One SQLite connection, closed when the object goes. A connection is used by one thread at a
// time, so it is opened without SQLite's own per-connection lock, which every column read of a
// big result would otherwise take and release.
class SqliteDb
{
public:
    enum class Mode { ReadOnly, ReadWrite, ReadWriteCreate };

    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb &) = delete;
    SqliteDb &operator=(const SqliteDb &) = delete;
    SqliteDb(SqliteDb &&other) noexcept;
    SqliteDb &operator=(SqliteDb &&other) noexcept;

    void open(const QString &path, Mode mode = Mode::ReadWrite);
    // Opens an in-memory database holding a copy of a whole database file's bytes.
    void openImage(const QByteArray &image, bool readOnly = true);
    void close();
    bool isOpen() const { return m_db != nullptr; }
    sqlite3 *handle() const { return m_db; }

    // Runs one or more statements without results.
    void exec(const QString &sql);
    Statement prepare(const QString &sql);
    // The database's bytes, as a file of it would hold them.
    QByteArray serialize() const;
    qint64 lastInsertRowId() const;

private:
    sqlite3 *m_db = nullptr;
};

// Begins a transaction; rolls it back when it goes before commit() was called.
class Transaction
{
public:
    explicit Transaction(SqliteDb &db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    void commit();

private:
    SqliteDb &m_db;
    bool m_open = true;
};

// A prepared statement. Binds are 1-based by position or by name (":name").
class Statement
{
public:
    Statement(sqlite3 *db, sqlite3_stmt *stmt) : m_db(db), m_stmt(stmt) {}
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    Statement(Statement &&other) noexcept;

    Statement &bind(int index, const QVariant &value);
    Statement &bind(const QString &name, const QVariant &value);
    // Steps once: true while a row is there.
    bool step();
    void reset();

    int columnCount() const;
    QString columnName(int index) const;
    QString columnDeclType(int index) const;
    QVariant value(int index) const; // NULL as an invalid QVariant
    bool isNull(int index) const;
    qint64 intValue(int index) const;
    double doubleValue(int index) const;
    QString textValue(int index) const;
    sqlite3_stmt *handle() const { return m_stmt; }

private:
    void check(int rc) const;
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt;
};

} // namespace Local
