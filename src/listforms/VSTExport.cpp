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

// Besides the separator and quotes, line breaks are quoted too: a cell with a line break
// (alert messages, SQL texts) would otherwise split its row in two.
// Where the grid's text goes: a QString, or Windows-1251 bytes for a file, so that a big list
// is encoded while it is written instead of being built twice.
struct StringSink
{
    QString text;
    void append(QStringView part) { text += part; }
};

struct Cp1251Sink
{
    QByteArray bytes;
    void append(QStringView part) { AppendCp1251(bytes, part); }
};

// Besides the separator and quotes, line breaks are quoted too: a cell with a line break
// (alert messages, SQL texts) would otherwise split its row in two.
template<typename Sink>
void appendCell(Sink &sink, const QString &text, QChar separator)
{
    const bool needsQuotes = std::any_of(text.cbegin(), text.cend(), [&](QChar c) {
        return c == separator || c == QLatin1Char('"') || c == QLatin1Char('\r')
               || c == QLatin1Char('\n');
    });
    if (!needsQuotes) {
        sink.append(text);
        return;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    sink.append(u"\"");
    sink.append(quoted);
    sink.append(u"\"");
}

template<typename Sink>
void writeGridText(const VSTGrid &grid, QChar separator, Sink &sink)
{
    const Internal::LocalePin pin;
    const VSTModel &model = grid.vstModel();
    const QVector<int> columns = exportedColumns(grid);
    const auto appendLine = [&](const auto &cellOf) {
        for (int i = 0; i < columns.size(); ++i) {
            if (i > 0)
                sink.append(QStringView(&separator, 1));
            appendCell(sink, cellOf(columns[i]), separator);
        }
        sink.append(kCrLf);
    };
    appendLine([&](int column) { return model.column(column).Caption; });
    for (int node : model.shownNodes())
        appendLine([&](int column) { return model.cellText(node, column); });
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
    StringSink sink;
    writeGridText(grid, separator, sink);
    return sink.text;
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
    Cp1251Sink text;
    switch (format) {
    case efCSV:
        writeGridText(grid, ListSeparator(), text);
        return text.bytes;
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
        return text.bytes;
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
