#pragma once

#include "ClientLibrary.h"

#include "../Session.h"

#include <deque>
#include <memory>
#include <vector>

namespace Oracle::Oci {

// What a statement needs of its connection.
struct Connection
{
    const ClientFunctions *client = nullptr;
    Api::OCIEnv *env = nullptr;
    Api::OCISvcCtx *service = nullptr;
    Api::OCIError *error = nullptr;
};

// One prepared statement with its binds; released when it goes.
class Statement
{
public:
    Statement(const Connection &connection, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool isQuery() const { return m_isQuery; }

    // Binds by position in list order, or by name where a value has one.
    void bind(const BindList &binds);
    // A query is only opened (rows come with fetchAll); anything else runs once and is committed
    // when it succeeds, as the console expects of every statement it sends.
    // A statement that is not a query is committed with its execution when commitOnSuccess.
    void execute(bool commitOnSuccess);
    // A number bind after execute: PL/SQL writes its OUT values back into the bind buffers.
    // Other binds keep the value they went in with.
    QVariant boundNumber(int index, const QVariant &given) const;
    // Describes the open query's columns and reads all of its rows.
    ResultSet fetchAll();

private:
    struct BindBuffer;
    struct ColumnBuffer;

    BindBuffer &bindBuffer(const QVariant &value);
    void defineColumn(int position, ColumnBuffer &column);
    Api::sword fetchRow(std::deque<ColumnBuffer> &columns);
    QVariant columnValue(ColumnBuffer &column);
    QByteArray readLob(ColumnBuffer &column);
    QString fileName(ColumnBuffer &column);

    Connection m_connection;
    Api::OCIStmt *m_stmt = nullptr;
    bool m_isQuery = false;
    std::deque<BindBuffer> m_binds; // stable addresses: the client reads them at execute time
};

// Text of a NUMBER as the server writes it ("-12", ".5", "1.0E+40") as an integer when it is
// whole and fits, else as a double. The decimal mark may be a point or a comma.
QVariant numberFromText(const QByteArray &text);

// A date-time written in the session's timestamp format ("2024-03-05 14:07:09.123456", with a
// zone after it for zoned types), the zone ignored. Invalid when the text has another form.
QDateTime dateTimeFromText(const QByteArray &text);

} // namespace Oracle::Oci
