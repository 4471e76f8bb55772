#include "oracle/Session.h"
#include "oracle/oci/ConnectString.h"
#include "oracle/oci/OciStatement.h"
#include "oracle/oci/ServerRelease.h"

#include <QtTest>

using namespace Oracle::Oci;

// The texts the backend builds for the client and reads back from it.
class TestOciTexts : public QObject
{
    Q_OBJECT

private slots:
    void directConnectDescriptor_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("descriptor");

        const QString tcp = "(DESCRIPTION=(ADDRESS=(PROTOCOL=TCP)(HOST=%1)(PORT=%2))"
                            "(CONNECT_DATA=(%3)))";
        QTest::newRow("by service name")
            << "DB1:1521:SN=ORCL" << tcp.arg("DB1", "1521", "SERVICE_NAME=ORCL");
        QTest::newRow("by SID") << "db1.example.com:1522:SID=PROD"
                                << tcp.arg("db1.example.com", "1522", "SID=PROD");
        QTest::newRow("dotted service name, lower-case keyword")
            << "10.0.0.5:1521:sn=sales.example.com"
            << tcp.arg("10.0.0.5", "1521", "SERVICE_NAME=sales.example.com");
        QTest::newRow("IPv6 host, bare")
            << "2001:db8::1:1521:SID=X" << tcp.arg("2001:db8::1", "1521", "SID=X");
        QTest::newRow("IPv6 host in brackets")
            << "[2001:db8::1]:1521:SN=Y" << tcp.arg("2001:db8::1", "1521", "SERVICE_NAME=Y");
        QTest::newRow("blanks around the text")
            << "  DB1:1521:SID=ORCL " << tcp.arg("DB1", "1521", "SID=ORCL");
    }
    void directConnectDescriptor()
    {
        QFETCH(QString, server);
        QFETCH(QString, descriptor);
        QCOMPARE(connectIdentifier(server, true), descriptor);
    }

    // A direct text never reaches the client unless every part is what it claims to be.
    void directTextRejected_data()
    {
        QTest::addColumn<QString>("server");
        QTest::newRow("no SID or service part") << "DB1:1521";
        QTest::newRow("alias in direct mode") << "ORCL";
        QTest::newRow("empty host") << ":1521:SID=ORCL";
        QTest::newRow("port not a number") << "DB1:port:SID=ORCL";
        QTest::newRow("port out of range") << "DB1:70000:SID=ORCL";
        QTest::newRow("port zero") << "DB1:0:SID=ORCL";
        QTest::newRow("empty name") << "DB1:1521:SN=";
        QTest::newRow("name closing the clause") << "DB1:1521:SN=X)(SERVER=DEDICATED";
        QTest::newRow("name with an equals sign") << "DB1:1521:SID=A=B";
        QTest::newRow("host carrying a clause") << "DB1)(PORT=1)(HOST=evil:1521:SID=ORCL";
        QTest::newRow("host with a blank") << "DB 1:1521:SID=ORCL";
        QTest::newRow("two name parts") << "DB1:1521:SID=A:1521:SN=B";
    }
    void directTextRejected()
    {
        QFETCH(QString, server);
        try {
            const QString text = connectIdentifier(server, true);
            QFAIL(qPrintable("accepted as " + text));
        } catch (const Oracle::OracleError &e) {
            QCOMPARE(e.code(), 12162);
            QVERIFY(e.text().startsWith("ORA-12162: "));
            QVERIFY(e.text().contains(server.trimmed()));
        }
    }

    void aliasGoesAsTyped()
    {
        QCOMPARE(connectIdentifier("ORCL", false), QString("ORCL"));
        QCOMPARE(connectIdentifier(" sales.world ", false), QString("sales.world"));
        // Without the Direct option the text is the client's to interpret, whatever it holds.
        QCOMPARE(connectIdentifier("//dbhost:1521/orcl", false), QString("//dbhost:1521/orcl"));
    }

    void releaseNumber_data()
    {
        QTest::addColumn<quint32>("packed");
        QTest::addColumn<QString>("version");
        // Release 18 and later: major, release update, revision, increment, extension.
        QTest::newRow("19.22") << quint32(0x13160000) << "19.22.0.0.0";
        QTest::newRow("19.3 with revision and increment")
            << quint32((19u << 24) | (3u << 16) | (2u << 12) | (17u << 4) | 1u) << "19.3.2.17.1";
        QTest::newRow("23.4") << quint32((23u << 24) | (4u << 16)) << "23.4.0.0.0";
        // Before 18: major, release, update, port release, port update.
        QTest::newRow("11.2.0.4.0")
            << quint32((11u << 24) | (2u << 20) | (4u << 8)) << "11.2.0.4.0";
        QTest::newRow("10.2.0.4.0")
            << quint32((10u << 24) | (2u << 20) | (4u << 8)) << "10.2.0.4.0";
        QTest::newRow("9.2.0.8.0") << quint32((9u << 24) | (2u << 20) | (8u << 8)) << "9.2.0.8.0";
        QTest::newRow("12.1.0.2.0")
            << quint32((12u << 24) | (1u << 20) | (2u << 8)) << "12.1.0.2.0";
    }
    void releaseNumber()
    {
        QFETCH(quint32, packed);
        QFETCH(QString, version);
        QCOMPARE(versionFromRelease(packed), version);
    }

    void banner_data()
    {
        QTest::addColumn<QString>("banner");
        QTest::addColumn<QString>("version");
        QTest::newRow("11g with options line")
            << "Oracle Database 11g Enterprise Edition Release 11.2.0.1.0 - 64bit Production\n"
               "With the Partitioning, OLAP, Data Mining and Real Application Testing options"
            << "11.2.0.1.0";
        QTest::newRow("19c: the Version line holds the update")
            << "Oracle Database 19c Enterprise Edition Release 19.0.0.0.0 - Production\n"
               "Version 19.3.0.0.0"
            << "19.3.0.0.0";
        QTest::newRow("19c without Version line")
            << "Oracle Database 19c Standard Edition 2 Release 19.0.0.0.0 - Production"
            << "19.0.0.0.0";
        QTest::newRow("no version") << "Oracle Database"
                                    << "";
    }
    void banner()
    {
        QFETCH(QString, banner);
        QFETCH(QString, version);
        QCOMPARE(versionFromBanner(banner), version);
    }

    void numberText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("integer") << QByteArray("42") << QVariant(qlonglong(42));
        QTest::newRow("negative integer") << QByteArray("-7") << QVariant(qlonglong(-7));
        QTest::newRow("zero") << QByteArray("0") << QVariant(qlonglong(0));
        QTest::newRow("largest 64-bit")
            << QByteArray("9223372036854775807") << QVariant(qlonglong(9223372036854775807LL));
        QTest::newRow("beyond 64 bits is a double")
            << QByteArray("9223372036854775808") << QVariant(9223372036854775808.0);
        QTest::newRow("fraction without leading zero") << QByteArray(".5") << QVariant(0.5);
        QTest::newRow("negative fraction") << QByteArray("-.25") << QVariant(-0.25);
        QTest::newRow("decimal comma") << QByteArray("3,75") << QVariant(3.75);
        QTest::newRow("exponent") << QByteArray("1.5E+40") << QVariant(1.5e40);
        QTest::newRow("tiny") << QByteArray("1.0E-130") << QVariant(1.0e-130);
    }
    void numberText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QVariant, value);
        const QVariant got = numberFromText(text);
        QCOMPARE(got.typeId(), value.typeId());
        QCOMPARE(got, value);
    }

    void timestampText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QDateTime>("value");
        QTest::newRow("microseconds")
            << QByteArray("2024-03-05 14:07:09.123456")
            << Oracle::serverDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 123));
        QTest::newRow("zone ignored")
            << QByteArray("2024-03-05 14:07:09.500000 +03:00")
            << Oracle::serverDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 500));
        QTest::newRow("no fraction")
            << QByteArray("1999-12-31 23:59:59")
            << Oracle::serverDateTime(QDate(1999, 12, 31), QTime(23, 59, 59));
        QTest::newRow("other format") << QByteArray("05-MAR-24 02.07.09.123456 PM") << QDateTime();
        QTest::newRow("impossible date") << QByteArray("2023-02-30 00:00:00") << QDateTime();
    }
    void timestampText()
    {
        QFETCH(QByteArray, text);
        QFETCH(QDateTime, value);
        QCOMPARE(dateTimeFromText(text), value);
    }
};

QTEST_GUILESS_MAIN(TestOciTexts)
#include "tst_oci_texts.moc"
