#include "OracleFormat.h"

#include "OracleErrors.h"

#include <QRegularExpression>

#include <cmath>

namespace Oracle::Demo::Format {

namespace {

const char *const monthNames[] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                  "MAY",       "JUNE",     "JULY",     "AUGUST",
                                  "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
const char *const dayNames[] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                "THURSDAY", "FRIDAY", "SATURDAY"};
const char *const romanMonths[] = {"I",   "II",   "III", "IV", "V",  "VI",
                                   "VII", "VIII", "IX",  "X",  "XI", "XII"};

// The elements of a date format, longest first so that "HH24" wins over "HH".
const char *const dateElements[] = {
    "SSSSS", "SYYYY", "SYEAR", "MONTH", "A.M.", "P.M.", "A.D.", "B.C.", "YYYY", "RRRR",
    "IYYY",  "HH24",  "HH12",  "YEAR",  "FF1",  "FF2",  "FF3",  "FF4",  "FF5",  "FF6",
    "FF7",   "FF8",   "FF9",   "DDD",   "MON",  "DAY",  "YYY",  "IYY",  "TZH",  "TZM",
    "TZD",   "TZR",   "MM",    "DD",    "DY",   "HH",   "MI",   "SS",   "RR",   "YY",
    "IY",    "IW",    "WW",    "CC",    "AM",   "PM",   "AD",   "BC",   "FF",   "FM",
    "FX",    "RM",    "D",     "J",     "Q",    "W",    "Y",    "I",    "X"};

struct Element
{
    QString name;    // upper case element, or empty for literal text
    QString literal; // literal text (punctuation or "quoted")
    QString pattern; // the element as written, for the case of names
};

QVector<Element> splitDateFormat(const QString &format)
{
    QVector<Element> elements;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            const int end = format.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                throw oraError(1821);
            elements.push_back({QString(), format.mid(i + 1, end - i - 1), QString()});
            i = end + 1;
            continue;
        }
        if (QStringLiteral("-/,.;: ").contains(c)) {
            elements.push_back({QString(), QString(c), QString()});
            ++i;
            continue;
        }
        bool matched = false;
        for (const char *element : dateElements) {
            const QString name = QString::fromLatin1(element);
            if (format.mid(i, name.size()).compare(name, Qt::CaseInsensitive) == 0) {
                elements.push_back({name, QString(), format.mid(i, name.size())});
                i += name.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            throw oraError(1821);
    }
    return elements;
}

QString applyCase(const QString &upperText, const QString &pattern)
{
    if (pattern.isEmpty() || pattern[0].isLower())
        return upperText.toLower();
    if (pattern.size() > 1 && pattern[1].isLower()) {
        QString text = upperText.toLower();
        bool startOfWord = true;
        for (QChar &ch : text) {
            if (startOfWord && ch.isLetter())
                ch = ch.toUpper();
            startOfWord = !ch.isLetter();
        }
        return text;
    }
    return upperText;
}

QString padded(qint64 value, int width, bool fill)
{
    return fill ? QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'))
                : QString::number(value);
}

int isoYear(const QDate &date)
{
    int year = 0;
    date.weekNumber(&year);
    return year;
}

int lastDigits(int year, int digits)
{
    int modulo = 1;
    for (int i = 0; i < digits; ++i)
        modulo *= 10;
    return std::abs(year) % modulo;
}

} // namespace

bool isDateFormat(const QString &format)
{
    static const QRegularExpression number(
        QStringLiteral(
            "^\\s*(FM)?[$SBLCU]*[09,.GDVX]*(EEEE)?(MI|PR|S)?\\s*$|^\\s*(FM)?(RN|TM9?|TME)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    return !number.match(format).hasMatch();
}

QString formatDate(const QDateTime &value, const QString &format)
{
    const QDate date = value.date();
    const QTime time = value.time();
    bool fill = true;
    QString out;
    for (const Element &e : splitDateFormat(format)) {
        if (e.name.isEmpty()) {
            out += e.literal;
            continue;
        }
        const QString &n = e.name;
        if (n == QLatin1String("FM")) {
            fill = !fill;
        } else if (n == QLatin1String("FX")) {
        } else if (n == QLatin1String("YYYY") || n == QLatin1String("RRRR") ||
                   n == QLatin1String("YEAR") || n == QLatin1String("SYEAR")) {
            out += padded(date.year(), 4, fill);
        } else if (n == QLatin1String("SYYYY")) {
            out += (date.year() < 0 ? QStringLiteral("-") : QStringLiteral(" ")) +
                   padded(std::abs(date.year()), 4, fill);
        } else if (n == QLatin1String("YYY")) {
            out += padded(lastDigits(date.year(), 3), 3, fill);
        } else if (n == QLatin1String("YY") || n == QLatin1String("RR")) {
            out += padded(lastDigits(date.year(), 2), 2, fill);
        } else if (n == QLatin1String("Y")) {
            out += QString::number(lastDigits(date.year(), 1));
        } else if (n == QLatin1String("IYYY")) {
            out += padded(isoYear(date), 4, fill);
        } else if (n == QLatin1String("IYY")) {
            out += padded(lastDigits(isoYear(date), 3), 3, fill);
        } else if (n == QLatin1String("IY")) {
            out += padded(lastDigits(isoYear(date), 2), 2, fill);
        } else if (n == QLatin1String("I")) {
            out += QString::number(lastDigits(isoYear(date), 1));
        } else if (n == QLatin1String("CC")) {
            out += padded((date.year() + 99) / 100, 2, fill);
        } else if (n == QLatin1String("Q")) {
            out += QString::number((date.month() + 2) / 3);
        } else if (n == QLatin1String("MM")) {
            out += padded(date.month(), 2, fill);
        } else if (n == QLatin1String("MON")) {
            out += applyCase(QString::fromLatin1(monthNames[date.month() - 1]).left(3), e.pattern);
        } else if (n == QLatin1String("MONTH")) {
            QString name = applyCase(QString::fromLatin1(monthNames[date.month() - 1]), e.pattern);
            out += fill ? name.leftJustified(9) : name;
        } else if (n == QLatin1String("RM")) {
            QString name = applyCase(QString::fromLatin1(romanMonths[date.month() - 1]), e.pattern);
            out += fill ? name.leftJustified(4) : name;
        } else if (n == QLatin1String("WW")) {
            out += padded((date.dayOfYear() - 1) / 7 + 1, 2, fill);
        } else if (n == QLatin1String("IW")) {
            out += padded(date.weekNumber(), 2, fill);
        } else if (n == QLatin1String("W")) {
            out += QString::number((date.day() - 1) / 7 + 1);
        } else if (n == QLatin1String("DDD")) {
            out += padded(date.dayOfYear(), 3, fill);
        } else if (n == QLatin1String("DD")) {
            out += padded(date.day(), 2, fill);
        } else if (n == QLatin1String("D")) {
            out += QString::number(date.dayOfWeek() % 7 + 1);
        } else if (n == QLatin1String("DAY")) {
            QString name =
                applyCase(QString::fromLatin1(dayNames[date.dayOfWeek() % 7]), e.pattern);
            out += fill ? name.leftJustified(9) : name;
        } else if (n == QLatin1String("DY")) {
            out +=
                applyCase(QString::fromLatin1(dayNames[date.dayOfWeek() % 7]).left(3), e.pattern);
        } else if (n == QLatin1String("J")) {
            out += QString::number(date.toJulianDay());
        } else if (n == QLatin1String("HH") || n == QLatin1String("HH12")) {
            const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
            out += padded(hour, 2, fill);
        } else if (n == QLatin1String("HH24")) {
            out += padded(time.hour(), 2, fill);
        } else if (n == QLatin1String("MI")) {
            out += padded(time.minute(), 2, fill);
        } else if (n == QLatin1String("SS")) {
            out += padded(time.second(), 2, fill);
        } else if (n == QLatin1String("SSSSS")) {
            out += padded(time.msecsSinceStartOfDay() / 1000, 5, fill);
        } else if (n.startsWith(QLatin1String("FF"))) {
            const int digits = n.size() > 2 ? n.mid(2).toInt() : 6;
            const QString fraction =
                QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0')) +
                QString(6, QLatin1Char('0'));
            out += fraction.left(digits);
        } else if (n == QLatin1String("AM") || n == QLatin1String("PM")) {
            out += applyCase(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"),
                             e.pattern);
        } else if (n == QLatin1String("A.M.") || n == QLatin1String("P.M.")) {
            out += applyCase(time.hour() < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."),
                             e.pattern);
        } else if (n == QLatin1String("AD") || n == QLatin1String("BC")) {
            out +=
                applyCase(date.year() > 0 ? QStringLiteral("AD") : QStringLiteral("BC"), e.pattern);
        } else if (n == QLatin1String("A.D.") || n == QLatin1String("B.C.")) {
            out += applyCase(date.year() > 0 ? QStringLiteral("A.D.") : QStringLiteral("B.C."),
                             e.pattern);
        } else if (n == QLatin1String("X")) {
            out += QLatin1Char('.');
        } else if (n == QLatin1String("TZH")) {
            out += QStringLiteral("+00");
        } else if (n == QLatin1String("TZM")) {
            out += QStringLiteral("00");
        } else if (n == QLatin1String("TZR")) {
            out += QStringLiteral("+00:00");
        }
    }
    return out;
}

QDateTime parseDate(const QString &text, const QString &format)
{
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    int dayOfYear = 0;
    qint64 julian = 0;
    int secondsOfDay = -1;
    bool twelveHour = false;
    int meridian = -1; // 0 AM, 1 PM
    int i = 0;
    const int n = text.size();

    auto skipSpaces = [&] {
        while (i < n && text[i].isSpace())
            ++i;
    };
    auto readNumber = [&](int maxDigits, bool allowSign = false) {
        skipSpaces();
        if (i >= n)
            throw oraError(1840);
        bool negative = false;
        if (allowSign && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            negative = text[i] == QLatin1Char('-');
            ++i;
        }
        const int start = i;
        while (i < n && i - start < maxDigits && text[i].isDigit())
            ++i;
        if (i == start)
            throw oraError(1858);
        const int value = text.mid(start, i - start).toInt();
        return std::make_pair(negative ? -value : value, i - start);
    };
    auto readName = [&](const char *const *names, int count, int errorCode) {
        skipSpaces();
        for (int k = 0; k < count; ++k) {
            const QString full = QString::fromLatin1(names[k]);
            if (text.mid(i, full.size()).compare(full, Qt::CaseInsensitive) == 0) {
                i += full.size();
                return k;
            }
        }
        for (int k = 0; k < count; ++k) {
            const QString shortName = QString::fromLatin1(names[k]).left(3);
            if (text.mid(i, 3).compare(shortName, Qt::CaseInsensitive) == 0) {
                i += 3;
                return k;
            }
        }
        throw oraError(errorCode);
    };

    for (const Element &e : splitDateFormat(format)) {
        if (e.name.isEmpty()) {
            // Punctuation in the input need not match the format's exactly.
            skipSpaces();
            if (i < n && !text[i].isLetterOrNumber()) {
                ++i;
            } else if (i < n && e.literal.trimmed().size() > 1) {
                if (text.mid(i, e.literal.size()).compare(e.literal, Qt::CaseInsensitive) != 0)
                    throw oraError(1861);
                i += e.literal.size();
            }
            continue;
        }
        const QString &el = e.name;
        if (el == QLatin1String("FM") || el == QLatin1String("FX")) {
            continue;
        } else if (el == QLatin1String("YYYY") || el == QLatin1String("SYYYY") ||
                   el == QLatin1String("IYYY") || el == QLatin1String("YEAR")) {
            year = readNumber(4, el == QLatin1String("SYYYY")).first;
        } else if (el == QLatin1String("RRRR") || el == QLatin1String("RR")) {
            const auto [value, digits] = readNumber(el == QLatin1String("RR") ? 4 : 4);
            if (digits <= 2) {
                const int current = today.year();
                const int century = current / 100;
                const bool currentLow = current % 100 < 50;
                if (value < 50)
                    year = (currentLow ? century : century + 1) * 100 + value;
                else
                    year = (currentLow ? century - 1 : century) * 100 + value;
            } else {
                year = value;
            }
        } else if (el == QLatin1String("YYY") || el == QLatin1String("IYY")) {
            year = today.year() / 1000 * 1000 + readNumber(3).first;
        } else if (el == QLatin1String("YY") || el == QLatin1String("IY")) {
            year = today.year() / 100 * 100 + readNumber(2).first;
        } else if (el == QLatin1String("Y") || el == QLatin1String("I")) {
            year = today.year() / 10 * 10 + readNumber(1).first;
        } else if (el == QLatin1String("MM")) {
            month = readNumber(2).first;
            if (month < 1 || month > 12)
                throw oraError(1843);
        } else if (el == QLatin1String("MON") || el == QLatin1String("MONTH")) {
            month = readName(monthNames, 12, 1843) + 1;
        } else if (el == QLatin1String("RM")) {
            skipSpaces();
            int found = -1;
            for (int k = 11; k >= 0 && found < 0; --k) {
                const QString roman = QString::fromLatin1(romanMonths[k]);
                if (text.mid(i, roman.size()).compare(roman, Qt::CaseInsensitive) == 0) {
                    found = k;
                    i += roman.size();
                }
            }
            if (found < 0)
                throw oraError(1843);
            month = found + 1;
        } else if (el == QLatin1String("DD")) {
            day = readNumber(2).first;
            if (day < 1 || day > 31)
                throw oraError(1847);
        } else if (el == QLatin1String("DDD")) {
            dayOfYear = readNumber(3).first;
        } else if (el == QLatin1String("DAY") || el == QLatin1String("DY")) {
            readName(dayNames, 7, 1846);
        } else if (el == QLatin1String("D")) {
            const int weekday = readNumber(1).first;
            if (weekday < 1 || weekday > 7)
                throw oraError(1839);
        } else if (el == QLatin1String("J")) {
            julian = readNumber(7).first;
        } else if (el == QLatin1String("HH") || el == QLatin1String("HH12")) {
            hour = readNumber(2).first;
            if (hour < 1 || hour > 12)
                throw oraError(1849);
            twelveHour = true;
        } else if (el == QLatin1String("HH24")) {
            hour = readNumber(2).first;
            if (hour > 23)
                throw oraError(1850);
        } else if (el == QLatin1String("MI")) {
            minute = readNumber(2).first;
            if (minute > 59)
                throw oraError(1851);
        } else if (el == QLatin1String("SS")) {
            second = readNumber(2).first;
            if (second > 59)
                throw oraError(1852);
        } else if (el == QLatin1String("SSSSS")) {
            secondsOfDay = readNumber(5).first;
            if (secondsOfDay > 86399)
                throw oraError(1853);
        } else if (el.startsWith(QLatin1String("FF"))) {
            const auto [value, digits] = readNumber(9);
            double fraction = value;
            for (int k = 0; k < digits; ++k)
                fraction /= 10;
            msec = static_cast<int>(std::lround(fraction * 1000));
            if (msec > 999)
                msec = 999;
        } else if (el == QLatin1String("AM") || el == QLatin1String("PM") ||
                   el == QLatin1String("A.M.") || el == QLatin1String("P.M.")) {
            skipSpaces();
            const QString rest = text.mid(i).toUpper();
            if (rest.startsWith(QLatin1String("A.M.")) || rest.startsWith(QLatin1String("P.M."))) {
                meridian = rest.startsWith(QLatin1Char('P')) ? 1 : 0;
                i += 4;
            } else if (rest.startsWith(QLatin1String("AM")) ||
                       rest.startsWith(QLatin1String("PM"))) {
                meridian = rest.startsWith(QLatin1Char('P')) ? 1 : 0;
                i += 2;
            } else {
                throw oraError(1855);
            }
        } else if (el == QLatin1String("AD") || el == QLatin1String("BC") ||
                   el == QLatin1String("A.D.") || el == QLatin1String("B.C.")) {
            skipSpaces();
            const QString rest = text.mid(i).toUpper();
            if (rest.startsWith(QLatin1String("A.D.")) || rest.startsWith(QLatin1String("B.C.")))
                i += 4;
            else if (rest.startsWith(QLatin1String("AD")) || rest.startsWith(QLatin1String("BC")))
                i += 2;
            else
                throw oraError(1856);
        } else if (el == QLatin1String("X")) {
            skipSpaces();
            if (i < n && text[i] == QLatin1Char('.'))
                ++i;
        } else {
            // Time zone and week elements carry nothing a DATE keeps.
            skipSpaces();
            while (i < n && (text[i].isLetterOrNumber() || text[i] == QLatin1Char('+') ||
                             text[i] == QLatin1Char(':')))
                ++i;
        }
    }
    skipSpaces();
    if (i < n)
        throw oraError(1830);
    if (twelveHour || meridian >= 0) {
        if (meridian == 1 && hour < 12)
            hour += 12;
        else if (meridian == 0 && hour == 12)
            hour = 0;
    }
    if (secondsOfDay >= 0) {
        hour = secondsOfDay / 3600;
        minute = secondsOfDay / 60 % 60;
        second = secondsOfDay % 60;
    }
    if (year == 0)
        throw oraError(1841);
    QDate date;
    if (julian > 0) {
        date = QDate::fromJulianDay(julian);
    } else if (dayOfYear > 0) {
        date = QDate(year, 1, 1).addDays(dayOfYear - 1);
        if (date.year() != year)
            throw oraError(1848);
    } else {
        if (day > QDate(year, month, 1).daysInMonth())
            throw oraError(1839);
        date = QDate(year, month, day);
    }
    return serverDateTime(date, QTime(hour, minute, second, msec));
}

QString canonicalNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    if (std::floor(value) == value && std::fabs(value) < 1e38)
        return QString::number(value, 'f', 0);
    QString text = QString::number(value, 'g', 15);
    if (text.contains(QLatin1Char('e'))) {
        // Oracle writes up to 40 digits before it switches to scientific notation.
        const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        if (exponent >= -39 && exponent < 40) {
            text = QString::number(value, 'f', qMax(0, 14 - exponent));
            if (text.contains(QLatin1Char('.'))) {
                while (text.endsWith(QLatin1Char('0')))
                    text.chop(1);
                if (text.endsWith(QLatin1Char('.')))
                    text.chop(1);
            }
        } else {
            text = text.toUpper();
        }
    }
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

namespace {

QString overflow(const QString &format)
{
    return QString(format.size() + 1, QLatin1Char('#'));
}

QString formatHex(double value, const QString &format)
{
    const bool fill = !format.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    const QString model = fill ? format : format.mid(2);
    if (value < 0)
        return overflow(model);
    const qulonglong number = static_cast<qulonglong>(std::llround(value));
    QString digits = QString::number(number, 16);
    if (model.contains(QLatin1Char('X')))
        digits = digits.toUpper();
    int width = 0;
    for (const QChar c : model) {
        if (c == QLatin1Char('X') || c == QLatin1Char('x') || c == QLatin1Char('0'))
            ++width;
    }
    if (digits.size() > width)
        return overflow(model);
    if (model.startsWith(QLatin1Char('0')))
        digits = digits.rightJustified(width, QLatin1Char('0'));
    return fill ? digits.rightJustified(width + 1) : digits;
}

} // namespace

QString formatNumber(double value, const QString &formatText)
{
    QString format = formatText.trimmed().toUpper();
    if (format.isEmpty())
        return canonicalNumber(value);
    if (format == QLatin1String("TM") || format == QLatin1String("TM9") ||
        format == QLatin1String("FMTM9"))
        return canonicalNumber(value);
    if (format.contains(QLatin1Char('X')))
        return formatHex(value, formatText.trimmed());

    bool fill = true;
    if (format.startsWith(QLatin1String("FM"))) {
        fill = false;
        format = format.mid(2);
    }
    bool leadingSign = false;
    bool trailingSign = false;
    bool trailingMinus = false;
    bool brackets = false;
    bool dollar = false;
    bool blankZero = false;
    bool scientific = false;
    if (format.startsWith(QLatin1Char('S'))) {
        leadingSign = true;
        format = format.mid(1);
    } else if (format.endsWith(QLatin1Char('S'))) {
        trailingSign = true;
        format.chop(1);
    }
    if (format.endsWith(QLatin1String("MI"))) {
        trailingMinus = true;
        format.chop(2);
    } else if (format.endsWith(QLatin1String("PR"))) {
        brackets = true;
        format.chop(2);
    }
    if (format.endsWith(QLatin1String("EEEE"))) {
        scientific = true;
        format.chop(4);
    }
    if (format.contains(QLatin1Char('$'))) {
        dollar = true;
        format.remove(QLatin1Char('$'));
    }
    if (format.contains(QLatin1Char('B'))) {
        blankZero = true;
        format.remove(QLatin1Char('B'));
    }
    format.replace(QLatin1Char('D'), QLatin1Char('.')).replace(QLatin1Char('G'), QLatin1Char(','));
    static const QRegularExpression valid(QStringLiteral("^[09,]*(\\.[09]*)?$"));
    if (!valid.match(format).hasMatch())
        throw oraError(1481);

    const int point = format.indexOf(QLatin1Char('.'));
    const QString integerModel = point < 0 ? format : format.left(point);
    const QString fractionModel = point < 0 ? QString() : format.mid(point + 1);
    const int fractionDigits = fractionModel.size();
    const bool negative = value < 0;
    double magnitude = std::fabs(value);

    QString digits;
    if (scientific) {
        const int exponent =
            magnitude == 0 ? 0 : static_cast<int>(std::floor(std::log10(magnitude)));
        const double mantissa = magnitude / std::pow(10.0, exponent);
        QString body = QString::number(mantissa, 'f', fractionDigits);
        QString result = body + QStringLiteral("E") +
                         (exponent < 0 ? QStringLiteral("-") : QStringLiteral("+")) +
                         QStringLiteral("%1").arg(std::abs(exponent), 2, 10, QLatin1Char('0'));
        if (negative)
            result.prepend(QLatin1Char('-'));
        return fill ? result.rightJustified(formatText.trimmed().size() + 1) : result;
    }
    const QString fixed = QString::number(magnitude, 'f', fractionDigits);
    QString integerPart = fixed.section(QLatin1Char('.'), 0, 0);
    QString fractionPart = fixed.section(QLatin1Char('.'), 1, 1);
    int integerSlots = 0;
    for (const QChar c : integerModel) {
        if (c != QLatin1Char(','))
            ++integerSlots;
    }
    if (integerPart == QLatin1String("0"))
        integerPart.clear();
    if (integerPart.size() > integerSlots)
        return overflow(formatText.trimmed());
    if (blankZero && magnitude == 0)
        return QString(fill ? formatText.trimmed().size() + 1 : 0, QLatin1Char(' '));

    // Fill the integer slots from the right; a leading 0 in the model forces zeros.
    const int firstZero = integerModel.indexOf(QLatin1Char('0'));
    QString integerText;
    int digitIndex = integerPart.size() - 1;
    int slotsFromRight = 0;
    for (int k = integerModel.size() - 1; k >= 0; --k) {
        const QChar c = integerModel[k];
        if (c == QLatin1Char(',')) {
            const bool digitBefore = digitIndex >= 0 || (firstZero >= 0 && k > firstZero);
            integerText.prepend(digitBefore ? QLatin1Char(',') : QLatin1Char(' '));
            continue;
        }
        ++slotsFromRight;
        if (digitIndex >= 0)
            integerText.prepend(integerPart[digitIndex--]);
        else if (firstZero >= 0 && k >= firstZero)
            integerText.prepend(QLatin1Char('0'));
        else
            integerText.prepend(QLatin1Char(' '));
    }
    // A number below one still shows a zero when the model has no decimals.
    if (integerPart.isEmpty() && fractionDigits == 0 && !integerText.isEmpty() &&
        integerText.endsWith(QLatin1Char(' ')))
        integerText[integerText.size() - 1] = QLatin1Char('0');

    QString fractionText;
    if (point >= 0) {
        fractionText = QLatin1Char('.') + fractionPart;
        if (!fill) {
            // FM drops the trailing zeros that 9s stand for.
            int keep = fractionPart.size();
            while (keep > 0 && fractionPart[keep - 1] == QLatin1Char('0') &&
                   fractionModel[keep - 1] == QLatin1Char('9'))
                --keep;
            fractionText = QLatin1Char('.') + fractionPart.left(keep);
        }
    }
    QString body = integerText + fractionText;
    if (dollar) {
        int firstNonSpace = 0;
        while (firstNonSpace < body.size() && body[firstNonSpace] == QLatin1Char(' '))
            ++firstNonSpace;
        body.insert(firstNonSpace, QLatin1Char('$'));
    }
    QString result;
    if (leadingSign || trailingSign) {
        const QChar sign = negative ? QLatin1Char('-') : QLatin1Char('+');
        int firstNonSpace = 0;
        while (firstNonSpace < body.size() && body[firstNonSpace] == QLatin1Char(' '))
            ++firstNonSpace;
        result = leadingSign ? body.insert(firstNonSpace, sign) : body + sign;
    } else if (trailingMinus) {
        result = body + (negative ? QLatin1Char('-') : QLatin1Char(' '));
    } else if (brackets) {
        int firstNonSpace = 0;
        while (firstNonSpace < body.size() && body[firstNonSpace] == QLatin1Char(' '))
            ++firstNonSpace;
        result = negative ? body.insert(firstNonSpace, QLatin1Char('<')) + QLatin1Char('>')
                          : body + QLatin1Char(' ');
    } else {
        int firstNonSpace = 0;
        while (firstNonSpace < body.size() && body[firstNonSpace] == QLatin1Char(' '))
            ++firstNonSpace;
        // Without a sign element the first position is kept for a minus.
        if (negative)
            result = body.insert(firstNonSpace, QLatin1Char('-'));
        else
            result = (fill ? QStringLiteral(" ") : QString()) + body;
    }
    return fill ? result : result.trimmed();
}

double parseNumber(const QString &textIn, const QString &formatIn)
{
    QString text = textIn.trimmed();
    const QString format = formatIn.trimmed().toUpper();
    if (format.contains(QLatin1Char('X'))) {
        bool ok = false;
        const qulonglong value = text.toULongLong(&ok, 16);
        if (!ok)
            throw oraError(1722);
        return static_cast<double>(value);
    }
    if (!format.isEmpty()) {
        bool negative = false;
        if (text.endsWith(QLatin1Char('-')) && format.endsWith(QLatin1String("MI"))) {
            negative = true;
            text.chop(1);
        }
        if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
            negative = true;
            text = text.mid(1, text.size() - 2);
        }
        text.remove(QLatin1Char(',')).remove(QLatin1Char('$')).remove(QLatin1Char(' '));
        if (negative)
            text.prepend(QLatin1Char('-'));
    }
    static const QRegularExpression number(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    if (!number.match(text).hasMatch())
        throw oraError(1722);
    return text.toDouble();
}

} // namespace Oracle::Demo::Format
