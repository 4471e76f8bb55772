#include "ClientLibrary.h"

#include "../Session.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <optional>

namespace Oracle::Oci {

namespace {

struct LoadedClient
{
    QString path;
    ClientFunctions functions;
};

std::optional<LoadedClient> &loadedClient()
{
    static std::optional<LoadedClient> client;
    return client;
}

template <typename Fn> bool resolve(void *handle, const char *name, Fn *&target)
{
    target = reinterpret_cast<Fn *>(dlsym(handle, name));
    return target != nullptr;
}

// Resolves every entry point; returns the names of the required ones that are missing.
QStringList resolveFunctions(void *handle, ClientFunctions &f)
{
    QStringList missing;
    auto require = [&](auto *&target, const char *name) {
        if (!resolve(handle, name, target))
            missing << QString::fromLatin1(name);
    };
    require(f.envNlsCreate, "OCIEnvNlsCreate");
    require(f.handleAlloc, "OCIHandleAlloc");
    require(f.handleFree, "OCIHandleFree");
    require(f.descriptorAlloc, "OCIDescriptorAlloc");
    require(f.descriptorFree, "OCIDescriptorFree");
    require(f.attrSet, "OCIAttrSet");
    require(f.attrGet, "OCIAttrGet");
    require(f.errorGet, "OCIErrorGet");
    require(f.serverAttach, "OCIServerAttach");
    require(f.serverDetach, "OCIServerDetach");
    require(f.sessionBegin, "OCISessionBegin");
    require(f.sessionEnd, "OCISessionEnd");
    require(f.passwordChange, "OCIPasswordChange");
    require(f.stmtPrepare2, "OCIStmtPrepare2");
    require(f.stmtRelease, "OCIStmtRelease");
    require(f.stmtExecute, "OCIStmtExecute");
    require(f.stmtFetch2, "OCIStmtFetch2");
    require(f.bindByPos, "OCIBindByPos");
    require(f.bindByName, "OCIBindByName");
    require(f.defineByPos, "OCIDefineByPos");
    require(f.paramGet, "OCIParamGet");
    require(f.transCommit, "OCITransCommit");
    require(f.transRollback, "OCITransRollback");
    require(f.serverVersion, "OCIServerVersion");
    require(f.lobGetLength2, "OCILobGetLength2");
    require(f.lobRead2, "OCILobRead2");
    require(f.lobFileGetName, "OCILobFileGetName");
    require(f.stmtGetPieceInfo, "OCIStmtGetPieceInfo");
    require(f.stmtSetPieceInfo, "OCIStmtSetPieceInfo");
    resolve(handle, "OCIServerRelease2", f.serverRelease2);
    resolve(handle, "OCIDefineByPos2", f.defineByPos2);
    resolve(handle, "OCIClientVersion", f.clientVersion);
    return missing;
}

// One place the console looked, and what the loader said about it.
struct Attempt
{
    QString file;
    QString failure;
};

// Attempts the loader answered with "no such file" are summed up in one line per place; any
// other answer (a missing dependency, a wrong architecture) is shown as the loader gave it.
bool isPlainNotFound(const Attempt &attempt)
{
    const QString notFound = QString::fromLocal8Bit(std::strerror(ENOENT));
    return attempt.failure.startsWith(attempt.file + QLatin1String(": ")) &&
           attempt.failure.endsWith(notFound);
}

QString describePlace(const QString &place, const QList<Attempt> &attempts)
{
    QStringList notFound;
    QStringList lines;
    for (const Attempt &attempt : attempts) {
        if (isPlainNotFound(attempt))
            notFound << attempt.file;
        else
            lines << QStringLiteral("  %1").arg(attempt.failure);
    }
    if (!notFound.isEmpty())
        lines.prepend(QStringLiteral("  не найдены: %1").arg(notFound.join(QLatin1String(", "))));
    return place + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}

QString envText(const char *name)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? QStringLiteral("не задана") : value;
}

[[noreturn]] void throwNotFound(const QStringList &places)
{
    QString text = QStringLiteral(
        "Клиентская библиотека Oracle не найдена, подключение к серверу Oracle невозможно.\n"
        "Установите Oracle Instant Client (пакет Basic или Basic Light) и пакет libaio1, затем "
        "укажите каталог клиента в LD_LIBRARY_PATH до запуска консоли или зарегистрируйте его "
        "командой ldconfig. Файл библиотеки можно назвать переменной окружения "
        "QUVINTA_OCI_LIBRARY.\n"
        "Где искалась библиотека:\n");
    text += places.join(QLatin1Char('\n'));
    throw OracleError(-1, text);
}

} // namespace

QStringList clientLibraryNames()
{
    return {QStringLiteral("libclntsh.so"),      QStringLiteral("libclntsh.so.23.1"),
            QStringLiteral("libclntsh.so.21.1"), QStringLiteral("libclntsh.so.20.1"),
            QStringLiteral("libclntsh.so.19.1"), QStringLiteral("libclntsh.so.18.1"),
            QStringLiteral("libclntsh.so.12.1"), QStringLiteral("libclntsh.so.11.1")};
}

const ClientFunctions &clientLibrary()
{
    std::optional<LoadedClient> &client = loadedClient();
    if (client)
        return client->functions;

    // Tries one file; on success the library stays loaded for the life of the process, since
    // the client does not support being unloaded.
    auto tryLoad = [&](const QString &file, QList<Attempt> &attempts) {
        void *handle = dlopen(QFile::encodeName(file).constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            attempts.append({file, QString::fromLocal8Bit(dlerror())});
            return false;
        }
        ClientFunctions functions;
        const QStringList missing = resolveFunctions(handle, functions);
        if (!missing.isEmpty()) {
            dlclose(handle);
            attempts.append({file, QStringLiteral("%1: не библиотека клиента Oracle, нет %2")
                                       .arg(file, missing.join(QLatin1String(", ")))});
            return false;
        }
        client = LoadedClient{file, functions};
        return true;
    };

    QStringList places;
    const QString named = qEnvironmentVariable("QUVINTA_OCI_LIBRARY");
    if (!named.isEmpty()) {
        QList<Attempt> attempts;
        if (tryLoad(named, attempts))
            return client->functions;
        places << describePlace(QStringLiteral("QUVINTA_OCI_LIBRARY:"), attempts);
    }

    QList<Attempt> searchAttempts;
    for (const QString &name : clientLibraryNames()) {
        if (tryLoad(name, searchAttempts))
            return client->functions;
    }
    places << describePlace(QStringLiteral("системный путь поиска (LD_LIBRARY_PATH: %1; "
                                           "кэш ldconfig):")
                                .arg(envText("LD_LIBRARY_PATH")),
                            searchAttempts);

    const QString oracleHome = qEnvironmentVariable("ORACLE_HOME");
    if (oracleHome.isEmpty()) {
        places << QStringLiteral("ORACLE_HOME: не задана");
    } else {
        QList<Attempt> homeAttempts;
        const QDir lib(QDir(oracleHome).filePath(QStringLiteral("lib")));
        for (const QString &name : clientLibraryNames()) {
            if (tryLoad(lib.filePath(name), homeAttempts))
                return client->functions;
        }
        places << describePlace(QStringLiteral("ORACLE_HOME/lib (%1):").arg(lib.path()),
                                homeAttempts);
    }
    throwNotFound(places);
}

QString loadedClientFolder()
{
    const std::optional<LoadedClient> &client = loadedClient();
    if (!client)
        return {};
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(client->functions.envNlsCreate), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    return QFileInfo(client->path).absolutePath();
}

} // namespace Oracle::Oci
