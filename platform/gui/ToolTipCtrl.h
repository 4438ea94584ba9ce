// CToolTipCtrl: a tool tip over registered windows, shown after the pointer rests on one.
#pragma once

#include <string>
#include <vector>

#include "Wnd.h"

inline constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
inline constexpr DWORD TTDT_AUTOMATIC = 0;
inline constexpr DWORD TTDT_RESHOW = 1;
inline constexpr DWORD TTDT_AUTOPOP = 2;
inline constexpr DWORD TTDT_INITIAL = 3;

// The control is a hidden helper window that keeps the tools and times the initial delay on
// the process's timer clock; the tip itself is the desktop's (Qt's) tool tip. The owner relays
// the mouse messages of its tool windows (RelayEvent, from PreTranslateMessage).
class CToolTipCtrl : public CWnd {
public:
    using CWnd::Create;
    // The tip belongs to `pParentWnd` only if that already has a window.
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    // Only TTDT_INITIAL is timed here; the others are the desktop's.
    void SetDelayTime(DWORD dwDuration, int iTime);
    int GetDelayTime(DWORD dwDuration) const;
    // Registers (or re-registers, replacing the text) the whole window `pWnd` as tool
    // `nIDTool`. A rectangle is not supported: FALSE.
    BOOL AddTool(CWnd* pWnd, LPCSTR lpszText, const RECT* lpRectTool = nullptr,
                 UINT_PTR nIDTool = 0);
    // The text of a registered tool; FALSE if there is none.
    BOOL GetText(std::string& str, CWnd* pWnd, UINT_PTR nIDTool = 0) const;
    // A move over a tool (re)starts the initial delay; a button press hides the tip.
    void RelayEvent(MSG* pMsg);

protected:
    void OnTimer(UINT_PTR nIDEvent) override;

private:
    struct Tool {
        HWND hwnd = nullptr;
        UINT_PTR id = 0;
        std::string text;
    };
    const Tool* FindTool(HWND hWnd) const;

    std::vector<Tool> m_tools;
    int m_nInitialDelay = 500;
    HWND m_hWndPending = nullptr;  // the tool the running delay is for
};
