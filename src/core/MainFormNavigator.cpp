#include "MainForm.h"

#include "LogPanel.h"
#include "MainDM.h"
#include "Pictures.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPixmap>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

namespace Core {

namespace {

const QString FavoritesSection = QStringLiteral("MainForm");
const QString FavoritesName = QStringLiteral("Favorites");

// Commands of lists that servers before release 10 do not have.
const QStringList release10Only = {
    QStringLiteral("actAlertsOutstanding"), QStringLiteral("actAlertsHistory"),
    QStringLiteral("actAWRSnapshots"), QStringLiteral("actADDMTasks")};

TNavData navData(const QTreeWidgetItem *item)
{
    return item ? item->data(0, Qt::UserRole).value<TNavData>() : TNavData();
}

QIcon blankPicture()
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

QTreeWidgetItem *navItem(const TNavData &data, const QString &text)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, text);
    // Entries without a picture keep their text in line with their siblings'.
    item->setIcon(0, data.Picture < 0 ? blankPicture() : SharedPicture(data.Picture));
    item->setData(0, Qt::UserRole, QVariant::fromValue(data));
    return item;
}

QTreeWidgetItem *favoriteItem(const TNavData &data)
{
    return navItem(data, data.DisplayCaption());
}

// Depth first, in the order the tree shows; stops when visit answers false.
void walk(QTreeWidget *tree, const std::function<bool(QTreeWidgetItem *)> &visit)
{
    std::function<bool(QTreeWidgetItem *)> walkItem = [&](QTreeWidgetItem *item) {
        if (!visit(item))
            return false;
        for (int i = 0; i < item->childCount(); ++i) {
            if (!walkItem(item->child(i)))
                return false;
        }
        return true;
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!walkItem(tree->topLevelItem(i)))
            return;
    }
}

QTreeWidget *makeTree(QWidget *parent, const QString &name)
{
    auto *tree = new QTreeWidget(parent);
    tree->setObjectName(name);
    tree->setColumnCount(1);
    tree->header()->hide();
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->header()->setStretchLastSection(false);
    tree->setIconSize(QSize(16, 16));
    tree->setIndentation(14);
    tree->setFrameShape(QFrame::NoFrame);
    return tree;
}

QToolBar *makeToolBar(QWidget *parent)
{
    auto *bar = new QToolBar(parent);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

QAction *toolAction(const QString &text, QStyle::StandardPixmap icon, QObject *parent)
{
    auto *action = new QAction(QApplication::style()->standardIcon(icon), text, parent);
    action->setToolTip(text);
    return action;
}

} // namespace

void TMainForm::createCommands()
{
    for (const NavCommand &command : navCommands()) {
        auto *action = new QAction(command.Caption, this);
        action->setObjectName(command.Name);
        const QString name = command.Name;
        const int number = command.Number;
        connect(action, &QAction::triggered, this, [this, name, number] {
            if (number >= 0)
                RunNavAction(number);
            else
                runCommand(*findCommand(name));
        });
        m_commands.insert(command.Name, action);
    }
    // Commands of the menus that open dialogs of their own rather than lists.
    const std::pair<const char *, const char *> dialogs[] = {
        {"actPreferences", "Настройки..."},
    };
    for (const auto &[name, caption] : dialogs) {
        auto *action = new QAction(QString::fromUtf8(caption), this);
        const QString commandName = QString::fromLatin1(name);
        action->setObjectName(commandName);
        connect(action, &QAction::triggered, this, [this, commandName] {
            if (const FormOpener opener = m_openers.value(commandName))
                opener(FormRequest());
        });
        m_commands.insert(commandName, action);
    }

    createHelpCommands();

    m_connectAction = new QAction(style()->standardIcon(QStyle::SP_DriveNetIcon),
                                  QStringLiteral("Подключиться..."), this);
    m_connectAction->setObjectName(QStringLiteral("actConnect"));
    connect(m_connectAction, &QAction::triggered, this, &TMainForm::ConnectCommand);
    m_reconnectAction = new QAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                    QStringLiteral("Подключиться повторно"), this);
    m_reconnectAction->setObjectName(QStringLiteral("actReconnect"));
    connect(m_reconnectAction, &QAction::triggered, this, &TMainForm::ReconnectCommand);
    m_disconnectAction = new QAction(QStringLiteral("Отключиться"), this);
    m_disconnectAction->setObjectName(QStringLiteral("actDisconnect"));
    connect(m_disconnectAction, &QAction::triggered, this, &TMainForm::DisconnectCommand);

    m_logPanelAction = new QAction(QStringLiteral("Журнал"), this);
    m_logPanelAction->setCheckable(true);
    m_logPanelAction->setChecked(true);
    connect(m_logPanelAction, &QAction::toggled, this,
            [this](bool checked) { m_logPanel->setVisible(checked); });
    m_navPanelAction = new QAction(QStringLiteral("Навигационная панель"), this);
    m_navPanelAction->setCheckable(true);
    m_navPanelAction->setChecked(true);
    connect(m_navPanelAction, &QAction::toggled, this,
            [this](bool checked) { m_navPanel->setVisible(checked); });
}

QAction *TMainForm::Command(const QString &commandName) const
{
    return m_commands.value(commandName);
}

void TMainForm::SetOpener(const QString &commandName, const FormOpener &opener)
{
    m_openers.insert(commandName, opener);
    updateCommandStates();
}

void TMainForm::updateCommandStates()
{
    const bool release10 = MainDM->ServerVersion > 999999999;
    for (const NavCommand &command : navCommands()) {
        const bool offered = release10 || !release10Only.contains(command.Name);
        Command(command.Name)->setEnabled(offered && m_openers.contains(command.Name));
    }
    // Entries stay enabled, so that the entries under them are not disabled with them: a
    // command that does nothing is grey and cannot be selected.
    const QBrush grey = m_nav->palette().brush(QPalette::Disabled, QPalette::Text);
    for (QTreeWidget *tree : {m_nav, m_favorites}) {
        walk(tree, [this, &grey](QTreeWidgetItem *item) {
            const NavCommand *command = findCommand(navData(item).Number);
            if (!command)
                return true;
            const bool alive = Command(command->Name)->isEnabled();
            item->setFlags(alive ? item->flags() | Qt::ItemIsSelectable
                                 : item->flags() & ~Qt::ItemIsSelectable);
            item->setForeground(0, alive ? QBrush() : grey);
            return true;
        });
    }
}

void TMainForm::runCommand(const NavCommand &command)
{
    const FormOpener opener = m_openers.value(command.Name);
    if (!opener)
        return;
    FormRequest request;
    request.FormId = command.FormIdFor(MainDM->ServerVersion);
    request.TabCaption = command.TabCaption;
    request.FormKey = command.FormKey;
    opener(request);
}

void TMainForm::createNavPanel()
{
    m_navPanel = new QWidget(this);
    m_navPanel->setObjectName(QStringLiteral("NavPanel"));
    m_navPanel->setMinimumWidth(120);
    auto *layout = new QVBoxLayout(m_navPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *pages = new QTabWidget(m_navPanel);
    pages->setDocumentMode(true);
    layout->addWidget(pages);

    auto *navPage = new QWidget(pages);
    auto *navLayout = new QVBoxLayout(navPage);
    navLayout->setContentsMargins(0, 0, 0, 0);
    navLayout->setSpacing(0);
    QToolBar *navBar = makeToolBar(navPage);
    QAction *expandAll = toolAction(QStringLiteral("Развернуть всё"),
                                    QStyle::SP_ToolBarVerticalExtensionButton, this);
    QAction *collapseAll = toolAction(QStringLiteral("Свернуть всё"), QStyle::SP_ArrowUp, this);
    QAction *addFavorite =
        toolAction(QStringLiteral("Добавить в избранное"), QStyle::SP_DialogApplyButton, this);
    navBar->addAction(expandAll);
    navBar->addAction(collapseAll);
    navBar->addSeparator();
    navBar->addAction(addFavorite);
    m_nav = makeTree(navPage, QStringLiteral("vstNav"));
    navLayout->addWidget(navBar);
    navLayout->addWidget(m_nav);
    pages->addTab(navPage, QStringLiteral("Навигация"));

    auto *favoritesPage = new QWidget(pages);
    auto *favoritesLayout = new QVBoxLayout(favoritesPage);
    favoritesLayout->setContentsMargins(0, 0, 0, 0);
    favoritesLayout->setSpacing(0);
    QToolBar *favoritesBar = makeToolBar(favoritesPage);
    QAction *removeFavorite =
        toolAction(QStringLiteral("Удалить из избранного"), QStyle::SP_DialogDiscardButton, this);
    QAction *moveUp = toolAction(QStringLiteral("Переместить вверх"), QStyle::SP_ArrowUp, this);
    QAction *moveDown = toolAction(QStringLiteral("Переместить вниз"), QStyle::SP_ArrowDown, this);
    favoritesBar->addAction(removeFavorite);
    favoritesBar->addSeparator();
    favoritesBar->addAction(moveUp);
    favoritesBar->addAction(moveDown);
    m_favorites = makeTree(favoritesPage, QStringLiteral("vstFavorites"));
    m_favorites->setRootIsDecorated(false);
    favoritesLayout->addWidget(favoritesBar);
    favoritesLayout->addWidget(m_favorites);
    pages->addTab(favoritesPage, QStringLiteral("Избранное"));

    connect(expandAll, &QAction::triggered, m_nav, &QTreeView::expandAll);
    connect(collapseAll, &QAction::triggered, m_nav, &QTreeView::collapseAll);
    connect(addFavorite, &QAction::triggered, this, &TMainForm::AddToFavorites);
    connect(removeFavorite, &QAction::triggered, this, &TMainForm::RemoveFromFavorites);
    connect(moveUp, &QAction::triggered, this, &TMainForm::MoveFavoriteUp);
    connect(moveDown, &QAction::triggered, this, &TMainForm::MoveFavoriteDown);

    // A click on a node's expand button only expands it: the tree does not report it as a click.
    connect(m_nav, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { navClicked(m_nav, item); });
    connect(m_favorites, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { navClicked(m_favorites, item); });
}

void TMainForm::navClicked(QTreeWidget *tree, QTreeWidgetItem *item)
{
    if (item != tree->currentItem())
        return;
    const int number = navData(item).Number;
    if (number != -1)
        RunNavAction(number);
}

void TMainForm::buildStartMenu()
{
    const auto add = [this](QMenu *menu, const char *name) {
        menu->addAction(Command(QString::fromLatin1(name)));
    };
    const auto submenu = [this](QMenu *parent, const QString &title, int picture) {
        QMenu *menu = parent->addMenu(SharedPicture(picture), title);
        m_startSubmenus.insert(title, menu);
        return menu;
    };

    QMenu *security = submenu(m_startMenu, QStringLiteral("Безопасность"), 2);
    add(security, "actSecUsers");
    add(security, "actSecRoles");
    add(security, "actSecProfiles");
    security->addSeparator();
    QMenu *audit = submenu(security, QStringLiteral("Аудит"), 6);
    add(audit, "actAudViewTrail");
    audit->addSeparator();
    add(audit, "actAudViewStatement");
    add(audit, "actAudViewSession");
    add(audit, "actAudViewExists");
    add(audit, "actAudViewObject");
    audit->addSeparator();
    add(audit, "actAudOptsStmt");
    add(audit, "actAudOptsPriv");
    add(audit, "actAudOptsObj");
    audit->addSeparator();
    add(audit, "actAudit");

    QMenu *monitoring = submenu(m_startMenu, QStringLiteral("Мониторинг"), 7);
    QMenu *sessions = submenu(monitoring, QStringLiteral("Сеансы"), 8);
    add(sessions, "actSessions");
    sessions->addSeparator();
    add(sessions, "actSessionsLock");
    add(sessions, "actSessionsWait");
    add(sessions, "actSessionsTransactions");
    add(sessions, "actSessionsIO");
    sessions->addSeparator();
    add(sessions, "actSessionsBlock");
    // The menu names the processes list as the navigator does.
    QAction *process = Command(QStringLiteral("actProcess"));
    QAction *processItem = monitoring->addAction(QStringLiteral("Процессы"));
    processItem->setEnabled(process->isEnabled());
    connect(processItem, &QAction::triggered, process, &QAction::trigger);
    connect(process, &QAction::changed, processItem, [process, processItem] {
        processItem->setEnabled(process->isEnabled());
        processItem->setVisible(process->isVisible());
    });
    QMenu *alerts = submenu(monitoring, QStringLiteral("Сигналы"), 17);
    add(alerts, "actAlertsOutstanding");
    add(alerts, "actAlertsHistory");

    add(submenu(m_startMenu, QStringLiteral("Планировщик"), 10), "actJobs");
    QMenu *memory = submenu(m_startMenu, QStringLiteral("Память"), 13);
    add(memory, "actSGA");
    add(memory, "actPGA");
    QMenu *parameters = submenu(submenu(m_startMenu, QStringLiteral("Конфигурация"), 12),
                                QStringLiteral("Параметры"), 0);
    add(parameters, "actInitParams");
    add(parameters, "actHiddenParams");

    QMenu *storage = submenu(m_startMenu, QStringLiteral("Хранение"), 15);
    add(storage, "actTablespaces");
    add(storage, "actDatafiles");
    QMenu *undo = submenu(storage, QStringLiteral("Отмена"), 20);
    add(undo, "actUndoSeg");
    add(undo, "actUndoStat");
    undo->addSeparator();
    add(undo, "actUndo");

    QMenu *diagnostics = submenu(m_startMenu, QStringLiteral("Диагностика"), 16);
    add(submenu(diagnostics, QStringLiteral("AWR"), 14), "actAWRSnapshots");
    add(submenu(diagnostics, QStringLiteral("ADDM"), 0), "actADDMTasks");
}

void TMainForm::BuildNavigator()
{
    const bool hiddenParams =
        MainDM->GetUserName() == QLatin1String("SYS") ||
        MainDM->ConnectModeOption().compare(QLatin1String("cmSysDba"), Qt::CaseInsensitive) == 0;
    const qint32 version = MainDM->ServerVersion;

    m_nav->clear();
    m_favorites->clear();
    m_startForms.clear();
    QVector<QTreeWidgetItem *> parents;
    for (const NavNode &node : visibleNavigatorNodes(version, hiddenParams)) {
        QTreeWidgetItem *item = navItem(node.Data, node.Data.Caption);
        parents.resize(node.Level);
        if (parents.isEmpty())
            m_nav->addTopLevelItem(item);
        else
            parents.last()->addChild(item);
        parents << item;
        if (node.Data.Number != -1)
            m_startForms << StartForm{node.Data.DisplayCaption(), node.Data.Number};
    }
    for (int i = 0; i < m_nav->topLevelItemCount(); ++i)
        m_nav->topLevelItem(i)->setExpanded(true);

    const QString favorites = TQvConf::ToText(ConfStore->GetValue(FavoritesSection, FavoritesName));
    for (const QString &number : favorites.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        walk(m_nav, [this, &number](QTreeWidgetItem *item) {
            const TNavData data = navData(item);
            if (QString::number(data.Number) == number)
                m_favorites->addTopLevelItem(favoriteItem(data));
            return true;
        });
    }

    const bool release10 = version > 999999999;
    Command(QStringLiteral("actHiddenParams"))->setVisible(hiddenParams);
    Command(QStringLiteral("actSessionsBlock"))->setVisible(version > 899999999);
    for (const char *title : {"Сигналы", "Отмена", "Диагностика", "AWR", "ADDM"})
        m_startSubmenus.value(QString::fromUtf8(title))->menuAction()->setVisible(release10);
    updateCommandStates();

    if (m_startFormPending) {
        m_startFormPending = false;
        const int startForm =
            ConfStore->GetValue(QStringLiteral("Application"), QStringLiteral("StartForm")).toInt();
        for (const StartForm &entry : std::as_const(m_startForms)) {
            if (entry.Number == startForm) {
                RunNavAction(startForm);
                break;
            }
        }
    }
}

void TMainForm::RunNavAction(int number)
{
    walk(m_nav, [this, number](QTreeWidgetItem *item) {
        if (navData(item).Number != number)
            return true;
        m_nav->setCurrentItem(item);
        m_nav->scrollToItem(item);
        return false;
    });
    const NavCommand *command = findCommand(number);
    if (!command)
        return;
    if (QAction *action = Command(command->Name); action && action->isEnabled())
        runCommand(*command);
}

// --- Favourites

void TMainForm::AddToFavorites()
{
    const TNavData data = navData(m_nav->currentItem());
    if (data.Number == -1)
        return;
    for (int i = 0; i < m_favorites->topLevelItemCount(); ++i) {
        if (navData(m_favorites->topLevelItem(i)).Number == data.Number)
            return;
    }
    m_favorites->addTopLevelItem(favoriteItem(data));
    updateCommandStates();
    // Numbers of entries this server does not offer stay in the stored text.
    QString stored = TQvConf::ToText(ConfStore->GetValue(FavoritesSection, FavoritesName));
    if (!stored.isEmpty())
        stored += QLatin1Char(',');
    ConfStore->SetValue(FavoritesSection, FavoritesName, stored + QString::number(data.Number));
}

void TMainForm::writeFavorites()
{
    QStringList numbers;
    for (int i = 0; i < m_favorites->topLevelItemCount(); ++i)
        numbers << QString::number(navData(m_favorites->topLevelItem(i)).Number);
    ConfStore->SetValue(FavoritesSection, FavoritesName, numbers.join(QLatin1Char(',')));
}

void TMainForm::RemoveFromFavorites()
{
    QTreeWidgetItem *item = m_favorites->currentItem();
    if (!item)
        return;
    delete item;
    writeFavorites();
}

void TMainForm::moveFavorite(int offset)
{
    QTreeWidgetItem *item = m_favorites->currentItem();
    if (!item)
        return;
    const int index = m_favorites->indexOfTopLevelItem(item);
    const int target = index + offset;
    if (target < 0 || target >= m_favorites->topLevelItemCount())
        return;
    m_favorites->takeTopLevelItem(index);
    m_favorites->insertTopLevelItem(target, item);
    m_favorites->setCurrentItem(item);
    writeFavorites();
}

void TMainForm::MoveFavoriteUp()
{
    moveFavorite(-1);
}

void TMainForm::MoveFavoriteDown()
{
    moveFavorite(1);
}

} // namespace Core
