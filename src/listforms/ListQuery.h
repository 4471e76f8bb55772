#pragma once

#include "FieldType.h"

#include "oracle/Session.h"

#include <functional>

namespace Local {
class SqliteDb;
}

namespace ListForms {

// Whatever a grid is filled from: runs and returns the whole result. Server errors arrive as
// Oracle::OracleError.
class VSTQuerySource
{
public:
    virtual ~VSTQuerySource() = default;
    virtual Oracle::ResultSet open() = 0;
    // The statement, as the operation log shows it when it fails.
    virtual QString text() const { return QString(); }
};

struct TQueryParam
{
    QString Name; // as written after the colon in the text: "1", "d1", "F2"
    TFieldType DataType = ftUnknown;
    QVariant Value; // invalid is NULL
};

// The query of a list: a text and its named parameters, run on an Oracle session, or on a local
// database (the lists of connection profiles read the configuration database). The filter
// rewrites the text and its F-parameters; the list form sets the opener's values.
class ListQuery : public VSTQuerySource
{
public:
    explicit ListQuery(Oracle::Session *session = nullptr) : m_session(session) {}

    Oracle::Session *session() const { return m_session; }
    void setSession(Oracle::Session *session) { m_session = session; }
    // A local database, once set, is where the query runs instead of the session. Its errors
    // arrive as Oracle::OracleError with code 0 and SQLite's message, like a server's.
    Local::SqliteDb *localDb() const { return m_localDb; }
    void setLocalDb(Local::SqliteDb *db) { m_localDb = db; }

    const QString &sql() const { return m_sql; }
    void setSql(const QString &sql) { m_sql = sql; }

    const QVector<TQueryParam> &params() const { return m_params; }
    // Exact name match; nullptr when there is none.
    TQueryParam *findParam(const QString &name);
    // Replaces the parameter of the same name, if any, so a name is never bound twice.
    TQueryParam &addParam(const QString &name, TFieldType type, const QVariant &value = {});
    void removeParams(const std::function<bool(const TQueryParam &)> &which);
    void clearParams() { m_params.clear(); }

    // The parameters as binds by name, each value converted to its parameter's type.
    Oracle::BindList binds() const;
    Oracle::ResultSet open() override;
    QString text() const override { return m_sql; }

private:
    Oracle::ResultSet openLocal();

    Oracle::Session *m_session;
    Local::SqliteDb *m_localDb = nullptr;
    QString m_sql;
    QVector<TQueryParam> m_params;
};

// A value as it is bound for a parameter of the type: text that reads as a number becomes that
// number for the number types (anything else goes as typed and the server judges it), dates
// become date-times, NULL stays NULL.
QVariant BindValueOf(TFieldType type, const QVariant &value);

// The names of the text's bind parameters in order of first appearance, outside quotes and
// comments, each once.
QStringList SqlBindNames(const QString &sql);

} // namespace ListForms
