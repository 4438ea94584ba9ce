// CFullScreenWatch: quiet while the active X11 window is full screen (a presentation, a video).
#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>

#include "QuietSource.h"

struct xcb_connection_t;

// Reads _NET_ACTIVE_WINDOW on the root and _NET_WM_STATE of that window when asked. While
// watched it selects property changes on the root and on the active window, and tells of
// each change of either; otherwise it listens to nothing. Without X11 (Wayland, offscreen)
// it is never quiet.
class CFullScreenWatch : public CQuietSource, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    CFullScreenWatch();
    ~CFullScreenWatch() override;

    bool isQuiet() override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

protected:
    void Listen(bool bListen) override;

private:
    bool Connected();
    std::uint32_t ActiveWindow();
    // Adds property changes to what this client selects on `window`, or takes them back.
    void SelectProperties(std::uint32_t window, bool bSelect);
    void Follow(std::uint32_t window);

    xcb_connection_t* m_pConnection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_atomActive = 0;
    std::uint32_t m_atomState = 0;
    std::uint32_t m_atomFullScreen = 0;
    bool m_bTried = false;
    std::uint32_t m_watched = 0;      // the active window whose state is selected
    std::uint32_t m_watchedMask = 0;  // what was selected on it before
    std::uint32_t m_rootMask = 0;
};
