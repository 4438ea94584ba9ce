// CMsgWnd: placement, slide, mouse and drawing of the entry popup.
#include "MsgWnd.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FontSet.h"
#include "ObjData.h"
#include "PaintDC.h"
#include "Resource.h"
#include "SysColors.h"
#include "SystemFonts.h"
#include "SystemMetrics.h"
#include "Text.h"

namespace {

constexpr UINT kSlideStep = 10;  // ms per pixel
constexpr int kEdgeGap = 10;     // from the work area's right or bottom edge
constexpr int kTextRight = 342;

// Opt-in trace of the slide-in for bench/slide: TAVOLIX_TRACE_SLIDE=path, read once, appends
// "tick MONO_NS THREAD_CPU_NS EXTENT" for every slide-in tick and "shown MONO_NS THREAD_CPU_NS
// EXTENT" once the popup is fully out (then flushed). Unset, each tick pays one test of a null
// pointer.
std::FILE* SlideTrace() {
    static std::FILE* const trace = [] {
        const char* path = std::getenv("TAVOLIX_TRACE_SLIDE");
        return path != nullptr && *path != '\0' ? std::fopen(path, "a") : nullptr;
    }();
    return trace;
}

void TraceSlide(const char* what, int extent, bool flush) {
    std::FILE* trace = SlideTrace();
    if (trace == nullptr) {
        return;
    }
    timespec mono{};
    timespec cpu{};
    clock_gettime(CLOCK_MONOTONIC, &mono);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    std::fprintf(trace, "%s %lld %lld %d\n", what,
                 static_cast<long long>(mono.tv_sec) * 1000000000LL + mono.tv_nsec,
                 static_cast<long long>(cpu.tv_sec) * 1000000000LL + cpu.tv_nsec, extent);
    if (flush) {
        std::fflush(trace);
    }
}

}  // namespace

CMsgWnd::CMsgWnd() {
    NONCLIENTMETRICS ncm;
    ncm.cbSize = sizeof ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    m_fontText.CreateFontIndirect(&ncm.lfStatusFont);

    // No class cursor, so the hand set on entry stays while the pointer is over the popup.
    CreateEx(0, AfxRegisterWndClass(0, nullptr, nullptr, nullptr), kMsgWndName,
             WS_POPUP | WS_VISIBLE, CRect(0, 0, 0, 0), nullptr, 0);
    m_bitmap.LoadBitmap(IDB_POPUP);
    m_hCursor = LoadCursor(IDC_LINK_CURSOR);
}

CMsgWnd::~CMsgWnd() {
    m_fontText.DeleteObject();
    m_bitmap.DeleteObject();
    m_bmpDrawn.DeleteObject();
}

BOOL CMsgWnd::PreCreateWindow(CREATESTRUCT& cs) {
    // Created hidden; the tool style keeps it off the taskbar.
    cs.style = WS_POPUP | WS_BORDER;
    cs.dwExStyle |= WS_EX_TOOLWINDOW;
    return CWnd::PreCreateWindow(cs);
}

void CMsgWnd::Show(UINT nDelay) {
    Hide();

    RECT rcWork;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &rcWork, 0);
    const int cyScreen = GetSystemMetrics(SM_CYSCREEN);
    if (rcWork.bottom - rcWork.top == cyScreen) {
        // Taskbar at the left or right, or taking no room.
        m_rect.bottom = rcWork.bottom - kEdgeGap;
        m_rect.top = m_rect.bottom - m_nHeight;
        if (rcWork.left != 0) {
            m_chDirection = 'R';
            m_rect.left = m_rect.right = rcWork.left;
        } else {
            m_chDirection = 'L';
            m_rect.left = m_rect.right = rcWork.right;
        }
    } else {
        m_rect.right = rcWork.right - kEdgeGap;
        m_rect.left = m_rect.right - m_nWidth;
        if (rcWork.top != 0) {
            m_chDirection = 'D';
            m_rect.top = m_rect.bottom = rcWork.top;
        } else {
            m_chDirection = 'U';
            m_rect.top = m_rect.bottom = rcWork.bottom;
        }
    }

    if (nDelay != 0) {
        SetTimer(IDT_SLIDE_IN, nDelay);
    }
}

void CMsgWnd::Hide() {
    KillTimer(IDT_SLIDE_IN);
    KillTimer(IDT_HOLD);
    KillTimer(IDT_SLIDE_OUT);
    ShowWindow(SW_HIDE);
    m_bmpDrawn.DeleteObject();
    m_strDrawnFrom.clear();
}

void CMsgWnd::OnTimer(UINT_PTR nIDEvent) {
    switch (nIDEvent) {
        case IDT_SLIDE_IN: {
            switch (m_chDirection) {
                case 'U':
                    --m_rect.top;
                    break;
                case 'D':
                    ++m_rect.bottom;
                    break;
                case 'L':
                    --m_rect.left;
                    break;
                case 'R':
                    ++m_rect.right;
                    break;
                default:
                    break;
            }
            const bool vertical = m_chDirection == 'U' || m_chDirection == 'D';
            const int extent = vertical ? m_rect.Height() : m_rect.Width();
            const int full = vertical ? m_nHeight : m_nWidth;
            TraceSlide("tick", extent, false);
            if (m_rect.Width() == 1 || m_rect.Height() == 1) {
                KillTimer(IDT_SLIDE_IN);
                SetTimer(IDT_SLIDE_IN, kSlideStep);
                SetWindowPos(&wndTopMost, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
                             SWP_NOACTIVATE | SWP_SHOWWINDOW);
            } else if (extent >= full) {
                // A paint during the slide may have lowered the full height below the extent
                // already reached (Qt paints whenever the window is exposed, not before the
                // next tick): stop there rather than grow forever.
                switch (m_chDirection) {
                    case 'U':
                        m_rect.top = m_rect.bottom - full;
                        break;
                    case 'D':
                        m_rect.bottom = m_rect.top + full;
                        break;
                    case 'L':
                        m_rect.left = m_rect.right - full;
                        break;
                    default:
                        m_rect.right = m_rect.left + full;
                        break;
                }
                KillTimer(IDT_SLIDE_IN);
                // The last pixel too, so that the window is as large as the entry needs.
                SetWindowPos(nullptr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
                SetTimer(IDT_HOLD, m_nHoldTime);
                TraceSlide("shown", full, true);
                Notify(GetNotifyWindow(), MSGWND_SHOWN);
            } else {
                SetWindowPos(nullptr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        }
        case IDT_HOLD:
            KillTimer(IDT_HOLD);
            SetTimer(IDT_SLIDE_OUT, kSlideStep);
            break;
        case IDT_SLIDE_OUT:
            switch (m_chDirection) {
                case 'U':
                    ++m_rect.top;
                    break;
                case 'D':
                    --m_rect.bottom;
                    break;
                case 'L':
                    ++m_rect.left;
                    break;
                case 'R':
                    --m_rect.right;
                    break;
                default:
                    break;
            }
            if (m_rect.Width() == 0 || m_rect.Height() == 0) {
                Hide();
            } else {
                SetWindowPos(nullptr, m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE);
            }
            break;
        default:
            break;
    }
}

void CMsgWnd::OnMouseMove(UINT nFlags, CPoint point) {
    if (!m_bHover) {
        m_bHover = true;
        SetCapture();
        m_hCursor = ::SetCursor(m_hCursor);
    } else {
        CPoint ptScreen = point;
        ClientToScreen(&ptScreen);
        if (!m_rect.PtInRect(ptScreen)) {
            m_bHover = false;
            ::ReleaseCapture();
            m_hCursor = ::SetCursor(m_hCursor);
        }
    }
    CWnd::OnMouseMove(nFlags, point);
}

BOOL CMsgWnd::OnEraseBkgnd(CDC*) {
    return TRUE;  // the paint fills the background
}

void CMsgWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    if (m_bHover) {
        m_bPressed = true;
    } else {
        CWnd::OnLButtonDown(nFlags, point);
    }
}

void CMsgWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_bHover && m_bPressed) {
        const HWND hOwner = GetNotifyWindow();
        Hide();
        Notify(hOwner, NM_CLICK);
    } else {
        CWnd::OnLButtonUp(nFlags, point);
    }
    m_bPressed = false;
}

void CMsgWnd::OnPaint() {
    CPaintDC dc(this);
    CFont* pOldFont = dc.SelectObject(&m_fontText);
    SIZE size;
    CDC::FromHandle(dc.m_hAttribDC)->GetTextExtentPoint32("a", 1, &size);
    const int nLineHeight = size.cy;
    m_nHeight = static_cast<int>(m_pEntry->m_lines.size()) * nLineHeight + 45;
    dc.SelectObject(pOldFont);

    std::string from = std::to_string(GetSysColor(COLOR_INFOBK)) + ' ' +
                       std::to_string(GetSysColor(COLOR_INFOTEXT)) + ' ' +
                       std::to_string(m_nWidth) + ' ' + std::to_string(m_nHeight) + '\n' +
                       m_pEntry->m_strCaption;
    for (const std::string& line : m_pEntry->m_lines) {
        from += '\n';
        from += line;
    }
    const bool stale = m_bmpDrawn.m_hObject == nullptr || from != m_strDrawnFrom;
    if (stale) {
        m_bmpDrawn.DeleteObject();
        m_bmpDrawn.CreateCompatibleBitmap(&dc, m_nWidth, m_nHeight);
    }
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* pOld = memory.SelectObject(&m_bmpDrawn);
    if (stale) {
        DrawEntry(memory, nLineHeight);
        m_strDrawnFrom = std::move(from);
    }
    const RECT& rc = dc.m_ps.rcPaint;
    dc.BitBlt(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, &memory, rc.left, rc.top,
              SRCCOPY);
    memory.SelectObject(pOld);
}

void CMsgWnd::DrawEntry(CDC& dc, int nLineHeight) {
    CFont* pOldFont = dc.SelectObject(&m_fontText);
    dc.FillSolidRect(0, 0, m_nWidth, m_nHeight, GetSysColor(COLOR_INFOBK));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    dc.DrawState(CPoint(5, 5), CSize(16, 16), &m_bitmap, DST_BITMAP | DSS_NORMAL);

    SIZE size;
    dc.SelectObject(&GetFontSet().m_fontBoldUnderline);
    dc.GetTextExtentPoint32("a", 1, &size);
    CRect rcCaption(35, 7, kTextRight, size.cy + 9);
    dc.DrawText(DisplayText(m_pEntry->m_strCaption), &rcCaption, DT_SINGLELINE);
    dc.SelectObject(&m_fontText);

    int y = 32;
    for (const std::string& line : m_pEntry->m_lines) {
        CRect rcLine(8, y, kTextRight, y + nLineHeight);
        dc.DrawText(DisplayText(line), &rcLine, DT_WORDBREAK);
        y += nLineHeight;
    }

    dc.SelectObject(pOldFont);
}

HWND CMsgWnd::GetNotifyWindow() const {
    const CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner->GetSafeHwnd() : nullptr;
}

void CMsgWnd::Notify(HWND hOwner, UINT code) {
    if (hOwner == nullptr || !::IsWindow(hOwner)) {
        return;
    }
    NMHDR nm;
    nm.hwndFrom = GetSafeHwnd();
    nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    nm.code = code;
    ::SendMessage(hOwner, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
}
