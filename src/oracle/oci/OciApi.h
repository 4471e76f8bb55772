#pragma once

// Our own declarations of the part of the Oracle Call Interface the backend uses. The client
// library is loaded at run time, so every entry point is described here as a function type and
// resolved by name; the test stand-in declares its exports with the same types, which makes the
// compiler check that both sides agree.

#include <cstddef>
#include <cstdint>

namespace Oracle::Oci::Api {

using sword = int;
using ub1 = std::uint8_t;
using sb1 = std::int8_t;
using ub2 = std::uint16_t;
using sb2 = std::int16_t;
using ub4 = std::uint32_t;
using sb4 = std::int32_t;
using ub8 = std::uint64_t;
using OraText = unsigned char;

// Opaque handles and descriptors: the client allocates them, we only pass pointers around.
struct OCIEnv;
struct OCIError;
struct OCISvcCtx;
struct OCIServer;
struct OCISession;
struct OCIStmt;
struct OCIBind;
struct OCIDefine;
struct OCIParam;
struct OCILobLocator;
struct OCISnapshot;

// The client's broken-down date (external type SQLT_ODT).
struct OCIDate
{
    sb2 year;
    ub1 month;
    ub1 day;
    ub1 hour;
    ub1 minute;
    ub1 second;
};
static_assert(sizeof(OCIDate) == 8, "the client's date layout is 8 bytes with padding");

// Return codes.
constexpr sword OCI_SUCCESS = 0;
constexpr sword OCI_SUCCESS_WITH_INFO = 1;
constexpr sword OCI_NEED_DATA = 99;
constexpr sword OCI_NO_DATA = 100;
constexpr sword OCI_ERROR = -1;
constexpr sword OCI_INVALID_HANDLE = -2;

// Modes shared by many calls.
constexpr ub4 OCI_DEFAULT = 0x0;
constexpr ub4 OCI_THREADED = 0x1;
constexpr ub4 OCI_OBJECT = 0x2; // environment with object types (XMLTYPE and the like)

// Character sets.
constexpr ub2 AL32UTF8_ID = 873;
constexpr ub1 SQLCS_IMPLICIT = 1;
constexpr ub1 SQLCS_NCHAR = 2;

// Handle types.
constexpr ub4 OCI_HTYPE_ENV = 1;
constexpr ub4 OCI_HTYPE_ERROR = 2;
constexpr ub4 OCI_HTYPE_SVCCTX = 3;
constexpr ub4 OCI_HTYPE_STMT = 4;
constexpr ub4 OCI_HTYPE_DEFINE = 6;
constexpr ub4 OCI_HTYPE_SERVER = 8;
constexpr ub4 OCI_HTYPE_SESSION = 9;

// Descriptor types.
constexpr ub4 OCI_DTYPE_LOB = 50;
constexpr ub4 OCI_DTYPE_PARAM = 53;
constexpr ub4 OCI_DTYPE_FILE = 56;

// Attributes. An id means something only together with the handle type it is read from.
constexpr ub4 OCI_ATTR_SERVER = 6;          // service context
constexpr ub4 OCI_ATTR_SESSION = 7;         // service context
constexpr ub4 OCI_ATTR_USERNAME = 22;       // session
constexpr ub4 OCI_ATTR_PASSWORD = 23;       // session
constexpr ub4 OCI_ATTR_SERVER_STATUS = 143; // server, ub4
constexpr ub4 OCI_ATTR_STMT_TYPE = 24;      // statement, ub2
constexpr ub4 OCI_ATTR_PARAM_COUNT = 18;    // statement, ub4
constexpr ub4 OCI_ATTR_PREFETCH_ROWS = 11;  // statement, ub4
constexpr ub4 OCI_ATTR_DATA_SIZE = 1;       // parameter, ub2
constexpr ub4 OCI_ATTR_DATA_TYPE = 2;       // parameter, ub2
constexpr ub4 OCI_ATTR_NAME = 4;            // parameter, text
constexpr ub4 OCI_ATTR_TYPE_NAME = 8;       // parameter, text (named types)
constexpr ub4 OCI_ATTR_CHARSET_FORM = 32;   // parameter and define, ub1
constexpr ub4 OCI_ATTR_CALL_TIMEOUT = 531;  // service context, ub4 milliseconds (client >= 18)
constexpr ub4 OCI_ATTR_CHAR_SIZE = 286;     // parameter, ub2

constexpr ub4 OCI_SERVER_NORMAL = 1;

// Logon.
constexpr ub4 OCI_CRED_RDBMS = 1;
constexpr ub4 OCI_CRED_EXT = 2;
constexpr ub4 OCI_SYSDBA = 0x2;
constexpr ub4 OCI_SYSOPER = 0x4;

// Password change at logon; the privilege bits differ from the logon ones.
constexpr ub4 OCI_AUTH = 0x08;
constexpr ub4 OCI_CPW_SYSDBA = 0x10;
constexpr ub4 OCI_CPW_SYSOPER = 0x20;

// Statements.
constexpr ub4 OCI_NTV_SYNTAX = 1;
constexpr ub4 OCI_STRLS_CACHE_DELETE = 0x0010;
constexpr ub4 OCI_COMMIT_ON_SUCCESS = 0x20;
constexpr ub2 OCI_FETCH_NEXT = 0x02;
constexpr ub2 OCI_STMT_SELECT = 1;

// Piecewise fetch of LONG and LONG RAW values.
constexpr ub4 OCI_DYNAMIC_FETCH = 0x2; // define mode
constexpr ub1 OCI_PARAM_OUT = 0x02;
constexpr ub1 OCI_FIRST_PIECE = 1;
constexpr ub1 OCI_NEXT_PIECE = 2;
constexpr ub1 OCI_LAST_PIECE = 3;
constexpr sb4 SB4MAXVAL = 0x7FFFFFFF;

// Indicators.
constexpr sb2 OCI_IND_NULL = -1;
constexpr sb2 OCI_IND_NOTNULL = 0;

// External data types (bind and define).
constexpr ub2 SQLT_CHR = 1;
constexpr ub2 SQLT_INT = 3;
constexpr ub2 SQLT_FLT = 4;
constexpr ub2 SQLT_STR = 5;
constexpr ub2 SQLT_LNG = 8;
constexpr ub2 SQLT_BDOUBLE = 22;
constexpr ub2 SQLT_BIN = 23;
constexpr ub2 SQLT_LBI = 24;
constexpr ub2 SQLT_CLOB = 112;
constexpr ub2 SQLT_BLOB = 113;
constexpr ub2 SQLT_BFILE = 114;
constexpr ub2 SQLT_ODT = 156;

// Column types reported by the describe.
constexpr ub2 TYPE_VARCHAR2 = 1;
constexpr ub2 TYPE_NUMBER = 2;
constexpr ub2 TYPE_LONG = 8;
constexpr ub2 TYPE_ROWID = 11;
constexpr ub2 TYPE_DATE = 12;
constexpr ub2 TYPE_RAW = 23;
constexpr ub2 TYPE_LONG_RAW = 24;
constexpr ub2 TYPE_CHAR = 96;
constexpr ub2 TYPE_BINARY_FLOAT = 100;
constexpr ub2 TYPE_BINARY_DOUBLE = 101;
constexpr ub2 TYPE_ROWID_DESC = 104;
constexpr ub2 TYPE_NAMED = 108; // object types, XMLTYPE among them
constexpr ub2 TYPE_REF = 110;
constexpr ub2 TYPE_CLOB = 112;
constexpr ub2 TYPE_BLOB = 113;
constexpr ub2 TYPE_BFILE = 114;
constexpr ub2 TYPE_CURSOR = 116;
constexpr ub2 TYPE_JSON = 119;
constexpr ub2 TYPE_VECTOR = 127;
constexpr ub2 TYPE_TIMESTAMP = 187;
constexpr ub2 TYPE_TIMESTAMP_TZ = 188;
constexpr ub2 TYPE_INTERVAL_YM = 189;
constexpr ub2 TYPE_INTERVAL_DS = 190;
constexpr ub2 TYPE_UROWID = 208; // not confirmed on a real client: UROWID may report 104
constexpr ub2 TYPE_TIMESTAMP_LTZ = 232;
constexpr ub2 TYPE_BOOLEAN = 252;

// LOB reading.
constexpr ub1 OCI_ONE_PIECE = 0;

// Error texts: the larger buffer size that clients since 11.2.0.3 fill.
constexpr ub4 OCI_ERROR_MAXMSG_SIZE2 = 3072;

// Entry points, one function type each, named after the function.
using OCIEnvNlsCreateFn = sword(OCIEnv **envhpp, ub4 mode, void *ctxp,
                                void *(*malocfp)(void *, std::size_t),
                                void *(*ralocfp)(void *, void *, std::size_t),
                                void (*mfreefp)(void *, void *), std::size_t xtramemSize,
                                void **usrmempp, ub2 charset, ub2 ncharset);
using OCIHandleAllocFn = sword(const void *parenth, void **hndlpp, ub4 type,
                               std::size_t xtramemSize, void **usrmempp);
using OCIHandleFreeFn = sword(void *hndlp, ub4 type);
using OCIDescriptorAllocFn = sword(const void *parenth, void **descpp, ub4 type,
                                   std::size_t xtramemSize, void **usrmempp);
using OCIDescriptorFreeFn = sword(void *descp, ub4 type);
using OCIAttrSetFn = sword(void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 size,
                           ub4 attrtype, OCIError *errhp);
using OCIAttrGetFn = sword(const void *trgthndlp, ub4 trghndltyp, void *attributep, ub4 *sizep,
                           ub4 attrtype, OCIError *errhp);
using OCIErrorGetFn = sword(void *hndlp, ub4 recordno, OraText *sqlstate, sb4 *errcodep,
                            OraText *bufp, ub4 bufsiz, ub4 type);

using OCIServerAttachFn = sword(OCIServer *srvhp, OCIError *errhp, const OraText *dblink,
                                sb4 dblinkLength, ub4 mode);
using OCIServerDetachFn = sword(OCIServer *srvhp, OCIError *errhp, ub4 mode);
using OCISessionBeginFn = sword(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 credt,
                                ub4 mode);
using OCISessionEndFn = sword(OCISvcCtx *svchp, OCIError *errhp, OCISession *usrhp, ub4 mode);
using OCIPasswordChangeFn = sword(OCISvcCtx *svchp, OCIError *errhp, const OraText *userName,
                                  ub4 userNameLength, const OraText *oldPassword,
                                  ub4 oldPasswordLength, const OraText *newPassword,
                                  ub4 newPasswordLength, ub4 mode);

using OCIStmtPrepare2Fn = sword(OCISvcCtx *svchp, OCIStmt **stmtpp, OCIError *errhp,
                                const OraText *stmt, ub4 stmtLength, const OraText *key,
                                ub4 keyLength, ub4 language, ub4 mode);
using OCIStmtReleaseFn = sword(OCIStmt *stmtp, OCIError *errhp, const OraText *key, ub4 keyLength,
                               ub4 mode);
using OCIStmtExecuteFn = sword(OCISvcCtx *svchp, OCIStmt *stmtp, OCIError *errhp, ub4 iters,
                               ub4 rowoff, const OCISnapshot *snapIn, OCISnapshot *snapOut,
                               ub4 mode);
using OCIStmtFetch2Fn = sword(OCIStmt *stmtp, OCIError *errhp, ub4 nrows, ub2 orientation,
                              sb4 fetchOffset, ub4 mode);
using OCIBindByPosFn = sword(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp, ub4 position,
                             void *valuep, sb4 valueSize, ub2 dty, void *indp, ub2 *alenp,
                             ub2 *rcodep, ub4 maxarrLength, ub4 *curelep, ub4 mode);
using OCIBindByNameFn = sword(OCIStmt *stmtp, OCIBind **bindpp, OCIError *errhp,
                              const OraText *placeholder, sb4 placeholderLength, void *valuep,
                              sb4 valueSize, ub2 dty, void *indp, ub2 *alenp, ub2 *rcodep,
                              ub4 maxarrLength, ub4 *curelep, ub4 mode);
using OCIDefineByPosFn = sword(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp, ub4 position,
                               void *valuep, sb4 valueSize, ub2 dty, void *indp, ub2 *rlenp,
                               ub2 *rcodep, ub4 mode);
using OCIDefineByPos2Fn = sword(OCIStmt *stmtp, OCIDefine **defnpp, OCIError *errhp,
                                ub4 position, void *valuep, ub8 valueSize, ub2 dty, void *indp,
                                ub4 *rlenp, ub2 *rcodep, ub4 mode);
using OCIStmtGetPieceInfoFn = sword(const OCIStmt *stmtp, OCIError *errhp, void **hndlpp,
                                    ub4 *typep, ub1 *inOut, ub4 *iterp, ub4 *idxp, ub1 *piecep);
using OCIStmtSetPieceInfoFn = sword(void *hndlp, ub4 type, OCIError *errhp, const void *bufp,
                                    ub4 *alenp, ub1 piece, const void *indp, ub2 *rcodep);
using OCIParamGetFn = sword(const void *hndlp, ub4 htype, OCIError *errhp, void **parmdpp, ub4 pos);

using OCITransCommitFn = sword(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);
using OCITransRollbackFn = sword(OCISvcCtx *svchp, OCIError *errhp, ub4 flags);

using OCIServerVersionFn = sword(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz,
                                 ub1 hndltype);
using OCIServerRelease2Fn = sword(void *hndlp, OCIError *errhp, OraText *bufp, ub4 bufsz,
                                  ub1 hndltype, ub4 *version, ub4 mode);

using OCIClientVersionFn = void(sword *major, sword *minor, sword *update, sword *patch,
                                sword *portUpdate);

using OCILobFileGetNameFn = sword(OCIEnv *envhp, OCIError *errhp, const OCILobLocator *filep,
                                  OraText *dirAlias, ub2 *dirLength, OraText *fileName,
                                  ub2 *fileLength);
using OCILobGetLength2Fn = sword(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub8 *lenp);
using OCILobRead2Fn = sword(OCISvcCtx *svchp, OCIError *errhp, OCILobLocator *locp, ub8 *byteAmount,
                            ub8 *charAmount, ub8 offset, void *bufp, ub8 bufl, ub1 piece,
                            void *ctxp, void *cbfp, ub2 csid, ub1 csfrm);

} // namespace Oracle::Oci::Api
