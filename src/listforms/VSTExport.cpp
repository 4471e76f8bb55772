#include "VSTExport.h"

#include "Cp1251.h"
#include "TextFormat.h"
#include "VSTGrid.h"

#include "core/DialogForm.h"
#include "core/Modal.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace ListForms {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QVector<int> exportedColumns(const VSTGrid &grid)
{
    const QHeaderView *header = grid.header();
    const VSTModel &model = grid.vstModel();
    QVector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < model.columns().size() && model.column(logical).Visible)
            columns.append(logical);
    }
    return columns;
}

// Whether a cell holds a unit that makes it quoted: the separator, a double quote or a line
// break. Every cell of a list is checked, so the test is a mask of the units below 64 (where
// the separators are) and one comparison, without a branch per unit.
class QuotedUnits
{
public:
    explicit QuotedUnits(char16_t separator)
        : m_separator(separator),
          m_below64((1ull << u'"') | (1ull << u'\r') | (1ull << u'\n') |
                    (separator < 64 ? 1ull << separator : 0))
    {
    }

    template <typename Unit> bool anyIn(const Unit *units, qsizetype count) const
    {
        bool any = false;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t unit = char16_t(std::make_unsigned_t<Unit>(units[i]));
            any |= (unit < 64 && ((m_below64 >> (unit & 63)) & 1)) | (unit == m_separator);
        }
        return any;
    }

    // Bytes of the code page (the separators are ASCII there), eight at a time.
    bool anyIn(const char *bytes, qsizetype count) const
    {
        qsizetype i = 0;
        for (; i + 8 <= count; i += 8) {
            quint64 word = 0;
            std::memcpy(&word, bytes + i, sizeof word);
            if (hasByte(word, '"') | hasByte(word, '\r') | hasByte(word, '\n') |
                hasByte(word, uchar(m_separator)))
                return true;
        }
        return anyIn<char>(bytes + i, count - i);
    }

private:
    static bool hasByte(quint64 word, uchar byte)
    {
        constexpr quint64 ones = 0x0101010101010101ull;
        const quint64 x = word ^ (ones * byte); // a zero byte where word holds byte
        return ((x - ones) & ~x & (ones << 7)) != 0;
    }

    char16_t m_separator;
    quint64 m_below64;
};

// Where the grid's text goes: a QString, or Windows-1251 bytes for a file, so that a big list
// is encoded while it is written instead of being built twice. Cells are written straight
// from their values and quoted afterwards in the rare case they need it.
class Utf16Text final : public Internal::TextSink
{
public:
    void append(QStringView part) override { text += part; }
    void appendAscii(const char *part, qsizetype size) override
    {
        text += QLatin1String(part, size);
    }
    qsizetype size() const { return text.size(); }

    // Encloses what was written since start in double quotes, each inner one doubled, when it
    // holds the separator, a double quote or a line break: a cell with a line break (alert
    // messages, SQL texts) would otherwise split its row in two.
    void quoteFrom(qsizetype start, QChar separator)
    {
        const QStringView cell = QStringView(text).mid(start);
        if (!QuotedUnits(separator.unicode()).anyIn(cell.utf16(), cell.size()))
            return;
        QString quoted = cell.toString();
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        text.truncate(start);
        text += QLatin1Char('"') + quoted + QLatin1Char('"');
    }

    void reserve(qsizetype size) { text.reserve(size); }
    void appendFrom(const Utf16Text &other, qsizetype start, qsizetype end)
    {
        text += QStringView(other.text).mid(start, end - start);
    }

    QString text;
};

class Cp1251Text final : public Internal::TextSink
{
public:
    void append(QStringView part) override
    {
        m_writer.commit(WriteCp1251(m_writer.room(part.size()), part));
    }
    void appendAscii(const char *part, qsizetype size) override { m_writer.write(part, size); }
    qsizetype size() const { return m_writer.size(); }

    // As Utf16Text::quoteFrom; the separators are ASCII, the same byte in the code page.
    void quoteFrom(qsizetype start, QChar separator)
    {
        const QByteArrayView cell(m_writer.data() + start, m_writer.size() - start);
        if (!QuotedUnits(separator.unicode()).anyIn(cell.data(), cell.size()))
            return;
        QByteArray quoted = cell.toByteArray();
        quoted.replace("\"", "\"\"");
        m_writer.truncate(start);
        m_writer.write("\"", 1);
        m_writer.write(quoted.constData(), quoted.size());
        m_writer.write("\"", 1);
    }

    void reserve(qsizetype size) { m_writer.room(size - m_writer.size()); }
    void appendFrom(const Cp1251Text &other, qsizetype start, qsizetype end)
    {
        m_writer.write(other.m_writer.data() + start, end - start);
    }

    QByteArray take()
    {
        m_writer.finish();
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    Internal::ByteWriter m_writer{m_bytes};
};

template<typename Text>
void writeGridText(const VSTGrid &grid, QChar separator, Text &out)
{
    const Internal::LocalePin pin;
    const VSTModel &model = grid.vstModel();
    const QVector<int> columns = exportedColumns(grid);
    const auto appendLine = [&](Text &to, const auto &appendCell) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                to.append(QStringView(&separator, 1));
            const qsizetype start = to.size();
            appendCell(to, columns[i]);
            to.quoteFrom(start, separator);
        }
        to.appendAscii("\r\n", 2);
    };
    const auto appendRow = [&](int node) {
        return [&model, node](Text &to, int column) { model.appendCellText(to, node, column); };
    };
    appendLine(out, [&](Text &to, int column) { to.append(model.column(column).Caption); });
    const QVector<int> nodes = model.shownNodes();
    if (std::is_sorted(nodes.begin(), nodes.end())) {
        for (int node : nodes)
            appendLine(out, appendRow(node));
        return;
    }
    // The rows of a sorted list lie scattered over the memory in the order they were loaded.
    // Writing them in that order and then copying the lines out in the list's order costs a
    // fraction of following the list's order through the rows.
    std::vector<qsizetype> lineOf(size_t(model.nodeCount()), -1);
    for (qsizetype k = 0; k < nodes.size(); ++k)
        lineOf[size_t(nodes[k])] = k;
    Text loadOrder;
    std::vector<std::pair<qsizetype, qsizetype>> lines(size_t(nodes.size()));
    for (int node = 0; node < model.nodeCount(); ++node) {
        const qsizetype line = lineOf[size_t(node)];
        if (line < 0)
            continue;
        const qsizetype start = loadOrder.size();
        appendLine(loadOrder, appendRow(node));
        lines[size_t(line)] = {start, loadOrder.size()};
    }
    out.reserve(out.size() + loadOrder.size());
    for (const auto &[start, end] : lines)
        out.appendFrom(loadOrder, start, end);
}

QString htmlEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        switch (unit) {
        case u'&': out += QLatin1String("&amp;"); continue;
        case u'<': out += QLatin1String("&lt;"); continue;
        case u'>': out += QLatin1String("&gt;"); continue;
        case u'"': out += QLatin1String("&quot;"); continue;
        default: break;
        }
        if (Cp1251Byte(unit) >= 0) {
            out += QChar(unit);
            continue;
        }
        char32_t code = unit;
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
            && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(unit, text[++i].unicode());
        out += QStringLiteral("&#%1;").arg(quint32(code));
    }
    return out;
}

QString htmlAlign(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral(" align=\"right\"");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral(" align=\"center\"");
    return {};
}

QString rtfEscaped(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'\\': out += QLatin1String("\\\\"); continue;
        case u'{': out += QLatin1String("\\{"); continue;
        case u'}': out += QLatin1String("\\}"); continue;
        case u'\t': out += QLatin1String("\\tab "); continue;
        case u'\n': out += QLatin1String("\\line "); continue;
        case u'\r': continue;
        default: break;
        }
        if (unit < 0x80) {
            out += ch;
            continue;
        }
        const int byte = Cp1251Byte(unit);
        if (byte >= 0)
            out += QStringLiteral("\\'%1").arg(byte, 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1?").arg(int(qint16(unit)));
    }
    return out;
}

QString rtfAlign(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return QStringLiteral("\\qr");
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("\\qc");
    return QStringLiteral("\\ql");
}

} // namespace

QStringList VSTExportFilters()
{
    return {QStringLiteral("CSV (разделители - запятые) (*.csv)"),
            QStringLiteral("Веб-страница (*.html)"),
            QStringLiteral("Текст в формате RTF (*.rtf)"),
            QStringLiteral("Обычный текст (*.txt)")};
}

QChar ListSeparator()
{
    return QLocale().decimalPoint() == QLatin1String(",") ? QLatin1Char(';') : QLatin1Char(',');
}

QString VSTExportFileName(const QString &fileName, int format)
{
    // Only the name part counts: a dot in a folder name is no extension.
    const qsizetype nameStart = fileName.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot >= nameStart;
    const auto withExtension = [&](const QString &extension) {
        return (hasExtension ? fileName.left(dot) : fileName) + extension;
    };
    switch (format) {
    case efCSV:
        return withExtension(QStringLiteral(".csv"));
    case efHTML:
        return hasExtension ? fileName : fileName + QStringLiteral(".html");
    case efRTF:
        return withExtension(QStringLiteral(".rtf"));
    default:
        return withExtension(QStringLiteral(".txt"));
    }
}

QString VSTContentToText(const VSTGrid &grid, QChar separator)
{
    Utf16Text text;
    writeGridText(grid, separator, text);
    return text.text;
}

QString VSTContentToHTML(const VSTGrid &grid)
{
    const Internal::LocalePin pin;
    const VSTModel &model = grid.vstModel();
    const QVector<int> columns = exportedColumns(grid);
    QString out = QStringLiteral(
        "<style type=\"text/css\">\r\n"
        "table.vst { border-collapse: collapse; font-family: Tahoma, Arial, sans-serif; "
        "font-size: 8pt; }\r\n"
        "table.vst th { background-color: #e4e4e4; border: 1px solid #a0a0a0; "
        "padding: 2px 6px; font-weight: bold; }\r\n"
        "table.vst td { border: 1px solid #c8c8c8; padding: 2px 6px; }\r\n"
        "</style>\r\n"
        "<table class=\"vst\">\r\n");
    const auto cell = [](const QString &tag, const QString &text, Qt::Alignment alignment) {
        return QLatin1Char('<') + tag + htmlAlign(alignment) + QLatin1Char('>')
               + (text.isEmpty() ? QStringLiteral("&nbsp;") : htmlEscaped(text))
               + QLatin1String("</") + tag + QLatin1Char('>');
    };
    out += QLatin1String("<tr>");
    for (int column : columns)
        out += cell(QStringLiteral("th"), model.column(column).Caption,
                    model.column(column).Alignment);
    out += QLatin1String("</tr>") + kCrLf;
    for (int node : model.shownNodes()) {
        out += QLatin1String("<tr>");
        for (int column : columns)
            out += cell(QStringLiteral("td"), model.cellText(node, column),
                        model.column(column).Alignment);
        out += QLatin1String("</tr>") + kCrLf;
    }
    out += QLatin1String("</table>") + kCrLf;
    return out;
}

QString VSTContentToRTF(const VSTGrid &grid)
{
    const Internal::LocalePin pin;
    const VSTModel &model = grid.vstModel();
    const QVector<int> columns = exportedColumns(grid);
    constexpr int kTwipsPerPixel = 15;
    QString rowDefinition = QStringLiteral("\\trowd\\trgaph60\\trleft0");
    int right = 0;
    for (int column : columns) {
        right += std::max(1, grid.columnWidthOf(column)) * kTwipsPerPixel;
        rowDefinition += QStringLiteral("\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs"
                                        "\\clbrdrr\\brdrs\\cellx%1")
                             .arg(right);
    }
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\r\n"
                                 "{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\r\n"
                                 "\\viewkind4\\uc1\\pard\\f0\\fs16\r\n");
    const auto appendRow = [&](const auto &cellOf, bool bold) {
        out += rowDefinition + kCrLf;
        for (int column : columns) {
            out += QLatin1String("\\pard\\intbl") + rtfAlign(model.column(column).Alignment);
            out += bold ? QLatin1String("\\b ") : QLatin1String(" ");
            out += rtfEscaped(cellOf(column));
            out += bold ? QLatin1String("\\b0\\cell") : QLatin1String("\\cell");
            out += kCrLf;
        }
        out += QLatin1String("\\row") + kCrLf;
    };
    appendRow([&](int column) { return model.column(column).Caption; }, true);
    for (int node : model.shownNodes())
        appendRow([&](int column) { return model.cellText(node, column); }, false);
    out += QLatin1String("\\pard\\par") + kCrLf + QLatin1Char('}');
    return out;
}

QByteArray VSTExportContent(const VSTGrid &grid, int format, const QString &name)
{
    QString content;
    Cp1251Text text;
    switch (format) {
    case efCSV:
        writeGridText(grid, ListSeparator(), text);
        return text.take();
    case efHTML:
        content = QStringLiteral("<html><body><head><meta http-equiv=Content-Type content=\""
                                 "text/html; charset=windows-1251\"><title>")
                  + htmlEscaped(name) + QLatin1String("</title></head>") + VSTContentToHTML(grid)
                  + QLatin1String("</body></html>");
        break;
    case efRTF:
        content = VSTContentToRTF(grid);
        break;
    default:
        writeGridText(grid, QLatin1Char('\t'), text);
        return text.take();
    }
    return ToCp1251(content);
}

bool VSTExportToFile(const VSTGrid &grid, const QString &fileName, int format,
                     const QString &name)
{
    QFile file(VSTExportFileName(fileName, format));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(VSTExportContent(grid, format, name)) < 0 || !file.flush()) {
        Core::ShowError(QStringLiteral("Не удалось записать файл %1: %2")
                                .arg(file.fileName(), file.errorString()));
        return false;
    }
    return true;
}

bool VSTExport(VSTGrid &grid, const QString &name)
{
    QFileDialog dialog(&grid, QStringLiteral("Вывести список в файл"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(VSTExportFilters());
    dialog.selectFile(name);
    if (Core::execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const int format = int(VSTExportFilters().indexOf(dialog.selectedNameFilter())) + 1;
    return VSTExportToFile(grid, dialog.selectedFiles().constFirst(), format, name);
}

} // namespace ListForms
