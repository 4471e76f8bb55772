#pragma once

#include <QString>

namespace Oracle::Demo {

class StatementContext;

// What the engine's SQL functions know of the session they run in (USER, SYSDATE,
// USERENV, the session's NLS settings). One per connection; the generator's own connection
// has none and the session functions answer NULL there.
struct SessionContext
{
    qint64 sid = 0;
    qint64 serial = 0;
    qint64 audsid = 0;
    qint64 userId = 0;
    QString userName;      // the session user: SYS for SYSDBA, PUBLIC for SYSOPER
    QString logonUserName; // the account that logged on
    QString currentSchema;
    bool sysdba = false;
    bool sysoper = false;
    QString release;
    QString osUser;
    QString machine;
    QString terminal;
    QString program;
    QString clientInfo;
    QString module;
    QString action;
    QString clientIdentifier;
    QString instanceName;
    QString databaseName;
    QString hostName;
    QString serviceName;
    QString nlsDateFormat = QStringLiteral("DD-MON-RR");
    QString nlsTimestampFormat = QStringLiteral("DD-MON-RR HH.MI.SSXFF AM");
    // SYSDATE of the running statement as a Julian day: Oracle reads the clock once per
    // statement, so every row of a result shows the same SYSDATE.
    double statementTime = 0;
    // The session's engine, for package functions called from SQL.
    StatementContext *engine = nullptr;
};

} // namespace Oracle::Demo
