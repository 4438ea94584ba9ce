// Which links may be opened, and opening them through QDesktopServices.
#include "UrlOpener.h"

#include <QDesktopServices>

bool IsOpenableUrl(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    // A mailto URL has no host; its address is the path, so "mailto:" alone and
    // "mailto:?subject=Hi" are both refused, although the scheme matches.
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

bool CDesktopUrlOpener::openUrl(const QUrl& url) {
    return IsOpenableUrl(url) && QDesktopServices::openUrl(url);
}
