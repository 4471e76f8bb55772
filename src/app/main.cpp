#include "core/LogPanel.h"
#include "core/MainDM.h"
#include "core/QvConf.h"

#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quvan for Oracle"));

    Core::TMainDM dataModule(QCoreApplication::applicationDirPath());
    // A missing or unreadable local database has been reported in the error box.
    if (!dataModule.DataModuleCreate())
        return 1;
    Core::TQvConf confStore(dataModule);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Quvinta for Oracle"));
    window.resize(1024, 700);
    auto *splitter = new QSplitter(Qt::Vertical, &window);
    splitter->addWidget(new QWidget(splitter));
    auto *logPanel = new Core::LogPanel(dataModule.Log(), splitter);
    splitter->addWidget(logPanel);
    splitter->setStretchFactor(0, 1);
    splitter->setSizes({560, 140});
    QObject::connect(logPanel, &Core::LogPanel::closeRequested, logPanel, &QWidget::hide);
    window.setCentralWidget(splitter);
    window.show();
    return app.exec();
}
