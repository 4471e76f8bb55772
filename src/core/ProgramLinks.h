#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace Core {

// The program's web site.
QUrl WebSiteUrl();

// The help file: the program's file name with the extension ".html", in the program's folder.
QString HelpFilePath(const QString &programDir);

// Every web address and file the program hands to the desktop goes through OpenUrl, so that
// tests can record it instead of starting a browser. Without a handler the desktop opens it.
using UrlHandler = std::function<bool(const QUrl &url)>;

bool OpenUrl(const QUrl &url);

// Installs a handler for the lifetime of the returned guard; guards nest.
class UrlHandlerGuard
{
public:
    explicit UrlHandlerGuard(UrlHandler handler);
    ~UrlHandlerGuard();
    UrlHandlerGuard(const UrlHandlerGuard &) = delete;
    UrlHandlerGuard &operator=(const UrlHandlerGuard &) = delete;

private:
    UrlHandler m_previous;
};

} // namespace Core
