#include "OciSession.h"

#include <QCoreApplication>

namespace Oracle::Oci {

namespace {

class UnavailableSession : public Session
{
public:
    void connect(const ConnectParams &params) override
    {
        m_params = params;
        throw OracleError(-1, QCoreApplication::translate(
                                  "Oci", "Клиент Oracle недоступен: подключение к серверу %1 "
                                         "невозможно.")
                                  .arg(params.server));
    }
    void disconnect() override {}
    bool isConnected() const override { return false; }
    QString serverVersion() const override { return {}; }
    void execute(const QString &, const BindList &) override { notConnected(); }
    ResultSet query(const QString &, const BindList &) override { notConnected(); }
    void callProcedure(const QString &, const QVariantList &) override { notConnected(); }
    void commit() override { notConnected(); }
    void rollback() override { notConnected(); }

private:
    [[noreturn]] static void notConnected()
    {
        throw OracleError::make(3114, QStringLiteral("not connected to ORACLE"));
    }
};

} // namespace

std::unique_ptr<Session> createOciSession()
{
    return std::make_unique<UnavailableSession>();
}

QStringList tnsAliases()
{
    return {};
}

} // namespace Oracle::Oci
