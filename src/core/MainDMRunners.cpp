/*
 * Runs statements, scripts, procedure and function calls on the main session, and reads server
 * parameters and the text of cached statements. Every runner reaches the session through
 * mainSession(), which throws when none exists. The Exec and Select methods catch an OracleError,
 * show it, log it through reportFailure and return false. The parameter and SQL-text lookups let
 * the error reach their caller. A statement or call that succeeds is logged once, as one flattened
 * line with secrets masked. ExecScript cuts a list of lines into statements at terminators,
 * skipping comment lines that stand between statements.
 */
#include "MainDM.h"

#include "DialogForm.h"
#include "Formatters.h"
#include "SqlQuote.h"

namespace Core {

namespace {

const QString procedureLogPrefix = QStringLiteral("Выполнение ");

// The queries of the shared lookups, line by line as an administrator would read them in a
// server's SQL area.
const QString paramValueSql = QStringLiteral("SELECT value FROM v$parameter WHERE name = :1");
// Reads the value as written in the server parameter file, with the same single bind as
// paramValueSql.
const QString spParamValueSql = QStringLiteral("SELECT value FROM v$spparameter WHERE name = :1");
// The server keeps a statement's text in pieces; ordering by piece lets joinedSqlText glue them
// back in their original order.
const QString sqlTextByIdSql = QStringLiteral("SELECT sql_text \r\n"
                                              "    FROM sys.v_$sqltext_with_newlines \r\n"
                                              "   WHERE sql_id = :1\r\n"
                                              "ORDER BY piece");
const QString sqlTextByAddressSql = QStringLiteral("SELECT sql_text \r\n"
                                                   "    FROM sys.v_$sqltext_with_newlines\r\n"
                                                   "   WHERE address = :1 AND hash_value = :2\r\n"
                                                   "ORDER BY piece");

// What a statement looks like in the operation log: one line, passwords masked.
QString logLineOf(const QString &sql)
{
    // Flattening comes first, so maskSecrets works on a single line and each statement takes
    // exactly one log entry.
    return Sql::maskSecrets(TMainDM::FlattenSQL(sql));
}

// The word must be followed by a space, so a line that is only "BEGIN" is not a one-line block;
// ExecScript follows such lines with its insideBlock flag instead.
bool isOneLineBlock(const QString &line)
{
    return line.startsWith(QLatin1String("BEGIN "), Qt::CaseInsensitive) ||
           line.startsWith(QLatin1String("DECLARE "), Qt::CaseInsensitive);
}

enum class ScriptComment {
    None,   // the line is (part of) a statement
    Whole,  // the line is a comment, or ends the comment block it is in
    Open,   // the line opens or continues a comment block that goes on
};

// What a script line is between statements: "-- ...", "REM ..." (or REMARK) and "/* ... */"
// blocks, which may run over several lines, are comments.
ScriptComment commentOf(const QString &line, bool insideComment)
{
    const QString text = TrimBlanks(line);
    if (insideComment || text.startsWith(QLatin1String("/*"))) {
        const qsizetype end = text.indexOf(QLatin1String("*/"), insideComment ? 0 : 2);
        if (end < 0)
            return ScriptComment::Open;
        // Text after the block's end would be a statement on the same line.
        return TrimBlanks(text.mid(end + 2)).isEmpty() ? ScriptComment::Whole
                                                       : ScriptComment::None;
    }
    if (text.startsWith(QLatin1String("--")))
        return ScriptComment::Whole;
    // Only the first word counts, upper-cased: "rem note" is a comment, while "REMARKS" and
    // "REMOVE" are not.
    qsizetype wordEnd = 0;
    while (wordEnd < text.size() && !text[wordEnd].isSpace())
        ++wordEnd;
    const QString word = text.left(wordEnd).toUpper();
    return word == QLatin1String("REM") || word == QLatin1String("REMARK") ? ScriptComment::Whole
                                                                          : ScriptComment::None;
}

bool isTerminator(const QString &line)
{
    // The line is compared as given, untrimmed: "END; " with a trailing blank is not a terminator,
    // and neither is " /".
    return line == QLatin1String("/") || line.endsWith(QLatin1Char(';'));
}

} // namespace

// Every runner in this file gets the session here, so a missing session fails in the same way as a
// closed one.
Oracle::Session &TMainDM::mainSession() const
{
    // Asking a session that was never created is the same fault as asking a closed one.
    if (!m_main)
        throw Oracle::OracleError::make(3114, QStringLiteral("not connected to ORACLE"));
    return *m_main;
}

// Shows the error, then logs the failed text with a stamp and the server's message without one;
// LogFailure writes the same two log entries but shows no dialog.
void TMainDM::reportFailure(const QString &logText, const Oracle::OracleError &error)
{
    ShowError(error.text());
    m_log.AddLog(logText, true);
    m_log.AddLog(error.text(), false);
}

void TMainDM::LogFailure(const QString &sql, const Oracle::OracleError &error)
{
    m_log.AddLog(logLineOf(sql), true);
    m_log.AddLog(error.text(), false);
}

// The success entry is written only after execute returns, so a failed statement is logged once,
// by reportFailure.
bool TMainDM::runStatement(const QString &sql, const Oracle::BindList &binds)
{
    try {
        mainSession().execute(sql, binds);
    } catch (const Oracle::OracleError &error) {
        reportFailure(logLineOf(sql), error);
        return false;
    }
    m_log.AddLog(logLineOf(sql), true);
    return true;
}

bool TMainDM::ExecSQL(const QString &sql)
{
    return runStatement(sql, {});
}

bool TMainDM::ExecSQLParams(const QString &sql, const QVariantList &values)
{
    // The values bind in order to :1, :2 and so on.
    return runStatement(sql, Oracle::positional(values));
}

bool TMainDM::selectRows(const QString &sql, const Oracle::BindList &binds, Oracle::ResultSet &rows)
{
    try {
        rows = mainSession().query(sql, binds);
    } catch (const Oracle::OracleError &error) {
        reportFailure(logLineOf(sql), error);
        return false;
    }
    return true;
}

bool TMainDM::SelectRows(const QString &sql, Oracle::ResultSet &rows)
{
    return selectRows(sql, {}, rows);
}

bool TMainDM::SelectValue(const QString &sql, QVariant &value)
{
    return SelectValueParams(sql, {}, value);
}

bool TMainDM::SelectValueParams(const QString &sql, const QVariantList &values, QVariant &value)
{
    Oracle::ResultSet rows;
    if (!selectRows(sql, Oracle::positional(values), rows))
        return false;
    // No row gives the integer 0, not an invalid value. One column gives that column's value, and
    // a wider row gives the whole first row as a QVariantList. Only the first row is read.
    if (rows.rows.isEmpty()) {
        value = QVariant(0);
    } else if (rows.columns.size() == 1) {
        value = rows.rows.first().value(0);
    } else {
        const QVector<QVariant> &first = rows.rows.first();
        value = QVariantList(first.begin(), first.end());
    }
    return true;
}

bool TMainDM::SelectList(const QString &sql, QStringList &list)
{
    return SelectListParams(sql, {}, list);
}

bool TMainDM::SelectListParams(const QString &sql, const QVariantList &values, QStringList &list)
{
    // The list is emptied first, so a failed query leaves it empty.
    list.clear();
    Oracle::ResultSet rows;
    if (!selectRows(sql, Oracle::positional(values), rows))
        return false;
    // Only the first column is kept; a null becomes an empty string through ValueText.
    for (const QVector<QVariant> &row : std::as_const(rows.rows))
        list << ValueText(row.value(0));
    return true;
}

void TMainDM::ExecScript(const QStringList &lines, int &failures, bool stopOnFirst)
{
    failures = 0;
    // Counts terminator lines, including those that produce no statement, such as a lone "/" after
    // blanks.
    int terminatorNumber = 1;
    bool insideBlock = false;
    bool insideComment = false;
    QString collected;
    for (const QString &line : lines) {
        // Between statements a line of nothing but a comment is skipped, as SQL*Plus does.
        if (!insideBlock && TrimBlanks(collected).isEmpty()) {
            // The comment state changes only while nothing has been collected, so text inside a
            // statement is never taken for a comment.
            const ScriptComment comment = commentOf(line, insideComment);
            insideComment = comment == ScriptComment::Open;
            if (comment != ScriptComment::None)
                continue;
        }
        // Inside a block every line is collected, terminators included. Example: "BEGIN", "  x;",
        // "END;", "/" sends "BEGIN\r\n  x;\r\nEND;" as one statement when the "/" arrives.
        if (insideBlock || !isTerminator(line)) {
            collected += line + QLatin1String("\r\n");
        } else {
            QString statement;
            // Blank lines alone are not a statement: sending them would fail on the server and
            // swallow the one-line statement that follows. A one-line PL/SQL block keeps the
            // semicolon that ends it.
            if (TrimBlanks(collected).isEmpty()) {
                // A lone "/" with nothing collected chops to an empty statement, which is skipped;
                // "SELECT 1 FROM dual;" loses its semicolon.
                statement = isOneLineBlock(line) ? line : line.chopped(1);
            } else {
                statement = collected;
            }
            statement = TrimBlanks(statement);
            if (!statement.isEmpty() && !ExecSQL(statement)) {
                ++failures;
                // Stopping applies only when the first statement fails; later failures are counted
                // and the script goes on.
                if (stopOnFirst && terminatorNumber == 1)
                    return;
            }
            ++terminatorNumber;
            collected.clear();
        }
        // Block markers must match the whole untrimmed line, in upper case. The check runs after
        // collecting, so the "BEGIN" line itself is part of the block.
        if (line == QLatin1String("BEGIN") || line == QLatin1String("DECLARE"))
            insideBlock = true;
        else if (line == QLatin1String("END;"))
            insideBlock = false;
    }
}

// The log shows only the procedure's name, never its arguments; returned values are copied out
// only when the caller passes somewhere to put them.
bool TMainDM::callProcedure(const QString &name, const QVariantList &values,
                           QVariantList *returned)
{
    const QString logText = procedureLogPrefix + name;
    try {
        QVariantList after = mainSession().callProcedure(name, values);
        if (returned)
            *returned = std::move(after);
    } catch (const Oracle::OracleError &error) {
        reportFailure(logText, error);
        return false;
    }
    m_log.AddLog(logText, true);
    return true;
}

bool TMainDM::ExecProc(const QString &name)
{
    return callProcedure(name, {}, nullptr);
}

bool TMainDM::ExecProcParams(const QString &name, const QVariantList &values)
{
    return callProcedure(name, values, nullptr);
}

bool TMainDM::ExecProcParams(const QString &name, const QVariantList &values,
                             QVariantList &returned)
{
    return callProcedure(name, values, &returned);
}

bool TMainDM::ExecFuncParams(const QString &name, const QVariantList &values, QVariant &result)
{
    const QString logText = procedureLogPrefix + name;
    // With two values the query is "SELECT name(:1, :2) FROM dual".
    QStringList placeholders;
    for (int i = 1; i <= values.size(); ++i)
        placeholders << QStringLiteral(":%1").arg(i);
    // A query reads a CLOB result whole, which a PL/SQL bind could not past 32767 bytes.
    const QString sql = QStringLiteral("SELECT %1(%2) FROM dual")
                            .arg(name, placeholders.join(QLatin1String(", ")));
    try {
        const Oracle::ResultSet rows = mainSession().query(sql, Oracle::positional(values));
        // A query that returns no row gives an invalid QVariant.
        result = rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(0);
    } catch (const Oracle::OracleError &error) {
        reportFailure(logText, error);
        return false;
    }
    m_log.AddLog(logText, true);
    return true;
}

// Drops each "\n", turns each "\r" into a space, and drops spaces that would lead the line or
// double a space already there. Example: "SELECT x\r\n   FROM t" becomes "SELECT x FROM t".
QString TMainDM::FlattenSQL(const QString &sql)
{
    QString line;
    line.reserve(sql.size());
    for (const QChar ch : sql) {
        if (ch == QLatin1Char('\n'))
            continue;
        if (ch == QLatin1Char('\r')) {
            line += QLatin1Char(' ');
        } else if (ch == QLatin1Char(' ')) {
            if (!line.isEmpty() && !line.endsWith(QLatin1Char(' ')))
                line += ch;
        } else {
            line += ch;
        }
    }
    return line;
}

QString TMainDM::ValueText(const QVariant &value)
{
    // Null and invalid values become an empty string; dates and timestamps use a fixed year-first
    // format whatever the locale.
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

QVariant TMainDM::parameterValue(const QString &sql, const QString &name, bool *found)
{
    // The name is lower-cased before binding, so asking for "SPFILE" matches a row named "spfile".
    // Server errors are not caught here.
    const Oracle::ResultSet rows = mainSession().query(sql, Oracle::positional({name.toLower()}));
    if (found)
        *found = !rows.rows.isEmpty();
    if (rows.rows.isEmpty())
        return QVariant();
    const QVariant value = rows.rows.first().value(0);
    return value.isNull() ? QVariant() : value;
}

QVariant TMainDM::GetParamValue(const QString &name)
{
    return parameterValue(paramValueSql, name, nullptr);
}

// Tells a parameter with no value (true, invalid value) from one that does not exist (false).
bool TMainDM::FindParamValue(const QString &name, QVariant &value)
{
    bool found = false;
    value = parameterValue(paramValueSql, name, &found);
    return found;
}

QVariant TMainDM::GetSPParamValue(const QString &name)
{
    return parameterValue(spParamValueSql, name, nullptr);
}

QString TMainDM::joinedSqlText(const QString &sql, const QVariantList &values)
{
    QString text;
    const Oracle::ResultSet rows = mainSession().query(sql, Oracle::positional(values));
    // The pieces are joined with no separator; an empty result gives an empty string.
    for (const QVector<QVariant> &row : rows.rows)
        text += row.value(0).toString();
    return text;
}

QString TMainDM::GetSQLTextById(const QString &sqlId)
{
    return joinedSqlText(sqlTextByIdSql, {sqlId});
}

QString TMainDM::GetSQLTextByAddress(const QString &address, const QString &hashValue)
{
    return joinedSqlText(sqlTextByAddressSql, {address, hashValue});
}

QString TMainDM::GetUserName() const
{
    // Empty when no session was ever created; otherwise the user name from the connect parameters,
    // upper-cased.
    return m_main ? m_main->connectParams().userName.toUpper() : QString();
}

} // namespace Core
