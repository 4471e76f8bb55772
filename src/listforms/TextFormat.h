#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

#include <cstring>

// Value texts for the grid's hot paths (search text, export), where a list of 100 000 rows
// converts a million values: the general QLocale formatting and temporary strings are kept out.
namespace ListForms::Internal {

// How the grid treats a value: NULL, numbers, dates, texts, anything else.
enum class ValueKind { Null, Integer, Float, DateTime, Text, Other };
ValueKind valueKindOf(const QVariant &value);

// Receives a text in pieces.
class TextSink
{
public:
    virtual ~TextSink() = default;
    virtual void append(QStringView text) = 0;
    virtual void appendAscii(const char *text, qsizetype size) = 0;
};

class StringSink final : public TextSink
{
public:
    explicit StringSink(QString &out) : m_out(out) {}
    void append(QStringView text) override { m_out += text; }
    void appendAscii(const char *text, qsizetype size) override
    {
        m_out += QLatin1String(text, size);
    }

private:
    QString &m_out;
};

// Bytes appended to a QByteArray that grows ahead of what is written, so that each of the
// millions of small pieces of a bulk pass costs a copy rather than a resize. What was written
// is the first size() bytes; finish() trims the array to them.
class ByteWriter
{
public:
    explicit ByteWriter(QByteArray &out)
        : m_out(out), m_data(out.data()), m_used(out.size()), m_capacity(out.size())
    {
    }
    qsizetype size() const { return m_used; }
    // Room for count more bytes; commit(end) then records how far they were written.
    char *room(qsizetype count)
    {
        if (m_used + count > m_capacity)
            grow(count);
        return m_data + m_used;
    }
    void commit(const char *end) { m_used = end - m_data; }
    void write(const char *bytes, qsizetype count)
    {
        std::memcpy(room(count), bytes, size_t(count));
        m_used += count;
    }
    void truncate(qsizetype size) { m_used = size; }
    const char *data() const { return m_data; }
    void finish() { m_out.truncate(m_used); }

private:
    void grow(qsizetype count);

    QByteArray &m_out;
    char *m_data;
    qsizetype m_used;
    qsizetype m_capacity;
};

// UTF-8, case-folded when fold is set; the array is trimmed when the sink goes.
class Utf8Sink final : public TextSink
{
public:
    Utf8Sink(QByteArray &out, bool fold) : m_out(out), m_fold(fold) {}
    ~Utf8Sink() override { m_out.finish(); }
    void append(QStringView text) override;
    void appendAscii(const char *text, qsizetype size) override;
    qsizetype size() const { return m_out.size(); }

private:
    ByteWriter m_out;
    bool m_fold;
};

// Keeps the default locale's texts for a bulk pass, so that each of a million values does not
// look the locale up again. Passes nest.
class LocalePin
{
public:
    LocalePin();
    ~LocalePin();
    LocalePin(const LocalePin &) = delete;
    LocalePin &operator=(const LocalePin &) = delete;
};

// The plain text of a value: integers in decimal, floats with 15 significant digits and the
// locale's decimal point, dates in the locale's short date format (with the time unless it is
// midnight), texts as they are, NULL as nothing.
void appendValueText(TextSink &sink, const QVariant &value);

// The locale's short date format, always with a four-digit year.
QString shortDateFormat();

} // namespace ListForms::Internal
