#include "oracle/oci/ClientLibrary.h"
#include "oracle/oci/OciSession.h"

#include <QtTest>

#include <cstring>
#include <dlfcn.h>

using namespace Oracle;

// Connecting without a usable client library: one clear message, and the session stays usable.
class TestOciNoClient : public QObject
{
    Q_OBJECT

private:
    static OracleError connectError(const QString &server = QStringLiteral("ORCL"),
                                    bool direct = false)
    {
        const std::unique_ptr<Session> session = Oci::createOciSession();
        try {
            session->connect({"SYSTEM", "manager", server, direct, ConnectMode::Normal, {}});
        } catch (const OracleError &e) {
            if (session->isConnected())
                qFatal("connected after a failed connect");
            return e;
        }
        qFatal("connected without a client library");
    }

private slots:
    void initTestCase()
    {
        for (const QString &name : Oci::clientLibraryNames()) {
            if (void *handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY)) {
                dlclose(handle);
                QSKIP("an Oracle client is installed on this machine");
            }
        }
        qputenv("ORACLE_HOME", "/nonexistent/oracle/home");
    }

    void messageSaysWhatToInstallAndWhereItLooked()
    {
        qputenv("QUVINTA_OCI_LIBRARY", "/nonexistent/client/libclntsh.so.19.1");
        const OracleError e = connectError();
        const QString text = e.text();
        for (const char *expected :
             {"Instant Client", "Basic Light", "libaio1", "LD_LIBRARY_PATH", "QUVINTA_OCI_LIBRARY",
              "/nonexistent/client/libclntsh.so.19.1", "libclntsh.so.23.1", "libclntsh.so.11.1",
              "/nonexistent/oracle/home/lib"}) {
            QVERIFY2(text.contains(QLatin1String(expected)),
                     qPrintable(QStringLiteral("\"%1\" missing from:\n%2").arg(expected, text)));
        }
        // Russian, so the console's error box reads naturally.
        QVERIFY(text.contains(QStringLiteral("Установите")));
        // The same answer again: a failed search is not remembered as the outcome.
        QCOMPARE(connectError().text(), text);
    }

    void fileThatIsNoLibrary()
    {
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write("not a shared library\n");
        file.close();
        qputenv("QUVINTA_OCI_LIBRARY", QFile::encodeName(file.fileName()));
        const QString text = connectError().text();
        // The loader's own words follow the path, so the user sees why the file was refused.
        QVERIFY2(text.contains(file.fileName() + ": "), qPrintable(text));
    }

    void libraryWithoutClientEntryPoints()
    {
        Dl_info info{};
        QVERIFY(dladdr(reinterpret_cast<void *>(&std::strlen), &info) && info.dli_fname);
        qputenv("QUVINTA_OCI_LIBRARY", info.dli_fname);
        const QString text = connectError().text();
        QVERIFY2(text.contains(QFile::decodeName(info.dli_fname)), qPrintable(text));
        QVERIFY2(text.contains("OCIEnvNlsCreate"), qPrintable(text));
    }

    void malformedDirectTextNeedsNoClient()
    {
        qputenv("QUVINTA_OCI_LIBRARY", "/nonexistent/client/libclntsh.so");
        QCOMPARE(connectError("DB1:1521", true).code(), 12162);
    }

    void callsWithoutConnectionFail()
    {
        const std::unique_ptr<Session> session = Oci::createOciSession();
        QVERIFY(!session->isConnected());
        QVERIFY_THROWS_EXCEPTION(OracleError, session->execute("SELECT 1 FROM dual"));
        try {
            session->query("SELECT 1 FROM dual");
            QFAIL("query ran without a connection");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 3114);
        }
        session->disconnect(); // harmless when there is nothing to end
    }
};

QTEST_GUILESS_MAIN(TestOciNoClient)
#include "tst_oci_noclient.moc"
