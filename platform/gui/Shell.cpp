// Opening a link or document with the desktop's handler, behind a seam tests record.
#include "Shell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>
#include <cstring>

namespace {

class CDesktopOpener : public IUrlOpener {
public:
    bool Open(const std::string& target) override {
        return QDesktopServices::openUrl(QUrl(QString::fromUtf8(target.c_str()), QUrl::StrictMode));
    }
};

IUrlOpener* g_opener = nullptr;

IUrlOpener& Opener() {
    static CDesktopOpener desktop;
    return g_opener != nullptr ? *g_opener : desktop;
}

HINSTANCE Result(int code) {
    return reinterpret_cast<HINSTANCE>(static_cast<std::intptr_t>(code));
}

}  // namespace

IUrlOpener* SetUrlOpener(IUrlOpener* opener) {
    IUrlOpener* previous = g_opener;
    g_opener = opener;
    return previous;
}

bool IsOpenableLink(LPCSTR lpszUrl) {
    if (lpszUrl == nullptr) {
        return false;
    }
    const QUrl url(QString::fromUtf8(lpszUrl), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        return !url.host().isEmpty();
    }
    return scheme == QLatin1String("mailto") && !url.path().isEmpty();
}

// Links come from outside (packages, templates): only web and mail addresses are opened,
// never a local file or program.
HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR, int) {
    if (!IsOpenableLink(lpFile) ||
        (lpOperation != nullptr && std::strcmp(lpOperation, "open") != 0)) {
        return Result(SE_ERR_NOASSOC);
    }
    return Result(Opener().Open(lpFile) ? 42 : SE_ERR_NOASSOC);
}
