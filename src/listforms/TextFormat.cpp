#include "TextFormat.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>

namespace ListForms::Internal {

namespace {

// A short date format split into fields and literals once per locale.
struct DatePattern
{
    enum Field { Literal, Day, Day2, Month, Month2, MonthName, Year2, Year4 };
    struct Part
    {
        Field field;
        QString text;
    };
    QVector<Part> parts;
    bool usable = true; // false: the format has fields this formatter leaves to QLocale
    QString format;
};

DatePattern parsePattern(const QString &format)
{
    DatePattern pattern;
    pattern.format = format;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        DatePattern::Field field = DatePattern::Literal;
        if (c == QLatin1Char('d') && run <= 2)
            field = run == 1 ? DatePattern::Day : DatePattern::Day2;
        else if (c == QLatin1Char('M') && run <= 3)
            field = run == 1 ? DatePattern::Month
                             : (run == 2 ? DatePattern::Month2 : DatePattern::MonthName);
        else if (c == QLatin1Char('y') && (run == 2 || run == 4))
            field = run == 2 ? DatePattern::Year2 : DatePattern::Year4;
        else if (c.isLetter() || c == QLatin1Char('\''))
            pattern.usable = false;
        pattern.parts.append({field, field == DatePattern::Literal ? format.mid(i, run)
                                                                    : QString()});
        i += run;
    }
    return pattern;
}

struct LocaleTexts
{
    QLocale locale;
    QChar decimalPoint = QLatin1Char('.');
    DatePattern date;
    QStringList monthNames; // short names, January first
};

LocaleTexts makeLocaleTexts(const QLocale &locale)
{
    LocaleTexts texts;
    texts.locale = locale;
    const QString point = locale.decimalPoint();
    texts.decimalPoint = point.size() == 1 ? point[0] : QLatin1Char('.');
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    texts.date = parsePattern(format);
    for (int month = 1; month <= 12; ++month)
        texts.monthNames.append(locale.monthName(month, QLocale::ShortFormat));
    return texts;
}

int g_pinDepth = 0;

// The default locale's texts, worked out again only when the default locale changes; inside a
// pinned pass not even that is checked.
const LocaleTexts &localeTexts()
{
    static LocaleTexts cached = makeLocaleTexts(QLocale());
    if (g_pinDepth == 0) {
        const QLocale current;
        if (!(current == cached.locale))
            cached = makeLocaleTexts(current);
    }
    return cached;
}

void appendNumber(TextSink &sink, qint64 value, int width = 1)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    const qsizetype count = end - digits;
    if (count < width)
        sink.appendAscii("0000", std::min<qsizetype>(4, width - count));
    sink.appendAscii(digits, count);
}

// Significant digits of a number text as to_chars writes it: "0.00012" has two.
int significantDigits(const char *begin, const char *end)
{
    int digits = 0;
    bool leading = true;
    for (const char *p = begin; p != end && *p != 'e'; ++p) {
        if (*p < '0' || *p > '9' || (leading && *p == '0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

void appendFloat(TextSink &sink, double value)
{
    // Whole numbers print as integers; 15 significant digits cover them below 1e15.
    if (std::abs(value) < 1e15 && value == std::trunc(value)) {
        appendNumber(sink, qint64(value));
        return;
    }
    // The shortest digits that read back as the value are much cheaper to find than a rounding
    // to 15 digits, and are that same rounding whenever there are 15 or fewer: a normal
    // double's 53 bits then put the value closer to them than half a unit of the 15th digit.
    // They are written as "%.15g" would write them: fixed unless the exponent is below -4 or
    // above 14.
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr;
    const char *mark = std::find(buf, end, 'e');
    int exponent = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
    if (!std::isnormal(value) || significantDigits(buf, mark) > 15)
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    else if (exponent >= -4 && exponent < 15)
        end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
    const QChar point = localeTexts().decimalPoint;
    char *dot = std::find(buf, end, '.');
    if (dot == end || point == QLatin1Char('.')) {
        sink.appendAscii(buf, end - buf);
        return;
    }
    sink.appendAscii(buf, dot - buf);
    sink.append(QStringView(&point, 1));
    sink.appendAscii(dot + 1, end - dot - 1);
}

// A date's text is put together here and handed on in one piece.
class DateText
{
public:
    void put(QStringView text)
    {
        if (m_size + text.size() > Capacity) {
            m_overflow = true;
            return;
        }
        for (const QChar c : text)
            m_units[m_size++] = c.unicode();
    }
    void putNumber(qint64 value, int width = 1)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        const qsizetype count = end - digits;
        if (m_size + count + 4 > Capacity) {
            m_overflow = true;
            return;
        }
        for (qsizetype pad = std::min<qsizetype>(4, width - count); pad > 0; --pad)
            m_units[m_size++] = u'0';
        for (const char *p = digits; p != end; ++p)
            m_units[m_size++] = char16_t(*p);
    }
    bool overflow() const { return m_overflow; }
    QStringView text() const { return QStringView(m_units, m_size); }

private:
    static constexpr qsizetype Capacity = 96;
    char16_t m_units[Capacity];
    qsizetype m_size = 0;
    bool m_overflow = false;
};

void appendDate(TextSink &sink, QDate date)
{
    const LocaleTexts &texts = localeTexts();
    if (!texts.date.usable || !date.isValid()) {
        sink.append(texts.locale.toString(date, texts.date.format));
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    DateText out;
    for (const DatePattern::Part &part : texts.date.parts) {
        switch (part.field) {
        case DatePattern::Literal: out.put(part.text); break;
        case DatePattern::Day: out.putNumber(day); break;
        case DatePattern::Day2: out.putNumber(day, 2); break;
        case DatePattern::Month: out.putNumber(month); break;
        case DatePattern::Month2: out.putNumber(month, 2); break;
        case DatePattern::MonthName: out.put(texts.monthNames.at(month - 1)); break;
        case DatePattern::Year2: out.putNumber(year % 100, 2); break;
        case DatePattern::Year4: out.putNumber(year, 4); break;
        }
    }
    if (out.overflow())
        sink.append(texts.locale.toString(date, texts.date.format));
    else
        sink.append(out.text());
}

} // namespace

ValueKind valueKindOf(const QVariant &value)
{
    // The type id (0 for NULL) read inline: QVariant::typeId() is a call into Qt, and the
    // passes over every cell of a big list come here millions of times.
    switch (value.data_ptr().type().id()) {
    case QMetaType::UnknownType:
        return ValueKind::Null;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return ValueKind::Integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Float;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return ValueKind::DateTime;
    case QMetaType::QString:
        return ValueKind::Text;
    default:
        return ValueKind::Other;
    }
}

void ByteWriter::grow(qsizetype count)
{
    m_out.resize(std::max(m_out.size() * 2, m_used + count + 4096));
    m_data = m_out.data();
    m_capacity = m_out.size();
}

void Utf8Sink::append(QStringView text)
{
    char *p = m_out.room(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = char(m_fold && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (m_fold)
            c = QChar::toCaseFolded(c);
        if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    m_out.commit(p);
}

void Utf8Sink::appendAscii(const char *text, qsizetype size)
{
    if (!m_fold) {
        m_out.write(text, size);
        return;
    }
    char *p = m_out.room(size);
    for (qsizetype i = 0; i < size; ++i)
        p[i] = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] + ('a' - 'A')) : text[i];
    m_out.commit(p + size);
}

LocalePin::LocalePin()
{
    localeTexts();
    ++g_pinDepth;
}

LocalePin::~LocalePin()
{
    --g_pinDepth;
}

void appendValueText(TextSink &sink, const QVariant &value)
{
    switch (valueKindOf(value)) {
    case ValueKind::Null:
        return;
    case ValueKind::Integer:
        appendNumber(sink, value.toLongLong());
        return;
    case ValueKind::Float:
        appendFloat(sink, value.toDouble());
        return;
    case ValueKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        appendDate(sink, dt.date());
        const QTime time = dt.time();
        if (time == QTime(0, 0))
            return;
        const char clock[] = {' ',
                              char('0' + time.hour() / 10), char('0' + time.hour() % 10), ':',
                              char('0' + time.minute() / 10), char('0' + time.minute() % 10),
                              ':', char('0' + time.second() / 10),
                              char('0' + time.second() % 10)};
        sink.appendAscii(clock, sizeof clock);
        return;
    }
    case ValueKind::Text:
        sink.append(*static_cast<const QString *>(value.constData()));
        return;
    case ValueKind::Other:
        break;
    }
    sink.append(value.toString());
}

QString shortDateFormat()
{
    return localeTexts().date.format;
}

} // namespace ListForms::Internal
