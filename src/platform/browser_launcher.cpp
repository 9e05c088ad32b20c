/*
 * Hands an address to the desktop and wraps the immediate answer as already resolved.
 */
#include "platform/browser_launcher.h"

#include <QDesktopServices>

Pending<bool> browser_launcher::open(const QUrl& url)
{
    return Pending<bool>::resolved(QDesktopServices::openUrl(url));
}
