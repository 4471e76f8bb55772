#pragma once

#include "ClientLibrary.h"

#include "../Session.h"

namespace Oracle::Oci {

// The client's error records on a handle as one error: the first record's ORA number and every
// record's text, one after another, without the trailing newlines the client adds.
OracleError readError(const ClientFunctions &client, void *handle, Api::ub4 handleType,
                      Api::sword status);

// Throws the handle's error unless status reports success (warnings count as success).
void check(const ClientFunctions &client, Api::OCIError *errorHandle, Api::sword status);

// Codes after which the connection to the server is gone and must be opened again.
bool isConnectionLostCode(int code);

} // namespace Oracle::Oci
