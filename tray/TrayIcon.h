// CTrayIcon: the program's icon in the desktop's tray, its menu, hiding a window to the tray.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class IClock;
class QAction;
class QMenu;
class QWidget;

// The menu is the owner's; the icon shows it on a right-click (XEmbed trays) or exports it
// over D-Bus (StatusNotifierItem hosts). The default action is what a double-click on XEmbed
// trays, or the host's activation (a left click) on StatusNotifierItem hosts, triggers.
class CTrayIcon : public QObject {
    Q_OBJECT

public:
    explicit CTrayIcon(IClock& clock, QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Shows the icon with `tooltip` and `menu`; false when the desktop has no tray now (the
    // icon appears by itself when one comes). Once per object.
    bool Create(const QString& tooltip, const QIcon& icon, QMenu* menu, QAction* defaultAction);
    bool IsAvailable() const;
    // The icon's place on screen where the tray reports it; empty otherwise.
    QRect IconGeometry() const;

    // The window leaves the screen and the taskbar.
    void HideToTray(QWidget* pWnd);
    // The window comes back restored, raised and active, whether it was hidden or not.
    void ShowFromTray(QWidget* pWnd);
};
