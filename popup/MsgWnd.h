// CMsgWnd: the popup that slides out of the taskbar edge with one entry and tells its owner.
#pragma once

#include <cstdint>
#include <string>

#include "Bitmap.h"
#include "Cursor.h"
#include "Font.h"
#include "Wnd.h"

class CObjData;

// The popup's window timers.
inline constexpr UINT_PTR IDT_SLIDE_IN = 100;
inline constexpr UINT_PTR IDT_HOLD = 101;
inline constexpr UINT_PTR IDT_SLIDE_OUT = 102;

// WM_NOTIFY code sent to the owner once the popup is fully out; a click sends NM_CLICK.
inline constexpr UINT MSGWND_SHOWN = 1044;

// The name of the popup's native window, for the desktop tests that look for it.
inline constexpr char kMsgWndName[] = "Tavolix popup";

// Shows `m_pEntry` (set by the owner, not owned) in the tool-tip colours. The window is created
// hidden with the object. Notifications go to the owner, else the parent, synchronously.
class CMsgWnd : public CWnd {
public:
    CMsgWnd();
    ~CMsgWnd() override;

    // Hides the popup, places it on the work-area edge next to the taskbar and, unless `nDelay`
    // is 0, starts the slide-in after `nDelay` ms.
    void Show(UINT nDelay);
    // Stops every timer and hides the window; sends nothing.
    void Hide();

    CObjData* m_pEntry = nullptr;
    CBitmap m_bitmap;
    HCURSOR m_hCursor = nullptr;  // the hand; while hovering, the cursor it replaced
    CFont m_fontText;
    bool m_bPressed = false;
    bool m_bHover = false;
    std::uint32_t m_nHoldTime = 1000000;
    CRect m_rect;  // screen coordinates while placed and sliding
    int m_nWidth = 350;
    int m_nHeight = 150;       // set by every paint to fit the entry's lines
    char m_chDirection = 'U';  // 'U', 'D', 'L' or 'R': set by every placement

protected:
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    void OnPaint() override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;

private:
    HWND GetNotifyWindow() const;
    void Notify(HWND hOwner, UINT code);
    // The whole entry at full size; `nLineHeight` of the text font, as the paint measured it.
    void DrawEntry(CDC& dc, int nLineHeight);

    // The entry as last drawn, full size, and what it was drawn from: each slide tick resizes
    // the window and Qt repaints all of it, so the ticks copy pixels instead of laying out the
    // text again. Dropped by Hide.
    CBitmap m_bmpDrawn;
    std::string m_strDrawnFrom;
};
