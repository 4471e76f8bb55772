#pragma once

#include "MainWindowLink.h"
#include "NavigatorTable.h"
#include "QvConf.h"

#include "oracle/Session.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QSplitter;
class QSystemTrayIcon;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Core {

class LogPanel;
class MainConnection;

// An entry of the start-form list: a navigator entry's full caption (or caption) and number.
struct StartForm
{
    QString Caption;
    int Number = -1;
};

// The placement commands of the "Окно" menu, in menu order.
enum class WindowPlacement {
    Size800,
    Size1024,
    GoldenSection,
    LeftTop,
    RightTop,
    LeftBottom,
    RightBottom,
    QuarterLeftTop,
    QuarterRightTop,
    QuarterLeftBottom,
    QuarterRightBottom,
    HalfTop,
    HalfBottom,
};

// The window's bounds after a placement command on a screen of the given full size.
QRect PlacedBounds(WindowPlacement command, const QRect &window, const QSize &screen);

// Opens a command's form: activates its tab when open, else creates the form and docks it with
// ShowInTab. Each subsystem installs the openers of its commands.
using FormOpener = std::function<void(const FormRequest &request)>;

// The console's only top-level window: the navigator, favourites and start menu over the command
// table, the forms in tabs, the operation log, the profile box and the connection commands.
class TMainForm : public QMainWindow, public MainWindowLink, public WindowSettingsHost
{
    Q_OBJECT

public:
    // Builds the window and reads the global settings (window placement, panels, last profile).
    // The data module and the configuration store must exist.
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Connects at start-up: the first argument, upper-cased, as a connect string, else (or when
    // that fails) the connection dialog; then the profile's skin. False without a connection.
    bool Start(const QStringList &arguments);

    // A command is enabled once its subsystem installs its opener (and the server offers it).
    void SetOpener(const QString &commandName, const FormOpener &opener);
    QAction *Command(const QString &commandName) const;
    // Selects the navigator entry with the number and runs its command.
    void RunNavAction(int number);

    // --- Tabs
    // Docks a created form (its window title is the tab caption) in a new active tab.
    void ShowInTab(QWidget *form);
    // Activates the first tab whose caption equals the text exactly.
    bool ActivateTab(const QString &caption);
    void CloseTab(int index);
    void CloseActiveTab();
    // Closes every tab but the active one and those of the same caption, last to first.
    void CloseOtherTabs();
    // What the connection commands do with the tabs of the previous session.
    void CloseAllTabs();
    void UpdateCaption();
    void BuildFormsMenu();

    void AddLog(const QString &text, bool stamped);

    // --- After every connection
    void BuildNavigator() override;
    void FillProfileBox() override;
    QString ProfileCaption() const override;
    void ShowConnectedProfile(const QString &caption) override;

    WindowSettings TakeWindowSettings() override;
    void ApplyWindowSettings(const WindowSettings &settings) override;
    // The options of the settings dialog: the tray icon and the skin's two options.
    void SetShellOptions(bool tray, bool extendedBorders, bool minimizingAnimation);

    const QVector<StartForm> &StartForms() const { return m_startForms; }

    // --- Favourites
    void AddToFavorites();
    void RemoveFromFavorites();
    void MoveFavoriteUp();
    void MoveFavoriteDown();

    // --- Connection commands
    void ConnectCommand();
    void ReconnectCommand();
    void DisconnectCommand();
    // The profile chosen in the profile box becomes the connection, after a question.
    void cmbProfileSelect(int index);

    // --- Help
    // Opens the help file beside the program; an error box when it is missing.
    void ShowHelpContents();
    void OpenWebSite();

    // The skins menu starts a new column after this many skins.
    static constexpr int SkinsPerColumn = 20;

    // Applies a skin by name: a Qt style, or a style sheet of the Skins folder.
    void SetSkin(const QString &name);
    // The application's display name: "Quvan for Oracle" until the first connection.
    static QString ApplicationTitle();

    QTreeWidget *vstNav() const { return m_nav; }
    QTreeWidget *vstFavorites() const { return m_favorites; }
    QTabWidget *pcMain() const { return m_pages; }
    QComboBox *cmbProfile() const { return m_profileBox; }
    QToolButton *sbtnForms() const { return m_formsButton; }
    QToolButton *sbtnClose() const { return m_closeButton; }
    QLabel *CaptionLabel() const { return m_captionLabel; }
    QLabel *StatusPanel(int index) const { return m_statusPanels.value(index); }
    QMenu *StartMenu() const { return m_startMenu; }
    QMenu *FormsMenu() const { return m_formsMenu; }
    QMenu *SkinsMenu() const { return m_skinsMenu; }
    QMenu *TrayMenu() const { return m_trayMenu; }
    QWidget *NavPanel() const { return m_navPanel; }
    LogPanel *LogView() const { return m_logPanel; }
    QAction *actNavPanel() const { return m_navPanelAction; }
    QAction *actLogPanel() const { return m_logPanelAction; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void createCommands();
    // "Содержание", "Сайт программы..." and "О программе..." of the "Помощь" menu.
    void createHelpCommands();
    void createToolPanel();
    void createNavPanel();
    void createWorkArea();
    void createStatusBar();
    void buildStartMenu();
    void buildSkinsMenu();
    void runCommand(const NavCommand &command);
    // Enables the commands that have an opener and that the server offers; the navigator and
    // favourites entries of the others are grey.
    void updateCommandStates();
    void navClicked(QTreeWidget *tree, QTreeWidgetItem *item);
    void writeFavorites();
    void moveFavorite(int offset);
    void selectProfileItem(const QString &profileName);
    // Logs the main connection on with the current profile's values and the password given.
    bool connectFromProfile(const QString &password);
    // Logs the main connection on with params, the session in use ending once the new one is
    // on; a failure is shown and leaves the session in use. Whether it logged on.
    bool logOnAgain(const Oracle::ConnectParams &params);
    void closeTabForm(int index);
    void afterTabsChanged();
    void placeWindow(WindowPlacement command);
    void createTrayMenu();
    void showFromTray();
    void setTrayEnabled(bool enabled);
    void showTabMenu(const QPoint &position);

    std::unique_ptr<MainConnection> m_connection;
    QHash<QString, QAction *> m_commands;
    QHash<QString, FormOpener> m_openers;
    QVector<StartForm> m_startForms;
    bool m_startFormPending = true;
    QString m_skinsFolder;
    bool m_extendedBorders = false;
    bool m_minimizingAnimation = false;
    bool m_trayEnabled = false;

    QAction *m_connectAction = nullptr;
    QAction *m_reconnectAction = nullptr;
    QAction *m_disconnectAction = nullptr;
    QAction *m_navPanelAction = nullptr;
    QAction *m_logPanelAction = nullptr;
    QToolButton *m_skinButton = nullptr;
    QMenu *m_skinsMenu = nullptr;
    QMenu *m_startMenu = nullptr;
    QHash<QString, QMenu *> m_startSubmenus;
    QComboBox *m_profileBox = nullptr;
    QSplitter *m_logSplitter = nullptr;
    QSplitter *m_navSplitter = nullptr;
    QWidget *m_navPanel = nullptr;
    QTreeWidget *m_nav = nullptr;
    QTreeWidget *m_favorites = nullptr;
    QLabel *m_captionLabel = nullptr;
    QToolButton *m_formsButton = nullptr;
    QToolButton *m_closeButton = nullptr;
    QMenu *m_formsMenu = nullptr;
    QTabWidget *m_pages = nullptr;
    LogPanel *m_logPanel = nullptr;
    QVector<QLabel *> m_statusPanels;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_trayMenu = nullptr;
};

// The main window's own caption.
extern const QString WindowCaption;

// The main window while it exists.
extern TMainForm *MainForm;

} // namespace Core
