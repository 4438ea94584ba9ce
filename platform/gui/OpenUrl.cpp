// Opening a link that came from outside: the schemes let through, the rest refused.
#include "OpenUrl.h"

#include <QString>
#include <QUrl>
#include <cstdint>

#include "Shell.h"

namespace {

bool IsOpenable(const QUrl& url) {
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

}  // namespace

BOOL OpenUrl(LPCSTR lpszUrl) {
    if (lpszUrl == nullptr) {
        return FALSE;
    }
    if (!IsOpenable(QUrl(QString::fromUtf8(lpszUrl), QUrl::StrictMode))) {
        return FALSE;
    }
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecute(nullptr, "open", lpszUrl, nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32 ? TRUE : FALSE;
}
