#pragma once

#include "../Session.h"

namespace Oracle::Demo {

class DemoSession : public Session
{
public:
    void connect(const ConnectParams &params) override;
    void disconnect() override {}
    bool isConnected() const override { return false; }
    QString serverVersion() const override { return {}; }
    void execute(const QString &, const BindList & = {}) override {}
    ResultSet query(const QString &, const BindList & = {}) override { return {}; }
    void callProcedure(const QString &, const QVariantList & = {}) override {}
    void commit() override {}
    void rollback() override {}
};

} // namespace Oracle::Demo
