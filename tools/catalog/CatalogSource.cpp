#include "CatalogSource.h"

#include "local/SqliteDb.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace CatalogTool {

namespace {

QString position(const Location &location)
{
    return QStringLiteral("%1:%2").arg(location.file).arg(location.line);
}

// Cells are separated by a single "|"; "||" is Oracle's concatenation and stays in the cell.
QStringList splitCells(const QString &line)
{
    QStringList cells;
    QString cell;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        const bool pipeBefore = i > 0 && line.at(i - 1) == QLatin1Char('|');
        const bool pipeAfter = i + 1 < line.size() && line.at(i + 1) == QLatin1Char('|');
        if (c == QLatin1Char('|') && !pipeBefore && !pipeAfter) {
            cells << cell.trimmed();
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells << cell.trimmed();
    return cells;
}

bool isComment(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('#'));
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

// Top-level positions: outside quotes, comments and parentheses.
struct SqlScanner
{
    const QString &sql;
    qsizetype pos = 0;
    int depth = 0;

    // Steps over one character or one whole quoted text or comment; returns false at the end.
    // inCode is set when the character stepped over was plain SQL at the current depth.
    bool next(bool &inCode)
    {
        inCode = false;
        if (pos >= sql.size())
            return false;
        const QChar c = sql.at(pos);
        const auto skipTo = [this](const QString &end, qsizetype from) {
            const qsizetype found = sql.indexOf(end, from);
            pos = found < 0 ? sql.size() : found + end.size();
        };
        if (c == QLatin1Char('\'')) {
            // '' inside a literal is a quote; scanning on from the closing quote handles it.
            skipTo(QStringLiteral("'"), pos + 1);
        } else if (c == QLatin1Char('"')) {
            skipTo(QStringLiteral("\""), pos + 1);
        } else if (sql.mid(pos, 2) == QLatin1String("--")) {
            skipTo(QStringLiteral("\n"), pos + 2);
        } else if (sql.mid(pos, 2) == QLatin1String("/*")) {
            skipTo(QStringLiteral("*/"), pos + 2);
        } else {
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            inCode = true;
            ++pos;
        }
        return true;
    }
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') ||
           c == QLatin1Char('#');
}

// The bind parameter names (":name") of a statement, outside quotes and comments.
QStringList bindNames(const QString &sql)
{
    QStringList names;
    SqlScanner scanner{sql};
    bool inCode = false;
    qsizetype start = 0;
    while (start = scanner.pos, scanner.next(inCode)) {
        if (!inCode || sql.at(start) != QLatin1Char(':'))
            continue;
        if (start > 0 && sql.at(start - 1) == QLatin1Char(':'))
            continue;
        qsizetype end = start + 1;
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == '_'))
            ++end;
        if (end > start + 1) {
            const QString name = sql.mid(start + 1, end - start - 1);
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
        }
    }
    return names;
}

// Finds a keyword at the top level of the statement, from a position on.
qsizetype findTopLevelWord(const QString &sql, const QString &word, qsizetype from)
{
    SqlScanner scanner{sql};
    scanner.pos = from;
    bool inCode = false;
    qsizetype start = 0;
    while (start = scanner.pos, scanner.next(inCode)) {
        if (!inCode || scanner.depth != 0)
            continue;
        if (sql.mid(start, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            continue;
        const bool boundaryBefore = start == 0 || !isWordChar(sql.at(start - 1));
        const qsizetype after = start + word.size();
        const bool boundaryAfter = after >= sql.size() || !isWordChar(sql.at(after));
        if (boundaryBefore && boundaryAfter)
            return start;
    }
    return -1;
}

QStringList splitTopLevelCommas(const QString &list)
{
    QStringList items;
    SqlScanner scanner{list};
    bool inCode = false;
    qsizetype start = 0;
    qsizetype itemStart = 0;
    while (start = scanner.pos, scanner.next(inCode)) {
        if (inCode && scanner.depth == 0 && list.at(start) == QLatin1Char(',')) {
            items << list.mid(itemStart, start - itemStart).trimmed();
            itemStart = start + 1;
        }
    }
    items << list.mid(itemStart).trimmed();
    return items;
}

// The name a select-list item gives its result column, upper case; empty for "*".
QString resultColumnName(const QString &item)
{
    static const QRegularExpression quotedAlias(QStringLiteral(R"re(\s"([^"]+)"$)re"));
    static const QRegularExpression plainAlias(
        QStringLiteral(R"re(^(.*[\w$#)'"])\s+(?:AS\s+)?([A-Za-z][\w$#]*)$)re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression qualifiedName(
        QStringLiteral(R"re(^(?:"?[A-Za-z][\w$#]*"?\.)*"?([A-Za-z][\w$#]*)"?$)re"));
    if (item == QLatin1String("*") || item.endsWith(QLatin1String(".*")))
        return QString();
    if (const auto match = quotedAlias.match(item); match.hasMatch())
        return match.captured(1).toUpper();
    if (const auto match = plainAlias.match(item); match.hasMatch()) {
        const QString alias = match.captured(2);
        // "CASE ... END" and "x IS NULL" end in a keyword, not an alias.
        static const QStringList keywords{QStringLiteral("END"), QStringLiteral("NULL")};
        if (!keywords.contains(alias, Qt::CaseInsensitive))
            return alias.toUpper();
    }
    if (const auto match = qualifiedName.match(item); match.hasMatch())
        return match.captured(1).toUpper();
    QString name = item.toUpper();
    name.remove(QRegularExpression(QStringLiteral(R"re(\s)re")));
    return name;
}

} // namespace

QString SourceError::text() const
{
    return QStringLiteral("%1: error: %2").arg(position(this->at), message);
}

const QStringList &Catalog::dataTypeNames()
{
    static const QStringList names =
        QStringLiteral(
            "ftUnknown ftString ftSmallint ftInteger ftWord ftBoolean ftFloat ftCurrency ftBCD "
            "ftDate "
            "ftTime ftDateTime ftBytes ftVarBytes ftAutoInc ftBlob ftMemo ftGraphic ftFmtMemo "
            "ftParadoxOle ftDBaseOle ftTypedBinary ftCursor ftFixedChar ftWideString ftLargeint "
            "ftADT "
            "ftArray ftReference ftDataSet ftOraBlob ftOraClob ftVariant ftInterface ftIDispatch "
            "ftGuid ftTimeStamp ftFMTBcd")
            .split(QLatin1Char(' '));
    return names;
}

void Catalog::error(const Location &location, const QString &message)
{
    m_errors.push_back({location, message});
}

// Reads one file block by block: a header line "[kind arguments]" and the lines up to the next.
class Catalog::Reader
{
public:
    Reader(Catalog &catalog, const QString &fileName)
        : m_catalog(catalog)
        , m_file(fileName)
    {}

    void read(const QString &text)
    {
        static const QRegularExpression header(QStringLiteral(R"re(^\[(\w+)\s*([^\]]*)\]\s*$)re"));
        QStringList lines = text.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        for (int i = 0; i < lines.size(); ++i) {
            const auto match = header.match(lines[i]);
            if (match.hasMatch()) {
                finishBlock();
                m_kind = match.captured(1).toLower();
                m_arguments = match.captured(2).trimmed();
                m_blockAt = {m_file, i + 1};
                m_body.clear();
                m_inBlock = true;
            } else if (m_inBlock) {
                m_body.push_back({lines[i], i + 1});
            } else if (!isBlank(lines[i]) && !isComment(lines[i])) {
                fail(i + 1, QStringLiteral("text outside a block; a block starts with a line "
                                           "such as [dataset 1000]"));
            }
        }
        finishBlock();
    }

private:
    struct Line
    {
        QString text;
        int number;
    };

    void fail(int line, const QString &message) { m_catalog.error({m_file, line}, message); }
    Location where(int line) const { return {m_file, line}; }

    void finishBlock()
    {
        if (!m_inBlock)
            return;
        m_inBlock = false;
        if (m_kind == QLatin1String("dataset"))
            readDataSet();
        else if (m_kind == QLatin1String("fields"))
            readRows(m_catalog.m_fields, 8, &Reader::readField);
        else if (m_kind == QLatin1String("params"))
            readRows(m_catalog.m_params, 3, &Reader::readParam);
        else if (m_kind == QLatin1String("filters"))
            readRows(m_catalog.m_filters, 3, &Reader::readFilter);
        else if (m_kind == QLatin1String("form"))
            readForm();
        else if (m_kind == QLatin1String("grid"))
            readGrid();
        else if (m_kind == QLatin1String("conf"))
            readConf();
        else if (m_kind == QLatin1String("listforms"))
            readListForms();
        else if (m_kind == QLatin1String("strings"))
            readStrings();
        else
            fail(m_blockAt.line,
                 QStringLiteral("unknown block [%1]; known blocks: dataset, fields, "
                                "params, filters, form, grid, conf, listforms, "
                                "strings")
                     .arg(m_kind));
    }

    // Lines that carry content: neither blank nor comments.
    QVector<Line> contentLines() const
    {
        QVector<Line> lines;
        for (const Line &line : m_body) {
            if (!isBlank(line.text) && !isComment(line.text))
                lines.push_back(line);
        }
        return lines;
    }

    std::optional<int> integerArgument(const QString &text, const QString &usage)
    {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok) {
            fail(m_blockAt.line, QStringLiteral("expected %1").arg(usage));
            return std::nullopt;
        }
        return value;
    }

    std::optional<int> integerCell(const Line &line, const QString &cell, const QString &what)
    {
        bool ok = false;
        const int value = cell.toInt(&ok);
        if (!ok) {
            fail(line.number,
                 QStringLiteral("%1 must be a whole number, not \"%2\"").arg(what, cell));
            return std::nullopt;
        }
        return value;
    }

    // A T/F flag; an empty cell takes the default.
    QString flagCell(const Line &line, const QString &cell, const QString &what,
                     const QString &fallback)
    {
        if (cell.isEmpty())
            return fallback;
        if (cell == QLatin1String("T") || cell == QLatin1String("F"))
            return cell;
        fail(line.number, QStringLiteral("%1 must be T, F or empty, not \"%2\"").arg(what, cell));
        return fallback;
    }

    QString dataTypeCell(const Line &line, const QString &cell)
    {
        if (!cell.isEmpty() && !dataTypeNames().contains(cell))
            fail(line.number, QStringLiteral("unknown data type \"%1\"").arg(cell));
        return cell;
    }

    // Splits a table line into exactly `count` cells, the missing ones empty.
    std::optional<QStringList> cells(const Line &line, int count)
    {
        QStringList result = splitCells(line.text);
        if (result.size() > count) {
            fail(line.number, QStringLiteral("%1 cells where at most %2 are expected (a lone "
                                             "\"|\" separates cells)")
                                  .arg(result.size())
                                  .arg(count));
            return std::nullopt;
        }
        while (result.size() < count)
            result << QString();
        return result;
    }

    void readDataSet()
    {
        const auto id = integerArgument(m_arguments, QStringLiteral("[dataset ID]"));
        if (!id)
            return;
        QStringList sql;
        for (const Line &line : m_body) {
            if (!isComment(line.text))
                sql << line.text;
        }
        while (!sql.isEmpty() && isBlank(sql.first()))
            sql.removeFirst();
        while (!sql.isEmpty() && isBlank(sql.last()))
            sql.removeLast();
        if (sql.isEmpty()) {
            fail(m_blockAt.line, QStringLiteral("dataset %1 has no SQL text").arg(*id));
            return;
        }
        if (m_catalog.m_dataSets.contains(*id)) {
            fail(m_blockAt.line, QStringLiteral("dataset %1 is already defined at %2")
                                     .arg(*id)
                                     .arg(position(m_catalog.m_dataSets[*id].at)));
            return;
        }
        // CR LF, as every statement text of the console is written: the log flattens on CR.
        m_catalog.m_dataSets.insert(*id, {m_blockAt, *id, sql.join(QStringLiteral("\r\n"))});
    }

    template <typename Row>
    void readRows(QMap<int, RowBlock<Row>> &blocks, int cellCount,
                  std::optional<Row> (Reader::*readRow)(const Line &, const QStringList &))
    {
        const auto id = integerArgument(m_arguments, QStringLiteral("[%1 DATASET_ID]").arg(m_kind));
        if (!id)
            return;
        if (blocks.contains(*id)) {
            fail(m_blockAt.line, QStringLiteral("[%1 %2] is already given at %3")
                                     .arg(m_kind)
                                     .arg(*id)
                                     .arg(position(blocks[*id].at)));
            return;
        }
        RowBlock<Row> block{m_blockAt, {}};
        for (const Line &line : contentLines()) {
            const auto rowCells = cells(line, cellCount);
            if (!rowCells)
                continue;
            if (auto row = (this->*readRow)(line, *rowCells))
                block.rows.push_back(*row);
        }
        blocks.insert(*id, block);
    }

    std::optional<FieldRow> readField(const Line &line, const QStringList &c)
    {
        FieldRow row;
        row.at = where(line.number);
        row.expr = c[0];
        if (row.expr.isEmpty()) {
            fail(line.number, QStringLiteral("a field needs an expression"));
            return std::nullopt;
        }
        row.alias = c[1];
        if (!c[2].isEmpty()) {
            row.sortIndex = integerCell(line, c[2], QStringLiteral("Sort"));
            if (!row.sortIndex)
                return std::nullopt;
        }
        row.sortDesc = flagCell(line, c[3], QStringLiteral("Desc"), QStringLiteral("F"));
        row.filter = flagCell(line, c[4], QStringLiteral("Filter"), QStringLiteral("F"));
        row.displayLabel = c[5];
        row.dataType = dataTypeCell(line, c[6]);
        row.enabled = flagCell(line, c[7], QStringLiteral("Enabled"), QStringLiteral("T"));
        return row;
    }

    std::optional<ParamRow> readParam(const Line &line, const QStringList &c)
    {
        ParamRow row;
        row.at = where(line.number);
        row.name = c[0];
        if (row.name.startsWith(QLatin1Char(':')))
            row.name.remove(0, 1);
        if (row.name.isEmpty()) {
            fail(line.number, QStringLiteral("a parameter needs a name"));
            return std::nullopt;
        }
        if (c[1].isEmpty())
            fail(line.number, QStringLiteral("parameter %1 needs a data type").arg(row.name));
        row.dataType = dataTypeCell(line, c[1]);
        if (c[2] == QLatin1String("''"))
            row.value = QString(QLatin1String(""));
        else if (!c[2].isEmpty())
            row.value = c[2];
        return row;
    }

    std::optional<FilterRow> readFilter(const Line &line, const QStringList &c)
    {
        FilterRow row;
        row.at = where(line.number);
        const auto index = integerCell(line, c[0], QStringLiteral("Index"));
        if (!index)
            return std::nullopt;
        row.index = *index;
        row.name = c[1];
        row.condition = c[2];
        return row;
    }

    void readForm()
    {
        const auto id = integerArgument(m_arguments, QStringLiteral("[form ID]"));
        if (!id)
            return;
        const QVector<Line> lines = contentLines();
        if (lines.size() > 1)
            fail(lines[1].number, QStringLiteral("a form block holds one line, its caption"));
        if (m_catalog.m_forms.contains(*id)) {
            fail(m_blockAt.line, QStringLiteral("form %1 is already defined at %2")
                                     .arg(*id)
                                     .arg(position(m_catalog.m_forms[*id].at)));
            return;
        }
        m_catalog.m_forms.insert(
            *id, {m_blockAt, *id, lines.isEmpty() ? QString() : lines.first().text.trimmed()});
    }

    void readGrid()
    {
        static const QRegularExpression arguments(
            QStringLiteral(R"re(^(-?\d+)\s*/\s*(\d+)\s+dataset\s+(-?\d+)$)re"),
            QRegularExpression::CaseInsensitiveOption);
        const auto match = arguments.match(m_arguments);
        if (!match.hasMatch()) {
            fail(m_blockAt.line, QStringLiteral("expected [grid FORM_ID/GRID dataset DATASET_ID]"));
            return;
        }
        Grid grid;
        grid.at = m_blockAt;
        grid.formId = match.captured(1).toInt();
        grid.gridId = match.captured(2).toInt();
        grid.dataSetId = match.captured(3).toInt();
        for (const Grid &other : std::as_const(m_catalog.m_grids)) {
            if (other.formId == grid.formId && other.gridId == grid.gridId) {
                fail(m_blockAt.line, QStringLiteral("grid %1/%2 is already defined at %3")
                                         .arg(grid.formId)
                                         .arg(grid.gridId)
                                         .arg(position(other.at)));
                return;
            }
        }
        for (const Line &line : contentLines()) {
            const auto c = cells(line, 7);
            if (!c)
                continue;
            ColumnRow row;
            row.at = where(line.number);
            row.fieldName = (*c)[0];
            if (row.fieldName.isEmpty()) {
                fail(line.number, QStringLiteral("a column needs a field name"));
                continue;
            }
            row.caption = (*c)[1];
            row.hint = (*c)[2];
            if ((*c)[3].isEmpty()) {
                fail(line.number, QStringLiteral("column %1 needs a width").arg(row.fieldName));
                continue;
            }
            const auto width = integerCell(line, (*c)[3], QStringLiteral("Width"));
            if (!width)
                continue;
            row.width = *width;
            row.visible = flagCell(line, (*c)[4], QStringLiteral("Visible"), QStringLiteral("T"));
            row.displayFormat = (*c)[5];
            row.enabled = flagCell(line, (*c)[6], QStringLiteral("Enabled"), QStringLiteral("T"));
            grid.columns.push_back(row);
        }
        m_catalog.m_grids.push_back(grid);
    }

    void addConf(const ConfRow &row)
    {
        for (const ConfRow &other : std::as_const(m_catalog.m_conf)) {
            if (other.section.compare(row.section, Qt::CaseInsensitive) == 0 &&
                other.name.compare(row.name, Qt::CaseInsensitive) == 0) {
                fail(row.at.line, QStringLiteral("configuration key %1/%2 is already defined at %3")
                                      .arg(row.section, row.name, position(other.at)));
                return;
            }
        }
        m_catalog.m_conf.push_back(row);
    }

    void readConf()
    {
        for (const Line &line : contentLines()) {
            const auto c = cells(line, 5);
            if (!c)
                continue;
            ConfRow row{where(line.number), (*c)[0], (*c)[1], (*c)[2], (*c)[3], (*c)[4]};
            if (row.section.isEmpty() || row.name.isEmpty()) {
                fail(line.number, QStringLiteral("a configuration key needs a section and a name"));
                continue;
            }
            dataTypeCell(line, row.dataType);
            if (row.paramType != QLatin1String("P") && row.paramType != QLatin1String("B")) {
                fail(line.number, QStringLiteral("ParamType must be P (per profile) or B (global), "
                                                 "not \"%1\"")
                                      .arg(row.paramType));
                continue;
            }
            addConf(row);
        }
    }

    // Every list form keeps its column settings under its form key.
    void readListForms()
    {
        for (const Line &line : contentLines()) {
            const QString key = line.text.trimmed();
            if (key.contains(QLatin1Char('|')) || key.contains(QLatin1Char(' '))) {
                fail(line.number, QStringLiteral("one form key per line, not \"%1\"").arg(key));
                continue;
            }
            const Location location = where(line.number);
            addConf({location, key, QStringLiteral("AutoFitCols"), QStringLiteral("False"),
                     QStringLiteral("ftBoolean"), QStringLiteral("P")});
            addConf({location, key, QStringLiteral("ColsWidth"), QString(),
                     QStringLiteral("ftString"), QStringLiteral("P")});
        }
    }

    void readStrings()
    {
        for (const Line &line : contentLines()) {
            const auto c = cells(line, 2);
            if (!c)
                continue;
            StringRow row{where(line.number), (*c)[0], (*c)[1]};
            if (row.eng.isEmpty()) {
                fail(line.number, QStringLiteral("a translation needs its English text"));
                continue;
            }
            const auto same =
                std::find_if(m_catalog.m_strings.cbegin(), m_catalog.m_strings.cend(),
                             [&row](const StringRow &other) { return other.eng == row.eng; });
            if (same != m_catalog.m_strings.cend()) {
                fail(line.number, QStringLiteral("\"%1\" is already translated at %2")
                                      .arg(row.eng, position(same->at)));
                continue;
            }
            m_catalog.m_strings.push_back(row);
        }
    }

    Catalog &m_catalog;
    QString m_file;
    bool m_inBlock = false;
    QString m_kind;
    QString m_arguments;
    Location m_blockAt;
    QVector<Line> m_body;
};

void Catalog::readFolder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.qvc")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &file : std::as_const(files))
        readFile(file);
}

void Catalog::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error({path, 0}, QStringLiteral("cannot read: %1").arg(file.errorString()));
        return;
    }
    readText(path, QString::fromUtf8(file.readAll()));
}

void Catalog::readText(const QString &fileName, const QString &text)
{
    Reader(*this, fileName).read(text);
}

std::optional<QStringList> Catalog::resultColumns(int dataSetId) const
{
    const auto dataSet = m_dataSets.constFind(dataSetId);
    if (dataSet == m_dataSets.cend())
        return std::nullopt;
    QString sql = dataSet->sql;
    // The select list the program builds from the enabled fields, in their order.
    QStringList items;
    for (const FieldRow &field : m_fields.value(dataSetId).rows) {
        if (field.enabled != QLatin1String("T"))
            continue;
        items << (field.alias.trimmed().isEmpty() ? field.expr : field.expr + u' ' + field.alias);
    }
    if (!items.isEmpty())
        sql.replace(QStringLiteral("<fields>"), items.join(QStringLiteral(", ")),
                    Qt::CaseInsensitive);
    else if (sql.contains(QStringLiteral("<fields>"), Qt::CaseInsensitive))
        return std::nullopt;

    const qsizetype select = findTopLevelWord(sql, QStringLiteral("SELECT"), 0);
    if (select < 0 || !sql.left(select).trimmed().isEmpty())
        return std::nullopt;
    const qsizetype listStart = select + 6;
    const qsizetype from = findTopLevelWord(sql, QStringLiteral("FROM"), listStart);
    if (from < 0)
        return std::nullopt;
    QString list = sql.mid(listStart, from - listStart).trimmed();
    static const QRegularExpression distinct(QStringLiteral(R"re(^(DISTINCT|UNIQUE|ALL)\s+)re"),
                                             QRegularExpression::CaseInsensitiveOption);
    list.remove(distinct);
    QStringList names;
    for (const QString &item : splitTopLevelCommas(list)) {
        const QString name = resultColumnName(item);
        if (name.isEmpty())
            return std::nullopt;
        names << name;
    }
    return names;
}

void Catalog::validate()
{
    for (const Grid &grid : std::as_const(m_grids)) {
        if (!m_forms.contains(grid.formId))
            error(grid.at, QStringLiteral("grid %1/%2 belongs to form %1, which has no [form %1] "
                                          "block")
                               .arg(grid.formId)
                               .arg(grid.gridId));
        if (!m_dataSets.contains(grid.dataSetId)) {
            error(grid.at, QStringLiteral("grid %1/%2 names dataset %3, which is not defined")
                               .arg(grid.formId)
                               .arg(grid.gridId)
                               .arg(grid.dataSetId));
            continue;
        }
        const std::optional<QStringList> columns = resultColumns(grid.dataSetId);
        if (!columns)
            continue;
        for (const ColumnRow &column : grid.columns) {
            if (!columns->contains(column.fieldName, Qt::CaseInsensitive))
                error(column.at, QStringLiteral("column %1 is no result column of dataset %2 "
                                                "(it gives %3)")
                                     .arg(column.fieldName)
                                     .arg(grid.dataSetId)
                                     .arg(columns->join(QStringLiteral(", "))));
        }
    }

    const auto checkOwner = [this](const Location &location, const QString &kind, int id) {
        if (!m_dataSets.contains(id))
            error(
                location,
                QStringLiteral("[%1 %2] names dataset %2, which is not defined").arg(kind).arg(id));
    };
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        checkOwner(it->at, QStringLiteral("fields"), it.key());
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        checkOwner(it->at, QStringLiteral("filters"), it.key());
        QSet<int> indexes;
        for (const FilterRow &row : it->rows) {
            if (indexes.contains(row.index))
                error(row.at, QStringLiteral("filter %1 of dataset %2 is given twice")
                                  .arg(row.index)
                                  .arg(it.key()));
            indexes.insert(row.index);
        }
    }
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        checkOwner(it->at, QStringLiteral("params"), it.key());
        QStringList names;
        for (const ParamRow &row : it->rows) {
            if (names.contains(row.name, Qt::CaseInsensitive))
                error(row.at, QStringLiteral("parameter %1 of dataset %2 is given twice")
                                  .arg(row.name)
                                  .arg(it.key()));
            names << row.name;
        }
    }

    // Every ":name" of a query needs a parameter row, or the query cannot be opened.
    for (const DataSet &dataSet : std::as_const(m_dataSets)) {
        QStringList declared;
        for (const ParamRow &row : m_params.value(dataSet.id).rows)
            declared << row.name;
        for (const QString &name : bindNames(dataSet.sql)) {
            if (!declared.contains(name, Qt::CaseInsensitive))
                error(dataSet.at, QStringLiteral("dataset %1 uses :%2, which has no row in "
                                                 "[params %1]")
                                      .arg(dataSet.id)
                                      .arg(name));
        }
    }
}

void Catalog::writeTo(Local::SqliteDb &db, const QString &schemaSql) const
{
    db.exec(schemaSql);
    Local::Transaction transaction(db);

    auto insert = [&db](const QString &sql, const QVariantList &values) {
        Local::Statement statement = db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        statement.step();
    };
    const auto nullable = [](const std::optional<int> &value) {
        return value ? QVariant(*value) : QVariant();
    };
    // Empty cells are stored as empty texts, never as NULL.
    const auto text = [](const QString &value) {
        return QVariant(value.isNull() ? QStringLiteral("") : value);
    };

    for (const Form &form : m_forms)
        insert(QStringLiteral("INSERT INTO Forms (ID, Caption) VALUES (?, ?)"),
               {form.id, text(form.caption)});
    for (const DataSet &dataSet : m_dataSets)
        insert(QStringLiteral("INSERT INTO DataSets (ID, SQL) VALUES (?, ?)"),
               {dataSet.id, dataSet.sql});
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        int position = 0;
        for (const FieldRow &f : it->rows)
            insert(QStringLiteral("INSERT INTO Fields (DataSetID, Expr, Alias, SortIndex, SortDesc,"
                                  " Enabled, PIndex, Filter, DisplayLabel, DataType)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {it.key(), f.expr, text(f.alias), nullable(f.sortIndex), f.sortDesc, f.enabled,
                    ++position, f.filter, text(f.displayLabel), text(f.dataType)});
    }
    for (auto it = m_params.cbegin(); it != m_params.cend(); ++it) {
        int position = 0;
        for (const ParamRow &p : it->rows)
            insert(QStringLiteral("INSERT INTO Params (DataSetID, Name, DataType, Value, Pindex)"
                                  " VALUES (?, ?, ?, ?, ?)"),
                   {it.key(), p.name, p.dataType, p.value, ++position});
    }
    for (auto it = m_filters.cbegin(); it != m_filters.cend(); ++it) {
        for (const FilterRow &f : it->rows)
            insert(QStringLiteral("INSERT INTO Filters (DataSetID, PIndex, Name, Condition)"
                                  " VALUES (?, ?, ?, ?)"),
                   {it.key(), f.index, text(f.name), text(f.condition)});
    }
    for (const Grid &grid : m_grids) {
        insert(QStringLiteral("INSERT INTO Grids (FormID, ID, DataSetID) VALUES (?, ?, ?)"),
               {grid.formId, grid.gridId, grid.dataSetId});
        int position = 0;
        for (const ColumnRow &c : grid.columns)
            insert(QStringLiteral("INSERT INTO Columns (FormID, GridID, FieldName, Caption, Hint,"
                                  " Width, Visible, DisplayFormat, Enabled, PIndex)"
                                  " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {grid.formId, grid.gridId, c.fieldName, text(c.caption), text(c.hint), c.width,
                    c.visible, text(c.displayFormat), c.enabled, ++position});
    }
    for (const ConfRow &c : m_conf)
        insert(QStringLiteral("INSERT INTO Conf (Section, Name, Value, DataType, ParamType)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {c.section, c.name, text(c.value), text(c.dataType), c.paramType});
    for (const StringRow &s : m_strings)
        insert(QStringLiteral("INSERT INTO Strings (Eng, Rus) VALUES (?, ?)"),
               {s.eng, text(s.rus)});
    transaction.commit();
}

} // namespace CatalogTool
