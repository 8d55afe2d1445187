/*
 * Looks up the page's address and opens it in the desktop's browser; an empty or invalid address
 * returns false without opening anything.
 */
#include "ui/webpage.h"

#include "shell/webaddress.h"

#include <QDesktopServices>
#include <QUrl>

bool OpenWebPage(const InfoTable &info, int language, int kind, int offer)
{
    const QString address = WebPageAddress(info, language, kind, offer);
    if (address.isEmpty())
        return false;
    const QUrl url(address);
    if (!url.isValid())
        return false;
    return QDesktopServices::openUrl(url);
}
