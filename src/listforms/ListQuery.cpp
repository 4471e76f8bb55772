#include "ListQuery.h"

#include "local/SqliteDb.h"

#include <QLocale>

#include <stdexcept>

namespace ListForms {

TQueryParam *ListQuery::findParam(const QString &name)
{
    for (TQueryParam &param : m_params) {
        if (param.Name == name)
            return &param;
    }
    return nullptr;
}

TQueryParam &ListQuery::addParam(const QString &name, TFieldType type, const QVariant &value)
{
    if (TQueryParam *existing = findParam(name)) {
        existing->DataType = type;
        existing->Value = value;
        return *existing;
    }
    m_params.append({name, type, value});
    return m_params.last();
}

void ListQuery::removeParams(const std::function<bool(const TQueryParam &)> &which)
{
    m_params.removeIf(which);
}

Oracle::BindList ListQuery::binds() const
{
    Oracle::BindList binds;
    binds.reserve(m_params.size());
    for (const TQueryParam &param : m_params)
        binds.append({param.Name, BindValueOf(param.DataType, param.Value)});
    return binds;
}

Oracle::ResultSet ListQuery::open()
{
    if (m_localDb)
        return openLocal();
    if (!m_session)
        throw std::logic_error("list query opened without a session");
    return m_session->query(m_sql, binds());
}

Oracle::ResultSet ListQuery::openLocal()
{
    try {
        Local::Statement statement = m_localDb->prepare(m_sql);
        for (const TQueryParam &param : m_params)
            statement.bind(QLatin1Char(':') + param.Name, BindValueOf(param.DataType, param.Value));
        Oracle::ResultSet result;
        for (int i = 0; i < statement.columnCount(); ++i)
            result.columns.append({statement.columnName(i), Oracle::ColumnType::Text});
        while (statement.step()) {
            QVector<QVariant> row(result.columns.size());
            for (int i = 0; i < row.size(); ++i)
                row[i] = statement.value(i);
            result.rows.append(row);
        }
        return result;
    } catch (const Local::SqliteError &error) {
        throw Oracle::OracleError(0, error.text());
    }
}

QVariant BindValueOf(TFieldType type, const QVariant &value)
{
    if (!value.isValid())
        return {};
    bool ok = false;
    if (IsIntegerFieldType(type)) {
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        return ok ? QVariant(n) : value;
    }
    if (IsFloatFieldType(type)) {
        const QString text = value.toString().trimmed();
        double d = text.toDouble(&ok);
        if (!ok)
            d = QLocale().toDouble(text, &ok);
        return ok ? QVariant(d) : value;
    }
    if (IsDateFieldType(type)) {
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        return value;
    }
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate)
        return value;
    return value.toString();
}

// The names of the query's bind parameters in order of first appearance, outside quotes and
// comments.
QStringList SqlBindNames(const QString &sql)
{
    QStringList names;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = sql.indexOf(c, i + 1);
            i = end < 0 ? sql.size() : end;
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? sql.size() : end;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 1;
        } else if (c == QLatin1Char(':')) {
            qsizetype j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') ||
                                      sql[j] == QLatin1Char('$') || sql[j] == QLatin1Char('#')))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive))
                names << name;
            i = j - 1;
        }
    }
    return names;
}

} // namespace ListForms
