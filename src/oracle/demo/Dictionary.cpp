/*
 * Builds the demo instance's data dictionary from a tab-separated resource and turns it into
 * SQLite tables and views. Each resource row names a view, a column, its Oracle type and the
 * release that added it, and consecutive rows for the same view are grouped into one
 * DictionaryView. createBaseTables makes one "demo_"-prefixed table per view that holds every
 * column of every release. createViews then rebuilds the views for one release: it keeps only the
 * columns that exist in that release, rewrites a few columns so that each session sees its own
 * state, and appends the extra views.
 */
#include "Dictionary.h"

#include "local/SqliteDb.h"

#include <QFile>
#include <QRegularExpression>

namespace Oracle::Demo {

namespace {

QVector<int> releaseNumbers(const QString &release)
{
    QVector<int> numbers;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    auto it = digits.globalMatch(release);
    while (it.hasNext())
        numbers << it.next().captured().toInt();
    return numbers;
}

// Quotes an SQL identifier and doubles any embedded quote, so a"b becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// Views beyond the documented list that a console commonly reads. They follow the current
// session through the engine's session functions, so each session sees its own rows.
struct ExtraView
{
    const char *name;
    const char *minRelease;
    const char *select;
};

// These views are created after the dictionary views, and each one is created only when the
// release is not below its minRelease.
const ExtraView extraViews[] = {
    // The users' stored password verifiers, as IDENTIFIED BY VALUES takes them back.
    {"user$", "",
     "SELECT u.user_id AS \"USER#\", u.username AS NAME, 1 AS \"TYPE#\", "
     "p.folded_hash AS PASSWORD, 'S:' || p.exact_hash AS SPARE4 "
     "FROM \"demo_dba_users\" u LEFT JOIN demo_x_passwords p ON p.name = u.username"},
    {"all_users", "",
     "SELECT username AS USERNAME, user_id AS USER_ID, created AS CREATED "
     "FROM \"demo_dba_users\""},
    {"user_users", "",
     "SELECT username AS USERNAME, user_id AS USER_ID, account_status AS ACCOUNT_STATUS, "
     "lock_date AS LOCK_DATE, expiry_date AS EXPIRY_DATE, "
     "default_tablespace AS DEFAULT_TABLESPACE, temporary_tablespace AS TEMPORARY_TABLESPACE, "
     "created AS CREATED, initial_rsrc_consumer_group AS INITIAL_RSRC_CONSUMER_GROUP, "
     "external_name AS EXTERNAL_NAME "
     "FROM \"demo_dba_users\" WHERE username = ora_session_user()"},
    {"user_role_privs", "",
     "SELECT grantee AS USERNAME, granted_role AS GRANTED_ROLE, admin_option AS ADMIN_OPTION, "
     "default_role AS DEFAULT_ROLE, 'NO' AS OS_GRANTED "
     "FROM \"demo_dba_role_privs\" WHERE grantee IN (ora_session_user(), 'PUBLIC')"},
    {"session_roles", "",
     "WITH RECURSIVE enabled(role) AS ("
     " SELECT granted_role FROM \"demo_dba_role_privs\""
     "  WHERE grantee = ora_session_user() AND coalesce(default_role, 'YES') = 'YES'"
     " UNION SELECT p.granted_role FROM \"demo_dba_role_privs\" p"
     "  JOIN enabled e ON p.grantee = e.role)"
     " SELECT role AS ROLE FROM enabled"},
    {"session_privs", "",
     "WITH RECURSIVE enabled(role) AS ("
     " SELECT granted_role FROM \"demo_dba_role_privs\""
     "  WHERE grantee = ora_session_user() AND coalesce(default_role, 'YES') = 'YES'"
     " UNION SELECT p.granted_role FROM \"demo_dba_role_privs\" p"
     "  JOIN enabled e ON p.grantee = e.role)"
     " SELECT DISTINCT name AS PRIVILEGE FROM \"demo_system_privilege_map\""
     "  WHERE ora_session_user() = 'SYS'"
     " UNION SELECT privilege FROM \"demo_dba_sys_privs\""
     "  WHERE grantee IN (ora_session_user(), 'PUBLIC') OR grantee IN (SELECT role FROM enabled)"},
    {"v$option", "", "SELECT parameter AS PARAMETER, value AS VALUE FROM \"demo_x_option\""},
};

// For VALUE and DISPLAY_VALUE, the session's own row in demo_x_session_parameter (same sid and
// name) wins over the base value. ISMODIFIED becomes 'MODIFIED' when such a row exists. Every
// other column is returned unchanged. The subquery refers to "demo_v$parameter"."name", so the
// result is valid only inside the V$PARAMETER view built over that table.
QString sessionParameterColumn(const QString &column, const QString &value)
{
    const QString own = QStringLiteral(
        "FROM demo_x_session_parameter s WHERE s.sid = ora_session_sid() "
        "AND s.name = \"demo_v$parameter\".\"name\"");
    if (column == QLatin1String("VALUE") || column == QLatin1String("DISPLAY_VALUE"))
        return QStringLiteral("coalesce((SELECT s.%1 %2), %3)")
            .arg(column.toLower(), own, value);
    if (column == QLatin1String("ISMODIFIED"))
        return QStringLiteral("CASE WHEN EXISTS (SELECT 1 %1) THEN 'MODIFIED' ELSE %2 END")
            .arg(own, value);
    return value;
}

} // namespace

int compareReleases(const QString &a, const QString &b)
{
    const QVector<int> left = releaseNumbers(a);
    const QVector<int> right = releaseNumbers(b);
    for (int i = 0; i < qMax(left.size(), right.size()); ++i) {
        const int l = i < left.size() ? left[i] : 0;
        const int r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

qint64 releaseKey(const QString &release)
{
    QVector<int> parts = releaseNumbers(release);
    while (parts.size() < 4)
        parts << 0;
    return parts[0] * 1000000LL + parts[1] * 10000 + parts[2] * 100 + parts[3];
}

// A column with no since value exists in every release; otherwise the release must be at or after
// since.
bool DictionaryColumn::existsIn(const QString &release) const
{
    return since.isEmpty() || compareReleases(release, since) >= 0;
}

// Names containing '#' keep their upper case, and all others are lowercased. createViews aliases
// these base names back to the original column name.
QString DictionaryColumn::baseName() const
{
    return name.contains(QLatin1Char('#')) ? name : name.toLower();
}

// Maps an Oracle type to a declared type for the SQLite table. RAW(16) becomes "RAW TEXT", and
// TIMESTAMP(6) WITH TIME ZONE becomes "TIMESTAMP WITH TIME ZONE". Any other type, such as
// VARCHAR2(30), is only uppercased.
QString DictionaryColumn::declaredType() const
{
    const QString type = oracleType.toUpper();
    if (type.startsWith(QLatin1String("RAW")))
        return QStringLiteral("RAW TEXT");
    if (type.startsWith(QLatin1String("LONG")))
        return QStringLiteral("LONG TEXT");
    if (type.startsWith(QLatin1String("TIMESTAMP")))
        return type.contains(QLatin1String("TIME ZONE"))
                   ? QStringLiteral("TIMESTAMP WITH TIME ZONE")
                   : QStringLiteral("TIMESTAMP");
    if (type.startsWith(QLatin1String("INTERVAL")))
        return QStringLiteral("INTERVAL TEXT");
    return type;
}

// The INTERVAL test has to come before the number prefixes: "INTERVAL" starts with "INT", so
// without it "INTERVAL TEXT" would be classed as Number. "INTEGER" still reaches the loop and is
// classed as Number.
DeclaredKind declaredKind(const QString &declaredType)
{
    const QString type = declaredType.trimmed().toUpper();
    if (type.startsWith(QLatin1String("DATE")) || type.startsWith(QLatin1String("TIMESTAMP")))
        return DeclaredKind::Date;
    if (type.startsWith(QLatin1String("RAW")))
        return DeclaredKind::Raw;
    if (type.startsWith(QLatin1String("INTERVAL")))
        return DeclaredKind::Text;
    static const char *const numberTypes[] = {"NUMBER", "INT",    "BIGINT",  "SMALLINT", "REAL",
                                              "FLOAT",  "DOUBLE", "NUMERIC", "DECIMAL",  "BINARY_"};
    for (const char *number : numberTypes) {
        if (type.startsWith(QLatin1String(number)))
            return DeclaredKind::Number;
    }
    return DeclaredKind::Text;
}

// For a view named SYS.V$SESSION this gives "demo_v$session".
QString DictionaryView::baseTable() const
{
    return QStringLiteral("demo_") + viewName();
}

QString DictionaryView::viewName() const
{
    QString view = name.toLower();
    if (view.startsWith(QLatin1String("sys.")))
        view = view.mid(4);
    return view;
}

QVector<DictionaryColumn> DictionaryView::columnsIn(const QString &release) const
{
    QVector<DictionaryColumn> result;
    for (const DictionaryColumn &column : columns) {
        if (column.existsIn(release))
            result << column;
    }
    return result;
}

// The dictionary is parsed once, on the first call, and shared by every caller afterwards. If the
// resource cannot be opened, the program stops through qFatal.
const Dictionary &Dictionary::instance()
{
    static const Dictionary dictionary = [] {
        QFile file(QStringLiteral(":/demo/dictionary.tsv"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("The demo instance dictionary resource is missing");
        return fromTsv(QString::fromUtf8(file.readAll()));
    }();
    return dictionary;
}

// The first line is skipped as a header. Rows with fewer than four fields or a blank view name are
// ignored. A '?' is removed from the release, so "10.2?" becomes "10.2". A view's rows must be
// contiguous: if its name reappears later, a second view with the same name is added.
Dictionary Dictionary::fromTsv(const QString &text)
{
    Dictionary dictionary;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() < 4 || fields[0].trimmed().isEmpty())
            continue;
        DictionaryColumn column;
        column.name = fields[1].trimmed().toUpper();
        column.oracleType = fields[2].trimmed();
        column.since = fields[3].trimmed().remove(QLatin1Char('?'));
        const QString viewName = fields[0].trimmed().toUpper();
        if (dictionary.m_views.isEmpty() || dictionary.m_views.last().name != viewName)
            dictionary.m_views.push_back({viewName, {}});
        dictionary.m_views.last().columns << column;
    }
    return dictionary;
}

// Searches linearly and ignores case. It matches either the full name (for example SYS.X) or the
// name without "sys.", and the first match wins.
const DictionaryView *Dictionary::find(const QString &viewName) const
{
    for (const DictionaryView &view : m_views) {
        if (view.name.compare(viewName, Qt::CaseInsensitive) == 0 ||
            view.viewName().compare(viewName, Qt::CaseInsensitive) == 0)
            return &view;
    }
    return nullptr;
}

// The whole script runs in one exec. IF NOT EXISTS leaves an existing table and its rows as they
// are, so columns added to the dictionary later are not added to tables that already exist.
void Dictionary::createBaseTables(Local::SqliteDb &db) const
{
    QString sql;
    for (const DictionaryView &view : m_views) {
        QStringList columns;
        for (const DictionaryColumn &column : view.columns)
            columns << quoted(column.baseName()) + QLatin1Char(' ') + column.declaredType();
        sql += QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2);\n")
                   .arg(quoted(view.baseTable()), columns.join(QStringLiteral(", ")));
    }
    db.exec(sql);
}

// Every view is dropped and recreated, so the same file can be switched to another release by
// calling this again.
void Dictionary::createViews(Local::SqliteDb &db, const QString &release) const
{
    QString sql;
    for (const DictionaryView &view : m_views) {
        sql += QStringLiteral("DROP VIEW IF EXISTS %1;\n").arg(quoted(view.viewName()));
        const QVector<DictionaryColumn> columns = view.columnsIn(release);
        // A view whose columns all came after this release is dropped and not recreated.
        if (columns.isEmpty())
            continue; // the view came with a later release
        QStringList select;
        for (const DictionaryColumn &column : columns) {
            QString value = quoted(column.baseName());
            // A session sees itself working while it runs the query that reads v$session.
            if (view.name == QLatin1String("V$SESSION") && column.name == QLatin1String("STATUS"))
                value = QStringLiteral("CASE WHEN \"sid\" = ora_session_sid() AND \"status\" = "
                                       "'INACTIVE' THEN 'ACTIVE' ELSE \"status\" END");
            // A session sees the values it set with ALTER SESSION.
            if (view.name == QLatin1String("V$PARAMETER"))
                value = sessionParameterColumn(column.name, value);
            select << value + QStringLiteral(" AS ") + quoted(column.name);
        }
        QString where;
        // V$MYSTAT shows only the calling session's rows.
        if (view.name == QLatin1String("V$MYSTAT"))
            where = QStringLiteral(" WHERE sid = ora_session_sid()");
        sql += QStringLiteral("CREATE VIEW %1 AS SELECT %2 FROM %3%4;\n")
                   .arg(quoted(view.viewName()), select.join(QStringLiteral(", ")),
                        quoted(view.baseTable()), where);
    }
    // Each extra view is dropped first, so a release below its minRelease leaves no stale copy of
    // it.
    for (const ExtraView &view : extraViews) {
        const QString name = QString::fromLatin1(view.name);
        sql += QStringLiteral("DROP VIEW IF EXISTS %1;\n").arg(quoted(name));
        if (compareReleases(release, QString::fromLatin1(view.minRelease)) < 0)
            continue;
        sql += QStringLiteral("CREATE VIEW %1 AS %2;\n")
                   .arg(quoted(name), QString::fromLatin1(view.select));
    }
    db.exec(sql);
}

} // namespace Oracle::Demo
