#include "oracle/oci/OciSession.h"
#include "oracle/oci/TnsNames.h"

#include <QtTest>

using namespace Oracle::Oci;

class TestOciTnsNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The lookup falls back to the client library's folder; make sure no client is found.
        qputenv("QUVINTA_OCI_LIBRARY", "/nonexistent/libclntsh.so");
        qunsetenv("ORACLE_HOME");
        qunsetenv("TNS_ADMIN");
    }

    void aliases_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("nested parentheses over many lines, upper-cased, sorted")
            << "basic.ora" << QStringList{"ORCL", "REPORTS_DB", "SALES.WORLD"};
        QTest::newRow("comments, also inside values and commented-out entries")
            << "comments.ora" << QStringList{"HR"};
        QTest::newRow("several aliases for one entry")
            << "several.ora" << QStringList{"A", "B.WORLD", "C", "D"};
        QTest::newRow("short connect values run to the end of the line")
            << "ezconnect.ora" << QStringList{"PLUS", "QUICK"};
        QTest::newRow("malformed entries are skipped, the rest is read")
            << "malformed.ora" << QStringList{"GOOD1", "GOOD2"};
        QTest::newRow("each alias once, whatever its case or quoting")
            << "duplicates.ora" << QStringList{"MIXED.CASE", "ORCL", "QUOTED.ALIAS"};
        QTest::newRow("IFILE relative to the including file, cycles and missing files ignored")
            << "include.ora" << QStringList{"INCLUDED", "MAIN", "SPACED"};
        QTest::newRow("comments only") << "empty.ora" << QStringList{};
        QTest::newRow("no such file") << "absent.ora" << QStringList{};
    }
    void aliases()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QCOMPARE(readTnsAliases(QDir(QUV_TNS_FIXTURES).filePath(file)), expected);
    }

    void includeDepthIsLimited()
    {
        // A chain of files, each defining one alias and including the next.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const int chainLength = MaxTnsIncludeDepth + 3;
        for (int i = 0; i < chainLength; ++i) {
            QFile file(dir.filePath(QStringLiteral("level%1.ora").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QStringLiteral("LEVEL%1 = (DESCRIPTION = (ADDRESS = (HOST = h)(PORT = "
                                      "1521)))\nIFILE = level%2.ora\n")
                           .arg(i)
                           .arg(i + 1)
                           .toUtf8());
        }
        const QStringList aliases = readTnsAliases(dir.filePath("level0.ora"));
        QCOMPARE(aliases.size(), MaxTnsIncludeDepth + 1);
        QVERIFY(aliases.contains(QStringLiteral("LEVEL%1").arg(MaxTnsIncludeDepth)));
        QVERIFY(!aliases.contains(QStringLiteral("LEVEL%1").arg(MaxTnsIncludeDepth + 1)));
    }

    void fileLookupOrder()
    {
        QTemporaryDir tnsAdmin;
        QTemporaryDir oracleHome;
        QVERIFY(tnsAdmin.isValid() && oracleHome.isValid());
        const QString homeAdmin = oracleHome.filePath("network/admin");
        QVERIFY(QDir().mkpath(homeAdmin));
        const QString homeFile = QDir(homeAdmin).filePath("tnsnames.ora");
        QVERIFY(QFile::copy(QDir(QUV_TNS_FIXTURES).filePath("several.ora"), homeFile));

        qputenv("ORACLE_HOME", QFile::encodeName(oracleHome.path()));
        // TNS_ADMIN without the file: the home's file is used.
        qputenv("TNS_ADMIN", QFile::encodeName(tnsAdmin.path()));
        QCOMPARE(tnsNamesFile(), homeFile);

        // TNS_ADMIN with the file wins over the home.
        const QString adminFile = tnsAdmin.filePath("tnsnames.ora");
        QVERIFY(QFile::copy(QDir(QUV_TNS_FIXTURES).filePath("basic.ora"), adminFile));
        QCOMPARE(tnsNamesFile(), adminFile);
        QCOMPARE(tnsAliases(), (QStringList{"ORCL", "REPORTS_DB", "SALES.WORLD"}));

        // Neither place, and no client library beside which to look: no aliases, no error.
        qunsetenv("TNS_ADMIN");
        qputenv("ORACLE_HOME", "/nonexistent/oracle/home");
        QCOMPARE(tnsNamesFile(), QString());
        QCOMPARE(tnsAliases(), QStringList());
        qunsetenv("ORACLE_HOME");
    }
};

QTEST_GUILESS_MAIN(TestOciTnsNames)
#include "tst_oci_tnsnames.moc"
