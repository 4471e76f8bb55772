#include "ProgramLinks.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace Core {

namespace {

UrlHandler &currentHandler()
{
    static UrlHandler handler;
    return handler;
}

} // namespace

QUrl WebSiteUrl()
{
    return QUrl(QStringLiteral("https://quvinta.example/"));
}

QString HelpFilePath(const QString &programDir)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QDir(programDir).filePath(program + QStringLiteral(".html"));
}

bool OpenUrl(const QUrl &url)
{
    if (const UrlHandler handler = currentHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

UrlHandlerGuard::UrlHandlerGuard(UrlHandler handler) : m_previous(currentHandler())
{
    currentHandler() = std::move(handler);
}

UrlHandlerGuard::~UrlHandlerGuard()
{
    currentHandler() = std::move(m_previous);
}

} // namespace Core
