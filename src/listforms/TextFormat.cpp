#include "TextFormat.h"

#include <QLocale>

#include <charconv>

namespace ListForms::Internal {

namespace {

// A short date format split into fields and literals once per locale.
struct DatePattern
{
    enum Field { Literal, Day, Day2, Month, Month2, Year2, Year4 };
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
        else if (c == QLatin1Char('M') && run <= 2)
            field = run == 1 ? DatePattern::Month : DatePattern::Month2;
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
};

// The default locale's texts, worked out again only when the default locale changes.
const LocaleTexts &localeTexts()
{
    static LocaleTexts cached;
    static bool ready = false;
    const QLocale current;
    if (!ready || !(current == cached.locale)) {
        cached.locale = current;
        const QString point = current.decimalPoint();
        cached.decimalPoint = point.size() == 1 ? point[0] : QLatin1Char('.');
        QString format = current.dateFormat(QLocale::ShortFormat);
        if (!format.contains(QLatin1String("yyyy")))
            format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        cached.date = parsePattern(format);
        ready = true;
    }
    return cached;
}

void appendNumber(QString &out, int value, int width)
{
    char buf[16];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    for (auto n = end - buf; n < width; ++n)
        out += QLatin1Char('0');
    out += QLatin1String(buf, end - buf);
}

} // namespace

QString formatFloat(double value)
{
    char buf[64];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15).ptr;
    QString text = QString::fromLatin1(buf, end - buf);
    const QChar point = localeTexts().decimalPoint;
    if (point != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), point);
    return text;
}

QString shortDateFormat()
{
    return localeTexts().date.format;
}

QString formatDate(QDate date)
{
    const LocaleTexts &texts = localeTexts();
    if (!texts.date.usable || !date.isValid())
        return texts.locale.toString(date, texts.date.format);
    QString out;
    out.reserve(10);
    for (const DatePattern::Part &part : texts.date.parts) {
        switch (part.field) {
        case DatePattern::Literal: out += part.text; break;
        case DatePattern::Day: appendNumber(out, date.day(), 1); break;
        case DatePattern::Day2: appendNumber(out, date.day(), 2); break;
        case DatePattern::Month: appendNumber(out, date.month(), 1); break;
        case DatePattern::Month2: appendNumber(out, date.month(), 2); break;
        case DatePattern::Year2: appendNumber(out, date.year() % 100, 2); break;
        case DatePattern::Year4: appendNumber(out, date.year(), 4); break;
        }
    }
    return out;
}

void appendUtf8(QByteArray &out, QStringView text, bool fold)
{
    const qsizetype start = out.size();
    out.resize(start + text.size() * 3);
    char *p = out.data() + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (c < 0x80) {
            *p++ = char(fold && c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode()))
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (fold)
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
    out.resize(p - out.data());
}

} // namespace ListForms::Internal
