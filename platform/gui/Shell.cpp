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
        const QString text = QString::fromUtf8(target.c_str());
        QUrl url(text, QUrl::StrictMode);
        // A bare path (no scheme, or a drive-like one-letter scheme) is a local file.
        if (!url.isValid() || url.scheme().size() <= 1) {
            url = QUrl::fromLocalFile(text);
        }
        return QDesktopServices::openUrl(url);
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

HINSTANCE ShellExecute(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR, LPCSTR, int) {
    if (lpFile == nullptr || *lpFile == '\0' ||
        (lpOperation != nullptr && std::strcmp(lpOperation, "open") != 0)) {
        return Result(SE_ERR_NOASSOC);
    }
    return Result(Opener().Open(lpFile) ? 42 : SE_ERR_NOASSOC);
}
