// CTrayIcon: the program's notification-area icon, its menu, and hiding a window to the tray.
#include "TrayIcon.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Foreground.h"
#include "Icon.h"
#include "Menu.h"
#include "SystemMetrics.h"

namespace {

constexpr DWORD kIconDataSize = 88;  // the record's first, shortest form
constexpr UINT kAddFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
constexpr UINT kRedrawAll =
    RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW;

// Registered on first use, which the constructor makes happen before any tray window exists.
UINT TaskbarCreatedMessage() {
    static const UINT message = ::RegisterWindowMessage("TaskbarCreated");
    return message;
}

HICON LoadSmallIcon(UINT nIconResID) {
    return LoadIconImage(LOWORD(nIconResID), GetSystemMetrics(SM_CXSMICON),
                         GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR);
}

// How many bytes of `text` (up to its first zero) fit in `limit` without cutting a UTF-8
// character in two: the host shows the tip as UTF-8, and half a character shows as garbage.
std::size_t TipLength(const std::string& text, std::size_t limit) {
    const std::size_t whole = std::strlen(text.c_str());
    const std::size_t length = std::min(whole, limit);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (length == whole || !continuation(length)) {
        return length;
    }
    // Back to the byte the cut character starts with; a character is at most four bytes.
    std::size_t start = length;
    while (start > 0 && length - start < 3 && continuation(start)) {
        --start;
    }
    const unsigned char lead = byte(start);
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Stray continuation bytes (not UTF-8 after all) are cut where the room runs out.
    return !continuation(start) && start + size > length ? start : length;
}

}  // namespace

CTrayIcon::CTrayIcon() {
    TaskbarCreatedMessage();
    m_iconData.cbSize = kIconDataSize;
    m_iconData.hWnd = nullptr;
    m_iconData.uID = 0;
    m_iconData.uFlags = kAddFlags;
    m_iconData.uCallbackMessage = WM_TRAYNOTIFY;
    m_iconData.hIcon = nullptr;
    m_iconData.szTip[0] = '\0';
}

CTrayIcon::~CTrayIcon() {
    RemoveFromTray();
    DestroyWindow();
    ClearIconFrames();
    // The members then go in reverse order: the host window, and last the loaded icon.
}

bool CTrayIcon::Create(const std::string& strTooltip, UINT, CWnd* pTargetWnd, UINT nIconResID) {
    return Create(strTooltip, pTargetWnd, nIconResID, 0, 0, false);
}

bool CTrayIcon::Create(const std::string& strTooltip, CWnd* pTargetWnd, UINT nIconResID, UINT nID,
                       UINT nMenuDefault, bool bMenuDefaultByPos) {
    m_nIconResID = nIconResID;
    m_strTooltip = strTooltip;
    m_hTargetWnd = pTargetWnd != nullptr ? pTargetWnd->GetSafeHwnd() : nullptr;
    m_nTipBufSize = 64;
    LoadIconResource(m_nIconResID);
    ApplyTooltip(m_strTooltip);
    if (!CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr, nullptr), "", WS_POPUP, 0, 0, 0, 0,
                  nullptr, 0)) {
        return false;
    }
    m_iconData.hWnd = GetSafeHwnd();
    m_iconData.uID = nID;
    m_bMenuDefaultByPos = bMenuDefaultByPos;
    m_nMenuDefault = nMenuDefault;
    return AddToTray();
}

void CTrayIcon::StopIconCycle() {
    KillTimer(m_nCycleTimerID);
    ApplyTooltip(m_strTooltip);
    LoadIconResource(m_nIconResID);
}

void CTrayIcon::StartIconCycle(UINT nElapse) {
    SetTimer(m_nCycleTimerID, nElapse);
}

bool CTrayIcon::SetIconFrames(const UINT* pIconResIDs, const std::string* pTooltips, int nCount) {
    return SetIconFrames(pIconResIDs, nCount, pTooltips);
}

bool CTrayIcon::SetIconFrames(const UINT* pIconResIDs, int nCount, const std::string* pTooltips) {
    ClearIconFrames();
    if (pIconResIDs == nullptr && nCount > 0) {
        return false;
    }
    for (int i = 0; i < nCount; ++i) {
        Frame frame;
        frame.strTooltip = pTooltips != nullptr ? pTooltips[i] : m_strTooltip;
        frame.hIcon = LoadSmallIcon(pIconResIDs[i]);
        if (frame.hIcon == nullptr) {
            return false;
        }
        m_cycleFrames.push_back(std::move(frame));
    }
    return true;
}

LRESULT CTrayIcon::HandleTrayMessage(WPARAM wParam, LPARAM lParam) {
    if (wParam != m_iconData.uID) {
        return 0;
    }
    // The menu's loop may end this object's notification window: keep the handle.
    const HWND target = m_hTargetWnd;
    if (target == nullptr) {
        return 0;
    }
    if (::SendMessage(target, WM_TRAYNOTIFY, wParam, lParam) != 0) {
        return 1;
    }
    const UINT mouse = LOWORD(static_cast<std::uintptr_t>(lParam));
    const UINT menuID = LOWORD(m_iconData.uID);
    if (mouse == WM_LBUTTONDBLCLK) {
        ::SetForegroundWindow(target);
        UINT command = m_nMenuDefault;
        if (m_bMenuDefaultByPos) {
            CMenu menu;
            if (!menu.LoadMenu(menuID)) {
                return 0;
            }
            CMenu* popup = menu.GetSubMenu(0);
            if (popup == nullptr) {
                return 0;
            }
            command = popup->GetMenuItemID(static_cast<int>(m_nMenuDefault));
            menu.DestroyMenu();
        }
        ::SendMessage(target, WM_COMMAND, command, 0);
        return 1;
    }
    if (mouse == WM_RBUTTONUP) {
        CMenu menu;
        if (!menu.LoadMenu(menuID)) {
            return 0;
        }
        CMenu* popup = menu.GetSubMenu(0);
        if (popup == nullptr) {
            menu.DestroyMenu();
            return 0;
        }
        popup->SetMenuDefaultItem(m_nMenuDefault, m_bMenuDefaultByPos ? TRUE : FALSE);
        POINT point;
        GetCursorPos(&point);
        ::SetForegroundWindow(target);
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y,
                              CWnd::FromHandle(target));
        ::PostMessage(target, WM_NULL, 0, 0);
        menu.DestroyMenu();
        return 1;
    }
    return 1;
}

void CTrayIcon::RetryAdd() {
    if (!::IsWindow(GetSafeHwnd())) {
        return;  // not created yet, or being destroyed: nothing to bring back
    }
    if (m_bInTray) {
        m_iconData.uFlags = 0;
        if (Shell_NotifyIconA(NIM_MODIFY, &m_iconData)) {
            return;
        }
        m_bInTray = false;  // the notification area forgot it
    } else if (!m_bAddFailed) {
        return;  // removed on purpose
    }
    AddToTray();
}

bool CTrayIcon::AttachToHost(CWnd* pWnd) {
    if (pWnd == nullptr) {
        return false;
    }
    if (!::IsWindow(m_wndHost.GetSafeHwnd())) {
        if (!m_wndHost.CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr, nullptr), "", WS_POPUP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                                0)) {
            return false;
        }
    }
    pWnd->SetParent(&m_wndHost);
    return true;
}

void CTrayIcon::ClearIconFrames() {
    // The icon shown may be a frame's: show the resource icon before the frame's goes.
    for (const Frame& frame : m_cycleFrames) {
        if (frame.hIcon != nullptr && frame.hIcon == m_iconData.hIcon) {
            SetIconHandle(m_iconHolder.GetIcon());
            break;
        }
    }
    for (const Frame& frame : m_cycleFrames) {
        if (frame.hIcon != nullptr) {
            DestroyIcon(frame.hIcon);
        }
    }
    m_cycleFrames.clear();
}

bool CTrayIcon::SetTooltip(const std::string& strTooltip) {
    return ApplyTooltip(strTooltip);
}

bool CTrayIcon::SetIconResource(UINT nIconResID, UINT) {
    return LoadIconResource(nIconResID);
}

void CTrayIcon::EndIconCycle() {
    StopIconCycle();
}

void CTrayIcon::StartIconCycle(UINT nTimerID, UINT nElapse) {
    m_nCycleTimerID = nTimerID;
    StartIconCycle(nElapse);
}

void CTrayIcon::HideToTray(CWnd* pWnd) {
    if (pWnd == nullptr) {
        return;
    }
    AttachToHost(pWnd);
    pWnd->ShowWindow(SW_HIDE);
}

void CTrayIcon::ShowFromTray(CWnd* pWnd) {
    if (pWnd == nullptr) {
        return;
    }
    pWnd->SetParent(nullptr);
    pWnd->ShowWindow(SW_RESTORE);
    pWnd->RedrawWindow(nullptr, nullptr, kRedrawAll);
    if (::IsWindow(m_wndHost.GetSafeHwnd())) {
        m_wndHost.SetActiveWindow();
    }
    pWnd->SetActiveWindow();
    pWnd->SetForegroundWindow();
}

bool CTrayIcon::SetIconHandle(HICON hIcon) {
    if (hIcon == m_iconData.hIcon) {
        return true;
    }
    m_iconData.hIcon = hIcon;
    m_iconData.uFlags = NIF_ICON;
    if (!m_bInTray) {
        return true;
    }
    return Shell_NotifyIconA(NIM_MODIFY, &m_iconData) != FALSE;
}

bool CTrayIcon::LoadIconResource(UINT nIconResID) {
    // A missing resource keeps the icon shown rather than blanking it and calling that success.
    const HICON icon = LoadSmallIcon(nIconResID);
    if (icon == nullptr) {
        return false;
    }
    m_iconHolder.SetIcon(icon);
    return SetIconHandle(icon);
}

bool CTrayIcon::ApplyTooltip(const std::string& strText) {
    m_iconData.uFlags = NIF_TIP;
    const std::size_t buffer = std::clamp<std::size_t>(
        static_cast<std::size_t>(std::max(m_nTipBufSize, 1)), 1, sizeof m_iconData.szTip);
    const std::size_t length = TipLength(strText, buffer - 1);
    std::memcpy(m_iconData.szTip, strText.data(), length);
    m_iconData.szTip[length] = '\0';
    if (!m_bInTray) {
        return true;
    }
    return Shell_NotifyIconA(NIM_MODIFY, &m_iconData) != FALSE;
}

bool CTrayIcon::AddToTray() {
    if (m_bInTray) {
        RemoveFromTray();
    }
    m_iconData.uFlags = kAddFlags;
    if (!Shell_NotifyIconA(NIM_ADD, &m_iconData)) {
        m_bAddFailed = true;
        return false;
    }
    m_bInTray = true;
    m_bAddFailed = false;
    return true;
}

bool CTrayIcon::RemoveFromTray() {
    m_bAddFailed = false;  // the owner no longer wants it: no retry brings it back
    if (!m_bInTray) {
        return true;
    }
    m_iconData.uFlags = 0;
    if (!Shell_NotifyIconA(NIM_DELETE, &m_iconData)) {
        return false;
    }
    m_bInTray = false;
    return true;
}

LRESULT CTrayIcon::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == m_iconData.uCallbackMessage) {
        return HandleTrayMessage(wParam, lParam);
    }
    if (message == TaskbarCreatedMessage()) {
        RetryAdd();
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void CTrayIcon::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != m_nCycleTimerID || m_cycleFrames.empty()) {
        return;
    }
    const auto count = static_cast<std::int32_t>(m_cycleFrames.size());
    if (m_nCycleIndex >= 0 && m_nCycleIndex < count) {
        const Frame& frame = m_cycleFrames[static_cast<std::size_t>(m_nCycleIndex)];
        if (!frame.strTooltip.empty()) {
            ApplyTooltip(frame.strTooltip);
        }
        if (frame.hIcon != nullptr) {
            SetIconHandle(frame.hIcon);
        }
    }
    m_nCycleIndex = (m_nCycleIndex + 1) % count;
}

void CTrayIcon::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
    CWnd::OnSettingChange(uFlags, lpszSection);
    if (uFlags == SPI_SETWORKAREA) {
        RetryAdd();
    }
}
