#include "MonitoringFixtures.h"

#include "core/Formatters.h"
#include "listforms/FindFrame.h"
#include "listforms/SqlEditForm.h"
#include "monitoring/SessionPropsForm.h"

#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTreeWidget>

using Monitoring::KillKind;
using Monitoring::TSessionPropsForm;

namespace {

const QString serialOf47 = QStringLiteral("15213");

QString serialOf(Console &console, const QString &sid)
{
    return console.query(QStringLiteral("SELECT serial# FROM v$session WHERE sid = ") + sid)
        .value(0);
}

TSessionPropsForm *open(Console &console, const QString &sid, const QString &user)
{
    return TSessionPropsForm::Open(sid, serialOf(console, sid), user);
}


QString valueOf(QTreeWidget *tree, const QString &name)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        if ((*it)->parent() && (*it)->text(0) == name)
            return (*it)->text(1);
    }
    return QStringLiteral("<none>");
}

QTreeWidgetItem *itemNamed(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// One session's properties: the general page, lazily loaded pages, refresh, the session that
// went away, kill and disconnect of this session, the comment page.
class TestSessionProps : public QObject
{
    Q_OBJECT

private slots:
    void generalPage_data();
    void generalPage();
    void optionalApplicationRows();
    void waitTime_data();
    void waitTime();
    void refreshKeepsExpandedAndFocused();
    void pagesLoadWhenShown_data();
    void pagesLoadWhenShown();
    void refreshReloadsTheShownPagesOnly();
    void sqlEditorsHighlightAsTheSqlDialog();
    void sessionGone();
    void killThisSession();
    void comment();
    void commentQueryFailing();
};

void TestSessionProps::generalPage_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("sqlId");
    QTest::newRow("9.2, by address") << "9.2.0.8.0"
                                     << "";
    QTest::newRow("19, by SQL_ID") << "19.0.0.0.0"
                                   << "428jdt13kyzvm";
}

void TestSessionProps::generalPage()
{
    QFETCH(QString, release);

    MonitoringConsole console(release);
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    QVERIFY(form);
    QCOMPARE(console.main().pcMain()->currentWidget(), form);
    QCOMPARE(console.main().pcMain()->tabText(console.main().pcMain()->currentIndex()),
             QStringLiteral("Свойства сеанса: SCOTT (47)"));

    const QStringList left = treeRows(form->vstGeneral1());
    QCOMPARE(left.mid(0, 7), (QStringList{"Сервер", "Сервер/SID=47", "Сервер/SERIAL=" + serialOf47,
                                          "Сервер/SPID=9801", "Сервер/USERNAME=SCOTT",
                                          "Сервер/STATUS=ACTIVE", left.at(6)}));
    QVERIFY(left.at(6).startsWith(QStringLiteral("Сервер/LOGON_TIME=")));
    QVERIFY(left.contains(QStringLiteral("Клиент/OSUSER=tomcat")));
    QVERIFY(left.contains(QStringLiteral("Приложение/MODULE=payroll")));
    QVERIFY(left.contains(QStringLiteral("Приложение/ACTION=save_bonus")));
    QVERIFY(left.contains(QStringLiteral("Приложение/LAST_CALL_ET=14 мин.")));
    QCOMPARE(itemNamed(form->vstGeneral1(), "STATUS")->foreground(1).color(), QColor(Qt::red));

    const QStringList right = treeRows(form->vstGeneral2());
    QVERIFY(right.contains(QStringLiteral("Ожидание/EVENT=enq: TX - row lock contention")));
    QVERIFY(right.contains(QStringLiteral("Ожидание/TIME=14 мин.")));
    QVERIFY(!right.filter(QStringLiteral("Ожидание/P1=")).isEmpty());
    QVERIFY(right.contains(QStringLiteral("Ввод-Вывод")));
    QVERIFY(!right.filter(QStringLiteral("Статистика/session logical reads=")).isEmpty());
    // Both trees open expanded.
    QVERIFY(itemNamed(form->vstGeneral1(), "Клиент")->isExpanded());
    QVERIFY(itemNamed(form->vstGeneral2(), "Статистика")->isExpanded());

    // The current statement, and the previous one on the other tab.
    const QString current = form->edSQL()->text();
    QVERIFY(current.contains(QStringLiteral("UPDATE")));
    form->tcSQL()->setCurrentIndex(1);
    const QString previous = form->edSQL()->text();
    QVERIFY(!previous.isEmpty());
    QVERIFY(previous != current);
    form->actRefresh()->trigger();
    QCOMPARE(form->edSQL()->text(), previous);
}

void TestSessionProps::optionalApplicationRows()
{
    MonitoringConsole console;
    // The job slave has no module, action or client info.
    TSessionPropsForm *form = open(console, QStringLiteral("24"), QStringLiteral("HR"));
    const QStringList left = treeRows(form->vstGeneral1());
    QVERIFY(left.filter(QStringLiteral("/MODULE=")).isEmpty());
    QVERIFY(left.filter(QStringLiteral("/ACTION=")).isEmpty());
    QVERIFY(left.filter(QStringLiteral("/CLIENT_INFO=")).isEmpty());
    QVERIFY(!left.filter(QStringLiteral("Приложение/COMMAND=")).isEmpty());
}

void TestSessionProps::waitTime_data()
{
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("time");
    QTest::newRow("waiting for 845 s") << "47"
                                       << "14 мин.";
    QTest::newRow("below 10 ms") << "60"
                                 << "< 10 мсек.";
    QTest::newRow("35 hundredths") << "70"
                                   << "350 мсек.";
}

void TestSessionProps::waitTime()
{
    QFETCH(QString, sid);
    QFETCH(QString, time);

    MonitoringConsole console;
    TSessionPropsForm *form = open(console, sid, QStringLiteral("X"));
    QCOMPARE(valueOf(form->vstGeneral2(), QStringLiteral("TIME")), time);
}

void TestSessionProps::refreshKeepsExpandedAndFocused()
{
    MonitoringConsole console;
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    itemNamed(form->vstGeneral1(), "Клиент")->setExpanded(false);
    form->vstGeneral2()->setCurrentItem(itemNamed(form->vstGeneral2(), "EVENT"));

    form->actRefresh()->trigger();
    QVERIFY(!itemNamed(form->vstGeneral1(), "Клиент")->isExpanded());
    QVERIFY(itemNamed(form->vstGeneral1(), "Сервер")->isExpanded());
    QCOMPARE(form->vstGeneral2()->currentItem()->text(0), QStringLiteral("EVENT"));
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
}

void TestSessionProps::pagesLoadWhenShown_data()
{
    QTest::addColumn<QString>("release");
    QTest::newRow("9.2") << "9.2.0.8.0";
    QTest::newRow("10.2") << "10.2.0.4.0";
}

void TestSessionProps::pagesLoadWhenShown()
{
    QFETCH(QString, release);

    MonitoringConsole console(release);
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    QVERIFY(form->IsPageLoaded(TSessionPropsForm::pgGeneral));
    QVERIFY(!form->IsPageLoaded(TSessionPropsForm::pgCursors));
    QCOMPARE(form->vstCursors()->vstModel().nodeCount(), 0);

    form->pcMain()->setCurrentIndex(TSessionPropsForm::pgCursors);
    QVERIFY(form->IsPageLoaded(TSessionPropsForm::pgCursors));
    const int cursors = form->vstCursors()->vstModel().nodeCount();
    QVERIFY(cursors > 0);
    QCOMPARE(form->lCursorsCount()->text(), QStringLiteral("Строк: %1").arg(cursors));
    // The focused cursor's statement, whole, in the lower editor.
    form->vstCursors()->focusNode(0);
    const QString start = ListForms::VSTValueText(
        ListForms::VSTGetNodeValue(form->vstCursors()->vstModel(), 0, "SQL_TEXT"));
    QVERIFY(!start.isEmpty());
    QVERIFY(form->edCursorSQL()->text().startsWith(start.left(20)));

    for (int page : {TSessionPropsForm::pgTrans, TSessionPropsForm::pgLocks,
                     TSessionPropsForm::pgStats, TSessionPropsForm::pgEvents})
        form->pcMain()->setCurrentIndex(page);
    // The waiter of the chain has a transaction of its own and waits for a row lock.
    QVERIFY(form->vstTrans()->vstModel().nodeCount() >= 1);
    QVERIFY(nodeWith(*form->vstLocks(), "REQUEST", "Exclusive") >= 0);
    QVERIFY(form->vstStats()->vstModel().nodeCount() > 10);

    // Wait totals are hundredths of a second.
    ListForms::VSTGrid &events = *form->vstEvents();
    QVERIFY(events.vstModel().nodeCount() > 0);
    const int column = columnOf(events, "TIME_WAITED");
    const double waited =
        ListForms::VSTGetNodeValue(events.vstModel(), 0, "TIME_WAITED").toDouble();
    QCOMPARE(events.vstModel().cellText(0, column), Core::FormatInterval(qint64(waited) * 10));

    // A refresh reloads every page shown so far.
    const int before = console.logCount();
    form->actRefresh()->trigger();
    QCOMPARE(console.logSince(before), QStringList());
    QCOMPARE(form->vstCursors()->vstModel().nodeCount(), cursors);
}

void TestSessionProps::refreshReloadsTheShownPagesOnly()
{
    MonitoringConsole console;
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    form->pcMain()->setCurrentIndex(TSessionPropsForm::pgLocks);
    const int locks = form->vstLocks()->vstModel().nodeCount();
    QVERIFY(locks > 0);
    form->pcMain()->setCurrentIndex(TSessionPropsForm::pgGeneral);

    // The session takes one more lock and waits for something else, behind the form's back.
    console.changeInstance(QStringLiteral(
        "INSERT INTO \"demo_v$lock\" (addr, kaddr, sid, type, id1, id2, lmode, request, ctime,"
        " block, con_id) VALUES ('00000000A4FF0003', '00000000A4FF0003', 47, 'TM', 12345, 0,"
        " 3, 0, 10, 0, 0);"
        "UPDATE \"demo_v$session\" SET event = 'db file sequential read' WHERE sid = 47;"));
    QVERIFY(valueOf(form->vstGeneral2(), "EVENT") != QStringLiteral("db file sequential read"));
    form->lUpdateTime()->clear();
    form->actRefresh()->trigger();

    QCOMPARE(form->vstLocks()->vstModel().nodeCount(), locks + 1);
    QCOMPARE(valueOf(form->vstGeneral2(), "EVENT"), QStringLiteral("db file sequential read"));
    QVERIFY(form->lUpdateTime()->text().startsWith(QStringLiteral("Обновление: ")));
    // Pages never shown stay unloaded.
    QVERIFY(!form->IsPageLoaded(TSessionPropsForm::pgCursors));
    QCOMPARE(form->vstCursors()->vstModel().nodeCount(), 0);
}

void TestSessionProps::sqlEditorsHighlightAsTheSqlDialog()
{
    MonitoringConsole console;
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    ListForms::TSqlEditForm dialog(QString(), true);
    const QsciLexer *reference = dialog.Editor()->lexer();
    for (QsciScintilla *editor : {form->edSQL(), form->edCursorSQL()}) {
        const QsciLexer *lexer = editor->lexer();
        QVERIFY(lexer);
        QVERIFY(editor->isReadOnly());
        for (int style : {QsciLexerSQL::Comment, QsciLexerSQL::CommentLine,
                          QsciLexerSQL::SingleQuotedString, QsciLexerSQL::PlusKeyword,
                          QsciLexerSQL::Keyword}) {
            QCOMPARE(lexer->color(style), reference->color(style));
            QCOMPARE(lexer->font(style), reference->font(style));
        }
    }
    QCOMPARE(form->edSQL()->lexer()->color(QsciLexerSQL::SingleQuotedString), QColor(0, 128, 0));
}

void TestSessionProps::sessionGone()
{
    MonitoringConsole console;
    auto scott = Oracle::createSession(Console::Server);
    scott->connect(Console::params(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    const QString sid = ListForms::VSTValueText(
        scott->query(QStringLiteral("SELECT sys_context('USERENV', 'SID') FROM dual")).rows[0][0]);
    TSessionPropsForm *form = open(console, sid, QStringLiteral("SCOTT"));
    QCOMPARE(valueOf(form->vstGeneral1(), QStringLiteral("SID")), sid);
    form->pcMain()->setCurrentIndex(TSessionPropsForm::pgLocks);

    scott->disconnect();
    ModalScript modal;
    form->actRefresh()->trigger();
    // One message for each page that reloads: the general page and the locks.
    QCOMPARE(modal.messages(), (QStringList{"Сеанс отсутствует!", "Сеанс отсутствует!"}));
    QCOMPARE(valueOf(form->vstGeneral1(), QStringLiteral("SID")), QStringLiteral("<none>"));
    QCOMPARE(form->vstLocks()->vstModel().nodeCount(), 0);
}

void TestSessionProps::killThisSession()
{
    MonitoringConsole console;
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    ModalScript modal;
    modal.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int before = console.logCount();
    form->Actions().actDisconnectPostTransaction->trigger();
    QCOMPARE(modal.messages(),
             QStringList{"Вы уверены, что хотите отключить с ожиданием завершения транзакции "
                         "этот сеанс?"});
    QCOMPARE(
        console.logSince(before).filter(QStringLiteral("ALTER SYSTEM")),
        QStringList{"ALTER SYSTEM DISCONNECT SESSION '47," + serialOf47 + "' POST_TRANSACTION"});
    // Refreshed: the session is still there, killed.
    QCOMPARE(valueOf(form->vstGeneral1(), QStringLiteral("STATUS")), QStringLiteral("KILLED"));
    QCOMPARE(itemNamed(form->vstGeneral1(), "STATUS")->foreground(1).color(),
             QColor(192, 192, 192));
}

void TestSessionProps::comment()
{
    MonitoringConsole console;
    console.conf().SetValue(QStringLiteral("SessProps"), QStringLiteral("ShowComment"),
                            QStringLiteral("True"));
    console.conf().SetValue(QStringLiteral("SessProps"), QStringLiteral("SQLComment"),
                            QStringLiteral("SELECT '<b>' || username || '</b> ' || "
                                           "account_status FROM dba_users WHERE username = :who"));
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    QVERIFY(form->chkShowComment()->isChecked());
    form->pcMain()->setCurrentIndex(TSessionPropsForm::pgComment);
    QCOMPARE(form->hvComment()->toPlainText().trimmed(), QStringLiteral("SCOTT OPEN"));

    // Switched off, the viewer is cleared and the choice kept.
    form->chkShowComment()->click();
    QCOMPARE(form->hvComment()->toPlainText(), QString());
    QCOMPARE(console.conf().GetValue("SessProps", "ShowComment").toString(),
             QStringLiteral("False"));
}

void TestSessionProps::commentQueryFailing()
{
    MonitoringConsole console;
    console.conf().SetValue(QStringLiteral("SessProps"), QStringLiteral("ShowComment"),
                            QStringLiteral("True"));
    ModalScript modal;
    // An empty query with the comment switched on: said once, and switched off.
    TSessionPropsForm *form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    QCOMPARE(modal.messages(), QStringList{"Не указан запрос для комментария. Вывод информации "
                                           "будет отключён."});
    QVERIFY(!form->chkShowComment()->isChecked());
    console.closeTab(form);

    console.conf().SetValue(QStringLiteral("SessProps"), QStringLiteral("ShowComment"),
                            QStringLiteral("True"));
    console.conf().SetValue(QStringLiteral("SessProps"), QStringLiteral("SQLComment"),
                            QStringLiteral("SELECT nothing FROM nowhere WHERE x = :1"));
    form = open(console, QStringLiteral("47"), QStringLiteral("SCOTT"));
    form->pcMain()->setCurrentIndex(TSessionPropsForm::pgComment);
    QCOMPARE(modal.messages().size(), 2);
    QVERIFY(modal.messages().at(1).startsWith(
        QStringLiteral("При выполнении запроса коментария произошла ошибка: \r\nORA-00942")));
    QVERIFY(modal.messages().at(1).endsWith(QStringLiteral("Вывод комментария будет отключён.")));
    QVERIFY(!form->chkShowComment()->isChecked());
    QCOMPARE(console.conf().GetValue("SessProps", "ShowComment").toString(),
             QStringLiteral("False"));
}

QTEST_MAIN(TestSessionProps)
#include "tst_session_props.moc"
