#include "local/SqliteDb.h"
#include "oracle/demo/DemoInstances.h"
#include "oracle/demo/Security.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using Oracle::ConnectMode;
using Oracle::ConnectParams;
namespace Security = Oracle::Demo::Security;

namespace {

const QString kDefaultRelease = QStringLiteral("19.0.0.0.0");

// The ORA code an action fails with, 0 when it succeeds.
int errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Oracle::OracleError &error) {
        return error.code();
    }
    return 0;
}

ConnectParams params(const QString &user, const QString &password,
                     ConnectMode mode = ConnectMode::Normal, const QString &newPassword = {})
{
    ConnectParams result;
    result.userName = user;
    result.password = password;
    result.server = QStringLiteral("DEMO");
    result.mode = mode;
    result.newPassword = newPassword;
    return result;
}

} // namespace

class TestDemoSecurity : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;
    QString m_instance; // the name the latest fresh instance is known by

    // A fresh instance file of the release, opened on its own connection, which checks read
    // and scenarios change directly. Sessions reach it by the name in m_instance.
    std::unique_ptr<Local::SqliteDb> freshInstance(const QString &release = kDefaultRelease)
    {
        m_instance = QStringLiteral("SECURITY%1").arg(++m_files);
        const QString path = m_dir.filePath(m_instance + QStringLiteral(".db"));
        Oracle::Demo::registerInstance(m_instance, path, release);
        auto db = std::make_unique<Local::SqliteDb>();
        db->open(path);
        return db;
    }

    // A demo session on the latest fresh instance.
    std::unique_ptr<Oracle::Session> connectAs(const QString &user, const QString &password,
                                               ConnectMode mode = ConnectMode::Normal,
                                               const QString &newPassword = {})
    {
        auto session = Oracle::Demo::createDemoSession();
        ConnectParams logon = params(user, password, mode, newPassword);
        logon.server = m_instance;
        session->connect(logon);
        return session;
    }

    // The seed accounts the statement tests act as, with their passwords.
    std::unique_ptr<Oracle::Session> sessionOf(const QString &user)
    {
        static const QHash<QString, QString> passwords = {{"SYSTEM", "manager"},
                                                          {"SCOTT", "tiger"},
                                                          {"HR", "hr"},
                                                          {"CONNECT_ONLY", "connect"},
                                                          {"APP_USER", "app_user"},
                                                          {"REPORT_USER", "report"},
                                                          {"RA", "x"}};
        if (user == QLatin1String("SYS"))
            return connectAs(user, QStringLiteral("change_on_install"), ConnectMode::SysDba);
        return connectAs(user, passwords.value(user));
    }

    // The first column of every row of each query (queries separated by ";"), joined by
    // commas: a result compared as one text.
    static QString answer(Local::SqliteDb &db, const QString &sql)
    {
        QStringList values;
        for (const QString &query : sql.split(QLatin1Char(';'))) {
            Local::Statement statement = db.prepare(query);
            while (statement.step())
                values << (statement.isNull(0) ? QStringLiteral("NULL") : statement.textValue(0));
        }
        return values.join(QLatin1Char(','));
    }

    static void runAs(Local::SqliteDb &db, const QString &user, const QStringList &statements)
    {
        for (const QString &sql : statements) {
            try {
                QVERIFY2(Security::execute(db, user, sql), qPrintable(sql));
            } catch (const Oracle::OracleError &error) {
                QFAIL(qPrintable(sql + QStringLiteral(": ") + error.text()));
            }
        }
    }

    static QString accountStatus(Local::SqliteDb &db, const QString &user)
    {
        return answer(db, QStringLiteral("SELECT account_status FROM demo_dba_users"
                                         " WHERE username = '%1'")
                              .arg(user));
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The seed holds together: every name a grant or an account mentions exists.
    void seedIsConsistent_data()
    {
        QTest::addColumn<QString>("orphans");
        QTest::newRow("user profiles")
            << QStringLiteral("SELECT username FROM demo_dba_users WHERE profile NOT IN"
                              " (SELECT profile FROM demo_dba_profiles)");
        QTest::newRow("sixteen limits per profile") << QStringLiteral(
            "SELECT profile FROM demo_dba_profiles GROUP BY profile HAVING count(*) <> 16");
        QTest::newRow("role grantees") << QStringLiteral(
            "SELECT grantee FROM demo_dba_role_privs WHERE grantee NOT IN"
            " (SELECT username FROM demo_dba_users UNION SELECT role FROM demo_dba_roles"
            "  UNION SELECT 'PUBLIC')");
        QTest::newRow("granted roles") << QStringLiteral(
            "SELECT granted_role FROM demo_dba_role_privs WHERE granted_role NOT IN"
            " (SELECT role FROM demo_dba_roles)");
        QTest::newRow("system privileges")
            << QStringLiteral("SELECT privilege FROM demo_dba_sys_privs WHERE privilege NOT IN"
                              " (SELECT name FROM demo_system_privilege_map)");
        QTest::newRow("object grants") << QStringLiteral(
            "SELECT owner || '.' || table_name FROM demo_dba_tab_privs p WHERE NOT EXISTS"
            " (SELECT 1 FROM demo_dba_objects o WHERE o.owner = p.owner"
            "  AND o.object_name = p.table_name)");
        QTest::newRow("column grants") << QStringLiteral(
            "SELECT table_name || '.' || column_name FROM demo_dba_col_privs p WHERE NOT EXISTS"
            " (SELECT 1 FROM demo_dba_tab_columns c WHERE c.owner = p.owner"
            "  AND c.table_name = p.table_name AND c.column_name = p.column_name)");
        QTest::newRow("password verifiers") << QStringLiteral(
            "SELECT username FROM demo_dba_users WHERE authentication_type = 'PASSWORD'"
            " AND username NOT IN (SELECT name FROM demo_x_passwords)");
        QTest::newRow("switch privileges") << QStringLiteral(
            "SELECT granted_group FROM demo_dba_rsrc_consumer_group_privs WHERE granted_group"
            " NOT IN (SELECT consumer_group FROM demo_dba_rsrc_consumer_groups)");
        QTest::newRow("initial groups") << QStringLiteral(
            "SELECT username FROM demo_dba_users WHERE initial_rsrc_consumer_group NOT IN"
            " (SELECT consumer_group FROM demo_dba_rsrc_consumer_groups)");
        QTest::newRow("user tablespaces") << QStringLiteral(
            "SELECT username FROM demo_dba_users WHERE default_tablespace NOT IN"
            " (SELECT tablespace_name FROM demo_dba_tablespaces WHERE contents = 'PERMANENT')"
            " OR temporary_tablespace NOT IN (SELECT tablespace_name FROM demo_dba_tablespaces"
            "  WHERE contents = 'TEMPORARY')");
        QTest::newRow("segments have objects") << QStringLiteral(
            "SELECT owner || '.' || segment_name FROM demo_dba_segments s"
            " WHERE segment_type NOT IN ('ROLLBACK', 'TYPE2 UNDO') AND NOT EXISTS"
            " (SELECT 1 FROM demo_dba_objects o WHERE o.owner = s.owner"
            "  AND o.object_name = s.segment_name)");
        QTest::newRow("session users")
            << QStringLiteral("SELECT username FROM \"demo_v$session\" WHERE username IS NOT NULL"
                              " AND username NOT IN (SELECT username FROM demo_dba_users)");
        QTest::newRow("unique object ids") << QStringLiteral(
            "SELECT object_id FROM demo_dba_objects GROUP BY object_id HAVING count(*) > 1");
        QTest::newRow("open accounts expire after their life time") << QStringLiteral(
            "SELECT username FROM demo_dba_users WHERE account_status = 'OPEN'"
            " AND authentication_type = 'PASSWORD'"
            " AND (expiry_date IS NULL OR expiry_date < julianday('now', 'localtime'))");
    }
    void seedIsConsistent()
    {
        QFETCH(QString, orphans);
        auto db = freshInstance();
        QCOMPARE(answer(*db, orphans), QString());
    }

    void seedAccounts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("status");
        QTest::newRow("SYS") << "SYS"
                             << "OPEN";
        QTest::newRow("SYSTEM") << "SYSTEM"
                                << "OPEN";
        QTest::newRow("SCOTT") << "SCOTT"
                               << "OPEN";
        QTest::newRow("HR") << "HR"
                            << "OPEN";
        QTest::newRow("OUTLN") << "OUTLN"
                               << "EXPIRED & LOCKED";
        QTest::newRow("LOCKED_USER") << "LOCKED_USER"
                                     << "LOCKED";
        QTest::newRow("EXPIRED_USER") << "EXPIRED_USER"
                                      << "EXPIRED";
        QTest::newRow("GRACE_USER") << "GRACE_USER"
                                    << "EXPIRED(GRACE)";
        QTest::newRow("TIMED_USER") << "TIMED_USER"
                                    << "LOCKED(TIMED)";
        QTest::newRow("CONNECT_ONLY") << "CONNECT_ONLY"
                                      << "OPEN";
    }
    void seedAccounts()
    {
        QFETCH(QString, user);
        QFETCH(QString, status);
        auto db = freshInstance();
        QCOMPARE(accountStatus(*db, user), status);
    }

    void seedKeepsNoPasswordInClear()
    {
        auto db = freshInstance();
        QCOMPARE(answer(*db, QStringLiteral("SELECT count(*) FROM demo_x_passwords"
                                            " WHERE exact_hash LIKE '%tiger%'"
                                            " OR folded_hash LIKE '%TIGER%'")),
                 QStringLiteral("0"));
        QCOMPARE(answer(*db, QStringLiteral("SELECT DISTINCT coalesce(password, '-')"
                                            " FROM demo_dba_users"
                                            " WHERE authentication_type = 'PASSWORD'")),
                 QStringLiteral("-"));
    }

    void logon_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sessionUser");

        const int normal = int(ConnectMode::Normal);
        const int sysdba = int(ConnectMode::SysDba);
        const int sysoper = int(ConnectMode::SysOper);
        const QString r19 = kDefaultRelease;
        QTest::newRow("right password") << r19 << "SCOTT"
                                        << "tiger" << normal << "" << 0 << "SCOTT";
        QTest::newRow("name folds to upper case") << r19 << " scott "
                                                  << "tiger" << normal << "" << 0 << "SCOTT";
        QTest::newRow("quoted name keeps its case") << r19 << "\"scott\""
                                                    << "tiger" << normal << "" << 1017 << "";
        QTest::newRow("password case counts from 11g") << r19 << "SCOTT"
                                                       << "TIGER" << normal << "" << 1017 << "";
        QTest::newRow("password case ignored before 11g")
            << "10.2.0.4.0"
            << "SCOTT"
            << "TIGER" << normal << "" << 0 << "SCOTT";
        QTest::newRow("wrong password") << r19 << "SCOTT"
                                        << "lion" << normal << "" << 1017 << "";
        QTest::newRow("unknown user") << r19 << "NOBODY"
                                      << "tiger" << normal << "" << 1017 << "";
        QTest::newRow("empty password") << r19 << "SCOTT"
                                        << "" << normal << "" << 1005 << "";
        QTest::newRow("locked") << r19 << "LOCKED_USER"
                                << "locked" << normal << "" << 28000 << "";
        QTest::newRow("locked, wrong password") << r19 << "LOCKED_USER"
                                                << "nope" << normal << "" << 28000 << "";
        QTest::newRow("locked after failed logons") << r19 << "TIMED_USER"
                                                    << "timed" << normal << "" << 28000 << "";
        QTest::newRow("expired") << r19 << "EXPIRED_USER"
                                 << "expired" << normal << "" << 28001 << "";
        QTest::newRow("expired, wrong password") << r19 << "EXPIRED_USER"
                                                 << "nope" << normal << "" << 1017 << "";
        QTest::newRow("expired, wrong password, new password given")
            << r19 << "EXPIRED_USER"
            << "nope" << normal << "Fresh#1" << 1017 << "";
        QTest::newRow("expired, new password")
            << r19 << "EXPIRED_USER"
            << "expired" << normal << "Fresh#1" << 0 << "EXPIRED_USER";
        QTest::newRow("grace period logs on") << r19 << "GRACE_USER"
                                              << "grace" << normal << "" << 0 << "GRACE_USER";
        QTest::newRow("only CONNECT") << r19 << "CONNECT_ONLY"
                                      << "connect" << normal << "" << 0 << "CONNECT_ONLY";
        QTest::newRow("external user with a password") << r19 << "OPS$ORACLE"
                                                       << "oracle" << normal << "" << 1017 << "";
        QTest::newRow("SYS without SYSDBA") << r19 << "SYS"
                                            << "change_on_install" << normal << "" << 28009 << "";
        QTest::newRow("SYS without SYSDBA, wrong password")
            << r19 << "SYS"
            << "guess" << normal << "" << 1017 << "";
        QTest::newRow("SYS as SYSDBA") << r19 << "sys"
                                       << "change_on_install" << sysdba << "" << 0 << "SYS";
        QTest::newRow("SYS as SYSOPER") << r19 << "SYS"
                                        << "change_on_install" << sysoper << "" << 0 << "PUBLIC";
        QTest::newRow("SYS as SYSDBA, wrong password") << r19 << "SYS"
                                                       << "guess" << sysdba << "" << 1017 << "";
        QTest::newRow("SYSTEM as SYSDBA") << r19 << "SYSTEM"
                                          << "manager" << sysdba << "" << 1031 << "";
        QTest::newRow("password file user as SYSDBA") << r19 << "ADMIN_DBA"
                                                      << "admin_dba" << sysdba << "" << 0 << "SYS";
        QTest::newRow("password file user as SYSOPER")
            << r19 << "ADMIN_DBA"
            << "admin_dba" << sysoper << "" << 1031 << "";
    }
    void logon()
    {
        QFETCH(QString, release);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, mode);
        QFETCH(QString, newPassword);
        QFETCH(int, error);
        QFETCH(QString, sessionUser);
        auto db = freshInstance(release);
        std::unique_ptr<Oracle::Session> session;
        const int code =
            errorOf([&] { session = connectAs(user, password, ConnectMode(mode), newPassword); });
        QCOMPARE(code, error);
        if (session) {
            const Oracle::ResultSet rows = session->query(QStringLiteral("SELECT USER FROM dual"));
            QCOMPARE(rows.rows.value(0).value(0).toString(), sessionUser);
        }
    }

    void logonErrorTexts_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("text");
        QTest::newRow("1017") << "SCOTT"
                              << "x"
                              << "ORA-01017: invalid username/password; logon denied";
        QTest::newRow("28000") << "LOCKED_USER"
                               << "locked"
                               << "ORA-28000: the account is locked";
        QTest::newRow("28001") << "EXPIRED_USER"
                               << "expired"
                               << "ORA-28001: the password has expired";
        QTest::newRow("28009") << "SYS"
                               << "change_on_install"
                               << "ORA-28009: connection as SYS should be as SYSDBA or SYSOPER";
    }
    void logonErrorTexts()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, text);
        auto db = freshInstance();
        try {
            connectAs(user, password);
            QFAIL("the logon succeeded");
        } catch (const Oracle::OracleError &error) {
            QCOMPARE(error.text(), text);
        }
    }

    void passwordChangeAtLogon()
    {
        auto db = freshInstance();
        Security::logon(*db, params("EXPIRED_USER", "expired", ConnectMode::Normal, "Fresh#1"));
        QCOMPARE(accountStatus(*db, "EXPIRED_USER"), QStringLiteral("OPEN"));
        // The DEFAULT profile gives a new password 180 days.
        QCOMPARE(answer(*db, "SELECT round(expiry_date - julianday('now', 'localtime'))"
                             " FROM demo_dba_users WHERE username = 'EXPIRED_USER'"),
                 QStringLiteral("180.0"));
        QCOMPARE(errorOf([&] { Security::logon(*db, params("EXPIRED_USER", "expired")); }), 1017);
        QCOMPARE(errorOf([&] { Security::logon(*db, params("EXPIRED_USER", "Fresh#1")); }), 0);
    }

    void passwordChangeAtLogonRespectsReuse()
    {
        auto db = freshInstance();
        runAs(*db, "SYS", {"ALTER USER app_user PASSWORD EXPIRE"});
        QCOMPARE(errorOf([&] {
                     Security::logon(
                         *db, params("APP_USER", "app_user", ConnectMode::Normal, "app_user"));
                 }),
                 28007);
        QCOMPARE(accountStatus(*db, "APP_USER"), QStringLiteral("EXPIRED"));
        QCOMPARE(errorOf([&] {
                     Security::logon(
                         *db, params("APP_USER", "app_user", ConnectMode::Normal, "Other#2"));
                 }),
                 0);
    }

    void failedLogonsLockTheAccount()
    {
        auto db = freshInstance();
        // APP_PROFILE allows five attempts and locks for an hour.
        for (int i = 0; i < 4; ++i)
            QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "wrong")); }), 1017);
        QCOMPARE(accountStatus(*db, "APP_USER"), QStringLiteral("OPEN"));
        QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "wrong")); }), 1017);
        QCOMPARE(accountStatus(*db, "APP_USER"), QStringLiteral("LOCKED(TIMED)"));
        QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "app_user")); }), 28000);

        // Once the lock time has passed the account opens by itself.
        db->exec("UPDATE demo_dba_users SET lock_date = lock_date - 0.05"
                 " WHERE username = 'APP_USER'");
        QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "app_user")); }), 0);
        QCOMPARE(accountStatus(*db, "APP_USER"), QStringLiteral("OPEN"));
    }

    void successfulLogonResetsTheFailureCount()
    {
        auto db = freshInstance();
        for (int i = 0; i < 4; ++i)
            QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "wrong")); }), 1017);
        QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "app_user")); }), 0);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(errorOf([&] { Security::logon(*db, params("APP_USER", "wrong")); }), 1017);
        QCOMPARE(accountStatus(*db, "APP_USER"), QStringLiteral("OPEN"));
    }

    void passwordLifeTimeRunsOut()
    {
        auto db = freshInstance();
        // The life time is over: the grace period starts and the logon still works.
        db->exec("UPDATE demo_dba_users SET expiry_date = julianday('now', 'localtime') - 1"
                 " WHERE username = 'SCOTT'");
        QCOMPARE(errorOf([&] { Security::logon(*db, params("SCOTT", "tiger")); }), 0);
        QCOMPARE(accountStatus(*db, "SCOTT"), QStringLiteral("EXPIRED(GRACE)"));
        QCOMPARE(answer(*db, "SELECT round(expiry_date - julianday('now', 'localtime'))"
                             " FROM demo_dba_users WHERE username = 'SCOTT'"),
                 QStringLiteral("7.0"));
        // The grace period is over too: the password has expired.
        db->exec("UPDATE demo_dba_users SET expiry_date = julianday('now', 'localtime') - 1"
                 " WHERE username = 'SCOTT'");
        QCOMPARE(errorOf([&] { Security::logon(*db, params("SCOTT", "tiger")); }), 28001);
        QCOMPARE(accountStatus(*db, "SCOTT"), QStringLiteral("EXPIRED"));
    }

    void logonNeedsCreateSession()
    {
        auto db = freshInstance();
        runAs(*db, "SYSTEM", {"CREATE USER newcomer IDENTIFIED BY Start#1"});
        QCOMPARE(errorOf([&] { Security::logon(*db, params("NEWCOMER", "Start#1")); }), 1045);
        try {
            Security::logon(*db, params("NEWCOMER", "Start#1"));
        } catch (const Oracle::OracleError &error) {
            QCOMPARE(error.text(),
                     QStringLiteral("ORA-01045: user NEWCOMER lacks CREATE SESSION privilege;"
                                    " logon denied"));
        }
        runAs(*db, "SYSTEM", {"GRANT CREATE SESSION TO newcomer"});
        QCOMPARE(errorOf([&] { Security::logon(*db, params("NEWCOMER", "Start#1")); }), 0);
        // Through a role that is no default role, the privilege does not count.
        runAs(*db, "SYSTEM",
              {"REVOKE CREATE SESSION FROM newcomer", "GRANT connect TO newcomer",
               "ALTER USER newcomer DEFAULT ROLE NONE"});
        QCOMPARE(errorOf([&] { Security::logon(*db, params("NEWCOMER", "Start#1")); }), 1045);
    }

    // Each statement runs on a fresh instance after the setup statements (run as SYS); the
    // check query then reads the instance file.
    void statements_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");

        const QString sys = QStringLiteral("SYSTEM");
        const QString none;
        auto userRow = [](const QString &user, const QString &columns) {
            return QStringLiteral("SELECT %1 FROM demo_dba_users WHERE username = '%2'")
                .arg(columns, user);
        };
        auto userCount = [](const QString &user) {
            return QStringLiteral("SELECT count(*) FROM demo_dba_users WHERE username = '%1'")
                .arg(user);
        };
        auto rolesOf = [](const QString &user) {
            return QStringLiteral("SELECT granted_role || '=' || default_role || '/'"
                                  " || admin_option FROM demo_dba_role_privs"
                                  " WHERE grantee = '%1' ORDER BY granted_role")
                .arg(user);
        };
        auto sysPrivsOf = [](const QString &user) {
            return QStringLiteral("SELECT privilege || '/' || admin_option FROM"
                                  " demo_dba_sys_privs WHERE grantee = '%1' ORDER BY privilege")
                .arg(user);
        };
        auto tabPrivsOn = [](const QString &owner, const QString &table) {
            return QStringLiteral("SELECT grantee || ':' || privilege || ':' || grantor || ':'"
                                  " || grantable || ':' || type FROM demo_dba_tab_privs"
                                  " WHERE owner = '%1' AND table_name = '%2'"
                                  " AND grantee IN ('OE', 'HR', 'REPORT_USER')"
                                  " ORDER BY grantee, privilege, grantor")
                .arg(owner, table);
        };
        auto limits = [](const QString &profile) {
            return QStringLiteral("SELECT resource_name || '=' || \"limit\" FROM"
                                  " demo_dba_profiles WHERE profile = '%1' ORDER BY rowid")
                .arg(profile);
        };

        // CREATE USER
        QTest::newRow("create user with defaults")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY Secret1" << 0
            << userRow("U1", "account_status || '/' || default_tablespace || '/' ||"
                             " temporary_tablespace || '/' || profile || '/' ||"
                             " initial_rsrc_consumer_group || '/' || authentication_type || '/'"
                             " || coalesce(password, '-') || '/' || (lock_date IS NULL)")
            << "OPEN/USERS/TEMP/DEFAULT/DEFAULT_CONSUMER_GROUP/PASSWORD/-/1";
        QTest::newRow("create user with every clause")
            << QStringList() << sys
            << "CREATE USER \"MixedCase\" IDENTIFIED BY \"p w!\" DEFAULT TABLESPACE example"
               " TEMPORARY TABLESPACE temp QUOTA 10M ON users QUOTA UNLIMITED ON example"
               " PROFILE app_profile PASSWORD EXPIRE ACCOUNT LOCK"
            << 0
            << userRow("MixedCase", "account_status || '/' || default_tablespace || '/' ||"
                                    " profile || '/' || (lock_date IS NOT NULL)")
            << "EXPIRED & LOCKED/EXAMPLE/APP_PROFILE/1";
        QTest::newRow("create user quotas")
            << QStringList() << sys
            << "CREATE USER q1 IDENTIFIED BY x QUOTA 10M ON users QUOTA UNLIMITED ON example" << 0
            << "SELECT tablespace_name || ':' || max_bytes || ':' || max_blocks"
               " FROM demo_dba_ts_quotas WHERE username = 'Q1' ORDER BY tablespace_name"
            << "EXAMPLE:-1:-1,USERS:10485760:1280";
        QTest::newRow("create user identified externally")
            << QStringList() << sys << "create user ops$clerk identified externally" << 0
            << userRow("OPS$CLERK", "password || '/' || authentication_type || '/'"
                                    " || coalesce(expiry_date, '-')")
            << "EXTERNAL/EXTERNAL/-";
        QTest::newRow("create user identified globally")
            << QStringList() << sys << "CREATE USER gu IDENTIFIED GLOBALLY AS 'cn=gu,dc=example'"
            << 0 << userRow("GU", "password || '/' || authentication_type || '/' || external_name")
            << "GLOBAL/GLOBAL/cn=gu,dc=example";
        QTest::newRow("create user without IDENTIFIED")
            << QStringList() << sys << "CREATE USER u1 DEFAULT TABLESPACE users" << 1938
            << userCount("U1") << "0";
        QTest::newRow("create user that exists")
            << QStringList() << sys << "CREATE USER scott IDENTIFIED BY x" << 1920 << none << none;
        QTest::newRow("create user named like a role")
            << QStringList() << sys << "CREATE USER dba IDENTIFIED BY x" << 1920 << none << none;
        QTest::newRow("create user, no such tablespace")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x DEFAULT TABLESPACE nowhere"
            << 959 << userCount("U1") << "0";
        QTest::newRow("create user, temporary tablespace as default")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x DEFAULT TABLESPACE temp"
            << 12910 << userCount("U1") << "0";
        QTest::newRow("create user, permanent tablespace as temporary")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x TEMPORARY TABLESPACE users"
            << 12911 << none << none;
        QTest::newRow("create user, quota on temporary tablespace")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x QUOTA 1M ON temp" << 30041
            << none << none;
        QTest::newRow("create user, no such profile")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x PROFILE nosuch" << 2380
            << none << none;
        QTest::newRow("create user without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "CREATE USER u1 IDENTIFIED BY x" << 1031 << userCount("U1") << "0";
        QTest::newRow("create user without a name")
            << QStringList() << sys << "CREATE USER" << 1935 << none << none;
        QTest::newRow("create user, unknown clause")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x COLOUR blue" << 922 << none
            << none;
        QTest::newRow("create user, default role clause")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x DEFAULT ROLE ALL" << 922
            << none << none;
        QTest::newRow("create user, password starting with a digit")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY 1abc" << 988 << none << none;
        QTest::newRow("create user, trailing semicolon")
            << QStringList() << sys << "CREATE USER u1 IDENTIFIED BY x;" << 911 << none << none;
        QTest::newRow("create user, unterminated quote")
            << QStringList() << sys << "CREATE USER \"u1 IDENTIFIED BY x" << 1740 << none << none;

        // ALTER USER
        QTest::newRow("lock") << QStringList() << sys << "ALTER USER scott ACCOUNT LOCK" << 0
                              << userRow("SCOTT",
                                         "account_status || '/' || (lock_date IS NOT NULL)")
                              << "LOCKED/1";
        QTest::newRow("unlock") << QStringList() << sys << "ALTER USER locked_user ACCOUNT UNLOCK"
                                << 0
                                << userRow("LOCKED_USER",
                                           "account_status || '/' || (lock_date IS NULL)")
                                << "OPEN/1";
        QTest::newRow("unlock ends a timed lock")
            << QStringList() << sys << "ALTER USER timed_user ACCOUNT UNLOCK" << 0
            << "SELECT u.account_status || '/' || p.failed_logins FROM demo_dba_users u"
               " JOIN demo_x_passwords p ON p.name = u.username WHERE u.username = 'TIMED_USER'"
            << "OPEN/0";
        QTest::newRow("expire")
            << QStringList() << sys << "ALTER USER scott PASSWORD EXPIRE" << 0
            << userRow("SCOTT", "account_status || '/' ||"
                                " (abs(expiry_date - julianday('now', 'localtime')) < 0.01)")
            << "EXPIRED/1";
        QTest::newRow("expire a locked account")
            << QStringList() << sys << "ALTER USER locked_user PASSWORD EXPIRE" << 0
            << userRow("LOCKED_USER", "account_status") << "EXPIRED & LOCKED";
        QTest::newRow("unlock keeps the expiry")
            << QStringList{"ALTER USER scott PASSWORD EXPIRE ACCOUNT LOCK"} << sys
            << "ALTER USER scott ACCOUNT UNLOCK" << 0 << userRow("SCOTT", "account_status")
            << "EXPIRED";
        QTest::newRow("lock an account in its grace period")
            << QStringList() << sys << "ALTER USER grace_user ACCOUNT LOCK" << 0
            << userRow("GRACE_USER", "account_status") << "EXPIRED(GRACE) & LOCKED";
        QTest::newRow("new password ends the expiry")
            << QStringList() << sys << "ALTER USER expired_user IDENTIFIED BY Newer#1" << 0
            << userRow("EXPIRED_USER", "account_status || '/' ||"
                                       " round(expiry_date - julianday('now', 'localtime'))")
            << "OPEN/180.0";
        QTest::newRow("new password and expire in one")
            << QStringList() << sys << "ALTER USER scott IDENTIFIED BY Newer#1 PASSWORD EXPIRE"
            << 0 << userRow("SCOTT", "account_status") << "EXPIRED";
        QTest::newRow("profile decides the expiry date")
            << QStringList() << sys << "ALTER USER scott PROFILE app_profile" << 0
            << userRow("SCOTT", "profile || '/' ||"
                                " round(expiry_date - password_change_date, 3)")
            << "APP_PROFILE/90.0";
        QTest::newRow("tablespaces")
            << QStringList() << sys
            << "ALTER USER scott DEFAULT TABLESPACE example TEMPORARY TABLESPACE temp" << 0
            << userRow("SCOTT", "default_tablespace || '/' || temporary_tablespace")
            << "EXAMPLE/TEMP";
        QTest::newRow("undo tablespace as default")
            << QStringList() << sys << "ALTER USER scott DEFAULT TABLESPACE undotbs1" << 30033
            << none << none;
        QTest::newRow("quota in kilobytes")
            << QStringList() << sys << "ALTER USER scott QUOTA 512K ON users" << 0
            << "SELECT max_bytes || ':' || max_blocks FROM demo_dba_ts_quotas"
               " WHERE username = 'SCOTT' AND tablespace_name = 'USERS'"
            << "524288:64";
        QTest::newRow("quota 0 removes an unused quota")
            << QStringList{"ALTER USER scott QUOTA 5M ON users"} << sys
            << "ALTER USER scott QUOTA 0 ON users" << 0
            << "SELECT count(*) FROM demo_dba_ts_quotas WHERE username = 'SCOTT'"
            << "0";
        QTest::newRow("quota 0 keeps a used quota")
            << QStringList() << sys << "ALTER USER hr QUOTA 0 ON app_data" << 0
            << "SELECT max_bytes || ':' || (bytes > 0) FROM demo_dba_ts_quotas"
               " WHERE username = 'HR' AND tablespace_name = 'APP_DATA'"
            << "0:1";
        QTest::newRow("alter user that does not exist")
            << QStringList() << sys << "ALTER USER nobody ACCOUNT LOCK" << 1918 << none << none;
        QTest::newRow("alter user without a clause")
            << QStringList() << sys << "ALTER USER scott" << 922 << none << none;
        QTest::newRow("own password without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "ALTER USER connect_only IDENTIFIED BY Mine#2" << 0
            << userRow("CONNECT_ONLY", "julianday('now', 'localtime') - password_change_date"
                                       " < 0.01")
            << "1";
        QTest::newRow("another user's password without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "ALTER USER scott IDENTIFIED BY Mine#2" << 1031 << none << none;
        QTest::newRow("own lock without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "ALTER USER connect_only ACCOUNT LOCK" << 1031
            << userRow("CONNECT_ONLY", "account_status") << "OPEN";
        QTest::newRow("replace with a wrong old password")
            << QStringList() << "CONNECT_ONLY"
            << "ALTER USER connect_only IDENTIFIED BY Mine#2 REPLACE wrong" << 28008 << none
            << none;
        QTest::newRow("replace with the old password")
            << QStringList() << "CONNECT_ONLY"
            << "ALTER USER connect_only IDENTIFIED BY Mine#2 REPLACE connect" << 0 << none << none;
        QTest::newRow("verify function wants the old password")
            << QStringList() << "APP_USER"
            << "ALTER USER app_user IDENTIFIED BY Mine#2" << 28221 << none << none;
        QTest::newRow("verify function with the old password")
            << QStringList() << "APP_USER"
            << "ALTER USER app_user IDENTIFIED BY Mine#2 REPLACE app_user" << 0 << none << none;
        QTest::newRow("password reuse refused by the profile")
            << QStringList() << sys << "ALTER USER app_user IDENTIFIED BY app_user" << 28007
            << none << none;
        QTest::newRow("password reuse when the profile allows it")
            << QStringList() << sys << "ALTER USER scott IDENTIFIED BY tiger" << 0 << none << none;
        QTest::newRow("default role none")
            << QStringList() << sys << "ALTER USER scott DEFAULT ROLE NONE" << 0
            << rolesOf("SCOTT") << "CONNECT=NO/NO,RESOURCE=NO/NO";
        QTest::newRow("default role list")
            << QStringList() << sys << "ALTER USER scott DEFAULT ROLE connect" << 0
            << rolesOf("SCOTT") << "CONNECT=YES/NO,RESOURCE=NO/NO";
        QTest::newRow("default role all except")
            << QStringList() << sys << "ALTER USER scott DEFAULT ROLE ALL EXCEPT resource" << 0
            << rolesOf("SCOTT") << "CONNECT=YES/NO,RESOURCE=NO/NO";
        QTest::newRow("default role all") << QStringList{"ALTER USER scott DEFAULT ROLE NONE"}
                                          << sys << "ALTER USER scott DEFAULT ROLE ALL" << 0
                                          << rolesOf("SCOTT") << "CONNECT=YES/NO,RESOURCE=YES/NO";
        QTest::newRow("default role not granted")
            << QStringList() << sys << "ALTER USER scott DEFAULT ROLE dba" << 1955 << none << none;
        QTest::newRow("default role that does not exist")
            << QStringList() << sys << "ALTER USER scott DEFAULT ROLE nosuch" << 1919 << none
            << none;
        QTest::newRow("role granted after DEFAULT ROLE NONE is no default role")
            << QStringList{"ALTER USER scott DEFAULT ROLE NONE"} << sys << "GRANT dba TO scott"
            << 0 << rolesOf("SCOTT") << "CONNECT=NO/NO,DBA=NO/NO,RESOURCE=NO/NO";
        QTest::newRow("role granted after DEFAULT ROLE ALL EXCEPT is a default role")
            << QStringList{"ALTER USER scott DEFAULT ROLE ALL EXCEPT resource"} << sys
            << "GRANT dba TO scott" << 0 << rolesOf("SCOTT")
            << "CONNECT=YES/NO,DBA=YES/NO,RESOURCE=NO/NO";
        QTest::newRow("proxy connect")
            << QStringList() << sys << "ALTER USER scott GRANT CONNECT THROUGH hr" << 0 << none
            << none;
        QTest::newRow("proxy connect through nobody")
            << QStringList() << sys << "ALTER USER scott GRANT CONNECT THROUGH nobody" << 1918
            << none << none;

        // DROP USER
        QTest::newRow("drop user")
            << QStringList() << sys << "DROP USER connect_only" << 0
            << "SELECT (SELECT count(*) FROM demo_dba_users WHERE username = 'CONNECT_ONLY')"
               " + (SELECT count(*) FROM demo_dba_role_privs WHERE grantee = 'CONNECT_ONLY')"
               " + (SELECT count(*) FROM demo_x_passwords WHERE name = 'CONNECT_ONLY')"
            << "0";
        QTest::newRow("drop user owning objects")
            << QStringList() << sys << "DROP USER xdb" << 1922 << userCount("XDB") << "1";
        QTest::newRow("drop user cascade")
            << QStringList() << sys << "DROP USER xdb CASCADE" << 0
            << "SELECT (SELECT count(*) FROM demo_dba_objects WHERE owner = 'XDB')"
               " + (SELECT count(*) FROM demo_dba_segments WHERE owner = 'XDB')"
               " + (SELECT count(*) FROM demo_dba_ts_quotas WHERE username = 'XDB')"
            << "0";
        QTest::newRow("drop a connected user")
            << QStringList() << sys << "DROP USER hr CASCADE" << 1940 << userCount("HR") << "1";
        QTest::newRow("drop SYS") << QStringList() << sys << "DROP USER sys" << 28014 << none
                                  << none;
        QTest::newRow("drop user that does not exist")
            << QStringList() << sys << "DROP USER nobody" << 1918 << none << none;
        QTest::newRow("drop user without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "DROP USER oe" << 1031 << userCount("OE") << "1";

        // Roles
        const QString roleRow =
            QStringLiteral("SELECT password_required || '/' || authentication_type || '/' ||"
                           " (SELECT count(*) FROM demo_x_passwords WHERE name = role)"
                           " FROM demo_dba_roles WHERE role = '%1'");
        QTest::newRow("create role")
            << QStringList() << sys << "CREATE ROLE r1" << 0
            << roleRow.arg("R1") + "; SELECT admin_option || default_role"
                                   " FROM demo_dba_role_privs WHERE grantee = 'SYSTEM'"
                                   " AND granted_role = 'R1'"
            << "NO/NONE/0,YESYES";
        QTest::newRow("create role identified by")
            << QStringList() << sys << "CREATE ROLE r1 IDENTIFIED BY Pass#1" << 0
            << roleRow.arg("R1") << "YES/PASSWORD/1";
        QTest::newRow("create role identified externally")
            << QStringList() << sys << "CREATE ROLE r1 IDENTIFIED EXTERNALLY" << 0
            << roleRow.arg("R1") << "EXTERNAL/EXTERNAL/0";
        QTest::newRow("create role identified globally")
            << QStringList() << sys << "CREATE ROLE r1 IDENTIFIED GLOBALLY" << 0
            << roleRow.arg("R1") << "GLOBAL/GLOBAL/0";
        QTest::newRow("create role identified using a package")
            << QStringList() << sys << "CREATE ROLE r1 IDENTIFIED USING scott.sales_api" << 0
            << roleRow.arg("R1") << "YES/APPLICATION/0";
        QTest::newRow("create role named like a user")
            << QStringList() << sys << "CREATE ROLE scott" << 1921 << none << none;
        QTest::newRow("create role that exists")
            << QStringList() << sys << "CREATE ROLE dba" << 1921 << none << none;
        QTest::newRow("create role PUBLIC")
            << QStringList() << sys << "CREATE ROLE public" << 1921 << none << none;
        QTest::newRow("create role without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "CREATE ROLE r1" << 1031 << none << none;
        QTest::newRow("alter role to a password")
            << QStringList() << sys << "ALTER ROLE app_read IDENTIFIED BY Pass#1" << 0
            << roleRow.arg("APP_READ") << "YES/PASSWORD/1";
        QTest::newRow("alter role to no password")
            << QStringList() << sys << "ALTER ROLE secure_role NOT IDENTIFIED" << 0
            << roleRow.arg("SECURE_ROLE") << "NO/NONE/0";
        QTest::newRow("alter role that does not exist")
            << QStringList() << sys << "ALTER ROLE nosuch NOT IDENTIFIED" << 1919 << none << none;
        QTest::newRow("alter role with the admin option only")
            << QStringList{"CREATE USER ra IDENTIFIED BY x", "GRANT create session TO ra",
                           "GRANT app_read TO ra WITH ADMIN OPTION"}
            << "RA"
            << "ALTER ROLE app_read IDENTIFIED BY Pass#1" << 0 << roleRow.arg("APP_READ")
            << "YES/PASSWORD/1";
        QTest::newRow("alter role without admin option or privilege")
            << QStringList() << "CONNECT_ONLY"
            << "ALTER ROLE app_read IDENTIFIED BY Pass#1" << 1031 << none << none;
        QTest::newRow("drop role")
            << QStringList() << sys << "DROP ROLE app_write" << 0
            << "SELECT (SELECT count(*) FROM demo_dba_roles WHERE role = 'APP_WRITE')"
               " + (SELECT count(*) FROM demo_dba_role_privs WHERE 'APP_WRITE'"
               "    IN (grantee, granted_role))"
               " + (SELECT count(*) FROM demo_dba_tab_privs WHERE grantee = 'APP_WRITE')"
            << "0";
        QTest::newRow("drop role that does not exist")
            << QStringList() << sys << "DROP ROLE nosuch" << 1919 << none << none;

        // Profiles
        QTest::newRow("create profile")
            << QStringList() << sys
            << "CREATE PROFILE p1 LIMIT SESSIONS_PER_USER 2 PASSWORD_LIFE_TIME 1/24"
               " PRIVATE_SGA 16K FAILED_LOGIN_ATTEMPTS UNLIMITED PASSWORD_GRACE_TIME 0"
               " PASSWORD_VERIFY_FUNCTION verify_function_11g CPU_PER_CALL DEFAULT"
            << 0 << limits("P1")
            << "COMPOSITE_LIMIT=DEFAULT,SESSIONS_PER_USER=2,CPU_PER_SESSION=DEFAULT,"
               "CPU_PER_CALL=DEFAULT,LOGICAL_READS_PER_SESSION=DEFAULT,"
               "LOGICAL_READS_PER_CALL=DEFAULT,IDLE_TIME=DEFAULT,CONNECT_TIME=DEFAULT,"
               "PRIVATE_SGA=16384,FAILED_LOGIN_ATTEMPTS=UNLIMITED,PASSWORD_LIFE_TIME=.0417,"
               "PASSWORD_REUSE_TIME=DEFAULT,PASSWORD_REUSE_MAX=DEFAULT,"
               "PASSWORD_VERIFY_FUNCTION=VERIFY_FUNCTION_11G,PASSWORD_LOCK_TIME=DEFAULT,"
               "PASSWORD_GRACE_TIME=0";
        QTest::newRow("create profile that exists")
            << QStringList() << sys << "CREATE PROFILE app_profile LIMIT idle_time 5" << 2379
            << none << none;
        QTest::newRow("create profile without the privilege")
            << QStringList() << "CONNECT_ONLY"
            << "CREATE PROFILE p1 LIMIT idle_time 5" << 1031 << none << none;
        QTest::newRow("create profile without LIMIT")
            << QStringList() << sys << "CREATE PROFILE p1 idle_time 5" << 922 << none << none;
        QTest::newRow("alter profile")
            << QStringList() << sys
            << "ALTER PROFILE app_profile LIMIT password_life_time unlimited idle_time default"
            << 0
            << "SELECT \"limit\" FROM demo_dba_profiles WHERE profile = 'APP_PROFILE' AND"
               " resource_name IN ('IDLE_TIME', 'PASSWORD_LIFE_TIME') ORDER BY resource_name;"
               " SELECT coalesce(expiry_date, 'none') FROM demo_dba_users"
               " WHERE username = 'APP_USER'"
            << "DEFAULT,UNLIMITED,none";
        QTest::newRow("alter the DEFAULT profile to DEFAULT")
            << QStringList() << sys << "ALTER PROFILE default LIMIT idle_time default" << 2377
            << none << none;
        QTest::newRow("alter profile that does not exist")
            << QStringList() << sys << "ALTER PROFILE nosuch LIMIT idle_time 5" << 2380 << none
            << none;
        QTest::newRow("unknown resource")
            << QStringList() << sys << "ALTER PROFILE app_profile LIMIT coffee_breaks 3" << 2376
            << none << none;
        QTest::newRow("resource named twice")
            << QStringList() << sys << "ALTER PROFILE app_profile LIMIT idle_time 3 idle_time 4"
            << 2376 << none << none;
        QTest::newRow("zero limit")
            << QStringList() << sys << "ALTER PROFILE app_profile LIMIT sessions_per_user 0"
            << 2377 << none << none;
        QTest::newRow("negative limit")
            << QStringList() << sys << "ALTER PROFILE app_profile LIMIT password_life_time -1"
            << 2377 << none << none;
        QTest::newRow("verify function that does not exist")
            << QStringList() << sys
            << "ALTER PROFILE app_profile LIMIT password_verify_function no_such_check" << 7443
            << none << none;
        QTest::newRow("drop profile with users")
            << QStringList() << sys << "DROP PROFILE app_profile" << 2382
            << "SELECT count(*) FROM demo_dba_profiles WHERE profile = 'APP_PROFILE'"
            << "16";
        QTest::newRow("drop profile cascade")
            << QStringList() << sys << "DROP PROFILE app_profile CASCADE" << 0
            << "SELECT DISTINCT profile FROM demo_dba_users"
               " WHERE username IN ('APP_USER', 'BATCH_USER')"
               "; SELECT count(*) FROM demo_dba_profiles WHERE profile = 'APP_PROFILE'"
            << "DEFAULT,0";
        QTest::newRow("drop unused profile")
            << QStringList{"CREATE PROFILE p1 LIMIT idle_time 5"} << sys << "DROP PROFILE p1" << 0
            << "SELECT count(*) FROM demo_dba_profiles WHERE profile = 'P1'"
            << "0";
        QTest::newRow("drop the DEFAULT profile")
            << QStringList() << sys << "DROP PROFILE default CASCADE" << 2381 << none << none;

        // GRANT and REVOKE of system privileges and roles
        QTest::newRow("grant a privilege")
            << QStringList() << sys << "GRANT create table TO connect_only" << 0
            << sysPrivsOf("CONNECT_ONLY") << "CREATE TABLE/NO";
        QTest::newRow("grant privileges with admin option")
            << QStringList() << sys
            << "GRANT create table, create view TO connect_only WITH ADMIN OPTION" << 0
            << sysPrivsOf("CONNECT_ONLY") << "CREATE TABLE/YES,CREATE VIEW/YES";
        QTest::newRow("grant again with admin option")
            << QStringList{"GRANT create table TO connect_only"} << sys
            << "GRANT create table TO connect_only WITH ADMIN OPTION" << 0
            << sysPrivsOf("CONNECT_ONLY") << "CREATE TABLE/YES";
        QTest::newRow("grant roles and privileges to several grantees")
            << QStringList() << sys << "GRANT app_read, alter session TO connect_only, app_admin"
            << 0
            << "SELECT grantee || ':' || granted_role FROM demo_dba_role_privs"
               " WHERE granted_role = 'APP_READ' AND grantee IN ('CONNECT_ONLY', 'APP_ADMIN')"
               " ORDER BY 1; SELECT grantee || ':' || privilege FROM demo_dba_sys_privs"
               " WHERE privilege = 'ALTER SESSION' AND grantee IN ('CONNECT_ONLY', 'APP_ADMIN')"
               " ORDER BY 1"
            << "APP_ADMIN:APP_READ,CONNECT_ONLY:APP_READ,APP_ADMIN:ALTER SESSION,"
               "CONNECT_ONLY:ALTER SESSION";
        QTest::newRow("grant to PUBLIC")
            << QStringList() << sys << "GRANT create synonym TO public" << 0
            << sysPrivsOf("PUBLIC") << "CREATE SYNONYM/NO";
        QTest::newRow("grant a role that does not exist")
            << QStringList() << sys << "GRANT nosuch TO scott" << 1919 << none << none;
        QTest::newRow("grant a privilege that does not exist")
            << QStringList() << sys << "GRANT create nothing TO scott" << 990 << none << none;
        QTest::newRow("grant to nobody")
            << QStringList() << sys << "GRANT connect TO nobody" << 1917 << none << none;
        QTest::newRow("grant without a grantee")
            << QStringList() << sys << "GRANT connect TO" << 987 << none << none;
        QTest::newRow("grant UNLIMITED TABLESPACE to a role")
            << QStringList() << sys << "GRANT unlimited tablespace TO app_read" << 1931 << none
            << none;
        QTest::newRow("grant a role in a circle")
            << QStringList() << sys << "GRANT app_admin TO app_read" << 1934 << none << none;
        QTest::newRow("grant a role to itself")
            << QStringList() << sys << "GRANT app_read TO app_read" << 1934 << none << none;
        QTest::newRow("grant a global role")
            << QStringList() << sys << "GRANT global_aq_user_role TO scott" << 28021 << none
            << none;
        QTest::newRow("grant a role without its admin option")
            << QStringList() << "CONNECT_ONLY"
            << "GRANT connect TO oe" << 1932 << none << none;
        QTest::newRow("grant a privilege without its admin option")
            << QStringList() << "CONNECT_ONLY"
            << "GRANT create session TO oe" << 1031 << none << none;
        QTest::newRow("grant a privilege held with admin option")
            << QStringList{"GRANT create view TO connect_only WITH ADMIN OPTION"} << "CONNECT_ONLY"
            << "GRANT create view TO oe" << 0 << sysPrivsOf("OE")
            << "CREATE VIEW/NO,UNLIMITED TABLESPACE/NO";
        QTest::newRow("grant DBA brings UNLIMITED TABLESPACE")
            << QStringList() << sys << "GRANT dba TO connect_only" << 0
            << sysPrivsOf("CONNECT_ONLY") << "UNLIMITED TABLESPACE/NO";
        QTest::newRow("revoke DBA takes UNLIMITED TABLESPACE")
            << QStringList{"GRANT dba TO connect_only"} << sys << "REVOKE dba FROM connect_only"
            << 0 << sysPrivsOf("CONNECT_ONLY") << "";
        QTest::newRow("grant SYSDBA")
            << QStringList() << "SYS"
            << "GRANT sysdba TO scott" << 0
            << "SELECT sysdba || sysoper FROM demo_x_pwfile_users WHERE username = 'SCOTT'"
            << "TRUEFALSE";
        QTest::newRow("grant SYSDBA as SYSTEM")
            << QStringList() << sys << "GRANT sysdba TO scott" << 1031 << none << none;
        QTest::newRow("grant SYSOPER to a role") << QStringList() << "SYS"
                                                 << "GRANT sysoper TO dba" << 1931 << none << none;
        QTest::newRow("revoke SYSDBA")
            << QStringList() << "SYS"
            << "REVOKE sysdba FROM admin_dba" << 0
            << "SELECT count(*) FROM demo_x_pwfile_users WHERE username = 'ADMIN_DBA'"
            << "0";
        QTest::newRow("grant with IDENTIFIED BY creates the user")
            << QStringList() << sys << "GRANT connect TO newbie IDENTIFIED BY Start#1" << 0
            << userRow("NEWBIE", "account_status") + ";" + rolesOf("NEWBIE")
            << "OPEN,CONNECT=YES/NO";
        QTest::newRow("grant all privileges")
            << QStringList() << sys << "GRANT ALL PRIVILEGES TO connect_only" << 0
            << "SELECT (SELECT count(*) FROM demo_dba_sys_privs WHERE grantee = 'CONNECT_ONLY')"
               " = (SELECT count(*) - 2 FROM demo_system_privilege_map)"
            << "1";
        QTest::newRow("revoke a privilege")
            << QStringList() << sys << "REVOKE create session, create view FROM hr" << 0
            << "SELECT count(*) FROM demo_dba_sys_privs WHERE grantee = 'HR'"
               " AND privilege IN ('CREATE SESSION', 'CREATE VIEW')"
            << "0";
        QTest::newRow("revoke a privilege not granted")
            << QStringList() << sys << "REVOKE create table FROM connect_only" << 1952 << none
            << none;
        QTest::newRow("revoke a role") << QStringList() << sys << "REVOKE connect FROM scott" << 0
                                       << rolesOf("SCOTT") << "RESOURCE=YES/NO";
        QTest::newRow("revoke a role not granted")
            << QStringList() << sys << "REVOKE dba FROM scott" << 1951 << none << none;
        QTest::newRow("revoke from nobody")
            << QStringList() << sys << "REVOKE connect FROM nobody" << 1917 << none << none;

        // Object privileges
        QTest::newRow("grant on another schema's table")
            << QStringList() << sys << "GRANT select ON scott.emp TO oe" << 0
            << tabPrivsOn("SCOTT", "EMP")
            << "HR:SELECT:SCOTT:YES:TABLE,OE:SELECT:SCOTT:NO:TABLE,"
               "REPORT_USER:SELECT:HR:NO:TABLE";
        QTest::newRow("owner grants with grant option")
            << QStringList() << "SCOTT"
            << "GRANT select, insert ON dept TO oe WITH GRANT OPTION" << 0
            << tabPrivsOn("SCOTT", "DEPT")
            << "HR:REFERENCES:SCOTT:NO:TABLE,HR:SELECT:SCOTT:YES:TABLE,"
               "OE:INSERT:SCOTT:YES:TABLE,OE:SELECT:SCOTT:YES:TABLE";
        QTest::newRow("column privileges")
            << QStringList() << "SCOTT"
            << "GRANT update (sal, comm), insert (ename) ON emp TO oe" << 0
            << "SELECT privilege || ':' || column_name FROM demo_dba_col_privs"
               " WHERE grantee = 'OE' ORDER BY privilege, column_name"
            << "INSERT:ENAME,UPDATE:COMM,UPDATE:SAL";
        QTest::newRow("column list on SELECT")
            << QStringList() << "SCOTT"
            << "GRANT select (sal) ON emp TO oe" << 969 << none << none;
        QTest::newRow("column that does not exist")
            << QStringList() << "SCOTT"
            << "GRANT update (salary) ON emp TO oe" << 904 << none << none;
        QTest::newRow("EXECUTE on a table")
            << QStringList() << "SCOTT"
            << "GRANT execute ON emp TO oe" << 2224 << none << none;
        QTest::newRow("ALTER on a view")
            << QStringList() << "SCOTT"
            << "GRANT alter ON emp_dept_v TO oe" << 2204 << none << none;
        QTest::newRow("UPDATE on a sequence")
            << QStringList() << "SCOTT"
            << "GRANT update ON sales_seq TO oe" << 2205 << none << none;
        QTest::newRow("SELECT on a procedure")
            << QStringList() << "SCOTT"
            << "GRANT select ON raise_salary TO oe" << 2225 << none << none;
        QTest::newRow("unknown object privilege")
            << QStringList() << "SCOTT"
            << "GRANT peek ON emp TO oe" << 990 << none << none;
        QTest::newRow("grant on an object that does not exist")
            << QStringList() << "SCOTT"
            << "GRANT select ON nosuch TO oe" << 942 << none << none;
        QTest::newRow("grant on an object out of sight")
            << QStringList() << "CONNECT_ONLY"
            << "GRANT select ON scott.emp TO oe" << 942 << none << none;
        QTest::newRow("grant on an object seen without grant option")
            << QStringList() << "REPORT_USER"
            << "GRANT select ON scott.emp TO oe" << 1031 << none << none;
        QTest::newRow("grant with the grant option")
            << QStringList() << "HR"
            << "GRANT select ON scott.dept TO oe" << 0
            << "SELECT grantor FROM demo_dba_tab_privs WHERE grantee = 'OE'"
               " AND table_name = 'DEPT'"
            << "HR";
        QTest::newRow("grant to oneself")
            << QStringList() << "SCOTT"
            << "GRANT select ON emp TO scott" << 1749 << none << none;
        QTest::newRow("grant option to a role")
            << QStringList() << "SCOTT"
            << "GRANT select ON emp TO app_read WITH GRANT OPTION" << 1926 << none << none;
        QTest::newRow("grant all on a sequence")
            << QStringList() << "SCOTT"
            << "GRANT ALL ON sales_seq TO oe" << 0
            << "SELECT privilege FROM demo_dba_tab_privs WHERE grantee = 'OE' ORDER BY 1"
            << "ALTER,SELECT";
        QTest::newRow("grant through a public synonym")
            << QStringList() << sys << "GRANT select ON dba_users TO oe" << 0
            << "SELECT owner || '.' || table_name || ':' || grantor || ':' || type"
               " FROM demo_dba_tab_privs WHERE grantee = 'OE'"
            << "SYS.DBA_USERS:SYS:VIEW";
        QTest::newRow("grant on a V$ name as SYS")
            << QStringList() << "SYS"
            << "GRANT select ON v$session TO oe" << 2030 << none << none;
        QTest::newRow("grant on a V$ name through its synonym")
            << QStringList() << sys << "GRANT select ON v$session TO oe" << 0
            << "SELECT owner || '.' || table_name FROM demo_dba_tab_privs WHERE grantee = 'OE'"
            << "SYS.V_$SESSION";
        QTest::newRow("grant on a directory")
            << QStringList() << sys << "GRANT read, write ON DIRECTORY data_pump_dir TO oe" << 0
            << "SELECT privilege || ':' || type FROM demo_dba_tab_privs WHERE grantee = 'OE'"
               " ORDER BY 1"
            << "READ:DIRECTORY,WRITE:DIRECTORY";
        QTest::newRow("SELECT on a directory")
            << QStringList() << sys << "GRANT select ON DIRECTORY data_pump_dir TO oe" << 22928
            << none << none;
        QTest::newRow("revoke cascades to grants made with the grant option")
            << QStringList() << "SCOTT"
            << "REVOKE select ON emp FROM hr" << 0 << tabPrivsOn("SCOTT", "EMP") << "";
        QTest::newRow("revoke what was not granted")
            << QStringList() << "SCOTT"
            << "REVOKE select ON emp FROM oe" << 1927 << none << none;
        QTest::newRow("revoke from columns")
            << QStringList() << "SCOTT"
            << "REVOKE update (sal) ON emp FROM hr" << 1750 << none << none;
        QTest::newRow("revoke UPDATE takes the column grants")
            << QStringList() << "SCOTT"
            << "REVOKE update ON emp FROM hr" << 0
            << "SELECT count(*) FROM demo_dba_col_privs WHERE grantee = 'HR'"
               " AND table_name = 'EMP'"
            << "0";
        QTest::newRow("revoke a grant someone else made")
            << QStringList() << "HR"
            << "REVOKE select ON scott.emp FROM app_read" << 1927 << none << none;
        QTest::newRow("revoke all")
            << QStringList() << "SCOTT"
            << "REVOKE ALL ON sales FROM app_write" << 0
            << "SELECT count(*) FROM demo_dba_tab_privs WHERE grantee = 'APP_WRITE'"
               " AND table_name = 'SALES'"
            << "0";
        QTest::newRow("grant marks the object's last DDL")
            << QStringList() << "SCOTT"
            << "GRANT select ON bonus TO oe" << 0
            << "SELECT julianday('now', 'localtime') - last_ddl_time < 0.01 FROM demo_dba_objects"
               " WHERE owner = 'SCOTT' AND object_name = 'BONUS'"
            << "1";
    }
    void statements()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, user);
        QFETCH(QString, sql);
        QFETCH(int, error);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto db = freshInstance();
        if (!setup.isEmpty()) {
            auto sys = sessionOf(QStringLiteral("SYS"));
            for (const QString &statement : setup)
                sys->execute(statement);
        }
        auto session = sessionOf(user);
        int code = 0;
        QString text;
        try {
            session->execute(sql);
        } catch (const Oracle::OracleError &e) {
            code = e.code();
            text = e.text();
        }
        QVERIFY2(code == error, qPrintable(text));
        if (!check.isEmpty())
            QCOMPARE(answer(*db, check), expected);
    }

    // What the error texts look like, with the names they carry.
    void errorTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::newRow("1918") << "ALTER USER nobody ACCOUNT LOCK"
                              << "ORA-01918: user 'NOBODY' does not exist";
        QTest::newRow("1919") << "DROP ROLE nosuch"
                              << "ORA-01919: role 'NOSUCH' does not exist";
        QTest::newRow("1920") << "CREATE USER scott IDENTIFIED BY x"
                              << "ORA-01920: user name 'SCOTT' conflicts with another user or"
                                 " role name";
        QTest::newRow("1922") << "DROP USER xdb"
                              << "ORA-01922: CASCADE must be specified to drop 'XDB'";
        QTest::newRow("959") << "ALTER USER scott QUOTA 1M ON nowhere"
                             << "ORA-00959: tablespace 'NOWHERE' does not exist";
        QTest::newRow("2380") << "ALTER USER scott PROFILE nosuch"
                              << "ORA-02380: profile NOSUCH does not exist";
        QTest::newRow("2382") << "DROP PROFILE app_profile"
                              << "ORA-02382: profile APP_PROFILE has users assigned, cannot drop"
                                 " without CASCADE";
        QTest::newRow("1951") << "REVOKE dba FROM scott"
                              << "ORA-01951: ROLE 'DBA' not granted to 'SCOTT'";
        QTest::newRow("1952") << "REVOKE create table FROM oe"
                              << "ORA-01952: system privileges not granted to 'OE'";
        QTest::newRow("942") << "GRANT select ON scott.nothing TO oe"
                             << "ORA-00942: table or view does not exist";
    }
    void errorTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        auto db = freshInstance();
        try {
            Security::execute(*db, QStringLiteral("SYSTEM"), sql);
            QFAIL("the statement succeeded");
        } catch (const Oracle::OracleError &error) {
            QCOMPARE(error.text(), text);
        }
    }

    void otherStatementsAreNotOurs_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("query") << "SELECT * FROM dba_users";
        QTest::newRow("table") << "CREATE TABLE t (x NUMBER)";
        QTest::newRow("system") << "ALTER SYSTEM SET open_cursors = 300";
        QTest::newRow("session") << "ALTER SESSION SET nls_date_format = 'dd.mm.yyyy'";
        QTest::newRow("tablespace") << "DROP TABLESPACE users";
        QTest::newRow("block") << "BEGIN dbms_output.put_line('x'); END;";
        QTest::newRow("empty") << "";
    }
    void otherStatementsAreNotOurs()
    {
        QFETCH(QString, sql);
        auto db = freshInstance();
        QVERIFY(!Security::execute(*db, QStringLiteral("SYS"), sql));
    }

    void failedStatementChangesNothing()
    {
        auto db = freshInstance();
        const QString before = answer(*db, "SELECT count(*) FROM demo_dba_sys_privs");
        // The first grantee takes the privilege before the second one fails.
        QCOMPARE(errorOf([&] {
                     Security::execute(*db, "SYSTEM",
                                       "GRANT create view TO oe, app_read, sh,"
                                       " nobody");
                 }),
                 1917);
        QCOMPARE(answer(*db, "SELECT count(*) FROM demo_dba_sys_privs"), before);
        QCOMPARE(errorOf([&] {
                     Security::execute(*db, "SYSTEM",
                                       "GRANT unlimited tablespace TO oe, app_read");
                 }),
                 1931);
        QCOMPARE(answer(*db, "SELECT count(*) FROM demo_dba_sys_privs"), before);
    }

    void privilegesThroughNestedRoles()
    {
        auto db = freshInstance();
        runAs(*db, "SYS",
              {"CREATE ROLE r1", "CREATE ROLE r2", "CREATE ROLE r3", "GRANT create table TO r3",
               "GRANT r3 TO r2", "GRANT r2 TO r1", "CREATE USER nested IDENTIFIED BY x",
               "GRANT r1 TO nested"});
        auto has = [&](const QString &user, const QString &privilege) {
            return Security::hasSystemPrivilege(*db, user, privilege);
        };
        QVERIFY(has("NESTED", "CREATE TABLE"));
        QVERIFY(has("NESTED", " create   table "));
        QVERIFY(!has("NESTED", "CREATE VIEW"));
        QVERIFY(has("SYS", "CREATE VIEW"));

        runAs(*db, "SYS", {"REVOKE r3 FROM r2"});
        QVERIFY(!has("NESTED", "CREATE TABLE"));

        runAs(*db, "SYS", {"GRANT r3 TO public"});
        QVERIFY(has("NESTED", "CREATE TABLE"));
        QVERIFY(has("SCOTT", "CREATE TABLE"));

        runAs(*db, "SYS",
              {"REVOKE r3 FROM public", "GRANT r3 TO r2", "ALTER USER nested DEFAULT ROLE NONE"});
        QVERIFY(!has("NESTED", "CREATE TABLE"));
        runAs(*db, "SYS", {"ALTER USER nested DEFAULT ROLE r1"});
        QVERIFY(has("NESTED", "CREATE TABLE"));

        runAs(*db, "SYS", {"DROP ROLE r2"});
        QVERIFY(!has("NESTED", "CREATE TABLE"));
    }

    void adminOptionThroughARole()
    {
        auto db = freshInstance();
        runAs(*db, "SYS",
              {"CREATE ROLE granters", "GRANT create view TO granters WITH ADMIN OPTION",
               "GRANT app_read TO granters WITH ADMIN OPTION", "GRANT granters TO connect_only"});
        runAs(*db, "CONNECT_ONLY", {"GRANT create view TO oe", "GRANT app_read TO oe"});
        QCOMPARE(answer(*db, "SELECT count(*) FROM demo_dba_role_privs WHERE grantee = 'OE'"
                             " AND granted_role = 'APP_READ'"),
                 QStringLiteral("1"));
    }

    void objectPrivileges_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("privilege");
        QTest::addColumn<bool>("granted");
        QTest::newRow("owner") << "SCOTT"
                               << "SCOTT"
                               << "EMP"
                               << "DELETE" << true;
        QTest::newRow("direct grant") << "REPORT_USER"
                                      << "SCOTT"
                                      << "EMP"
                                      << "SELECT" << true;
        QTest::newRow("not granted") << "REPORT_USER"
                                     << "SCOTT"
                                     << "EMP"
                                     << "DELETE" << false;
        QTest::newRow("through nested roles") << "APP_USER"
                                              << "SCOTT"
                                              << "SALES"
                                              << "SELECT" << true;
        QTest::newRow("through a non-default role") << "BATCH_USER"
                                                    << "SCOTT"
                                                    << "SALES_STAGE"
                                                    << "INSERT" << false;
        QTest::newRow("column grant") << "APP_USER"
                                      << "SCOTT"
                                      << "EMP"
                                      << "INSERT" << true;
        QTest::newRow("PUBLIC") << "CONNECT_ONLY"
                                << "SYS"
                                << "DUAL"
                                << "SELECT" << true;
        QTest::newRow("dictionary through SELECT_CATALOG_ROLE") << "MONITOR_USER"
                                                                << "SYS"
                                                                << "DBA_USERS"
                                                                << "SELECT" << true;
        QTest::newRow("dictionary out of reach") << "CONNECT_ONLY"
                                                 << "SYS"
                                                 << "DBA_USERS"
                                                 << "SELECT" << false;
        QTest::newRow("dictionary through SELECT ANY DICTIONARY") << "DBSNMP"
                                                                  << "SYS"
                                                                  << "V_$SESSION"
                                                                  << "SELECT" << true;
        QTest::newRow("SELECT ANY TABLE") << "SYSTEM"
                                          << "HR"
                                          << "EMPLOYEES"
                                          << "SELECT" << true;
        QTest::newRow("SELECT ANY TABLE stops at the dictionary") << "HR"
                                                                  << "SYS"
                                                                  << "AUD$"
                                                                  << "SELECT" << false;
        QTest::newRow("EXECUTE ANY PROCEDURE") << "OUTLN"
                                               << "SCOTT"
                                               << "SALES_API"
                                               << "EXECUTE" << true;
    }
    void objectPrivileges()
    {
        QFETCH(QString, user);
        QFETCH(QString, owner);
        QFETCH(QString, object);
        QFETCH(QString, privilege);
        QFETCH(bool, granted);
        auto db = freshInstance();
        QCOMPARE(Security::hasObjectPrivilege(*db, user, owner, object, privilege), granted);
    }

    // Behaviour that depends on the release the instance reports.
    void releases_data()
    {
        QTest::addColumn<QString>("release");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QString unlimited =
            QStringLiteral("SELECT count(*) FROM demo_dba_sys_privs WHERE grantee = 'CONNECT_ONLY'"
                           " AND privilege = 'UNLIMITED TABLESPACE'");
        QTest::newRow("RESOURCE brings UNLIMITED TABLESPACE in 11g")
            << "11.2.0.4.0"
            << "GRANT resource TO connect_only" << 0 << unlimited << "1";
        QTest::newRow("RESOURCE brings nothing more from 12c")
            << "19.0.0.0.0"
            << "GRANT resource TO connect_only" << 0 << unlimited << "0";
        QTest::newRow("dropping SYS in 11g") << "11.2.0.4.0"
                                             << "DROP USER sys" << 1031 << QString() << QString();
        QTest::newRow("names up to 30 characters in 11g")
            << "11.2.0.4.0"
            << "CREATE USER a234567890123456789012345678901 IDENTIFIED BY x" << 972 << QString()
            << QString();
        QTest::newRow("names up to 128 characters from 12.2")
            << "19.0.0.0.0"
            << "CREATE USER a234567890123456789012345678901 IDENTIFIED BY x" << 0 << QString()
            << QString();
        QTest::newRow("editions from 11.2")
            << "11.2.0.4.0"
            << "ALTER USER scott ENABLE EDITIONS" << 0
            << "SELECT editions_enabled FROM demo_dba_users WHERE username = 'SCOTT'"
            << "Y";
        QTest::newRow("no editions before 11.2")
            << "10.2.0.4.0"
            << "ALTER USER scott ENABLE EDITIONS" << 922 << QString() << QString();
        QTest::newRow("password versions in 11g")
            << "11.2.0.4.0"
            << "ALTER USER scott IDENTIFIED BY Lion#1" << 0
            << "SELECT password_versions FROM demo_dba_users WHERE username = 'SCOTT'"
            << "10G 11G";
    }
    void releases()
    {
        QFETCH(QString, release);
        QFETCH(QString, sql);
        QFETCH(int, error);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto db = freshInstance(release);
        auto session = sessionOf(QStringLiteral("SYSTEM"));
        QCOMPARE(errorOf([&] { session->execute(sql); }), error);
        if (!check.isEmpty())
            QCOMPARE(answer(*db, check), expected);
    }

    void resourceManagerCalls_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QString grantSwitch =
            QStringLiteral("dbms_resource_manager_privs.grant_switch_consumer_group");
        const QString revokeSwitch =
            QStringLiteral("dbms_resource_manager_privs.revoke_switch_consumer_group");
        const QString setInitial =
            QStringLiteral("dbms_resource_manager.set_initial_consumer_group");
        const QString privsOf = QStringLiteral(
            "SELECT granted_group || ':' || grant_option || ':' || initial_group FROM"
            " demo_dba_rsrc_consumer_group_privs WHERE grantee = '%1' ORDER BY granted_group");
        const QString groupOf = QStringLiteral(
            "SELECT initial_rsrc_consumer_group FROM demo_dba_users WHERE username = '%1'");

        QTest::newRow("grant switch")
            << "SYSTEM" << grantSwitch << QVariantList{"SCOTT", "LOW_GROUP", true} << 0
            << privsOf.arg("SCOTT") +
                   "; SELECT privilege || ':' || grantable || ':' || type"
                   " FROM demo_dba_tab_privs WHERE grantee = 'SCOTT' AND table_name = 'LOW_GROUP'"
            << "LOW_GROUP:YES:NO,EXECUTE:YES:CONSUMER GROUP";
        QTest::newRow("grant switch with a text flag")
            << "SYSTEM" << grantSwitch << QVariantList{"SCOTT", "LOW_GROUP", "FALSE"} << 0
            << privsOf.arg("SCOTT") << "LOW_GROUP:NO:NO";
        QTest::newRow("grant switch to a group that does not exist")
            << "SYSTEM" << grantSwitch << QVariantList{"SCOTT", "NO_GROUP", false} << 29368
            << QString() << QString();
        QTest::newRow("group names are not folded")
            << "SYSTEM" << grantSwitch << QVariantList{"SCOTT", "low_group", false} << 29368
            << QString() << QString();
        QTest::newRow("grant switch to nobody")
            << "SYSTEM" << grantSwitch << QVariantList{"NOBODY", "LOW_GROUP", false} << 1917
            << QString() << QString();
        QTest::newRow("grant switch without the privilege")
            << "CONNECT_ONLY" << grantSwitch << QVariantList{"SCOTT", "LOW_GROUP", false} << 1031
            << QString() << QString();
        QTest::newRow("grant switch with the grant option")
            << "APP_USER" << grantSwitch << QVariantList{"SCOTT", "INTERACTIVE_GROUP", false} << 0
            << privsOf.arg("SCOTT") << "INTERACTIVE_GROUP:NO:NO";
        QTest::newRow("grant switch, an argument short")
            << "SYSTEM" << grantSwitch << QVariantList{"SCOTT", "LOW_GROUP"} << 6550 << QString()
            << QString();
        QTest::newRow("set initial group")
            << "SYSTEM" << setInitial << QVariantList{"REPORT_USER", "REPORTING_GROUP"} << 0
            << groupOf.arg("REPORT_USER") + ";" + privsOf.arg("REPORT_USER")
            << "REPORTING_GROUP,REPORTING_GROUP:NO:YES";
        QTest::newRow("set initial group granted to PUBLIC")
            << "SYSTEM" << setInitial << QVariantList{"SCOTT", "LOW_GROUP"} << 0
            << groupOf.arg("SCOTT") << "LOW_GROUP";
        QTest::newRow("set initial group without the switch privilege")
            << "SYSTEM" << setInitial << QVariantList{"SCOTT", "BATCH_GROUP"} << 29399
            << groupOf.arg("SCOTT") << "DEFAULT_CONSUMER_GROUP";
        QTest::newRow("set initial group of nobody")
            << "SYSTEM" << setInitial << QVariantList{"NOBODY", "LOW_GROUP"} << 1918 << QString()
            << QString();
        QTest::newRow("set initial group without the privilege")
            << "CONNECT_ONLY" << setInitial << QVariantList{"SCOTT", "LOW_GROUP"} << 1031
            << QString() << QString();
        QTest::newRow("owner and case of the name do not matter")
            << "SYSTEM"
            << "SYS.DBMS_RESOURCE_MANAGER.SET_INITIAL_CONSUMER_GROUP"
            << QVariantList{"SCOTT", "LOW_GROUP"} << 0 << groupOf.arg("SCOTT") << "LOW_GROUP";
        QTest::newRow("revoking the initial group's switch resets the group")
            << "SYSTEM" << revokeSwitch << QVariantList{"BATCH_USER", "BATCH_GROUP"} << 0
            << groupOf.arg("BATCH_USER") + ";" + privsOf.arg("BATCH_USER")
            << "DEFAULT_CONSUMER_GROUP,LOW_GROUP:NO:NO";
        QTest::newRow("revoke a switch not granted")
            << "SYSTEM" << revokeSwitch << QVariantList{"SCOTT", "BATCH_GROUP"} << 1927
            << QString() << QString();
    }
    void resourceManagerCalls()
    {
        QFETCH(QString, user);
        QFETCH(QString, procedure);
        QFETCH(QVariantList, args);
        QFETCH(int, error);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto db = freshInstance();
        auto session = sessionOf(user);
        QCOMPARE(errorOf([&] { session->callProcedure(procedure, args); }), error);
        if (!check.isEmpty())
            QCOMPARE(answer(*db, check), expected);
    }

    void resourceManagerBlock()
    {
        auto db = freshInstance();
        auto session = sessionOf(QStringLiteral("SYSTEM"));
        session->execute(QStringLiteral(
            "BEGIN\n"
            "  dbms_resource_manager_privs.grant_switch_consumer_group('SCOTT', 'BATCH_GROUP',"
            " TRUE);\n"
            "  dbms_resource_manager.set_initial_consumer_group('SCOTT', 'BATCH_GROUP');\n"
            "END;"));
        QCOMPARE(answer(*db, "SELECT initial_rsrc_consumer_group FROM demo_dba_users"
                             " WHERE username = 'SCOTT'; SELECT grant_option || initial_group"
                             " FROM demo_dba_rsrc_consumer_group_privs WHERE grantee = 'SCOTT'"),
                 QStringLiteral("BATCH_GROUP,YESYES"));
    }

    // The dictionary views show the security family's rows to those who may read them.
    void dictionaryViews()
    {
        auto db = freshInstance();
        auto system = sessionOf(QStringLiteral("SYSTEM"));
        system->execute(QStringLiteral("ALTER USER scott ACCOUNT LOCK"));
        const Oracle::ResultSet rows =
            system->query(QStringLiteral("SELECT account_status, profile FROM sys.dba_users"
                                         " WHERE username = :1"),
                          Oracle::positional({QStringLiteral("SCOTT")}));
        QCOMPARE(rows.rows.value(0).value(0).toString(), QStringLiteral("LOCKED"));
        QCOMPARE(rows.rows.value(0).value(1).toString(), QStringLiteral("DEFAULT"));
        auto plain = sessionOf(QStringLiteral("CONNECT_ONLY"));
        QCOMPARE(errorOf([&] { plain->query(QStringLiteral("SELECT * FROM dba_users")); }), 942);
    }

    void otherProceduresAreNotOurs()
    {
        auto db = freshInstance();
        QVERIFY(!Security::callProcedure(*db, "SYS", "dbms_output.put_line", {"x"}));
        QVERIFY(!Security::callProcedure(*db, "SYS", "dbms_resource_manager.create_plan", {}));
    }
};

QTEST_GUILESS_MAIN(TestDemoSecurity)
#include "tst_demo_security.moc"
