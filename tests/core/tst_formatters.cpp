/*
 * Data-driven tests for Core's text and number helpers: interval and size formatting, size scaling
 * and its inverse, connect-mode name conversion, splitting and joining seconds, empty-text
 * fallback, character removal, version shortening and random passwords. initTestCase sets a
 * Russian default locale, which the expected strings depend on, for example through the decimal
 * comma. The one test that switches locale restores it before comparing, so later tests still run
 * under Russian. Each _data slot declares named columns that the matching slot reads with QFETCH.
 * Several tests feed a result back through its inverse to check that the round trip returns the
 * input.
 */
#include "core/Formatters.h"
#include "core/OperationLog.h"
#include "core/Russian.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

#include <stdexcept>

using namespace Core;

class TestFormatters : public QObject
{
    Q_OBJECT

private slots:
    // The locale must be set before any row runs, because FormatSize takes its decimal separator
    // from the default locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void formatInterval_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("expected");
        // A one-digit count is padded with an extra space, so "0  мсек." has two spaces where "999
        // мсек." has one.
        QTest::newRow("zero") << qint64(0) << "0  мсек.";
        QTest::newRow("999 ms") << qint64(999) << "999 мсек.";
        QTest::newRow("1000 ms") << qint64(1000) << "1  сек.";
        QTest::newRow("5 s") << qint64(5000) << "5  сек.";
        // Counts truncate rather than round: 59999 ms is 59.999 s and shows as 59, and the unit
        // only moves up at exactly 60000.
        QTest::newRow("59999 ms") << qint64(59999) << "59 сек.";
        QTest::newRow("60000 ms") << qint64(60000) << "1  мин.";
        QTest::newRow("3599999 ms") << qint64(3599999) << "59 мин.";
        QTest::newRow("3600000 ms") << qint64(3600000) << "1  час.";
        QTest::newRow("86399999 ms") << qint64(86399999) << "23 час.";
        QTest::newRow("86400000 ms") << qint64(86400000) << "1  дн.";
        QTest::newRow("60 days") << qint64(5184000000) << "60 дн.";
        // The day count is not capped or carried into larger units, so 400 days stay in days.
        QTest::newRow("400 days") << qint64(400) * 86400000 << "400 дн.";
    }
    void formatInterval()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, expected);
        QCOMPARE(FormatInterval(milliseconds), expected);
    }

    void formatIntervalSec_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0  сек.";
        QTest::newRow("59") << qint64(59) << "59 сек.";
        QTest::newRow("60") << qint64(60) << "1  мин.";
        QTest::newRow("3599") << qint64(3599) << "59 мин.";
        QTest::newRow("3600") << qint64(3600) << "1  час.";
        QTest::newRow("86399") << qint64(86399) << "23 час.";
        QTest::newRow("86400") << qint64(86400) << "1  дн.";
        // 315360000 / 86400 = 3650, so ten 365-day years still read as days.
        QTest::newRow("10 years") << qint64(315360000) << "3650 дн.";
    }
    void formatIntervalSec()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(FormatIntervalSec(seconds), expected);
    }

    void formatSize_data()
    {
        QTest::addColumn<QVariant>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << QVariant(0) << "0 байт";
        QTest::newRow("512") << QVariant(512) << "512 байт";
        // A size moves to the next unit only when it is strictly above 1024, so exactly 1024 stays
        // in bytes.
        QTest::newRow("1024 stays bytes") << QVariant(1024) << "1024 байт";
        // 1025 / 1024 = 1.00098, which rounds to 1.00 at two decimals and is shown without the
        // zero decimals.
        QTest::newRow("1025") << QVariant(1025) << "1 Кб";
        QTest::newRow("1536") << QVariant(1536) << "1,5 Кб";
        // 1290 / 1024 = 1.2598, rounded to two decimals gives 1,26.
        QTest::newRow("two decimals") << QVariant(1024 + 256 + 10) << "1,26 Кб";
        // 1073741824 bytes divide to exactly 1024 MB, which is not above 1024, so they do not
        // become 1 GB.
        QTest::newRow("1 GiB") << QVariant(qlonglong(1073741824)) << "1024 Мб";
        QTest::newRow("1 TiB + 1") << QVariant(qlonglong(1099511627777)) << "1 Тб";
        QTest::newRow("1024 TiB") << QVariant(qlonglong(1) << 50) << "1024 Тб";
        // 2·1024⁵ is past the terabyte step, and the expected text is the bare reduced number with
        // no unit.
        QTest::newRow("beyond every unit") << QVariant(std::pow(1024.0, 5) * 2) << "2";
        QTest::newRow("unsigned") << QVariant(quint64(2048)) << "2 Кб";
        QTest::newRow("float") << QVariant(1536.0) << "1,5 Кб";
        // Numeric text inside a QVariant is accepted as a number of bytes, just like the integer
        // variants.
        QTest::newRow("numeric text") << QVariant(QStringLiteral("2048")) << "2 Кб";
    }
    void formatSize()
    {
        QFETCH(QVariant, bytes);
        QFETCH(QString, expected);
        QCOMPARE(FormatSize(bytes), expected);
    }

    void formatSizeUsesTheLocalesSeparator()
    {
        // The text is produced under an English locale, and the Russian default is restored before
        // QCOMPARE, so a failing compare cannot leave English in place for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const QString text = FormatSize(1536);
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QCOMPARE(text, QStringLiteral("1.5 Кб"));
    }

    void nonNumbersAreRefused_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text") << QVariant(QStringLiteral("много"));
        QTest::newRow("null") << QVariant();
        QTest::newRow("date") << QVariant(QDate(2024, 1, 1));
    }
    void nonNumbersAreRefused()
    {
        QFETCH(QVariant, value);
        int steps = 0;
        // Text that is not a number, a null variant and a date must all throw
        // std::invalid_argument from both formatting entry points.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FormatSize(value));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ReduceSize(value, steps));
    }

    void scaleSize_data()
    {
        QTest::addColumn<qlonglong>("bytes");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("steps");
        QTest::newRow("1024") << qlonglong(1024) << 1024.0 << 0;
        // ScaleSize divides while the value is above 1024 and may leave a fraction: 1025 gives
        // 1.0009765625 after one step.
        QTest::newRow("1025") << qlonglong(1025) << 1.0009765625 << 1;
        QTest::newRow("1 MiB") << qlonglong(1048576) << 1024.0 << 1;
        // 1048577 / 1024 = 1024.00098 is still above 1024, so a second step gives 1048577 /
        // 1048576.
        QTest::newRow("1 MiB + 1") << qlonglong(1048577) << 1048577.0 / 1048576 << 2;
    }
    void scaleSize()
    {
        QFETCH(qlonglong, bytes);
        QFETCH(double, value);
        QFETCH(int, steps);
        // The -1 start makes a failure to write the steps argument show up in the comparison.
        int actualSteps = -1;
        QCOMPARE(ScaleSize(bytes, actualSteps), value);
        QCOMPARE(actualSteps, steps);
    }

    void reduceSize_data()
    {
        QTest::addColumn<qlonglong>("bytes");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("letter");
        QTest::newRow("small") << qlonglong(100) << 100.0 << 0 << "";
        // The rows show ReduceSize stepping only while the value is above 1024 and divides by 1024
        // exactly, so exactly 1024 is not stepped.
        QTest::newRow("1024 stays bytes") << qlonglong(1024) << 1024.0 << 0 << "";
        // 1536 / 1024 = 1.5 is not whole, so 1536 stays in bytes.
        QTest::newRow("1536 not whole in K") << qlonglong(1536) << 1536.0 << 0 << "";
        QTest::newRow("2048") << qlonglong(2048) << 2.0 << 1 << "K";
        // 1048576 steps once to 1024, which is no longer above 1024, so the result is 1024K rather
        // than 1M.
        QTest::newRow("1 MiB is 1024K") << qlonglong(1048576) << 1024.0 << 1 << "K";
        QTest::newRow("10 MiB") << qlonglong(10485760) << 10.0 << 2 << "M";
        // 1572864 steps to 1536K; 1536 / 1024 is not whole, so it stops at K.
        QTest::newRow("1.5 MiB") << qlonglong(1572864) << 1536.0 << 1 << "K";
        QTest::newRow("2 GiB") << qlonglong(2147483648) << 2.0 << 3 << "G";
        // Four steps reach terabytes, for which SizeUnitLetter gives an empty letter.
        QTest::newRow("2 TiB has no letter") << (qlonglong(2) << 40) << 2.0 << 4 << "";
    }
    void reduceSize()
    {
        QFETCH(qlonglong, bytes);
        QFETCH(double, value);
        QFETCH(int, steps);
        QFETCH(QString, letter);
        int actualSteps = -1;
        const double reduced = ReduceSize(bytes, actualSteps);
        QCOMPARE(reduced, value);
        QCOMPARE(actualSteps, steps);
        QCOMPARE(SizeUnitLetter(actualSteps), letter);
        // The clause reads back as the same number of bytes.
        QCOMPARE(UnitsToBytes(actualSteps, qint64(reduced)), bytes);
    }

    void unitsToBytes_data()
    {
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("bytes") << 0 << 10.0 << qint64(10);
        QTest::newRow("1.5K") << 1 << 1.5 << qint64(1536);
        // 0.0009 × 1024 = 0.92, which truncates to 0 bytes.
        QTest::newRow("fraction truncates") << 1 << 0.0009 << qint64(0);
        QTest::newRow("10G") << 3 << 10.0 << qint64(10737418240);
        QTest::newRow("8T") << 4 << 8.0 << qint64(8796093022208);
    }
    void unitsToBytes()
    {
        QFETCH(int, steps);
        QFETCH(double, value);
        QFETCH(qint64, bytes);
        QCOMPARE(UnitsToBytes(steps, value), bytes);
        // The integer overload is only checked for whole values, because casting 1.5 to qint64
        // would change the input.
        if (value == std::floor(value))
            QCOMPARE(UnitsToBytes(steps, qint64(value)), bytes);
    }

    void connectModes_data()
    {
        QTest::addColumn<QString>("modeName");
        QTest::addColumn<QString>("connectMode");
        QTest::addColumn<QString>("backToName");
        // An empty or NORMAL name maps to cmNormal, but converting back gives an empty name, so
        // NORMAL never appears in the output.
        QTest::newRow("empty") << ""
                               << "cmNormal"
                               << "";
        QTest::newRow("NORMAL") << "NORMAL"
                                << "cmNormal"
                                << "";
        QTest::newRow("normal") << "normal"
                                << "cmNormal"
                                << "";
        QTest::newRow("SYSDBA") << "SYSDBA"
                                << "cmSysDBA"
                                << "SYSDBA";
        QTest::newRow("sysdba") << "sysdba"
                                << "cmSysDBA"
                                << "SYSDBA";
        QTest::newRow("SYSOPER") << "SYSOPER"
                                 << "cmSysOper"
                                 << "SYSOPER";
        // An unknown name gives an empty option text and no mode, and converting the empty text
        // back gives no name.
        QTest::newRow("unknown") << "SYSASM"
                                 << ""
                                 << "";
    }
    void connectModes()
    {
        QFETCH(QString, modeName);
        QFETCH(QString, connectMode);
        QFETCH(QString, backToName);
        QCOMPARE(ModeNameToConnectMode(modeName), connectMode);
        QCOMPARE(ConnectModeToModeName(connectMode), backToName);
        // The mode itself, as logons take it, and its option text back.
        const std::optional<Oracle::ConnectMode> mode = ConnectModeOfName(modeName);
        // A mode exists exactly when the name converts to a non-empty option text.
        QCOMPARE(mode.has_value(), !connectMode.isEmpty());
        QCOMPARE(ConnectModeOfOption(connectMode), mode);
        if (mode)
            QCOMPARE(ConnectModeOption(*mode), connectMode);
    }

    void connectModeOptionTexts_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("modeName");
        // Option text is matched regardless of case, so cmSysDba and CMSYSOPER are still
        // recognised.
        QTest::newRow("cmSysDba, other case") << "cmSysDba"
                                              << "SYSDBA";
        QTest::newRow("CMSYSOPER") << "CMSYSOPER"
                                   << "SYSOPER";
        QTest::newRow("cmNormal") << "cmNormal"
                                  << "";
        QTest::newRow("unknown") << "cmSysAsm"
                                 << "";
    }
    void connectModeOptionTexts()
    {
        QFETCH(QString, option);
        QFETCH(QString, modeName);
        QCOMPARE(ConnectModeToModeName(option), modeName);
    }

    // Whatever the machine's locale, the console formats as a Russian administrator reads, and
    // Qt's own dialogs speak Russian.
    void russianOnAnyDesktop()
    {
        // Starting from the C locale shows that the following expectations come from
        // InstallRussian and not from initTestCase.
        QLocale::setDefault(QLocale::c());
        QVERIFY(InstallRussian(*QCoreApplication::instance()));
        // Qt's own platform strings, such as the Cancel button label, must come back translated
        // once InstallRussian has run.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
        QCOMPARE(OperationLog::StampText(QDateTime(QDate(2026, 12, 13), QTime(5, 2, 0))),
                 QStringLiteral("13.12.2026 05:02:00"));
        // 1234567 / 1048576 = 1.177, shown with two decimals and a comma as 1,18 Мб.
        QCOMPARE(FormatSize(1234567), QStringLiteral("1,18 Мб"));
        QVERIFY(QRegularExpression(QStringLiteral("^Обновление: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"))
                    .match(UpdateTimeText())
                    .hasMatch());
    }

    void splitAndJoinSeconds_data()
    {
        QTest::addColumn<quint32>("seconds");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("secs");
        QTest::newRow("zero") << quint32(0) << 0 << 0 << 0 << 0;
        QTest::newRow("one of each") << quint32(86400 + 3600 + 60 + 1) << 1 << 1 << 1 << 1;
        QTest::newRow("just under a day") << quint32(86399) << 0 << 23 << 59 << 59;
        // 4294967295 = 49710 × 86400 + 23295, and 23295 s = 6 h 28 min 15 s, so the largest
        // quint32 splits without loss.
        QTest::newRow("largest") << quint32(4294967295u) << 49710 << 6 << 28 << 15;
    }
    void splitAndJoinSeconds()
    {
        QFETCH(quint32, seconds);
        QFETCH(int, days);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, secs);
        const DaysTime parts = SplitSeconds(seconds);
        QCOMPARE(int(parts.days), days);
        QCOMPARE(int(parts.hours), hours);
        QCOMPARE(int(parts.minutes), minutes);
        QCOMPARE(int(parts.seconds), secs);
        QCOMPARE(JoinSeconds(parts.days, parts.hours, parts.minutes, parts.seconds),
                 qint64(seconds));
    }

    void joinSecondsDoesNotWrap()
    {
        // 65535 × 86400 is about 5.66 billion, above the 32-bit unsigned range, so JoinSeconds
        // must compute in 64 bits to return the exact sum.
        QCOMPARE(JoinSeconds(65535, 23, 59, 59), qint64(65535) * 86400 + 86399);
    }

    void ifEmpty_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "<нет>";
        // Spaces, tabs and line breaks alone count as empty and are replaced by the fallback.
        QTest::newRow("blanks and controls") << " \t\r\n "
                                             << "<нет>";
        // Text that is not empty is returned with its surrounding spaces intact.
        QTest::newRow("kept untrimmed") << "  a "
                                        << "  a ";
        // A non-breaking space counts as text, so the fallback is not used for it.
        QTest::newRow("non-breaking space is text") << QString(QChar(0xA0)) << QString(QChar(0xA0));
    }
    void ifEmpty()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IfEmpty(text, QStringLiteral("<нет>")), expected);
    }

    void removeChars_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("expected");
        // Every occurrence of every character in the set is removed, not only leading or trailing
        // ones.
        QTest::newRow("quotes") << "\"SYS\".'X'"
                                << "\"'"
                                << "SYS.X";
        QTest::newRow("nothing to remove") << "abc"
                                           << "xyz"
                                           << "abc";
        // An empty set removes nothing.
        QTest::newRow("empty set") << "abc"
                                   << ""
                                   << "abc";
        QTest::newRow("everything") << "aaa"
                                    << "a"
                                    << "";
        QTest::newRow("cyrillic") << "Привет, мир"
                                  << ", "
                                  << "Приветмир";
    }
    void removeChars()
    {
        QFETCH(QString, text);
        QFETCH(QString, set);
        QFETCH(QString, expected);
        QCOMPARE(RemoveChars(text, set), expected);
    }

    void shortVersion_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.5.0.0") << "2.5.0.0"
                                 << "2.5";
        QTest::newRow("2.5.1.0") << "2.5.1.0"
                                 << "2.5.1";
        QTest::newRow("at most two steps") << "1.0.0.0"
                                           << "1.0";
        QTest::newRow("no trailing zero") << "1.2.3.4"
                                          << "1.2.3.4";
        // Only parts equal to zero are dropped; "10" ends in 0 but is kept.
        QTest::newRow("ten is no zero part") << "1.10"
                                             << "1.10";
        QTest::newRow("empty") << ""
                               << "";
    }
    void shortVersion()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(ShortVersion(version), expected);
    }

    void programVersionComesFromTheBuild()
    {
        // The version the program reports must match the text FileVersionText makes from the
        // version macro defined at build time.
        QCOMPARE(GetFileVersion(), FileVersionText(QStringLiteral(QUVINTA_VERSION)));
        QVERIFY(!GetFileVersion().isEmpty());
    }

    void randomPasswordShape()
    {
        // A password is one capital letter followed by 28 characters from capitals, digits, "$",
        // "_" and "#", 29 characters in all.
        static const QRegularExpression shape(QStringLiteral("^[A-Z][A-Z0-9$_#]{28}$"));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i) {
            const QString password = RandomPassword();
            QVERIFY2(shape.match(password).hasMatch(), qPrintable(password));
            seen.insert(password);
        }
        // Passwords drawn one right after another are not the same.
        QCOMPARE(seen.size(), 200);
    }
};

// No window is shown, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
