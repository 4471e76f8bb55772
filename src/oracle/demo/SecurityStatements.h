#pragma once

#include "SecurityParser.h"

namespace Local {
class SqliteDb;
}

// The statements of the security family. Each takes the parser placed after its leading
// keywords (CREATE USER, GRANT, ...) and carries the statement out or throws OracleError.
namespace Oracle::Demo::Security::Internal {

struct Context
{
    Local::SqliteDb &db;
    QString currentUser;

    // ORA-01031 unless the current user holds the system privilege.
    void require(const QString &privilege) const;
    bool has(const QString &privilege) const;
    // Holds the role with the admin option, itself or through a role it has.
    bool holdsAdminOption(const QString &role) const;
};

void createUser(const Context &context, Parser &parser);
void alterUser(const Context &context, Parser &parser);
void dropUser(const Context &context, Parser &parser);

void createRole(const Context &context, Parser &parser);
void alterRole(const Context &context, Parser &parser);
void dropRole(const Context &context, Parser &parser);

void createProfile(const Context &context, Parser &parser);
void alterProfile(const Context &context, Parser &parser);
void dropProfile(const Context &context, Parser &parser);

void grant(const Context &context, Parser &parser);
void revoke(const Context &context, Parser &parser);

// Shared by CREATE USER and GRANT ... IDENTIFIED BY, which creates the users it names.
void insertUser(const Context &context, const QString &name, const QString &password);

} // namespace Oracle::Demo::Security::Internal
