#pragma once

#include "../core/CoreFixtures.h"

#include "core/MainDM.h"
#include "core/QvConf.h"
#include "oracle/demo/DemoInstances.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// A data module and configuration store on copies of the built local databases, beside a fresh
// copy of the demo instance known by the name instance(). Every message box is answered with
// "Закрыть" and kept, so no test ever waits on one.
class RunnerFixture
{
public:
    explicit RunnerFixture(const QString &release = QStringLiteral("19.0.0.0.0"),
                           const QString &instance = QStringLiteral("RUNNERS"))
        : m_instance(instance)
    {
        Oracle::Demo::registerInstance(m_instance, m_instanceDir.filePath(QStringLiteral("i.db")),
                                       release);
        m_dataModule = std::make_unique<Core::TMainDM>(m_folder.path());
        QVERIFY(m_dataModule->DataModuleCreate());
        m_conf = std::make_unique<Core::TQvConf>(*m_dataModule);
    }

    Core::TMainDM &dm() { return *m_dataModule; }
    Core::TQvConf &conf() { return *m_conf; }
    const MessageBoxRecorder &boxes() const { return m_boxes; }
    QString instance() const { return m_instance; }

    static Oracle::ConnectParams params(const QString &server,
                                        const QString &user = QStringLiteral("SYSTEM"),
                                        const QString &password = QStringLiteral("manager"),
                                        Oracle::ConnectMode mode = Oracle::ConnectMode::Normal)
    {
        Oracle::ConnectParams result;
        result.userName = user;
        result.password = password;
        result.server = server;
        result.mode = mode;
        return result;
    }

    // Connects as the connection dialog does; a server error fails the test.
    void connect(const QString &user = QStringLiteral("SYSTEM"),
                 const QString &password = QStringLiteral("manager"))
    {
        try {
            m_dataModule->ConnectMain(params(m_instance, user, password));
        } catch (const Oracle::OracleError &error) {
            QFAIL(qPrintable(error.text()));
        }
        QVERIFY(m_dataModule->ucMain()->isConnected());
    }

    // The log entries added after the first `from` ones.
    QVector<Core::LogEntry> logFrom(qsizetype from) const
    {
        return m_dataModule->Log().entries().mid(from);
    }

    // One value read back from the instance, as text.
    QString valueOf(const QString &sql)
    {
        QVariant value;
        if (!m_dataModule->SelectValue(sql, value))
            return QStringLiteral("<failed>");
        return Core::TMainDM::ValueText(value);
    }

private:
    MessageBoxRecorder m_boxes;
    ProgramFolder m_folder;
    QTemporaryDir m_instanceDir;
    QString m_instance;
    std::unique_ptr<Core::TMainDM> m_dataModule;
    std::unique_ptr<Core::TQvConf> m_conf;
};
