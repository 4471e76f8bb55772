#include "CoreFixtures.h"

#include "core/MainDM.h"
#include "core/QvConf.h"
#include "local/SqliteDb.h"

#include <QtTest>

#include <memory>

using Core::TQvConf;
using Core::WindowSettings;

namespace {

class FakeWindow : public Core::WindowSettingsHost
{
public:
    WindowSettings TakeWindowSettings() override { return current; }
    void ApplyWindowSettings(const WindowSettings &settings) override { applied << settings; }

    WindowSettings current;
    QList<WindowSettings> applied;
};

// Reads the configuration database behind the store's back.
QStringList rows(const QString &path, const QString &sql, const QVariantList &binds = {})
{
    Local::SqliteDb db;
    db.open(path, Local::SqliteDb::Mode::ReadOnly);
    Local::Statement query = db.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        query.bind(i + 1, binds[i]);
    QStringList result;
    while (query.step()) {
        QStringList cells;
        for (int i = 0; i < query.columnCount(); ++i)
            cells << (query.isNull(i) ? QStringLiteral("NULL") : query.textValue(i));
        result << cells.join(QLatin1Char('|'));
    }
    return result;
}

void execute(const QString &path, const QString &sql)
{
    Local::SqliteDb db;
    db.open(path);
    db.exec(sql);
}

} // namespace

class TestConfStore : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> m_folder;
    std::unique_ptr<Core::TMainDM> m_dm;
    std::unique_ptr<TQvConf> m_conf;

    QString confPath() const { return m_dm->ConfPath(); }
    QStringList storedParams(const QString &profile)
    {
        return rows(confPath(),
                    QStringLiteral("SELECT p.Section, p.Name, p.Value, p.DataType FROM Params p"
                                   " JOIN Profiles f ON f.ID = p.ProfilID WHERE f.Name = ?"
                                   " ORDER BY p.rowid"),
                    {profile});
    }
    QString storedPassword(const QString &profile)
    {
        const QStringList values =
            rows(confPath(),
                 QStringLiteral("SELECT p.Value FROM Params p JOIN Profiles f"
                                " ON f.ID = p.ProfilID WHERE f.Name = ?"
                                " AND p.Section = 'Connect'"
                                " AND p.Name = 'Password'"),
                 {profile});
        return values.value(0);
    }
    void loadProfile(const QString &name)
    {
        m_conf->SetProfileName(name);
        m_conf->LoadProfile();
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<ProgramFolder>();
        m_dm = std::make_unique<Core::TMainDM>(m_folder->path());
        QVERIFY(m_dm->DataModuleCreate());
        m_conf = std::make_unique<TQvConf>(*m_dm);
    }
    void cleanup()
    {
        m_conf.reset();
        m_dm.reset();
        m_folder.reset();
    }

    // Every key the console reads or writes must have its catalogue row, of the right kind.
    void catalogueHoldsEveryKey_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("global");
        const char *const globalKeys[][2] = {{"MainForm", "Left"},
                                             {"MainForm", "Top"},
                                             {"MainForm", "Width"},
                                             {"MainForm", "Height"},
                                             {"MainForm", "WindowState"},
                                             {"MainForm", "NavPanel"},
                                             {"MainForm", "LogPanel"},
                                             {"Application", "Tray"},
                                             {"Interface", "ExtendedBorders"},
                                             {"AnimEffects", "Minimizing"},
                                             {"Connect", "Profile"}};
        const char *const profileKeys[][2] = {{"Connect", "UserName"},
                                              {"Connect", "Password"},
                                              {"Connect", "SavePass"},
                                              {"Connect", "Direct"},
                                              {"Connect", "Database"},
                                              {"Connect", "Server"},
                                              {"Connect", "Port"},
                                              {"Connect", "Data"},
                                              {"Connect", "SID"},
                                              {"Connect", "SN"},
                                              {"Connect", "Mode"},
                                              {"Application", "SkinName"},
                                              {"Application", "StartForm"},
                                              {"MainForm", "Favorites"},
                                              {"Jobs", "GrantCreateSess"},
                                              {"Jobs", "GrantExecDbmsJob"},
                                              {"Jobs", "ChangePass"},
                                              {"Jobs", "LogEnable"},
                                              {"Jobs", "LogName"},
                                              {"JobProps", "ShowComment"},
                                              {"JobProps", "SQLComment"},
                                              {"SessProps", "ShowComment"},
                                              {"SessProps", "SQLComment"},
                                              {"UserProps", "ShowComment"},
                                              {"UserProps", "SQLComment"},
                                              {"UserProps", "ObjPrivsAutoFitCols"},
                                              {"RoleProps", "ShowComment"},
                                              {"RoleProps", "SQLComment"},
                                              {"RoleProps", "ObjPrivsAutoFitCols"},
                                              {"ProfProps", "ShowComment"},
                                              {"ProfProps", "SQLComment"}};
        for (const auto &key : globalKeys)
            QTest::addRow("%s/%s", key[0], key[1]) << key[0] << key[1] << true;
        for (const auto &key : profileKeys)
            QTest::addRow("%s/%s", key[0], key[1]) << key[0] << key[1] << false;
    }
    void catalogueHoldsEveryKey()
    {
        QFETCH(QString, section);
        QFETCH(QString, name);
        QFETCH(bool, global);
        MessageBoxRecorder boxes;
        m_conf->LoadGlobals();
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        QVERIFY(m_conf->GetGlobal(section, name).isValid() == global);
        if (!global)
            QVERIFY(m_conf->GetValue(section, name).isValid());
        QVERIFY2(boxes.messages().isEmpty(), qPrintable(boxes.messages().join('\n')));
    }

    void neverSavedProfileLoadsDefaults()
    {
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        QCOMPARE(m_conf->GetValue("Connect", "Port").toString(), QStringLiteral("1521"));
        QCOMPARE(m_conf->GetValue("Connect", "UserName").toString(), QString());
        QCOMPARE(m_conf->GetValue("Jobs", "LogName").toString(),
                 QDir(m_folder->path()).filePath(QStringLiteral("Logs/jobs.log")));
        for (const Core::TQvParam &param : m_conf->ProfileParams())
            QVERIFY2(!param.Modified, qPrintable(param.Section + '/' + param.Name));
    }

    void storedValuesReplaceDefaults()
    {
        execute(confPath(),
                QStringLiteral(
                    "INSERT INTO Profiles (ID, Name) VALUES (7, 'SYS@DEMO AS SYSDBA');"
                    "INSERT INTO Profiles (ID, Name) VALUES (8, 'SCOTT@DEMO');"
                    "INSERT INTO Params VALUES (7, 'Connect', 'UserName', 'SYS', 'ftString');"
                    "INSERT INTO Params VALUES (7, 'Jobs', 'LogName', '/var/log/jobs.txt', 'x');"
                    "INSERT INTO Params VALUES (8, 'Connect', 'Port', '1600', 'ftInteger');"
                    "INSERT INTO Params VALUES (NULL, 'Connect', 'Port', '1700', 'ftInteger');"));
        loadProfile(QStringLiteral("SYS@DEMO AS SYSDBA"));
        QCOMPARE(m_conf->GetValue("Connect", "UserName").toString(), QStringLiteral("SYS"));
        // A stored path is kept as it is, not moved into the Logs folder.
        QCOMPARE(m_conf->GetValue("Jobs", "LogName").toString(),
                 QStringLiteral("/var/log/jobs.txt"));
        // Neither another profile's value nor a global row with the same name leaks in.
        QCOMPARE(m_conf->GetValue("connect", "PORT").toString(), QStringLiteral("1521"));
        QVERIFY(!m_conf->IsModified("Connect", "UserName"));

        // Loading another profile drops what was held.
        m_conf->SetValue("Connect", "UserName", "CHANGED");
        loadProfile(QStringLiteral("SCOTT@DEMO"));
        QCOMPARE(m_conf->GetValue("Connect", "UserName").toString(), QString());
        QCOMPARE(m_conf->GetValue("Connect", "Port").toString(), QStringLiteral("1600"));
    }

    void modifiedFollowsTheLastAssignment_data()
    {
        QTest::addColumn<QVariantList>("assignments");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("value");
        QTest::newRow("untouched") << QVariantList{} << false << "1521";
        QTest::newRow("changed") << QVariantList{"1600"} << true << "1600";
        QTest::newRow("same text") << QVariantList{"1521"} << false << "1521";
        QTest::newRow("same number") << QVariantList{1521} << false << "1521";
        QTest::newRow("changed, then back") << QVariantList{"1600", "1521"} << false << "1521";
        QTest::newRow("changed twice") << QVariantList{"1600", "1700"} << true << "1700";
        // Judged against the loaded value: assigning the new value again must not lose it.
        QTest::newRow("same change assigned twice")
            << QVariantList{"1600", "1600"} << true << "1600";
        QTest::newRow("emptied") << QVariantList{QVariant()} << true << "";
    }
    void modifiedFollowsTheLastAssignment()
    {
        QFETCH(QVariantList, assignments);
        QFETCH(bool, modified);
        QFETCH(QString, value);
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        for (const QVariant &assignment : std::as_const(assignments))
            m_conf->SetValue("Connect", "Port", assignment);
        QCOMPARE(m_conf->IsModified("CONNECT", "port"), modified);
        QCOMPARE(m_conf->GetValue("Connect", "Port").toString(), value);
    }

    void booleansAreStoredAsText()
    {
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        m_conf->SetValue("Connect", "SavePass", true);
        QCOMPARE(m_conf->GetValue("Connect", "SavePass").toString(), QStringLiteral("True"));
        QVERIFY(TQvConf::ToBool(m_conf->GetValue("Connect", "SavePass")));
        m_conf->SetValue("Connect", "SavePass", false);
        QCOMPARE(m_conf->GetValue("Connect", "SavePass").toString(), QStringLiteral("False"));
        QVERIFY(!m_conf->IsModified("Connect", "SavePass"));
    }

    void unknownKeys()
    {
        m_conf->LoadGlobals();
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        MessageBoxRecorder boxes;
        QVERIFY(!m_conf->GetValue("Nowhere", "Nothing").isValid());
        m_conf->SetValue("Nowhere", "Nothing", "x");
        QCOMPARE(boxes.messages(), QStringList({"Параметр Nothing (Nowhere) отстутствует",
                                                "Параметр Nothing (Nowhere) отстутствует"}));
        QVERIFY(!m_conf->IsModified("Nowhere", "Nothing"));

        // Global accessors stay silent; a global key is no profile key either.
        QVERIFY(!m_conf->GetGlobal("Nowhere", "Nothing").isValid());
        m_conf->SetGlobal("Nowhere", "Nothing", "x");
        QVERIFY(!m_conf->GetGlobal("Connect", "UserName").isValid());
        QCOMPARE(boxes.messages().size(), 2);
    }

    void savingANewProfile()
    {
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        m_conf->SetValue("Connect", "UserName", "SYSTEM");
        m_conf->SetValue("Connect", "Database", "DEMO");
        m_conf->SetValue("Connect", "Port", "1521"); // the default: not a change
        m_conf->SaveProfile();

        QCOMPARE(rows(confPath(), QStringLiteral("SELECT Name, DisplayName, PIndex FROM Profiles")),
                 QStringList{"SYSTEM@DEMO|NULL|NULL"});
        QCOMPARE(
            storedParams(QStringLiteral("SYSTEM@DEMO")),
            QStringList({"Connect|UserName|SYSTEM|ftString", "Connect|Database|DEMO|ftString"}));
        QVERIFY(!m_conf->IsModified("Connect", "UserName"));

        // A second save edits the rows in place and adds only what is new.
        m_conf->SetValue("Connect", "UserName", "SCOTT");
        m_conf->SetValue("Jobs", "LogEnable", true);
        m_conf->SaveProfile();
        QCOMPARE(storedParams(QStringLiteral("SYSTEM@DEMO")),
                 QStringList({"Connect|UserName|SCOTT|ftString", "Connect|Database|DEMO|ftString",
                              "Jobs|LogEnable|True|ftBoolean"}));
        QCOMPARE(rows(confPath(), QStringLiteral("SELECT count(*) FROM Profiles")),
                 QStringList{"1"});

        // What was saved comes back.
        loadProfile(QStringLiteral("OTHER@DEMO"));
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        QCOMPARE(m_conf->GetValue("Connect", "UserName").toString(), QStringLiteral("SCOTT"));
        QVERIFY(TQvConf::ToBool(m_conf->GetValue("Jobs", "LogEnable")));
    }

    void savedPasswordIsEncrypted()
    {
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        m_conf->SetValue("Connect", "Password", "manager");
        m_conf->SaveProfile();
        const QString cipher = storedPassword(QStringLiteral("SYSTEM@DEMO"));
        QVERIFY(!cipher.isEmpty());
        QVERIFY(!cipher.contains(QStringLiteral("manager")));
        QCOMPARE(m_dm->DecryptPassword(cipher), QStringLiteral("manager"));
        // The list keeps the plain password for whoever reads it next.
        QCOMPARE(m_conf->GetValue("Connect", "Password").toString(), QStringLiteral("manager"));

        // Unchanged, the cipher text stays as it is; a changed password is written anew.
        m_conf->SetValue("Connect", "Password", "manager");
        m_conf->SetValue("Connect", "UserName", "SYSTEM");
        m_conf->SaveProfile();
        QCOMPARE(storedPassword(QStringLiteral("SYSTEM@DEMO")), cipher);
        m_conf->SetValue("Connect", "Password", "tiger");
        m_conf->SaveProfile();
        const QString newCipher = storedPassword(QStringLiteral("SYSTEM@DEMO"));
        QVERIFY(newCipher != cipher);

        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        QCOMPARE(m_conf->GetValue("Connect", "Password").toString(), QStringLiteral("tiger"));
        QVERIFY(!m_conf->IsModified("Connect", "Password"));

        // Connecting without saving the password clears the stored one.
        m_conf->SetValue("Connect", "Password", "");
        m_conf->SaveProfile();
        QCOMPARE(storedPassword(QStringLiteral("SYSTEM@DEMO")), QString());
    }

    void undecryptablePasswordLoadsEmpty()
    {
        execute(confPath(),
                QStringLiteral("INSERT INTO Profiles (ID, Name) VALUES (3, 'SYSTEM@DEMO');"
                               "INSERT INTO Params VALUES (3, 'Connect', 'Password',"
                               " 'bm90IGEgY2lwaGVyIHRleHQ=', 'ftString');"));
        MessageBoxRecorder boxes;
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        QCOMPARE(m_conf->GetValue("Connect", "Password").toString(), QString());
        QVERIFY(!m_conf->IsModified("Connect", "Password"));
        QVERIFY(boxes.messages().isEmpty());
        QCOMPARE(m_dm->Log().entries().size(), 1);
    }

    void noProfileNoRow()
    {
        m_conf->SaveProfile();
        QCOMPARE(rows(confPath(), QStringLiteral("SELECT count(*) FROM Profiles")),
                 QStringList{"0"});
    }

    void failedSaveKeepsChangesMarked()
    {
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        m_conf->SetValue("Connect", "UserName", "SYSTEM");
        execute(confPath(), QStringLiteral("ALTER TABLE Params RENAME TO Lost"));
        QVERIFY_THROWS_EXCEPTION(Local::SqliteError, m_conf->SaveProfile());
        QVERIFY(m_conf->IsModified("Connect", "UserName"));
        // Nothing of the failed save stays behind.
        QCOMPARE(rows(confPath(), QStringLiteral("SELECT count(*) FROM Profiles")),
                 QStringList{"0"});
    }

    void globalsApplyToTheWindow()
    {
        execute(
            confPath(),
            QStringLiteral("INSERT INTO Params VALUES (NULL, 'MainForm', 'Left', '15', 'x');"
                           "INSERT INTO Params VALUES (NULL, 'MainForm', 'WindowState',"
                           " 'wsMaximized', 'x');"
                           "INSERT INTO Params VALUES (NULL, 'MainForm', 'LogPanel', 'False', 'x');"
                           "INSERT INTO Params VALUES (NULL, 'Application', 'Tray', 'True', 'x');"
                           "INSERT INTO Params VALUES (NULL, 'Connect', 'Profile',"
                           " 'SCOTT@DEMO', 'x');"
                           "INSERT INTO Params VALUES (5, 'MainForm', 'Top', '999', 'x');"));
        FakeWindow window;
        m_conf->SetWindowHost(&window);
        m_conf->LoadGlobals();
        QCOMPARE(window.applied.size(), 1);
        const WindowSettings &applied = window.applied.first();
        QCOMPARE(applied.Left, 15);
        QCOMPARE(applied.Top, 80); // the catalogue default; a profile's row is no global row
        QCOMPARE(applied.Width, 1024);
        QCOMPARE(applied.WindowState, QStringLiteral("wsMaximized"));
        QVERIFY(applied.NavPanel);
        QVERIFY(!applied.LogPanel);
        QVERIFY(applied.Tray);
        QCOMPARE(m_conf->ProfileName(), QStringLiteral("SCOTT@DEMO"));
    }

    void maximizedWindowKeepsItsNormalBounds()
    {
        FakeWindow window;
        m_conf->SetWindowHost(&window);
        window.current = {10,   20,    800,   600,  QStringLiteral("wsNormal"),
                          true, false, false, true, false};
        m_conf->LoadGlobals();
        m_conf->SetProfileName(QStringLiteral("SYSTEM@DEMO"));
        m_conf->SaveGlobals();
        const QString sql =
            QStringLiteral("SELECT Section || '/' || Name || '=' || Value FROM Params"
                           " WHERE ProfilID IS NULL ORDER BY Section, Name");
        QCOMPARE(rows(confPath(), sql),
                 QStringList({"Connect/Profile=SYSTEM@DEMO", "Interface/ExtendedBorders=True",
                              "MainForm/Height=600", "MainForm/Left=10", "MainForm/LogPanel=False",
                              "MainForm/Top=20", "MainForm/Width=800"}));

        window.current.Left = 0;
        window.current.Width = 1920;
        window.current.WindowState = QStringLiteral("wsMaximized");
        m_conf->SaveGlobals();
        QCOMPARE(rows(confPath(), sql),
                 QStringList({"Connect/Profile=SYSTEM@DEMO", "Interface/ExtendedBorders=True",
                              "MainForm/Height=600", "MainForm/Left=10", "MainForm/LogPanel=False",
                              "MainForm/Top=20", "MainForm/Width=800",
                              "MainForm/WindowState=wsMaximized"}));

        // The next start restores the normal bounds and then maximizes.
        FakeWindow nextStart;
        m_conf->SetWindowHost(&nextStart);
        m_conf->LoadGlobals();
        QCOMPARE(nextStart.applied.first().Left, 10);
        QCOMPARE(nextStart.applied.first().Width, 800);
        QCOMPARE(nextStart.applied.first().WindowState, QStringLiteral("wsMaximized"));
    }

    void saveWritesProfileAndGlobals()
    {
        m_conf->LoadGlobals();
        loadProfile(QStringLiteral("SYSTEM@DEMO"));
        m_conf->SetValue("MainForm", "Favorites", "30,2");
        m_conf->SetGlobal("Application", "Tray", true);
        m_conf->Save();
        QCOMPARE(storedParams(QStringLiteral("SYSTEM@DEMO")),
                 QStringList{"MainForm|Favorites|30,2|ftString"});
        QCOMPARE(rows(confPath(), QStringLiteral("SELECT Section, Name, Value FROM Params"
                                                 " WHERE ProfilID IS NULL ORDER BY Name")),
                 QStringList({"Connect|Profile|SYSTEM@DEMO", "Application|Tray|True"}));

        // Without a window the store still starts on the last profile.
        TQvConf nextRun(*m_dm);
        nextRun.LoadGlobals();
        QCOMPARE(nextRun.ProfileName(), QStringLiteral("SYSTEM@DEMO"));
        nextRun.LoadProfile();
        QCOMPARE(nextRun.GetValue("MainForm", "Favorites").toString(), QStringLiteral("30,2"));
    }
};

QTEST_MAIN(TestConfStore)
#include "tst_conf_store.moc"
