#include "MainWindowFixtures.h"

#include "core/AboutForm.h"
#include "core/Formatters.h"
#include "core/MainForm.h"
#include "core/ProgramLinks.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using Core::TMainForm;
using Core::WindowPlacement;

namespace {

// The web addresses and files the console handed to the desktop.
class RecordedUrls
{
public:
    explicit RecordedUrls(bool opens = true)
        : m_guard([this, opens](const QUrl &url) {
            m_urls << url;
            return opens;
        })
    {}
    const QList<QUrl> &urls() const { return m_urls; }

private:
    QList<QUrl> m_urls;
    Core::UrlHandlerGuard m_guard;
};

// A menu of the tool panel by its button's caption, as "text" lines with "-" for separators.
QStringList toolMenuLines(const TMainForm &form, const QString &caption)
{
    for (const QToolButton *button : form.findChildren<QToolButton *>()) {
        if (button->text() != caption || !button->menu())
            continue;
        QStringList lines;
        for (const QAction *action : button->menu()->actions())
            lines << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return lines;
    }
    return {};
}

QAction *toolMenuAction(const TMainForm &form, const QString &caption, const QString &text)
{
    for (const QToolButton *button : form.findChildren<QToolButton *>()) {
        if (button->text() != caption || !button->menu())
            continue;
        for (QAction *action : button->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
    }
    return nullptr;
}

// The skins menu's entries, column by column.
QList<QStringList> skinColumns(const TMainForm &form)
{
    QList<QStringList> columns;
    auto *holder = form.SkinsMenu()->findChild<QWidget *>(QStringLiteral("SkinColumns"));
    if (!holder)
        return columns;
    auto *grid = qobject_cast<QGridLayout *>(holder->layout());
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        while (columns.size() <= column)
            columns << QStringList();
        if (columns[column].size() <= row)
            columns[column].resize(row + 1);
        columns[column][row] = qobject_cast<QPushButton *>(grid->itemAt(i)->widget())->text();
    }
    return columns;
}

// Restores the application's style and style sheet that a skin test changes.
class StyleKeeper
{
public:
    StyleKeeper()
        : m_style(QApplication::style()->name())
        , m_sheet(qApp->styleSheet())
    {}
    ~StyleKeeper()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setStyle(m_style);
    }

private:
    QString m_style;
    QString m_sheet;
};

} // namespace

class TestWindowShell : public QObject
{
    Q_OBJECT

private slots:
    void helpMenuOrder();
    void aboutBox();
    void aboutBoxLinkOpensTheWebSite();
    void fileVersionText_data();
    void fileVersionText();
    void webSiteCommand();
    void webSiteThatDoesNotOpenIsReported();
    void helpContentsOpensTheFileBesideTheProgram();
    void helpContentsWithoutTheFile();
    void helpFileIsBuiltBesideTheProgram();

    void windowMenuOrder();
    void placedBounds_data();
    void placedBounds();
    void placementCommandGivesAQuarterEvenBelowTheMinimumSize();

    void skinsMenuColumns();
    void choosingASkinStoresIt();

    void trayMenu();
    void trayOpenRestoresTheMaximizedWindow();
    void trayExitEndsTheProgramFromTheTray();
};

void TestWindowShell::helpMenuOrder()
{
    Console console;
    TMainForm form;
    QCOMPARE(toolMenuLines(form, QStringLiteral("Помощь")),
             QStringList({"Содержание", "-", "Сайт программы...", "-", "О программе..."}));
}

void TestWindowShell::aboutBox()
{
    Console console;
    TMainForm form;
    ModalScript modal;
    QString caption, version, description, link, closeText;
    bool closeIsDefault = false;
    QSize bannerSize;
    modal.then([&](QDialog &dialog) {
        auto *about = qobject_cast<Core::TAboutForm *>(&dialog);
        if (!about)
            return int(QDialog::Rejected);
        caption = about->windowTitle();
        version = about->VersionLabel()->text();
        description = about->DescriptionLabel()->text();
        link = about->WebSiteLabel()->text();
        closeText = about->CloseButton()->text();
        closeIsDefault = about->CloseButton()->isDefault();
        bannerSize = about->Banner()->pixmap().size();
        about->CloseButton()->click();
        return about->result();
    });
    form.Command(QStringLiteral("actAbout"))->trigger();

    QCOMPARE(modal.dialogsShown(), 1);
    QCOMPARE(caption, QStringLiteral("О программе Quvinta for Oracle"));
    // The build's version, shortened as a four-number version resource would be.
    QCOMPARE(version, QStringLiteral("Версия ") +
                          Core::FileVersionText(QStringLiteral(QUVINTA_VERSION)));
    QCOMPARE(description, QStringLiteral("Средство администрирования СУБД Oracle"));
    QVERIFY2(link.contains(QStringLiteral("href=\"") + Core::WebSiteUrl().toString() + '"'),
             qPrintable(link));
    QCOMPARE(closeText, QStringLiteral("Закрыть"));
    QVERIFY(closeIsDefault);
    QVERIFY(bannerSize.width() > 100 && bannerSize.height() > 40);
}

void TestWindowShell::aboutBoxLinkOpensTheWebSite()
{
    Console console;
    RecordedUrls opened;
    Core::TAboutForm about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QLabel *link = about.WebSiteLabel();
    const QPoint onText(link->contentsRect().left() + 8, link->contentsRect().center().y());
    QTest::mouseClick(link, Qt::LeftButton, {}, onText);
    QCOMPARE(opened.urls(), QList<QUrl>({Core::WebSiteUrl()}));
}

void TestWindowShell::fileVersionText_data()
{
    QTest::addColumn<QString>("build");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three numbers, two zeros") << "1.0.0"
                                              << "1.0";
    QTest::newRow("four numbers, two zeros") << "2.5.0.0"
                                             << "2.5";
    QTest::newRow("one zero") << "2.5.1"
                              << "2.5.1";
    QTest::newRow("two numbers") << "2.5"
                                 << "2.5";
    QTest::newRow("no zero at the end") << "1.2.3.4"
                                        << "1.2.3.4";
    QTest::newRow("zero in the middle stays") << "3.0.1"
                                              << "3.0.1";
    QTest::newRow("ten is not a zero") << "1.10.0.0"
                                       << "1.10";
}

void TestWindowShell::fileVersionText()
{
    QFETCH(QString, build);
    QFETCH(QString, shown);
    QCOMPARE(Core::FileVersionText(build), shown);
}

void TestWindowShell::webSiteCommand()
{
    Console console;
    TMainForm form;
    ModalScript modal;
    RecordedUrls opened;
    toolMenuAction(form, QStringLiteral("Помощь"), QStringLiteral("Сайт программы..."))->trigger();
    QCOMPARE(opened.urls(), QList<QUrl>({Core::WebSiteUrl()}));
    QCOMPARE(Core::WebSiteUrl().scheme(), QStringLiteral("https"));
    QVERIFY(modal.messages().isEmpty());
}

void TestWindowShell::webSiteThatDoesNotOpenIsReported()
{
    Console console;
    TMainForm form;
    ModalScript modal;
    RecordedUrls opened(false);
    form.Command(QStringLiteral("actWebSite"))->trigger();
    QCOMPARE(opened.urls().size(), 1);
    QCOMPARE(modal.messages(), QStringList(QStringLiteral("Не удалось открыть адрес ") +
                                           Core::WebSiteUrl().toString()));
}

void TestWindowShell::helpContentsOpensTheFileBesideTheProgram()
{
    Console console;
    TMainForm form;
    const QString helpPath = Core::HelpFilePath(console.dm().ProgramDir());
    // The help file is named after the program, in the program's folder.
    QCOMPARE(QFileInfo(helpPath).absolutePath(), QFileInfo(console.dm().ProgramDir()).absoluteFilePath());
    QCOMPARE(QFileInfo(helpPath).fileName(),
             QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + ".html");
    QFile help(helpPath);
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.write("<html><body>Справка</body></html>");
    help.close();

    ModalScript modal;
    RecordedUrls opened;
    toolMenuAction(form, QStringLiteral("Помощь"), QStringLiteral("Содержание"))->trigger();
    QCOMPARE(opened.urls(), QList<QUrl>({QUrl::fromLocalFile(helpPath)}));
    QVERIFY(modal.messages().isEmpty());
}

void TestWindowShell::helpContentsWithoutTheFile()
{
    Console console;
    TMainForm form;
    const QString helpPath = Core::HelpFilePath(console.dm().ProgramDir());
    QVERIFY(!QFile::exists(helpPath));
    // A folder of the help file's name is no help file either.
    QVERIFY(QDir(console.dm().ProgramDir()).mkdir(QFileInfo(helpPath).fileName()));

    ModalScript modal;
    RecordedUrls opened;
    form.Command(QStringLiteral("actHelpContents"))->trigger();
    QVERIFY(opened.urls().isEmpty());
    QCOMPARE(modal.messages(), QStringList(QStringLiteral("Файл справки не найден: ") +
                                           QDir::toNativeSeparators(helpPath)));
}

void TestWindowShell::helpFileIsBuiltBesideTheProgram()
{
    const QString runtimeDir = qEnvironmentVariable("QUVINTA_RUNTIME_DIR");
    QVERIFY(!runtimeDir.isEmpty());
    QFile help(QDir(runtimeDir).filePath(QStringLiteral("quvinta.html")));
    QVERIFY2(help.open(QIODevice::ReadOnly), qPrintable(help.fileName()));
    const QString text = QString::fromUtf8(help.readAll());
    QVERIFY(text.contains(QLatin1String("<meta charset=\"utf-8\">")));
    QVERIFY(text.contains(QStringLiteral("Quvinta for Oracle")));
}

void TestWindowShell::windowMenuOrder()
{
    Console console;
    TMainForm form;
    QCOMPARE(toolMenuLines(form, QStringLiteral("Окно")),
             QStringList({"800 x 600",
                          "1024 x 768",
                          "Золотое сечение",
                          "-",
                          "Левый верхний угол",
                          "Правый верхний угол",
                          "Левый нижний угол",
                          "Правый нижний угол",
                          "-",
                          "1 / 4 экрана - левый верхний угол",
                          "1 / 4 экрана - правый верхний угол",
                          "1 / 4 экрана - левый нижний угол",
                          "1 / 4 экрана - правый нижний угол",
                          "-",
                          "1 / 2 экрана - верх",
                          "1 / 2 экрана - низ"}));
}

void TestWindowShell::placedBounds_data()
{
    QTest::addColumn<WindowPlacement>("command");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("placed");
    const QRect window(100, 50, 900, 500);
    const QSize wide(1366, 768);
    QTest::newRow("800 x 600") << WindowPlacement::Size800 << window << wide
                               << QRect(100, 50, 800, 600);
    QTest::newRow("1024 x 768") << WindowPlacement::Size1024 << window << wide
                                << QRect(100, 50, 1024, 768);
    QTest::newRow("golden section") << WindowPlacement::GoldenSection << window << wide
                                    << QRect(100, 50, 809, 500);
    // 333 * 1.618 = 538.794
    QTest::newRow("golden section rounds") << WindowPlacement::GoldenSection
                                           << QRect(0, 0, 700, 333) << wide
                                           << QRect(0, 0, 539, 333);
    QTest::newRow("left top") << WindowPlacement::LeftTop << window << wide
                              << QRect(0, 0, 900, 500);
    QTest::newRow("right top") << WindowPlacement::RightTop << window << wide
                               << QRect(466, 0, 900, 500);
    QTest::newRow("left bottom") << WindowPlacement::LeftBottom << window << wide
                                 << QRect(0, 268, 900, 500);
    QTest::newRow("right bottom") << WindowPlacement::RightBottom << window << wide
                                  << QRect(466, 268, 900, 500);
    QTest::newRow("quarter left top") << WindowPlacement::QuarterLeftTop << window << wide
                                      << QRect(0, 0, 683, 384);
    QTest::newRow("quarter right top") << WindowPlacement::QuarterRightTop << window << wide
                                       << QRect(683, 0, 683, 384);
    QTest::newRow("quarter left bottom") << WindowPlacement::QuarterLeftBottom << window << wide
                                         << QRect(0, 384, 683, 384);
    QTest::newRow("quarter right bottom") << WindowPlacement::QuarterRightBottom << window << wide
                                          << QRect(683, 384, 683, 384);
    QTest::newRow("quarter of an odd screen") << WindowPlacement::QuarterRightBottom << window
                                              << QSize(1365, 767) << QRect(682, 383, 682, 383);
    QTest::newRow("top half") << WindowPlacement::HalfTop << window << wide
                              << QRect(0, 0, 1366, 384);
    QTest::newRow("bottom half") << WindowPlacement::HalfBottom << window << wide
                                 << QRect(0, 384, 1366, 384);
    QTest::newRow("bottom half of an odd screen") << WindowPlacement::HalfBottom << window
                                                  << QSize(1365, 767) << QRect(0, 383, 1365, 383);
}

void TestWindowShell::placedBounds()
{
    QFETCH(WindowPlacement, command);
    QFETCH(QRect, window);
    QFETCH(QSize, screen);
    QFETCH(QRect, placed);
    QCOMPARE(Core::PlacedBounds(command, window, screen), placed);
}

void TestWindowShell::placementCommandGivesAQuarterEvenBelowTheMinimumSize()
{
    Console console;
    TMainForm form;
    form.setWindowState(Qt::WindowMaximized);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    toolMenuAction(form, QStringLiteral("Окно"), QStringLiteral("1 / 4 экрана - правый нижний угол"))
        ->trigger();
    QCOMPARE(form.windowState(), Qt::WindowNoState);
    const QSize quarter(screen.width() / 2, screen.height() / 2);
    QCOMPARE(form.size(), quarter);
    QCOMPARE(form.pos(), QPoint(quarter.width(), quarter.height()));

    // A later size command is not held back by the quarter.
    toolMenuAction(form, QStringLiteral("Окно"), QStringLiteral("800 x 600"))->trigger();
    QCOMPARE(form.size(), QSize(800, 600));
}

void TestWindowShell::skinsMenuColumns()
{
    Console console;
    // 45 skins in all: the styles the application knows, sheets of the Skins folder, and a
    // sheet named like a style, which is listed once.
    const QStringList styles = QStyleFactory::keys();
    QDir program(console.dm().ProgramDir());
    QVERIFY(program.mkdir(QStringLiteral("Skins")));
    QStringList expected = styles;
    for (int i = 0; expected.size() < 45; ++i) {
        const QString name = QStringLiteral("Skin %1").arg(i, 2, 10, QLatin1Char('0'));
        QFile sheet(program.filePath(QStringLiteral("Skins/") + name + ".qss"));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        expected << name;
    }
    QFile sameAsStyle(program.filePath(QStringLiteral("Skins/") + styles.first() + ".qss"));
    QVERIFY(sameAsStyle.open(QIODevice::WriteOnly));
    sameAsStyle.close();
    // Not a skin.
    QFile other(program.filePath(QStringLiteral("Skins/readme.txt")));
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    expected.sort(Qt::CaseInsensitive);

    TMainForm form;
    const QList<QStringList> columns = skinColumns(form);
    QCOMPARE(columns.size(), 3);
    QCOMPARE(columns[0].size(), 20);
    QCOMPARE(columns[1].size(), 20);
    QCOMPARE(columns[2].size(), 5);
    QCOMPARE(columns[0] + columns[1] + columns[2], expected);
}

void TestWindowShell::choosingASkinStoresIt()
{
    StyleKeeper keeper;
    Console console;
    QDir program(console.dm().ProgramDir());
    QVERIFY(program.mkdir(QStringLiteral("Skins")));
    const QByteArray sheetText = "QMainWindow { background: rgb(10, 20, 30); }";
    {
        QFile sheet(program.filePath(QStringLiteral("Skins/Night.qss")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write(sheetText);
    }
    QVERIFY(console.connect(QStringLiteral("SYSTEM"), QStringLiteral("manager")));
    TMainForm form;
    QPushButton *night = nullptr;
    for (QPushButton *item : form.SkinsMenu()->findChildren<QPushButton *>()) {
        if (item->text() == QLatin1String("Night"))
            night = item;
    }
    QVERIFY(night);
    night->click();
    QCOMPARE(qApp->styleSheet(), QString::fromUtf8(sheetText));
    auto *skinButton = form.findChild<QToolButton *>(QStringLiteral("sbtnSkin"));
    QCOMPARE(skinButton->text(), QStringLiteral("Night"));
    QCOMPARE(console.conf()
                 .GetValue(QStringLiteral("Application"), QStringLiteral("SkinName"))
                 .toString(),
             QStringLiteral("Night"));
}

void TestWindowShell::trayMenu()
{
    Console console;
    TMainForm form;
    QStringList lines;
    for (const QAction *action : form.TrayMenu()->actions())
        lines << (action->isSeparator() ? QStringLiteral("-") : action->text());
    QCOMPARE(lines, QStringList({"Открыть", "Скрыть", "-", "Выход"}));
}

void TestWindowShell::trayOpenRestoresTheMaximizedWindow()
{
    Console console;
    TMainForm form;
    form.showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QList<QAction *> tray = form.TrayMenu()->actions();

    tray.at(1)->trigger(); // "Скрыть"
    QVERIFY(form.isHidden());
    tray.at(0)->trigger(); // "Открыть"
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowState(), Qt::WindowMaximized);

    // A window minimized to the tray comes back as it was before.
    form.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    form.hide();
    tray.at(0)->trigger();
    QVERIFY(form.isVisible());
    QCOMPARE(form.windowState(), Qt::WindowMaximized);
}

void TestWindowShell::trayExitEndsTheProgramFromTheTray()
{
    Console console;
    TMainForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAction *hide = form.TrayMenu()->actions().at(1);
    QAction *exit = form.TrayMenu()->actions().at(3);
    hide->trigger();
    QVERIFY(form.isHidden());
    form.actLogPanel()->setChecked(false);

    // The window is closed while hidden, and the program's event loop ends all the same.
    QEventLoop program;
    QTimer::singleShot(0, exit, &QAction::trigger);
    QTimer::singleShot(5000, &program, [&program] { program.exit(1); });
    QCOMPARE(program.exec(), 0);
    // Closing saved the configuration.
    QCOMPARE(console.confRows(QStringLiteral("SELECT Value FROM Params WHERE ProfilID IS NULL"
                                             " AND Section = 'MainForm' AND Name = 'LogPanel'")),
             QStringList(QStringLiteral("False")));
}

QTEST_MAIN(TestWindowShell)
#include "tst_windowshell.moc"
