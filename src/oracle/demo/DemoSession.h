#pragma once

#include "../Session.h"
#include "Engine.h"
#include "Security.h"
#include "SessionContext.h"
#include "SqlTranslator.h"
#include "local/SqliteDb.h"

#include <QHash>

#include <atomic>
#include <optional>

namespace Oracle::Demo {

// A session on a demo instance: one SQLite connection to the instance file and one row of
// v$session (and v$process) while connected.
class DemoSession : public Session, public StatementContext
{
public:
    DemoSession();
    ~DemoSession() override;

    void connect(const ConnectParams &params) override;
    void disconnect() override;
    bool isConnected() const override { return m_connected; }
    QString serverVersion() const override;

    void execute(const QString &sql, const BindList &binds = {}) override;
    ResultSet query(const QString &sql, const BindList &binds = {}) override;
    void executeBlock(const QString &sql, BindList &binds) override;
    QVariantList callProcedure(const QString &name, const QVariantList &args = {}) override;
    void commit() override;
    void rollback() override;

    // StatementContext
    Local::SqliteDb &db() override { return m_db; }
    SessionContext &session() override { return m_context; }
    QString release() const override { return m_context.release; }
    bool hasSystemPrivilege(const QString &privilege) override;
    ResultSet internalQuery(const QString &sql, const BindList &binds = {}) override;

    void abandonTransactionOf(qint64 sid) override;
    bool disconnectAfterTransactionOf(qint64 sid) override;
    // Ends the session's transaction from outside, as PMON does for a killed session.
    void abandonTransaction();
    // Runs a package procedure: its changes commit at once unless the routine is
    // transactional or a transaction is open.
    // A CommittedFailure keeps the routine's changes and reaches the caller as its error.
    void invokeRoutine(const PackageRoutine &routine, QVariantList &args);
    // The value of an expression of a PL/SQL block; extra values bind after the block's own.
    QVariant evaluate(const Ast::ExprPtr &expr, const QVector<QVariant> &values);
    QString filePath() const { return m_filePath; }
    qint64 sid() const { return m_context.sid; }

private:
    void checkCallable();
    void openInstance(const QString &server);
    Security::LogonResult externalLogon(const ConnectParams &params);
    void registerSessionRows(const ConnectParams &params, qint64 logonUserId);
    void recordRefusedLogon(const ConnectParams &params, int code);
    void recordStatement(const QString &sql, int returnCode);
    void removeSessionRows();
    void readInstanceFacts();

    ResultSet runQuery(const QString &sql, const BindList &binds, bool checkPrivileges);
    // Fills the temporary tables that TABLE(function(...)) sources read.
    void fillTableCalls(const QVector<TableCall> &calls, const QVector<QVariant> &values);
    void dropTableCalls(const QVector<TableCall> &calls);
    void runDml(const QString &sql, const BindList &binds);
    void runStatement(const QString &sql, const BindList &binds);
    void runDdl(const std::function<bool()> &body, const QString &sql);
    void alterSession(const QString &sql);
    void checkDictionaryAccess(const QStringList &objects);
    std::optional<QVector<ColumnInfo>> objectColumns(const QString &name);

    void beginTransaction();
    // COMMIT or ROLLBACK of the open transaction, if any.
    void endTransaction(const QString &statement);
    // After the open transaction ended: a session told to disconnect once it ended is marked
    // KILLED now, and the answer is true.
    bool transactionEnded();
    // Runs body inside a savepoint so that a failing statement undoes only itself.
    void atomically(const std::function<void()> &body);

    Local::SqliteDb m_db;
    SessionContext m_context;
    QString m_filePath;
    bool m_connected = false;
    bool m_inTransaction = false;
    std::atomic<bool> m_disconnectAfterTransaction{false};
    QHash<QString, std::optional<QVector<ColumnInfo>>> m_schema;
    std::optional<bool> m_readsDictionary;
};

// Turns an SQLite failure into the error an Oracle server gives for the same fault.
OracleError translateSqliteError(const QString &message);

// Binds a statement's values: by position in order of appearance, or by name.
QVector<QVariant> resolveBinds(const QStringList &placeholders, const BindList &binds,
                               bool uniqueNames);
SqlType bindType(const QVariant &value);
void bindValues(Local::Statement &statement, const QVector<QVariant> &values);

} // namespace Oracle::Demo
