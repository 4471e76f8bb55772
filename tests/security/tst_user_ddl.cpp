/*
 * Qt Test cases for the user DDL builders. BuildUserCreateScript and BuildUserAlterScript turn a
 * TUserDDLState into script lines; the state holds the current value of each field beside its
 * loaded value, and grid rows whose old values and state mark what changed. BuildUserScript
 * instead reads an existing user from the console's dictionary and appends create, grant or alter
 * lines to a list. The round trip test runs such a script through Core::MainDM->ExecScript and
 * compares the user's rights before and after with rightsOf.
 */
#include "SecurityFixtures.h"

#include "security/UserDDL.h"

#include <QRegularExpression>

using namespace Security;
using ListForms::TVSTData;

// Both types are needed as QTest data columns, which store values as QVariant.
Q_DECLARE_METATYPE(Security::TUserDDLState)
Q_DECLARE_METATYPE(QVector<ListForms::TVSTData>)

namespace {

// Unless loaded values are given, OldValues copies Values, so the row shows no edited field; the
// state is stored as given.
TVSTData row(const QVariantList &values, int state = ListForms::rsUnchanged,
             const QVariantList &loaded = {})
{
    TVSTData data;
    data.Values = values.toVector();
    data.OldValues = loaded.isEmpty() ? data.Values : loaded.toVector();
    data.State = state;
    return data;
}

// An existing password user as loaded: nothing differs yet.
TUserDDLState loadedUser(const QString &name = QStringLiteral("N"))
{
    // Every field matches its Loaded twin, which is why the "nothing changed" row expects an empty
    // alter script.
    TUserDDLState s;
    s.Name = name;
    s.DefaultTablespace = s.LoadedDefaultTablespace = QStringLiteral("USERS");
    s.TemporaryTablespace = s.LoadedTemporaryTablespace = QStringLiteral("TEMP");
    s.Profile = s.LoadedProfile = QStringLiteral("DEFAULT");
    s.Group = s.LoadedGroup = QStringLiteral("DEFAULT_CONSUMER_GROUP");
    return s;
}

// The password clause after masked() has replaced the generated password.
const QString PasswordLine = QStringLiteral("  IDENTIFIED BY <password>");

// Generated passwords vary; the tests compare their place.
QStringList masked(QStringList lines, const QString &password)
{
    // Replaces every occurrence of the password in each line; for example "  IDENTIFIED BY
    // Secret_1" becomes PasswordLine.
    for (QString &line : lines)
        line.replace(password, QStringLiteral("<password>"));
    return lines;
}

} // namespace

class TestUserDDL : public QObject
{
    Q_OBJECT

private slots:
    void createScript_data();
    void createScript();
    void alterScript_data();
    void alterScript();
    void listScriptsRecreateTheUser_data();
    void listScriptsRecreateTheUser();
    void alterScriptOfTheListSetsNoPassword();
};

void TestUserDDL::createScript_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("auth");
    QTest::addColumn<QString>("externalName");
    QTest::addColumn<bool>("lockAndExpire");
    QTest::addColumn<QVector<TVSTData>>("roles");
    QTest::addColumn<QStringList>("expected");

    // With no tablespace, profile or roles set, only the header, the password clause and "/" come
    // out.
    QTest::newRow("defaults") << "SCOTT" << int(TUserAuth::Password) << "" << false
                              << QVector<TVSTData>{}
                              << QStringList{"CREATE USER SCOTT", PasswordLine, "/"};
    // Role values are name, admin option and default flag: R1 is granted plainly and stays
    // default, while R2 gets WITH ADMIN OPTION and is excluded from the default roles.
    QTest::newRow("a default and a non-default role")
        << "N" << int(TUserAuth::Password) << "" << false
        << QVector<TVSTData>{row({"R1", "NO", "YES"}, 1), row({"R2", "YES", "NO"}, 1)}
        << QStringList{"CREATE USER N",
                       PasswordLine,
                       "/",
                       "GRANT R1 TO N;",
                       "GRANT R2 TO N WITH ADMIN OPTION;",
                       "ALTER USER N DEFAULT ROLE ALL EXCEPT R2;"};
    // The expire and lock lines keep a trailing space, and external authentication writes no
    // password.
    QTest::newRow("locked, expired, external")
        << "N" << int(TUserAuth::External) << "" << true << QVector<TVSTData>{}
        << QStringList{"CREATE USER N", "  IDENTIFIED EXTERNALLY", "  PASSWORD EXPIRE ",
                       "  ACCOUNT LOCK ", "/"};
    // The single quote in the external name is doubled inside the SQL literal.
    QTest::newRow("global name quoted as a literal")
        << "N" << int(TUserAuth::Global) << "cn=o'brien" << false << QVector<TVSTData>{}
        << QStringList{"CREATE USER N", "  IDENTIFIED GLOBALLY AS 'cn=o''brien'", "/"};
    // Names that are not plain identifiers are double-quoted, with an inner double quote doubled.
    QTest::newRow("names that are not plain identifiers")
        << "Mixed; DROP" << int(TUserAuth::Password) << "" << false
        << QVector<TVSTData>{row({"Odd\"Role", "NO", "NO"}, 1)}
        << QStringList{"CREATE USER \"Mixed; DROP\"", PasswordLine, "/",
                       "GRANT \"Odd\"\"Role\" TO \"Mixed; DROP\";",
                       "ALTER USER \"Mixed; DROP\" DEFAULT ROLE ALL EXCEPT \"Odd\"\"Role\";"};
}

void TestUserDDL::createScript()
{
    QFETCH(QString, name);
    QFETCH(int, auth);
    QFETCH(QString, externalName);
    QFETCH(bool, lockAndExpire);
    QFETCH(QVector<TVSTData>, roles);
    QFETCH(QStringList, expected);

    TUserDDLState s;
    s.Name = name;
    s.Auth = TUserAuth(auth);
    // A password is set in every row, but it shows up only where the authentication is by
    // password.
    s.PendingPassword = QStringLiteral("Secret_1");
    s.ExternalName = externalName;
    s.PasswordExpired = s.Locked = lockAndExpire;
    s.Roles.assign(roles.begin(), roles.end());
    QCOMPARE(masked(BuildUserCreateScript(s), s.PendingPassword), expected);
}

void TestUserDDL::alterScript_data()
{
    QTest::addColumn<TUserDDLState>("state");
    QTest::addColumn<QStringList>("expected");

    TUserDDLState s = loadedUser();
    QTest::newRow("nothing changed") << s << QStringList{};

    s = loadedUser();
    s.Profile = QStringLiteral("P");
    // A single change becomes one ALTER statement ending in ";".
    QTest::newRow("profile only") << s << QStringList{"ALTER USER N PROFILE P;"};

    // The state still carries profile P, so there are now two changes: they form a block ended by
    // "/", with the lock before the profile.
    s.Locked = true;
    QTest::newRow("profile and lock")
        << s << QStringList{"ALTER USER N", "  ACCOUNT LOCK", "  PROFILE P", "/"};

    s = loadedUser();
    s.PendingPassword = QStringLiteral("tiger");
    // The baseline is compared with case: "TIGER" differs from "tiger", so the new password is
    // sent; once they are equal, nothing is sent.
    s.PasswordBaseline = QStringLiteral("TIGER");
    QTest::newRow("a password differing in case only is sent")
        << s << QStringList{"ALTER USER N IDENTIFIED BY tiger;"};
    s.PasswordBaseline = QStringLiteral("tiger");
    QTest::newRow("the password in force is not sent again") << s << QStringList{};

    s = loadedUser();
    // A loaded external user with no new password set yields no statement.
    s.LoadedAuth = QStringLiteral("EXTERNAL");
    QTest::newRow("external to password without a new password") << s << QStringList{};

    s = loadedUser();
    s.Auth = TUserAuth::Global;
    s.LoadedAuth = QStringLiteral("GLOBAL");
    s.ExternalName = s.LoadedExternalName = QStringLiteral("cn=n");
    QTest::newRow("global user, name unchanged") << s << QStringList{};
    s.ExternalName = QStringLiteral("cn=m");
    QTest::newRow("global user, name changed")
        << s << QStringList{"ALTER USER N IDENTIFIED GLOBALLY AS 'cn=m';"};

    s = loadedUser();
    // R loses its default flag and S was already non-default, so both are listed in EXCEPT.
    s.Roles = {row({"R", "NO", "NO"}, 2, {"R", "NO", "YES"}), row({"S", "NO", "NO"})};
    QTest::newRow("a role loses its default flag")
        << s << QStringList{"ALTER USER N DEFAULT ROLE ALL EXCEPT R, S;"};

    s = loadedUser();
    // R becomes default and T already is, so no exceptions remain and the script grants ALL.
    s.Roles = {row({"R", "NO", "YES"}, 2, {"R", "NO", "NO"}), row({"T", "NO", "YES"})};
    QTest::newRow("the only non-default role becomes default")
        << s << QStringList{"ALTER USER N DEFAULT ROLE ALL;"};

    s = loadedUser();
    s.Roles = {row({"R", "YES", "YES"}, 2, {"R", "NO", "YES"})};
    // A change of admin option is written as a revoke followed by a new grant.
    QTest::newRow("admin option switched on")
        << s << QStringList{"REVOKE R FROM N;", "GRANT R TO N WITH ADMIN OPTION;"};

    s = loadedUser();
    // R's values equal its old values despite the state 2, so it gives nothing; only Q's row gives
    // a statement.
    s.Roles = {row({"R", "NO", "YES"}, 2, {"R", "NO", "YES"}), row({"Q", "NO", "YES"}, 3)};
    QTest::newRow("toggled back, and removed") << s << QStringList{"REVOKE Q FROM N;"};

    s = loadedUser();
    // Values are privilege, owner, object, column, object type and one more value. Removing the
    // SAL column privilege revokes UPDATE on the whole table and then grants it again for the
    // remaining column, COMM; the unchanged SELECT gives nothing, and the directory uses the ON
    // DIRECTORY form.
    s.ObjPrivs = {row({"UPDATE", "SCOTT", "EMP", "SAL", "TABLE", "SCOTT"}, 3),
                  row({"UPDATE", "SCOTT", "EMP", "COMM", "TABLE", "SCOTT"}),
                  row({"SELECT", "SCOTT", "EMP", QVariant(), "TABLE", "SCOTT"}),
                  row({"READ", "SYS", "DATA_DIR", QVariant(), "DIRECTORY", ""}, 1)};
    QTest::newRow("one column privilege removed, a directory granted")
        << s
        << QStringList{"REVOKE UPDATE ON SCOTT.EMP FROM N;",
                       "GRANT UPDATE (COMM) ON SCOTT.EMP TO N;",
                       "GRANT READ ON DIRECTORY DATA_DIR TO N;"};

    s = loadedUser();
    // An emptied initial group is reset to DEFAULT_CONSUMER_GROUP; all group calls go in one
    // PL/SQL block.
    s.Group = QString();
    s.Groups = {row({"LOW_GROUP", "YES", ""}, 1), row({"BATCH_GROUP", "NO", "NO"}, 3)};
    QTest::newRow("groups, initial group emptied")
        << s
        << QStringList{"BEGIN",
                       "  dbms_resource_manager_privs.grant_switch_consumer_group('N', "
                       "'LOW_GROUP',  TRUE);",
                       "  dbms_resource_manager_privs.revoke_switch_consumer_group('N', "
                       "'BATCH_GROUP');",
                       "  dbms_resource_manager.set_initial_consumer_group('N', "
                       "'DEFAULT_CONSUMER_GROUP');",
                       "END;",
                       "/"};
}

void TestUserDDL::alterScript()
{
    QFETCH(TUserDDLState, state);
    QFETCH(QStringList, expected);
    QCOMPARE(BuildUserAlterScript(state), expected);
}

void TestUserDDL::listScriptsRecreateTheUser_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("9.2") << "9.2.0.8.0";
    QTest::newRow("11.2") << "11.2.0.4.0";
    QTest::newRow("19") << "19.0.0.0.0";
}

// A user with every kind of grant, scripted from the dictionary, dropped and re-created by
// running the script: the same rights come back.
void TestUserDDL::listScriptsRecreateTheUser()
{
    QFETCH(QString, release);
    // Each release row sets up a console of that release, so the script is checked against each
    // dictionary.
    SecurityConsole console(release);
    for (const char *sql :
         {"CREATE USER \"Ann\" IDENTIFIED BY pw1 DEFAULT TABLESPACE USERS PROFILE DEFAULT",
          "GRANT CONNECT TO \"Ann\" WITH ADMIN OPTION", "GRANT RESOURCE TO \"Ann\"",
          "ALTER USER \"Ann\" DEFAULT ROLE ALL EXCEPT RESOURCE",
          "GRANT CREATE TABLE TO \"Ann\" WITH ADMIN OPTION", "GRANT SELECT ON SCOTT.EMP TO \"Ann\"",
          "GRANT UPDATE (SAL) ON SCOTT.EMP TO \"Ann\"",
          "GRANT READ ON DIRECTORY EXP_DIR TO \"Ann\"",
          "BEGIN dbms_resource_manager_privs.grant_switch_consumer_group('Ann', 'BATCH_GROUP',"
          " TRUE); dbms_resource_manager.set_initial_consumer_group('Ann', 'BATCH_GROUP'); END;"})
        console.execute(QString::fromUtf8(sql));
    const QStringList before = rightsOf(console, QStringLiteral("Ann"));
    // Exactly one column privilege row shows that the column grant is part of what is compared.
    QVERIFY(before.filter(QStringLiteral("COL|")).size() == 1);

    // The list is seeded with the drop and the CREATE USER header; BuildUserScript appends the
    // create clauses and then the grants.
    QStringList lines{QStringLiteral("DROP USER \"Ann\" CASCADE;"),
                      QStringLiteral("CREATE USER \"Ann\"")};
    BuildUserScript(TUserScriptPart::Create, QStringLiteral("Ann"), QStringLiteral("Ann"), lines);
    BuildUserScript(TUserScriptPart::Grants, QStringLiteral("Ann"), QStringLiteral("Ann"), lines);
    // Starting at -1 means the 0 checked below can only come from ExecScript.
    int failures = -1;
    Core::MainDM->ExecScript(lines, failures, false);
    QCOMPARE(failures, 0);
    QCOMPARE(rightsOf(console, QStringLiteral("Ann")), before);
}

void TestUserDDL::alterScriptOfTheListSetsNoPassword()
{
    SecurityConsole console;
    console.execute(QStringLiteral("CREATE USER EXT_U IDENTIFIED EXTERNALLY AS 'cn=ext'"));
    QStringList alter;
    BuildUserScript(TUserScriptPart::Alter, QStringLiteral("SCOTT"), QStringLiteral("SCOTT"),
                    alter);
    // The alter script of an existing password user never resets its password.
    QVERIFY(alter.filter(QStringLiteral("IDENTIFIED")).isEmpty());
    QStringList create;
    BuildUserScript(TUserScriptPart::Create, QStringLiteral("EXT_U"), QStringLiteral("EXT_U"),
                    create);
    // Without a seeded header, the first appended create line is the external authentication
    // clause, with its name quoted.
    QCOMPARE(create.first(), QStringLiteral("  IDENTIFIED EXTERNALLY AS 'cn=ext'"));
}

QTEST_MAIN(TestUserDDL)
#include "tst_user_ddl.moc"
