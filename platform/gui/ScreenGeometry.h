// Where the panel with the tray is: the screen the popup slides out on, behind a seam.
#pragma once

#include <QRect>
#include <functional>
#include <vector>

class QScreen;

// A screen's full rectangle and its work area (the rectangle panels leave free), in the
// desktop's logical coordinates.
struct ScreenArea {
    QRect geometry;
    QRect available;
};

class IScreenGeometry {
public:
    virtual ~IScreenGeometry() = default;
    // The screen that holds the panel with the tray.
    virtual ScreenArea trayScreen() const = 0;
};

// A panel's window and the screen edge it keeps for itself, in the desktop's logical
// coordinates.
struct PanelArea {
    QRect rect;
    Qt::Edge edge = Qt::BottomEdge;
};

// The screen with the tray among `screens` (the primary one first): the one holding the tray
// icon's centre where the tray reports the icon, else the first whose work area a panel makes
// smaller than the screen, else the primary. Each screen's work area also leaves out the panels
// on it, and the chosen one the icon: with several monitors the desktop's own work areas do not
// say which monitor a panel is on. An empty area where there is no screen.
ScreenArea ChooseTrayScreen(const std::vector<ScreenArea>& screens, const QRect& trayIcon,
                            const std::vector<PanelArea>& panels);

// The panels of the desktop as the window manager's hints say (X11: the mapped windows that
// keep a strip with _NET_WM_STRUT_PARTIAL or _NET_WM_STRUT); none elsewhere.
std::vector<PanelArea> DesktopPanels();

// The desktop's screens, the tray's chosen as ChooseTrayScreen says.
class CDesktopScreens : public IScreenGeometry {
public:
    CDesktopScreens();
    // `trayIconGeometry` answers the icon's rectangle (empty where the tray does not say).
    void setTrayIconGeometry(std::function<QRect()> trayIconGeometry);
    // Where the panels come from: DesktopPanels unless a test says otherwise.
    void setPanels(std::function<std::vector<PanelArea>()> panels);
    ScreenArea trayScreen() const override;

private:
    std::function<QRect()> m_trayIconGeometry;
    std::function<std::vector<PanelArea>()> m_panels;
};
