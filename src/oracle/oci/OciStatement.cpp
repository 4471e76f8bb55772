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
// Timestamps and intervals as text in the session formats set at logon, zone included.
constexpr int TimestampTextSize = 64;
// ROWID and UROWID as text: a logical UROWID of 4000 bytes is written in base 64.
constexpr int RowidTextSize = 8001;
// The largest buffer the define of clients before release 12.1 takes.
constexpr int MaxShortDefineSize = 32767;
// LONG and LONG RAW values arrive in pieces of this many bytes.
constexpr int LongPieceSize = 65536;
// LOBs are read in pieces of this many characters (or bytes for binary ones).
constexpr ub8 LobChunk = 8192;
// The most bytes a character of the session's character set (AL32UTF8) takes.
constexpr int MaxBytesPerChar = 4;
// Directory alias and file name of a BFILE.
constexpr int FileAliasSize = 512;
constexpr int FileNameSize = 4096;

// Types the console shows by name only: reading their values needs the client's object cache
// or a newer client, and one such column must not make the whole query fail.
QString placeholderName(ub2 describedType, const QString &typeName)
{
    switch (describedType) {
    case TYPE_NAMED:
        return typeName.isEmpty() ? QStringLiteral("OBJECT") : typeName;
    case TYPE_REF:
        return QStringLiteral("REF");
    case TYPE_CURSOR:
        return QStringLiteral("CURSOR");
    case TYPE_JSON:
        return QStringLiteral("JSON");
    case TYPE_VECTOR:
        return QStringLiteral("VECTOR");
    case TYPE_BOOLEAN:
        return QStringLiteral("BOOLEAN");
    default:
        return {};
    }
}

QString quotedLiteral(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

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
        if (locator)
            client->descriptorFree(locator, locatorType);
    }
    ColumnBuffer(const ColumnBuffer &) = delete;
    ColumnBuffer &operator=(const ColumnBuffer &) = delete;

    // A value cut short by the client: its define said so through the indicator or the
    // column's return code.
    bool truncated() const { return indicator > 0 || indicator == -2 || returnCode == 1406; }

    const ClientFunctions *client;
    Column column;
    ub2 describedType = 0;
    ub2 fetchType = SQLT_STR;
    ub1 charsetForm = SQLCS_IMPLICIT;
    OCIDefine *define = nullptr;
    bool piecewise = false; // LONG and LONG RAW: read in pieces, however long
    QString placeholder;    // a type shown by its name, without a define
    QByteArray buffer;
    QByteArray pieces; // the piecewise value read so far
    OCILobLocator *locator = nullptr;
    ub4 locatorType = OCI_DTYPE_LOB;
    sb2 indicator = OCI_IND_NOTNULL;
    ub4 returnedLength = 0;
    ub2 shortReturnedLength = 0;
    ub2 returnCode = 0;
    bool numberSeen = false;    // a NUMBER column has held a value
    bool numberAllWhole = true; // every NUMBER value so far was an integer
};

Statement::Statement(const Connection &connection, const QString &sql)
    : m_connection(connection)
{
    const ClientFunctions &c = *m_connection.client;
    const QByteArray text = sql.toUtf8();
    // The handle is ours only once the prepare succeeded: a failed one leaves nothing to release,
    // whatever the client wrote meanwhile.
    OCIStmt *prepared = nullptr;
    check(c, m_connection.error,
          c.stmtPrepare2(m_connection.service, &prepared, m_connection.error,
                         reinterpret_cast<const OraText *>(text.constData()), ub4(text.size()),
                         nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT));
    m_stmt = prepared;
    try {
        ub2 type = 0;
        check(c, m_connection.error,
              c.attrGet(m_stmt, OCI_HTYPE_STMT, &type, nullptr, OCI_ATTR_STMT_TYPE,
                        m_connection.error));
        m_isQuery = type == OCI_STMT_SELECT;
    } catch (...) {
        // No destructor runs for a half-made statement; let go of the handle here.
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
    QString typeName;
    try {
        auto text = [&](ub4 attribute) {
            OraText *value = nullptr;
            ub4 length = 0;
            check(c, err, c.attrGet(param, OCI_DTYPE_PARAM, &value, &length, attribute, err));
            return QString::fromUtf8(reinterpret_cast<const char *>(value), qsizetype(length));
        };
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
        col.column.name = text(OCI_ATTR_NAME);
        if (col.describedType == TYPE_NAMED)
            typeName = text(OCI_ATTR_TYPE_NAME);
    } catch (...) {
        c.descriptorFree(param, OCI_DTYPE_PARAM);
        throw;
    }
    c.descriptorFree(param, OCI_DTYPE_PARAM);

    col.column.type = ColumnType::Text;
    col.placeholder = placeholderName(col.describedType, typeName);
    if (!col.placeholder.isEmpty())
        return;

    // Character data comes converted to the session's character set: a column's characters
    // may each take more bytes here than in the database's own set.
    int bufferSize = (charSize > 0 ? int(charSize) : int(dataSize)) * MaxBytesPerChar + 1;
    switch (col.describedType) {
    case TYPE_NUMBER:
        col.column.type = ColumnType::Float; // becomes Integer when every value is whole
        bufferSize = NumberTextSize;
        break;
    case TYPE_BINARY_FLOAT:
    case TYPE_BINARY_DOUBLE:
        col.column.type = ColumnType::Float;
        col.fetchType = SQLT_BDOUBLE;
        bufferSize = sizeof(double);
        break;
    case TYPE_DATE:
        col.column.type = ColumnType::DateTime;
        col.fetchType = SQLT_ODT;
        bufferSize = sizeof(OCIDate);
        break;
    case TYPE_TIMESTAMP:
    case TYPE_TIMESTAMP_TZ:
    case TYPE_TIMESTAMP_LTZ:
        col.column.type = ColumnType::DateTime;
        bufferSize = TimestampTextSize;
        break;
    case TYPE_INTERVAL_YM:
    case TYPE_INTERVAL_DS:
        bufferSize = TimestampTextSize;
        break;
    case TYPE_ROWID:
    case TYPE_ROWID_DESC:
    case TYPE_UROWID:
        bufferSize = RowidTextSize;
        break;
    case TYPE_RAW:
        col.column.type = ColumnType::Raw;
        bufferSize = 2 * int(dataSize) + 1; // the server writes RAW as hexadecimal text
        break;
    case TYPE_LONG:
    case TYPE_LONG_RAW:
        col.column.type = col.describedType == TYPE_LONG ? ColumnType::Text : ColumnType::Raw;
        col.fetchType = col.describedType == TYPE_LONG ? SQLT_LNG : SQLT_LBI;
        col.piecewise = true;
        bufferSize = LongPieceSize;
        break;
    case TYPE_CLOB:
        col.fetchType = SQLT_CLOB;
        break;
    case TYPE_BLOB:
        col.column.type = ColumnType::Raw;
        col.fetchType = SQLT_BLOB;
        break;
    case TYPE_BFILE:
        col.fetchType = SQLT_BFILE;
        break;
    case TYPE_VARCHAR2:
    case TYPE_CHAR:
        break;
    default:
        bufferSize = std::max(bufferSize, 64); // a type of a newer server, read as text
        break;
    }

    void *value = nullptr;
    ub8 valueSize = 0;
    switch (col.fetchType) {
    case SQLT_CLOB:
    case SQLT_BLOB:
    case SQLT_BFILE:
        col.locatorType = col.fetchType == SQLT_BFILE ? OCI_DTYPE_FILE : OCI_DTYPE_LOB;
        check(c, err,
              c.descriptorAlloc(m_connection.env, reinterpret_cast<void **>(&col.locator),
                                col.locatorType, 0, nullptr));
        value = &col.locator;
        valueSize = sizeof(void *);
        break;
    default:
        if (!c.defineByPos2 && !col.piecewise)
            bufferSize = std::min(bufferSize, MaxShortDefineSize);
        col.buffer.resize(bufferSize);
        // A piecewise define gets its buffer piece by piece, during the fetch.
        value = col.piecewise ? nullptr : col.buffer.data();
        valueSize = col.piecewise ? ub8(SB4MAXVAL) : ub8(col.buffer.size());
        break;
    }
    const ub4 mode = col.piecewise ? OCI_DYNAMIC_FETCH : OCI_DEFAULT;
    if (c.defineByPos2) {
        check(c, err,
              c.defineByPos2(m_stmt, &col.define, err, ub4(position), value, valueSize,
                             col.fetchType, &col.indicator, &col.returnedLength, &col.returnCode,
                             mode));
    } else {
        check(c, err,
              c.defineByPos(m_stmt, &col.define, err, ub4(position), value, sb4(valueSize),
                            col.fetchType, &col.indicator, &col.shortReturnedLength,
                            &col.returnCode, mode));
    }
    // National character data is converted from the national character set only when the
    // define says it holds that form.
    if (col.charsetForm == SQLCS_NCHAR) {
        ub1 form = SQLCS_NCHAR;
        check(c, err,
              c.attrSet(col.define, OCI_HTYPE_DEFINE, &form, 0, OCI_ATTR_CHARSET_FORM, err));
    }
}

sword Statement::fetchRow(std::deque<ColumnBuffer> &columns)
{
    const ClientFunctions &c = *m_connection.client;
    OCIError *err = m_connection.error;
    for (ColumnBuffer &col : columns) {
        col.pieces.clear();
        col.returnCode = 0;
    }
    sword status = c.stmtFetch2(m_stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
    // A piecewise column asks for a buffer for each of its pieces; each fetch call fills the
    // buffer handed over before it.
    while (status == OCI_NEED_DATA) {
        void *handle = nullptr;
        ub4 handleType = 0;
        ub1 inOut = 0;
        ub4 iteration = 0;
        ub4 index = 0;
        ub1 piece = OCI_FIRST_PIECE;
        check(c, err,
              c.stmtGetPieceInfo(m_stmt, err, &handle, &handleType, &inOut, &iteration, &index,
                                 &piece));
        const auto receiving = std::find_if(columns.begin(), columns.end(), [&](const auto &col) {
            return col.piecewise && static_cast<void *>(col.define) == handle;
        });
        if (receiving == columns.end()) {
            throw OracleError(-1, QStringLiteral("Клиент Oracle запросил часть значения столбца, "
                                                 "который не читается по частям."));
        }
        ColumnBuffer &col = *receiving;
        if (piece == OCI_FIRST_PIECE)
            col.pieces.clear();
        col.returnedLength = ub4(col.buffer.size());
        check(c, err,
              c.stmtSetPieceInfo(handle, OCI_HTYPE_DEFINE, err, col.buffer.data(),
                                 &col.returnedLength, piece, &col.indicator, &col.returnCode));
        status = c.stmtFetch2(m_stmt, err, 1, OCI_FETCH_NEXT, 0, OCI_DEFAULT);
        if (status == OCI_NEED_DATA || status == OCI_SUCCESS || status == OCI_SUCCESS_WITH_INFO) {
            col.pieces.append(col.buffer.constData(),
                              qsizetype(std::min<ub4>(col.returnedLength, col.buffer.size())));
        }
    }
    return status;
}

QByteArray Statement::readLob(ColumnBuffer &col)
{
    const ClientFunctions &c = *m_connection.client;
    OCIError *err = m_connection.error;
    const bool characters = col.describedType == TYPE_CLOB;

    ub8 length = 0; // characters of a CLOB, bytes of a BLOB
    check(c, err, c.lobGetLength2(m_connection.service, err, col.locator, &length));
    // Text is asked for in the session's character set and in the column's own form.
    const ub2 charset = characters ? AL32UTF8_ID : 0;
    const ub1 form = characters && col.charsetForm == SQLCS_NCHAR ? SQLCS_NCHAR : SQLCS_IMPLICIT;
    QByteArray content;
    QByteArray piece(int(LobChunk) * (characters ? MaxBytesPerChar : 1), '\0');
    for (ub8 offset = 1; offset <= length;) {
        const ub8 wanted = std::min(LobChunk, length - offset + 1);
        ub8 bytes = characters ? 0 : wanted;
        ub8 chars = characters ? wanted : 0;
        check(c, err,
              c.lobRead2(m_connection.service, err, col.locator, &bytes, &chars, offset,
                         piece.data(), ub8(piece.size()), OCI_ONE_PIECE, nullptr, nullptr, charset,
                         form));
        const ub8 advanced = characters ? chars : bytes;
        if (advanced == 0)
            break;
        content.append(piece.constData(), qsizetype(bytes));
        offset += advanced;
    }
    return content;
}

QString Statement::fileName(ColumnBuffer &col)
{
    const ClientFunctions &c = *m_connection.client;
    QByteArray alias(FileAliasSize, '\0');
    QByteArray name(FileNameSize, '\0');
    ub2 aliasLength = ub2(alias.size());
    ub2 nameLength = ub2(name.size());
    check(c, m_connection.error,
          c.lobFileGetName(m_connection.env, m_connection.error, col.locator,
                           reinterpret_cast<OraText *>(alias.data()), &aliasLength,
                           reinterpret_cast<OraText *>(name.data()), &nameLength));
    alias.truncate(std::min<int>(aliasLength, alias.size()));
    name.truncate(std::min<int>(nameLength, name.size()));
    return QStringLiteral("BFILENAME(%1, %2)")
        .arg(quotedLiteral(QString::fromUtf8(alias)), quotedLiteral(QString::fromUtf8(name)));
}

QVariant Statement::columnValue(ColumnBuffer &col)
{
    if (!col.placeholder.isEmpty())
        return QStringLiteral("(%1)").arg(col.placeholder);
    if (col.indicator == OCI_IND_NULL)
        return {};
    switch (col.fetchType) {
    case SQLT_CLOB:
        return QString::fromUtf8(readLob(col));
    case SQLT_BLOB:
        return QString::fromLatin1(readLob(col).toHex().toUpper());
    case SQLT_BFILE:
        return fileName(col);
    case SQLT_LNG:
        return QString::fromUtf8(col.pieces);
    case SQLT_LBI:
        return QString::fromLatin1(col.pieces.toHex().toUpper());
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
    // A text define: NUL-terminated.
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
        const sword status = fetchRow(columns);
        if (status == OCI_NO_DATA)
            break;
        check(c, err, status);
        // A value the client had to cut is never passed on as if it were whole.
        for (const ColumnBuffer &col : columns) {
            if (col.placeholder.isEmpty() && col.truncated()) {
                throw OracleError::make(1406, QStringLiteral("fetched column value was truncated "
                                                             "(%1)")
                                                  .arg(col.column.name));
            }
        }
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
