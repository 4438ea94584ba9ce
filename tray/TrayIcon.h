// CTrayIcon: the program's notification-area icon, its menu, and hiding a window to the tray.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "IconHolder.h"
#include "TrayHost.h"
#include "Wnd.h"

// The callback message the notification area sends about the icon.
inline constexpr UINT WM_TRAYNOTIFY = 0x89D1;
// The timer of the icon cycle, unless StartIconCycle is given another.
inline constexpr UINT IDT_ICON_CYCLE = 1001;

// An invisible window of its own receives the notification area's messages about the icon and
// turns a double-click into the default command and a right-click into the popup menu of the
// menu resource named by the icon's identifier; both go to the notification window.
//
// Tray restarts: a new notification area (the "TaskbarCreated" broadcast) or a work-area change
// calls RetryAdd. It adds the icon again, with the current icon and tooltip, when the add
// failed (there was no tray) or when the notification area no longer knows the icon (a NIM_MODIFY
// that changes nothing fails). An icon removed on purpose stays removed. X11: the layer keeps
// the Qt icon registered while a tray manager restarts and Qt docks it again itself, so there
// RetryAdd finds the icon known and does nothing.
class CTrayIcon : public CWnd {
public:
    // One frame of the icon cycle: its tooltip and its icon, owned by the frame.
    struct Frame {
        std::string strTooltip;
        HICON hIcon = nullptr;
    };

    CTrayIcon();
    ~CTrayIcon() override;

    using CWnd::Create;
    // Identifier 0, default item 0 by command; `nUnused` is ignored.
    virtual bool Create(const std::string& strTooltip, UINT nUnused, CWnd* pTargetWnd,
                        UINT nIconResID);
    // Loads the icon (small-icon size) and the tooltip, creates the own window and adds the
    // icon under `nID`, which also names the menu resource. False if the icon could not be
    // added; the window exists anyway and RetryAdd may add it later. Once per object.
    virtual bool Create(const std::string& strTooltip, CWnd* pTargetWnd, UINT nIconResID, UINT nID,
                        UINT nMenuDefault, bool bMenuDefaultByPos);
    // Stops the cycle and shows the icon resource and tooltip given to Create again.
    virtual void StopIconCycle();
    virtual void StartIconCycle(UINT nElapse);
    virtual bool SetIconFrames(const UINT* pIconResIDs, const std::string* pTooltips, int nCount);
    // Replaces the frames; false at the first icon that cannot be loaded, keeping those loaded
    // before it. Without tooltips each frame shows the tooltip given to Create.
    virtual bool SetIconFrames(const UINT* pIconResIDs, int nCount, const std::string* pTooltips);
    // A callback message: 0 if it is not for this icon or there is no notification window,
    // else 1.
    virtual LRESULT HandleTrayMessage(WPARAM wParam, LPARAM lParam);
    virtual void RetryAdd();
    // Makes the invisible host window (created on first use) the parent of `pWnd`.
    virtual bool AttachToHost(CWnd* pWnd);
    virtual void ClearIconFrames();
    virtual bool SetTooltip(const std::string& strTooltip);
    virtual bool SetIconResource(UINT nIconResID, UINT nUnused);
    virtual void EndIconCycle();
    virtual void StartIconCycle(UINT nTimerID, UINT nElapse);

    // The window leaves the screen and the taskbar.
    void HideToTray(CWnd* pWnd);
    // The window comes back restored, raised and active, whether it was hidden or not.
    void ShowFromTray(CWnd* pWnd);

    // Before the icon is in the tray these only store their data for the add.
    bool SetIconHandle(HICON hIcon);
    // False (and the icon unchanged) if the resource cannot be loaded.
    bool LoadIconResource(UINT nIconResID);
    // Keeps at most m_nTipBufSize - 1 bytes, never ending inside a UTF-8 character.
    bool ApplyTooltip(const std::string& strText);
    bool AddToTray();
    bool RemoveFromTray();

    CIconHolder m_iconHolder;
    std::uint32_t m_nIconResID = 0;
    std::uint32_t m_nCycleTimerID = IDT_ICON_CYCLE;
    std::int32_t m_nCycleIndex = 0;
    std::uint32_t m_nMenuDefault = 0;
    bool m_bMenuDefaultByPos = true;
    bool m_bInTray = false;
    std::int32_t m_nTipBufSize = 64;
    HWND m_hTargetWnd = nullptr;
    CWnd m_wndHost;
    std::string m_strTooltip;
    NOTIFYICONDATAA m_iconData;
    std::vector<Frame> m_cycleFrames;
    bool m_bAddFailed = false;  // the last add found no tray: RetryAdd adds it

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnSettingChange(UINT uFlags, LPCSTR lpszSection) override;
};
