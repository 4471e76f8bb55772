#pragma once

// What the tests may ask of the client stand-in beyond the client entry points. The tests
// resolve these with dlsym from the same library the backend loaded.
extern "C" {

// Serves a demo instance under a name: as a TNS alias, a SID or a service name.
using QuvStandInAddInstanceFn = void(const char *name, const char *filePath, const char *release);
// Takes an instance down or brings it back: logons to a down instance fail as they do on a
// server whose instance is not started.
using QuvStandInSetInstanceDownFn = void(const char *name, int down);
// The type the describe reports for date-time columns: DATE (12, the default), TIMESTAMP (187),
// TIMESTAMP WITH TIME ZONE (188) or WITH LOCAL TIME ZONE (232).
using QuvStandInSetDateTimeTypeFn = void(int type);
// Drops every open connection, as a network failure or an instance crash would: the next call
// on each fails with ORA-03113 and later ones with ORA-03114.
using QuvStandInDropConnectionsFn = void();
// The connect identifier of the last attach call.
using QuvStandInLastConnectStringFn = const char *();
// Sessions begun and not yet ended.
using QuvStandInOpenSessionsFn = int();
// The server types of the select list, by position, separated by ";" ("LONG;NVARCHAR2(10);;
// BFILE"); an empty one keeps what the stand-in derives from the values. Holds for every query
// until declared again; an empty text ends it.
using QuvStandInDeclareColumnsFn = void(const char *types);
// Environments are made with OCI_SUCCESS_WITH_INFO, a working environment with a note.
using QuvStandInSetEnvironmentWarningFn = void(int on);
// The server status attribute cannot be read.
using QuvStandInSetServerStatusUnreadableFn = void(int on);
// The network goes silent: a call on a connection with a call timeout ends with ORA-03156 and
// leaves the connection unusable; a call without one would wait for ever and stops the test.
using QuvStandInSetNetworkSilentFn = void(int on);
// Calls made on a connection after its loss had been reported (ORA-03113, ORA-03156).
using QuvStandInCallsAfterLossFn = int();
// Handles and descriptors released or freed that the stand-in never gave out or already took.
using QuvStandInInvalidHandlesFn = int();
// Environments, statements and descriptors given out and not yet freed.
using QuvStandInLiveHandlesFn = int();
}
