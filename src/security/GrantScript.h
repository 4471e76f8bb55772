#pragma once

#include "listforms/VSTData.h"

#include <QStringList>

#include <vector>

// Statement lines shared by the user and role scripts: the grants of the grant grids, written
// from the rows' values and states. Names go through the quoting helper; every statement is one
// line ending in ";".
namespace Security {

using TGrantRows = std::vector<ListForms::TVSTData>;

// The columns of an object privileges row, by position.
enum TObjPrivColumn {
    opPrivilege = 0,
    opOwner = 1,
    opObject = 2,
    opColumn = 3,
    opObjectType = 4,
    opGrantor = 5
};

// The text of a cell by position; empty for NULL or a missing cell.
QString CellText(const ListForms::TVSTData &row, int column);

// What a grant ON names: owner.object, or "DIRECTORY name" for a directory, which belongs to no
// schema.
QString ObjectReference(const QString &owner, const QString &object, const QString &objectType);

// "GRANT privilege [(column)] ON object TO grantee[ WITH ADMIN OPTION];" and the like.
QString GrantSystemLine(const QString &privilegeOrRole, bool isRole, const QString &grantee,
                        bool adminOption);
QString RevokeSystemLine(const QString &privilegeOrRole, bool isRole, const QString &grantee);
QString GrantObjectLine(const ListForms::TVSTData &row, const QString &grantee);

// Every object privilege row a new grantee gets.
void AppendObjectGrants(const TGrantRows &rows, const QString &grantee, QStringList &lines);
// The differences of an existing grantee's object privileges. A REVOKE takes a privilege off
// the whole object, its column grants included, so the rows of that privilege and object that
// the grid still shows are granted again after it; then the added rows are granted.
void AppendObjectChanges(const TGrantRows &rows, const QString &grantee, QStringList &lines);

} // namespace Security
