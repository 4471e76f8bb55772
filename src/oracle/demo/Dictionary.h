#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace Local {
class SqliteDb;
}

namespace Oracle::Demo {

// Compares two release texts ("9.2.0.8.0", "10.1", "18c", "11.2.0.2") number by number;
// missing trailing numbers count as zero. Negative, zero or positive as for strcmp.
int compareReleases(const QString &a, const QString &b);
// A number that orders releases: 11.2.0.4.0 gives 11020004, 19.0.0.0.0 gives 19000000.
qint64 releaseKey(const QString &release);

struct DictionaryColumn
{
    QString name;       // Oracle's name, upper case ("SERIAL#")
    QString oracleType; // as documented ("VARCHAR2(30)", "RAW(4 | 8)")
    QString since;      // first release that has the column, "?" removed; empty = always

    bool existsIn(const QString &release) const;
    // The column's name in the base table: lower case, upper case when it holds "#".
    QString baseName() const;
    // The declared type in the base table, chosen so that SQLite keeps each value's kind
    // (hex text stays text) while the engine can still tell DATE and RAW columns apart.
    QString declaredType() const;
};

struct DictionaryView
{
    QString name; // Oracle's name ("V$SESSION", "SYS.AUD$")
    QVector<DictionaryColumn> columns;

    // "demo_v$session", "demo_aud$"
    QString baseTable() const;
    // The SQLite view with Oracle's name in lower case: "v$session", "aud$"
    QString viewName() const;
    QVector<DictionaryColumn> columnsIn(const QString &release) const;
};

// The Oracle views of the demo instance as listed in dictionary.tsv.
class Dictionary
{
public:
    static const Dictionary &instance();
    // Parses the text of a dictionary TSV (header line first).
    static Dictionary fromTsv(const QString &text);

    const QVector<DictionaryView> &views() const { return m_views; }
    const DictionaryView *find(const QString &viewName) const; // case-insensitive

    // Creates every base table (empty); seed scripts fill them afterwards.
    void createBaseTables(Local::SqliteDb &db) const;
    // Creates the Oracle views as the release shows them, replacing earlier ones.
    void createViews(Local::SqliteDb &db, const QString &release) const;

private:
    QVector<DictionaryView> m_views;
};

// How an SQLite declared type reads for the engine.
enum class DeclaredKind { Number, Text, Date, Raw };
DeclaredKind declaredKind(const QString &declaredType);

} // namespace Oracle::Demo
