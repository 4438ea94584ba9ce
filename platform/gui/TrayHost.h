// The notification area: Shell_NotifyIcon over a tray host (Qt's tray icons, or a test's fake).
#pragma once

#include <functional>
#include <string>

#include "WinMessages.h"

inline constexpr DWORD NIM_ADD = 0x00000000;
inline constexpr DWORD NIM_MODIFY = 0x00000001;
inline constexpr DWORD NIM_DELETE = 0x00000002;

inline constexpr UINT NIF_MESSAGE = 0x00000001;
inline constexpr UINT NIF_ICON = 0x00000002;
inline constexpr UINT NIF_TIP = 0x00000004;

// One icon of the notification area, named by the pair (hWnd, uID). uFlags says which of
// uCallbackMessage, hIcon and szTip an add or modify takes; cbSize is kept but not checked.
struct NOTIFYICONDATA {
    DWORD cbSize = 0;
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    HICON hIcon = nullptr;
    char szTip[64] = {};  // bytes up to the first zero (at most 64), shown as UTF-8
};
using NOTIFYICONDATAA = NOTIFYICONDATA;
using PNOTIFYICONDATA = NOTIFYICONDATA*;

// NIM_ADD fails when the pair is already there or no notification area is available; NIM_MODIFY
// and NIM_DELETE fail for a pair that is not there. The icon is copied, so the caller may
// destroy its handle afterwards. With NIF_MESSAGE, each activation of the icon reaches hWnd as
// uCallbackMessage with wParam uID and lParam the mouse message (a click WM_LBUTTONUP, a
// double-click WM_LBUTTONDBLCLK, a context request WM_RBUTTONUP, a middle click
// WM_MBUTTONUP), sent from the message loop rather than from inside the desktop's signal, so
// the handler may run a popup menu.
BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData);
inline BOOL Shell_NotifyIconA(DWORD dwMessage, NOTIFYICONDATAA* lpData) {
    return Shell_NotifyIcon(dwMessage, lpData);
}

// What the user did to an icon, as the desktop reports it.
enum class TrayActivation { Click, DoubleClick, ContextMenu, MiddleClick };

// Shows the icons. Shell_NotifyIcon keeps the pairs and their data; a host only shows.
class ITrayHost {
public:
    using Activated = std::function<void(TrayActivation)>;
    virtual ~ITrayHost() = default;
    // Shows a new icon (tooltip in UTF-8); false if there is no notification area. `activated`
    // is called for each activation of that icon until it is removed.
    virtual bool Add(HWND hWnd, UINT uID, HICON icon, const std::string& tooltip,
                     Activated activated) = 0;
    // Changes what `uFlags` names (NIF_ICON, NIF_TIP) and keeps the rest.
    virtual void Modify(HWND hWnd, UINT uID, UINT uFlags, HICON icon,
                        const std::string& tooltip) = 0;
    virtual void Remove(HWND hWnd, UINT uID) = 0;
};

// Sets the host (null: Qt's system tray) and returns the one before. Icons added through the
// previous host are forgotten, so a test never sees another test's icons.
ITrayHost* SetTrayHost(ITrayHost* host);

// Uses `host` for the life of the scope, then restores the one used before.
class CTrayHostScope {
public:
    explicit CTrayHostScope(ITrayHost& host) : m_previous(SetTrayHost(&host)) {}
    ~CTrayHostScope() { SetTrayHost(m_previous); }
    CTrayHostScope(const CTrayHostScope&) = delete;
    CTrayHostScope& operator=(const CTrayHostScope&) = delete;

private:
    ITrayHost* m_previous;
};

// Sends the registered message "TaskbarCreated" to every top-level window: a notification
// area has (re)appeared and icons that could not be added may be added now. The layer calls it
// itself on X11 when a tray manager takes the system tray selection; under a
// StatusNotifierItem host nothing calls it yet (Qt re-registers the icons it shows itself).
void AfxBroadcastTaskbarCreated();
