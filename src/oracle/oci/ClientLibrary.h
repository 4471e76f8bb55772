#pragma once

#include "OciApi.h"

#include <QString>
#include <QStringList>

namespace Oracle::Oci {

// The entry points of the loaded client library. Optional ones are null when the client is too
// old to have them.
struct ClientFunctions
{
    Api::OCIEnvNlsCreateFn *envNlsCreate = nullptr;
    Api::OCIHandleAllocFn *handleAlloc = nullptr;
    Api::OCIHandleFreeFn *handleFree = nullptr;
    Api::OCIDescriptorAllocFn *descriptorAlloc = nullptr;
    Api::OCIDescriptorFreeFn *descriptorFree = nullptr;
    Api::OCIAttrSetFn *attrSet = nullptr;
    Api::OCIAttrGetFn *attrGet = nullptr;
    Api::OCIErrorGetFn *errorGet = nullptr;
    Api::OCIServerAttachFn *serverAttach = nullptr;
    Api::OCIServerDetachFn *serverDetach = nullptr;
    Api::OCISessionBeginFn *sessionBegin = nullptr;
    Api::OCISessionEndFn *sessionEnd = nullptr;
    Api::OCIPasswordChangeFn *passwordChange = nullptr;
    Api::OCIStmtPrepare2Fn *stmtPrepare2 = nullptr;
    Api::OCIStmtReleaseFn *stmtRelease = nullptr;
    Api::OCIStmtExecuteFn *stmtExecute = nullptr;
    Api::OCIStmtFetch2Fn *stmtFetch2 = nullptr;
    Api::OCIBindByPosFn *bindByPos = nullptr;
    Api::OCIBindByNameFn *bindByName = nullptr;
    Api::OCIDefineByPosFn *defineByPos = nullptr;
    Api::OCIParamGetFn *paramGet = nullptr;
    Api::OCITransCommitFn *transCommit = nullptr;
    Api::OCITransRollbackFn *transRollback = nullptr;
    Api::OCIServerVersionFn *serverVersion = nullptr;
    Api::OCILobGetLength2Fn *lobGetLength2 = nullptr;
    Api::OCILobRead2Fn *lobRead2 = nullptr;
    Api::OCILobFileGetNameFn *lobFileGetName = nullptr;
    Api::OCIStmtGetPieceInfoFn *stmtGetPieceInfo = nullptr;
    Api::OCIStmtSetPieceInfoFn *stmtSetPieceInfo = nullptr;

    Api::OCIServerRelease2Fn *serverRelease2 = nullptr; // clients from release 18 on
    Api::OCIDefineByPos2Fn *defineByPos2 = nullptr;     // clients from release 12.1 on
    Api::OCIClientVersionFn *clientVersion = nullptr;
};

// The client library's file names, newest first, after the unversioned link.
QStringList clientLibraryNames();

// Loads the client library once per process and returns its entry points. The library is
// looked for in the file named by QUVINTA_OCI_LIBRARY, then under the usual names through the
// system's library search, then in $ORACLE_HOME/lib. Throws OracleError with a message that
// says what to install and where the console looked when no usable library is found; a failed
// search is repeated on the next call, so a client installed meanwhile is picked up.
const ClientFunctions &clientLibrary();

// The folder of the loaded client library, or empty when none is loaded.
QString loadedClientFolder();

} // namespace Oracle::Oci
