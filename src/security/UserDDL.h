#pragma once

#include "GrantScript.h"

#include <QStringList>

// The scripts that create, change and re-create database users, in the console's line
// convention: a statement over several lines is closed by "/", a one-line statement ends with
// ";", PL/SQL calls are gathered into one BEGIN ... END; block closed by "/".
namespace Security {

enum class TUserAuth { Password, External, Global };

// What the user properties dialog shows and what it loaded. Names are as the server knows
// them (a typed name already upper-cased); grid rows keep the columns by position: roles
// (role, admin option, default role), system privileges (privilege, admin option), object
// privileges (see TObjPrivColumn), consumer groups (group, grant option, initial group).
struct TUserDDLState
{
    QString Name;
    TUserAuth Auth = TUserAuth::Password;
    QString PendingPassword;
    QString PasswordBaseline;
    QString ExternalName;
    bool PasswordExpired = false;
    bool Locked = false;
    QString DefaultTablespace;
    QString TemporaryTablespace;
    QString Profile;
    QString Group;
    bool GroupChosen = false; // an item of the group list is selected

    QString LoadedAuth; // dba_users.password: "EXTERNAL", "GLOBAL" or anything else
    QString LoadedExternalName;
    bool LoadedLocked = false;
    QString LoadedDefaultTablespace;
    QString LoadedTemporaryTablespace;
    QString LoadedProfile;
    QString LoadedGroup;

    TGrantRows Roles;
    TGrantRows SysPrivs;
    TGrantRows ObjPrivs;
    TGrantRows Groups;
};

// Everything the dialog shows, for a new user.
QStringList BuildUserCreateScript(const TUserDDLState &state);
// Only what differs from what was loaded, for an existing user.
QStringList BuildUserAlterScript(const TUserDDLState &state);

// The parts of a script that re-creates a user from the data dictionary.
enum class TUserScriptPart {
    Create, // the clauses after "CREATE USER name": authentication, tablespaces, profile
    Alter,  // the same without authentication: an ALTER must not replace a password
    Grants  // roles, default roles, system, object and column privileges
};

// Appends the lines of the part that re-create the source user's settings or grants for the
// target user. The general parts also write the consumer group grants and the initial group.
// Server errors of the dictionary queries reach the caller as Oracle::OracleError.
void BuildUserScript(TUserScriptPart part, const QString &source, const QString &target,
                     QStringList &lines);

} // namespace Security
