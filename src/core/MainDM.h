#pragma once

#include "OperationLog.h"
#include "local/LocalFiles.h"
#include "local/PasswordCodec.h"
#include "local/SqliteDb.h"
#include "oracle/Session.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace Core {

class MainWindowLink;

// The data module: the catalogue (ucApp), the configuration database (ucConf) and the Oracle
// session (ucMain), the operation log, the password codec and the lookups shared by the forms.
// Created first and kept for the whole run; MainDM points at the current one.
class TMainDM
{
public:
    // programDir is the program's folder, where quvinta.db, debug.dat and, failing the per-user
    // one, qviconf.db are looked for.
    explicit TMainDM(const QString &programDir, const QString &catalogKey = Local::catalogKey());
    ~TMainDM();
    TMainDM(const TMainDM &) = delete;
    TMainDM &operator=(const TMainDM &) = delete;

    // Opens the catalogue and locates the configuration database. On a missing or unreadable
    // file it shows the error box and returns false: the program then ends with a failure code.
    bool DataModuleCreate();

    QString ProgramDir() const { return m_programDir; }
    QString CatalogPath() const;
    QString ConfPath() const { return m_confPath; }

    // The catalogue, read-only in memory; open after DataModuleCreate succeeded.
    Local::SqliteDb &ucApp() { return m_app; }
    // The configuration database, opened on first use; never created.
    Local::SqliteDb &ucConf();

    OperationLog &Log() { return m_log; }

    // The Russian text of an English term from the catalogue's Strings, else the term itself.
    QString TranslateText(const QString &english);

    QString EncryptPassword(const QString &plainText) const;
    // A value that does not decrypt gives the empty text and a warning in the operation log.
    QString DecryptPassword(const QString &cipherText);

    // The session on the administered instance; null before the first successful logon.
    Oracle::Session *ucMain() const { return m_main.get(); }
    // How many logons have replaced ucMain: a caller tells by it whether its attempt logged on.
    quint64 LogonCount() const { return m_logonCount; }

    // State of the last connection (kept while disconnected).
    qint32 ServerVersion = 0;
    bool UsesSPFile = false;
    // The "Сохранить пароль" box for the connection attempt in progress.
    bool SavePassword = false;

    // The main window, asked to rebuild its navigator and profile box after each connection;
    // without one (command-line program, tests) those steps are skipped.
    void SetMainWindow(MainWindowLink *link) { m_mainWindow = link; }

    // --- Statement runners. A server error never escapes them: it is shown in the error box,
    // the statement (stamped) and the message (unstamped) go to the operation log, and the
    // runner answers false. Statements reach the log with their secrets masked.

    bool ExecSQL(const QString &sql);
    // The values are bound in order to the statement's positional parameters.
    bool ExecSQLParams(const QString &sql, const QVariantList &values);
    // The first row: no row gives the integer 0; one column its value (NULL as an invalid
    // QVariant); several columns a QVariantList in column order. Success is not logged.
    bool SelectValue(const QString &sql, QVariant &value);
    bool SelectValueParams(const QString &sql, const QVariantList &values, QVariant &value);
    // The first column of every row as text; the list is cleared first.
    bool SelectList(const QString &sql, QStringList &list);
    bool SelectListParams(const QString &sql, const QVariantList &values, QStringList &list);
    // Every row and column, for callers that print or show a whole result.
    bool SelectRows(const QString &sql, Oracle::ResultSet &rows);
    // Runs a script written in the console's line convention: a line ending with ";" is a
    // statement of its own (sent without the ";"), a line "/" ends a multi-line statement, a
    // PL/SQL block runs from a line "BEGIN" to its "END;" and is ended by "/". Failed statements
    // are counted; with stopOnFirst a failing first statement ends the script.
    void ExecScript(const QStringList &lines, int &failures, bool stopOnFirst);
    bool ExecProc(const QString &name);
    bool ExecProcParams(const QString &name, const QVariantList &values);
    // The same; returned then holds the arguments as the call left them, an OUT or IN OUT one
    // with what the procedure assigned (the task name a server chose).
    bool ExecProcParams(const QString &name, const QVariantList &values, QVariantList &returned);
    // Calls a stored function with the values as its arguments, logged as ExecProcParams logs a
    // procedure; result receives the function's return value (a CLOB as text).
    bool ExecFuncParams(const QString &name, const QVariantList &values, QVariant &result);

    // Logs a statement that failed outside the runners (a list's query): the statement stamped,
    // the message after it. Showing the error is the caller's.
    void LogFailure(const QString &sql, const Oracle::OracleError &error);

    // One log line of a statement: line feeds dropped, carriage returns as spaces, runs of
    // spaces shrunk to one.
    static QString FlattenSQL(const QString &sql);
    // A fetched value as text: NULL empty, dates as yyyy-MM-dd HH:mm:ss.
    static QString ValueText(const QVariant &value);

    // --- Lookups. They have no error handling of their own: a server error reaches the caller.

    // The value of v$parameter; an invalid QVariant when the parameter is absent or NULL.
    QVariant GetParamValue(const QString &name);
    bool FindParamValue(const QString &name, QVariant &value);
    // The same from v$spparameter.
    QVariant GetSPParamValue(const QString &name);
    QString GetSQLTextById(const QString &sqlId);
    QString GetSQLTextByAddress(const QString &address, const QString &hashValue);
    // The connection's user name in upper case.
    QString GetUserName() const;

    // --- Connecting.

    // The provider options of ucMain: "Direct" ("True"/"False", empty before the first
    // connection) and "ConnectMode" ("cmNormal", "cmSysDBA", "cmSysOper").
    QString DirectOption() const { return m_directOption; }
    QString ConnectModeOption() const { return m_connectModeOption; }

    // Logs a new session of the backend that serves params.server on, with the options taken
    // from params; once it is on, it replaces ucMain (whose session ends), afterLogon runs and
    // then the after-connect steps. A failed logon leaves ucMain as it was. A server error (or
    // any other failure of those steps) reaches the caller.
    void ConnectMain(const Oracle::ConnectParams &params,
                     const std::function<void()> &afterLogon = {});
    // "USER/PASSWORD@SERVER" optionally followed by " AS SYSDBA" or " AS SYSOPER", as the
    // command line gives it. Without user name, password or server nothing is tried; a failure
    // is shown in the error box. Answers whether this attempt logged on.
    // A command-line connect string as ConnectByString takes it: in upper case, except the
    // password, whose case servers from release 11 on compare.
    static QString CommandLineConnectString(const QString &argument);
    bool ConnectByString(const QString &text);
    // Runs after every successful connection: server version, the profile's connection values,
    // the main window's navigator and profile box, the log line, the client info, SPFILE use.
    void ucMainAfterConnect();

    // The version text with every "." replaced by "0" as a 32-bit number (10.2.0.4.0 gives
    // 1002000400); a text that is not such a number (or overflows, as from release 22 on)
    // gives 1102000000.
    static qint32 VersionNumber(const QString &versionText);

private:
    Oracle::Session &mainSession() const;
    // Shows and logs a server error after the statement (or procedure line) it belongs to.
    void reportFailure(const QString &logText, const Oracle::OracleError &error);
    bool runStatement(const QString &sql, const Oracle::BindList &binds);
    bool selectRows(const QString &sql, const Oracle::BindList &binds, Oracle::ResultSet &rows);
    bool callProcedure(const QString &name, const QVariantList &values, QVariantList *returned);
    QVariant parameterValue(const QString &sql, const QString &name, bool *found);
    QString joinedSqlText(const QString &sql, const QVariantList &values);
    void connectMain(const Oracle::ConnectParams &params, const QString &directOption,
                     const std::function<void()> &afterLogon);
    void storeConnectionInProfile(const Oracle::ConnectParams &params, const QString &modeName);

    QString m_programDir;
    QString m_catalogKey;
    Local::PasswordCodec m_codec;
    QString m_confPath;
    Local::SqliteDb m_app;
    Local::SqliteDb m_conf;
    OperationLog m_log;
    std::unique_ptr<Oracle::Session> m_main;
    quint64 m_logonCount = 0;
    QString m_directOption;
    QString m_connectModeOption;
    MainWindowLink *m_mainWindow = nullptr;
};

// The current data module; set while one exists.
extern TMainDM *MainDM;

} // namespace Core
