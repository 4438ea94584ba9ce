// Opening links with the desktop's handler, behind a seam tests record.
#pragma once

#include <QUrl>

// Links come from outside: only an absolute http or https URL with a host, or a mailto URL
// with an address, may reach the desktop; never a file, a program or another scheme.
bool IsOpenableUrl(const QUrl& url);

class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    // False, and nothing opened, for a URL IsOpenableUrl refuses or the desktop cannot open.
    virtual bool openUrl(const QUrl& url) = 0;
};

class CDesktopUrlOpener : public IUrlOpener {
public:
    bool openUrl(const QUrl& url) override;
};
