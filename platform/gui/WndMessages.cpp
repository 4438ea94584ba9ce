// CWnd's messages: sending and posting, the window procedure, the default handlers.
#include "Wnd.h"

#include <QApplication>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "WindowManager.h"
#include "WndPrivate.h"

namespace {

// The words are cast to SHORT to recover the sign, since a captured mouse can be left of or above
// the window. For 0x0014FFF6 the low word 0xFFF6 gives x = -10 and the high word gives y = 20.
CPoint PointFromLParam(LPARAM lParam) {
    const auto v = static_cast<std::uintptr_t>(lParam);
    return {static_cast<SHORT>(LOWORD(v)), static_cast<SHORT>(HIWORD(v))};
}

// Pushes a frame for a message handed straight to WindowProc (not through the layer), so that
// Default() knows which message it is.
class CFrameScope {
public:
    CFrameScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // If the top frame already describes exactly this message, it is reused; otherwise a new
        // one is pushed. Any difference in window, message or parameters counts, because Default()
        // would replay the wrong message.
        MessageFrame* top = Manager().CurrentFrame();
        if (top == nullptr || top->hwnd != hwnd || top->message != message ||
            top->wParam != wParam || top->lParam != lParam) {
            Manager().PushFrame({hwnd, message, wParam, lParam, nullptr, nullptr, false, nullptr});
            m_pushed = true;
        }
    }
    // Pops only what this scope pushed, so a frame that was already there stays for its owner.
    ~CFrameScope() {
        if (m_pushed) {
            Manager().PopFrame();
        }
    }
    // A copy would pop the same frame twice.
    CFrameScope(const CFrameScope&) = delete;
    CFrameScope& operator=(const CFrameScope&) = delete;

private:
    bool m_pushed = false;
};

}  // namespace

// Messages.

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Reaches the nearest windows below this one, then lets each of them repeat the work for its own
// descendants when bDeep is set.
void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    QWidget* client = GetQWidget();
    if (client == nullptr) {
        return;
    }
    // The handles are gathered before anything is sent, because a handler may create or destroy
    // widgets and so change the child lists being walked.
    std::vector<HWND> children;
    auto collect = [&](auto&& self, QWidget* w) -> void {
        for (QObject* object : w->children()) {
            if (!object->isWidgetType()) {
                continue;
            }
            auto* child = static_cast<QWidget*>(object);
            // The walk stops at a widget with its own handle and passes through those without one,
            // or with this window's handle. Windows further down are left to the recursive call,
            // so they do not get the message twice.
            if (const HWND h = Manager().HandleOf(child); h != nullptr && h != m_hWnd) {
                children.push_back(h);
            } else {
                self(self, child);
            }
        }
    };
    collect(collect, client);
    for (const HWND h : children) {
        ::SendMessage(h, message, wParam, lParam);
        if (bDeep) {
            // Looked up only after the send, since the message may have destroyed the child.
            if (CWnd* child = FromHandle(h); child != nullptr) {
                child->SendMessageToDescendants(message, wParam, lParam, TRUE);
            }
        }
    }
}

// Unpacks the parameters and calls the matching virtual handler. Handlers without a meaningful
// result answer 0; messages not listed go straight to DefWindowProc.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Must stand before the switch: the base handlers end in Default(), which finds its message in
    // the current frame.
    CFrameScope scope(m_hWnd, message, wParam, lParam);
    switch (message) {
        case WM_CREATE:
            return OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam));
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            // The handler receives a null device context, so an override must not draw through it.
            return OnEraseBkgnd(nullptr);
        case WM_TIMER:
            OnTimer(static_cast<UINT_PTR>(wParam));
            return 0;
        case WM_MOUSEMOVE:
            // The key flags travel in wParam and the position in lParam, as for the button
            // messages below.
            OnMouseMove(static_cast<UINT>(wParam), PointFromLParam(lParam));
            return 0;
        case WM_LBUTTONDOWN:
            OnLButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
            return 0;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(static_cast<UINT>(wParam), PointFromLParam(lParam));
            return 0;
        case WM_RBUTTONDOWN:
            OnRButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
            return 0;
        case WM_RBUTTONUP:
            OnRButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
            return 0;
        case WM_SETCURSOR:
            return OnSetCursor(FromHandle(reinterpret_cast<HWND>(wParam)),
                               LOWORD(static_cast<std::uintptr_t>(lParam)),
                               HIWORD(static_cast<std::uintptr_t>(lParam)));
        case WM_NCHITTEST:
            return OnNcHitTest(PointFromLParam(lParam));
        case WM_KEYDOWN:
            // The low word is the repeat count and the high word holds the key flags.
            OnKeyDown(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                      HIWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        case WM_KEYUP:
            OnKeyUp(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                    HIWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        case WM_SYSCOMMAND:
            OnSysCommand(static_cast<UINT>(wParam), lParam);
            return 0;
        case WM_CLOSE:
            OnClose();
            return 0;
        case WM_SETTINGCHANGE:
            OnSettingChange(static_cast<UINT>(wParam), reinterpret_cast<LPCSTR>(lParam));
            return 0;
        case WM_SYSCOLORCHANGE:
            OnSysColorChange();
            return 0;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(FromHandle(reinterpret_cast<HWND>(lParam)));
            return 0;
        case WM_SIZE:
            OnSize(static_cast<UINT>(wParam), LOWORD(static_cast<std::uintptr_t>(lParam)),
                   HIWORD(static_cast<std::uintptr_t>(lParam)));
            return 0;
        case WM_SHOWWINDOW:
            OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam));
            return 0;
        case WM_WINDOWPOSCHANGED:
            OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
            return 0;
        case WM_HSCROLL:
            OnHScroll(LOWORD(static_cast<std::uintptr_t>(wParam)),
                      HIWORD(static_cast<std::uintptr_t>(wParam)),
                      FromHandle(reinterpret_cast<HWND>(lParam)));
            return 0;
        case WM_COMMAND:
            // A TRUE from OnCommand ends the message; otherwise the default procedure still gets
            // it.
            if (OnCommand(wParam, lParam)) {
                return 0;
            }
            return DefWindowProc(message, wParam, lParam);
        case WM_NOTIFY: {
            // The handler's result is returned only when it reports the notification as handled;
            // otherwise the value comes from DefWindowProc.
            LRESULT result = 0;
            if (OnNotify(wParam, lParam, &result)) {
                return result;
            }
            return DefWindowProc(message, wParam, lParam);
        }
        default:
            return DefWindowProc(message, wParam, lParam);
    }
}

// Prefers the procedure stored in the window's entry and falls back to the global default. It does
// not go back through WindowProc, which would call the same handler again. A window that is no
// longer registered answers 0.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return 0;
    }
    if (entry->proc != nullptr) {
        return entry->proc(m_hWnd, message, wParam, lParam);
    }
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// Replays the current message with its original parameters. Outside a message, or when the top
// frame belongs to another window, it does nothing and returns 0.
LRESULT CWnd::Default() {
    MessageFrame* frame = Manager().CurrentFrame();
    if (frame == nullptr || frame->hwnd != m_hWnd) {
        return 0;
    }
    return DefWindowProc(frame->message, frame->wParam, frame->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    // FALSE means the message was not consumed and continues on its way.
    return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    // TRUE lets the creation go ahead with the structure as it stands.
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// Default handlers.

int CWnd::OnCreate(LPCREATESTRUCT) {
    // Like the handlers below, this ignores its decoded arguments, as Default() takes the raw ones
    // from the frame. An override that calls the base class with changed arguments therefore still
    // passes on the original message.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
LRESULT CWnd::OnNcHitTest(CPoint) {
    return Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnSettingChange(UINT, LPCSTR) {
    Default();
}
void CWnd::OnSysColorChange() {
    Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnWindowPosChanged(WINDOWPOS*) {
    Default();
}

// Offers the scroll to the control that sent it before falling back to the default. A null scroll
// bar, or this window itself, means there is no child to ask.
void CWnd::OnHScroll(UINT, UINT, CWnd* pScrollBar) {
    if (pScrollBar != nullptr && pScrollBar != this) {
        // Only a permanent object can carry an overridden OnChildNotify; a temporary wrapper made
        // for a bare handle would have nothing to add.
        if (CWnd* control = FromHandlePermanent(pScrollBar->m_hWnd); control != nullptr) {
            // The arguments here are already decoded, so the raw wParam and lParam for the child
            // come from the current frame. The child's result is dropped because this handler
            // returns nothing.
            MessageFrame* frame = Manager().CurrentFrame();
            LRESULT result = 0;
            if (frame != nullptr &&
                control->OnChildNotify(WM_HSCROLL, frame->wParam, frame->lParam, &result)) {
                return;
            }
        }
    }
    Default();
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // lParam holds the sending control's handle and is null for commands from a menu. The control
    // gets the first chance, and OnCmdMsg follows if it declines.
    const auto control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr && control != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(control); child != nullptr) {
            LRESULT result = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) {
                return TRUE;
            }
        }
    }
    // The low word is the command id and the high word the notification code, read as signed:
    // 0xFFFF0064 means id 100 with code -1.
    return OnCmdMsg(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Without a sender, or when the window notifies itself, there is no child to reflect to, and
    // WindowProc goes on to the default.
    if (header == nullptr || header->hwndFrom == nullptr || header->hwndFrom == m_hWnd) {
        return FALSE;
    }
    CWnd* child = FromHandlePermanent(header->hwndFrom);
    return child != nullptr && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::OnCmdMsg(UINT, int) {
    // The base class handles no commands; FALSE makes OnCommand report the message as unhandled.
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    // FALSE tells the parent that the control leaves the notification to it.
    return FALSE;
}

// Free functions over handles.

BOOL IsWindow(HWND hWnd) {
    // A handle is valid only while the manager has an entry for it.
    return CWindowManager::Instance().Find(hWnd) != nullptr ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CWindowManager::Instance().Dispatch(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // An unknown handle is refused at once. TRUE means only that the message was handed over for
    // later delivery, not that it was handled.
    if (!IsWindow(hWnd)) {
        return FALSE;
    }
    CWindowManager::Instance().Post(hWnd, message, wParam, lParam);
    return TRUE;
}

void AfxPumpPostedMessages() {
    CWindowManager::Instance().PumpPosted();
}

HWND GetCapture() {
    return CWindowManager::Instance().Capture();
}

BOOL ReleaseCapture() {
    CWindowManager::Instance().ReleaseCapture();
    return TRUE;
}

HWND GetFocus() {
    // Without an application object there can be no focus, so the answer is null.
    if (QApplication::instance() == nullptr) {
        return nullptr;
    }
    return CWindowManager::Instance().NearestHandle(QApplication::focusWidget());
}

HWND GetParent(HWND hWnd) {
    WindowEntry* entry = CWindowManager::Instance().Find(hWnd);
    if (entry == nullptr || entry->frame == nullptr) {
        return nullptr;
    }
    // The search starts at the frame's parent. Starting at the client's would find the frame, and
    // so this window itself, when the two are separate widgets.
    return CWindowManager::Instance().NearestHandle(entry->frame->parentWidget());
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    // Climbs parent by parent, so a descendant at any depth counts, while a window is not its own
    // child. An unknown handle has no parent and ends the loop at once.
    for (HWND h = GetParent(hWnd); h != nullptr; h = GetParent(h)) {
        if (h == hWndParent) {
            return TRUE;
        }
    }
    return FALSE;
}

UINT RegisterWindowMessage(LPCSTR lpString) {
    // Zero is the failure value, returned for a null or empty name.
    if (lpString == nullptr || *lpString == '\0') {
        return 0;
    }
    return CWindowManager::Instance().RegisterMessage(lpString);
}
