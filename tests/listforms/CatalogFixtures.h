#pragma once

#include "local/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// A catalogue of a test's own: the shipped schema in memory, filled row by row.
class TestCatalog
{
public:
    TestCatalog()
    {
        m_db.openImage(QByteArray(), false);
        QFile schema(QDir(qEnvironmentVariable("QUVINTA_SOURCE_DIR"))
                         .filePath(QStringLiteral("catalog/schema.sql")));
        if (!schema.open(QIODevice::ReadOnly))
            qFatal("catalog/schema.sql is not readable");
        m_db.exec(QString::fromUtf8(schema.readAll()));
    }

    Local::SqliteDb &db() { return m_db; }

    void form(int id, const QString &caption)
    {
        insert(QStringLiteral("INSERT INTO Forms (ID, Caption) VALUES (?, ?)"), {id, caption});
    }
    void dataSet(int id, const QString &sql)
    {
        insert(QStringLiteral("INSERT INTO DataSets (ID, SQL) VALUES (?, ?)"), {id, sql});
    }
    // sortIndex: an invalid QVariant is NULL.
    void field(int dataSetId, const QString &expr, const QString &alias = QString(),
               const QVariant &sortIndex = QVariant(), const QString &sortDesc = QString(),
               const QString &enabled = QStringLiteral("T"))
    {
        insert(QStringLiteral("INSERT INTO Fields (DataSetID, Expr, Alias, SortIndex, SortDesc,"
                              " Enabled, PIndex) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {dataSetId, expr, alias, sortIndex, sortDesc, enabled, ++m_pindex});
    }
    void filterField(int dataSetId, const QString &expr, const QString &label,
                     const QString &dataType, const QString &enabled, const QString &filter)
    {
        insert(QStringLiteral("INSERT INTO Fields (DataSetID, Expr, DisplayLabel, DataType,"
                              " Enabled, Filter, PIndex) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               {dataSetId, expr, label, dataType, enabled, filter, ++m_pindex});
    }
    void param(int dataSetId, const QString &name, const QString &dataType,
               const QVariant &value)
    {
        insert(QStringLiteral("INSERT INTO Params (DataSetID, Name, DataType, Value, Pindex)"
                              " VALUES (?, ?, ?, ?, ?)"),
               {dataSetId, name, dataType, value, ++m_pindex});
    }
    void grid(int formId, int gridNo, int dataSetId)
    {
        insert(QStringLiteral("INSERT INTO Grids (FormID, ID, DataSetID) VALUES (?, ?, ?)"),
               {formId, gridNo, dataSetId});
    }
    void column(int formId, int gridNo, const QString &fieldName, const QString &caption,
                int width, const QString &visible = QStringLiteral("T"),
                const QString &displayFormat = QString(),
                const QString &enabled = QStringLiteral("T"))
    {
        insert(QStringLiteral("INSERT INTO Columns (FormID, GridID, FieldName, Caption, Hint,"
                              " Width, Visible, DisplayFormat, Enabled, PIndex)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {formId, gridNo, fieldName, caption, caption + QStringLiteral(" hint"), width,
                visible, displayFormat, enabled, ++m_pindex});
    }
    void filter(int dataSetId, int pindex, const QString &name, const QString &condition)
    {
        insert(QStringLiteral("INSERT INTO Filters (DataSetID, PIndex, Name, Condition)"
                              " VALUES (?, ?, ?, ?)"),
               {dataSetId, pindex, name, condition});
    }

private:
    void insert(const QString &sql, const QVariantList &values)
    {
        Local::Statement statement = m_db.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            statement.bind(i + 1, values[i]);
        statement.step();
    }

    Local::SqliteDb m_db;
    // Rows are numbered in insertion order, which keeps each table's order as written.
    int m_pindex = 0;
};
