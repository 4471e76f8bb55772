#include "OciStatement.h"

#include "OciErrors.h"

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>

namespace Oracle::Oci {

using namespace Api;

namespace {

// Rows the client brings over per round trip while we fetch one at a time.
constexpr ub4 PrefetchRows = 500;
// NUMBER as text is at most this long.
constexpr int NumberTextSize = 172;
// Timestamps as text in the session format set at logon, zone included.
constexpr int TimestampTextSize = 64;
// The largest text buffer a single-row define reports the length of.
constexpr int MaxTextSize = 65535;
// LOBs are read in pieces of this many characters (or bytes for binary ones).
constexpr ub8 LobChunk = 8192;
// The most bytes a character of the session's character set takes.
constexpr int MaxBytesPerChar = 4;

} // namespace

struct Statement::BindBuffer
{
    QByteArray bytes;
    qint64 integer = 0;
    double real = 0;
    OCIDate date{};
    sb2 indicator = OCI_IND_NOTNULL;
    void *data = nullptr;
    sb4 size = 0;
    ub2 type = SQLT_CHR;
};

struct Statement::ColumnBuffer
{
    explicit ColumnBuffer(const ClientFunctions *client)
        : client(client)
    {}
    ~ColumnBuffer()
    {
        if (lob)
            client->descriptorFree(lob, OCI_DTYPE_LOB);
    }
    ColumnBuffer(const ColumnBuffer &) = delete;
    ColumnBuffer &operator=(const ColumnBuffer &) = delete;

    const ClientFunctions *client;
    Column column;
    ub2 describedType = 0;
    ub2 fetchType = SQLT_STR;
    ub1 charsetForm = SQLCS_IMPLICIT;
    QByteArray buffer;
    OCILobLocator *lob = nullptr;
    sb2 indicator = OCI_IND_NOTNULL;
    ub2 returnedLength = 0;
    ub2 returnCode = 0;
    bool numberSeen = false;    // a NUMBER column has held a value
    bool numberAllWhole = true; // every NUMBER value so far was an integer
};

Statement::Statement(const Connection &connection, const QString &sql)
    : m_connection(connection)
{
    const ClientFunctions &c = *m_connection.client;
    const QByteArray text = sql.toUtf8();
    try {
        check(c, m_connection.error,
              c.stmtPrepare2(m_connection.service, &m_stmt, m_connection.error,
                             reinterpret_cast<const OraText *>(text.constData()), ub4(text.size()),
                             nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT));
        ub2 type = 0;
        check(c, m_connection.error,
              c.attrGet(m_stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                        m_connection.error));
        m_isQuery = type == OCI_STMT_SELECT;
    } catch (...) {
        // No destructor runs for a half-made statement; let go of the handle here.
        if (m_stmt)
            c.stmtRelease(m_stmt, m_connection.error, nullptr, 0, OCI_DEFAULT);
        throw;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        m_connection.client->stmtRelease(m_stmt, m_connection.error, nullptr, 0, OCI_DEFAULT);
}

Statement::BindBuffer &Statement::bindBuffer(const QVariant &value)
{
    BindBuffer &b = m_binds.emplace_back();
    const auto setText = [&b](const QByteArray &bytes) {
        // The server takes an empty text for NULL; say so, with a buffer of one byte rather
        // than none, since a bind of zero length is not a valid one.
        b.indicator = bytes.isEmpty() ? OCI_IND_NULL : OCI_IND_NOTNULL;
        b.bytes = bytes.isEmpty() ? QByteArray(1, '\0') : bytes;
        b.type = SQLT_CHR;
        b.data = b.bytes.data();
        b.size = sb4(b.bytes.size());
    };
    if (!value.isValid() || value.isNull()) {
        setText(QByteArray());
        return b;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        b.integer = value.toLongLong();
        b.type = SQLT_INT;
        b.data = &b.integer;
        b.size = sizeof b.integer;
        break;
    case QMetaType::ULongLong:
        if (value.toULongLong() <= qulonglong(std::numeric_limits<qint64>::max())) {
            b.integer = value.toLongLong();
            b.type = SQLT_INT;
            b.data = &b.integer;
            b.size = sizeof b.integer;
        } else {
            setText(value.toString().toUtf8());
        }
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.real = value.toDouble();
        b.type = SQLT_FLT;
        b.data = &b.real;
        b.size = sizeof b.real;
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime dt = value.typeId() == QMetaType::QDate
                                 ? QDateTime(value.toDate(), QTime(0, 0))
                                 : value.toDateTime();
        b.date.year = sb2(dt.date().year());
        b.date.month = ub1(dt.date().month());
        b.date.day = ub1(dt.date().day());
        b.date.hour = ub1(dt.time().hour());
        b.date.minute = ub1(dt.time().minute());
        b.date.second = ub1(dt.time().second());
        b.type = SQLT_ODT;
        b.data = &b.date;
        b.size = sizeof b.date;
        break;
    }
    case QMetaType::QByteArray:
        b.bytes = value.toByteArray();
        if (b.bytes.isEmpty()) {
            b.indicator = OCI_IND_NULL;
            b.bytes = QByteArray(1, '\0');
        }
        b.type = SQLT_BIN;
        b.data = b.bytes.data();
        b.size = sb4(b.bytes.size());
        break;
    default:
        setText(value.toString().toUtf8());
        break;
    }
    return b;
}

void Statement::bind(const BindList &binds)
{
    const ClientFunctions &c = *m_connection.client;
    ub4 position = 0;
    for (const BindValue &bindValue : binds) {
        BindBuffer &b = bindBuffer(bindValue.value);
        OCIBind *handle = nullptr;
        sword status;
        if (bindValue.name.isEmpty()) {
            status = c.bindByPos(m_stmt, &handle, m_connection.error, ++position, b.data, b.size,
                                 b.type, &b.indicator, nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        } else {
            const QByteArray placeholder = ':' + bindValue.name.toUtf8();
            status = c.bindByName(m_stmt, &handle, m_connection.error,
                                  reinterpret_cast<const OraText *>(placeholder.constData()),
                                  sb4(placeholder.size()), b.data, b.size, b.type, &b.indicator,
                                  nullptr, nullptr, 0, nullptr, OCI_DEFAULT);
        }
        check(c, m_connection.error, status);
    }
}

QVariant Statement::boundNumber(int index, const QVariant &given) const
{
    if (index < 0 || index >= int(m_binds.size()) || m_binds[index].type != SQLT_INT)
        return given;
    const BindBuffer &b = m_binds[index];
    return b.indicator == OCI_IND_NULL ? QVariant() : QVariant(qlonglong(b.integer));
}

void Statement::execute(bool commitOnSuccess)
{
    const ClientFunctions &c = *m_connection.client;
    if (m_isQuery) {
        ub4 prefetch = PrefetchRows;
        check(c, m_connection.error,
              c.attrSet(m_stmt, OCI_HTYPE_STMT, &prefetch, 0, OCI_ATTR_PREFETCH_ROWS,
                        m_connection.error));
    }
    check(c, m_connection.error,
          c.stmtExecute(m_connection.service, m_stmt, m_connection.error, m_isQuery ? 0 : 1, 0,
                        nullptr, nullptr,
                        m_isQuery || !commitOnSuccess ? OCI_DEFAULT : OCI_COMMIT_ON_SUCCESS));
}

void Statement::defineColumn(int position, ColumnBuffer &col)
{
    const ClientFunctions &c = *m_connection.client;
    OCIError *err = m_connection.error;

    void *param = nullptr;
    check(c, err, c.paramGet(m_stmt, OCI_HTYPE_STMT, err, &param, ub4(position)));
    ub2 dataSize = 0;
    ub2 charSize = 0;
    OraText *name = nullptr;
    ub4 nameLength = 0;
    try {
        check(c, err,
              c.attrGet(param, OCI_DTYPE_PARAM, &col.describedType, nullptr, OCI_ATTR_DATA_TYPE,
                        err));
        check(c, err,
              c.attrGet(param, OCI_DTYPE_PARAM, &dataSize, nullptr, OCI_ATTR_DATA_SIZE, err));
        check(c, err,
              c.attrGet(param, OCI_DTYPE_PARAM, &charSize, nullptr, OCI_ATTR_CHAR_SIZE, err));
        check(c, err,
              c.attrGet(param, OCI_DTYPE_PARAM, &col.charsetForm, nullptr, OCI_ATTR_CHARSET_FORM,
                        err));
        check(c, err, c.attrGet(param, OCI_DTYPE_PARAM, &name, &nameLength, OCI_ATTR_NAME, err));
        col.column.name =
            QString::fromUtf8(reinterpret_cast<const char *>(name), qsizetype(nameLength));
    } catch (...) {
        c.descriptorFree(param, OCI_DTYPE_PARAM);
        throw;
    }
    c.descriptorFree(param, OCI_DTYPE_PARAM);

    int textSize = std::max({int(dataSize), int(charSize) * MaxBytesPerChar, 64});
    switch (col.describedType) {
    case TYPE_NUMBER:
        col.column.type = ColumnType::Float; // becomes Integer when every value is whole
        col.fetchType = SQLT_STR;
        textSize = NumberTextSize;
        break;
    case TYPE_BINARY_FLOAT:
    case TYPE_BINARY_DOUBLE:
        col.column.type = ColumnType::Float;
        col.fetchType = SQLT_BDOUBLE;
        break;
    case TYPE_DATE:
        col.column.type = ColumnType::DateTime;
        col.fetchType = SQLT_ODT;
        break;
    case TYPE_TIMESTAMP:
    case TYPE_TIMESTAMP_TZ:
    case TYPE_TIMESTAMP_LTZ:
        col.column.type = ColumnType::DateTime;
        col.fetchType = SQLT_STR;
        textSize = TimestampTextSize;
        break;
    case TYPE_RAW:
        col.column.type = ColumnType::Raw;
        col.fetchType = SQLT_STR; // the server writes RAW as hexadecimal text
        textSize = 2 * int(dataSize) + 1;
        break;
    case TYPE_LONG_RAW:
        col.column.type = ColumnType::Raw;
        col.fetchType = SQLT_STR;
        textSize = MaxTextSize;
        break;
    case TYPE_LONG:
        col.column.type = ColumnType::Text;
        col.fetchType = SQLT_STR;
        textSize = MaxTextSize;
        break;
    case TYPE_CLOB:
        col.column.type = ColumnType::Text;
        col.fetchType = SQLT_CLOB;
        break;
    case TYPE_BLOB:
        col.column.type = ColumnType::Raw;
        col.fetchType = SQLT_BLOB;
        break;
    default:
        col.column.type = ColumnType::Text;
        col.fetchType = SQLT_STR;
        textSize += 1;
        break;
    }

    void *value = nullptr;
    sb4 valueSize = 0;
    switch (col.fetchType) {
    case SQLT_CLOB:
    case SQLT_BLOB:
        check(c, err,
              c.descriptorAlloc(m_connection.env, reinterpret_cast<void **>(&col.lob),
                                OCI_DTYPE_LOB, 0, nullptr));
        value = &col.lob;
        valueSize = sizeof(void *);
        break;
    case SQLT_BDOUBLE:
        col.buffer.resize(sizeof(double));
        value = col.buffer.data();
        valueSize = sizeof(double);
        break;
    case SQLT_ODT:
        col.buffer.resize(sizeof(OCIDate));
        value = col.buffer.data();
        valueSize = sizeof(OCIDate);
        break;
    default:
        col.buffer.resize(std::min(textSize, MaxTextSize));
        value = col.buffer.data();
        valueSize = sb4(col.buffer.size());
        break;
    }
    OCIDefine *define = nullptr;
    check(c, err,
          c.defineByPos(m_stmt, &define, err, ub4(position), value, valueSize, col.fetchType,
                        &col.indicator, &col.returnedLength, &col.returnCode, OCI_DEFAULT));
}

QByteArray Statement::readLob(ColumnBuffer &col)
{
    const ClientFunctions &c = *m_connection.client;
    OCIError *err = m_connection.error;
    const bool characters = col.fetchType == SQLT_CLOB;

    ub8 length = 0; // characters of a CLOB, bytes of a BLOB
    check(c, err, c.lobGetLength2(m_connection.service, err, col.lob, &length));
    // Binary content has no character set form of its own; text keeps the column's.
    const ub1 form = characters && col.charsetForm == SQLCS_NCHAR ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    QByteArray content;
    QByteArray piece(int(LobChunk) * (characters ? MaxBytesPerChar : 1), '\0');
    for (ub8 offset = 1; offset <= length;) {
        const ub8 wanted = std::min(LobChunk, length - offset + 1);
        ub8 bytes = characters ? 0 : wanted;
        ub8 chars = characters ? wanted : 0;
        check(c, err,
              c.lobRead2(m_connection.service, err, col.lob, &bytes, &chars, offset, piece.data(),
                         ub8(piece.size()), OCI_ONE_PIECE, nullptr, nullptr, 0, form));
        const ub8 advanced = characters ? chars : bytes;
        if (advanced == 0)
            break;
        content.append(piece.constData(), qsizetype(bytes));
        offset += advanced;
    }
    return content;
}

QVariant Statement::columnValue(ColumnBuffer &col)
{
    if (col.indicator == OCI_IND_NULL)
        return {};
    switch (col.fetchType) {
    case SQLT_CLOB:
        return QString::fromUtf8(readLob(col));
    case SQLT_BLOB:
        return QString::fromLatin1(readLob(col).toHex().toUpper());
    case SQLT_BDOUBLE: {
        double value = 0;
        std::memcpy(&value, col.buffer.constData(), sizeof value);
        return value;
    }
    case SQLT_ODT: {
        OCIDate d{};
        std::memcpy(&d, col.buffer.constData(), sizeof d);
        return serverDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second));
    }
    default:
        break;
    }
    // A text define: NUL-terminated, cut short when the value did not fit.
    const QByteArray text(col.buffer.constData(),
                          qsizetype(qstrnlen(col.buffer.constData(), col.buffer.size())));
    switch (col.describedType) {
    case TYPE_NUMBER: {
        const QVariant number = numberFromText(text);
        col.numberSeen = true;
        if (number.typeId() != QMetaType::LongLong)
            col.numberAllWhole = false;
        return number;
    }
    case TYPE_TIMESTAMP:
    case TYPE_TIMESTAMP_TZ:
    case TYPE_TIMESTAMP_LTZ: {
        const QDateTime dt = dateTimeFromText(text);
        if (dt.isValid())
            return dt;
        return QString::fromUtf8(text);
    }
    case TYPE_RAW:
    case TYPE_LONG_RAW:
        return QString::fromLatin1(text).toUpper();
    default:
        return QString::fromUtf8(text);
    }
}

ResultSet Statement::fetchAll()
{
    const ClientFunctions &c = *m_connection.client;
    OCIError *err = m_connection.error;
    ResultSet result;
    if (!m_isQuery)
        return result;

    ub4 columnCount = 0;
    check(c, err,
          c.attrGet(m_stmt, OCI_HTYPE_STMT, &columnCount, nullptr, OCI_ATTR_PARAM_COUNT, err));
    std::deque<ColumnBuffer> columns;
    for (ub4 i = 0; i < columnCount; ++i)
        defineColumn(int(i) + 1, columns.emplace_back(&c));

    for (;;) {
        const sword status = c.stmtFetch2(m_stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        if (status == OCI_NO_DATA)
            break;
        check(c, err, status);
        QVector<QVariant> row;
        row.reserve(int(columnCount));
        for (ColumnBuffer &col : columns)
            row.append(columnValue(col));
        result.rows.append(std::move(row));
    }

    for (const ColumnBuffer &col : columns) {
        Column column = col.column;
        if (col.describedType == TYPE_NUMBER && col.numberSeen && col.numberAllWhole)
            column.type = ColumnType::Integer;
        result.columns.append(column);
    }
    return result;
}

QVariant numberFromText(const QByteArray &text)
{
    QByteArray number = text.trimmed();
    // The decimal mark follows the session's territory; the server writes no group marks here.
    for (char &ch : number) {
        if (!std::isdigit(static_cast<unsigned char>(ch)) && ch != '-' && ch != '+' && ch != 'E' &&
            ch != 'e')
            ch = '.';
    }
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (whole.match(QString::fromLatin1(number)).hasMatch()) {
        bool ok = false;
        const qlonglong value = number.toLongLong(&ok);
        if (ok)
            return value;
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    return ok ? QVariant(value) : QVariant(QString::fromLatin1(text));
}

QDateTime dateTimeFromText(const QByteArray &text)
{
    static const QRegularExpression form(QStringLiteral(
        "^\\s*(-?\\d{1,4})-(\\d{1,2})-(\\d{1,2})[ T](\\d{1,2}):(\\d{2}):(\\d{2})(?:[.,](\\d+))?"));
    const QRegularExpressionMatch m = form.match(QString::fromLatin1(text));
    if (!m.hasMatch())
        return {};
    const int msec = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), msec);
    if (!date.isValid() || !time.isValid())
        return {};
    return serverDateTime(date, time);
}

} // namespace Oracle::Oci
