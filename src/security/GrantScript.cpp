/*
 * Writes the GRANT and REVOKE statement lines for the user and role scripts from grid rows,
 * reading cells by position through CellText. System grants and revokes are built from plain
 * values, while object grants use the row's privilege, owner, object, column and type cells. For
 * an existing grantee, AppendObjectChanges turns the row states into revokes, re-grants and
 * grants, in that order.
 */
#include "GrantScript.h"

#include "core/SqlQuote.h"
#include "listforms/VSTUtils.h"

#include <QSet>

namespace Security {

namespace Sql = Core::Sql;
using ListForms::TVSTData;

QString CellText(const TVSTData &row, int column)
{
    // A column past the end of the row's values gives an empty string rather than an out-of-range
    // read.
    return column < row.Values.size() ? ListForms::VSTValueText(row.Values.at(column)) : QString();
}

QString ObjectReference(const QString &owner, const QString &object, const QString &objectType)
{
    // The type is matched without regard to case. A directory is named alone and its owner cell is
    // ignored.
    if (objectType.compare(QLatin1String("DIRECTORY"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("DIRECTORY ") + Sql::name(object);
    return Sql::qualifiedName(owner, object);
}

QString GrantSystemLine(const QString &privilegeOrRole, bool isRole, const QString &grantee,
                        bool adminOption)
{
    // A role is a name and goes through the quoting helper; a system privilege goes in unquoted as
    // its words stand.
    return QStringLiteral("GRANT ") + (isRole ? Sql::name(privilegeOrRole) : privilegeOrRole) +
           QStringLiteral(" TO ") + Sql::name(grantee) +
           (adminOption ? QStringLiteral(" WITH ADMIN OPTION;") : QStringLiteral(";"));
}

QString RevokeSystemLine(const QString &privilegeOrRole, bool isRole, const QString &grantee)
{
    return QStringLiteral("REVOKE ") + (isRole ? Sql::name(privilegeOrRole) : privilegeOrRole) +
           QStringLiteral(" FROM ") + Sql::name(grantee) + QLatin1Char(';');
}

QString GrantObjectLine(const TVSTData &row, const QString &grantee)
{
    // The column part is written only when the cell is non-empty, giving for example "GRANT UPDATE
    // (col) ON owner.obj TO grantee;".
    const QString column = CellText(row, opColumn);
    return QStringLiteral("GRANT ") + CellText(row, opPrivilege) +
           (column.isEmpty() ? QString() : QStringLiteral(" (") + Sql::name(column) + u')') +
           QStringLiteral(" ON ") +
           ObjectReference(CellText(row, opOwner), CellText(row, opObject),
                           CellText(row, opObjectType)) +
           QStringLiteral(" TO ") + Sql::name(grantee) + u';';
}

void AppendObjectGrants(const TGrantRows &rows, const QString &grantee, QStringList &lines)
{
    for (const TVSTData &row : rows)
        lines << GrantObjectLine(row, grantee);
}

void AppendObjectChanges(const TGrantRows &rows, const QString &grantee, QStringList &lines)
{
    // The key leaves out the column and the type, so every column grant of one privilege on one
    // object shares a key. The newline separator keeps fields such as "AB"+"C" and "A"+"BC" apart.
    const auto key = [](const TVSTData &row) {
        return CellText(row, opPrivilege) + u'\n' + CellText(row, opOwner) + u'\n' +
               CellText(row, opObject);
    };
    // Holds the keys already revoked, so that several deleted rows of one privilege and object
    // give one REVOKE.
    QSet<QString> revoked;
    for (const TVSTData &row : rows) {
        if (row.State != ListForms::rsDeleted || revoked.contains(key(row)))
            continue;
        revoked.insert(key(row));
        lines << QStringLiteral("REVOKE ") + CellText(row, opPrivilege) + QStringLiteral(" ON ") +
                     ObjectReference(CellText(row, opOwner), CellText(row, opObject),
                                     CellText(row, opObjectType)) +
                     QStringLiteral(" FROM ") + Sql::name(grantee) + u';';
        // Example: deleted UPDATE(A) and loaded UPDATE(B) on one object give "REVOKE UPDATE ON
        // ..." and then "GRANT UPDATE (B) ON ...". Added rows are skipped here because the last
        // loop grants them.
        for (const TVSTData &kept : rows) {
            if (kept.State != ListForms::rsDeleted && kept.State != ListForms::rsAdded &&
                key(kept) == key(row))
                lines << GrantObjectLine(kept, grantee);
        }
    }
    // Added rows are granted after every revoke, so a REVOKE on the same object cannot take them
    // away again.
    for (const TVSTData &row : rows) {
        if (row.State == ListForms::rsAdded)
            lines << GrantObjectLine(row, grantee);
    }
}

} // namespace Security
