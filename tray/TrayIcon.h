// CTrayIcon: the program's icon in the desktop's tray, its menu, hiding a window to the tray.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QSystemTrayIcon>
#include <memory>
#include <vector>

#include "TrayHost.h"

class IClock;
class ITimer;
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
    // With the tray `host` given instead of the desktop's; it outlives the icon.
    CTrayIcon(IClock& clock, ITrayHost& host, QObject* parent = nullptr);
    ~CTrayIcon() override;

    // Shows the icon with `tooltip` and `menu`; false when the desktop has no tray now (the
    // icon appears by itself when one comes). Once per object.
    bool Create(const QString& tooltip, const QIcon& icon, QMenu* menu, QAction* defaultAction);
    // The icon is shown and a tray is there to show it in.
    bool IsAvailable() const;
    // The icon's place on screen where the tray reports it; empty otherwise.
    QRect IconGeometry() const;

    // The window leaves the screen and the taskbar; while there is no tray it is minimised
    // instead (given a minimise button, which window managers require for that).
    void HideToTray(QWidget* pWnd);
    // The window comes back restored, raised and active, whether it was hidden or not.
    void ShowFromTray(QWidget* pWnd);

    // Shows `strTooltip` until the next change; cut to what the tray takes, never inside a
    // character. Before Create it is only kept.
    void SetTooltip(const QString& strTooltip);
    // Shows `icon`; a null icon keeps the one shown and gives false.
    bool SetIcon(const QIcon& icon);

    // The icon cycle: every tick shows the next frame's icon and its tooltip (a frame without
    // a tooltip of its own takes Create's, an empty one keeps the tooltip shown). Replaces the
    // frames; false at the first null icon, keeping the frames before it.
    bool SetIconFrames(const QList<QIcon>& icons, const QStringList& tooltips = {});
    void StartIconCycle(int nElapse);
    // Stops the cycle and shows Create's icon and tooltip again.
    void StopIconCycle();

    TrayHostKind HostKind() const { return m_hostKind; }
    // The Qt icon behind this one: what the tray is given.
    QSystemTrayIcon* systemTrayIcon() const { return m_pTrayIcon; }

private:
    struct Frame {
        QString strTooltip;
        QIcon icon;
    };

    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    void OnCycleTick();

    CDesktopTrayHost m_desktopHost;  // first: the one m_host is, unless another is given
    ITrayHost& m_host;
    TrayHostKind m_hostKind;
    QSystemTrayIcon* m_pTrayIcon;  // a child of this object
    std::unique_ptr<ITimer> m_cycleTimer;
    QIcon m_icon;          // Create's, shown again when the cycle stops
    QString m_strTooltip;  // Create's, likewise
    QPointer<QAction> m_pDefaultAction;
    std::vector<Frame> m_cycleFrames;
    int m_nCycleIndex = 0;  // the frame the next tick shows
};
