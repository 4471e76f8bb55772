#pragma once

#include "../Session.h"

#include <QStringList>

namespace Oracle::Demo {

// The server's message for an ORA code, with each "%s" replaced by the next argument in turn:
// oraError(942) gives "ORA-00942: table or view does not exist".
OracleError oraError(int code, const QStringList &args = {});
QString oraMessage(int code, const QStringList &args = {});

// Several errors stacked as a real server reports them, the first one deciding the code.
OracleError oraErrorStack(const QVector<OracleError> &errors);

} // namespace Oracle::Demo
