/*
 * Checks the main window against a scripted console: the navigator tree, start menu, start-form
 * list and command availability it builds from the server release and the connection's rights, and
 * then favourites, tabs, window settings and connecting or switching profiles. Helpers flatten the
 * navigator into slash-joined caption paths and compare them with a full reference list pruned by
 * subtree, so each data row names only the roots that are hidden. Every test creates the Console
 * before the TMainForm and connects through the console, and the form is expected to reflect each
 * connection. RecordingForm and ColumnSettingsForm sit in tabs to record the order in which tabs
 * close and the profile that is current at that moment. Modal dialogs and message boxes are
 * answered by a ModalScript prepared in advance.
 */
#include "MainWindowFixtures.h"

#include "core/ConnForm.h"
#include "core/LogPanel.h"
#include "core/MainForm.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using Core::TMainForm;

namespace {

// Every node of the navigator as a path of captions, in tree order, with its number.
QStringList navigatorPaths(const QTreeWidget *tree)
{
    // Walks the tree depth-first in pre-order, so parents come before their children and siblings
    // keep their display order, which the exact list comparisons depend on.
    QStringList paths;
    // The lambda calls itself through this std::function, since a lambda cannot name itself. A
    // child's path is its parent's path plus '/' plus its caption, so "Мониторинг" then "Сеансы"
    // gives "Мониторинг/Сеансы".
    std::function<void(const QTreeWidgetItem *, const QString &)> add =
        [&](const QTreeWidgetItem *item, const QString &prefix) {
            // Captions are joined as they are, so a caption that contains '/' adds an extra
            // separator; the reference list spells those paths out the same way.
            const QString path = prefix + item->text(0);
            paths << path;
            for (int i = 0; i < item->childCount(); ++i)
                add(item->child(i), path + QLatin1Char('/'));
        };
    // Top-level items get an empty prefix, so a root's path is its bare caption.
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        add(tree->topLevelItem(i), QString());
    return paths;
}

// The navigator of a release 10 or later server for a user allowed the hidden parameters.
const QStringList FullNavigator = {
    "Безопасность",
    "Безопасность/Пользователи",
    "Безопасность/Роли",
    "Безопасность/Профили",
    "Безопасность/Аудит",
    "Безопасность/Аудит/Просмотр",
    "Безопасность/Аудит/Просмотр/Общий",
    "Безопасность/Аудит/Просмотр/Операторов",
    "Безопасность/Аудит/Просмотр/Сеансов",
    "Безопасность/Аудит/Просмотр/Доступа",
    "Безопасность/Аудит/Просмотр/Объектов",
    "Безопасность/Аудит/Опции",
    "Безопасность/Аудит/Опции/Операторов",
    "Безопасность/Аудит/Опции/Привилегий",
    "Безопасность/Аудит/Опции/Объектов",
    "Мониторинг",
    "Мониторинг/Сеансы",
    "Мониторинг/Сеансы/Блокировки",
    "Мониторинг/Сеансы/Ожидания",
    "Мониторинг/Сеансы/Транзакции",
    "Мониторинг/Сеансы/Ввод/вывод",
    "Мониторинг/Сеансы/Очереди",
    "Мониторинг/Процессы",
    "Мониторинг/Сигналы",
    "Мониторинг/Сигналы/Текущие",
    "Мониторинг/Сигналы/История",
    "Планировщик",
    "Планировщик/Задания",
    "Память",
    "Память/SGA",
    "Память/PGA",
    "Конфигурация",
    "Конфигурация/Параметры инициализации",
    "Конфигурация/Параметры инициализации/Скрытые параметры",
    "Хранение",
    "Хранение/Табличные пространства",
    "Хранение/Файлы данных",
    "Хранение/Отмена",
    "Хранение/Отмена/Сегменты отмены",
    "Хранение/Отмена/Статистика отмены",
    "Диагностика",
    "Диагностика/AWR",
    "Диагностика/AWR/Снимки",
    "Диагностика/ADDM",
    "Диагностика/ADDM/Задачи",
};

// Roots of the subtrees that some releases or rights leave out. The data rows list them under
// "absent", and the test works out the release from which of them are missing.
const QString Queues = QStringLiteral("Мониторинг/Сеансы/Очереди");
const QString Alerts = QStringLiteral("Мониторинг/Сигналы");
const QString Undo = QStringLiteral("Хранение/Отмена");
const QString Diagnostics = QStringLiteral("Диагностика");
const QString Hidden = QStringLiteral("Конфигурация/Параметры инициализации/Скрытые параметры");

// Keeps the order of paths and drops each path that is a removed root or lies under one. With
// Alerts removed, the node itself and its two children go, while "Мониторинг/Сеансы" stays. An
// empty removed list returns every path.
QStringList withoutSubtrees(const QStringList &paths, const QStringList &removed)
{
    QStringList kept;
    for (const QString &path : paths) {
        const bool gone = std::any_of(removed.begin(), removed.end(), [&](const QString &root) {
            // The '/' after the root stops a sibling whose caption only begins with the root's
            // caption from being removed as if it were a child.
            return path == root || path.startsWith(root + QLatin1Char('/'));
        });
        if (!gone)
            kept << path;
    }
    return kept;
}

// Reads only the top level, which is enough for the flat favourites list.
QStringList itemTexts(const QTreeWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(0);
    return texts;
}

// Compares full paths, so the two "Объектов" leaves, under Просмотр and under Опции, are told
// apart. The walk does not stop at a match, so the last match in tree order wins, and nullptr is
// returned when nothing matches.
QTreeWidgetItem *findNavItem(QTreeWidget *tree, const QString &path)
{
    QTreeWidgetItem *found = nullptr;
    std::function<void(QTreeWidgetItem *, const QString &)> look = [&](QTreeWidgetItem *item,
                                                                       const QString &prefix) {
        const QString itemPath = prefix + item->text(0);
        if (itemPath == path)
            found = item;
        for (int i = 0; i < item->childCount(); ++i)
            look(item->child(i), itemPath + QLatin1Char('/'));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        look(tree->topLevelItem(i), QString());
    return found;
}

// Reads the favourites from the console's live configuration, which the form updates on every
// change. Tests use storedProfileValue instead when they mean what SaveProfile has written.
QString favoritesText(Console &console)
{
    return console.conf()
        .GetValue(QStringLiteral("MainForm"), QStringLiteral("Favorites"))
        .toString();
}

// A form that notes when it is closed.
class RecordingForm : public QWidget
{
public:
    // The caption becomes the window title. The tab tests expect the tab text and the forms-menu
    // entries to match it.
    RecordingForm(const QString &caption, QStringList &closed)
        : m_closed(closed)
    {
        setWindowTitle(caption);
    }

protected:
    // Records the title before accepting, so the list shows closes in the order they happened, and
    // the close goes ahead.
    void closeEvent(QCloseEvent *event) override
    {
        m_closed << windowTitle();
        event->accept();
    }

private:
    // A reference to the caller's list, which must outlive every form that writes to it.
    QStringList &m_closed;
};

// A list form: it writes its column widths into the current profile as it closes.
class ColumnSettingsForm : public RecordingForm
{
public:
    // The widths are kept as given and written only when the form closes.
    ColumnSettingsForm(const QString &caption, QStringList &closed, const QString &widths)
        : RecordingForm(caption, closed)
        , m_widths(widths)
    {}

protected:
    // Writes through the global configuration store, so the value lands in whichever profile is
    // current when the tab closes. That shows whether tabs are closed before or after a connection
    // switches profiles. The base class then records the close.
    void closeEvent(QCloseEvent *event) override
    {
        Core::ConfStore->SetValue(QStringLiteral("SessAll"), QStringLiteral("ColsWidth"), m_widths);
        RecordingForm::closeEvent(event);
    }

private:
    QString m_widths;
};

// The column widths of the sessions list stored for a profile.
QString storedWidths(Console &console, const char *profile)
{
    return console.storedProfileValue(QLatin1String(profile), QStringLiteral("SessAll"),
                                      QStringLiteral("ColsWidth"));
}

// Returns the first action with a submenu whose text matches exactly, or nullptr if there is none.
QMenu *submenu(QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->menu() && action->text() == title)
            return action->menu();
    }
    return nullptr;
}

} // namespace

// QTest runs the private slots in declaration order, and each slot ending in _data supplies the
// rows for the slot of the same name without the suffix. The groups cover the navigator,
// favourites, tabs, the window, and connections.
class TestMainForm : public QObject
{
    Q_OBJECT

private slots:
    void navigatorByReleaseAndRights_data();
    void navigatorByReleaseAndRights();
    void commandFormIdsByRelease_data();
    void commandFormIdsByRelease();
    void navigatorEntryRunsItsOpener();
    void startMenuSelectsTheNodeDeepInTheTree();
    void navigatorEntriesFitThePanel();
    void commandsComeAliveWithTheirOpener();

    void favoritesAddRemoveAndMove();
    void favoritesOfEntriesNotOfferedStayStored();
    void reconnectListsEachFavoriteAndStartFormOnce();
    void reconnectAfterAJobOwnerLogonKeepsTheSavedPassword();
    void startFormOpensAfterTheFirstConnectionOnly();

    void tabsActivateByCaption();
    void closingTabs();
    void closeAllButTheActiveTab();
    void windowCloseClosesTabsLastToFirstAndSavesTheConfiguration();
    void windowSettingsAreAppliedAndTaken();

    void connectionShowsTheProfile();
    void startUpFromTheCommandLine();
    void startUpWithoutAConnectionFails();
    void profileSwitchAsksFirst();
    void profileSwitchWithoutSavedPasswordShowsTheDialog();
    void profileSwitchKeepsTheColumnSettingsOfTheClosedLists();
    void disconnectAndConnectCommandsCloseTheTabs();
    void cancelledConnectKeepsTheConnectionsProfile();
    void failedLogonKeepsTheWorkingConnection_data();
    void failedLogonKeepsTheWorkingConnection();
    void connectSavesTheClosedListsIntoTheProfileTheyBelongTo();
};

// One row per release and logon, with the subtree roots the navigator must leave out. The connect
// mode is carried as an int and cast back in the test.
void TestMainForm::navigatorByReleaseAndRights_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("absent");

    // The ConnectMode values are converted to int to fit the int column.
    const int normal = int(Oracle::ConnectMode::Normal);
    const int sysdba = int(Oracle::ConnectMode::SysDba);
    const int sysoper = int(Oracle::ConnectMode::SysOper);
    // Release 8.1.7 for an ordinary user hides all five roots. Release 9.2 brings Queues and Undo,
    // and release 10.2 brings Alerts and Diagnostics.
    QTest::newRow("8.1.7 SYSTEM") << "8.1.7.4.0"
                                  << "SYSTEM"
                                  << "manager" << normal
                                  << QStringList{Queues, Alerts, Undo, Diagnostics, Hidden};
    QTest::newRow("9.2 SYSTEM") << "9.2.0.8.0"
                                << "SYSTEM"
                                << "manager" << normal << QStringList{Alerts, Diagnostics, Hidden};
    // On the same release, SYSDBA brings back the hidden parameters. Compared with the row above,
    // this shows that the connect mode, not the release, decides them.
    QTest::newRow("9.2 SYS as SYSDBA")
        << "9.2.0.8.0"
        << "SYS"
        << "change_on_install" << sysdba << QStringList{Alerts, Diagnostics};
    QTest::newRow("10.2 SYSTEM") << "10.2.0.4.0"
                                 << "SYSTEM"
                                 << "manager" << normal << QStringList{Hidden};
    // On release 19 an ordinary user still lacks the hidden parameters, while the SYSDBA and
    // SYSOPER rows below see the full tree.
    QTest::newRow("19 SYSTEM") << "19.0.0.0.0"
                               << "SYSTEM"
                               << "manager" << normal << QStringList{Hidden};
    QTest::newRow("19 SYS as SYSDBA") << "19.0.0.0.0"
                                      << "SYS"
                                      << "change_on_install" << sysdba << QStringList{};
    QTest::newRow("19 SYS as SYSOPER") << "19.0.0.0.0"
                                       << "SYS"
                                       << "change_on_install" << sysoper << QStringList{};
    // A user other than SYS connecting as SYSDBA also gets the full tree, so the mode counts, not
    // the account name.
    QTest::newRow("19 another user as SYSDBA") << "19.0.0.0.0"
                                               << "ADMIN_DBA"
                                               << "admin_dba" << sysdba << QStringList{};
}

void TestMainForm::navigatorByReleaseAndRights()
{
    QFETCH(QString, release);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, mode);
    QFETCH(QStringList, absent);

    // The console is created with the release string the fixture reports for the server.
    Console console(release);
    // The form is created before the connect so that it picks up the connection that follows.
    TMainForm form;
    // The lists of release 10 exist: whether they are offered is the release's.
    for (const char *command : {"actAWRSnapshots", "actAlertsHistory"})
        form.SetOpener(QLatin1String(command), [](const Core::FormRequest &) {});
    // Openers are registered before connecting, so any difference in those two commands comes from
    // the release alone.
    QVERIFY(console.connect(user, password, Oracle::ConnectMode(mode)));
    // The comparison is order-sensitive: the tree must match the reference list node for node in
    // tree order.
    QCOMPARE(navigatorPaths(form.vstNav()), withoutSubtrees(FullNavigator, absent));

    // The start-form list holds every offered entry with a number, once, by its full caption.
    QStringList expectedStartForms;
    // Start forms are every node except the ones that only group others: top-level nodes, the
    // Просмотр and Опции groups, Alerts, AWR and ADDM. On the full tree that is 45 paths minus 7
    // roots minus 5 groups, which gives 33. Аудит, Сеансы, Отмена and Параметры инициализации have
    // children but still count.
    for (const QString &path : navigatorPaths(form.vstNav())) {
        if (path.count(QLatin1Char('/')) == 0 || path.endsWith(QStringLiteral("/Просмотр")) ||
            path.endsWith(QStringLiteral("/Опции")) || path == Alerts ||
            path == QStringLiteral("Диагностика/AWR") || path == QStringLiteral("Диагностика/ADDM"))
            continue;
        expectedStartForms << path;
    }
    // Only the count is checked here. The captions are compound names such as "Аудит сеансов", not
    // node texts, so a few of them are checked by name below.
    QCOMPARE(form.StartForms().size(), expectedStartForms.size());
    QStringList captions;
    for (const Core::StartForm &entry : form.StartForms())
        captions << entry.Caption;
    // The session-audit start form is offered on every release in the table.
    QVERIFY(captions.contains(QStringLiteral("Аудит сеансов")));
    QCOMPARE(captions.contains(QStringLiteral("Синалы - История")), !absent.contains(Alerts));
    QCOMPARE(captions.contains(QStringLiteral("Скрытые параметры")), !absent.contains(Hidden));

    // In the data table, Queues is missing only on release 8 and Diagnostics only below release
    // 10, so their presence stands for "release 9 or later" and "release 10 or later".
    const bool release9 = !absent.contains(Queues);
    const bool release10 = !absent.contains(Diagnostics);
    // The hidden-parameters command is hidden, not merely disabled, exactly when its subtree is
    // missing.
    QCOMPARE(form.Command(QStringLiteral("actHiddenParams"))->isVisible(),
             !absent.contains(Hidden));
    QCOMPARE(form.Command(QStringLiteral("actSessionsBlock"))->isVisible(), release9);
    // The release-10 commands already have openers, yet stay disabled on older releases: an opener
    // does not override the release.
    QCOMPARE(form.Command(QStringLiteral("actAWRSnapshots"))->isEnabled(), release10);
    QCOMPARE(form.Command(QStringLiteral("actAlertsHistory"))->isEnabled(), release10);
    // The start menu mirrors the tree: the Undo and Diagnostics submenus are hidden on older
    // releases rather than removed.
    QMenu *storage = submenu(form.StartMenu(), QStringLiteral("Хранение"));
    QVERIFY(storage);
    QCOMPARE(submenu(storage, QStringLiteral("Отмена"))->menuAction()->isVisible(), release10);
    QCOMPARE(submenu(form.StartMenu(), QStringLiteral("Диагностика"))->menuAction()->isVisible(),
             release10);
}

// The rows come in pairs on either side of a version boundary, such as 899999999 and 900000000,
// and pin the form number each command resolves to for that version.
void TestMainForm::commandFormIdsByRelease_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint32>("version");
    QTest::addColumn<int>("formId");

    QTest::newRow("users") << "actSecUsers" << 801070400 << 1000;
    QTest::newRow("session audit, 8") << "actAudViewSession" << 899999999 << 1008;
    QTest::newRow("session audit, 9") << "actAudViewSession" << 900000000 << 1005;
    QTest::newRow("object audit options, 9.2") << "actAudOptsObj" << 999999999 << 1012;
    QTest::newRow("object audit options, 10") << "actAudOptsObj" << 1000000000 << 1011;
    QTest::newRow("waits, 9.2") << "actSessionsWait" << 902000800 << 1016;
    QTest::newRow("waits, 10") << "actSessionsWait" << 1002000400 << 1015;
    QTest::newRow("transactions, 9.2") << "actSessionsTransactions" << 902000800 << 1058;
    QTest::newRow("transactions, 19") << "actSessionsTransactions" << 1900000000 << 1017;
    QTest::newRow("queues, 9.2") << "actSessionsBlock" << 902000800 << 1020;
    QTest::newRow("queues, 10") << "actSessionsBlock" << 1000000000 << 1019;
    QTest::newRow("processes, 8") << "actProcess" << 899999999 << 1022;
    QTest::newRow("processes, 9") << "actProcess" << 900000000 << 1023;
    QTest::newRow("processes, 10.2") << "actProcess" << 1099999999 << 1023;
    QTest::newRow("processes, 11") << "actProcess" << 1100000000 << 1021;
    QTest::newRow("processes, 19") << "actProcess" << 1900000000 << 1021;
    QTest::newRow("init parameters, 9.2") << "actInitParams" << 902000800 << 1060;
    QTest::newRow("init parameters, 10") << "actInitParams" << 1000000000 << 1030;
    QTest::newRow("hidden parameters, 9.2") << "actHiddenParams" << 902000800 << 1061;
    QTest::newRow("hidden parameters, 11") << "actHiddenParams" << 1102000100 << 1031;
    QTest::newRow("tablespaces, 8") << "actTablespaces" << 801070400 << 1062;
    QTest::newRow("tablespaces, 9") << "actTablespaces" << 900000000 << 1032;
    QTest::newRow("data files, 9.2") << "actDatafiles" << 902000800 << 1063;
    QTest::newRow("data files, 10") << "actDatafiles" << 1000000000 << 1033;
    QTest::newRow("undo statistics, 9.2") << "actUndoStat" << 902000800 << 1074;
    QTest::newRow("undo statistics, 10") << "actUndoStat" << 1000000000 << 1073;
    // The profiles list has a single form number, checked on one version only.
    QTest::newRow("profiles list") << "actProfili" << 1900000000 << 1057;
    // Versions compare as unsigned numbers: nothing below release 8 is reported as negative.
    QTest::newRow("waits, negative") << "actSessionsWait" << qint32(-1) << 1015;
}

void TestMainForm::commandFormIdsByRelease()
{
    QFETCH(QString, command);
    // The version column is a qint32 so that the last row can pass -1.
    QFETCH(qint32, version);
    QFETCH(int, formId);
    // The command table is looked up by name without a form or connection; a missing name fails
    // here rather than crashing on the next line.
    const Core::NavCommand *found = Core::findCommand(command);
    QVERIFY(found);
    QCOMPARE(found->FormIdFor(version), formId);
}

void TestMainForm::navigatorEntryRunsItsOpener()
{
    // Release 9.2 is chosen so that the waits entry resolves to 1016, the "waits, 9.2" form of the
    // table test.
    Console console(QStringLiteral("9.2.0.8.0"));
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QList<Core::FormRequest> requests;
    form.SetOpener(QStringLiteral("actSessionsWait"),
                   [&](const Core::FormRequest &request) { requests << request; });

    // Entry 14 is the waits node. Running it sends one request carrying the form number, tab
    // caption and form key, and also selects that node in the navigator.
    form.RunNavAction(14);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].FormId, 1016);
    QCOMPARE(requests[0].TabCaption, QStringLiteral("Ожидания сеансов"));
    QCOMPARE(requests[0].FormKey, QStringLiteral("SessWaits"));
    QCOMPARE(form.vstNav()->currentItem()->text(0), QStringLiteral("Ожидания"));

    // Commands without an opener yet do nothing.
    form.RunNavAction(2);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(form.pcMain()->count(), 0);

    // A click on a favourite runs its entry too.
    form.vstNav()->setCurrentItem(findNavItem(form.vstNav(), "Мониторинг/Сеансы/Ожидания"));
    form.AddToFavorites();
    QTreeWidgetItem *favorite = form.vstFavorites()->topLevelItem(0);
    QCOMPARE(favorite->text(0), QStringLiteral("Сеансы - Ожидания"));
    // The current item is set before the click signal is emitted, so the handler finds the
    // favourite whichever of the two it reads.
    form.vstFavorites()->setCurrentItem(favorite);
    emit form.vstFavorites()->itemClicked(favorite, 0);
    QCOMPARE(requests.size(), 2);
}

void TestMainForm::startMenuSelectsTheNodeDeepInTheTree()
{
    // The default console release has the full audit tree.
    Console console;
    TMainForm form;
    // The opener is registered so that the object-options menu item can be triggered.
    form.SetOpener(QStringLiteral("actAudOptsObj"), [](const Core::FormRequest &) {});
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // With every branch collapsed, triggering the menu item must still reach and select a node
    // three levels deep.
    form.vstNav()->collapseAll();

    // "Объектов" is also a node of the audit views before it; the options one is meant.
    QMenu *audit =
        submenu(submenu(form.StartMenu(), QStringLiteral("Безопасность")), QStringLiteral("Аудит"));
    QVERIFY(audit);
    const QList<QAction *> items = audit->actions();
    const auto objectOptions = std::find_if(items.begin(), items.end(), [](QAction *action) {
        return action->text() == QStringLiteral("Опции аудита объектов");
    });
    QVERIFY(objectOptions != items.end());
    (*objectOptions)->trigger();
    QTreeWidgetItem *current = form.vstNav()->currentItem();
    QVERIFY(current);
    // Pointer identity with the options node proves that the same caption under the audit views
    // was not picked.
    QCOMPARE(current, findNavItem(form.vstNav(), "Безопасность/Аудит/Опции/Объектов"));

    // The processes command is shown in the menu as the navigator names it.
    QMenu *monitoring = submenu(form.StartMenu(), QStringLiteral("Мониторинг"));
    QStringList monitoringItems;
    for (QAction *action : monitoring->actions())
        monitoringItems << action->text();
    // The monitoring submenu lists its actions in navigator order, using the navigator's captions.
    QCOMPARE(monitoringItems, (QStringList{"Сеансы", "Процессы", "Сигналы"}));
}

void TestMainForm::navigatorEntriesFitThePanel()
{
    Console console;
    TMainForm form;
    // SYSDBA gives the full tree, including the longest captions, such as the hidden-parameters
    // node.
    QVERIFY(console.connect(QStringLiteral("SYS"), QStringLiteral("change_on_install"),
                            Oracle::ConnectMode::SysDba));
    // The window is shown and exposed so that the tree has a real width to lay its columns out in.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.vstNav()->expandAll();
    // Pending events are processed so that expanding the tree updates the scroll range. A maximum
    // of 0 means no entry is wider than the panel.
    QCoreApplication::processEvents();
    QCOMPARE(form.vstNav()->horizontalScrollBar()->maximum(), 0);
}

void TestMainForm::commandsComeAliveWithTheirOpener()
{
    Console console(QStringLiteral("9.2.0.8.0"));
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // The favourites are saved to the profile and the console reconnects, so the form loads them
    // from storage rather than from its own edits.
    console.conf().SetValue(QStringLiteral("MainForm"), QStringLiteral("Favorites"),
                            QStringLiteral("2,12"));
    console.conf().SaveProfile();
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QTreeWidgetItem *users = findNavItem(form.vstNav(), "Безопасность/Пользователи");
    QTreeWidgetItem *sessions = findNavItem(form.vstNav(), "Мониторинг/Сеансы");
    QTreeWidgetItem *locks = findNavItem(form.vstNav(), "Мониторинг/Сеансы/Блокировки");
    QTreeWidgetItem *usersFavorite = form.vstFavorites()->topLevelItem(0);
    QCOMPARE(usersFavorite->text(0), QStringLiteral("Пользователи"));
    QMenu *security = submenu(form.StartMenu(), QStringLiteral("Безопасность"));
    // The null return is cast to QAction * so that both returns have the same type, which lambda
    // return-type deduction requires. A missing item returns null.
    const auto startItem = [security](const QString &text) {
        for (QAction *action : security->actions()) {
            if (action->text() == text)
                return action;
        }
        return static_cast<QAction *>(nullptr);
    };
    // An entry counts as offered when it is selectable and has no foreground brush set; a greyed
    // entry fails one of the two.
    const auto offered = [](const QTreeWidgetItem *item) {
        return item->flags().testFlag(Qt::ItemIsSelectable) &&
               item->foreground(0).style() == Qt::NoBrush;
    };

    // Nothing opens the users list yet: its entries are grey everywhere.
    QVERIFY(!form.Command(QStringLiteral("actSecUsers"))->isEnabled());
    QVERIFY(!startItem(QStringLiteral("Пользователи"))->isEnabled());
    QVERIFY(!offered(users));
    QVERIFY(!offered(usersFavorite));
    // An entry without an opener leaves the entries under it as they are.
    QVERIFY(!offered(sessions));
    QVERIFY(locks->flags().testFlag(Qt::ItemIsEnabled));

    // Registering openers updates existing entries straight away; no reconnect is needed.
    int opened = 0;
    form.SetOpener(QStringLiteral("actSecUsers"), [&opened](const Core::FormRequest &) { ++opened; });
    form.SetOpener(QStringLiteral("actSessions"), [](const Core::FormRequest &) {});
    // Release 9 has no AWR: an opener does not offer it.
    form.SetOpener(QStringLiteral("actAWRSnapshots"), [](const Core::FormRequest &) {});
    QVERIFY(form.Command(QStringLiteral("actSecUsers"))->isEnabled());
    QVERIFY(startItem(QStringLiteral("Пользователи"))->isEnabled());
    QVERIFY(offered(users));
    QVERIFY(offered(form.vstFavorites()->topLevelItem(0)));
    QVERIFY(offered(sessions));
    QVERIFY(!form.Command(QStringLiteral("actAWRSnapshots"))->isEnabled());
    // Entry 2 runs the users opener registered above.
    form.RunNavAction(2);
    QCOMPARE(opened, 1);

    // A rebuilt navigator keeps the rule.
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QVERIFY(offered(findNavItem(form.vstNav(), "Безопасность/Пользователи")));
    QVERIFY(!offered(findNavItem(form.vstNav(), "Безопасность/Роли")));
}

void TestMainForm::favoritesAddRemoveAndMove()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QTreeWidget *nav = form.vstNav();

    // Group nodes are ignored by AddToFavorites.
    nav->setCurrentItem(findNavItem(nav, "Безопасность"));
    form.AddToFavorites(); // a group is no favourite
    nav->setCurrentItem(findNavItem(nav, "Безопасность/Пользователи"));
    form.AddToFavorites();
    // Adding the same entry twice keeps one copy.
    form.AddToFavorites(); // nor twice
    nav->setCurrentItem(findNavItem(nav, "Диагностика/AWR/Снимки"));
    form.AddToFavorites();
    nav->setCurrentItem(findNavItem(nav, "Хранение/Табличные пространства"));
    form.AddToFavorites();
    QCOMPARE(itemTexts(form.vstFavorites()),
             (QStringList{"Пользователи", "Снимки AWR", "Табличные пространства"}));
    // Favourites are stored as comma-separated entry numbers in list order: users 2, AWR snapshots
    // 30, tablespaces 18.
    QCOMPARE(favoritesText(console), QStringLiteral("2,30,18"));

    form.vstFavorites()->setCurrentItem(form.vstFavorites()->topLevelItem(2));
    // Moving up swaps the selected favourite with the one before it, "2,30,18" becoming "2,18,30".
    // The second move gives "18,2,30", and the third changes nothing because the entry is already
    // first.
    form.MoveFavoriteUp();
    QCOMPARE(favoritesText(console), QStringLiteral("2,18,30"));
    form.MoveFavoriteUp();
    form.MoveFavoriteUp(); // already first
    QCOMPARE(favoritesText(console), QStringLiteral("18,2,30"));
    form.vstFavorites()->setCurrentItem(form.vstFavorites()->topLevelItem(1));
    // Index 1 holds entry 2. Moving it down gives "18,30,2", and the next move does nothing at the
    // end of the list.
    form.MoveFavoriteDown();
    form.MoveFavoriteDown(); // already last
    QCOMPARE(favoritesText(console), QStringLiteral("18,30,2"));
    QCOMPARE(itemTexts(form.vstFavorites()),
             (QStringList{"Табличные пространства", "Снимки AWR", "Пользователи"}));

    form.vstFavorites()->setCurrentItem(form.vstFavorites()->topLevelItem(1));
    // Removing index 1 drops entry 30 and leaves "18,2".
    form.RemoveFromFavorites();
    QCOMPARE(favoritesText(console), QStringLiteral("18,2"));

    // The list comes back in its order from the stored profile on the next connection.
    console.conf().SaveProfile();
    QCOMPARE(console.storedProfileValue(QStringLiteral("SYSTEM@T1"), QStringLiteral("MainForm"),
                                        QStringLiteral("Favorites")),
             QStringLiteral("18,2"));
    // Reconnecting reloads the saved favourites in their saved order.
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QCOMPARE(itemTexts(form.vstFavorites()),
             (QStringList{"Табличные пространства", "Пользователи"}));
}

void TestMainForm::favoritesOfEntriesNotOfferedStayStored()
{
    // On release 9.2 the AWR snapshots entry, number 30, is not offered.
    Console console(QStringLiteral("9.2.0.8.0"));
    {
        // The first form is destroyed at the end of this block, so the second connection is seen
        // only by the later form.
        TMainForm first;
        QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
        console.conf().SetValue(QStringLiteral("MainForm"), QStringLiteral("Favorites"),
                                QStringLiteral("30,2"));
        console.conf().SaveProfile();
    }
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // The unoffered favourite is left out of the list but kept in the configuration, so it comes
    // back on a release that offers it.
    QCOMPARE(itemTexts(form.vstFavorites()), QStringList{QStringLiteral("Пользователи")});
    QCOMPARE(favoritesText(console), QStringLiteral("30,2"));

    form.vstNav()->setCurrentItem(findNavItem(form.vstNav(), "Безопасность/Роли"));
    form.AddToFavorites();
    // A new favourite is appended after the unoffered one; it does not replace it.
    QCOMPARE(favoritesText(console), QStringLiteral("30,2,3"));
}

void TestMainForm::reconnectListsEachFavoriteAndStartFormOnce()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    form.vstNav()->setCurrentItem(findNavItem(form.vstNav(), "Безопасность/Роли"));
    form.AddToFavorites();
    form.vstNav()->setCurrentItem(findNavItem(form.vstNav(), "Память/SGA"));
    form.AddToFavorites();
    const int startForms = form.StartForms().size();

    // Reconnecting twice must rebuild the lists without duplicating favourites, start forms or
    // profile-box entries.
    form.ReconnectCommand();
    QVERIFY(console.dm().ucMain()->isConnected());
    form.ReconnectCommand();
    QCOMPARE(itemTexts(form.vstFavorites()), (QStringList{"Роли", "Память - SGA"}));
    QCOMPARE(form.StartForms().size(), startForms);
    QSet<int> numbers;
    for (const Core::StartForm &entry : form.StartForms())
        numbers.insert(entry.Number);
    // The start-form numbers stay unique after the rebuild, one per entry.
    QCOMPARE(numbers.size(), startForms);
    QCOMPARE(form.cmbProfile()->count(), 1);
}

void TestMainForm::reconnectAfterAJobOwnerLogonKeepsTheSavedPassword()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    const auto stored = [&console](const char *name) {
        return console.storedProfileValue(QStringLiteral("SYSTEM@T1"), QStringLiteral("Connect"),
                                          QLatin1String(name));
    };
    // The saved password value for the main profile is captured so it can be compared after the
    // other logon.
    const QString cipherText = stored("Password");
    QVERIFY(!cipherText.isEmpty());

    // A job form logs on as the job's owner on a connection of its own.
    std::unique_ptr<Oracle::Session> ownerSession;
    Core::SessionConnection owner(ownerSession,
                                  Console::params(QStringLiteral("SCOTT"), QString()));
    {
        ModalScript script;
        script.then([](QDialog &dialog) {
            static_cast<Core::TConnForm &>(dialog).ePassword()->setText(QStringLiteral("tiger"));
            return int(QDialog::Accepted);
        });
        // The dialog returns true once the scripted logon succeeds.
        QVERIFY(Core::PasswordDialog(owner));
    }

    // Reconnecting uses the main profile's saved logon, and the saved password and the flag that
    // keeps it must be unchanged by the other account's logon.
    form.ReconnectCommand();
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SYSTEM"));
    console.conf().SaveProfile();
    QCOMPARE(stored("Password"), cipherText);
    QCOMPARE(stored("SavePass"), QStringLiteral("True"));
}

void TestMainForm::startFormOpensAfterTheFirstConnectionOnly()
{
    Console console;
    {
        TMainForm first;
        QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
        // Start form 2 is the users entry, which resolves to form 1000, as in the "users" row of
        // the table test.
        console.conf().SetValue(QStringLiteral("Application"), QStringLiteral("StartForm"), 2);
        console.conf().SaveProfile();
    }
    TMainForm form;
    int opened = 0;
    form.SetOpener(QStringLiteral("actSecUsers"), [&](const Core::FormRequest &request) {
        QCOMPARE(request.FormId, 1000);
        ++opened;
    });
    // The first connection opens the start form once and selects its node.
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QCOMPARE(opened, 1);
    QCOMPARE(form.vstNav()->currentItem()->text(0), QStringLiteral("Пользователи"));
    // A reconnect does not open it again.
    form.ReconnectCommand();
    QCOMPARE(opened, 1);
}

void TestMainForm::tabsActivateByCaption()
{
    Console console;
    TMainForm form;
    QStringList closed;
    // With no tabs, the close and forms buttons are disabled and the title is the bare application
    // name.
    QVERIFY(!form.sbtnClose()->isEnabled());
    QVERIFY(!form.sbtnForms()->isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("Quvinta for Oracle"));

    for (const char *caption : {"Все сеансы", "Роли", "Задания"})
        form.ShowInTab(new RecordingForm(QString::fromUtf8(caption), closed));
    // Each new tab becomes the current one, so after three tabs the index is 2.
    QCOMPARE(form.pcMain()->currentIndex(), 2);
    QVERIFY(form.sbtnClose()->isEnabled());
    QVERIFY(form.sbtnForms()->isEnabled());

    // Activating a tab puts its caption into the window title after " - " and into the caption
    // label after two spaces.
    QVERIFY(form.ActivateTab(QStringLiteral("Все сеансы")));
    QCOMPARE(form.pcMain()->currentIndex(), 0);
    QCOMPARE(form.windowTitle(), QStringLiteral("Quvinta for Oracle - Все сеансы"));
    QCOMPARE(form.CaptionLabel()->text(), QStringLiteral("  Все сеансы"));
    QStringList menu;
    QStringList checked;
    // The forms menu lists the tabs in order and checks only the current one.
    for (QAction *item : form.FormsMenu()->actions()) {
        menu << item->text();
        if (item->isChecked())
            checked << item->text();
    }
    QCOMPARE(menu, (QStringList{"Все сеансы", "Роли", "Задания"}));
    QCOMPARE(checked, QStringList{QStringLiteral("Все сеансы")});

    // Only an exact caption matches.
    QVERIFY(!form.ActivateTab(QStringLiteral("все сеансы")));
    QVERIFY(!form.ActivateTab(QStringLiteral("Все")));
    QCOMPARE(form.pcMain()->currentIndex(), 0);

    // The forms menu activates its tab.
    form.FormsMenu()->actions().at(1)->trigger();
    QCOMPARE(form.pcMain()->currentIndex(), 1);
    QCOMPARE(form.CaptionLabel()->text(), QStringLiteral("  Роли"));
    // Activating a tab never closes one.
    QVERIFY(closed.isEmpty());
}

void TestMainForm::closingTabs()
{
    Console console;
    TMainForm form;
    QStringList closed;
    for (const char *caption : {"A", "B", "C", "D"})
        form.ShowInTab(new RecordingForm(QString::fromUtf8(caption), closed));

    form.ActivateTab(QStringLiteral("C"));
    // Closing C, the third of four tabs, makes its left neighbour B current.
    form.CloseActiveTab();
    QCOMPARE(closed, QStringList{QStringLiteral("C")});
    QCOMPARE(form.pcMain()->tabText(form.pcMain()->currentIndex()), QStringLiteral("B"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Quvinta for Oracle - B"));

    form.ActivateTab(QStringLiteral("A"));
    // The forms menu shrinks along with the tabs.
    form.CloseActiveTab(); // the first tab: its right neighbour moves in
    QCOMPARE(form.pcMain()->tabText(form.pcMain()->currentIndex()), QStringLiteral("B"));
    QCOMPARE(form.FormsMenu()->actions().size(), 2);

    // B is current and D remains, and the record shows B closing before D. After that, both
    // buttons are disabled, the title is bare, the caption label is just its two spaces and the
    // forms menu is empty.
    form.CloseAllTabs();
    QCOMPARE(closed, (QStringList{"C", "A", "B", "D"}));
    QCOMPARE(form.pcMain()->count(), 0);
    QVERIFY(!form.sbtnClose()->isEnabled());
    QVERIFY(!form.sbtnForms()->isEnabled());
    QCOMPARE(form.windowTitle(), QStringLiteral("Quvinta for Oracle"));
    QCOMPARE(form.CaptionLabel()->text(), QStringLiteral("  "));
    QVERIFY(form.FormsMenu()->actions().isEmpty());
}

void TestMainForm::closeAllButTheActiveTab()
{
    Console console;
    TMainForm form;
    QStringList closed;
    for (const char *caption : {"A", "B", "C", "D"})
        form.ShowInTab(new RecordingForm(QString::fromUtf8(caption), closed));
    form.ActivateTab(QStringLiteral("B"));
    // With B active among A to D, the others close from last to first, D, C, A, and B stays
    // current.
    form.CloseOtherTabs();
    QCOMPARE(closed, (QStringList{"D", "C", "A"}));
    QCOMPARE(form.pcMain()->count(), 1);
    QCOMPARE(form.pcMain()->tabText(form.pcMain()->currentIndex()), QStringLiteral("B"));
}

void TestMainForm::windowCloseClosesTabsLastToFirstAndSavesTheConfiguration()
{
    Console console;
    QStringList closed;
    {
        TMainForm form;
        QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
        for (const char *caption : {"A", "B", "C"})
            form.ShowInTab(new RecordingForm(QString::fromUtf8(caption), closed));
        // A is active, yet the tabs still close from last to first.
        form.ActivateTab(QStringLiteral("A"));
        form.vstNav()->setCurrentItem(findNavItem(form.vstNav(), "Безопасность/Роли"));
        form.AddToFavorites();
        // The navigator panel is turned off so that the saved value differs from the checked
        // default.
        form.actNavPanel()->setChecked(false);
        // close() returns true when the close is accepted. By then every tab is closed and the
        // configuration is saved.
        QVERIFY(form.close());
        QCOMPARE(closed, (QStringList{"C", "B", "A"}));
        QCOMPARE(form.pcMain()->count(), 0);
    }
    // Favourite 3 is roles, saved into the connection's profile.
    QCOMPARE(console.storedProfileValue(QStringLiteral("SYSTEM@T1"), QStringLiteral("MainForm"),
                                        QStringLiteral("Favorites")),
             QStringLiteral("3"));
    // Rows with a null ProfilID are global. The panel state and the last profile name are stored
    // there, not per profile.
    QCOMPARE(console.confRows(QStringLiteral("SELECT Value FROM Params WHERE ProfilID IS NULL"
                                             " AND Section = 'MainForm' AND Name = 'NavPanel'")),
             QStringList{QStringLiteral("False")});
    QCOMPARE(console.confRows(QStringLiteral("SELECT Value FROM Params WHERE ProfilID IS NULL"
                                             " AND Section = 'Connect' AND Name = 'Profile'")),
             QStringList{QStringLiteral("SYSTEM@T1")});
}

void TestMainForm::windowSettingsAreAppliedAndTaken()
{
    Console console;
    {
        // The global rows are written straight into the configuration database before the form
        // exists, because the form reads them when it is constructed.
        Local::SqliteDb db;
        db.open(console.confPath());
        db.exec(
            QStringLiteral("INSERT INTO Params (ProfilID, Section, Name, Value, DataType) VALUES"
                           " (NULL, 'MainForm', 'Left', '40', 'ftInteger'),"
                           " (NULL, 'MainForm', 'Top', '30', 'ftInteger'),"
                           " (NULL, 'MainForm', 'Width', '900', 'ftInteger'),"
                           " (NULL, 'MainForm', 'Height', '650', 'ftInteger'),"
                           " (NULL, 'MainForm', 'LogPanel', 'False', 'ftBoolean')"));
    }
    TMainForm form;
    // The stored size and position are applied as they are.
    QCOMPARE(form.size(), QSize(900, 650));
    QCOMPARE(form.pos(), QPoint(40, 30));
    QVERIFY(!form.actLogPanel()->isChecked());
    QVERIFY(form.LogView()->isHidden());
    // NavPanel has no row, so the panel is shown and its command checked by default.
    QVERIFY(form.actNavPanel()->isChecked());
    QVERIFY(!form.NavPanel()->isHidden());

    // Checking the command shows the log view.
    form.actLogPanel()->setChecked(true);
    QVERIFY(!form.LogView()->isHidden());
    // The log panel's own close button unchecks its command.
    emit form.LogView()->closeRequested();
    QVERIFY(!form.actLogPanel()->isChecked());
    QVERIFY(form.LogView()->isHidden());

    form.resize(1000, 700);
    // The settings taken reflect the current geometry and panel states. "wsNormal" is the state
    // string for a window that is not maximised or minimised.
    const Core::WindowSettings taken = form.TakeWindowSettings();
    QCOMPARE(taken.Width, 1000);
    QCOMPARE(taken.Height, 700);
    QCOMPARE(taken.WindowState, QStringLiteral("wsNormal"));
    QVERIFY(!taken.LogPanel);
    QVERIFY(taken.NavPanel);
}

void TestMainForm::connectionShowsTheProfile()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // The profile name is the user and database joined by '@'.
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(form.cmbProfile()->toolTip(), QStringLiteral("Профили"));
    const QList<QLabel *> labels = form.findChildren<QLabel *>();
    // The label is found by its buddy, which ties it to the profile box.
    const auto profileLabel = std::find_if(labels.begin(), labels.end(), [&form](QLabel *label) {
        return label->buddy() == form.cmbProfile();
    });
    QVERIFY(profileLabel != labels.end());
    QCOMPARE((*profileLabel)->text(), QStringLiteral("Подключение: "));
    // Status panel 2 and the application title both show the profile.
    QCOMPARE(form.StatusPanel(2)->text(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(form.ApplicationTitle(), QStringLiteral("Quvinta for Oracle - SYSTEM@T1"));
    QVERIFY(console.logTexts().contains(QStringLiteral("Подключение как SYSTEM@T1")));
    // A profile listed for the first time is saved with it.
    QCOMPARE(console.confRows(QStringLiteral("SELECT Name FROM Profiles")),
             QStringList{QStringLiteral("SYSTEM@T1")});

    // A display name is what the box, the status bar and the log show.
    {
        // The display name is set directly in the configuration database; the reconnect must then
        // show it in the box, the status bar and the log, without adding a second box entry.
        Local::SqliteDb db;
        db.open(console.confPath());
        db.exec(
            QStringLiteral("UPDATE Profiles SET DisplayName = 'Демо' WHERE Name = 'SYSTEM@T1'"));
    }
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QCOMPARE(form.cmbProfile()->count(), 1);
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("Демо"));
    QCOMPARE(form.StatusPanel(2)->text(), QStringLiteral("Демо"));
    QCOMPARE(console.logTexts().last(), QStringLiteral("Подключение как Демо"));
}

void TestMainForm::startUpFromTheCommandLine()
{
    Console console;
    // The user is created with a mixed-case password so that upper-casing it would make the logon
    // fail.
    console.execute(QStringLiteral("CREATE USER QVADMIN IDENTIFIED BY \"QvPass\""));
    console.execute(QStringLiteral("GRANT CREATE SESSION, SELECT ANY DICTIONARY TO QVADMIN"));
    TMainForm form;
    ModalScript script;
    // The command line is taken in upper case, except the password, whose case the server keeps.
    QVERIFY(form.Start({QStringLiteral("qvadmin/QvPass@t1"), QStringLiteral("ignored")}));
    // No answers are scripted, so a shown dialog would show up in this count.
    QCOMPARE(script.dialogsShown(), 0);
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("QVADMIN"));
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("QVADMIN@T1"));
}

void TestMainForm::startUpWithoutAConnectionFails()
{
    Console console;
    {
        // A connect string that fails leads to the dialog.
        TMainForm form;
        ModalScript script;
        QString dialogTitle;
        script.then([&](QDialog &dialog) {
            dialogTitle = dialog.windowTitle();
            return int(QDialog::Rejected);
        });
        // The failed connect string shows one message beginning with the server's error code, then
        // the connection dialog. Rejecting the dialog makes Start return false.
        QVERIFY(!form.Start({QStringLiteral("scott/wrong@t1")}));
        QCOMPARE(dialogTitle, QStringLiteral("Подключение"));
        QCOMPARE(script.messages().size(), 1);
        QVERIFY(script.messages().first().startsWith(QLatin1String("ORA-01017")));
    }
    {
        // Without arguments the dialog comes first; a successful logon there starts.
        TMainForm form;
        ModalScript script;
        // With no arguments the dialog comes first, and a logon accepted there makes Start
        // succeed.
        script.then([](QDialog &dialog) {
            auto &connForm = static_cast<Core::TConnForm &>(dialog);
            connForm.eUserName()->setText(QStringLiteral("SCOTT"));
            connForm.ePassword()->setText(QStringLiteral("tiger"));
            connForm.cmbDatabase()->setEditText(Console::Server);
            return int(QDialog::Accepted);
        });
        QVERIFY(form.Start({}));
        QCOMPARE(console.dm().GetUserName(), QStringLiteral("SCOTT"));
    }
}

void TestMainForm::profileSwitchAsksFirst()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // Both profiles are listed after the two connections.
    QCOMPARE(form.cmbProfile()->count(), 2);
    const int scott = form.cmbProfile()->findText(QStringLiteral("SCOTT@T1"));
    QStringList closed;
    form.ShowInTab(new RecordingForm(QStringLiteral("Роли"), closed));

    {
        ModalScript script;
        // The confirmation text marks the profile name in red, and answering No leaves the box,
        // the connection and the open tab as they were.
        script.setBoxAnswer(Core::TDialogForm::ResultNo);
        form.cmbProfile()->setCurrentIndex(scott);
        form.cmbProfileSelect(scott);
        QCOMPARE(script.messages(),
                 QStringList{QStringLiteral("Подключиться как <font color=red>SCOTT@T1</font> ?")});
        QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SYSTEM@T1"));
        QCOMPARE(console.dm().GetUserName(), QStringLiteral("SYSTEM"));
        QVERIFY(closed.isEmpty());
    }
    {
        ModalScript script;
        // Answering Yes with a saved password reconnects without a dialog, closes the open tabs
        // and logs the new profile.
        script.setBoxAnswer(Core::TDialogForm::ResultYes);
        form.cmbProfile()->setCurrentIndex(scott);
        form.cmbProfileSelect(scott);
        QCOMPARE(script.dialogsShown(), 0);
        QCOMPARE(console.dm().GetUserName(), QStringLiteral("SCOTT"));
        QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SCOTT@T1"));
        QCOMPARE(closed, QStringList{QStringLiteral("Роли")});
        QCOMPARE(console.logTexts().last(), QStringLiteral("Подключение как SCOTT@T1"));
    }
    // The saved password is still saved after the switch.
    console.conf().SaveProfile();
    QVERIFY(!console
                 .storedProfileValue(QStringLiteral("SCOTT@T1"), QStringLiteral("Connect"),
                                     QStringLiteral("Password"))
                 .isEmpty());
}

void TestMainForm::profileSwitchWithoutSavedPasswordShowsTheDialog()
{
    Console console;
    TMainForm form;
    // The last argument false connects without saving the password, so this profile has none
    // stored.
    QVERIFY(console.connect(QStringLiteral("HR"), QStringLiteral("hr"), Oracle::ConnectMode::Normal,
                            false));
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    const int hr = form.cmbProfile()->findText(QStringLiteral("HR@T1"));
    QVERIFY(hr >= 0);

    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    QString offeredProfile;
    // The sentinel proves that the dialog really filled the password field, and filled it with
    // nothing.
    QString offeredPassword = QStringLiteral("unset");
    script.then([&](QDialog &dialog) {
        auto &connForm = static_cast<Core::TConnForm &>(dialog);
        offeredProfile = connForm.cmbProfile()->currentText();
        offeredPassword = connForm.ePassword()->text();
        return int(QDialog::Rejected);
    });
    form.cmbProfile()->setCurrentIndex(hr);
    form.cmbProfileSelect(hr);
    // Without a saved password the switch opens the connection dialog, preset to the chosen
    // profile.
    QCOMPARE(script.dialogsShown(), 1);
    QCOMPARE(offeredProfile, QStringLiteral("HR@T1"));
    QVERIFY(offeredPassword.isEmpty());
    // Cancelled: the console stays as it was.
    QCOMPARE(console.conf().ProfileName(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SYSTEM"));
    QVERIFY(console.dm().ucMain()->isConnected());
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SYSTEM@T1"));
}

void TestMainForm::profileSwitchKeepsTheColumnSettingsOfTheClosedLists()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QStringList closed;
    // The tab writes its widths into whichever profile is current when it closes.
    form.ShowInTab(new ColumnSettingsForm(QStringLiteral("Все сеансы"), closed,
                                          QStringLiteral("120,80,64")));

    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    const int scott = form.cmbProfile()->findText(QStringLiteral("SCOTT@T1"));
    form.cmbProfile()->setCurrentIndex(scott);
    form.cmbProfileSelect(scott);
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SCOTT"));
    QCOMPARE(closed, QStringList{QStringLiteral("Все сеансы")});

    // The widths belong to the profile whose list they were; the chosen profile keeps its own.
    console.conf().SaveProfile();
    // The widths landed in SYSTEM@T1, so the tab closed before the switch. SCOTT@T1 got none.
    QCOMPARE(storedWidths(console, "SYSTEM@T1"), QStringLiteral("120,80,64"));
    QCOMPARE(storedWidths(console, "SCOTT@T1"), QString());
}

void TestMainForm::disconnectAndConnectCommandsCloseTheTabs()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QStringList closed;
    form.ShowInTab(new RecordingForm(QStringLiteral("A"), closed));

    {
        // A cancelled connect dialog keeps the session and its tabs.
        ModalScript script;
        // A rejected connect dialog keeps both the session and its tab.
        script.then([](QDialog &) { return int(QDialog::Rejected); });
        form.ConnectCommand();
        QCOMPARE(form.pcMain()->count(), 1);
        QVERIFY(console.dm().ucMain()->isConnected());
    }
    {
        ModalScript script;
        script.then([](QDialog &dialog) {
            auto &connForm = static_cast<Core::TConnForm &>(dialog);
            connForm.eUserName()->setText(QStringLiteral("SCOTT"));
            connForm.ePassword()->setText(QStringLiteral("tiger"));
            connForm.cmbDatabase()->setEditText(Console::Server);
            return int(QDialog::Accepted);
        });
        // An accepted connect closes the open tabs before logging on as the new user.
        form.ConnectCommand();
        QCOMPARE(closed, QStringList{QStringLiteral("A")});
        QCOMPARE(console.dm().GetUserName(), QStringLiteral("SCOTT"));
    }
    form.ShowInTab(new RecordingForm(QStringLiteral("B"), closed));
    // Disconnecting also closes every tab and drops the session.
    form.DisconnectCommand();
    QVERIFY(!console.dm().ucMain()->isConnected());
    QCOMPARE(closed, (QStringList{"A", "B"}));
}

void TestMainForm::cancelledConnectKeepsTheConnectionsProfile()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));

    // The administrator looks at another profile in the dialog, then cancels.
    ModalScript script;
    QString shownUser;
    script.then([&shownUser](QDialog &dialog) {
        auto &connForm = static_cast<Core::TConnForm &>(dialog);
        const int scott = connForm.cmbProfile()->findText(QStringLiteral("SCOTT@T1"));
        connForm.cmbProfile()->setCurrentIndex(scott);
        // Picking another profile in the dialog loads that profile's values into the dialog's
        // fields.
        connForm.cmbProfileSelect(scott);
        shownUser = connForm.eUserName()->text();
        return int(QDialog::Rejected);
    });
    form.ConnectCommand();
    QCOMPARE(shownUser, QStringLiteral("SCOTT"));
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SYSTEM"));

    // What is set from now on belongs to the connection's profile, not to the one looked at.
    QCOMPARE(console.conf().ProfileName(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(console.conf().GetValue(QStringLiteral("Connect"), QStringLiteral("UserName")),
             QVariant(QStringLiteral("SYSTEM")));
    form.vstNav()->setCurrentItem(findNavItem(form.vstNav(), "Безопасность/Роли"));
    form.AddToFavorites();
    console.conf().SaveProfile();
    QCOMPARE(console.storedProfileValue(QStringLiteral("SYSTEM@T1"), QStringLiteral("MainForm"),
                                        QStringLiteral("Favorites")),
             QStringLiteral("3"));
    QCOMPARE(console.storedProfileValue(QStringLiteral("SCOTT@T1"), QStringLiteral("MainForm"),
                                        QStringLiteral("Favorites")),
             QString());
}

// The same failed logon is reached from the connection dialog and from the profile box.
void TestMainForm::failedLogonKeepsTheWorkingConnection_data()
{
    QTest::addColumn<bool>("profileSwitch");
    QTest::newRow("connection dialog") << false;
    QTest::newRow("profile switch") << true;
}

void TestMainForm::failedLogonKeepsTheWorkingConnection()
{
    QFETCH(bool, profileSwitch);
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    // SCOTT's saved password no longer opens the account.
    console.execute(QStringLiteral("ALTER USER SCOTT IDENTIFIED BY changed"));
    QStringList closed;
    form.ShowInTab(new RecordingForm(QStringLiteral("A"), closed));
    const QString scottSessions =
        QStringLiteral("SELECT COUNT(*) FROM v$session WHERE username = 'SCOTT'");
    // SCOTT's session count before the attempt; afterwards it must match, so the failed logon
    // leaves no session behind.
    const QStringList scottsBefore = console.query(scottSessions);

    ModalScript script;
    script.setBoxAnswer(Core::TDialogForm::ResultYes);
    if (profileSwitch) {
        const int scott = form.cmbProfile()->findText(QStringLiteral("SCOTT@T1"));
        form.cmbProfile()->setCurrentIndex(scott);
        // Answering Yes tries the saved password, which the server rejects.
        form.cmbProfileSelect(scott);
    } else {
        // The first dialog logs on with a wrong password; the dialog then comes back and is
        // rejected. The open tab survives because no logon succeeded.
        script.then(logOn(QStringLiteral("SCOTT"), QStringLiteral("wrong")));
        script.then([](QDialog &) { return int(QDialog::Rejected); });
        form.ConnectCommand();
        QCOMPARE(form.pcMain()->count(), 1);
    }
    // Both paths end with a message that begins with the server's logon error code.
    QCOMPARE(script.messages().last().left(9), QStringLiteral("ORA-01017"));

    // The session in use is still the console's, alive, and its profile still the current one.
    QVERIFY(console.dm().ucMain()->isConnected());
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SYSTEM"));
    QVariant sessions;
    // A query on the main session proves it is still open, not just marked as connected.
    QVERIFY(console.dm().SelectValue(QStringLiteral("SELECT COUNT(*) FROM v$session"), sessions));
    QCOMPARE(console.conf().ProfileName(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(form.cmbProfile()->currentText(), QStringLiteral("SYSTEM@T1"));
    QCOMPARE(console.query(scottSessions), scottsBefore);

    // Logging on again takes the same settings.
    const int messages = int(script.messages().size());
    form.ReconnectCommand();
    QCOMPARE(script.messages().size(), messages);
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SYSTEM"));
    QCOMPARE(console.logTexts().last(), QStringLiteral("Подключение как SYSTEM@T1"));
}

void TestMainForm::connectSavesTheClosedListsIntoTheProfileTheyBelongTo()
{
    Console console;
    TMainForm form;
    QVERIFY(console.connect(QStringLiteral("SCOTT"), QStringLiteral("tiger")));
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    QStringList closed;
    form.ShowInTab(new ColumnSettingsForm(QStringLiteral("Все сеансы"), closed,
                                          QStringLiteral("120,80,64")));

    // The administrator picks SCOTT's profile in the dialog and connects.
    ModalScript script;
    // Picking SCOTT's profile in the dialog and accepting logs on with that profile's saved
    // values.
    script.then([](QDialog &dialog) {
        auto &connForm = static_cast<Core::TConnForm &>(dialog);
        const int scott = connForm.cmbProfile()->findText(QStringLiteral("SCOTT@T1"));
        connForm.cmbProfile()->setCurrentIndex(scott);
        connForm.cmbProfileSelect(scott);
        return int(QDialog::Accepted);
    });
    form.ConnectCommand();
    QCOMPARE(console.dm().GetUserName(), QStringLiteral("SCOTT"));
    QCOMPARE(closed, QStringList{QStringLiteral("Все сеансы")});
    QCOMPARE(form.pcMain()->count(), 0);

    // The widths saved under SYSTEM@T1 and not SCOTT@T1 show that the tabs closed before the
    // configuration moved to the chosen profile.
    console.conf().SaveProfile();
    QCOMPARE(storedWidths(console, "SYSTEM@T1"), QStringLiteral("120,80,64"));
    QCOMPARE(storedWidths(console, "SCOTT@T1"), QString());
}

// Creates the application object that the widgets need and runs the slots of TestMainForm.
QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
