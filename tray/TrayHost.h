// Which tray the desktop has, if any: the one decision that differs between tray protocols.
#pragma once

enum class TrayHostKind {
    // An icon window docked in the panel (icewm, tint2, trayer): clicks and double-clicks
    // arrive as such, and Qt shows the menu itself on a right-click.
    XEmbed,
    // An item on the session bus (KDE Plasma, the Xfce and LXQt panels, GNOME's AppIndicator
    // extension): the host asks for activation on a left click, knows no double-click, and
    // shows the menu it reads over DBusMenu.
    StatusNotifier,
};

class ITrayHost {
public:
    virtual ~ITrayHost() = default;
    // A tray is there now to show an icon in.
    virtual bool isAvailable() const = 0;
    // The protocol Qt takes for a tray icon made now.
    virtual TrayHostKind kind() const = 0;
};

// The desktop's tray, decided as Qt decides it: StatusNotifierItem when a watcher on the
// session bus has a host registered, XEmbed otherwise.
class CDesktopTrayHost : public ITrayHost {
public:
    bool isAvailable() const override;
    TrayHostKind kind() const override;
};
