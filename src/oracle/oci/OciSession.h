#pragma once

#include "../Session.h"

namespace Oracle::Oci {

// A session over the Oracle client library, loaded at run time on the first connect. Every
// statement that is not a query is committed as soon as it succeeds, since the console sends
// each change as a finished unit of work; commit() and rollback() seldom find work left.
std::unique_ptr<Session> createOciSession();

// The TNS aliases of tnsnames.ora, upper case, sorted; empty when there is no such file.
QStringList tnsAliases();

} // namespace Oracle::Oci
