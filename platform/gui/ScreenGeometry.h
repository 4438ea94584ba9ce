// Where the panel with the tray is: the screen the popup slides out on, behind a seam.
#pragma once

#include <QRect>
#include <functional>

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

// The desktop's screens: the one under the tray icon where the tray reports its place, else
// the first whose work area a panel makes smaller than the screen, else the primary screen.
class CDesktopScreens : public IScreenGeometry {
public:
    // `trayIconGeometry` answers the icon's rectangle (empty where the tray does not say).
    void setTrayIconGeometry(std::function<QRect()> trayIconGeometry);
    ScreenArea trayScreen() const override;

private:
    std::function<QRect()> m_trayIconGeometry;
};
