#include "QviAppFilter.h"

#include "ListQuery.h"

#include <algorithm>

namespace ListForms {

const QString FilterStartMarker = QStringLiteral("/* FILTER START */");
const QString FilterEndMarker = QStringLiteral("/* FILTER END */");

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct OperatorEntry
{
    const char *text;
    const char *sql;
};

constexpr OperatorEntry kOperators[] = {
    {"Содержит", "LIKE"}, {"Не содержит", "NOT LIKE"}, {"Равно", "="}, {"Не равно", "<>"},
    {">", ">"}, {"<", "<"}, {">=", ">="}, {"<=", "<="},
    {"Пусто", "IS NULL"}, {"Не пусто", "IS NOT NULL"},
};

bool isFilterParam(const TQueryParam &param)
{
    const QString &name = param.Name;
    return name.size() >= 2 && name[0] == QLatin1Char('F') && name[1] >= QLatin1Char('1')
           && name[1] <= QLatin1Char('9');
}

bool parenthesesBalance(QStringView text)
{
    return text.count(QLatin1Char('(')) == text.count(QLatin1Char(')'));
}

// The rewritten text without the block a previous filter inserted.
QString withoutFilterBlock(const QString &text, ListQuery &query)
{
    const qsizetype start = text.indexOf(FilterStartMarker);
    if (start < 0)
        return text;
    const qsizetype end = text.indexOf(FilterEndMarker, start + FilterStartMarker.size());
    if (end < 0)
        return text;
    query.removeParams(isFilterParam);
    QString result = text;
    return result.remove(start, end + FilterEndMarker.size() + 2 - start);
}

// Where the block goes, as 1-based positions with 0 for none: the outer GROUP BY, else the
// outer ORDER BY, else the end; and whether the outer query already has a WHERE.
struct Placement
{
    qsizetype where = 0;
    qsizetype groupBy = 0;
    qsizetype orderBy = 0;
};

Placement placementIn(const QString &text)
{
    Placement p;
    p.where = text.lastIndexOf(QLatin1String("WHERE ")) + 1;
    p.groupBy = text.lastIndexOf(QLatin1String("GROUP BY ")) + 1;
    p.orderBy = text.lastIndexOf(QLatin1String("ORDER BY ")) + 1;
    // An ORDER BY with a ")" after it, or before the last WHERE, belongs to a subquery.
    if (p.orderBy != 0
        && (text.indexOf(QLatin1Char(')'), p.orderBy - 1) >= 0 || p.orderBy < p.where))
        p.orderBy = 0;
    if (p.groupBy != 0) {
        if (p.groupBy < p.where) {
            p.groupBy = 0;
        } else {
            const QStringView rest = p.orderBy == 0 || p.orderBy <= p.groupBy
                                         ? QStringView(text).mid(p.groupBy - 1)
                                         : QStringView(text).mid(p.groupBy - 1,
                                                                 p.orderBy - p.groupBy);
            if (!parenthesesBalance(rest))
                p.groupBy = 0;
        }
    }
    if (p.where != 0 && !parenthesesBalance(QStringView(text).mid(p.where - 1 + 6)))
        p.where = 0;
    return p;
}

} // namespace

TQviAppFilterField *TQviAppFilter::findField(const QString &expr)
{
    for (TQviAppFilterField &field : Fields) {
        if (field.Expr == expr)
            return &field;
    }
    return nullptr;
}

QVector<TFilterPreset> TFilterCatalog::offeredPresets() const
{
    QVector<TFilterPreset> offered;
    std::copy_if(Presets.cbegin(), Presets.cend(), std::back_inserter(offered),
                 [](const TFilterPreset &p) { return p.PIndex > 0; });
    std::stable_sort(offered.begin(), offered.end(),
                     [](const TFilterPreset &a, const TFilterPreset &b) {
                         return a.PIndex < b.PIndex;
                     });
    return offered;
}

QString TFilterCatalog::condition(int pindex) const
{
    for (const TFilterPreset &preset : Presets) {
        if (preset.PIndex == pindex)
            return preset.Condition;
    }
    return {};
}

TFilterKind FilterKindOf(TFieldType type)
{
    switch (type) {
    case ftInteger:
    case ftFloat:
    case ftLargeint:
        return TFilterKind::Number;
    case ftDate:
    case ftDateTime:
        return TFilterKind::Date;
    default:
        return TFilterKind::Text;
    }
}

QStringList FilterOperators(TFilterKind kind)
{
    if (kind == TFilterKind::Text)
        return {QStringLiteral("Содержит"), QStringLiteral("Не содержит"),
                QStringLiteral("Равно"), QStringLiteral("Не равно"), QStringLiteral("Пусто"),
                QStringLiteral("Не пусто")};
    return {QStringLiteral("Равно"), QStringLiteral("Не равно"), QStringLiteral(">"),
            QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<="),
            QStringLiteral("Пусто"), QStringLiteral("Не пусто")};
}

QString FilterOperatorSQL(const QString &operatorText)
{
    for (const OperatorEntry &entry : kOperators) {
        if (operatorText == QString::fromUtf8(entry.text))
            return QString::fromLatin1(entry.sql);
    }
    return {};
}

void ApplyFilter(const TFilterCatalog &catalog, int preFilter, ListQuery &query,
                 const TQviAppFilter &filter)
{
    QString text = withoutFilterBlock(query.sql(), query);

    QString preset;
    if (preFilter != -1) {
        const QString condition = catalog.condition(preFilter);
        if (!condition.trimmed().isEmpty())
            preset = QLatin1String(" AND ") + condition + kCrLf;
    }

    QString conditions;
    if (preFilter != 0) {
        int n = 1;
        for (const TQviAppFilterField &field : filter.Fields) {
            if (field.Ignored)
                continue;
            const QString op = FilterOperatorSQL(field.Operator);
            if (op == QLatin1String("IS NULL") || op == QLatin1String("IS NOT NULL")) {
                conditions += QLatin1String(" AND ") + field.Expr + QLatin1Char(' ') + op;
            } else {
                const QString name = QLatin1Char('F') + QString::number(n);
                const QString value = field.Value.toString();
                const bool like = op == QLatin1String("LIKE") || op == QLatin1String("NOT LIKE");
                if (like && !value.contains(QLatin1Char('%')))
                    query.addParam(name, ftString,
                                   QString(QLatin1Char('%') + value + QLatin1Char('%')));
                else
                    query.addParam(name, field.DataType, field.Value);
                if (field.DataType == ftString)
                    conditions += QStringLiteral(" AND UPPER(%1) %2 UPPER(:%3)")
                                      .arg(field.Expr, op, name);
                else
                    conditions += QStringLiteral(" AND %1 %2 :%3").arg(field.Expr, op, name);
            }
            ++n;
        }
    }

    if (!preset.isEmpty() || !conditions.isEmpty()) {
        const Placement p = placementIn(text);
        QString block = preset + conditions + (conditions.isEmpty() ? QString() : kCrLf);
        if (p.where == 0)
            block = QLatin1String(" WHERE ") + block.mid(5);
        block = FilterStartMarker + kCrLf + block + FilterEndMarker + kCrLf;
        if (p.groupBy != 0)
            text.insert(p.groupBy - 1, block);
        else if (p.orderBy != 0)
            text.insert(p.orderBy - 1, block);
        else
            text += block;
    }
    query.setSql(text);
}

} // namespace ListForms
