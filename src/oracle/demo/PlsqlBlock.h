#pragma once

#include "../Session.h"

namespace Oracle::Demo {

class DemoSession;

// Runs an anonymous block: [DECLARE variables] BEGIN statements [EXCEPTION WHEN ... THEN ...]
// END; where the statements are package procedure calls, assignments, NULL, COMMIT, ROLLBACK,
// EXECUTE IMMEDIATE, DML and nested blocks. Binds go by name, each distinct name once; those
// marked output receive what the block assigned to them.
void runPlsqlBlock(DemoSession &session, const QString &sql, BindList &binds);

// Parses a block and checks its calls, as the PL/SQL compiler does, without running it.
void checkPlsqlBlock(DemoSession &session, const QString &sql);

// Calls a package procedure by name with positional arguments, as a block "BEGIN name(...);
// END;" would; the arguments of OUT parameters receive what the procedure left in them.
void callRoutine(DemoSession &session, const QString &name, QVariantList &args);

} // namespace Oracle::Demo
