#pragma once

#include <QString>

namespace Oracle::Demo {

class StatementContext;

// Whether setting the parameter in memory resizes the SGA or the PGA.
bool isMemoryParameter(const QString &name);

// Carries out a new in-memory value of a memory parameter on the SGA components, as the
// server's memory manager does, or refuses it with the server's ORA error (a target above
// sga_max_size, a size the components cannot give up or cannot find, a PGA target out of
// range). The parameter's own value is set by the caller afterwards.
void resizeMemory(StatementContext &ctx, const QString &name, qint64 bytes);

// Works out again everything that follows from the parameters and the component sizes:
// v$sgainfo, v$sga, the pools' free memory, the advice views and the PGA target figures.
void refreshMemoryViews(StatementContext &ctx);

} // namespace Oracle::Demo
