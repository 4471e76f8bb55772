/*
 * Builds SQL script lines for database users in three ways. BuildUserCreateScript writes a CREATE
 * USER and its grants from an edited state. BuildUserAlterScript writes only what differs from the
 * loaded values and what the row states mark as added, changed or deleted. BuildUserScript reads a
 * user from the dictionary and writes its settings or grants for a target name. Role rows hold
 * name, admin option and default flag, while privilege and group rows hold name and admin or grant
 * option; consumer group calls go into PL/SQL blocks closed by "/".
 */
#include "UserDDL.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/SqlQuote.h"
#include "listforms/VSTUtils.h"

#include <QSet>

namespace Security {

namespace Sql = Core::Sql;
using ListForms::TVSTData;

namespace {

// Grid and dictionary flags are compared with these exact texts, so a value in another case counts
// as neither YES nor NO.
const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");
// The resource manager's default group: the alter script sets it when the group is cleared, and
// the dictionary script does not write it.
const QString kDefaultGroup = QStringLiteral("DEFAULT_CONSUMER_GROUP");

// Text made only of blanks counts as not set, so no clause is written for it.
bool blank(const QString &text)
{
    return Core::TrimBlanks(text).isEmpty();
}

// Compares the shown text with the text of the loaded value; a column past OldValues compares with
// an empty QVariant, so a row with two loaded values counts as changed in column 2 whenever that
// cell's text differs from an empty value's.
bool changedCell(const TVSTData &row, int column)
{
    const QVariant loaded = column < row.OldValues.size() ? row.OldValues.at(column) : QVariant();
    return CellText(row, column) != ListForms::VSTValueText(loaded);
}

// Without an external name, the clause is just IDENTIFIED GLOBALLY.
QString globalClause(const QString &externalName)
{
    return QStringLiteral("  IDENTIFIED GLOBALLY") +
           (blank(externalName) ? QString() : QStringLiteral(" AS ") + Sql::text(externalName));
}

QString switchGrant(const QString &user, const QString &group, bool grantOption)
{
    return QStringLiteral("  dbms_resource_manager_privs.grant_switch_consumer_group(") +
           Sql::text(user) + QStringLiteral(", ") + Sql::text(group) + QStringLiteral(", ") +
           (grantOption ? QStringLiteral(" TRUE") : QStringLiteral("FALSE")) + QStringLiteral(");");
}

QString switchRevoke(const QString &user, const QString &group)
{
    return QStringLiteral("  dbms_resource_manager_privs.revoke_switch_consumer_group(") +
           Sql::text(user) + QStringLiteral(", ") + Sql::text(group) + QStringLiteral(");");
}

QString initialGroup(const QString &user, const QString &group)
{
    return QStringLiteral("  dbms_resource_manager.set_initial_consumer_group(") + Sql::text(user) +
           QStringLiteral(", ") + Sql::text(group) + QStringLiteral(");");
}

// An empty body writes nothing, so no empty BEGIN/END block appears.
void appendBlock(const QStringList &body, QStringList &lines)
{
    if (body.isEmpty())
        return;
    lines << QStringLiteral("BEGIN") << body << QStringLiteral("END;") << QStringLiteral("/");
}

// One clause: a one-line statement; several: a statement over lines closed by "/".
void appendUserStatement(const QString &head, const QStringList &clauses, QStringList &lines)
{
    if (clauses.isEmpty())
        return;
    // For example, the single clause "  ACCOUNT LOCK" gives ALTER USER name ACCOUNT LOCK; while
    // two clauses give the head line, each clause on its own line, then "/".
    if (clauses.size() == 1) {
        lines << head + u' ' + clauses.first().trimmed() + u';';
        return;
    }
    lines << head << clauses << QStringLiteral("/");
}

// With exceptions R1 and R2, the line reads ALTER USER name DEFAULT ROLE ALL EXCEPT R1, R2; the
// names are taken as the caller already rendered them.
QString defaultRoleLine(const QString &user, const QStringList &exceptions)
{
    return QStringLiteral("ALTER USER ") + Sql::name(user) +
           (exceptions.isEmpty() ? QStringLiteral(" DEFAULT ROLE ALL;")
                                 : QStringLiteral(" DEFAULT ROLE ALL EXCEPT ") +
                                       exceptions.join(QStringLiteral(", ")) + u';');
}

// Binds the user name as parameter 1 of a query on the main connection; query errors are not
// caught here.
Oracle::ResultSet dictionary(const QString &sql, const QString &name)
{
    return Core::MainDM->ucMain()->query(sql, {{QStringLiteral("1"), name}});
}

// A column past the row's end reads as the text of an empty QVariant.
QString text(const QVector<QVariant> &row, int column)
{
    return ListForms::VSTValueText(row.value(column));
}

} // namespace

QStringList BuildUserCreateScript(const TUserDDLState &s)
{
    const QString user = Sql::name(s.Name);
    QStringList lines{QStringLiteral("CREATE USER ") + user};
    switch (s.Auth) {
    case TUserAuth::Password:
        lines << QStringLiteral("  IDENTIFIED BY ") + Sql::password(s.PendingPassword);
        break;
    case TUserAuth::External:
        lines << QStringLiteral("  IDENTIFIED EXTERNALLY");
        break;
    case TUserAuth::Global:
        lines << globalClause(s.ExternalName);
        break;
    }
    if (s.PasswordExpired)
        lines << QStringLiteral("  PASSWORD EXPIRE ");
    if (s.Locked)
        lines << QStringLiteral("  ACCOUNT LOCK ");
    if (!blank(s.DefaultTablespace))
        lines << QStringLiteral("  DEFAULT TABLESPACE ") + Sql::name(s.DefaultTablespace);
    if (!blank(s.TemporaryTablespace))
        lines << QStringLiteral("  TEMPORARY TABLESPACE ") + Sql::name(s.TemporaryTablespace);
    if (!blank(s.Profile))
        lines << QStringLiteral("  PROFILE ") + Sql::name(s.Profile);
    // With no clause after the head, the statement ends on the head line with ';'; otherwise "/"
    // closes the multi-line statement.
    if (lines.size() == 1)
        lines.first() += u';';
    else
        lines << QStringLiteral("/");

    QStringList exceptions;
    for (const TVSTData &row : s.Roles) {
        // Rows deleted in the grid are skipped, since nothing has been granted yet.
        if (row.State == ListForms::rsDeleted)
            continue;
        // Roles flagged NO in column 2 are collected and named in one DEFAULT ROLE ALL EXCEPT
        // line, written after all the role grants.
        if (CellText(row, 2) == kNo)
            exceptions << Sql::name(CellText(row, 0));
        lines << GrantSystemLine(CellText(row, 0), true, s.Name, CellText(row, 1) == kYes);
    }
    if (!exceptions.isEmpty())
        lines << defaultRoleLine(s.Name, exceptions);
    for (const TVSTData &row : s.SysPrivs) {
        if (row.State != ListForms::rsDeleted)
            lines << GrantSystemLine(CellText(row, 0), false, s.Name, CellText(row, 1) == kYes);
    }
    TGrantRows objects;
    for (const TVSTData &row : s.ObjPrivs) {
        if (row.State != ListForms::rsDeleted)
            objects.push_back(row);
    }
    // AppendObjectGrants receives only the kept rows, and the object grants follow the system
    // privileges.
    AppendObjectGrants(objects, s.Name, lines);

    QStringList body;
    for (const TVSTData &row : s.Groups) {
        if (row.State != ListForms::rsDeleted)
            body << switchGrant(s.Name, CellText(row, 0), CellText(row, 1) == kYes);
    }
    // The initial group is set in the same block as the switch grants, after them.
    if (s.GroupChosen)
        body << initialGroup(s.Name, s.Group);
    appendBlock(body, lines);
    return lines;
}

QStringList BuildUserAlterScript(const TUserDDLState &s)
{
    QStringList clauses;
    // Authentication is written only when its kind differs from the loaded one, compared without
    // regard to case.
    if (s.Auth == TUserAuth::External) {
        if (s.LoadedAuth.compare(QLatin1String("EXTERNAL"), Qt::CaseInsensitive) != 0)
            clauses << QStringLiteral("  IDENTIFIED EXTERNALLY");
    } else if (s.Auth == TUserAuth::Global) {
        // A global user keeps its clause out of the script until its external name changes.
        if (s.LoadedAuth.compare(QLatin1String("GLOBAL"), Qt::CaseInsensitive) != 0 ||
            s.ExternalName != s.LoadedExternalName)
            clauses << globalClause(s.ExternalName);
    } else if (!s.PendingPassword.isEmpty() && s.PendingPassword != s.PasswordBaseline) {
        // Passwords are compared with their case, as servers from release 11 on do.
        clauses << QStringLiteral("  IDENTIFIED BY ") + Sql::password(s.PendingPassword);
    }
    // PASSWORD EXPIRE is written whenever it is set; it is not compared with a loaded value.
    if (s.PasswordExpired)
        clauses << QStringLiteral("  PASSWORD EXPIRE");
    // Lock, tablespaces and profile each give a clause only when they differ from the loaded
    // value, so changing just the profile writes one clause and thus a single-line ALTER USER.
    if (s.Locked != s.LoadedLocked)
        clauses << (s.Locked ? QStringLiteral("  ACCOUNT LOCK")
                             : QStringLiteral("  ACCOUNT UNLOCK"));
    if (s.DefaultTablespace != s.LoadedDefaultTablespace)
        clauses << QStringLiteral("  DEFAULT TABLESPACE ") + Sql::name(s.DefaultTablespace);
    if (s.TemporaryTablespace != s.LoadedTemporaryTablespace)
        clauses << QStringLiteral("  TEMPORARY TABLESPACE ") + Sql::name(s.TemporaryTablespace);
    if (s.Profile != s.LoadedProfile)
        clauses << QStringLiteral("  PROFILE ") + Sql::name(s.Profile);
    QStringList lines;
    // With no clauses, no ALTER USER line is written at all.
    appendUserStatement(QStringLiteral("ALTER USER ") + Sql::name(s.Name), clauses, lines);

    QStringList exceptions;
    bool defaultsKept = false;
    bool defaultRoleNeeded = false;
    for (const TVSTData &row : s.Roles) {
        const QString role = CellText(row, 0);
        const bool notDefault = CellText(row, 2) == kNo;
        // exceptions and defaultsKept describe only the roles that remain, so the DEFAULT ROLE
        // line names the final set and leaves out deleted roles.
        if (row.State != ListForms::rsDeleted) {
            if (notDefault)
                exceptions << Sql::name(role);
            else
                defaultsKept = true;
        }
        switch (row.State) {
        case ListForms::rsAdded:
            lines << GrantSystemLine(role, true, s.Name, CellText(row, 1) == kYes);
            defaultRoleNeeded = defaultRoleNeeded || notDefault;
            break;
        case ListForms::rsChanged:
            // A change to the admin option is written as a revoke followed by a new grant of the
            // role.
            if (changedCell(row, 1)) {
                lines << RevokeSystemLine(role, true, s.Name)
                      << GrantSystemLine(role, true, s.Name, CellText(row, 1) == kYes);
                defaultRoleNeeded = defaultRoleNeeded || notDefault;
            }
            // A changed default flag with an unchanged admin option writes no grant, but it still
            // calls for the DEFAULT ROLE line.
            defaultRoleNeeded = defaultRoleNeeded || changedCell(row, 2);
            break;
        case ListForms::rsDeleted:
            lines << RevokeSystemLine(role, true, s.Name);
            break;
        default:
            break;
        }
    }
    // The line is called for by a new or re-granted role flagged NO, or by a changed default flag;
    // it is written only while some role remains, since exceptions and defaultsKept are both empty
    // otherwise.
    if (defaultRoleNeeded && (!exceptions.isEmpty() || defaultsKept))
        lines << defaultRoleLine(s.Name, exceptions);

    // Unchanged rows, and changed rows whose admin option is the same, write nothing.
    for (const TVSTData &row : s.SysPrivs) {
        const QString privilege = CellText(row, 0);
        const bool admin = CellText(row, 1) == kYes;
        if (row.State == ListForms::rsAdded) {
            lines << GrantSystemLine(privilege, false, s.Name, admin);
        } else if (row.State == ListForms::rsChanged && changedCell(row, 1)) {
            lines << RevokeSystemLine(privilege, false, s.Name)
                  << GrantSystemLine(privilege, false, s.Name, admin);
        } else if (row.State == ListForms::rsDeleted) {
            lines << RevokeSystemLine(privilege, false, s.Name);
        }
    }
    // Object privilege rows go to AppendObjectChanges as they are, states included.
    AppendObjectChanges(s.ObjPrivs, s.Name, lines);

    QStringList body;
    for (const TVSTData &row : s.Groups) {
        const QString group = CellText(row, 0);
        // A group row is granted when it was added or when its grant option changed.
        if (row.State == ListForms::rsAdded ||
            (row.State == ListForms::rsChanged && changedCell(row, 1)))
            body << switchGrant(s.Name, group, CellText(row, 1) == kYes);
        else if (row.State == ListForms::rsDeleted)
            body << switchRevoke(s.Name, group);
    }
    // For example, clearing an initial group loaded as G1 writes set_initial_consumer_group with
    // DEFAULT_CONSUMER_GROUP.
    if (s.Group != s.LoadedGroup)
        body << initialGroup(s.Name, blank(s.Group) ? kDefaultGroup : s.Group);
    appendBlock(body, lines);
    return lines;
}

void BuildUserScript(TUserScriptPart part, const QString &source, const QString &target,
                     QStringList &lines)
{
    // source is the user read from the dictionary, and target is the name written into every
    // statement, so one call can carry one user's settings over to another name.
    const QString user = Sql::name(target);
    // Any part other than Grants writes clause lines and group blocks, then returns; only Create
    // adds the authentication clause.
    if (part != TUserScriptPart::Grants) {
        const Oracle::ResultSet users =
            dictionary(QStringLiteral("SELECT password, external_name, default_tablespace,"
                                      " temporary_tablespace, profile, initial_rsrc_consumer_group"
                                      "  FROM sys.dba_users WHERE username = :1"),
                       source);
        QString group;
        if (!users.rows.isEmpty()) {
            const QVector<QVariant> &row = users.rows.first();
            if (part == TUserScriptPart::Create) {
                const QString kind = text(row, 0);
                const QString external = text(row, 1);
                // The password column is read as the kind: EXTERNAL and GLOBAL keep their external
                // name, and any other value is written as a password user with a new random
                // password, since the stored one is not carried over.
                if (kind == QLatin1String("EXTERNAL"))
                    lines << QStringLiteral("  IDENTIFIED EXTERNALLY") +
                                 (external.isEmpty()
                                      ? QString()
                                      : QStringLiteral(" AS ") + Sql::text(external));
                else if (kind == QLatin1String("GLOBAL"))
                    lines << globalClause(external);
                else
                    lines << QStringLiteral("  IDENTIFIED BY ") + Core::RandomPassword();
            }
            lines << QStringLiteral("  DEFAULT TABLESPACE ") + Sql::name(text(row, 2))
                  << QStringLiteral("  TEMPORARY TABLESPACE ") + Sql::name(text(row, 3))
                  << QStringLiteral("  PROFILE ") + Sql::name(text(row, 4));
            group = text(row, 5);
        }
        // The closing "/" is appended whether or not the user row was found.
        lines << QStringLiteral("/");
        const Oracle::ResultSet groups =
            dictionary(QStringLiteral("SELECT granted_group, grant_option"
                                      "  FROM sys.dba_rsrc_consumer_group_privs"
                                      " WHERE grantee = :1 AND grantee <> 'PUBLIC'"
                                      " ORDER BY 1"),
                       source);
        // Each switch grant gets its own BEGIN/END block, unlike in the edited scripts, which
        // share one block.
        for (const auto &row : groups.rows)
            appendBlock({switchGrant(target, text(row, 0), text(row, 1) == kYes)}, lines);
        // An initial group that is empty or equal to DEFAULT_CONSUMER_GROUP is not written.
        if (!group.isEmpty() && group != kDefaultGroup)
            appendBlock({initialGroup(target, group)}, lines);
        return;
    }

    const Oracle::ResultSet roles =
        dictionary(QStringLiteral("SELECT granted_role, admin_option, default_role"
                                  "  FROM dba_role_privs WHERE grantee = :1 ORDER BY 1"),
                   source);
    QStringList exceptions;
    // Roles flagged NO are named in a DEFAULT ROLE ALL EXCEPT line after the role grants, joined
    // by a comma with no space.
    for (const auto &row : roles.rows) {
        if (text(row, 2) == kNo)
            exceptions << Sql::name(text(row, 0));
        lines << QStringLiteral("GRANT ") + Sql::name(text(row, 0)) + QStringLiteral(" to ") +
                     user +
                     (text(row, 1) == kYes ? QStringLiteral(" WITH ADMIN OPTION;")
                                           : QStringLiteral(";"));
    }
    if (!exceptions.isEmpty())
        lines << QStringLiteral("ALTER USER ") + user +
                     QStringLiteral(" DEFAULT ROLE ALL EXCEPT ") + exceptions.join(u',') + u';';

    const Oracle::ResultSet privileges =
        dictionary(QStringLiteral("SELECT privilege, admin_option FROM sys.dba_sys_privs"
                                  " WHERE grantee = :1 ORDER BY 1"),
                   source);
    for (const auto &row : privileges.rows)
        lines << GrantSystemLine(text(row, 0), false, target, text(row, 1) == kYes);

    // A package and its body, a type and its body, a table and its partitions share a name:
    // only the kinds one grants on are joined, and each grant is written once.
    const Oracle::ResultSet objects = dictionary(
        QStringLiteral(
            "SELECT DISTINCT a.privilege, b.owner, b.object_name, b.object_type"
            "  FROM sys.dba_tab_privs a, sys.dba_objects b"
            " WHERE a.owner = b.owner"
            "   AND a.table_name = b.object_name"
            "   AND b.object_type IN ('TABLE', 'VIEW', 'SEQUENCE', 'PROCEDURE', 'FUNCTION',"
            " 'PACKAGE', 'TYPE', 'MATERIALIZED VIEW', 'DIRECTORY', 'LIBRARY', 'OPERATOR',"
            " 'INDEXTYPE', 'JAVA SOURCE', 'JAVA CLASS', 'JAVA RESOURCE')"
            "   AND a.grantee = :1"
            " ORDER BY 2, 3, 1, 4"),
        source);
    // The key is privilege, owner and name joined by newlines, so a second row for EXECUTE, APP
    // and PKG with another object type is skipped.
    QSet<QString> written;
    for (const auto &row : objects.rows) {
        const QString key = text(row, 0) + u'\n' + text(row, 1) + u'\n' + text(row, 2);
        if (written.contains(key))
            continue;
        written.insert(key);
        TVSTData grant;
        // Grant rows use the layout privilege, owner, object, column, type; the column slot stays
        // empty for grants on a whole object.
        grant.Values = {row.value(0), row.value(1), row.value(2), QVariant(), row.value(3)};
        lines << GrantObjectLine(grant, target);
    }

    const Oracle::ResultSet columns =
        dictionary(QStringLiteral("SELECT DISTINCT privilege, owner, table_name, column_name"
                                  "  FROM sys.dba_col_privs WHERE grantee = :1"
                                  " ORDER BY 2, 3, 4, 1"),
                   source);
    for (const auto &row : columns.rows) {
        TVSTData grant;
        // Column grants are always written with type TABLE, and each row gives its own line
        // without the duplicate check used above.
        grant.Values = {row.value(0), row.value(1), row.value(2), row.value(3),
                        QStringLiteral("TABLE")};
        lines << GrantObjectLine(grant, target);
    }
}

} // namespace Security
