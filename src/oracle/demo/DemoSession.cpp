#include "DemoSession.h"

namespace Oracle::Demo {

void DemoSession::connect(const ConnectParams &)
{
    throw OracleError::make(1034, QStringLiteral("ORACLE not available"));
}

} // namespace Oracle::Demo
