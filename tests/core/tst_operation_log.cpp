#include "core/LogPanel.h"
#include "core/OperationLog.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTreeView>
#include <QtTest>

using Core::LogEntry;
using Core::OperationLog;

Q_DECLARE_METATYPE(QList<bool>)

class TestOperationLog : public QObject
{
    Q_OBJECT

private slots:
    void addLogSplitsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<bool>>("stampsPresent");

        QTest::newRow("one stamped line")
            << "ALTER USER SCOTT ACCOUNT LOCK" << true
            << QStringList{"ALTER USER SCOTT ACCOUNT LOCK"} << QList<bool>{true};
        QTest::newRow("one unstamped line")
            << "ORA-01918: user 'X' does not exist" << false
            << QStringList{"ORA-01918: user 'X' does not exist"} << QList<bool>{false};
        QTest::newRow("two lines, only the last stamped")
            << "first\nsecond" << true << QStringList{"first", "second"}
            << QList<bool>{false, true};
        QTest::newRow("trailing break and blanks")
            << "ORA-00604: error\nORA-01031: insufficient privileges\n   \n  " << false
            << QStringList{"ORA-00604: error", "ORA-01031: insufficient privileges"}
            << QList<bool>{false, false};
        QTest::newRow("leading blanks and breaks")
            << " \n\t line" << true << QStringList{"line"} << QList<bool>{true};
        QTest::newRow("CR LF line breaks")
            << "one\r\ntwo\r\nthree" << true << QStringList{"one", "two", "three"}
            << QList<bool>{false, false, true};
        QTest::newRow("empty line inside")
            << "a\n\nb" << false << QStringList{"a", "", "b"} << QList<bool>{false, false, false};
        QTest::newRow("blank text is kept as passed")
            << "   " << true << QStringList{"   "} << QList<bool>{true};
        QTest::newRow("empty text") << "" << false << QStringList{""} << QList<bool>{false};
    }
    void addLogSplitsLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, stamped);
        QFETCH(QStringList, texts);
        QFETCH(QList<bool>, stampsPresent);

        OperationLog log;
        log.AddLog(QStringLiteral("earlier"), true);
        log.AddLog(text, stamped);
        const QVector<LogEntry> entries = log.entries().mid(1);
        QCOMPARE(entries.size(), texts.size());
        for (int i = 0; i < entries.size(); ++i) {
            QCOMPARE(entries[i].text, texts[i]);
            QCOMPARE(!entries[i].stamp.isEmpty(), stampsPresent[i]);
        }
    }

    void stampIsTheCurrentTime()
    {
        OperationLog log;
        const QString before = OperationLog::StampText(QDateTime::currentDateTime());
        log.AddLog(QStringLiteral("x"), true);
        const QString after = OperationLog::StampText(QDateTime::currentDateTime());
        QVERIFY(QStringList({before, after}).contains(log.entries().first().stamp));
    }

    // The locale's short date with the time to the second, whatever its short time format says.
    void stampShowsSeconds_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia)
                                 << "28.12.2000 23:58:07";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                                << "28.12.00 23:58:07";
        QTest::newRow("US English, twelve-hour clock")
            << QLocale(QLocale::English, QLocale::UnitedStates) << "12/28/00 11:58:07 PM";
        QTest::newRow("Japanese, units after the numbers")
            << QLocale(QLocale::Japanese, QLocale::Japan) << "2000/12/28 23時58分07秒";
    }
    void stampShowsSeconds()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, stamp);
        const QLocale previous;
        QLocale::setDefault(locale);
        const QString text =
            OperationLog::StampText(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 7)));
        QLocale::setDefault(previous);
        QCOMPARE(text, stamp);
    }

    void serverErrorsAreRed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::newRow("at the start") << "ORA-00942: table or view does not exist" << true;
        QTest::newRow("in the middle") << "Ошибка при выполнении: ORA-01031" << true;
        QTest::newRow("statement") << "DROP USER SCOTT CASCADE" << false;
        QTest::newRow("lower case") << "ora-00942" << false;
        QTest::newRow("other prefix") << "TNS-12541: TNS:no listener" << false;
    }
    void serverErrorsAreRed()
    {
        QFETCH(QString, text);
        QFETCH(bool, red);
        OperationLog log;
        Core::LogPanel panel(log);
        log.AddLog(text, true);
        QAbstractItemModel *model = panel.list()->model();
        QCOMPARE(model->rowCount(), 1);
        const QColor expected = red ? QColor(Qt::red) : QColor(Qt::black);
        for (int column = 0; column < 2; ++column)
            QCOMPARE(model->index(0, column).data(Qt::ForegroundRole).value<QColor>(), expected);
    }

    void panelShowsStampAndText()
    {
        OperationLog log;
        Core::LogPanel panel(log);
        log.AddLog(QStringLiteral("ALTER USER A ACCOUNT LOCK"), true);
        log.AddLog(QStringLiteral("ORA-01918: user 'A' does not exist\nsecond line"), false);
        QAbstractItemModel *model = panel.list()->model();
        QCOMPARE(model->rowCount(), 3);
        QCOMPARE(model->columnCount(), 2);
        QCOMPARE(model->index(0, 0).data().toString(), log.entries()[0].stamp);
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("ALTER USER A ACCOUNT LOCK"));
        QCOMPARE(model->index(2, 1).data().toString(), QStringLiteral("second line"));
        // At least the designed width, and wide enough for the stamps this locale writes.
        QVERIFY(panel.list()->columnWidth(0) >= 115);
        QVERIFY(panel.list()->columnWidth(0) >
                panel.list()->fontMetrics().horizontalAdvance(log.entries()[0].stamp));
        QVERIFY(panel.list()->isHeaderHidden());
    }

    void copyTakesTheSelectedEntriesInOrder()
    {
        OperationLog log;
        Core::LogPanel panel(log);
        log.AddLog(QStringLiteral("first"), true);
        log.AddLog(QStringLiteral("second"), false);
        log.AddLog(QStringLiteral("third"), false);
        QVERIFY(!panel.copyAction()->isEnabled());

        QItemSelectionModel *selection = panel.list()->selectionModel();
        QAbstractItemModel *model = panel.list()->model();
        selection->select(model->index(2, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection->select(model->index(0, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QVERIFY(panel.copyAction()->isEnabled());
        panel.copyAction()->trigger();
        const QString expected = log.entries()[0].stamp + QStringLiteral(" first\r\n third\r\n");
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);

        selection->clearSelection();
        QVERIFY(!panel.copyAction()->isEnabled());
    }
};

QTEST_MAIN(TestOperationLog)
#include "tst_operation_log.moc"
