#include "Engine.h"

#include "Dictionary.h"

#include <QHash>
#include <QMutex>

#include <memory>
#include <mutex>

namespace Oracle::Demo {

// Each subsystem that adds package routines or statement families installs them here.
void installApplicationInfo();
void installSystemStatements();
void installSecurityRoutines();
void installSessionTracing();
void installJobQueue();
void installStorageStatements();
void installAuditStatements();
void installWorkloadRepository();
void installAdvisorTasks();

namespace {

struct Registry
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const PackageRoutine>> routines;
    QVector<StatementFamily> families;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

void installAll()
{
    static std::once_flag once;
    std::call_once(once, [] {
        installApplicationInfo();
        installSystemStatements();
        installSecurityRoutines();
        installSessionTracing();
        installJobQueue();
        installStorageStatements();
        installAuditStatements();
        installWorkloadRepository();
        installAdvisorTasks();
    });
}

} // namespace

QString routineKey(const QString &name)
{
    QString key = name.trimmed().toUpper();
    key.remove(QLatin1Char('"'));
    if (key.startsWith(QLatin1String("SYS.")))
        key = key.mid(4);
    else if (key.startsWith(QLatin1String("PUBLIC.")))
        key = key.mid(7);
    return key;
}

void registerRoutine(const PackageRoutine &routine)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    auto stored = std::make_shared<PackageRoutine>(routine);
    stored->name = routineKey(routine.name);
    for (QString &parameter : stored->parameters)
        parameter = parameter.toUpper();
    r.routines.insert(stored->name, stored);
}

namespace {

PackageRoutine routineOf(const QString &name, const QStringList &parameters, int required,
                         const QString &sinceRelease)
{
    PackageRoutine routine;
    routine.name = name;
    routine.parameters = parameters;
    routine.requiredArguments = required;
    routine.sinceRelease = sinceRelease;
    return routine;
}

} // namespace

void registerProcedure(const QString &name, const QStringList &parameters, int required,
                       const QString &sinceRelease, const ProcedureHandler &handler,
                       const QVector<int> &outParameters, bool transactional)
{
    PackageRoutine routine = routineOf(name, parameters, required, sinceRelease);
    routine.procedure = handler;
    routine.outParameters = outParameters;
    routine.transactional = transactional;
    registerRoutine(routine);
}

void registerFunction(const QString &name, const QStringList &parameters, int required,
                      const QString &sinceRelease, SqlType resultType,
                      const FunctionHandler &handler)
{
    PackageRoutine routine = routineOf(name, parameters, required, sinceRelease);
    routine.function = handler;
    routine.resultType = resultType;
    registerRoutine(routine);
}

void registerTableFunction(const QString &name, const QStringList &parameters, int required,
                           const QString &sinceRelease, const QVector<Column> &columns,
                           const TableHandler &handler)
{
    PackageRoutine routine = routineOf(name, parameters, required, sinceRelease);
    routine.table = handler;
    routine.tableColumns = columns;
    registerRoutine(routine);
}

const PackageRoutine *findRoutine(const QString &name, const QString &release)
{
    installAll();
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    const auto it = r.routines.constFind(routineKey(name));
    if (it == r.routines.constEnd())
        return nullptr;
    const PackageRoutine *routine = it.value().get();
    if (!routine->sinceRelease.isEmpty() && compareReleases(release, routine->sinceRelease) < 0)
        return nullptr;
    return routine;
}

void registerStatementFamily(const StatementFamily &family)
{
    Registry &r = registry();
    QMutexLocker locker(&r.mutex);
    r.families.push_back(family);
}

const QVector<StatementFamily> &statementFamilies()
{
    installAll();
    return registry().families;
}

} // namespace Oracle::Demo
