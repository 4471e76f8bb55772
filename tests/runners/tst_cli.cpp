#include "oracle/Session.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct CliRun
{
    int status = -1;
    QStringList out; // lines of standard output
    QString err;
};

const QString usersQuery =
    QStringLiteral("SELECT username, account_status FROM dba_users ORDER BY username");
const QString scottStatus =
    QStringLiteral("SELECT account_status FROM dba_users WHERE username = 'SCOTT'");

} // namespace

// quvinta-cli as an administrator runs it: a separate process without a display, on the demo
// instance DEMO, which each test gets fresh in a data folder of its own.
class TestCli : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_home;

    CliRun run(const QStringList &arguments, const QByteArray &input = QByteArray(),
               const QString &connectVariable = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "QUVINTA_CONNECT",
                                 "QUVINTA_CATALOG_KEY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("APPDATA"), m_home->filePath(QStringLiteral("appdata")));
        if (!connectVariable.isEmpty())
            env.insert(QStringLiteral("QUVINTA_CONNECT"), connectVariable);

        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QDir(qEnvironmentVariable("QUVINTA_RUNTIME_DIR"))
                          .filePath(QStringLiteral("quvinta-cli")),
                      arguments);
        CliRun result;
        if (!process.waitForStarted())
            return result;
        process.write(input);
        process.closeWriteChannel();
        if (!process.waitForFinished(300000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        QString out = QString::fromUtf8(process.readAllStandardOutput());
        if (out.endsWith(QLatin1Char('\n')))
            out.chop(1);
        result.out = out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }

    QString scriptFile(const QByteArray &content)
    {
        const QString path = m_home->filePath(QStringLiteral("script.sql"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(content);
        return path;
    }

    // Log lines "stamp<TAB>text": the texts, with an empty stamp shown as "-".
    static QStringList logTexts(const QStringList &lines)
    {
        QStringList texts;
        for (const QString &line : lines) {
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            texts << (tab <= 0 ? QStringLiteral("-") : QString()) + line.mid(tab + 1);
        }
        return texts;
    }

private slots:
    void initTestCase()
    {
        // The console's name, which names the data folder where quvinta-cli finds DEMO.
        QCoreApplication::setApplicationName(QStringLiteral("Quvan for Oracle"));
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_DATA_HOME", m_home->filePath(QStringLiteral("data")).toUtf8());
        // The command line is upper-cased, as the console does; the passwords of its connect
        // strings then match on a server that compares them without regard to case.
        try {
            const std::unique_ptr<Oracle::Session> session =
                Oracle::createSession(QStringLiteral("DEMO"));
            Oracle::ConnectParams params;
            params.userName = QStringLiteral("SYSTEM");
            params.password = QStringLiteral("manager");
            params.server = QStringLiteral("DEMO");
            session->connect(params);
            session->execute(QStringLiteral("ALTER SYSTEM SET sec_case_sensitive_logon = FALSE"));
            session->disconnect();
        } catch (const Oracle::OracleError &error) {
            QFAIL(qPrintable(error.text()));
        }
    }

    void queryListsTheUsers()
    {
        const CliRun result =
            run({QStringLiteral("SYSTEM/manager@DEMO"), QStringLiteral("-q"), usersQuery});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QCOMPARE(result.err, QString());
        QVERIFY(!result.out.isEmpty());
        QCOMPARE(result.out.first(), QStringLiteral("USERNAME\tACCOUNT_STATUS"));
        for (const char *row : {"SCOTT\tOPEN", "SYSTEM\tOPEN", "HR\tOPEN", "LOCKED_USER\tLOCKED",
                                "EXPIRED_USER\tEXPIRED"})
            QVERIFY2(result.out.contains(QString::fromUtf8(row)), row);
    }

    void queryValueTexts()
    {
        const CliRun result =
            run({QStringLiteral("SYSTEM/manager@DEMO"), QStringLiteral("-q"),
                 QStringLiteral("SELECT NULL AS nothing, "
                                "TO_DATE('2024-03-05 06:07:08', 'YYYY-MM-DD HH24:MI:SS') AS stamp, "
                                "'a' || CHR(9) || 'b' || CHR(10) || 'c' AS text, 42 AS answer "
                                "FROM dual")});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QCOMPARE(result.out, (QStringList{QStringLiteral("NOTHING\tSTAMP\tTEXT\tANSWER"),
                                          QStringLiteral("\t2024-03-05 06:07:08\ta\\tb\\nc\t42")}));
    }

    void lockScript_data()
    {
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("script file") << true;
        QTest::newRow("standard input") << false;
    }
    void lockScript()
    {
        QFETCH(bool, fromFile);
        const QByteArray script("ALTER USER SCOTT\r\n  ACCOUNT LOCK\r\n/\r\n");
        const CliRun result = fromFile ? run({QStringLiteral("SYSTEM/manager@DEMO"),
                                              QStringLiteral("-f"), scriptFile(script)})
                                       : run({QStringLiteral("SYSTEM/manager@DEMO")}, script);
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QCOMPARE(logTexts(result.out),
                 (QStringList{QStringLiteral("Подключение как SYSTEM@DEMO"),
                              QStringLiteral("ALTER USER SCOTT ACCOUNT LOCK")}));

        const CliRun status =
            run({QStringLiteral("SYSTEM/manager@DEMO"), QStringLiteral("-q"), scottStatus});
        QCOMPARE(status.out, (QStringList{"ACCOUNT_STATUS", "LOCKED"}));
    }

    void failingStatementFailsTheScript()
    {
        const CliRun result = run({QStringLiteral("SYSTEM/manager@DEMO")},
                                  "ALTER USER NOBODY ACCOUNT LOCK;\n"
                                  "ALTER USER SCOTT IDENTIFIED BY secret9;\n");
        QCOMPARE(result.status, 1);
        const QStringList texts = logTexts(result.out);
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts[1], QStringLiteral("ALTER USER NOBODY ACCOUNT LOCK"));
        QVERIFY(texts[2].startsWith(QLatin1String("-ORA-01918")));
        QCOMPARE(texts[3], QStringLiteral("ALTER USER SCOTT IDENTIFIED BY ***"));
        QVERIFY(result.err.startsWith(QLatin1String("ORA-01918")));
        QVERIFY(!result.out.join('\n').contains(QLatin1String("secret9")));
        QVERIFY(!result.err.contains(QLatin1String("secret9")));
    }

    void gracePeriodWarningOnStandardError()
    {
        const CliRun result = run({QStringLiteral("GRACE_USER/grace@DEMO"), QStringLiteral("-q"),
                                   QStringLiteral("SELECT 1 AS one FROM dual")});
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QVERIFY2(QRegularExpression(
                     QStringLiteral("^ORA-28002: the password will expire within \\d+ days\n$"))
                     .match(result.err)
                     .hasMatch(),
                 qPrintable(result.err));
        QCOMPARE(result.out, (QStringList{"ONE", "1"}));
    }

    void wrongPassword_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("query") << QStringList{"SYSTEM/wrong@DEMO", "-q", "SELECT 1 FROM dual"};
        QTest::newRow("script") << QStringList{"SYSTEM/wrong@DEMO"};
    }
    void wrongPassword()
    {
        QFETCH(QStringList, arguments);
        const CliRun result = run(arguments, "ALTER USER SCOTT ACCOUNT LOCK;\n");
        QVERIFY(result.status > 0);
        QVERIFY2(result.err.startsWith(QLatin1String("ORA-01017")), qPrintable(result.err));
        QCOMPARE(result.out, QStringList());
    }

    void failingQuery()
    {
        const CliRun result = run({QStringLiteral("SYSTEM/manager@DEMO"), QStringLiteral("-q"),
                                   QStringLiteral("SELECT * FROM no_such_table")});
        QCOMPARE(result.status, 1);
        QVERIFY(result.err.startsWith(QLatin1String("ORA-00942")));
        QCOMPARE(result.out, QStringList());
    }

    void connectStringFromEnvironment()
    {
        const CliRun result = run({QStringLiteral("-q"), scottStatus}, QByteArray(),
                                  QStringLiteral("SYSTEM/manager@DEMO"));
        QVERIFY2(result.status == 0, qPrintable(result.err));
        QCOMPARE(result.out, (QStringList{"ACCOUNT_STATUS", "OPEN"}));
    }

    void commandLineErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");

        QTest::newRow("nothing") << QStringList{} << 3;
        QTest::newRow("script and query")
            << QStringList{"SYSTEM/manager@DEMO", "-f", "x.sql", "-q", "SELECT 1 FROM dual"} << 3;
        QTest::newRow("two connect strings")
            << QStringList{"SYSTEM/manager@DEMO", "SCOTT/tiger@DEMO"} << 3;
        QTest::newRow("unknown option") << QStringList{"SYSTEM/manager@DEMO", "-x"} << 3;
        QTest::newRow("missing script file")
            << QStringList{"SYSTEM/manager@DEMO", "-f", "/nonexistent/script.sql"} << 3;
        QTest::newRow("connect string without password")
            << QStringList{"SYSTEM@DEMO", "-q", "SELECT 1 FROM dual"} << 2;
    }
    void commandLineErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const CliRun result = run(arguments);
        QCOMPARE(result.status, status);
        QVERIFY(!result.err.isEmpty());
        QCOMPARE(result.out, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
