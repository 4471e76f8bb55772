#include "local/LocalFiles.h"
#include "local/PasswordCodec.h"
#include "local/SqliteDb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString Key =
    QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!@#$%^&*()");

QByteArray smallDatabaseImage()
{
    Local::SqliteDb db;
    db.open(QStringLiteral(":memory:"), Local::SqliteDb::Mode::ReadWriteCreate);
    db.exec(QStringLiteral("CREATE TABLE t (x TEXT); INSERT INTO t VALUES ('строка');"));
    return db.serialize();
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestLocalFiles : public QObject
{
    Q_OBJECT

private slots:
    void codecPasswordIsTheKeysMiddle()
    {
        QCOMPARE(Local::codecPasswordOf(Key), QStringLiteral("BCDEFGHIJKLMNOPQRSTUVWXYZabcdefg"));
    }

    void builtInKeyHasItsLength()
    {
        qunsetenv("QUVINTA_CATALOG_KEY");
        QCOMPARE(Local::catalogKey().size(), 72);
        qputenv("QUVINTA_CATALOG_KEY", Key.toUtf8());
        QCOMPARE(Local::catalogKey(), Key);
        qunsetenv("QUVINTA_CATALOG_KEY");
    }

    void catalogImageReadsBackAndOpens()
    {
        const QByteArray image = smallDatabaseImage();
        const QByteArray encrypted = Local::encryptCatalogImage(image, Key);
        QVERIFY(Local::isEncryptedCatalog(encrypted));
        QVERIFY(!encrypted.contains(QByteArray("SQLite format 3")));
        QCOMPARE(Local::decryptCatalogImage(encrypted, Key), image);

        Local::SqliteDb db;
        db.openImage(Local::decryptCatalogImage(encrypted, Key));
        Local::Statement query = db.prepare(QStringLiteral("SELECT x FROM t"));
        QVERIFY(query.step());
        QCOMPARE(query.textValue(0), QStringLiteral("строка"));
    }

    void catalogImageIsRefused_data()
    {
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<QString>("key");
        const QByteArray image = smallDatabaseImage();
        const QByteArray encrypted = Local::encryptCatalogImage(image, Key);
        QByteArray flipped = encrypted;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
        QString otherKey = Key;
        otherKey[0] = QLatin1Char('X');
        QTest::newRow("other key") << encrypted << otherKey;
        QTest::newRow("one bit changed") << flipped << Key;
        QTest::newRow("cut short") << encrypted.left(encrypted.size() - 100) << Key;
        QTest::newRow("header only") << encrypted.left(20) << Key;
        QTest::newRow("plain image") << image << Key;
        QTest::newRow("empty file") << QByteArray() << Key;
    }
    void catalogImageIsRefused()
    {
        QFETCH(QByteArray, fileBytes);
        QFETCH(QString, key);
        QVERIFY_THROWS_EXCEPTION(Local::LocalFileError, Local::decryptCatalogImage(fileBytes, key));
    }

    void passwordRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("manager");
        QTest::newRow("exactly one block") << QStringLiteral("0123456789abcdef");
        QTest::newRow("quotes and spaces") << QStringLiteral(" pa\"ss 'word ");
        QTest::newRow("cyrillic") << QStringLiteral("пароль№1");
        QTest::newRow("long") << QString(300, QLatin1Char('x'));
    }
    void passwordRoundTrip()
    {
        QFETCH(QString, password);
        const Local::PasswordCodec codec(Local::codecPasswordOf(Key));
        const QString stored = codec.encrypt(password);
        QVERIFY(!stored.contains(password) || password.isEmpty());
        const std::optional<QString> back = codec.decrypt(stored);
        QVERIFY(back.has_value());
        QCOMPARE(*back, password);
    }

    void everyEncryptionDrawsANewIv()
    {
        const Local::PasswordCodec codec(Local::codecPasswordOf(Key));
        const QString first = codec.encrypt(QStringLiteral("manager"));
        const QString second = codec.encrypt(QStringLiteral("manager"));
        QVERIFY(first != second);
        // The first 16 bytes are the IV.
        QVERIFY(QByteArray::fromBase64(first.toLatin1()).left(16) !=
                QByteArray::fromBase64(second.toLatin1()).left(16));
        QCOMPARE(codec.decrypt(first).value_or(QString()), QStringLiteral("manager"));
        QCOMPARE(codec.decrypt(second).value_or(QString()), QStringLiteral("manager"));
    }

    void foreignPasswordTextIsRefused_data()
    {
        QTest::addColumn<QString>("stored");
        const Local::PasswordCodec codec(Local::codecPasswordOf(Key));
        const QString good = codec.encrypt(QStringLiteral("manager"));
        const Local::PasswordCodec otherCodec(QStringLiteral("another password of 32 chars...."));
        QByteArray tampered = QByteArray::fromBase64(good.toLatin1());
        tampered[20] = char(tampered[20] ^ 0x40);
        QTest::newRow("written with another key") << otherCodec.encrypt(QStringLiteral("manager"));
        QTest::newRow("changed byte") << QString::fromLatin1(tampered.toBase64());
        QTest::newRow("cut short") << good.left(good.size() - 8);
        QTest::newRow("not base64") << QStringLiteral("**** not base64 ****");
        QTest::newRow("plain text") << QStringLiteral("manager");
        QTest::newRow("blank") << QStringLiteral("   ");
    }
    void foreignPasswordTextIsRefused()
    {
        QFETCH(QString, stored);
        const Local::PasswordCodec codec(Local::codecPasswordOf(Key));
        QVERIFY(!codec.decrypt(stored).has_value());
    }

    void configurationPathPrefersThePerUserFile()
    {
        QTemporaryDir programDir;
        QTemporaryDir appData;
        const QString besideProgram = programDir.filePath(QStringLiteral("qviconf.db"));
        const QString perUser =
            appData.filePath(QStringLiteral("Dorvesk Software/Quvinta for Oracle/qviconf.db"));
        qputenv("APPDATA", appData.path().toUtf8());

        QCOMPARE(Local::configurationPath(programDir.path()), besideProgram);
        touch(perUser);
        QCOMPARE(Local::configurationPath(programDir.path()), perUser);
        qunsetenv("APPDATA");
    }

    void configurationPathFallsBackToTheXdgFolder()
    {
        QTemporaryDir programDir;
        QTemporaryDir xdg;
        qunsetenv("APPDATA");
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        const QString perUser =
            xdg.filePath(QStringLiteral("Dorvesk Software/Quvinta for Oracle/qviconf.db"));
        QCOMPARE(Local::configurationPath(programDir.path()),
                 programDir.filePath(QStringLiteral("qviconf.db")));
        touch(perUser);
        QCOMPARE(Local::configurationPath(programDir.path()), perUser);
        qunsetenv("XDG_CONFIG_HOME");
    }

    void transactionRollsBackUnlessCommitted()
    {
        Local::SqliteDb db;
        db.open(QStringLiteral(":memory:"), Local::SqliteDb::Mode::ReadWriteCreate);
        db.exec(QStringLiteral("CREATE TABLE t (x INTEGER)"));
        {
            Local::Transaction transaction(db);
            db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
        }
        {
            Local::Transaction transaction(db);
            db.exec(QStringLiteral("INSERT INTO t VALUES (2)"));
            transaction.commit();
        }
        Local::Statement query = db.prepare(QStringLiteral("SELECT group_concat(x) FROM t"));
        QVERIFY(query.step());
        QCOMPARE(query.textValue(0), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestLocalFiles)
#include "tst_local_files.moc"
