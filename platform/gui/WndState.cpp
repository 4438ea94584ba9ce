// CWnd's text, enabled state, focus and style, painting requests, timers and font.
#include "Wnd.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <string>

#include "Font.h"
#include "MessageBox.h"
#include "Timers.h"
#include "WindowManager.h"
#include "WndPrivate.h"

// The style bits Qt may have changed behind the layer's back (a dialog builder showing or
// disabling a widget directly) are read from the widget.
WindowEntry* FindSynced(HWND hwnd) {
    WindowEntry* entry = Manager().Find(hwnd);
    if (entry == nullptr || entry->frame == nullptr) {
        return entry;
    }
    QWidget* frame = entry->frame;
    // Only children have their visible bit refreshed; for a top-level window the bit stays as the
    // layer last set it.
    if (!frame->isWindow()) {
        // isHidden() is the widget's own state, so a child keeps WS_VISIBLE while merely its
        // parent is hidden.
        entry->style = frame->isHidden() ? entry->style & ~WS_VISIBLE : entry->style | WS_VISIBLE;
    }
    // WA_ForceDisabled marks a widget disabled in its own right, whereas isEnabled() would also be
    // false under a disabled parent.
    entry->style = frame->testAttribute(Qt::WA_ForceDisabled) ? entry->style | WS_DISABLED
                                                              : entry->style & ~WS_DISABLED;
    return entry;
}

// Text, state, focus.

void CWnd::SetWindowText(LPCSTR lpszString) {
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    // Terminated beforehand, so the caller has a valid empty string even if the message writes
    // nothing.
    lpszStringBuf[0] = '\0';
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                          reinterpret_cast<LPARAM>(lpszStringBuf)));
}

std::string CWnd::GetWindowText() const {
    const int length = GetWindowTextLength();
    // The extra character is room for the terminator. For "abc" the buffer has 4 characters, and
    // the resize below trims it to the 3 reported as copied.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int n = GetWindowText(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, n)));
    return text;
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// Returns whether the window was disabled before, not whether the call succeeded.
BOOL CWnd::EnableWindow(BOOL bEnable) {
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    const bool wasDisabled = (entry->style & WS_DISABLED) != 0;
    if (bEnable) {
        entry->style &= ~WS_DISABLED;
    } else {
        entry->style |= WS_DISABLED;
    }
    entry->frame->setEnabled(bEnable != FALSE);
    // True exactly when the state changes: disabled and now enabling, or enabled and now
    // disabling. Repeating the current state sends nothing.
    if (wasDisabled == (bEnable != FALSE)) {
        ::SendMessage(m_hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    // The window's own state, as on Win32; a disabled parent does not change it.
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr && !entry->frame->testAttribute(Qt::WA_ForceDisabled) ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus() {
    // Read first, because setFocus() may change the answer at once.
    CWnd* previous = GetFocus();
    if (QWidget* client = GetQWidget(); client != nullptr) {
        client->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

BOOL CWnd::SetForegroundWindow() {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    // Activation applies to the top-level window, so a child brings forward the one that contains
    // it. A hidden one is not shown, yet the result is still TRUE.
    QWidget* top = entry->frame->window();
    if (top->isVisible()) {
        top->raise();
        top->activateWindow();
    }
    return TRUE;
}

CWnd* CWnd::SetActiveWindow() {
    CWnd* previous = nullptr;
    if (QApplication::instance() != nullptr) {
        // The active window must be noted before SetForegroundWindow changes it.
        previous = FromHandle(Manager().NearestHandle(QApplication::activeWindow()));
    }
    SetForegroundWindow();
    return previous;
}

DWORD CWnd::GetStyle() const {
    // Refreshes the visible and disabled bits first; extended styles have no such read-back.
    WindowEntry* entry = FindSynced(m_hWnd);
    return entry != nullptr ? entry->style : 0;
}

DWORD CWnd::GetExStyle() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr ? entry->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    const DWORD before = entry->style;
    // Removal comes before addition, so a bit named in both ends up set.
    const DWORD after = (before & ~dwRemove) | dwAdd;
    if (after == before) {
        return FALSE;
    }
    // Changes to the visible and disabled bits go through ShowWindow and EnableWindow so that the
    // widget follows and the usual messages are sent. SW_SHOWNA avoids taking activation for a
    // mere style change.
    if (((before ^ after) & WS_VISIBLE) != 0) {
        ShowWindow((after & WS_VISIBLE) != 0 ? SW_SHOWNA : SW_HIDE);
    }
    if (((before ^ after) & WS_DISABLED) != 0) {
        EnableWindow((after & WS_DISABLED) == 0);
    }
    // Those calls send messages whose handlers may destroy the window, so the old pointer cannot
    // be reused.
    if (entry = Manager().Find(m_hWnd); entry == nullptr) {
        return FALSE;
    }
    entry->style = after;
    STYLESTRUCT change{before, after};
    ::SendMessage(m_hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_STYLE),
                  reinterpret_cast<LPARAM>(&change));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    const DWORD before = entry->exStyle;
    const DWORD after = (before & ~dwRemove) | dwAdd;
    if (after == before) {
        return FALSE;
    }
    // Only the stored bits change here. The Qt stay-on-top flag, for one, is switched through
    // SetWindowPos.
    entry->exStyle = after;
    STYLESTRUCT change{before, after};
    ::SendMessage(m_hWnd, WM_STYLECHANGED, static_cast<WPARAM>(GWL_EXSTYLE),
                  reinterpret_cast<LPARAM>(&change));
    return TRUE;
}

// Painting.

void CWnd::Invalidate(BOOL) {
    if (QWidget* client = GetQWidget(); client != nullptr) {
        client->update();
    }
}

void CWnd::InvalidateRect(const RECT* lpRect, BOOL) {
    QWidget* client = GetQWidget();
    if (client == nullptr) {
        return;
    }
    if (lpRect == nullptr) {
        client->update();
    } else {
        // Built from a position and a size because a QRect made from two corner points includes
        // the second: {0, 0, 10, 10} must cover 10x10 pixels, not 11x11.
        client->update(QRect(QPoint(lpRect->left, lpRect->top),
                             QSize(lpRect->right - lpRect->left, lpRect->bottom - lpRect->top)));
    }
}

void CWnd::UpdateWindow() {
    QWidget* client = GetQWidget();
    if (client != nullptr && client->isVisible()) {
        // repaint() paints before returning, while the update() used for invalidating waits for
        // the event loop.
        client->repaint();
    }
}

BOOL CWnd::RedrawWindow(const RECT* lpRectUpdate, void*, UINT flags) {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    if ((flags & RDW_INVALIDATE) != 0) {
        // A separate frame draws the border outside the client, so it needs its own request.
        if ((flags & RDW_FRAME) != 0 && entry->frame != entry->client) {
            entry->frame->update();
        }
        InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) != 0);
    }
    if ((flags & RDW_UPDATENOW) != 0 && entry->frame->isVisible()) {
        entry->frame->repaint();
    }
    return TRUE;
}

// Timers.

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, std::nullptr_t) {
    // Zero means failure; otherwise the caller gets its own id back, which is also what KillTimer
    // expects.
    if (!::IsWindow(m_hWnd)) {
        return 0;
    }
    GetTimerClock().Arm(m_hWnd, nIDEvent, nElapse);
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    // Only a null handle is refused, so a timer can still be removed when its window is no longer
    // registered.
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    return GetTimerClock().Kill(m_hWnd, nIDEvent) ? TRUE : FALSE;
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return AfxPresentMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    // A null font is passed on as a null handle, so the window's WM_SETFONT handling decides what
    // that means.
    const HFONT font = pFont != nullptr ? static_cast<HFONT>(*pFont) : nullptr;
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), bRedraw);
}

CFont* CWnd::GetFont() const {
    const auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    return font != nullptr ? CFont::FromHandle(font) : nullptr;
}
