/*
 * Checks how the data module logs on: parsing a command-line connect string, storing the resulting
 * profile's Connect values, the password-expiry warning, version and parameter-file detection, and
 * the order in which the main window hears of a new connection. Each test builds a RunnerFixture,
 * which hands out the data module, the profile store, a recorder of message boxes and the log. A
 * test logs on through connect(), ConnectMain or ConnectByString, then reads back the profile, the
 * boxes and the log entries. The helpers in the anonymous namespace turn profile values into
 * comparable "Name=Value" lines and record main-window calls.
 */
#include "RunnerFixtures.h"

#include "core/MainWindowLink.h"

#include <QtTest>

using Core::TMainDM;
using Oracle::ConnectMode;

namespace {

// The profile's Connect values as "Name=Value" lines, for the names given.
QStringList connectValues(const Core::TQvConf &conf, const QStringList &names)
{
    QStringList values;
    for (const QString &name : names) {
        // A missing value still yields "Name=", since toString of an invalid QVariant is empty, so
        // a row can expect an empty field such as "Mode=".
        values << name + QLatin1Char('=') +
                      conf.GetValue(QStringLiteral("Connect"), name).toString();
    }
    return values;
}

// Keeps the part before the first '=' of each line, so "SN=ORCL.EXAMPLE.COM" gives "SN" and
// "Data=SID" gives "Data"; profileStorage uses it to read back exactly the names its expected list
// holds.
QStringList namesOf(const QStringList &values)
{
    QStringList names;
    for (const QString &value : values)
        names << value.section(QLatin1Char('='), 0, 0);
    return names;
}

// What the main window is asked, in order, with what the data module knew at each call.
class WindowRecorder : public Core::MainWindowLink
{
public:
    // Records the server version and profile name as they stand at the call, so the expected
    // "BuildNavigator 1900000000 SYSTEM@RUNNERS" proves both are set before the navigator is
    // built.
    void BuildNavigator() override
    {
        calls << QStringLiteral("BuildNavigator %1 %2")
                     .arg(Core::MainDM->ServerVersion)
                     .arg(Core::ConfStore->ProfileName());
    }
    // Reads UserName from the profile at call time, showing the Connect section is already written
    // when the box is filled.
    void FillProfileBox() override
    {
        calls << QStringLiteral("FillProfileBox UserName=") +
                     Core::ConfStore
                         ->GetValue(QStringLiteral("Connect"), QStringLiteral("UserName"))
                         .toString();
    }
    // A fixed caption, which the data module shows back and also puts in its connection log line
    // in place of the profile name.
    QString ProfileCaption() const override { return QStringLiteral("Рабочий сервер"); }
    void ShowConnectedProfile(const QString &caption) override
    {
        calls << QStringLiteral("ShowConnectedProfile ") + caption;
    }

    // One entry per call, in call order; stays empty when no step runs.
    QStringList calls;
};

} // namespace

// Each slot with a _data twin runs once per row added there, and QFETCH reads that row's columns
// by name.
class TestConnect : public QObject
{
    Q_OBJECT

private slots:
    void commandLineConnectString_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected");
        // With an '@', the text between '/' and '@' keeps its case and the rest is upper-cased;
        // without an '@' the whole argument is upper-cased, password included, as the no-server
        // row shows.
        QTest::newRow("password keeps its case")
            << "system/Manager@demo" << "SYSTEM/Manager@DEMO";
        QTest::newRow("mode after the server")
            << "sys/Secret@demo as sysdba" << "SYS/Secret@DEMO AS SYSDBA";
        QTest::newRow("no server") << "system/manager" << "SYSTEM/MANAGER";
        QTest::newRow("no password") << "system@demo" << "SYSTEM@DEMO";
    }
    void commandLineConnectString()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        QCOMPARE(TMainDM::CommandLineConnectString(argument), expected);
    }

    void connectByString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("tried");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("mode");

        // The profile column is user@server plus " AS mode", never the password; tried marks a
        // logon that reached the server, the only case in which a failure shows a box.
        QTest::newRow("normal") << "SYSTEM/MANAGER@RUNNERS" << true << true << "SYSTEM@RUNNERS"
                                << "";
        QTest::newRow("as SYSDBA")
            << "SYS/CHANGE_ON_INSTALL@RUNNERS AS SYSDBA" << true << true << "SYS@RUNNERS AS SYSDBA"
            << "SYSDBA";
        QTest::newRow("as SYSOPER") << "SYS/CHANGE_ON_INSTALL@RUNNERS AS SYSOPER" << true << true
                                    << "SYS@RUNNERS AS SYSOPER"
                                    << "SYSOPER";
        // The mode word matches in any case and is stored upper-cased.
        QTest::newRow("mode in any case")
            << "SYS/CHANGE_ON_INSTALL@RUNNERS as SysDba" << true << true << "SYS@RUNNERS AS SYSDBA"
            << "SYSDBA";
        QTest::newRow("wrong password") << "SYSTEM/WRONG@RUNNERS" << false << true << ""
                                        << "";
        // Malformed strings are refused before any logon: no box and no log entry.
        QTest::newRow("without /") << "SYSTEM@RUNNERS" << false << false << ""
                                   << "";
        QTest::newRow("without @") << "SYSTEM/MANAGER" << false << false << ""
                                   << "";
        QTest::newRow("@ before /") << "SYSTEM@RUNNERS/MANAGER" << false << false << ""
                                    << "";
        QTest::newRow("empty password") << "SYSTEM/@RUNNERS" << false << false << ""
                                        << "";
        QTest::newRow("empty user") << "/MANAGER@RUNNERS" << false << false << ""
                                    << "";
        QTest::newRow("empty server") << "SYSTEM/MANAGER@" << false << false << ""
                                      << "";
        QTest::newRow("empty server before AS")
            << "SYSTEM/MANAGER@ AS SYSDBA" << false << false << ""
            << "";
        // Only SYSDBA and SYSOPER are accepted after AS; any other word is refused like a
        // malformed string.
        QTest::newRow("unknown mode")
            << "SYSTEM/MANAGER@RUNNERS AS SYSADMIN" << false << false << ""
            << "";
        // A well-formed string naming an unknown server does try, so it shows one box.
        QTest::newRow("unknown server")
            << "SYSTEM/MANAGER@NO_SUCH_SERVER_HERE" << false << true << ""
            << "";
    }
    // A logon in the password's grace period succeeds with the server's warning: in the log
    // after the connection's line, and once in a box.
    void gracePeriodWarnsOnce_data()
    {
        QTest::addColumn<bool>("commandLine");
        QTest::newRow("connection dialog, profile switch") << false;
        QTest::newRow("command line") << true;
    }
    void gracePeriodWarnsOnce()
    {
        QFETCH(bool, commandLine);
        RunnerFixture fixture;
        if (commandLine) {
            // The command-line path takes user/password@instance with the fixture's instance name
            // as the server.
            QVERIFY(fixture.dm().ConnectByString(QStringLiteral("GRACE_USER/grace@") +
                                                 fixture.instance()));
        } else {
            fixture.connect(QStringLiteral("GRACE_USER"), QStringLiteral("grace"));
        }
        const QRegularExpression warning(
            QStringLiteral("^ORA-28002: the password will expire within \\d+ days$"));
        // Exactly one box, of kind Warning, whichever path logged on.
        QCOMPARE(fixture.boxes().messages().size(), 1);
        QVERIFY2(warning.match(fixture.boxes().messages().first()).hasMatch(),
                 qPrintable(fixture.boxes().messages().first()));
        QCOMPARE(fixture.boxes().kinds(), QList<int>{int(Core::TDialogForm::Kind::Warning)});
        const QVector<Core::LogEntry> log = fixture.logFrom(0);
        QVERIFY(log.size() >= 2);
        // The connection line is second to last, so the warning is logged after it.
        QCOMPARE(log.at(log.size() - 2).text, QStringLiteral("Подключение как GRACE_USER@") +
                                                  fixture.instance());
        QCOMPARE(log.last().text, fixture.boxes().messages().first());
        // Unstamped, as server messages are in the log.
        QVERIFY(log.last().stamp.isEmpty());

        // An account out of its grace period logs on without a word.
        fixture.connect();
        // Still one box: the default account adds none.
        QCOMPARE(fixture.boxes().messages().size(), 1);
    }

    void connectByString()
    {
        QFETCH(QString, text);
        QFETCH(bool, connected);
        QFETCH(bool, tried);
        QFETCH(QString, profile);
        QFETCH(QString, mode);

        RunnerFixture fixture;
        // The command line is upper case, as the console passes it; passwords then match only
        // on an instance that compares them without regard to case.
        {
            TMainDM &dm = fixture.dm();
            dm.ConnectMain(RunnerFixture::params(fixture.instance()));
            // Both passwords are set in upper case here, before the measured call, so every row
            // meets the same instance state.
            QVERIFY(dm.ExecSQL(QStringLiteral("ALTER USER SYSTEM IDENTIFIED BY MANAGER")));
            QVERIFY(dm.ExecSQL(QStringLiteral("ALTER USER SYS IDENTIFIED BY CHANGE_ON_INSTALL")));
            // Dropping the setup connection makes ConnectByString start unconnected, which the
            // failure branch checks.
            dm.ucMain()->disconnect();
        }
        // Counts are taken after the setup so only ConnectByString's own boxes and log entries are
        // measured.
        const int boxesBefore = int(fixture.boxes().messages().size());
        const qsizetype logBefore = fixture.dm().Log().entries().size();
        // Set to true so the later check shows the command line turned it off.
        fixture.dm().SavePassword = true;

        QCOMPARE(fixture.dm().ConnectByString(text), connected);
        QCOMPARE(fixture.boxes().messages().size() - boxesBefore, (tried && !connected) ? 1 : 0);
        if (!connected) {
            // The check passes whether no main connection object exists or one exists but is
            // closed.
            QVERIFY(!fixture.dm().ucMain() || !fixture.dm().ucMain()->isConnected());
            // Connecting is not logged, and a failure leaves the log as it was.
            QCOMPARE(fixture.dm().Log().entries().size(), logBefore);
            if (!tried)
                return;
            // Only the wrong-password row checks for the server's ORA-01017 refusal; other tried
            // failures just need their box.
            if (text.contains(QLatin1String("WRONG")))
                QVERIFY(fixture.boxes().messages().last().startsWith(QLatin1String("ORA-01017")));
            return;
        }
        QCOMPARE(fixture.conf().ProfileName(), profile);
        QCOMPARE(fixture.conf().GetValue("Connect", "Mode").toString(), mode);
        // The command line never saves the password.
        QVERIFY(!fixture.dm().SavePassword);
        QCOMPARE(fixture.conf().GetValue("Connect", "Password").toString(), QString());
        QCOMPARE(fixture.conf().GetValue("Connect", "SavePass").toString(), QString("False"));
        // GetUserName equals the text before '/', which the rows already give in upper case.
        QCOMPARE(fixture.dm().GetUserName(), text.section(QLatin1Char('/'), 0, 0));
        // The stored mode maps onto the option names cmNormal, cmSysDBA and cmSysOper.
        QCOMPARE(fixture.dm().ConnectModeOption(),
                 mode.isEmpty() ? QString("cmNormal")
                                : (mode == "SYSDBA" ? QString("cmSysDBA") : QString("cmSysOper")));
    }

    void profileStorage_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("savePassword");
        QTest::addColumn<bool>("sysdba");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QStringList>("values");

        // Each values list names only the fields its row checks; fields left out are not compared.
        QTest::newRow("alias, password saved")
            << "RUNNERS" << false << true << false << "SYSTEM@RUNNERS"
            << QStringList{"UserName=SYSTEM",  "Direct=False", "Password=manager",
                           "Database=RUNNERS", "Mode=",        "SavePass=True",
                           "Server=",          "SID="};
        QTest::newRow("alias, password not saved")
            << "RUNNERS" << false << false << false
            << "SYSTEM@RUNNERS" << QStringList{"UserName=SYSTEM", "Direct=False",
                                               "Password=",       "Database=RUNNERS",
                                               "Mode=",           "SavePass=False"};
        QTest::newRow("alias as SYSDBA")
            << "RUNNERS" << false << true << true << "SYS@RUNNERS AS SYSDBA"
            << QStringList{"UserName=SYS", "Password=change_on_install", "Database=RUNNERS",
                           "Mode=SYSDBA", "SavePass=True"};
        // The direct form HOST:PORT:SID=x or HOST:PORT:SN=x is split into Server, Port, Data and
        // the matching SID or SN, leaving the other one and Database empty.
        QTest::newRow("direct with SID, password saved")
            << "DBHOST:1522:SID=ORCL" << true << true << false << "SYSTEM@DBHOST:1522:SID=ORCL"
            << QStringList{"UserName=SYSTEM", "Direct=True", "Password=manager", "Server=DBHOST",
                           "Port=1522",       "Data=SID",    "SID=ORCL",         "SN=",
                           "Database=",       "Mode=",       "SavePass=True"};
        QTest::newRow("direct with service name, password not saved")
            << "DBHOST:1521:SN=ORCL.EXAMPLE.COM" << true << false << false
            << "SYSTEM@DBHOST:1521:SN=ORCL.EXAMPLE.COM"
            << QStringList{"Direct=True", "Password=", "Server=DBHOST",
                           "Port=1521",   "Data=SN",   "SN=ORCL.EXAMPLE.COM",
                           "SID=",        "Database=", "SavePass=False"};
        // Host and SID keep their given case in the profile name and fields, while Data is still
        // stored as SID.
        QTest::newRow("direct with sid in lower case")
            << "dbhost:1521:sid=orcl" << true << true << false << "SYSTEM@dbhost:1521:sid=orcl"
            << QStringList{"Server=dbhost", "Port=1521", "Data=SID", "SID=orcl", "SN="};
    }
    void profileStorage()
    {
        QFETCH(QString, server);
        QFETCH(bool, direct);
        QFETCH(bool, savePassword);
        QFETCH(bool, sysdba);
        QFETCH(QString, profile);
        QFETCH(QStringList, values);

        // Any name can be a demo instance, so the direct forms connect too.
        RunnerFixture fixture(QStringLiteral("19.0.0.0.0"), server);
        // SYSDBA rows log on as SYS with its own password and mode.
        Oracle::ConnectParams params =
            sysdba ? RunnerFixture::params(server, "SYS", "change_on_install", ConnectMode::SysDba)
                   : RunnerFixture::params(server);
        params.direct = direct;
        fixture.dm().SavePassword = savePassword;
        fixture.dm().ConnectMain(params);

        QCOMPARE(fixture.conf().ProfileName(), profile);
        // Comparing whole lists puts every mismatching field into the failure output at once.
        QCOMPARE(connectValues(fixture.conf(), namesOf(values)), values);
        QVERIFY(fixture.boxes().messages().isEmpty());
        // A successful ConnectMain ends the log with a stamped connection line naming the profile.
        const Core::LogEntry last = fixture.dm().Log().entries().last();
        QCOMPARE(last.text, QStringLiteral("Подключение как ") + profile);
        QVERIFY(!last.stamp.isEmpty());
    }

    // Connecting without saving the password clears one the profile had stored.
    void storedPasswordCleared()
    {
        RunnerFixture fixture;
        fixture.dm().SavePassword = true;
        fixture.connect();
        // Saving and reloading proves the password survives storage, not just memory.
        fixture.conf().SaveProfile();
        fixture.conf().LoadProfile();
        QCOMPARE(fixture.conf().GetValue("Connect", "Password").toString(), QString("manager"));

        fixture.dm().SavePassword = false;
        fixture.connect();
        QCOMPARE(fixture.conf().GetValue("Connect", "Password").toString(), QString());
        // IsModified shows the cleared password is a pending change that SaveProfile writes, not
        // merely a value never set.
        QVERIFY(fixture.conf().IsModified("Connect", "Password"));
        fixture.conf().SaveProfile();
        fixture.conf().LoadProfile();
        QCOMPARE(fixture.conf().GetValue("Connect", "Password").toString(), QString());
        QCOMPARE(fixture.conf().GetValue("Connect", "SavePass").toString(), QString("False"));
    }

    // Each connection loads its own profile before storing into it.
    void profileLoadedPerConnection()
    {
        RunnerFixture fixture;
        fixture.connect();
        // A value outside Connect, to see whether it follows the profile it was saved in.
        fixture.conf().SetValue("Application", "StartForm", "7");
        fixture.conf().SaveProfile();

        fixture.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
        QCOMPARE(fixture.conf().ProfileName(), QString("SCOTT@RUNNERS"));
        // SCOTT's profile is a different one, so the SYSTEM value must not carry over.
        QVERIFY(fixture.conf().GetValue("Application", "StartForm").toString() != "7");

        fixture.connect();
        // Reconnecting as SYSTEM loads its saved profile afresh, so the value is back and
        // unmodified.
        QCOMPARE(fixture.conf().GetValue("Application", "StartForm").toString(), QString("7"));
        QVERIFY(!fixture.conf().IsModified("Application", "StartForm"));
    }

    // The password that opens the account after an expired one was changed during the logon.
    void changedExpiredPasswordSaved()
    {
        RunnerFixture fixture;
        Oracle::ConnectParams params =
            RunnerFixture::params(fixture.instance(), "EXPIRED_USER", "expired");
        // The old password is expired, so the logon sets newPassword; the profile must keep the
        // new one because the old one no longer opens the account.
        params.newPassword = QStringLiteral("fresh1");
        fixture.dm().SavePassword = true;
        fixture.dm().ConnectMain(params);
        QCOMPARE(fixture.conf().GetValue("Connect", "Password").toString(), QString("fresh1"));
    }

    void versionAndSpfile_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<int>("number");

        // Each part of the release becomes two decimal digits: 9.2.0.8.0 is 09 02 00 08 00, read
        // as 902000800.
        QTest::newRow("9.2") << "9.2.0.8.0" << 902000800;
        QTest::newRow("10.2") << "10.2.0.4.0" << 1002000400;
        QTest::newRow("11.2") << "11.2.0.4.0" << 1102000400;
        QTest::newRow("19c") << "19.0.0.0.0" << 1900000000;
    }
    void versionAndSpfile()
    {
        QFETCH(QString, release);
        QFETCH(int, number);

        RunnerFixture fixture(release);
        // Cleared first so that true afterwards can only come from the connection.
        fixture.dm().UsesSPFile = false;
        fixture.connect();
        QCOMPARE(fixture.dm().ServerVersion, number);
        // The demo instance runs from a server parameter file.
        QVERIFY(fixture.dm().UsesSPFile);
        QVERIFY(fixture.boxes().messages().isEmpty());
    }

    // Reading v$parameter needs a privilege that a plain account lacks; it still connects.
    void plainAccountConnects()
    {
        RunnerFixture fixture;
        // Set first, so false afterwards shows the refused lookup reset it instead of leaving it.
        fixture.dm().UsesSPFile = true;
        fixture.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger"));
        QVERIFY(!fixture.dm().UsesSPFile);
        // The refused lookup raises no box.
        QVERIFY(fixture.boxes().messages().isEmpty());
        QCOMPARE(fixture.dm().Log().entries().last().text,
                 QStringLiteral("Подключение как SCOTT@RUNNERS"));
    }

    void clientInfoTagged()
    {
        RunnerFixture fixture;
        fixture.connect();
        // Reads the session's own client_info, which the connection sets to a fixed tag.
        QCOMPARE(fixture.valueOf(QStringLiteral("SELECT client_info FROM v$session "
                                                "WHERE sid = SYS_CONTEXT('USERENV', 'SID')")),
                 QStringLiteral("Quvan"));
    }

    void mainWindowAskedInOrder()
    {
        RunnerFixture fixture;
        WindowRecorder window;
        // Reset to nullptr at the end, before the recorder on the stack goes out of scope.
        fixture.dm().SetMainWindow(&window);
        fixture.connect();
        // Navigator first, then profile box, then the caption; each entry also shows what was set
        // at that moment.
        QCOMPARE(window.calls, (QStringList{"BuildNavigator 1900000000 SYSTEM@RUNNERS",
                                            "FillProfileBox UserName=SYSTEM",
                                            "ShowConnectedProfile Рабочий сервер"}));
        QCOMPARE(fixture.dm().Log().entries().last().text,
                 QStringLiteral("Подключение как Рабочий сервер"));
        fixture.dm().SetMainWindow(nullptr);
    }

    void failedConnectionRunsNoStep()
    {
        RunnerFixture fixture;
        WindowRecorder window;
        fixture.dm().SetMainWindow(&window);
        // A marker value: finding it unchanged after the failure shows the version is neither read
        // nor reset.
        fixture.dm().ServerVersion = 42;
        // ConnectMain lets the server's refusal out as an exception, whereas ConnectByString
        // returns false.
        QVERIFY_THROWS_EXCEPTION(
            Oracle::OracleError,
            fixture.dm().ConnectMain(RunnerFixture::params(fixture.instance(), "SYSTEM", "x")));
        QCOMPARE(fixture.dm().ServerVersion, 42);
        // A failed logon reaches no window step, writes no log entry and names no profile.
        QVERIFY(window.calls.isEmpty());
        QVERIFY(fixture.dm().Log().entries().isEmpty());
        QCOMPARE(fixture.conf().ProfileName(), QString());
        fixture.dm().SetMainWindow(nullptr);
    }
};

// QTEST_MAIN supplies main() and runs every private slot; the moc file included below supplies the
// Q_OBJECT code.
QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
