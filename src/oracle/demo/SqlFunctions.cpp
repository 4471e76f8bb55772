#include "SqlFunctions.h"

#include "Engine.h"
#include "OracleErrors.h"
#include "OracleFormat.h"
#include "SessionContext.h"
#include "local/SqliteDb.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Oracle::Demo {

namespace {

using Args = sqlite3_value **;

SessionContext *contextOf(sqlite3_context *ctx)
{
    return static_cast<SessionContext *>(sqlite3_user_data(ctx));
}

bool isNull(sqlite3_value *v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool anyNull(int argc, Args argv)
{
    for (int i = 0; i < argc; ++i) {
        if (isNull(argv[i]))
            return true;
    }
    return false;
}

// Oracle's empty text is NULL.
void resultText(sqlite3_context *ctx, const QString &text)
{
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    sqlite3_result_text(ctx, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context *ctx, double value)
{
    if (std::isnan(value)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (std::floor(value) == value && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(value));
    else
        sqlite3_result_double(ctx, value);
}

void resultError(sqlite3_context *ctx, const OracleError &error)
{
    const QByteArray text = error.text().toUtf8();
    sqlite3_result_error(ctx, text.constData(), static_cast<int>(text.size()));
}

QString textOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return Format::canonicalNumber(sqlite3_value_double(v));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    }
}

double numberOf(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return Format::parseNumber(textOf(v));
    }
}

qint64 integerOf(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    return static_cast<qint64>(std::trunc(numberOf(v)));
}

// A date argument: a Julian day number, or text an instance file may hold ("2024-01-31 10:00").
double julianOf(sqlite3_value *v, SessionContext *session)
{
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    const QString text = textOf(v).trimmed();
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (parsed.isValid())
        return toJulian(parsed);
    const QString format = session ? session->nlsDateFormat : QStringLiteral("DD-MON-RR");
    return toJulian(Format::parseDate(text, format));
}

QDateTime dateOf(sqlite3_value *v, SessionContext *session)
{
    return fromJulian(julianOf(v, session), true);
}

void resultDate(sqlite3_context *ctx, const QDateTime &value)
{
    sqlite3_result_double(ctx, toJulian(value));
}

// Runs a function body, turning an OracleError into the statement's error.
template <typename Body> void guarded(sqlite3_context *ctx, Body body)
{
    try {
        body();
    } catch (const OracleError &error) {
        resultError(ctx, error);
    }
}

#define ORA_FUNCTION(name) void name(sqlite3_context *ctx, int argc, Args argv)

// ---- session ---------------------------------------------------------------------------------

ORA_FUNCTION(sessionSid)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (SessionContext *session = contextOf(ctx))
        sqlite3_result_int64(ctx, session->sid);
    else
        sqlite3_result_null(ctx);
}

ORA_FUNCTION(sessionUser)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (SessionContext *session = contextOf(ctx))
        resultText(ctx, session->userName);
    else
        sqlite3_result_null(ctx);
}

ORA_FUNCTION(oraUid)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    if (SessionContext *session = contextOf(ctx))
        sqlite3_result_int64(ctx, session->userId);
    else
        sqlite3_result_null(ctx);
}

ORA_FUNCTION(sysdate)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    SessionContext *session = contextOf(ctx);
    sqlite3_result_double(ctx, session && session->statementTime > 0 ? session->statementTime
                                                                     : nowJulian());
}

ORA_FUNCTION(systimestamp)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    sqlite3_result_double(ctx, toJulian(QDateTime::currentDateTime()));
}

ORA_FUNCTION(raise)
{
    const int code = argc > 0 ? static_cast<int>(integerOf(argv[0])) : 600;
    resultError(ctx, argc > 1 ? OracleError::make(code, textOf(argv[1])) : oraError(code));
}

QString userenvValue(SessionContext *s, const QString &parameter)
{
    const QString p = parameter.toUpper();
    if (!s)
        return QString();
    if (p == QLatin1String("SESSIONID"))
        return QString::number(s->audsid);
    if (p == QLatin1String("SID"))
        return QString::number(s->sid);
    if (p == QLatin1String("TERMINAL"))
        return s->terminal;
    if (p == QLatin1String("LANGUAGE"))
        return QStringLiteral("AMERICAN_AMERICA.AL32UTF8");
    if (p == QLatin1String("LANG"))
        return QStringLiteral("US");
    if (p == QLatin1String("ISDBA"))
        return s->sysdba ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (p == QLatin1String("CLIENT_INFO"))
        return s->clientInfo;
    if (p == QLatin1String("INSTANCE") || p == QLatin1String("INSTANCE_NUMBER"))
        return QStringLiteral("1");
    if (p == QLatin1String("ENTRYID"))
        return QStringLiteral("0");
    if (p == QLatin1String("SESSION_USER") || p == QLatin1String("CURRENT_USER"))
        return s->userName;
    if (p == QLatin1String("SESSION_USERID") || p == QLatin1String("CURRENT_USERID"))
        return QString::number(s->userId);
    if (p == QLatin1String("CURRENT_SCHEMA"))
        return s->currentSchema;
    if (p == QLatin1String("OS_USER"))
        return s->osUser;
    if (p == QLatin1String("HOST"))
        return s->machine;
    if (p == QLatin1String("SERVER_HOST"))
        return s->hostName;
    if (p == QLatin1String("IP_ADDRESS"))
        return QStringLiteral("127.0.0.1");
    if (p == QLatin1String("MODULE"))
        return s->module;
    if (p == QLatin1String("ACTION"))
        return s->action;
    if (p == QLatin1String("CLIENT_IDENTIFIER"))
        return s->clientIdentifier;
    if (p == QLatin1String("DB_NAME"))
        return s->databaseName;
    if (p == QLatin1String("DB_UNIQUE_NAME"))
        return s->databaseName;
    if (p == QLatin1String("INSTANCE_NAME"))
        return s->instanceName;
    if (p == QLatin1String("SERVICE_NAME"))
        return s->serviceName;
    if (p == QLatin1String("DB_DOMAIN"))
        return QString();
    if (p == QLatin1String("NLS_DATE_FORMAT"))
        return s->nlsDateFormat;
    if (p == QLatin1String("NLS_TERRITORY"))
        return QStringLiteral("AMERICA");
    if (p == QLatin1String("NLS_DATE_LANGUAGE"))
        return QStringLiteral("AMERICAN");
    if (p == QLatin1String("AUTHENTICATION_METHOD"))
        return QStringLiteral("PASSWORD");
    if (p == QLatin1String("AUTHENTICATED_IDENTITY"))
        return s->logonUserName;
    if (p == QLatin1String("IDENTIFICATION_TYPE"))
        return QStringLiteral("LOCAL");
    if (p == QLatin1String("PROXY_USER") || p == QLatin1String("ENTERPRISE_IDENTITY"))
        return QString();
    if (p == QLatin1String("CON_NAME"))
        return s->databaseName;
    if (p == QLatin1String("CON_ID"))
        return QStringLiteral("0");
    throw oraError(2003, {parameter.toUpper()});
}

ORA_FUNCTION(userenv)
{
    Q_UNUSED(argc);
    guarded(ctx, [&] {
        const QString parameter = textOf(argv[0]);
        const QString value = userenvValue(contextOf(ctx), parameter);
        if (parameter.compare(QLatin1String("SESSIONID"), Qt::CaseInsensitive) == 0 ||
            parameter.compare(QLatin1String("INSTANCE"), Qt::CaseInsensitive) == 0 ||
            parameter.compare(QLatin1String("ENTRYID"), Qt::CaseInsensitive) == 0)
            resultNumber(ctx, value.toDouble());
        else
            resultText(ctx, value);
    });
}

ORA_FUNCTION(sysContext)
{
    guarded(ctx, [&] {
        if (textOf(argv[0]).compare(QLatin1String("USERENV"), Qt::CaseInsensitive) != 0) {
            sqlite3_result_null(ctx);
            return;
        }
        QString value = userenvValue(contextOf(ctx), textOf(argv[1]));
        if (argc > 2 && !isNull(argv[2]))
            value = value.left(static_cast<int>(integerOf(argv[2])));
        resultText(ctx, value);
    });
}

ORA_FUNCTION(packageCall)
{
    guarded(ctx, [&] {
        SessionContext *session = contextOf(ctx);
        if (!session || !session->engine)
            throw oraError(904, {textOf(argv[0])});
        const PackageRoutine *routine = findRoutine(textOf(argv[0]), session->release);
        if (!routine || !routine->function)
            throw oraError(904, {textOf(argv[0])});
        QVariantList args;
        for (int i = 1; i < argc; ++i) {
            switch (sqlite3_value_type(argv[i])) {
            case SQLITE_NULL:
                args << QVariant();
                break;
            case SQLITE_INTEGER:
                args << QVariant(static_cast<qlonglong>(sqlite3_value_int64(argv[i])));
                break;
            case SQLITE_FLOAT:
                args << QVariant(sqlite3_value_double(argv[i]));
                break;
            default:
                args << QVariant(textOf(argv[i]));
                break;
            }
        }
        const QVariant value = routine->function(*session->engine, args);
        if (!value.isValid() || value.isNull())
            sqlite3_result_null(ctx);
        else if (value.typeId() == QMetaType::QDateTime)
            resultDate(ctx, value.toDateTime());
        else if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong ||
                 value.typeId() == QMetaType::Int)
            resultNumber(ctx, value.toDouble());
        else
            resultText(ctx, value.toString());
    });
}

// ---- numbers ---------------------------------------------------------------------------------

template <typename Op> void numeric1(sqlite3_context *ctx, int argc, Args argv, Op op)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { resultNumber(ctx, op(numberOf(argv[0]))); });
}

ORA_FUNCTION(oraDiv)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const double divisor = numberOf(argv[1]);
        if (divisor == 0)
            throw oraError(1476);
        resultNumber(ctx, numberOf(argv[0]) / divisor);
    });
}

ORA_FUNCTION(oraDateDiff)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const double seconds = std::round(
            (julianOf(argv[0], contextOf(ctx)) - julianOf(argv[1], contextOf(ctx))) * 86400.0);
        resultNumber(ctx, seconds / 86400.0);
    });
}

ORA_FUNCTION(oraMod)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const double a = numberOf(argv[0]);
        const double b = numberOf(argv[1]);
        resultNumber(ctx, b == 0 ? a : a - b * std::trunc(a / b));
    });
}

ORA_FUNCTION(oraRemainder)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const double a = numberOf(argv[0]);
        const double b = numberOf(argv[1]);
        if (b == 0)
            throw oraError(1476);
        resultNumber(ctx, a - b * std::nearbyint(a / b));
    });
}

ORA_FUNCTION(oraPower)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { resultNumber(ctx, std::pow(numberOf(argv[0]), numberOf(argv[1]))); });
}

ORA_FUNCTION(oraLog)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const double base = numberOf(argv[0]);
        const double x = numberOf(argv[1]);
        if (base <= 0 || base == 1 || x <= 0)
            throw oraError(1428, {textOf(argv[x <= 0 ? 1 : 0])});
        resultNumber(ctx, std::log(x) / std::log(base));
    });
}

// Oracle rounds half away from zero, on decimal digits rather than binary fractions.
double roundTo(double value, int places, bool truncate)
{
    const double scale = std::pow(10.0, places);
    double scaled = value * scale;
    // Undo binary representation error before deciding (2.675 is 2.67499999...).
    const double nudged = std::round(scaled * 1e9) / 1e9;
    if (std::fabs(nudged - scaled) < 1e-7)
        scaled = nudged;
    const double result =
        truncate ? std::trunc(scaled)
                 : (scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5));
    return result / scale;
}

ORA_FUNCTION(oraRound)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int places = argc > 1 ? static_cast<int>(integerOf(argv[1])) : 0;
        resultNumber(ctx, roundTo(numberOf(argv[0]), places, false));
    });
}

ORA_FUNCTION(oraTrunc)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int places = argc > 1 ? static_cast<int>(integerOf(argv[1])) : 0;
        resultNumber(ctx, roundTo(numberOf(argv[0]), places, true));
    });
}

ORA_FUNCTION(oraBitand)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] { sqlite3_result_int64(ctx, integerOf(argv[0]) & integerOf(argv[1])); });
}

ORA_FUNCTION(oraToNumber)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && (argc < 2 || isNull(argv[1]))) {
            resultNumber(ctx, numberOf(argv[0]));
            return;
        }
        resultNumber(ctx,
                     Format::parseNumber(textOf(argv[0]), argc > 1 ? textOf(argv[1]) : QString()));
    });
}

ORA_FUNCTION(oraNumToDsInterval)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const double n = numberOf(argv[0]);
        const QString unit = textOf(argv[1]).trimmed().toUpper();
        double days = n;
        if (unit == QLatin1String("HOUR"))
            days = n / 24;
        else if (unit == QLatin1String("MINUTE"))
            days = n / 1440;
        else if (unit == QLatin1String("SECOND"))
            days = n / 86400;
        else if (unit != QLatin1String("DAY"))
            throw oraError(1760);
        sqlite3_result_double(ctx, days);
    });
}

// GREATEST and LEAST compare as the first argument's type and give NULL when any is NULL.
void extreme(sqlite3_context *ctx, int argc, Args argv, bool greatest)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            int best = 0;
            double bestValue = numberOf(argv[0]);
            for (int i = 1; i < argc; ++i) {
                const double value = numberOf(argv[i]);
                if (greatest ? value > bestValue : value < bestValue) {
                    best = i;
                    bestValue = value;
                }
            }
            if (sqlite3_value_type(argv[best]) == SQLITE_TEXT)
                resultNumber(ctx, bestValue);
            else
                sqlite3_result_value(ctx, argv[best]);
            return;
        }
        QString bestValue = textOf(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const QString value = textOf(argv[i]);
            if (greatest ? value > bestValue : value < bestValue)
                bestValue = value;
        }
        resultText(ctx, bestValue);
    });
}

ORA_FUNCTION(oraGreatest)
{
    extreme(ctx, argc, argv, true);
}

ORA_FUNCTION(oraLeast)
{
    extreme(ctx, argc, argv, false);
}

// ---- text ------------------------------------------------------------------------------------

ORA_FUNCTION(oraConcat)
{
    QString text;
    for (int i = 0; i < argc; ++i)
        text += textOf(argv[i]);
    resultText(ctx, text);
}

ORA_FUNCTION(oraToChar)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const int type = sqlite3_value_type(argv[0]);
        const QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
        if (type == SQLITE_TEXT && format.isEmpty()) {
            resultText(ctx, textOf(argv[0]));
            return;
        }
        if (!format.isEmpty() && Format::isDateFormat(format)) {
            resultText(ctx, Format::formatDate(dateOf(argv[0], contextOf(ctx)), format));
            return;
        }
        resultText(ctx, Format::formatNumber(numberOf(argv[0]), format));
    });
}

ORA_FUNCTION(oraToCharNumber)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
        resultText(ctx, Format::formatNumber(numberOf(argv[0]), format));
    });
}

ORA_FUNCTION(oraToCharDate)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        SessionContext *session = contextOf(ctx);
        QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
        if (format.isEmpty())
            format = session ? session->nlsDateFormat : QStringLiteral("DD-MON-RR");
        resultText(ctx, Format::formatDate(dateOf(argv[0], session), format));
    });
}

ORA_FUNCTION(oraToDate)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        SessionContext *session = contextOf(ctx);
        const int type = sqlite3_value_type(argv[0]);
        if (type == SQLITE_FLOAT) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        QString format = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
        if (format.isEmpty())
            format = session ? session->nlsDateFormat : QStringLiteral("DD-MON-RR");
        resultDate(ctx, Format::parseDate(textOf(argv[0]), format));
    });
}

ORA_FUNCTION(oraUpper)
{
    Q_UNUSED(argc);
    resultText(ctx, textOf(argv[0]).toUpper());
}

ORA_FUNCTION(oraLower)
{
    Q_UNUSED(argc);
    resultText(ctx, textOf(argv[0]).toLower());
}

ORA_FUNCTION(oraInitcap)
{
    Q_UNUSED(argc);
    QString text = textOf(argv[0]).toLower();
    bool startOfWord = true;
    for (QChar &c : text) {
        if (startOfWord && c.isLetter())
            c = c.toUpper();
        startOfWord = !c.isLetterOrNumber();
    }
    resultText(ctx, text);
}

ORA_FUNCTION(oraLength)
{
    Q_UNUSED(argc);
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textOf(argv[0]);
    if (text.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, text.size());
}

ORA_FUNCTION(oraSubstr)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QString text = textOf(argv[0]);
        qint64 start = integerOf(argv[1]);
        if (start == 0)
            start = 1;
        if (start < 0)
            start = text.size() + start + 1;
        if (start < 1 || start > text.size()) {
            sqlite3_result_null(ctx);
            return;
        }
        qint64 length = text.size() - start + 1;
        if (argc > 2) {
            length = integerOf(argv[2]);
            if (length < 1) {
                sqlite3_result_null(ctx);
                return;
            }
        }
        resultText(ctx, text.mid(static_cast<int>(start - 1),
                                 static_cast<int>(qMin<qint64>(length, text.size()))));
    });
}

ORA_FUNCTION(oraInstr)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QString text = textOf(argv[0]);
        const QString sub = textOf(argv[1]);
        const qint64 position = argc > 2 ? integerOf(argv[2]) : 1;
        const qint64 occurrence = argc > 3 ? integerOf(argv[3]) : 1;
        if (occurrence < 1)
            throw oraError(1428, {QString::number(occurrence)});
        if (position == 0 || sub.isEmpty()) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        qint64 found = 0;
        int count = 0;
        if (position > 0) {
            int from = static_cast<int>(position - 1);
            while (from <= text.size()) {
                const int at = text.indexOf(sub, from);
                if (at < 0)
                    break;
                if (++count == occurrence) {
                    found = at + 1;
                    break;
                }
                from = at + 1;
            }
        } else {
            // A negative start searches backwards from that many characters from the end.
            int from = static_cast<int>(text.size() + position);
            while (from >= 0) {
                const int at = text.lastIndexOf(sub, from);
                if (at < 0)
                    break;
                if (++count == occurrence) {
                    found = at + 1;
                    break;
                }
                from = at - 1;
            }
        }
        sqlite3_result_int64(ctx, found);
    });
}

void pad(sqlite3_context *ctx, int argc, Args argv, bool left)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QString text = textOf(argv[0]);
        const qint64 width = integerOf(argv[1]);
        const QString filler = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
        if (width < 1 || filler.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        if (text.size() >= width) {
            resultText(ctx, text.left(static_cast<int>(width)));
            return;
        }
        QString padding;
        while (padding.size() < width - text.size())
            padding += filler;
        padding.truncate(static_cast<int>(width - text.size()));
        resultText(ctx, left ? padding + text : text + padding);
    });
}

ORA_FUNCTION(oraLpad)
{
    pad(ctx, argc, argv, true);
}

ORA_FUNCTION(oraRpad)
{
    pad(ctx, argc, argv, false);
}

ORA_FUNCTION(oraReplace)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    QString text = textOf(argv[0]);
    const QString from = textOf(argv[1]);
    const QString to = argc > 2 ? textOf(argv[2]) : QString();
    if (!from.isEmpty())
        text.replace(from, to);
    resultText(ctx, text);
}

ORA_FUNCTION(oraTranslate)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = textOf(argv[0]);
    const QString from = textOf(argv[1]);
    const QString to = textOf(argv[2]);
    QString result;
    for (const QChar c : text) {
        const int at = from.indexOf(c);
        if (at < 0)
            result += c;
        else if (at < to.size())
            result += to[at];
    }
    resultText(ctx, result);
}

QString trimmed(const QString &text, const QString &set, bool leading, bool trailing)
{
    int start = 0;
    int end = text.size();
    if (leading) {
        while (start < end && set.contains(text[start]))
            ++start;
    }
    if (trailing) {
        while (end > start && set.contains(text[end - 1]))
            --end;
    }
    return text.mid(start, end - start);
}

ORA_FUNCTION(oraLtrim)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, trimmed(textOf(argv[0]), argc > 1 ? textOf(argv[1]) : QStringLiteral(" "), true,
                            false));
}

ORA_FUNCTION(oraRtrim)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, trimmed(textOf(argv[0]), argc > 1 ? textOf(argv[1]) : QStringLiteral(" "),
                            false, true));
}

ORA_FUNCTION(oraTrim)
{
    Q_UNUSED(argc);
    if (isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QString mode = textOf(argv[0]);
        const QString set = textOf(argv[1]);
        if (set.size() != 1)
            throw oraError(30001);
        resultText(ctx, trimmed(textOf(argv[2]), set, mode != QLatin1String("TRAILING"),
                                mode != QLatin1String("LEADING")));
    });
}

ORA_FUNCTION(oraChr)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const qint64 code = integerOf(argv[0]);
        resultText(ctx, code < 0 || code > 0x10FFFF ? QString()
                                                    : QString(QChar(static_cast<char16_t>(code))));
    });
}

ORA_FUNCTION(oraAscii)
{
    Q_UNUSED(argc);
    const QString text = textOf(argv[0]);
    if (text.isEmpty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, text[0].unicode());
}

ORA_FUNCTION(oraRawToHex)
{
    Q_UNUSED(argc);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const QByteArray bytes(static_cast<const char *>(sqlite3_value_blob(argv[0])),
                               sqlite3_value_bytes(argv[0]));
        resultText(ctx, QString::fromLatin1(bytes.toHex().toUpper()));
        return;
    }
    guarded(ctx, [&] {
        const QString text = textOf(argv[0]).toUpper();
        static const QRegularExpression hex(QStringLiteral("^[0-9A-F]*$"));
        if (!hex.match(text).hasMatch())
            throw oraError(1465);
        resultText(ctx, text);
    });
}

ORA_FUNCTION(oraSysGuid)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    resultText(ctx, QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper()));
}

ORA_FUNCTION(oraIdentity)
{
    Q_UNUSED(argc);
    sqlite3_result_value(ctx, argv[0]);
}

ORA_FUNCTION(oraNull)
{
    Q_UNUSED(argc);
    Q_UNUSED(argv);
    sqlite3_result_null(ctx);
}

// ---- regular expressions ---------------------------------------------------------------------

QRegularExpression regexOf(sqlite3_value *pattern, const QString &flags)
{
    QRegularExpression::PatternOptions options = QRegularExpression::NoPatternOption;
    for (const QChar f : flags) {
        if (f == QLatin1Char('i'))
            options |= QRegularExpression::CaseInsensitiveOption;
        else if (f == QLatin1Char('c'))
            options &= ~QRegularExpression::CaseInsensitiveOption;
        else if (f == QLatin1Char('n'))
            options |= QRegularExpression::DotMatchesEverythingOption;
        else if (f == QLatin1Char('m'))
            options |= QRegularExpression::MultilineOption;
        else if (f == QLatin1Char('x'))
            options |= QRegularExpression::ExtendedPatternSyntaxOption;
    }
    QRegularExpression re(textOf(pattern), options);
    if (!re.isValid())
        throw oraError(12726);
    return re;
}

ORA_FUNCTION(oraRegexpLike)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QRegularExpression re = regexOf(argv[1], argc > 2 ? textOf(argv[2]) : QString());
        sqlite3_result_int(ctx, re.match(textOf(argv[0])).hasMatch() ? 1 : 0);
    });
}

ORA_FUNCTION(oraRegexpReplace)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        if (isNull(argv[0]))
            sqlite3_result_null(ctx);
        else
            sqlite3_result_value(ctx, argv[0]);
        return;
    }
    guarded(ctx, [&] {
        const QRegularExpression re = regexOf(argv[1], argc > 5 ? textOf(argv[5]) : QString());
        QString replacement = argc > 2 ? textOf(argv[2]) : QString();
        replacement.replace(QRegularExpression(QStringLiteral("\\\\(\\d)")),
                            QStringLiteral("\\\\1"));
        const QString text = textOf(argv[0]);
        const int position = argc > 3 ? static_cast<int>(integerOf(argv[3])) : 1;
        const qint64 occurrence = argc > 4 ? integerOf(argv[4]) : 0;
        QString result = text.left(position - 1);
        QString rest = text.mid(position - 1);
        int count = 0;
        int last = 0;
        auto it = re.globalMatch(rest);
        while (it.hasNext()) {
            const auto m = it.next();
            ++count;
            if (occurrence != 0 && count != occurrence)
                continue;
            result += rest.mid(last, m.capturedStart() - last);
            QString piece = argc > 2 ? textOf(argv[2]) : QString();
            for (int g = 9; g >= 0; --g)
                piece.replace(QLatin1Char('\\') + QString::number(g), m.captured(g));
            result += piece;
            last = m.capturedEnd();
            if (occurrence != 0)
                break;
        }
        result += rest.mid(last);
        resultText(ctx, result);
    });
}

ORA_FUNCTION(oraRegexpSubstr)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QRegularExpression re = regexOf(argv[1], argc > 4 ? textOf(argv[4]) : QString());
        const int position = argc > 2 ? static_cast<int>(integerOf(argv[2])) : 1;
        const qint64 occurrence = argc > 3 ? integerOf(argv[3]) : 1;
        auto it = re.globalMatch(textOf(argv[0]), position - 1);
        qint64 count = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            if (++count == occurrence) {
                resultText(ctx, m.captured(0));
                return;
            }
        }
        sqlite3_result_null(ctx);
    });
}

ORA_FUNCTION(oraRegexpInstr)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QRegularExpression re = regexOf(argv[1], QString());
        const int position = argc > 2 ? static_cast<int>(integerOf(argv[2])) : 1;
        const qint64 occurrence = argc > 3 ? integerOf(argv[3]) : 1;
        const bool after = argc > 4 && integerOf(argv[4]) == 1;
        auto it = re.globalMatch(textOf(argv[0]), position - 1);
        qint64 count = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            if (++count == occurrence) {
                sqlite3_result_int64(ctx, (after ? m.capturedEnd() : m.capturedStart()) + 1);
                return;
            }
        }
        sqlite3_result_int64(ctx, 0);
    });
}

ORA_FUNCTION(oraRegexpCount)
{
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QRegularExpression re = regexOf(argv[1], argc > 3 ? textOf(argv[3]) : QString());
        const int position = argc > 2 ? static_cast<int>(integerOf(argv[2])) : 1;
        auto it = re.globalMatch(textOf(argv[0]), position - 1);
        qint64 count = 0;
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        sqlite3_result_int64(ctx, count);
    });
}

// ---- dates -----------------------------------------------------------------------------------

QDateTime truncateDate(const QDateTime &value, const QString &formatIn, bool round)
{
    const QString format = formatIn.trimmed().toUpper();
    const QDate d = value.date();
    const QTime t = value.time();
    auto at = [](const QDate &date) { return serverDateTime(date, QTime(0, 0)); };
    if (format.isEmpty() || format == QLatin1String("DD") || format == QLatin1String("DDD") ||
        format == QLatin1String("J")) {
        if (round && t.hour() >= 12)
            return at(d.addDays(1));
        return at(d);
    }
    if (format == QLatin1String("MM") || format == QLatin1String("MON") ||
        format == QLatin1String("MONTH") || format == QLatin1String("RM")) {
        if (round && d.day() >= 16)
            return at(QDate(d.year(), d.month(), 1).addMonths(1));
        return at(QDate(d.year(), d.month(), 1));
    }
    if (format == QLatin1String("YYYY") || format == QLatin1String("YYY") ||
        format == QLatin1String("YY") || format == QLatin1String("Y") ||
        format == QLatin1String("YEAR") || format == QLatin1String("SYYYY") ||
        format == QLatin1String("SYEAR") || format == QLatin1String("RRRR") ||
        format == QLatin1String("RR")) {
        if (round && d.month() >= 7)
            return at(QDate(d.year() + 1, 1, 1));
        return at(QDate(d.year(), 1, 1));
    }
    if (format == QLatin1String("Q")) {
        const int first = (d.month() - 1) / 3 * 3 + 1;
        QDate start(d.year(), first, 1);
        if (round && (d.month() - first) * 31 + d.day() >= 47) // past the middle of the quarter
            start = start.addMonths(3);
        return at(start);
    }
    if (format == QLatin1String("HH") || format == QLatin1String("HH12") ||
        format == QLatin1String("HH24")) {
        QDateTime result(d, QTime(t.hour(), 0));
        if (round && t.minute() >= 30)
            result = result.addSecs(3600);
        return result;
    }
    if (format == QLatin1String("MI")) {
        QDateTime result(d, QTime(t.hour(), t.minute()));
        if (round && t.second() >= 30)
            result = result.addSecs(60);
        return result;
    }
    if (format == QLatin1String("IW"))
        return at(d.addDays(1 - d.dayOfWeek()));
    if (format == QLatin1String("DAY") || format == QLatin1String("DY") ||
        format == QLatin1String("D"))
        return at(d.addDays(-(d.dayOfWeek() % 7))); // weeks start on Sunday in AMERICA
    if (format == QLatin1String("WW")) {
        const QDate first(d.year(), 1, 1);
        return at(first.addDays((d.dayOfYear() - 1) / 7 * 7));
    }
    if (format == QLatin1String("CC") || format == QLatin1String("SCC"))
        return at(QDate((d.year() - 1) / 100 * 100 + 1, 1, 1));
    throw oraError(1898);
}

ORA_FUNCTION(oraTruncDate)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        resultDate(ctx, truncateDate(dateOf(argv[0], contextOf(ctx)),
                                     argc > 1 ? textOf(argv[1]) : QString(), false));
    });
}

ORA_FUNCTION(oraRoundDate)
{
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        resultDate(ctx, truncateDate(dateOf(argv[0], contextOf(ctx)),
                                     argc > 1 ? textOf(argv[1]) : QString(), true));
    });
}

ORA_FUNCTION(oraAddMonths)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QDateTime value = dateOf(argv[0], contextOf(ctx));
        const int months = static_cast<int>(integerOf(argv[1]));
        const QDate d = value.date();
        QDate result = QDate(d.year(), d.month(), 1).addMonths(months);
        // The last day of a month maps to the last day of the target month.
        const int day =
            d.day() == d.daysInMonth() ? result.daysInMonth() : qMin(d.day(), result.daysInMonth());
        result.setDate(result.year(), result.month(), day);
        resultDate(ctx, serverDateTime(result, value.time()));
    });
}

ORA_FUNCTION(oraMonthsBetween)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QDateTime a = dateOf(argv[0], contextOf(ctx));
        const QDateTime b = dateOf(argv[1], contextOf(ctx));
        const QDate da = a.date();
        const QDate db = b.date();
        const int months = (da.year() - db.year()) * 12 + da.month() - db.month();
        const bool bothLast = da.day() == da.daysInMonth() && db.day() == db.daysInMonth();
        if (da.day() == db.day() || bothLast) {
            resultNumber(ctx, months);
            return;
        }
        const double seconds =
            (a.time().msecsSinceStartOfDay() - b.time().msecsSinceStartOfDay()) / 1000.0;
        resultNumber(ctx, months + (da.day() - db.day() + seconds / 86400.0) / 31.0);
    });
}

ORA_FUNCTION(oraLastDay)
{
    Q_UNUSED(argc);
    if (isNull(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QDateTime value = dateOf(argv[0], contextOf(ctx));
        const QDate d = value.date();
        resultDate(ctx, serverDateTime(QDate(d.year(), d.month(), d.daysInMonth()), value.time()));
    });
}

ORA_FUNCTION(oraNextDay)
{
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QDateTime value = dateOf(argv[0], contextOf(ctx));
        const QString name = textOf(argv[1]).trimmed().toUpper();
        static const char *const days[] = {"MONDAY", "TUESDAY",  "WEDNESDAY", "THURSDAY",
                                           "FRIDAY", "SATURDAY", "SUNDAY"};
        int target = 0;
        for (int i = 0; i < 7; ++i) {
            const QString day = QString::fromLatin1(days[i]);
            if (name.size() >= 3 && day.startsWith(name))
                target = i + 1;
        }
        if (target == 0)
            throw oraError(1846);
        int ahead = target - value.date().dayOfWeek();
        if (ahead <= 0)
            ahead += 7;
        resultDate(ctx, value.addDays(ahead));
    });
}

ORA_FUNCTION(oraExtract)
{
    Q_UNUSED(argc);
    if (isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    guarded(ctx, [&] {
        const QString field = textOf(argv[0]).toUpper();
        const QDateTime value = dateOf(argv[1], contextOf(ctx));
        if (field == QLatin1String("YEAR"))
            resultNumber(ctx, value.date().year());
        else if (field == QLatin1String("MONTH"))
            resultNumber(ctx, value.date().month());
        else if (field == QLatin1String("DAY"))
            resultNumber(ctx, value.date().day());
        else if (field == QLatin1String("HOUR"))
            resultNumber(ctx, value.time().hour());
        else if (field == QLatin1String("MINUTE"))
            resultNumber(ctx, value.time().minute());
        else if (field == QLatin1String("SECOND"))
            resultNumber(ctx, value.time().second() + value.time().msec() / 1000.0);
        else
            throw oraError(907);
    });
}

// ---- aggregates ------------------------------------------------------------------------------

std::vector<double> *collected(sqlite3_context *ctx, bool create)
{
    auto *slot = static_cast<std::vector<double> **>(
        sqlite3_aggregate_context(ctx, create ? sizeof(std::vector<double> *) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new std::vector<double>();
    return *slot;
}

void collectStep(sqlite3_context *ctx, int, Args argv)
{
    if (isNull(argv[0]))
        return;
    guarded(ctx, [&] { collected(ctx, true)->push_back(numberOf(argv[0])); });
}

template <typename Reduce> void collectFinal(sqlite3_context *ctx, Reduce reduce)
{
    std::vector<double> *values = collected(ctx, false);
    if (!values || values->empty()) {
        sqlite3_result_null(ctx);
    } else {
        const double result = reduce(*values);
        resultNumber(ctx, result);
    }
    delete values;
}

double variance(const std::vector<double> &v, bool sample)
{
    if (sample && v.size() < 2)
        return 0;
    double mean = 0;
    for (double x : v)
        mean += x;
    mean /= static_cast<double>(v.size());
    double sum = 0;
    for (double x : v)
        sum += (x - mean) * (x - mean);
    return sum / static_cast<double>(sample ? v.size() - 1 : v.size());
}

void varSampFinal(sqlite3_context *ctx)
{
    collectFinal(ctx, [](const std::vector<double> &v) { return variance(v, true); });
}

void varPopFinal(sqlite3_context *ctx)
{
    collectFinal(ctx, [](const std::vector<double> &v) { return variance(v, false); });
}

void stddevSampFinal(sqlite3_context *ctx)
{
    collectFinal(ctx, [](const std::vector<double> &v) { return std::sqrt(variance(v, true)); });
}

void stddevPopFinal(sqlite3_context *ctx)
{
    collectFinal(ctx, [](const std::vector<double> &v) { return std::sqrt(variance(v, false)); });
}

void medianFinal(sqlite3_context *ctx)
{
    collectFinal(ctx, [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const size_t mid = v.size() / 2;
        return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
    });
}

} // namespace

double toJulian(const QDateTime &dateTime)
{
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    return static_cast<double>(date.toJulianDay()) - 0.5 +
           (time.isValid() ? time.msecsSinceStartOfDay() : 0) / 86400000.0;
}

QDateTime fromJulian(double julian, bool keepMilliseconds)
{
    double dayStart = std::floor(julian + 0.5);
    qint64 msecs = std::llround((julian + 0.5 - dayStart) * 86400000.0);
    if (!keepMilliseconds)
        msecs = (msecs + 500) / 1000 * 1000;
    if (msecs >= 86400000) {
        msecs -= 86400000;
        dayStart += 1;
    }
    const QDate date = QDate::fromJulianDay(static_cast<qint64>(dayStart));
    return serverDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs)));
}

double nowJulian()
{
    QDateTime now = QDateTime::currentDateTime();
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    return toJulian(now);
}

void registerSqlFunctions(Local::SqliteDb &db, SessionContext *context)
{
    sqlite3 *handle = db.handle();
    struct Scalar
    {
        const char *name;
        int argc;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
        bool deterministic;
    };
    static const Scalar scalars[] = {
        {"ora_session_sid", 0, sessionSid, false},
        {"ora_session_user", 0, sessionUser, false},
        {"ora_user", 0, sessionUser, false},
        {"ora_uid", 0, oraUid, false},
        {"ora_sysdate", 0, sysdate, false},
        {"ora_systimestamp", 0, systimestamp, false},
        {"ora_raise", -1, raise, false},
        {"ora_userenv", 1, userenv, false},
        {"ora_sys_context", -1, sysContext, false},
        {"ora_call", -1, packageCall, false},
        {"ora_div", 2, oraDiv, true},
        {"ora_mod", 2, oraMod, true},
        {"ora_date_diff", 2, oraDateDiff, false},
        {"ora_remainder", 2, oraRemainder, true},
        {"ora_power", 2, oraPower, true},
        {"ora_log", 2, oraLog, true},
        {"ora_round", -1, oraRound, true},
        {"ora_trunc", -1, oraTrunc, true},
        {"ora_bitand", 2, oraBitand, true},
        {"ora_to_number", -1, oraToNumber, true},
        {"ora_numtodsinterval", 2, oraNumToDsInterval, true},
        {"ora_greatest", -1, oraGreatest, true},
        {"ora_least", -1, oraLeast, true},
        {"ora_concat", -1, oraConcat, true},
        {"ora_to_char", -1, oraToChar, false},
        {"ora_to_char_number", -1, oraToCharNumber, true},
        {"ora_to_char_date", -1, oraToCharDate, false},
        {"ora_to_date", -1, oraToDate, false},
        {"ora_upper", 1, oraUpper, true},
        {"ora_upper", 2, oraUpper, true},
        {"ora_lower", 1, oraLower, true},
        {"ora_lower", 2, oraLower, true},
        {"ora_initcap", 1, oraInitcap, true},
        {"ora_length", 1, oraLength, true},
        {"ora_substr", -1, oraSubstr, true},
        {"ora_instr", -1, oraInstr, true},
        {"ora_lpad", -1, oraLpad, true},
        {"ora_rpad", -1, oraRpad, true},
        {"ora_replace", -1, oraReplace, true},
        {"ora_translate", 3, oraTranslate, true},
        {"ora_ltrim", -1, oraLtrim, true},
        {"ora_rtrim", -1, oraRtrim, true},
        {"ora_trim", 3, oraTrim, true},
        {"ora_chr", 1, oraChr, true},
        {"ora_ascii", 1, oraAscii, true},
        {"ora_rawtohex", 1, oraRawToHex, true},
        {"ora_sys_guid", 0, oraSysGuid, false},
        {"ora_identity", 1, oraIdentity, true},
        {"ora_null", 0, oraNull, true},
        {"ora_regexp_like", -1, oraRegexpLike, true},
        {"ora_regexp_replace", -1, oraRegexpReplace, true},
        {"ora_regexp_substr", -1, oraRegexpSubstr, true},
        {"ora_regexp_instr", -1, oraRegexpInstr, true},
        {"ora_regexp_count", -1, oraRegexpCount, true},
        {"ora_trunc_date", -1, oraTruncDate, false},
        {"ora_round_date", -1, oraRoundDate, false},
        {"ora_add_months", 2, oraAddMonths, false},
        {"ora_months_between", 2, oraMonthsBetween, false},
        {"ora_last_day", 1, oraLastDay, false},
        {"ora_next_day", 2, oraNextDay, false},
        {"ora_extract", 2, oraExtract, false},
    };
    for (const Scalar &s : scalars) {
        sqlite3_create_function_v2(handle, s.name, s.argc,
                                   SQLITE_UTF8 | (s.deterministic ? SQLITE_DETERMINISTIC : 0),
                                   context, s.function, nullptr, nullptr, nullptr);
    }
    auto unary = [&](const char *name, double (*op)(double)) {
        sqlite3_create_function_v2(
            handle, name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, reinterpret_cast<void *>(op),
            [](sqlite3_context *ctx, int argc, Args argv) {
                auto *f = reinterpret_cast<double (*)(double)>(sqlite3_user_data(ctx));
                numeric1(ctx, argc, argv, f);
            },
            nullptr, nullptr, nullptr);
    };
    unary("ora_abs", [](double x) { return std::fabs(x); });
    unary("ora_ceil", [](double x) { return std::ceil(x); });
    unary("ora_floor", [](double x) { return std::floor(x); });
    unary("ora_sign", [](double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); });
    unary("ora_sqrt", [](double x) { return x < 0 ? std::nan("") : std::sqrt(x); });
    unary("ora_exp", [](double x) { return std::exp(x); });
    unary("ora_ln", [](double x) { return x <= 0 ? std::nan("") : std::log(x); });

    struct Aggregate
    {
        const char *name;
        void (*final)(sqlite3_context *);
    };
    static const Aggregate aggregates[] = {
        {"ora_var_samp", varSampFinal},       {"ora_var_pop", varPopFinal},
        {"ora_stddev_samp", stddevSampFinal}, {"ora_stddev_pop", stddevPopFinal},
        {"ora_median", medianFinal},
    };
    for (const Aggregate &a : aggregates)
        sqlite3_create_function_v2(handle, a.name, 1, SQLITE_UTF8, context, nullptr, collectStep,
                                   a.final, nullptr);
}

} // namespace Oracle::Demo
