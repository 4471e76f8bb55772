#pragma once

#include "OperationLog.h"
#include "local/LocalFiles.h"
#include "local/PasswordCodec.h"
#include "local/SqliteDb.h"
#include "oracle/Session.h"

#include <QString>

#include <memory>

namespace Core {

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

    // The session on the administered instance; null before the first connection attempt.
    Oracle::Session *ucMain() const { return m_main.get(); }
    // Replaces the session by a new, unconnected one of the backend that serves the server text
    // (the demo instance or the Oracle client).
    Oracle::Session &NewMainSession(const QString &server);

    // State of the last connection (kept while disconnected).
    qint32 ServerVersion = 0;
    bool UsesSPFile = false;
    // The "Сохранить пароль" box for the connection attempt in progress.
    bool SavePassword = false;

    // Statement runners (ExecSQL, ExecScript, SelectValue, ...) and the after-connect steps.

private:
    QString m_programDir;
    QString m_catalogKey;
    Local::PasswordCodec m_codec;
    QString m_confPath;
    Local::SqliteDb m_app;
    Local::SqliteDb m_conf;
    OperationLog m_log;
    std::unique_ptr<Oracle::Session> m_main;
};

// The current data module; set while one exists.
extern TMainDM *MainDM;

} // namespace Core
