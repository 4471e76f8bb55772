/*
 * Main window of the console: a fixed toolbar of menus and a profile selector, a navigator beside
 * a tabbed work area, a log panel below, a status bar and an optional tray icon. The constructor
 * builds commands, panels and menus in an order where each step uses widgets the earlier ones
 * made. It then stacks the navigator splitter over the log panel, registers the window with MainDM
 * and ConfStore, loads global settings and builds the skins menu. ShowInTab opens forms as tabs,
 * and every change of tabs refreshes the caption, the close and forms buttons, and the forms menu.
 * Start connects, from the command line or the dialog, and then applies the stored skin.
 */
#include "MainForm.h"

#include "ConnForm.h"
#include "DialogForm.h"
#include "LogPanel.h"
#include "MainDM.h"
#include "MenuButton.h"
#include "Pictures.h"
#include "PreferencesForm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

namespace Core {

// Set by the constructor; the destructor clears it only while it still points at this window.
TMainForm *MainForm = nullptr;

// UpdateCaption adds " - " and the active tab's caption to this.
const QString WindowCaption = QStringLiteral("Quvinta for Oracle");

namespace {

QString windowStateName(Qt::WindowStates state)
{
    // Minimized is checked before maximized, so a window with both flags is stored as minimized;
    // anything else is stored as wsNormal.
    if (state & Qt::WindowMinimized)
        return QStringLiteral("wsMinimized");
    if (state & Qt::WindowMaximized)
        return QStringLiteral("wsMaximized");
    return QStringLiteral("wsNormal");
}

Qt::WindowStates windowStateOf(const QString &name)
{
    if (name == QLatin1String("wsMinimized"))
        return Qt::WindowMinimized;
    if (name == QLatin1String("wsMaximized"))
        return Qt::WindowMaximized;
    // An unknown or empty name restores the normal state.
    return Qt::WindowNoState;
}

} // namespace

TMainForm::TMainForm(QWidget *parent)
    : QMainWindow(parent)
    , m_connection(std::make_unique<MainConnection>())
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(WindowCaption);
    setWindowIcon(SharedPicture(15));
    resize(800, 600);
    setMinimumSize(640, 480);

    // The order matters: the toolbar uses the actions from createCommands, and createWorkArea puts
    // the navigator from createNavPanel into its splitter.
    createCommands();
    createToolPanel();
    createNavPanel();
    createWorkArea();
    createStatusBar();
    createTrayMenu();

    m_logPanel = new LogPanel(MainDM->Log(), this);
    // Closing the panel from inside it unchecks its View action, so the menu and the panel stay in
    // step.
    connect(m_logPanel, &LogPanel::closeRequested, this,
            [this] { m_logPanelAction->setChecked(false); });
    m_logSplitter = new QSplitter(Qt::Vertical, this);
    m_logSplitter->setObjectName(QStringLiteral("LogSplitter"));
    m_logSplitter->addWidget(m_navSplitter);
    m_logSplitter->addWidget(m_logPanel);
    // The top pane takes any extra height; neither pane can be collapsed to nothing.
    m_logSplitter->setStretchFactor(0, 1);
    m_logSplitter->setCollapsible(0, false);
    m_logSplitter->setCollapsible(1, false);
    m_logSplitter->setSizes({440, 130});
    setCentralWidget(m_logSplitter);

    // Both registrations are undone in the destructor.
    MainDM->SetMainWindow(this);
    ConfStore->SetWindowHost(this);
    ConfStore->LoadGlobals();
    SetOpener(QStringLiteral("actPreferences"), [](const FormRequest &) { ShowPreferences(); });

    // buildSkinsMenu reads this folder and needs the skin button that createToolPanel made.
    m_skinsFolder = QDir(MainDM->ProgramDir()).filePath(QStringLiteral("Skins"));
    buildSkinsMenu();
}

TMainForm::~TMainForm()
{
    // Each link is cleared only if its object still exists at that point.
    if (MainDM)
        MainDM->SetMainWindow(nullptr);
    if (ConfStore)
        ConfStore->SetWindowHost(nullptr);
    if (MainForm == this)
        MainForm = nullptr;
}

QString TMainForm::ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

bool TMainForm::Start(const QStringList &arguments)
{
    try {
        bool connected = false;
        if (!arguments.isEmpty())
            connected = MainDM->ConnectByString(TMainDM::CommandLineConnectString(arguments.first()));
        // The dialog opens when there is no argument or when the argument fails to connect.
        if (!connected)
            ConnectDialog(*m_connection);
        // Without a connection, Start reports failure and no skin is applied.
        if (!m_connection->isConnected())
            return false;
        SetSkin(TQvConf::ToText(
            ConfStore->GetValue(QStringLiteral("Application"), QStringLiteral("SkinName"))));
        return true;
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TMainForm::createToolPanel()
{
    auto *toolPanel = new QToolBar(QStringLiteral("Панель инструментов"), this);
    toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    toolPanel->setMovable(false);
    toolPanel->setFloatable(false);
    // The toolbar cannot be moved, floated or hidden, since both its toggle action and its context
    // menu are removed.
    toolPanel->toggleViewAction()->setVisible(false);
    toolPanel->setContextMenuPolicy(Qt::PreventContextMenu);
    addToolBar(Qt::TopToolBarArea, toolPanel);

    auto *fileMenu = new QMenu(this);
    fileMenu->addAction(m_connectAction);
    fileMenu->addAction(m_reconnectAction);
    fileMenu->addAction(m_disconnectAction);
    fileMenu->addSeparator();
    QAction *exit = fileMenu->addAction(QStringLiteral("Выход"));
    connect(exit, &QAction::triggered, this, &QWidget::close);
    toolPanel->addWidget(MenuButton(QStringLiteral("Файл"), fileMenu, toolPanel));

    auto *viewMenu = new QMenu(this);
    viewMenu->addAction(m_logPanelAction);
    viewMenu->addAction(m_navPanelAction);
    toolPanel->addWidget(MenuButton(QStringLiteral("Вид"), viewMenu, toolPanel));

    auto *serviceMenu = new QMenu(this);
    serviceMenu->addAction(Command(QStringLiteral("actProfili")));
    serviceMenu->addSeparator();
    serviceMenu->addAction(Command(QStringLiteral("actPreferences")));
    toolPanel->addWidget(MenuButton(QStringLiteral("Сервис"), serviceMenu, toolPanel));

    auto *windowMenu = new QMenu(this);
    // Entry i is the text of WindowPlacement(i); the loop casts each index to the enum, so this
    // table must follow the enum's order up to HalfBottom.
    const char *placements[] = {
        "800 x 600",
        "1024 x 768",
        "Золотое сечение",
        "Левый верхний угол",
        "Правый верхний угол",
        "Левый нижний угол",
        "Правый нижний угол",
        "1 / 4 экрана - левый верхний угол",
        "1 / 4 экрана - правый верхний угол",
        "1 / 4 экрана - левый нижний угол",
        "1 / 4 экрана - правый нижний угол",
        "1 / 2 экрана - верх",
        "1 / 2 экрана - низ",
    };
    for (int index = 0; index <= int(WindowPlacement::HalfBottom); ++index) {
        const auto command = WindowPlacement(index);
        // Separators split the menu into sizes, corners, quarters and halves.
        if (command == WindowPlacement::LeftTop || command == WindowPlacement::QuarterLeftTop ||
            command == WindowPlacement::HalfTop)
            windowMenu->addSeparator();
        QAction *action = windowMenu->addAction(QString::fromUtf8(placements[index]));
        // Each action captures its own command by value.
        connect(action, &QAction::triggered, this, [this, command] { placeWindow(command); });
    }
    toolPanel->addWidget(MenuButton(QStringLiteral("Окно"), windowMenu, toolPanel));

    auto *spacer = new QWidget(toolPanel);
    // The expanding spacer pushes the help menu and everything after it to the right edge.
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    toolPanel->addWidget(spacer);

    auto *helpMenu = new QMenu(this);
    helpMenu->addAction(Command(QStringLiteral("actHelpContents")));
    helpMenu->addSeparator();
    helpMenu->addAction(Command(QStringLiteral("actWebSite")));
    helpMenu->addSeparator();
    helpMenu->addAction(Command(QStringLiteral("actAbout")));
    toolPanel->addWidget(MenuButton(QStringLiteral("Помощь"), helpMenu, toolPanel));
    toolPanel->addSeparator();

    auto *reconnectButton = new QToolButton(toolPanel);
    reconnectButton->setDefaultAction(m_reconnectAction);
    reconnectButton->setToolTip(QStringLiteral("Переподключиться"));
    reconnectButton->setAutoRaise(true);
    toolPanel->addWidget(reconnectButton);
    auto *connectButton = new QToolButton(toolPanel);
    connectButton->setDefaultAction(m_connectAction);
    connectButton->setToolTip(QStringLiteral("Подключиться..."));
    connectButton->setAutoRaise(true);
    toolPanel->addWidget(connectButton);

    auto *profileLabel = new QLabel(QStringLiteral("Подключение: "), toolPanel);
    profileLabel->setIndent(4);
    toolPanel->addWidget(profileLabel);
    m_profileBox = new QComboBox(toolPanel);
    m_profileBox->setObjectName(QStringLiteral("cmbProfile"));
    m_profileBox->setToolTip(QStringLiteral("Профили"));
    m_profileBox->setMaxVisibleItems(16);
    m_profileBox->setMinimumContentsLength(24);
    m_profileBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // activated fires only on the user's choice, so refilling the box in FillProfileBox does not
    // call cmbProfileSelect.
    connect(m_profileBox, &QComboBox::activated, this, &TMainForm::cmbProfileSelect);
    profileLabel->setBuddy(m_profileBox);
    toolPanel->addWidget(m_profileBox);
    toolPanel->addSeparator();

    // The skin and start buttons stand where a skinned title bar would carry them.
    m_skinsMenu = new QMenu(this);
    m_skinButton = MenuButton(QString(), m_skinsMenu, toolPanel);
    m_skinButton->setObjectName(QStringLiteral("sbtnSkin"));
    m_skinButton->setToolTip(QStringLiteral("Выбор скина"));
    toolPanel->addWidget(m_skinButton);
    m_startMenu = new QMenu(this);
    auto *startButton = MenuButton(QStringLiteral("Старт"), m_startMenu, toolPanel);
    startButton->setObjectName(QStringLiteral("sbtnStart"));
    startButton->setToolTip(QStringLiteral("Стартовое меню"));
    toolPanel->addWidget(startButton);
    // Runs after m_startMenu exists, since that is the menu it fills.
    buildStartMenu();
}

void TMainForm::createWorkArea()
{
    auto *workArea = new QWidget(this);
    auto *layout = new QVBoxLayout(workArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *captionPanel = new QFrame(workArea);
    captionPanel->setObjectName(QStringLiteral("CaptionPanel"));
    captionPanel->setFrameShape(QFrame::StyledPanel);
    captionPanel->setAutoFillBackground(true);
    QPalette palette = captionPanel->palette();
    palette.setColor(QPalette::Window, QColor(201, 214, 232));
    captionPanel->setPalette(palette);
    auto *captionLayout = new QHBoxLayout(captionPanel);
    captionLayout->setContentsMargins(2, 1, 2, 1);
    m_captionLabel = new QLabel(captionPanel);
    QFont bold = m_captionLabel->font();
    bold.setBold(true);
    m_captionLabel->setFont(bold);
    captionLayout->addWidget(m_captionLabel, 1);

    m_formsMenu = new QMenu(this);
    m_formsButton = MenuButton(QStringLiteral("Формы"), m_formsMenu, captionPanel);
    m_formsButton->setObjectName(QStringLiteral("sbtnForms"));
    m_formsButton->setToolTip(QStringLiteral("Открытые формы"));
    // Both buttons stay disabled until afterTabsChanged finds at least one tab.
    m_formsButton->setEnabled(false);
    captionLayout->addWidget(m_formsButton);
    m_closeButton = new QToolButton(captionPanel);
    m_closeButton->setObjectName(QStringLiteral("sbtnClose"));
    m_closeButton->setText(QStringLiteral("X"));
    m_closeButton->setToolTip(QStringLiteral("Закрыть форму"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setEnabled(false);
    connect(m_closeButton, &QToolButton::clicked, this, &TMainForm::CloseActiveTab);
    captionLayout->addWidget(m_closeButton);
    layout->addWidget(captionPanel);

    m_pages = new QTabWidget(workArea);
    m_pages->setObjectName(QStringLiteral("pcMain"));
    m_pages->setTabPosition(QTabWidget::South);
    m_pages->setDocumentMode(true);
    m_pages->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pages->tabBar(), &QWidget::customContextMenuRequested, this, &TMainForm::showTabMenu);
    // Switching tabs refreshes the caption and the ticked entry in the forms menu.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        UpdateCaption();
        BuildFormsMenu();
    });
    layout->addWidget(m_pages, 1);

    m_navSplitter = new QSplitter(Qt::Horizontal, this);
    m_navSplitter->setObjectName(QStringLiteral("NavSplitter"));
    m_navSplitter->addWidget(m_navPanel);
    m_navSplitter->addWidget(workArea);
    m_navSplitter->setStretchFactor(1, 1);
    m_navSplitter->setCollapsible(0, false);
    m_navSplitter->setCollapsible(1, false);
    // 200 pixels at the small font the layout was drawn for; at any font every entry fits at its
    // depth, beside a vertical scroll bar.
    int navWidth = 200;
    // Room an entry needs beside its text: icon, 16 pixels, the frame on both sides and a scroll
    // bar. Example: level 2, indentation 20, icon 16, frame 1, scroll bar 16, text 120 gives 3*20
    // + 50 + 120 = 230, which beats 200.
    const int entryExtras = m_nav->iconSize().width() + 16 + 2 * m_nav->frameWidth() +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const NavNode &node : navigatorNodes()) {
        navWidth =
            std::max(navWidth, (node.Level + 1) * m_nav->indentation() + entryExtras +
                                   m_nav->fontMetrics().horizontalAdvance(node.Data.Caption));
    }
    // The second size is measured against the 800-pixel width the constructor gives the window.
    m_navSplitter->setSizes({navWidth, 800 - navWidth});
    UpdateCaption();
}

void TMainForm::createStatusBar()
{
    // Three panels of at least 400, 100 and 50 pixels; only the last stretches, and it is named
    // ProfilePanel.
    for (int width : {400, 100, 50}) {
        auto *panel = new QLabel(this);
        panel->setMinimumWidth(width);
        panel->setFrameShape(QFrame::StyledPanel);
        m_statusPanels << panel;
        statusBar()->addWidget(panel, width == 50 ? 1 : 0);
    }
    m_statusPanels.last()->setObjectName(QStringLiteral("ProfilePanel"));
}

void TMainForm::AddLog(const QString &text, bool stamped)
{
    MainDM->Log().AddLog(text, stamped);
}

// --- Tabs

void TMainForm::ShowInTab(QWidget *form)
{
    // The form is hidden while the tab takes it over, then shown once its tab is current.
    form->hide();
    const int index = m_pages->addTab(form, form->windowTitle());
    m_pages->setCurrentIndex(index);
    form->show();
    afterTabsChanged();
}

bool TMainForm::ActivateTab(const QString &caption)
{
    // With duplicate captions, the first matching tab wins.
    for (int i = 0; i < m_pages->count(); ++i) {
        if (m_pages->tabText(i) == caption) {
            m_pages->setCurrentIndex(i);
            // Called directly because setting the index already current emits no currentChanged.
            UpdateCaption();
            BuildFormsMenu();
            return true;
        }
    }
    return false;
}

void TMainForm::closeTabForm(int index)
{
    // Leaves buttons and menus alone; CloseTab and closeEvent deal with them.
    QWidget *form = m_pages->widget(index);
    // The form saves its own settings as it closes; the tab goes whatever it answers.
    form->close();
    m_pages->removeTab(index);
    // Deleted later, so the form is not destroyed while its own event handling may still be on the
    // stack.
    form->deleteLater();
}

void TMainForm::CloseTab(int index)
{
    // An index out of range, such as -1 when no tab is open, is ignored.
    if (index < 0 || index >= m_pages->count())
        return;
    closeTabForm(index);
    // The left neighbour becomes current; closing the first tab leaves the choice to the tab
    // widget.
    if (index > 0)
        m_pages->setCurrentIndex(index - 1);
    afterTabsChanged();
}

void TMainForm::CloseActiveTab()
{
    CloseTab(m_pages->currentIndex());
}

void TMainForm::CloseOtherTabs()
{
    const QString active = m_pages->tabText(m_pages->currentIndex());
    // Runs from the end so removals do not shift tabs still to be checked; every tab with the
    // active caption stays.
    for (int i = m_pages->count() - 1; i >= 0; --i) {
        if (m_pages->tabText(i) != active)
            CloseTab(i);
    }
    // Closing a tab activates its left neighbour; the tab that asked stays the active one.
    ActivateTab(active);
}

void TMainForm::CloseAllTabs()
{
    // Closes the active tab once for each tab that was open.
    for (int i = m_pages->count(); i > 0; --i)
        CloseActiveTab();
}

void TMainForm::afterTabsChanged()
{
    // Both buttons are enabled together, only while a tab exists.
    m_closeButton->setEnabled(m_pages->count() > 0);
    m_formsButton->setEnabled(m_closeButton->isEnabled());
    UpdateCaption();
    BuildFormsMenu();
}

void TMainForm::showTabMenu(const QPoint &position)
{
    // The menu opens only for a right-click on the current tab.
    if (m_pages->tabBar()->tabAt(position) != m_pages->currentIndex() ||
        m_pages->currentIndex() < 0)
        return;
    auto *menu = new QMenu(this);
    // Each popup frees itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu->addAction(QStringLiteral("Закрыть вкладку")), &QAction::triggered, this,
            &TMainForm::CloseActiveTab);
    connect(menu->addAction(QStringLiteral("Закрыть все вкладки")), &QAction::triggered, this,
            &TMainForm::CloseOtherTabs);
    menu->popup(m_pages->tabBar()->mapToGlobal(position));
}

void TMainForm::UpdateCaption()
{
    const QString caption =
        m_pages->count() > 0 ? m_pages->tabText(m_pages->currentIndex()) : QString();
    setWindowTitle(caption.isEmpty() ? WindowCaption
                                     : WindowCaption + QStringLiteral(" - ") + caption);
    m_captionLabel->setText(QStringLiteral("  ") + caption);
}

void TMainForm::BuildFormsMenu()
{
    // Rebuilt in full each time; an entry activates by caption, so duplicate captions both reach
    // the first such tab.
    m_formsMenu->clear();
    for (int i = 0; i < m_pages->count(); ++i) {
        const QString caption = m_pages->tabText(i);
        QAction *item = m_formsMenu->addAction(caption);
        item->setCheckable(true);
        item->setChecked(i == m_pages->currentIndex());
        connect(item, &QAction::triggered, this, [this, caption] { ActivateTab(caption); });
    }
}

// --- Closing

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Tabs close from last to first; a failing form is skipped, and the settings are still saved.
    for (int i = m_pages->count() - 1; i >= 0; --i) {
        try {
            closeTabForm(i);
        } catch (...) {
            // A form that fails to close must not keep the console open.
        }
    }
    try {
        ConfStore->Save();
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()));
    }
    if (m_tray)
        m_tray->hide();
    // The close is accepted even when saving failed.
    event->accept();
}

// --- Window settings

WindowSettings TMainForm::TakeWindowSettings()
{
    WindowSettings settings;
    // normalGeometry keeps the restored size of a maximized or minimized window, not the
    // screen-sized one.
    const QRect bounds =
        windowState() == Qt::WindowNoState ? QRect(pos(), size()) : normalGeometry();
    settings.Left = bounds.x();
    settings.Top = bounds.y();
    settings.Width = bounds.width();
    settings.Height = bounds.height();
    settings.WindowState = windowStateName(windowState());
    settings.NavPanel = m_navPanelAction->isChecked();
    settings.LogPanel = m_logPanelAction->isChecked();
    // Taking the settings also brings each panel's visibility in line with its checked action.
    m_navPanel->setVisible(settings.NavPanel);
    m_logPanel->setVisible(settings.LogPanel);
    settings.Tray = m_trayEnabled;
    settings.ExtendedBorders = m_extendedBorders;
    settings.Minimizing = m_minimizingAnimation;
    return settings;
}

void TMainForm::ApplyWindowSettings(const WindowSettings &settings)
{
    // Position and size are set first, so a maximized state goes over a known normal geometry.
    move(settings.Left, settings.Top);
    resize(settings.Width, settings.Height);
    setWindowState(windowStateOf(settings.WindowState));
    m_navPanelAction->setChecked(settings.NavPanel);
    m_navPanel->setVisible(settings.NavPanel);
    m_logPanelAction->setChecked(settings.LogPanel);
    m_logPanel->setVisible(settings.LogPanel);
    // The tray icon is created only when it is first needed.
    setTrayEnabled(settings.Tray);
    m_extendedBorders = settings.ExtendedBorders;
    m_minimizingAnimation = settings.Minimizing;
}

void TMainForm::SetShellOptions(bool tray, bool extendedBorders, bool minimizingAnimation)
{
    setTrayEnabled(tray);
    m_extendedBorders = extendedBorders;
    m_minimizingAnimation = minimizingAnimation;
}

void TMainForm::createTrayMenu()
{
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("pmTray"));
    connect(m_trayMenu->addAction(QStringLiteral("Открыть")), &QAction::triggered, this,
            &TMainForm::showFromTray);
    connect(m_trayMenu->addAction(QStringLiteral("Скрыть")), &QAction::triggered, this,
            &QWidget::hide);
    m_trayMenu->addSeparator();
    // The window is hidden in the tray, and closing a hidden window does not end the program
    // by itself.
    connect(m_trayMenu->addAction(QStringLiteral("Выход")), &QAction::triggered, this, [this] {
        if (close())
            QCoreApplication::exit(0);
    });
}

void TMainForm::showFromTray()
{
    // Back to the state it had before it was minimized, maximized included.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    activateWindow();
}

void TMainForm::setTrayEnabled(bool enabled)
{
    // The flag is kept even when no tray exists; changeEvent also needs the icon before it hides
    // the window.
    m_trayEnabled = enabled;
    if (enabled && !m_tray && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setToolTip(WindowCaption);
        m_tray->setContextMenu(m_trayMenu);
        connect(m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    // Only a plain click restores the window; the context menu opens on its own
                    // through setContextMenu.
                    if (reason == QSystemTrayIcon::Trigger)
                        showFromTray();
                });
    }
    if (m_tray)
        m_tray->setVisible(enabled);
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // With the tray on, minimizing hides the window, leaving just the tray icon.
    if (event->type() == QEvent::WindowStateChange && m_trayEnabled && m_tray && isMinimized())
        hide();
}

QRect PlacedBounds(WindowPlacement command, const QRect &window, const QSize &screen)
{
    // Size commands keep the position and corner moves keep the size, while quarters and halves
    // replace both with integer fractions of the screen: 1366x768 gives quarters of 683x384.
    QRect bounds = window;
    const int halfHeight = screen.height() / 2;
    const int halfWidth = screen.width() / 2;
    switch (command) {
    case WindowPlacement::Size800:
        bounds.setSize({800, 600});
        break;
    case WindowPlacement::Size1024:
        bounds.setSize({1024, 768});
        break;
    case WindowPlacement::GoldenSection:
        // Keeps the height and widens by the golden ratio: a height of 600 gives a width of 971.
        bounds.setWidth(static_cast<int>(std::lround(bounds.height() * 1.618)));
        break;
    case WindowPlacement::LeftTop:
        bounds.moveTopLeft({0, 0});
        break;
    case WindowPlacement::RightTop:
        bounds.moveTopLeft({screen.width() - bounds.width(), 0});
        break;
    case WindowPlacement::LeftBottom:
        bounds.moveTopLeft({0, screen.height() - bounds.height()});
        break;
    case WindowPlacement::RightBottom:
        bounds.moveTopLeft({screen.width() - bounds.width(), screen.height() - bounds.height()});
        break;
    case WindowPlacement::QuarterLeftTop:
        bounds = QRect(0, 0, halfWidth, halfHeight);
        break;
    case WindowPlacement::QuarterRightTop:
        bounds = QRect(halfWidth, 0, halfWidth, halfHeight);
        break;
    case WindowPlacement::QuarterLeftBottom:
        bounds = QRect(0, halfHeight, halfWidth, halfHeight);
        break;
    case WindowPlacement::QuarterRightBottom:
        bounds = QRect(halfWidth, halfHeight, halfWidth, halfHeight);
        break;
    case WindowPlacement::HalfTop:
        bounds = QRect(0, 0, screen.width(), halfHeight);
        break;
    case WindowPlacement::HalfBottom:
        bounds = QRect(0, halfHeight, screen.width(), halfHeight);
        break;
    }
    return bounds;
}

void TMainForm::placeWindow(WindowPlacement command)
{
    // The window leaves maximized state first, so the move and resize act on its normal geometry.
    setWindowState(Qt::WindowNoState);
    // Only the primary screen's size is used; the window is placed as though that screen started
    // at 0,0.
    const QRect bounds = PlacedBounds(command, QRect(pos(), size()),
                                      QGuiApplication::primaryScreen()->geometry().size());
    // A quarter or a half of a small screen is less than the window's usual minimum; the
    // command asked for that size, so the minimum gives way.
    setMinimumSize(minimumSize().boundedTo(bounds.size()));
    move(bounds.topLeft());
    resize(bounds.size());
}

// --- Skins

void TMainForm::buildSkinsMenu()
{
    // Lists Qt styles together with the base names of .qss files; a sheet named like a style is
    // listed once, and SetSkin then picks the style.
    QStringList names = QStyleFactory::keys();
    const QStringList sheets =
        QDir(m_skinsFolder).entryList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name);
    for (const QString &sheet : sheets)
        names << QFileInfo(sheet).completeBaseName();
    names.sort(Qt::CaseInsensitive);
    names.removeDuplicates();

    // A menu cannot break its columns where it is told to, so the skins stand in a grid of
    // columns of SkinsPerColumn entries that the menu carries as one item.
    m_skinsMenu->clear();
    auto *columns = new QWidget(m_skinsMenu);
    columns->setObjectName(QStringLiteral("SkinColumns"));
    columns->setStyleSheet(QStringLiteral(
        "QPushButton { text-align: left; padding: 3px 16px; border: none; }"
        "QPushButton:hover, QPushButton:focus { background: palette(highlight);"
        " color: palette(highlighted-text); }"));
    auto *grid = new QGridLayout(columns);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(0);
    grid->setAlignment(Qt::AlignTop);
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i);
        auto *item = new QPushButton(name, columns);
        item->setFlat(true);
        item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A button inside a widget action does not close the menu, so the menu is hidden here
        // before the skin is applied and stored.
        connect(item, &QPushButton::clicked, this, [this, name] {
            m_skinsMenu->hide();
            SetSkin(name);
            ConfStore->SetValue(QStringLiteral("Application"), QStringLiteral("SkinName"), name);
        });
        // Fills column by column: with SkinsPerColumn at 10, item 23 goes to row 3, column 2.
        grid->addWidget(item, i % SkinsPerColumn, i / SkinsPerColumn);
    }
    auto *holder = new QWidgetAction(m_skinsMenu);
    holder->setDefaultWidget(columns);
    m_skinsMenu->addAction(holder);

    // The style in use, spelled as the menu lists it.
    const QString current = QApplication::style()->name();
    // Finds the current style's spelling as the menu shows it; if the style is not listed, the raw
    // name is shown.
    const auto listed = std::find_if(names.cbegin(), names.cend(), [&](const QString &name) {
        return name.compare(current, Qt::CaseInsensitive) == 0;
    });
    m_skinButton->setText(listed != names.cend() ? *listed : current);
}

void TMainForm::SetSkin(const QString &name)
{
    // An empty name changes nothing.
    if (name.isEmpty())
        return;
    const QString sheetPath = QDir(m_skinsFolder).filePath(name + QStringLiteral(".qss"));
    // A style name wins over a sheet file of the same name; choosing a style also clears any
    // sheet. A sheet is laid over whatever style is in use.
    if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
        qApp->setStyleSheet(QString());
        QApplication::setStyle(name);
    } else if (QFile sheet(sheetPath); sheet.open(QIODevice::ReadOnly)) {
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    } else {
        // A name that is neither a style nor a readable sheet leaves both the look and the button
        // unchanged.
        return;
    }
    m_skinButton->setText(name);
}

} // namespace Core
