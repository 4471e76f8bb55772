#include "OracleErrors.h"

#include <QHash>

namespace Oracle::Demo {

namespace {

const QHash<int, QString> &messages()
{
    static const QHash<int, QString> texts = {
        {1, QStringLiteral("unique constraint (%s.%s) violated")},
        {27, QStringLiteral("cannot kill current session")},
        {28, QStringLiteral("your session has been killed")},
        {29, QStringLiteral("session is not a user session")},
        {30, QStringLiteral("User session ID does not exist.")},
        {54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout expired")},
        {68, QStringLiteral("invalid value %s for parameter %s, must be between %s and %s")},
        {96, QStringLiteral("invalid value %s for parameter %s, must be from among %s")},
        {600, QStringLiteral("internal error code, arguments: [%s]")},
        {900, QStringLiteral("invalid SQL statement")},
        {902, QStringLiteral("invalid datatype")},
        {903, QStringLiteral("invalid table name")},
        {904, QStringLiteral("%s: invalid identifier")},
        {905, QStringLiteral("missing keyword")},
        {906, QStringLiteral("missing left parenthesis")},
        {907, QStringLiteral("missing right parenthesis")},
        {908, QStringLiteral("missing NULL keyword")},
        {928, QStringLiteral("missing SELECT keyword")},
        {1468, QStringLiteral("a predicate may reference only one outer-joined table")},
        {30484, QStringLiteral("missing window clause (OVER) for this function")},
        {913, QStringLiteral("too many values")},
        {947, QStringLiteral("not enough values")},
        {976, QStringLiteral("Specified pseudocolumn or operator not allowed here.")},
        {1416, QStringLiteral("two tables cannot be outer-joined to each other")},
        {1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression")},
        {1867, QStringLiteral("the interval is invalid")},
        {30929, QStringLiteral("ORDER SIBLINGS BY clause not allowed here")},
        {32038, QStringLiteral("number of WITH clause column names does not match number of "
                               "elements in select list")},
        {1848, QStringLiteral("day of year must be between 1 and 365 (366 for leap year)")},
        {1853, QStringLiteral("seconds in day must be between 0 and 86399")},
        {1856, QStringLiteral("BC/B.C. or AD/A.D. required")},
        {1428, QStringLiteral("argument '%s' is out of range")},
        {1465, QStringLiteral("invalid hex number")},
        {1760, QStringLiteral("illegal argument for function")},
        {1898, QStringLiteral("too many precision specifiers")},
        {2003, QStringLiteral("invalid USERENV parameter")},
        {12726, QStringLiteral("unmatched bracket in regular expression")},
        {30001, QStringLiteral("trim set should have only one character")},
        {1435, QStringLiteral("user does not exist")},
        {26, QStringLiteral("missing or invalid session ID")},
        {31, QStringLiteral("session marked for kill")},
        {30012, QStringLiteral("undo tablespace '%s' does not exist or of wrong type")},
        {22905, QStringLiteral("cannot access rows from a non-nested table item")},
        {909, QStringLiteral("invalid number of arguments")},
        {911, QStringLiteral("invalid character")},
        {917, QStringLiteral("missing comma")},
        {918, QStringLiteral("column ambiguously defined")},
        {920, QStringLiteral("invalid relational operator")},
        {921, QStringLiteral("unexpected end of SQL command")},
        {922, QStringLiteral("missing or invalid option")},
        {923, QStringLiteral("FROM keyword not found where expected")},
        {925, QStringLiteral("missing INTO keyword")},
        {926, QStringLiteral("missing VALUES keyword")},
        {927, QStringLiteral("missing equal sign")},
        {932, QStringLiteral("inconsistent datatypes: expected %s got %s")},
        {933, QStringLiteral("SQL command not properly ended")},
        {934, QStringLiteral("group function is not allowed here")},
        {936, QStringLiteral("missing expression")},
        {937, QStringLiteral("not a single-group group function")},
        {942, QStringLiteral("table or view does not exist")},
        {956, QStringLiteral("missing or invalid auditing option")},
        {955, QStringLiteral("name is already used by an existing object")},
        {979, QStringLiteral("not a GROUP BY expression")},
        {1008, QStringLiteral("not all variables bound")},
        {1031, QStringLiteral("insufficient privileges")},
        {1918, QStringLiteral("user '%s' does not exist")},
        {1036, QStringLiteral("illegal variable name/number")},
        {1400, QStringLiteral("cannot insert NULL into (%s)")},
        {1427, QStringLiteral("single-row subquery returns more than one row")},
        {1436, QStringLiteral("CONNECT BY loop in user data")},
        {1476, QStringLiteral("divisor is equal to zero")},
        {1722, QStringLiteral("invalid number")},
        {1732, QStringLiteral("data manipulation operation not legal on this view")},
        {1740, QStringLiteral("missing double quote in identifier")},
        {1741, QStringLiteral("illegal zero-length identifier")},
        {1756, QStringLiteral("quoted string not properly terminated")},
        {1788, QStringLiteral("CONNECT BY clause required in this query block")},
        {1789, QStringLiteral("query block has incorrect number of result columns")},
        {1790, QStringLiteral("expression must have same datatype as corresponding expression")},
        {1821, QStringLiteral("date format not recognized")},
        {1830, QStringLiteral("date format picture ends before converting entire input string")},
        {1839, QStringLiteral("date not valid for month specified")},
        {1840, QStringLiteral("input value not long enough for date format")},
        {1841, QStringLiteral("(full) year must be between -4713 and +9999, and not be 0")},
        {1843, QStringLiteral("not a valid month")},
        {1846, QStringLiteral("not a valid day of the week")},
        {1847, QStringLiteral("day of month must be between 1 and last day of month")},
        {1849, QStringLiteral("hour must be between 1 and 12")},
        {1850, QStringLiteral("hour must be between 0 and 23")},
        {1851, QStringLiteral("minutes must be between 0 and 59")},
        {1852, QStringLiteral("seconds must be between 0 and 59")},
        {1855, QStringLiteral("AM/A.M. or PM/P.M. required")},
        {1858, QStringLiteral("a non-numeric character was found where a numeric was expected")},
        {1861, QStringLiteral("literal does not match format string")},
        {1481, QStringLiteral("invalid number format model")},
        {2017, QStringLiteral("integer value required")},
        {2030, QStringLiteral("can only select from fixed tables/views")},
        {2065, QStringLiteral("illegal option for ALTER SYSTEM")},
        {2095, QStringLiteral("specified initialization parameter cannot be modified")},
        {2096, QStringLiteral("specified initialization parameter is not modifiable with this "
                              "option")},
        {2097, QStringLiteral("parameter cannot be modified because specified value is invalid")},
        {93, QStringLiteral("%s must be between %s and %s")},
        {384, QStringLiteral("Insufficient memory to grow cache")},
        {823, QStringLiteral("Specified value of sga_target greater than sga_max_size")},
        {827, QStringLiteral("could not shrink sga_target to specified value")},
        {4033, QStringLiteral("Insufficient memory to grow pool")},
        {4034, QStringLiteral("unable to shrink pool to specified size")},
        {2248, QStringLiteral("invalid option for ALTER SESSION")},
        {3114, QStringLiteral("not connected to ORACLE")},
        {6550, QStringLiteral("line %s, column %s:")},
        {6576, QStringLiteral("not a valid function or procedure name")},
        {12154, QStringLiteral("TNS:could not resolve the connect identifier specified")},
        {12983, QStringLiteral("cannot drop all columns in a table")},
        {25156, QStringLiteral("old style outer join (+) cannot be used with ANSI joins")},
        {32001, QStringLiteral("write to SPFILE requested but no SPFILE is in use")},
        {32010, QStringLiteral("cannot find entry to delete in SPFILE")},
        {32016, QStringLiteral("parameter \"%s\" cannot be updated in SPFILE")},
        {1005, QStringLiteral("null password given; logon denied")},
        {1017, QStringLiteral("invalid username/password; logon denied")},
        {1034, QStringLiteral("ORACLE not available")},
        {1013, QStringLiteral("user requested cancel of current operation")},
    };
    return texts;
}

} // namespace

QString oraMessage(int code, const QStringList &args)
{
    QString text = messages().value(code, QStringLiteral("Message %1 not found").arg(code));
    for (const QString &arg : args) {
        const int at = text.indexOf(QLatin1String("%s"));
        if (at < 0)
            break;
        text.replace(at, 2, arg);
    }
    return text;
}

OracleError oraError(int code, const QStringList &args)
{
    return OracleError::make(code, oraMessage(code, args));
}

OracleError oraErrorStack(const QVector<OracleError> &errors)
{
    QStringList lines;
    for (const OracleError &error : errors)
        lines << error.text();
    return OracleError(errors.isEmpty() ? 0 : errors.first().code(), lines.join(QLatin1Char('\n')));
}

} // namespace Oracle::Demo
