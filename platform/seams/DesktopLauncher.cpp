// Opening documents and web addresses through the desktop.
#include "DesktopLauncher.h"

#include <QDesktopServices>
#include <QUrl>

bool DesktopLauncher::OpenUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool DesktopLauncher::OpenDocument(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
