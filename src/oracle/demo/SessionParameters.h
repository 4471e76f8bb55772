#pragma once

#include <QString>

namespace Oracle::Demo {

class StatementContext;

// ALTER SESSION SET of a documented parameter: checks the value as ALTER SYSTEM does and keeps
// it for this session alone, which then sees it in v$parameter (ISMODIFIED = MODIFIED).
void setSessionParameter(StatementContext &ctx, const QString &name, const QString &value,
                         bool quoted);

} // namespace Oracle::Demo
