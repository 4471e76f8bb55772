#include "local/SqliteDb.h"
#include "oracle/demo/DemoInstances.h"
#include "oracle/oci/OciSession.h"
#include "standin/StandInControl.h"

#include <QtTest>

#include <dlfcn.h>

using namespace Oracle;

Q_DECLARE_METATYPE(Oracle::ConnectMode)

// The backend run through the client stand-in, loaded with dlopen as a real client is: logon in
// each mode, password change at logon, binds and fetches of every type, errors, procedure calls
// and a dropped connection, all carried out on a fresh demo instance.
class TestOciSession : public QObject
{
    Q_OBJECT

private:
    template <typename Fn> Fn *control(const char *name)
    {
        auto *fn = reinterpret_cast<Fn *>(dlsym(m_standIn, name));
        if (!fn)
            qFatal("the stand-in lacks %s", name);
        return fn;
    }

    // A fresh instance file under a name the stand-in serves as alias, SID and service name.
    // The test's own demo backend knows the same file under the same name.
    void addInstance(const QString &name, const QString &release = "19.0.0.0.0")
    {
        const QString file = m_dir.filePath(QStringLiteral("%1-%2.db").arg(name).arg(++m_files));
        m_addInstance(name.toUtf8().constData(), file.toUtf8().constData(),
                      release.toUtf8().constData());
        Demo::registerInstance(name, file, release);
    }

    // The server types the stand-in describes for the select list, until the scope ends.
    auto declareColumns(const QString &types)
    {
        m_declareColumns(types.toUtf8().constData());
        return qScopeGuard([this] { m_declareColumns(""); });
    }

    static std::unique_ptr<Session> connected(const QString &user, const QString &password,
                                              ConnectMode mode = ConnectMode::Normal,
                                              const QString &server = "T19")
    {
        auto session = Oci::createOciSession();
        session->connect({user, password, server, false, mode, {}});
        return session;
    }

    static int connectError(Session &session, const ConnectParams &params)
    {
        try {
            session.connect(params);
        } catch (const OracleError &e) {
            return e.code();
        }
        return 0;
    }

    static QVariant single(Session &session, const QString &sql, const BindList &binds = {})
    {
        const ResultSet rs = session.query(sql, binds);
        if (rs.rows.size() != 1 || rs.rows.first().size() != 1)
            qFatal("expected one value from %s", qPrintable(sql));
        return rs.rows.first().first();
    }

    void *m_standIn = nullptr;
    QTemporaryDir m_dir;
    int m_files = 0;
    QuvStandInAddInstanceFn *m_addInstance = nullptr;
    QuvStandInSetInstanceDownFn *m_setInstanceDown = nullptr;
    QuvStandInSetDateTimeTypeFn *m_setDateTimeType = nullptr;
    QuvStandInDropConnectionsFn *m_dropConnections = nullptr;
    QuvStandInLastConnectStringFn *m_lastConnectString = nullptr;
    QuvStandInOpenSessionsFn *m_openSessions = nullptr;
    QuvStandInDeclareColumnsFn *m_declareColumns = nullptr;
    QuvStandInSetEnvironmentWarningFn *m_setEnvironmentWarning = nullptr;
    QuvStandInSetServerStatusUnreadableFn *m_setServerStatusUnreadable = nullptr;
    QuvStandInSetNetworkSilentFn *m_setNetworkSilent = nullptr;
    QuvStandInCallsAfterLossFn *m_callsAfterLoss = nullptr;
    QuvStandInInvalidHandlesFn *m_invalidHandles = nullptr;
    QuvStandInLiveHandlesFn *m_liveHandles = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The build may name another stand-in, one that plays an older client.
        if (qEnvironmentVariableIsEmpty("QUVINTA_OCI_LIBRARY"))
            qputenv("QUVINTA_OCI_LIBRARY", QUV_OCI_STANDIN);
        // The backend's own dlopen of the same file gets this very library.
        m_standIn = dlopen(qgetenv("QUVINTA_OCI_LIBRARY").constData(), RTLD_LAZY | RTLD_LOCAL);
        QVERIFY2(m_standIn, dlerror());
        m_addInstance = control<QuvStandInAddInstanceFn>("QuvStandInAddInstance");
        m_setInstanceDown = control<QuvStandInSetInstanceDownFn>("QuvStandInSetInstanceDown");
        m_setDateTimeType = control<QuvStandInSetDateTimeTypeFn>("QuvStandInSetDateTimeType");
        m_dropConnections = control<QuvStandInDropConnectionsFn>("QuvStandInDropConnections");
        m_lastConnectString = control<QuvStandInLastConnectStringFn>("QuvStandInLastConnectString");
        m_openSessions = control<QuvStandInOpenSessionsFn>("QuvStandInOpenSessions");
        m_declareColumns = control<QuvStandInDeclareColumnsFn>("QuvStandInDeclareColumns");
        m_setEnvironmentWarning =
            control<QuvStandInSetEnvironmentWarningFn>("QuvStandInSetEnvironmentWarning");
        m_setServerStatusUnreadable =
            control<QuvStandInSetServerStatusUnreadableFn>("QuvStandInSetServerStatusUnreadable");
        m_setNetworkSilent = control<QuvStandInSetNetworkSilentFn>("QuvStandInSetNetworkSilent");
        m_callsAfterLoss = control<QuvStandInCallsAfterLossFn>("QuvStandInCallsAfterLoss");
        m_invalidHandles = control<QuvStandInInvalidHandlesFn>("QuvStandInInvalidHandles");
        m_liveHandles = control<QuvStandInLiveHandlesFn>("QuvStandInLiveHandles");
    }

    void init() { addInstance("T19"); }

    void logon_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<ConnectMode>("mode");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sessionUser");

        QTest::newRow("normal") << "SYSTEM"
                                << "manager" << ConnectMode::Normal << 0 << "SYSTEM";
        QTest::newRow("SYSDBA") << "SYS"
                                << "change_on_install" << ConnectMode::SysDba << 0 << "SYS";
        QTest::newRow("SYSOPER") << "SYS"
                                 << "change_on_install" << ConnectMode::SysOper << 0 << "PUBLIC";
        QTest::newRow("wrong password") << "SYSTEM"
                                        << "wrong" << ConnectMode::Normal << 1017 << "";
        QTest::newRow("unknown user") << "NOBODY"
                                      << "manager" << ConnectMode::Normal << 1017 << "";
        QTest::newRow("SYS without a privilege mode")
            << "SYS"
            << "change_on_install" << ConnectMode::Normal << 28009 << "";
        QTest::newRow("SYSDBA refused to a user without it")
            << "SYSTEM"
            << "manager" << ConnectMode::SysDba << 1031 << "";
    }
    void logon()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(ConnectMode, mode);
        QFETCH(int, error);
        QFETCH(QString, sessionUser);

        auto session = Oci::createOciSession();
        QCOMPARE(connectError(*session, {user, password, "T19", false, mode, {}}), error);
        QCOMPARE(session->isConnected(), error == 0);
        if (error != 0) {
            // Nothing stays half open after a refused logon.
            QCOMPARE(m_openSessions(), 0);
            return;
        }
        QCOMPARE(m_openSessions(), 1);
        QCOMPARE(single(*session, "SELECT USER FROM dual").toString(), sessionUser);
        session->disconnect();
        QVERIFY(!session->isConnected());
        QCOMPARE(m_openSessions(), 0);
    }

    void expiredPasswordChangedAtLogon()
    {
        {
            auto system = connected("SYSTEM", "manager");
            system->execute("CREATE USER quv_exp IDENTIFIED BY old_pw1");
            system->execute("GRANT CREATE SESSION TO quv_exp");
            system->execute("ALTER USER quv_exp PASSWORD EXPIRE");
        }
        auto session = Oci::createOciSession();
        QCOMPARE(connectError(*session, {"QUV_EXP", "old_pw1", "T19", false, {}, {}}), 28001);
        // A wrong old password is refused as such, even with a new one given.
        QCOMPARE(connectError(*session, {"QUV_EXP", "wrong", "T19", false, {}, "new_pw2"}), 1017);
        QCOMPARE(m_openSessions(), 0);

        QCOMPARE(connectError(*session, {"QUV_EXP", "old_pw1", "T19", false, {}, "new_pw2"}), 0);
        QVERIFY(session->isConnected());
        QCOMPARE(single(*session, "SELECT USER FROM dual").toString(), QString("QUV_EXP"));
        // A reconnect with the session's own settings uses the new password.
        QCOMPARE(session->connectParams().password, QString("new_pw2"));
        QVERIFY(session->connectParams().newPassword.isEmpty());
        session->connect(session->connectParams());
        QVERIFY(session->isConnected());
        session->disconnect();

        QCOMPARE(connectError(*session, {"QUV_EXP", "old_pw1", "T19", false, {}, {}}), 1017);
    }

    void serverVersion_data()
    {
        QTest::addColumn<QString>("release");
        for (const char *release : {"9.2.0.8.0", "10.2.0.4.0", "11.2.0.4.0", "19.0.0.0.0"})
            QTest::newRow(release) << release;
    }
    void serverVersion()
    {
        QFETCH(QString, release);
        addInstance("TV", release);
        const auto session = connected("SYSTEM", "manager", ConnectMode::Normal, "TV");
        QCOMPARE(session->serverVersion(), release);
    }

    void serverTexts_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sentToClient");

        const QString tcp = "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))"
                            "(CONNECT_DATA=(%3)))";
        QTest::newRow("alias") << "T19" << false << 0 << "T19";
        QTest::newRow("alias in lower case") << "t19" << false << 0 << "t19";
        QTest::newRow("unknown alias") << "NOSUCH" << false << 12154 << "NOSUCH";
        QTest::newRow("direct by service name") << "127.0.0.1:1521:SN=T19" << true << 0
                                                << tcp.arg("127.0.0.1", "1521", "SERVICE_NAME=T19");
        QTest::newRow("direct by SID")
            << "dbhost:1522:SID=T19" << true << 0 << tcp.arg("dbhost", "1522", "SID=T19");
        QTest::newRow("unknown service") << "dbhost:1521:SN=NOSUCH" << true << 12514
                                         << tcp.arg("dbhost", "1521", "SERVICE_NAME=NOSUCH");
        QTest::newRow("unknown SID")
            << "dbhost:1521:SID=NOSUCH" << true << 12505 << tcp.arg("dbhost", "1521", "SID=NOSUCH");
    }
    void serverTexts()
    {
        QFETCH(QString, server);
        QFETCH(bool, direct);
        QFETCH(int, error);
        QFETCH(QString, sentToClient);
        auto session = Oci::createOciSession();
        QCOMPARE(connectError(*session, {"SYSTEM", "manager", server, direct, {}, {}}), error);
        QCOMPARE(QString::fromUtf8(m_lastConnectString()), sentToClient);
        QCOMPARE(session->isConnected(), error == 0);
    }

    void instanceDownGivesStackedMessage()
    {
        m_setInstanceDown("T19", 1);
        auto session = Oci::createOciSession();
        try {
            session->connect({"SYSTEM", "manager", "T19", false, {}, {}});
            QFAIL("connected to an instance that is down");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 1034);
            QCOMPARE(e.text(), QString("ORA-01034: ORACLE not available\n"
                                       "ORA-27101: shared memory realm does not exist\n"
                                       "Linux-x86_64 Error: 2: No such file or directory"));
        }
        m_setInstanceDown("T19", 0);
        QCOMPARE(connectError(*session, {"SYSTEM", "manager", "T19", false, {}, {}}), 0);
    }

    void bindsOfEveryType()
    {
        const auto session = connected("SYSTEM", "manager");
        const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));
        const ResultSet rs = session->query(
            "SELECT :1 AS txt, :2 AS num, :3 AS flt, :4 AS dt, :5 AS nul, :6 AS day, "
            ":7 AS empty, :8 AS yes FROM dual",
            positional({QStringLiteral("Привет, мир"), 42, 2.5, when, QVariant(),
                        QDate(2023, 12, 31), QString(""), true}));
        QCOMPARE(rs.rows.size(), 1);
        const QVector<QVariant> &row = rs.rows.first();
        QCOMPARE(rs.columns.at(0).name, QString("TXT"));
        QCOMPARE(row.at(0), QVariant(QStringLiteral("Привет, мир")));
        QCOMPARE(row.at(1), QVariant(qlonglong(42)));
        QCOMPARE(rs.columns.at(1).type, ColumnType::Integer);
        QCOMPARE(row.at(2), QVariant(2.5));
        QCOMPARE(rs.columns.at(2).type, ColumnType::Float);
        QCOMPARE(row.at(3), QVariant(Oracle::serverDateTime(when)));
        QCOMPARE(rs.columns.at(3).type, ColumnType::DateTime);
        QVERIFY(!row.at(4).isValid());
        QCOMPARE(row.at(5), QVariant(Oracle::serverDateTime(QDate(2023, 12, 31), QTime(0, 0))));
        // The server holds an empty text as NULL.
        QVERIFY(!row.at(6).isValid());
        QCOMPARE(row.at(7), QVariant(qlonglong(1)));
    }

    void bindsByName()
    {
        const auto session = connected("SYSTEM", "manager");
        const ResultSet rs = session->query("SELECT :second AS a, :first AS b FROM dual",
                                            {{"first", 1}, {"second", "two"}});
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.rows.first().at(0), QVariant("two"));
        QCOMPARE(rs.rows.first().at(1), QVariant(qlonglong(1)));
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("whole") << "42" << QVariant(qlonglong(42));
        QTest::newRow("negative whole") << "-7" << QVariant(qlonglong(-7));
        QTest::newRow("fraction below one") << "0.5" << QVariant(0.5);
        QTest::newRow("negative fraction") << "-0.125" << QVariant(-0.125);
        QTest::newRow("beyond 64 bits")
            << "12345678901234567890" << QVariant(12345678901234567890.0);
    }
    void numbers()
    {
        QFETCH(QString, literal);
        QFETCH(QVariant, value);
        const auto session = connected("SYSTEM", "manager");
        const QVariant got = single(*session, "SELECT " + literal + " AS n FROM dual");
        QCOMPARE(got.typeId(), value.typeId());
        QCOMPARE(got, value);
    }

    void longTextComesAsClob()
    {
        // Longer than a VARCHAR2 and than one read piece, with a character outside the basic
        // plane across a piece boundary and Cyrillic throughout.
        QString text;
        while (text.size() < 8190)
            text += QStringLiteral("Ёлка-");
        text += QStringLiteral("😀");
        while (text.size() < 20000)
            text += QStringLiteral("ж");
        const auto session = connected("SYSTEM", "manager");
        const ResultSet rs = session->query("SELECT :1 AS doc FROM dual", positional({text}));
        QCOMPARE(rs.columns.first().type, ColumnType::Text);
        QCOMPARE(rs.rows.first().first().toString(), text);
    }

    // Each date-time type of the server comes to the backend its own way (DATE as the client's
    // date structure, the timestamps as text in the format set at logon) and arrives the same.
    void dateTimeTypes_data()
    {
        QTest::addColumn<int>("serverType");
        QTest::newRow("DATE") << 12;
        QTest::newRow("TIMESTAMP") << 187;
        QTest::newRow("TIMESTAMP WITH TIME ZONE") << 188;
        QTest::newRow("TIMESTAMP WITH LOCAL TIME ZONE") << 232;
    }
    void dateTimeTypes()
    {
        QFETCH(int, serverType);
        const auto session = connected("SYSTEM", "manager");
        m_setDateTimeType(serverType);
        const auto restore = qScopeGuard([this] { m_setDateTimeType(12); });
        const ResultSet rs = session->query(
            "SELECT TO_DATE('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS') AS d FROM dual");
        QCOMPARE(rs.columns.first().type, ColumnType::DateTime);
        QCOMPARE(rs.rows.first().first(),
                 QVariant(Oracle::serverDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    }

    void rawTextAndNulls()
    {
        const auto session = connected("SYSTEM", "manager");
        const ResultSet rs =
            session->query("SELECT HEXTORAW('CAFE01') AS r, NULL AS n, 'Ёлка' AS word FROM dual");
        QCOMPARE(rs.rows.size(), 1);
        const QVector<QVariant> &row = rs.rows.first();
        QCOMPARE(row.at(0), QVariant("CAFE01"));
        QCOMPARE(rs.columns.at(0).type, ColumnType::Raw);
        QVERIFY(!row.at(1).isValid());
        QCOMPARE(row.at(2), QVariant(QStringLiteral("Ёлка")));
    }

    void manyRows()
    {
        const auto session = connected("SYSTEM", "manager");
        const ResultSet rs =
            session->query("SELECT owner, object_name FROM dba_objects ORDER BY owner");
        QVERIFY(rs.rows.size() > 100);
        QCOMPARE(rs.columns.size(), 2);
        QCOMPARE(rs.columns.at(1).name, QString("OBJECT_NAME"));
        QCOMPARE(single(*session, "SELECT COUNT(*) FROM dba_objects"),
                 QVariant(qlonglong(rs.rows.size())));
    }

    void serverErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("no such table")
            << "SELECT * FROM no_such_table" << 942 << "ORA-00942: table or view does not exist";
        QTest::newRow("no such user")
            << "DROP USER no_such_user" << 1918 << "ORA-01918: user 'NO_SUCH_USER' does not exist";
    }
    void serverErrors()
    {
        QFETCH(QString, sql);
        QFETCH(int, code);
        QFETCH(QString, text);
        const auto session = connected("SYSTEM", "manager");
        try {
            session->execute(sql);
            QFAIL("the statement succeeded");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), code);
            QCOMPARE(e.text(), text);
        }
        // An ordinary error leaves the connection as it was.
        QVERIFY(session->isConnected());
        QCOMPARE(single(*session, "SELECT 1 FROM dual"), QVariant(qlonglong(1)));
    }

    void procedureCalls()
    {
        const auto session = connected("SYSTEM", "manager");
        session->callProcedure("sys.dbms_application_info.set_client_info", {"Quvan"});
        QCOMPARE(single(*session, "SELECT client_info FROM v$session "
                                  "WHERE audsid = USERENV('SESSIONID')"),
                 QVariant("Quvan"));

        QVERIFY_THROWS_EXCEPTION(OracleError, session->callProcedure("no_such_procedure"));
        try {
            session->callProcedure("x; DROP USER system; --");
            QFAIL("a statement was smuggled in as a procedure name");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), -1);
        }
        QVERIFY(session->isConnected());
    }

    // What a procedure leaves in its OUT and IN OUT arguments, and a block in its output binds,
    // comes back through the client's bind buffers; a CLOB function result through a query.
    void outputArguments()
    {
        const auto session = connected("SYSTEM", "manager");
        const qlonglong last =
            single(*session, "SELECT max(snap_id) FROM dba_hist_snapshot WHERE dbid = "
                             "(SELECT dbid FROM v$database)")
                .toLongLong();
        const QVariantList returned =
            session->callProcedure("sys.dbms_addm.analyze_db", {QVariant(), last - 2, last});
        const QString made = returned.value(0).toString();
        QVERIFY2(made.startsWith("TASK_"), qPrintable(made));
        QCOMPARE(returned.value(1).toLongLong(), last - 2);
        QVERIFY(single(*session, "SELECT sys.dbms_addm.get_report(:1) FROM dual",
                       positional({made}))
                    .toString()
                    .contains("ADDM Report for Task '" + made + "'"));

        BindList binds = {{"1", "ADDM"}, {"2", QVariant(), true}, {"3", "ADDM:1", true}};
        session->executeBlock("BEGIN sys.dbms_advisor.create_task(:1, :2, :3); END;", binds);
        QCOMPARE(binds[2].value.toString(), QString("ADDM:1"));
        QCOMPARE(binds[1].value.toLongLong(),
                 single(*session, "SELECT task_id FROM dba_advisor_tasks WHERE task_name = "
                                  "'ADDM:1'")
                     .toLongLong());
    }

    void droppedConnection()
    {
        const auto session = connected("SYSTEM", "manager");
        const int callsAfterLoss = m_callsAfterLoss();
        m_dropConnections();
        try {
            session->query("SELECT 1 FROM dual");
            QFAIL("a dropped connection answered");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 3113);
            QCOMPARE(e.text(), QString("ORA-03113: end-of-file on communication channel"));
        }
        QVERIFY(!session->isConnected());
        try {
            session->execute("BEGIN NULL; END;");
            QFAIL("a dropped connection answered");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 3114);
        }
        QCOMPARE(m_openSessions(), 0);
        // Neither a rollback nor a logoff went to a connection known to be gone.
        QCOMPARE(m_callsAfterLoss(), callsAfterLoss);

        // The console reconnects with the same settings.
        session->connect(session->connectParams());
        QVERIFY(session->isConnected());
        QCOMPARE(single(*session, "SELECT 1 FROM dual"), QVariant(qlonglong(1)));
    }

    // LONG and LONG RAW values of any length arrive whole, piece by piece, NULL as NULL.
    void longValuesArriveWhole()
    {
        QString text;
        while (text.size() < 100000)
            text += QStringLiteral("Длинный текст представления 😀 ");
        text.truncate(100000);
        if (text.back().isHighSurrogate())
            text.chop(1);
        QByteArray bytes(40000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7 + i / 256);
        const QString hex = QString::fromLatin1(bytes.toHex().toUpper());

        const auto session = connected("SYSTEM", "manager");
        const auto declared = declareColumns("LONG;LONG RAW;NUMBER");
        const ResultSet rs = session->query("SELECT :1 AS text, :2 AS image, 1 AS n FROM dual "
                                            "UNION ALL SELECT NULL, NULL, 2 FROM dual",
                                            positional({text, hex}));
        QCOMPARE(rs.rows.size(), 2);
        QCOMPARE(rs.columns.at(0).type, ColumnType::Text);
        QCOMPARE(rs.columns.at(1).type, ColumnType::Raw);
        QCOMPARE(rs.rows.at(0).at(0).toString().size(), text.size());
        QCOMPARE(rs.rows.at(0).at(0).toString(), text);
        QCOMPARE(rs.rows.at(0).at(1).toString(), hex);
        QCOMPARE(rs.rows.at(0).at(2), QVariant(qlonglong(1)));
        QVERIFY(!rs.rows.at(1).at(0).isValid());
        QVERIFY(!rs.rows.at(1).at(1).isValid());
        QCOMPARE(rs.rows.at(1).at(2), QVariant(qlonglong(2)));
    }

    // Character buffers are sized from the column's length in characters, each character as
    // wide as the session's character set makes it; a value that still does not fit is reported,
    // never passed on cut.
    void characterWidthAndTruncation_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("error");
        const QString wide = QString(10, QChar(0x4E2D)); // three bytes each in UTF-8
        QTest::newRow("national characters wider than their bytes")
            << "NVARCHAR2(10)" << wide << 0;
        QTest::newRow("single-byte database characters") << "VARCHAR2(10)" << wide << 0;
        QTest::newRow("fixed width") << "CHAR(10)" << wide << 0;
        QTest::newRow("longer than the column says") << "VARCHAR2(2)" << wide << 1406;
    }
    void characterWidthAndTruncation()
    {
        QFETCH(QString, declared);
        QFETCH(QString, value);
        QFETCH(int, error);
        const auto session = connected("SYSTEM", "manager");
        const auto declaredTypes = declareColumns(declared);
        try {
            const ResultSet rs = session->query("SELECT :1 AS v FROM dual", positional({value}));
            QCOMPARE(error, 0);
            QCOMPARE(rs.rows.first().first().toString(), value);
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), error);
            QVERIFY2(e.text().contains("ORA-01406") && e.text().contains("V"),
                     qPrintable(e.text()));
        }
        QVERIFY(session->isConnected());
    }

    // One column of each type a query may return: every row arrives, each value readable, and
    // the values the demo instance can hold arrive as the demo backend gives them.
    void everyColumnType()
    {
        struct Case
        {
            const char *declared;
            const char *expression;
            QVariant value;
            ColumnType type;
        };
        const QDateTime when = Oracle::serverDateTime(QDate(2024, 3, 5), QTime(14, 7, 9));
        const QString date = "TO_DATE('2024-03-05 14:07:09', 'YYYY-MM-DD HH24:MI:SS')";
        const QList<Case> cases = {
            {"CHAR(4)", "'Ёжик'", QStringLiteral("Ёжик"), ColumnType::Text},
            {"NCHAR(3)", "'中文字'", QStringLiteral("中文字"), ColumnType::Text},
            {"NVARCHAR2(10)", "'Ёлка 中文'", QStringLiteral("Ёлка 中文"), ColumnType::Text},
            {"NCLOB", "'Ёлка 😀'", QStringLiteral("Ёлка 😀"), ColumnType::Text},
            {"BINARY_FLOAT", "1.5", 1.5, ColumnType::Float},
            {"BINARY_DOUBLE", "2.25", 2.25, ColumnType::Float},
            {"ROWID", "'AAAR3sAAEAAAACXAAA'", "AAAR3sAAEAAAACXAAA", ColumnType::Text},
            {"UROWID(4000)", "'*BAMAAJsCwQL+'", "*BAMAAJsCwQL+", ColumnType::Text},
            {"INTERVAL YEAR TO MONTH", "'+02-03'", "+02-03", ColumnType::Text},
            {"INTERVAL DAY TO SECOND", "'+01 02:03:04.500000'", "+01 02:03:04.500000",
             ColumnType::Text},
            {"TIMESTAMP WITH TIME ZONE", "", when, ColumnType::DateTime},
            {"TIMESTAMP WITH LOCAL TIME ZONE", "", when, ColumnType::DateTime},
            {"BLOB", "HEXTORAW('CAFE01')", "CAFE01", ColumnType::Raw},
            {"BFILE", "'BFILENAME(''DATA_DIR'', ''o''''brien.txt'')'",
             "BFILENAME('DATA_DIR', 'o''brien.txt')", ColumnType::Text},
            // Shown by name: the demo instance holds none of these.
            {"XMLTYPE", "'<a/>'", "(XMLTYPE)", ColumnType::Text},
            {"REF", "'0000'", "(REF)", ColumnType::Text},
            {"CURSOR", "'c'", "(CURSOR)", ColumnType::Text},
            {"JSON", "'{}'", "(JSON)", ColumnType::Text},
            {"VECTOR", "'[1,2]'", "(VECTOR)", ColumnType::Text},
            {"BOOLEAN", "'TRUE'", "(BOOLEAN)", ColumnType::Text},
        };
        constexpr int demoHeld = 14;
        QStringList declared, values, nulls;
        for (int i = 0; i < cases.size(); ++i) {
            declared << cases[i].declared;
            values << QStringLiteral("%1 AS c%2")
                          .arg(*cases[i].expression ? cases[i].expression : date)
                          .arg(i);
            nulls << QStringLiteral("NULL");
        }
        const QString sql = "SELECT " + values.join(", ") + " FROM dual UNION ALL SELECT " +
                            nulls.join(", ") + " FROM dual";

        const auto session = connected("SYSTEM", "manager");
        const auto declaredTypes = declareColumns(declared.join(';'));
        const ResultSet rs = session->query(sql);
        QCOMPARE(rs.rows.size(), 2);
        QCOMPARE(rs.columns.size(), cases.size());
        for (int i = 0; i < cases.size(); ++i) {
            QCOMPARE(rs.columns.at(i).type, cases[i].type);
            QCOMPARE(rs.rows.at(0).at(i), cases[i].value);
            if (i < demoHeld)
                QVERIFY2(!rs.rows.at(1).at(i).isValid(), cases[i].declared);
        }

        auto demo = Demo::createDemoSession();
        demo->connect({"SYSTEM", "manager", "T19", false, {}, {}});
        const ResultSet onDemo = demo->query(sql);
        QCOMPARE(onDemo.rows.size(), rs.rows.size());
        for (int i = 0; i < demoHeld; ++i) {
            QCOMPARE(rs.columns.at(i).type, onDemo.columns.at(i).type);
            for (int row = 0; row < rs.rows.size(); ++row)
                QCOMPARE(rs.rows.at(row).at(i), onDemo.rows.at(row).at(i));
        }
    }

    // What a real client does on its failure paths: a failed prepare leaves nothing to release,
    // an environment made with a warning works, every handle and descriptor is given back, a
    // server status that cannot be read counts as a lost connection.
    void failurePaths()
    {
        const int invalidBefore = m_invalidHandles();
        m_setEnvironmentWarning(1);
        auto session = connected("SYSTEM", "manager");
        m_setEnvironmentWarning(0);
        QVERIFY(session->isConnected());
        try {
            session->query("  ");
            QFAIL("an empty statement was prepared");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 24373);
        }
        QCOMPARE(m_invalidHandles(), invalidBefore);

        {
            const auto declared = declareColumns(";NCLOB;BFILE;XMLTYPE;LONG");
            session->query("SELECT 1 AS a, 'x' AS b, 'BFILENAME(''D'', ''f'')' AS c, 'y' AS d, "
                           "'z' AS e FROM dual");
        }
        QVERIFY_THROWS_EXCEPTION(OracleError, session->query("SELECT * FROM no_such_table"));
        // Only the environment is left while connected, nothing once disconnected.
        QCOMPARE(m_liveHandles(), 1);
        session->disconnect();
        QCOMPARE(m_liveHandles(), 0);
        QCOMPARE(m_invalidHandles(), invalidBefore);

        session = connected("SYSTEM", "manager");
        m_setServerStatusUnreadable(1);
        const auto readable = qScopeGuard([this] { m_setServerStatusUnreadable(0); });
        QVERIFY_THROWS_EXCEPTION(OracleError, session->execute("DROP USER no_such_user"));
        QVERIFY(!session->isConnected());
        QCOMPARE(m_openSessions(), 0);
    }

    // A call on a network gone silent ends at the profile's call timeout; the connection is then
    // lost, nothing more is sent on it, and the console connects again with the same timeout.
    void callTimeout()
    {
        auto session = Oci::createOciSession();
        session->setCallTimeout(5);
        session->connect({"SYSTEM", "manager", "T19", false, {}, {}});
        const int callsAfterLoss = m_callsAfterLoss();
        m_setNetworkSilent(1);
        auto speaking = qScopeGuard([this] { m_setNetworkSilent(0); });
        try {
            session->query("SELECT 1 FROM dual");
            QFAIL("a call on a silent network answered");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 3156);
            QCOMPARE(e.text(), QString("ORA-03156: OCI call timed out"));
        }
        QVERIFY(!session->isConnected());
        QCOMPARE(m_callsAfterLoss(), callsAfterLoss);
        QCOMPARE(m_liveHandles(), 0);

        m_setNetworkSilent(0);
        session->connect(session->connectParams());
        QCOMPARE(single(*session, "SELECT 1 FROM dual"), QVariant(qlonglong(1)));
        m_setNetworkSilent(1);
        QVERIFY_THROWS_EXCEPTION(OracleError, session->commit());
        QVERIFY(!session->isConnected());
    }

    // "/ AS SYSDBA" logs on with external credentials, to the instance ORACLE_SID names when no
    // server is given; the instance decides whether its operating-system user may. The demo
    // backend answers the same logons the same way.
    void externalLogons_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<ConnectMode>("mode");
        QTest::addColumn<QString>("oracleSid");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("sessionUser");
        QTest::newRow("/ AS SYSDBA") << "" << ConnectMode::SysDba << "T19" << true << 0 << "SYS";
        QTest::newRow("/@T19 AS SYSDBA")
            << "T19" << ConnectMode::SysDba << "" << true << 0 << "SYS";
        QTest::newRow("/ AS SYSOPER")
            << "" << ConnectMode::SysOper << "t19" << true << 0 << "PUBLIC";
        QTest::newRow("operating-system user not allowed")
            << "" << ConnectMode::SysDba << "T19" << false << 1017 << "";
        QTest::newRow("/@T19 without wallet credentials")
            << "T19" << ConnectMode::Normal << "" << true << 1017 << "";
    }
    void externalLogons()
    {
        QFETCH(QString, server);
        QFETCH(ConnectMode, mode);
        QFETCH(QString, oracleSid);
        QFETCH(bool, allowed);
        QFETCH(int, error);
        QFETCH(QString, sessionUser);
        const QByteArray previousSid = qgetenv("ORACLE_SID");
        qputenv("ORACLE_SID", oracleSid.toUtf8());
        const auto restore = qScopeGuard([&] { qputenv("ORACLE_SID", previousSid); });
        if (!allowed) {
            Local::SqliteDb db;
            db.open(Demo::instanceFilePath("T19"));
            db.exec("INSERT OR REPLACE INTO demo_x_settings (name, value) "
                    "VALUES ('os_authentication', 'FALSE')");
        }
        std::unique_ptr<Session> backends[] = {Oci::createOciSession(),
                                               Demo::createDemoSession()};
        for (auto &session : backends) {
            QCOMPARE(connectError(*session, {"", "", server, false, mode, {}}), error);
            QCOMPARE(session->isConnected(), error == 0);
            if (error == 0)
                QCOMPARE(single(*session, "SELECT USER FROM dual").toString(), sessionUser);
        }
        QCOMPARE(m_openSessions(), error == 0 ? 1 : 0);
    }

    void killedSessionCountsAsGone()
    {
        const auto victim = connected("SYSTEM", "manager");
        const ResultSet me =
            victim->query("SELECT sid, serial# FROM v$session WHERE audsid = USERENV('SESSIONID')");
        QCOMPARE(me.rows.size(), 1);
        const auto killer = connected("SYS", "change_on_install", ConnectMode::SysDba);
        killer->execute(QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'")
                            .arg(me.rows.first().at(0).toLongLong())
                            .arg(me.rows.first().at(1).toLongLong()));
        try {
            victim->query("SELECT 1 FROM dual");
            QFAIL("a killed session answered");
        } catch (const OracleError &e) {
            QCOMPARE(e.code(), 28);
        }
        QVERIFY(!victim->isConnected());
        QVERIFY(killer->isConnected());
    }
};

QTEST_GUILESS_MAIN(TestOciSession)
#include "tst_oci_session.moc"
