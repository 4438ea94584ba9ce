// CWnd's visibility, position and size, coordinate mapping and mouse capture.
#include "Wnd.h"

#include <QBackingStore>
#include <QWidget>
#include <algorithm>

#include "WindowManager.h"
#include "WndPrivate.h"

namespace {

// With either flag set the window manager draws no decorations, so geometry() is already the outer
// rectangle.
bool IsFrameless(const QWidget* frame) {
    return (frame->windowFlags() & Qt::FramelessWindowHint) != 0 ||
           (frame->windowFlags() & Qt::X11BypassWindowManagerHint) != 0;
}

// Gives the rectangle in the terms ApplyGeometry accepts. The two must agree on when decorations
// count, because SetWindowPos reads a rectangle here, changes part of it and writes it back; a
// mismatch would make a window drift or grow on each call.
QRect WindowRectOf(const WindowEntry& entry) {
    const QWidget* frame = entry.frame;
    if (frame->isWindow()) {
        // The decoration margins are known only while the window manager shows the window, so a
        // hidden window is measured by its inner geometry.
        return IsFrameless(frame) || !frame->isVisible() ? frame->geometry()
                                                         : frame->frameGeometry();
    }
    return frame->geometry();  // in the parent's client coordinates
}

// The style bit is recorded for child windows too, but only a top-level window has a Qt flag to
// change.
void SetTopMost(WindowEntry& entry, bool topMost) {
    QWidget* frame = entry.frame;
    if (topMost) {
        entry.exStyle |= WS_EX_TOPMOST;
    } else {
        entry.exStyle &= ~WS_EX_TOPMOST;
    }
    // Leaving when the flag already matches avoids the hide and re-show that changing it would
    // cost.
    if (!frame->isWindow() || ((frame->windowFlags() & Qt::WindowStaysOnTopHint) != 0) == topMost) {
        return;
    }
    // Changing window flags hides a shown window; put it back without taking the focus.
    const bool wasVisible = frame->isVisible();
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (wasVisible) {
        ShowFrame(entry, SW_SHOWNA, true);
    }
}

}  // namespace

// Top-level windows take screen coordinates and children take the parent's client coordinates, the
// same convention as WindowRectOf.
void ApplyGeometry(WindowEntry& entry, const QRect& r) {
    QWidget* frame = entry.frame;
    if (frame->isWindow()) {
        // X11 has no empty windows; the smallest is one pixel.
        const int w = std::max(1, r.width());
        const int h = std::max(1, r.height());
        if (IsFrameless(frame) || !frame->isVisible()) {
            frame->setGeometry(r.x(), r.y(), w, h);
        } else {
            // move() places the outer frame while resize() sets the inner size, so the margins are
            // subtracted. With an outer size of 310x230 and an inner one of 300x200, the margins
            // are 10 and 30, and a request for 300x200 resizes the inside to 290x170.
            const QRect outer = frame->frameGeometry();
            const QRect inner = frame->geometry();
            frame->move(r.topLeft());
            frame->resize(std::max(1, w - (outer.width() - inner.width())),
                          std::max(1, h - (outer.height() - inner.height())));
        }
    } else {
        // Unlike a top-level window, a child may be empty; a negative size becomes zero.
        frame->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
    }
    // A separate client widget leaves a one-pixel border on every side. It is sized from the
    // frame's resulting size, not from `r`, so a 100x40 frame gets a 98x38 client at (1, 1).
    if (entry.client != entry.frame) {
        entry.client->setGeometry(1, 1, std::max(0, frame->width() - 2),
                                  std::max(0, frame->height() - 2));
    }
}

// Shows the frame; top-level windows take activation unless told not to.
void ShowFrame(WindowEntry& entry, int nCmdShow, bool noActivate) {
    QWidget* frame = entry.frame;
    if (frame->isWindow() && frame->parentWidget() != nullptr &&
        !frame->parentWidget()->isVisible()) {
        return;  // a window parked inside a hidden window stays off screen
    }
    const bool topLevel = frame->isWindow();
    // Tool windows never take activation here, whatever the caller asked for.
    const bool quiet = noActivate || (entry.exStyle & WS_EX_TOOLWINDOW) != 0;
    // The attribute is set only for the duration of the show. Its earlier value is remembered so
    // that a window which had it permanently does not lose it below.
    const bool hadAttribute = frame->testAttribute(Qt::WA_ShowWithoutActivating);
    if (topLevel && quiet) {
        frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
    }
    switch (nCmdShow) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            frame->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            frame->showMaximized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            frame->showNormal();
            break;
        // SW_SHOW, SW_SHOWNA and SW_SHOWNOACTIVATE all arrive here; what separates them is
        // `noActivate`, not the Qt call.
        default:
            frame->show();
            break;
    }
    if (topLevel && quiet && !hadAttribute) {
        frame->setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
    if (topLevel && !quiet && !entry.messageOnly) {
        frame->raise();
        frame->activateWindow();
    }
    // A topmost window is raised even when shown quietly, since raise() alone does not ask for
    // activation.
    if ((entry.exStyle & WS_EX_TOPMOST) != 0) {
        frame->raise();
    }
}

// Visibility, position and size.

BOOL CWnd::ShowWindow(int nCmdShow) {
    // Returns whether the window was visible before the call, not whether the call succeeded.
    // FindSynced matters because Qt may have shown or hidden a child without updating the style
    // bit.
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    const bool wasVisible = (entry->style & WS_VISIBLE) != 0;
    // The handler of WM_SHOWWINDOW may destroy the window, so the handle is copied first, and the
    // entry is looked up again after each send instead of reusing the old pointer.
    const HWND hwnd = m_hWnd;
    if (nCmdShow == SW_HIDE) {
        // The message goes out only on a real change, and before the widget is hidden.
        if (wasVisible) {
            ::SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        }
        if (entry = Manager().Find(hwnd); entry != nullptr) {
            entry->style &= ~WS_VISIBLE;
            entry->frame->hide();
            // A hidden top-level would keep its full-size window image (shared memory with
            // the X server) for as long as it waits in the tray; the next show paints it whole.
            if (QBackingStore* store =
                    entry->frame->isWindow() ? entry->frame->backingStore() : nullptr) {
                store->resize(QSize(1, 1));
            }
        }
        return wasVisible ? TRUE : FALSE;
    }
    if (!wasVisible) {
        ::SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
    }
    if (entry = Manager().Find(hwnd); entry != nullptr) {
        entry->style |= WS_VISIBLE;
        const bool noActivate = nCmdShow == SW_SHOWNA || nCmdShow == SW_SHOWNOACTIVATE ||
                                nCmdShow == SW_SHOWMINNOACTIVE;
        ShowFrame(*entry, nCmdShow, noActivate);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    // Asks the widget rather than the style bit: a child whose own WS_VISIBLE is set still counts
    // as not visible while an ancestor is hidden.
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr && entry->frame->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr && entry->frame->isMinimized() ? TRUE : FALSE;
}

// Works in a fixed order: geometry, stacking, show or hide, repaint request, then
// WM_WINDOWPOSCHANGED with the outcome.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    // Starting from the current rectangle lets each flag keep its half. A window at (10, 20) sized
    // 300x200, given SWP_NOSIZE and the position (50, 60), ends at (50, 60) with 300x200.
    QRect r = WindowRectOf(*entry);
    if ((nFlags & SWP_NOMOVE) == 0) {
        r.moveTo(x, y);
    }
    if ((nFlags & SWP_NOSIZE) == 0) {
        r.setSize(QSize(cx, cy));
    }
    ApplyGeometry(*entry, r);
    // A null pWndInsertAfter leaves the stacking order alone, just as SWP_NOZORDER does.
    if ((nFlags & SWP_NOZORDER) == 0 && pWndInsertAfter != nullptr) {
        // The four special windows are recognised by address, so they must be tested before the
        // general branch, which looks up a handle.
        if (pWndInsertAfter == &wndTopMost) {
            SetTopMost(*entry, true);
            entry->frame->raise();
        } else if (pWndInsertAfter == &wndNoTopMost) {
            SetTopMost(*entry, false);
        } else if (pWndInsertAfter == &wndTop) {
            entry->frame->raise();
        } else if (pWndInsertAfter == &wndBottom) {
            entry->frame->lower();
        } else if (WindowEntry* after = Manager().Find(pWndInsertAfter->m_hWnd);
                   after != nullptr &&
                   after->frame->parentWidget() == entry->frame->parentWidget()) {
            // stackUnder() works only between siblings, hence the check that both frames have the
            // same parent.
            entry->frame->stackUnder(after->frame);
        }
    }
    const HWND hwnd = m_hWnd;
    if ((nFlags & SWP_SHOWWINDOW) != 0) {
        if ((entry->style & WS_VISIBLE) == 0) {
            ::SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        }
        // The window may be gone after the message, in which case there is nothing left to show or
        // report.
        if (entry = Manager().Find(hwnd); entry == nullptr) {
            return FALSE;
        }
        entry->style |= WS_VISIBLE;
        ShowFrame(*entry, SW_SHOW, (nFlags & SWP_NOACTIVATE) != 0);
    } else if ((nFlags & SWP_HIDEWINDOW) != 0) {
        if ((entry->style & WS_VISIBLE) != 0) {
            ::SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        }
        if (entry = Manager().Find(hwnd); entry == nullptr) {
            return FALSE;
        }
        entry->style &= ~WS_VISIBLE;
        entry->frame->hide();
    } else if ((entry->exStyle & WS_EX_TOPMOST) != 0 && entry->frame->isVisible()) {
        // X11: nothing keeps an override-redirect window above others; moving it re-raises.
        entry->frame->raise();
    }
    if ((nFlags & SWP_NOREDRAW) == 0) {
        entry->client->update();
    }
    // The position is read back rather than copied from the arguments, so receivers see what was
    // applied: a hidden top-level window asked for width 0 reports at least 1.
    const QRect now = WindowRectOf(*entry);
    // The structure lives on the stack, so a handler must not keep the pointer after it returns.
    WINDOWPOS pos;
    pos.hwnd = hwnd;
    pos.x = now.x();
    pos.y = now.y();
    pos.cx = now.width();
    pos.cy = now.height();
    pos.flags = nFlags;
    ::SendMessage(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    return TRUE;
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    SetWindowPos(nullptr, x, y, nWidth, nHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0U : SWP_NOREDRAW));
}

void CWnd::MoveWindow(const RECT* lpRect, BOOL bRepaint) {
    if (lpRect != nullptr) {
        // The right and bottom edges are exclusive: {10, 20, 110, 70} becomes 100x50 at (10, 20).
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
    }
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr || lpRect == nullptr) {
        return;
    }
    // A child's rectangle starts in parent coordinates and is moved to the screen. The far edges
    // are then computed as origin plus size, because QRect::right() is one less. A 100x20 child at
    // (10, 5), in a parent whose origin is (200, 300), gives {210, 305, 310, 325}.
    QRect r = WindowRectOf(*entry);
    if (!entry->frame->isWindow() && entry->frame->parentWidget() != nullptr) {
        r.moveTopLeft(entry->frame->parentWidget()->mapToGlobal(r.topLeft()));
    }
    *lpRect = {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CWnd::GetClientRect(RECT* lpRect) const {
    QWidget* client = GetQWidget();
    if (client == nullptr || lpRect == nullptr) {
        return;
    }
    *lpRect = {0, 0, client->width(), client->height()};
}

void CWnd::ClientToScreen(POINT* lpPoint) const {
    QWidget* client = GetQWidget();
    if (client == nullptr || lpPoint == nullptr) {
        return;
    }
    const QPoint p = client->mapToGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = {p.x(), p.y()};
}

void CWnd::ClientToScreen(RECT* lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    // Mapping the two corners separately is enough, and without a widget both stay as they were.
    POINT a{lpRect->left, lpRect->top};
    POINT b{lpRect->right, lpRect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *lpRect = {a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(POINT* lpPoint) const {
    QWidget* client = GetQWidget();
    if (client == nullptr || lpPoint == nullptr) {
        return;
    }
    const QPoint p = client->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y));
    *lpPoint = {p.x(), p.y()};
}

void CWnd::ScreenToClient(RECT* lpRect) const {
    if (lpRect == nullptr) {
        return;
    }
    POINT a{lpRect->left, lpRect->top};
    POINT b{lpRect->right, lpRect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *lpRect = {a.x, a.y, b.x, b.y};
}

// Goes through screen coordinates, and a null target leaves the points there. With client origins
// (100, 50) and (80, 40), the point (5, 5) becomes (105, 55) and then (25, 15).
void CWnd::MapWindowPoints(CWnd* pwndTo, POINT* lpPoint, UINT nCount) const {
    for (UINT i = 0; i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo != nullptr) {
            pwndTo->ScreenToClient(&lpPoint[i]);
        }
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, RECT* lpRect) const {
    // Treats the rectangle as two consecutive points, left/top and right/bottom, which relies on
    // the field order of RECT.
    MapWindowPoints(pwndTo, reinterpret_cast<POINT*>(lpRect), 2);
}

// Capture.

CWnd* CWnd::SetCapture() {
    // The previous owner must be read before the capture changes. A window without a handle leaves
    // the capture where it is.
    CWnd* previous = GetCapture();
    if (m_hWnd != nullptr) {
        Manager().SetCapture(m_hWnd);
    }
    return previous;
}

CWnd* CWnd::GetCapture() {
    return FromHandle(Manager().Capture());
}
