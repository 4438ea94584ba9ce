// Finding the screen of the tray among the desktop's screens.
#include "ScreenGeometry.h"

#include <QGuiApplication>
#include <QScreen>

void CDesktopScreens::setTrayIconGeometry(std::function<QRect()> trayIconGeometry) {
    m_trayIconGeometry = std::move(trayIconGeometry);
}

ScreenArea CDesktopScreens::trayScreen() const {
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QScreen* chosen = nullptr;
    if (m_trayIconGeometry) {
        const QRect icon = m_trayIconGeometry();
        if (!icon.isEmpty()) {
            for (const QScreen* screen : screens) {
                if (screen->geometry().contains(icon.center())) {
                    chosen = screen;
                    break;
                }
            }
        }
    }
    if (chosen == nullptr) {
        for (const QScreen* screen : screens) {
            if (screen->availableGeometry() != screen->geometry()) {
                chosen = screen;
                break;
            }
        }
    }
    if (chosen == nullptr) {
        chosen = QGuiApplication::primaryScreen();
    }
    if (chosen == nullptr) {
        return {};
    }
    return {chosen->geometry(), chosen->availableGeometry()};
}
