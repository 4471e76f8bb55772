#pragma once

#include "../Session.h"

namespace Oracle::Oci {

// A session over the Oracle client library, loaded at run time.
std::unique_ptr<Session> createOciSession();

// The TNS aliases of tnsnames.ora, sorted; empty when there is no such file.
QStringList tnsAliases();

} // namespace Oracle::Oci
