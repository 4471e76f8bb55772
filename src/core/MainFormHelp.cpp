#include "MainForm.h"

#include "AboutForm.h"
#include "DialogForm.h"
#include "MainDM.h"
#include "ProgramLinks.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

namespace Core {

void TMainForm::createHelpCommands()
{
    const auto add = [this](const QString &name, const QString &caption, auto handler) {
        auto *action = new QAction(caption, this);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, handler);
        m_commands.insert(name, action);
    };
    add(QStringLiteral("actHelpContents"), QStringLiteral("Содержание"),
        &TMainForm::ShowHelpContents);
    add(QStringLiteral("actWebSite"), QStringLiteral("Сайт программы..."),
        &TMainForm::OpenWebSite);
    add(QStringLiteral("actAbout"), QStringLiteral("О программе..."), [this] { ShowAbout(this); });
}

void TMainForm::ShowHelpContents()
{
    const QString path = HelpFilePath(MainDM->ProgramDir());
    const QString shownPath = QDir::toNativeSeparators(path).toHtmlEscaped();
    if (!QFileInfo(path).isFile()) {
        ShowError(QStringLiteral("Файл справки не найден: ") + shownPath);
        return;
    }
    if (!OpenUrl(QUrl::fromLocalFile(path)))
        ShowError(QStringLiteral("Не удалось открыть файл справки: ") + shownPath);
}

void TMainForm::OpenWebSite()
{
    const QUrl address = WebSiteUrl();
    if (!OpenUrl(address))
        ShowError(QStringLiteral("Не удалось открыть адрес ") + address.toString().toHtmlEscaped());
}

} // namespace Core
