#pragma once

#include "../Session.h"
#include "SqlAst.h"

#include <functional>

namespace Local {
class SqliteDb;
}

namespace Oracle::Demo {

struct SessionContext;

// What a statement family or a package routine gets from the session it runs in.
class StatementContext
{
public:
    virtual ~StatementContext() = default;

    virtual Local::SqliteDb &db() = 0;
    virtual SessionContext &session() = 0;
    // The instance's release, "19.0.0.0.0"
    virtual QString release() const = 0;
    // SYS (SYSDBA) holds every privilege; others as the security family says.
    virtual bool hasSystemPrivilege(const QString &privilege) = 0;
    // Oracle SQL run through the dialect as this session, without the dictionary privilege
    // check (the caller already decided the statement may run).
    virtual ResultSet internalQuery(const QString &sql, const BindList &binds = {}) = 0;
    // Ends another session's open transaction, as PMON does when it is killed.
    virtual void abandonTransactionOf(qint64 sid) = 0;
    // Lets another session's open transaction finish and ends the session when it does
    // (DISCONNECT SESSION ... POST_TRANSACTION). False when that session has no transaction
    // in progress that this process can wait for.
    virtual bool disconnectAfterTransactionOf(qint64 sid) = 0;
};

// ---- package routines ------------------------------------------------------------------------

// A procedure may change the arguments of its OUT and IN OUT parameters (outParameters) in
// place; they reach the caller's variables and binds.
using ProcedureHandler = std::function<void(StatementContext &, QVariantList &)>;
using FunctionHandler = std::function<QVariant(StatementContext &, const QVariantList &)>;
// The rows of a table function, one QVariantList per row in the order of tableColumns.
using TableHandler = std::function<QVector<QVariantList>(StatementContext &, const QVariantList &)>;

struct PackageRoutine
{
    QString name;           // "DBMS_APPLICATION_INFO.SET_CLIENT_INFO", upper case, no owner
    QStringList parameters; // names in declaration order, for calls by name (param => value)
    int requiredArguments = 0;
    ProcedureHandler procedure; // set for a procedure
    FunctionHandler function;   // set for a function, callable from SQL
    SqlType resultType = SqlType::Unknown;
    QString sinceRelease; // the routine is unknown before this release
    // Whether its changes wait for COMMIT like DML (DBMS_JOB.SUBMIT); others commit at once.
    bool transactional = false;
    // A pipelined function read with SELECT ... FROM TABLE(name(...)).
    TableHandler table = {};
    QVector<Column> tableColumns = {};
    // Positions (from 0) of the OUT and IN OUT parameters: their arguments must be variables
    // or binds, and receive what the procedure left in them.
    QVector<int> outParameters = {};
};

// Thrown by a procedure whose work stands although the call fails: dbms_job.run records a
// failed run of the job and then reports the failure.
struct CommittedFailure
{
    OracleError error;
};

// The package procedures and functions the instance knows. Each subsystem's routines are
// added by its install function, called once from installRoutines() in Engine.cpp.
void registerRoutine(const PackageRoutine &routine);
// The same for the usual kinds: a procedure (with its OUT parameters), a function callable
// from SQL, and a table function read with TABLE(...).
void registerProcedure(const QString &name, const QStringList &parameters, int required,
                       const QString &sinceRelease, const ProcedureHandler &handler,
                       const QVector<int> &outParameters = {},
                       bool transactional = false);
void registerFunction(const QString &name, const QStringList &parameters, int required,
                      const QString &sinceRelease, SqlType resultType,
                      const FunctionHandler &handler);
void registerTableFunction(const QString &name, const QStringList &parameters, int required,
                           const QString &sinceRelease, const QVector<Column> &columns,
                           const TableHandler &handler);
// Looks a routine up by a name as written ("sys.dbms_system.set_ev"); null when unknown
// or when it came with a later release than the instance's.
const PackageRoutine *findRoutine(const QString &name, const QString &release);
// Upper case, without a SYS. or PUBLIC. owner.
QString routineKey(const QString &name);

// ---- statement families ----------------------------------------------------------------------

// Carries out a statement of its family and returns true, or returns false when the text is
// not one of its statements. Families are asked in order after the security family.
using StatementFamily = std::function<bool(StatementContext &, const QString &sql)>;
void registerStatementFamily(const StatementFamily &family);
const QVector<StatementFamily> &statementFamilies();

} // namespace Oracle::Demo
