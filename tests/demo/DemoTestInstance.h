#pragma once

#include "oracle/Session.h"
#include "oracle/demo/DemoInstances.h"

#include <QTemporaryDir>

// A fresh copy of the demo instance for one test, under a name of its own, and sessions on it.
class DemoTestInstance
{
public:
    explicit DemoTestInstance(const QString &release = QStringLiteral("19.0.0.0.0"))
    {
        static int counter = 0;
        m_name = QStringLiteral("TEST%1").arg(++counter);
        m_path = m_dir.filePath(m_name + QStringLiteral(".db"));
        Oracle::Demo::registerInstance(m_name, m_path, release);
    }

    QString name() const { return m_name; }
    QString path() const { return m_path; }

    std::unique_ptr<Oracle::Session> connect(const QString &user, const QString &password,
                                             Oracle::ConnectMode mode = Oracle::ConnectMode::Normal)
    {
        auto session = Oracle::createSession(m_name);
        Oracle::ConnectParams params;
        params.userName = user;
        params.password = password;
        params.server = m_name;
        params.mode = mode;
        session->connect(params);
        return session;
    }

    std::unique_ptr<Oracle::Session> sys()
    {
        return connect(QStringLiteral("SYS"), QStringLiteral("change_on_install"),
                       Oracle::ConnectMode::SysDba);
    }

    std::unique_ptr<Oracle::Session> system()
    {
        return connect(QStringLiteral("SYSTEM"), QStringLiteral("manager"));
    }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_path;
};

// The ORA code of what the call throws, 0 when it succeeds.
template <typename Call> int oraCodeOf(Call call)
{
    try {
        call();
    } catch (const Oracle::OracleError &error) {
        return error.code();
    }
    return 0;
}
