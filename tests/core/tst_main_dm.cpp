#include "CoreFixtures.h"

#include "core/MainDM.h"
#include "local/LocalFiles.h"
#include "local/SqliteDb.h"

#include <QtTest>

using Core::TMainDM;

namespace {

QString wrongKey()
{
    // A character inside the part the password codec takes, so that both keys differ.
    QString key = Local::catalogKey();
    key[20] = key[20] == QLatin1Char('x') ? QLatin1Char('y') : QLatin1Char('x');
    return key;
}

} // namespace

class TestMainDM : public QObject
{
    Q_OBJECT

private slots:
    void startUp_data()
    {
        QTest::addColumn<int>("catalogue");
        QTest::addColumn<bool>("withConfig");
        QTest::addColumn<bool>("debugFile");
        QTest::addColumn<bool>("replaceCatalogue");
        QTest::addColumn<QByteArray>("catalogueBytes");
        QTest::addColumn<bool>("useWrongKey");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");

        QTest::newRow("encrypted catalogue") << int(ProgramFolder::Encrypted) << true << false
                                             << false << QByteArray() << false << true << QString();
        QTest::newRow("plain catalogue with debug.dat")
            << int(ProgramFolder::Plain) << true << true << false << QByteArray() << false << true
            << QString();
        QTest::newRow("missing catalogue")
            << int(ProgramFolder::NoCatalogue) << true << false << false << QByteArray() << false
            << false << "Ошибка открытия файла quvinta.db";
        QTest::newRow("missing configuration")
            << int(ProgramFolder::Encrypted) << false << false << false << QByteArray() << false
            << false << "Ошибка открытия файла qviconf.db";
        QTest::newRow("encrypted catalogue with debug.dat")
            << int(ProgramFolder::Encrypted) << true << true << false << QByteArray() << false
            << false << "Ошибка открытия файла quvinta.db: Файл локальной базы данных повреждён или не "
               "является базой данных: file is not a database";
        QTest::newRow("plain catalogue without debug.dat")
            << int(ProgramFolder::Plain) << true << false << false << QByteArray() << false << false
            << "Файл quvinta.db не удаётся расшифровать: неверный ключ или файл повреждён";
        QTest::newRow("wrong key")
            << int(ProgramFolder::Encrypted) << true << false << false << QByteArray() << true
            << false << "Файл quvinta.db не удаётся расшифровать: неверный ключ или файл повреждён";
        QTest::newRow("empty catalogue file")
            << int(ProgramFolder::Encrypted) << true << false << true << QByteArray() << false
            << false << "Файл quvinta.db не удаётся расшифровать: неверный ключ или файл повреждён";
        QTest::newRow("damaged plain catalogue with debug.dat")
            << int(ProgramFolder::Plain) << true << true << true
            << QByteArray("SQLite format 3").append(4096, '\x7f') << false << false
            << "Ошибка открытия файла quvinta.db: Файл локальной базы данных повреждён или не "
               "является базой данных: file is not a database";
    }
    void startUp()
    {
        QFETCH(int, catalogue);
        QFETCH(bool, withConfig);
        QFETCH(bool, debugFile);
        QFETCH(bool, replaceCatalogue);
        QFETCH(QByteArray, catalogueBytes);
        QFETCH(bool, useWrongKey);
        QFETCH(bool, opens);
        QFETCH(QString, message);

        ProgramFolder folder(ProgramFolder::Catalogue(catalogue), withConfig);
        if (debugFile)
            folder.addFile(QStringLiteral("debug.dat"));
        if (replaceCatalogue)
            folder.addFile(QStringLiteral("quvinta.db"), catalogueBytes);

        MessageBoxRecorder boxes;
        TMainDM dm(folder.path(), useWrongKey ? wrongKey() : Local::catalogKey());
        QCOMPARE(dm.DataModuleCreate(), opens);
        if (opens) {
            QVERIFY(boxes.messages().isEmpty());
            QVERIFY(dm.ucApp().isOpen());
            QCOMPARE(dm.ConfPath(), folder.filePath(QStringLiteral("qviconf.db")));
        } else {
            QCOMPARE(boxes.messages(), QStringList{message});
            QCOMPARE(boxes.kinds(), QList<int>{int(Core::TDialogForm::Kind::Error)});
        }
    }

    void configurationInThePerUserFolderWins()
    {
        ProgramFolder folder;
        const QString perUser = folder.addPerUserConfig();
        TMainDM dm(folder.path());
        QVERIFY(dm.DataModuleCreate());
        QCOMPARE(dm.ConfPath(), perUser);
    }

    void onlyThePerUserConfigurationIsEnough()
    {
        ProgramFolder folder(ProgramFolder::Encrypted, false);
        folder.addPerUserConfig();
        MessageBoxRecorder boxes;
        TMainDM dm(folder.path());
        QVERIFY(dm.DataModuleCreate());
        QVERIFY(boxes.messages().isEmpty());
    }

    void localDatabasesAreNeverCreated()
    {
        ProgramFolder folder;
        TMainDM dm(folder.path());
        QVERIFY(dm.DataModuleCreate());
        QVERIFY(QFile::remove(dm.ConfPath()));
        QVERIFY_THROWS_EXCEPTION(Local::SqliteError, dm.ucConf());
        QVERIFY(!QFile::exists(dm.ConfPath()));
    }

    void catalogueIsReadOnly()
    {
        ProgramFolder folder(ProgramFolder::Plain);
        folder.addFile(QStringLiteral("debug.dat"));
        TMainDM dm(folder.path());
        QVERIFY(dm.DataModuleCreate());
        QVERIFY_THROWS_EXCEPTION(
            Local::SqliteError,
            dm.ucApp().exec(QStringLiteral("INSERT INTO Strings (Eng, Rus) VALUES ('a', 'б')")));
    }

    void translateTextUsesTheCatalogue()
    {
        ProgramFolder folder(ProgramFolder::Plain);
        folder.addFile(QStringLiteral("debug.dat"));
        {
            Local::SqliteDb db;
            db.open(folder.filePath(QStringLiteral("quvinta.db")));
            db.exec(QStringLiteral("INSERT OR REPLACE INTO Strings (Eng, Rus) "
                                   "VALUES ('shared pool', 'Разделяемый пул')"));
        }
        TMainDM dm(folder.path());
        QVERIFY(dm.DataModuleCreate());
        QCOMPARE(dm.TranslateText(QStringLiteral("shared pool")),
                 QStringLiteral("Разделяемый пул"));
        QCOMPARE(dm.TranslateText(QStringLiteral("Shared Pool")), QStringLiteral("Shared Pool"));
        QCOMPARE(dm.TranslateText(QStringLiteral("no such pool")), QStringLiteral("no such pool"));
    }

    void storedPasswordsDecryptOnlyUnderTheirKey()
    {
        ProgramFolder folder;
        TMainDM dm(folder.path());
        const QString stored = dm.EncryptPassword(QStringLiteral("manager"));
        QCOMPARE(dm.DecryptPassword(stored), QStringLiteral("manager"));
        QVERIFY(dm.Log().entries().isEmpty());

        TMainDM other(folder.path(), wrongKey());
        QCOMPARE(other.DecryptPassword(stored), QString());
        QCOMPARE(other.Log().entries().size(), 1);
        QVERIFY(!other.Log().entries().first().stamp.isEmpty());
        QVERIFY(other.Log().entries().first().text.contains(QStringLiteral("пароль")));
    }

    void currentInstanceIsTheLastCreated()
    {
        ProgramFolder folder;
        {
            TMainDM dm(folder.path());
            QCOMPARE(Core::MainDM, &dm);
        }
        QCOMPARE(Core::MainDM, nullptr);
    }
};

QTEST_MAIN(TestMainDM)
#include "tst_main_dm.moc"
