// CWnd: a window object that owns a native window (a QWidget) and turns its events into messages.
#include "Wnd.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Font.h"
#include "MessageBox.h"
#include "Timers.h"
#include "WindowManager.h"

namespace {

CWindowManager& Manager() {
    return CWindowManager::Instance();
}

CPoint PointFromLParam(LPARAM lParam) {
    const auto v = static_cast<std::uintptr_t>(lParam);
    return {static_cast<SHORT>(LOWORD(v)), static_cast<SHORT>(HIWORD(v))};
}

// The one-pixel frame of a WS_BORDER window; the client area is a child inset by one pixel.
class CBorderFrame : public QWidget {
public:
    CBorderFrame(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QColor(0, 0, 0));  // COLOR_WINDOWFRAME
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// Pushes a frame for a message handed straight to WindowProc (not through the layer), so that
// Default() knows which message it is.
class CFrameScope {
public:
    CFrameScope(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        MessageFrame* top = Manager().CurrentFrame();
        if (top == nullptr || top->hwnd != hwnd || top->message != message ||
            top->wParam != wParam || top->lParam != lParam) {
            Manager().PushFrame({hwnd, message, wParam, lParam, nullptr, nullptr, false, nullptr});
            m_pushed = true;
        }
    }
    ~CFrameScope() {
        if (m_pushed) {
            Manager().PopFrame();
        }
    }
    CFrameScope(const CFrameScope&) = delete;
    CFrameScope& operator=(const CFrameScope&) = delete;

private:
    bool m_pushed = false;
};

bool IsFrameless(const QWidget* frame) {
    return (frame->windowFlags() & Qt::FramelessWindowHint) != 0 ||
           (frame->windowFlags() & Qt::X11BypassWindowManagerHint) != 0;
}

QRect WindowRectOf(const WindowEntry& entry) {
    const QWidget* frame = entry.frame;
    if (frame->isWindow()) {
        return IsFrameless(frame) || !frame->isVisible() ? frame->geometry()
                                                         : frame->frameGeometry();
    }
    return frame->geometry();  // in the parent's client coordinates
}

void ApplyGeometry(WindowEntry& entry, const QRect& r) {
    QWidget* frame = entry.frame;
    if (frame->isWindow()) {
        // X11 has no empty windows; the smallest is one pixel.
        const int w = std::max(1, r.width());
        const int h = std::max(1, r.height());
        if (IsFrameless(frame) || !frame->isVisible()) {
            frame->setGeometry(r.x(), r.y(), w, h);
        } else {
            const QRect outer = frame->frameGeometry();
            const QRect inner = frame->geometry();
            frame->move(r.topLeft());
            frame->resize(std::max(1, w - (outer.width() - inner.width())),
                          std::max(1, h - (outer.height() - inner.height())));
        }
    } else {
        frame->setGeometry(r.x(), r.y(), std::max(0, r.width()), std::max(0, r.height()));
    }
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
    const bool quiet = noActivate || (entry.exStyle & WS_EX_TOOLWINDOW) != 0;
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
    if ((entry.exStyle & WS_EX_TOPMOST) != 0) {
        frame->raise();
    }
}

void SetTopMost(WindowEntry& entry, bool topMost) {
    QWidget* frame = entry.frame;
    if (topMost) {
        entry.exStyle |= WS_EX_TOPMOST;
    } else {
        entry.exStyle &= ~WS_EX_TOPMOST;
    }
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

// The style bits Qt may have changed behind the layer's back (a dialog builder showing or
// disabling a widget directly) are read from the widget.
WindowEntry* FindSynced(HWND hwnd) {
    WindowEntry* entry = Manager().Find(hwnd);
    if (entry == nullptr || entry->frame == nullptr) {
        return entry;
    }
    QWidget* frame = entry->frame;
    if (!frame->isWindow()) {
        entry->style = frame->isHidden() ? entry->style & ~WS_VISIBLE : entry->style | WS_VISIBLE;
    }
    entry->style = frame->testAttribute(Qt::WA_ForceDisabled) ? entry->style | WS_DISABLED
                                                              : entry->style & ~WS_DISABLED;
    return entry;
}

}  // namespace

const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

// Window classes.

BOOL AfxRegisterClass(const WNDCLASS* wndClass) {
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName)) {
        return FALSE;
    }
    Manager().RegisterClass(wndClass->lpszClassName,
                            {wndClass->style, wndClass->lpfnWndProc, wndClass->hCursor});
    return TRUE;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    static auto* names = new std::vector<std::unique_ptr<std::string>>;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "Afx:%x:%p:%p:%p", nClassStyle,
                  static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
                  static_cast<void*>(hIcon));
    for (const auto& name : *names) {
        if (*name == buffer) {
            return name->c_str();
        }
    }
    names->push_back(std::make_unique<std::string>(buffer));
    WNDCLASS wc;
    wc.style = nClassStyle;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = names->back()->c_str();
    AfxRegisterClass(&wc);
    return names->back()->c_str();
}

// Life cycle.

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd == nullptr) {
        return;
    }
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry != nullptr && entry->cwnd == this) {
        Manager().Destroy(m_hWnd);
    }
    if (entry = Manager().Find(m_hWnd); entry != nullptr && entry->cwnd == this) {
        Manager().Attach(m_hWnd, nullptr);
    }
    m_hWnd = nullptr;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, UINT_PTR nIDorHMenu,
                    void* lpParam) {
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    CREATESTRUCT cs;
    cs.lpCreateParams = lpParam;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.style = dwStyle;
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    if (!PreCreateWindow(cs)) {
        return FALSE;
    }
    if (cs.lpszClass != nullptr && !IS_INTRESOURCE(cs.lpszClass) && *cs.lpszClass != '\0' &&
        Manager().FindClass(cs.lpszClass) == nullptr) {
        return FALSE;  // an unregistered class, as Win32 refuses it
    }
    WindowEntry* parent = Manager().Find(cs.hwndParent);
    const bool child = (cs.style & WS_CHILD) != 0;
    if (child && parent == nullptr) {
        return FALSE;
    }
    Qt::WindowFlags flags;
    bool messageOnly = false;
    if (!child) {
        const bool popup = (cs.style & WS_POPUP) != 0;
        const bool caption = (cs.style & WS_CAPTION) == WS_CAPTION;
        if (popup && (cs.dwExStyle & WS_EX_TOOLWINDOW) != 0 && !caption) {
            // X11: a tool window with WA_ShowWithoutActivating still gets a taskbar button and
            // the focus under some window managers; override-redirect gets neither and lands
            // exactly where it is put.
            flags = Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                    Qt::WindowDoesNotAcceptFocus;
        } else if (popup && !caption && (cs.style & WS_VISIBLE) == 0) {
            flags = Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                    Qt::WindowDoesNotAcceptFocus;
            messageOnly = true;
        } else {
            flags = (cs.dwExStyle & WS_EX_TOOLWINDOW) != 0 ? Qt::Tool : Qt::Window;
            if (!caption) {
                flags |= Qt::FramelessWindowHint;
            }
        }
    }
    QWidget* parentWidget = child ? parent->client.data() : nullptr;
    QWidget* frame = nullptr;
    QWidget* client = nullptr;
    if ((cs.style & WS_BORDER) != 0 && (cs.style & WS_CAPTION) != WS_CAPTION) {
        frame = new CBorderFrame(parentWidget, flags);
        client = new QWidget(frame);
    } else {
        frame = new QWidget(parentWidget, flags);
        client = frame;
    }
    if (!child) {
        frame->setAttribute(Qt::WA_QuitOnClose, false);
    }
    if (messageOnly) {
        frame->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    if ((flags & Qt::WindowDoesNotAcceptFocus) != 0) {
        frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
        frame->setFocusPolicy(Qt::NoFocus);
        client->setFocusPolicy(Qt::NoFocus);
    }
    if (cs.lpszName != nullptr) {
        frame->setWindowTitle(QString::fromUtf8(cs.lpszName));
    }
    frame->hide();
    CREATESTRUCT registered = cs;
    registered.style &= ~WS_VISIBLE;
    if (!CreateFromWidgets(frame, client, registered)) {
        return FALSE;
    }
    WindowEntry* entry = Manager().Find(m_hWnd);
    entry->messageOnly = messageOnly;
    const int px = cs.x == CW_USEDEFAULT ? 0 : cs.x;
    const int py = cs.y == CW_USEDEFAULT ? 0 : cs.y;
    const int pw = cs.cx == CW_USEDEFAULT ? 0 : cs.cx;
    const int ph = cs.cy == CW_USEDEFAULT ? 0 : cs.cy;
    ApplyGeometry(*entry, QRect(px, py, pw, ph));
    if (!PostCreate(cs)) {
        return FALSE;
    }
    if ((cs.style & WS_VISIBLE) != 0) {
        ShowWindow(SW_SHOW);
    }
    return TRUE;
}

BOOL CWnd::CreateFromWidget(QWidget* widget, const CREATESTRUCT& cs) {
    if (m_hWnd != nullptr || widget == nullptr) {
        return FALSE;
    }
    if (!CreateFromWidgets(widget, widget, cs)) {
        return FALSE;
    }
    return PostCreate(cs);
}

BOOL CWnd::CreateFromWidgets(QWidget* frame, QWidget* client, const CREATESTRUCT& cs) {
    const HWND hwnd = Manager().Register(frame, client, cs.lpszClass, cs.style, cs.dwExStyle,
                                         static_cast<UINT>(cs.hMenu));
    if (hwnd == nullptr) {
        delete frame;
        return FALSE;
    }
    Manager().Attach(hwnd, this);
    return TRUE;
}

BOOL CWnd::PostCreate(const CREATESTRUCT& cs) {
    PreSubclassWindow();
    CREATESTRUCT copy = cs;
    if (::SendMessage(m_hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return m_hWnd != nullptr;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    return Manager().Destroy(m_hWnd);
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) {
        return FALSE;
    }
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
    if (pParent == nullptr) {
        return FALSE;
    }
    CWnd* item = pParent->GetDlgItem(static_cast<int>(nID));
    return item != nullptr && SubclassWindow(item->m_hWnd);
}

HWND CWnd::UnsubclassWindow() {
    return Detach();
}

BOOL CWnd::Attach(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    if (m_hWnd != nullptr || entry == nullptr || (entry->cwnd != nullptr && entry->cwnd != this)) {
        return FALSE;
    }
    Manager().Attach(hWnd, this);
    return TRUE;
}

HWND CWnd::Detach() {
    const HWND hwnd = m_hWnd;
    if (hwnd != nullptr) {
        Manager().Attach(hwnd, nullptr);
        m_hWnd = nullptr;
    }
    return hwnd;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    if (entry == nullptr) {
        return nullptr;
    }
    if (entry->cwnd != nullptr) {
        return entry->cwnd;
    }
    if (entry->temporary == nullptr) {
        entry->temporary = std::make_unique<CWnd>();
        entry->temporary->m_hWnd = hWnd;
    }
    return entry->temporary.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    return entry != nullptr ? entry->cwnd : nullptr;
}

// Messages.

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep) {
    QWidget* client = GetQWidget();
    if (client == nullptr) {
        return;
    }
    std::vector<HWND> children;
    auto collect = [&](auto&& self, QWidget* w) -> void {
        for (QObject* object : w->children()) {
            if (!object->isWidgetType()) {
                continue;
            }
            auto* child = static_cast<QWidget*>(object);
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
            if (CWnd* child = FromHandle(h); child != nullptr) {
                child->SendMessageToDescendants(message, wParam, lParam, TRUE);
            }
        }
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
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
            return OnEraseBkgnd(nullptr);
        case WM_TIMER:
            OnTimer(static_cast<UINT_PTR>(wParam));
            return 0;
        case WM_MOUSEMOVE:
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
            if (OnCommand(wParam, lParam)) {
                return 0;
            }
            return DefWindowProc(message, wParam, lParam);
        case WM_NOTIFY: {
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

LRESULT CWnd::Default() {
    MessageFrame* frame = Manager().CurrentFrame();
    if (frame == nullptr || frame->hwnd != m_hWnd) {
        return 0;
    }
    return DefWindowProc(frame->message, frame->wParam, frame->lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) {
    return TRUE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// Default handlers.

int CWnd::OnCreate(LPCREATESTRUCT) {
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

void CWnd::OnHScroll(UINT, UINT, CWnd* pScrollBar) {
    if (pScrollBar != nullptr && pScrollBar != this) {
        if (CWnd* control = FromHandlePermanent(pScrollBar->m_hWnd); control != nullptr) {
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
    const auto control = reinterpret_cast<HWND>(lParam);
    if (control != nullptr && control != m_hWnd) {
        if (CWnd* child = FromHandlePermanent(control); child != nullptr) {
            LRESULT result = 0;
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) {
                return TRUE;
            }
        }
    }
    return OnCmdMsg(LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header == nullptr || header->hwndFrom == nullptr || header->hwndFrom == m_hWnd) {
        return FALSE;
    }
    CWnd* child = FromHandlePermanent(header->hwndFrom);
    return child != nullptr && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult);
}

BOOL CWnd::OnCmdMsg(UINT, int) {
    return FALSE;
}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// Owner and parent.

void CWnd::SetOwner(CWnd* pOwnerWnd) {
    m_hWndOwner = pOwnerWnd != nullptr ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::GetOwner() const {
    if (m_hWndOwner != nullptr) {
        return FromHandle(m_hWndOwner);  // null once the owner's window is gone
    }
    return GetParent();
}

CWnd* CWnd::GetParent() const {
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return nullptr;
    }
    CWnd* previous = GetParent();
    WindowEntry* parent =
        pWndNewParent != nullptr ? Manager().Find(pWndNewParent->m_hWnd) : nullptr;
    QWidget* frame = entry->frame;
    QWidget* newParent = parent != nullptr ? parent->client.data() : nullptr;
    const bool visible = (entry->style & WS_VISIBLE) != 0;
    const QRect geometry = frame->geometry();
    // A top-level window stays one (the new parent owns it); a child moves into the new
    // parent at the same place. Qt hides a widget it reparents; Win32 keeps it as it was.
    frame->setParent(newParent, frame->windowFlags());
    if (!frame->isWindow()) {
        frame->setGeometry(geometry);
    }
    if (visible) {
        ShowFrame(*entry, SW_SHOWNA, true);
    }
    return previous;
}

CWnd* CWnd::GetTopLevelParent() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return nullptr;
    }
    return FromHandle(Manager().NearestHandle(entry->frame->window()));
}

int CWnd::GetDlgCtrlID() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr ? static_cast<int>(entry->id) : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return 0;
    }
    const int previous = static_cast<int>(entry->id);
    entry->id = static_cast<UINT>(nID);
    return previous;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    QWidget* client = GetQWidget();
    if (client == nullptr) {
        return nullptr;
    }
    // Direct child windows, breadth first; widgets without a handle are looked through.
    std::vector<QWidget*> level{client};
    while (!level.empty()) {
        std::vector<QWidget*> next;
        for (QWidget* w : level) {
            for (QObject* object : w->children()) {
                if (!object->isWidgetType()) {
                    continue;
                }
                auto* child = static_cast<QWidget*>(object);
                if (const HWND h = Manager().HandleOf(child); h != nullptr && h != m_hWnd) {
                    if (static_cast<int>(Manager().Find(h)->id) == nID) {
                        return FromHandle(h);
                    }
                } else {
                    next.push_back(child);
                }
            }
        }
        level = std::move(next);
    }
    return nullptr;
}

// Visibility, position and size.

BOOL CWnd::ShowWindow(int nCmdShow) {
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    const bool wasVisible = (entry->style & WS_VISIBLE) != 0;
    const HWND hwnd = m_hWnd;
    if (nCmdShow == SW_HIDE) {
        if (wasVisible) {
            ::SendMessage(hwnd, WM_SHOWWINDOW, FALSE, 0);
        }
        if (entry = Manager().Find(hwnd); entry != nullptr) {
            entry->style &= ~WS_VISIBLE;
            entry->frame->hide();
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
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr && entry->frame->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsIconic() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr && entry->frame->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    WindowEntry* entry = FindSynced(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    QRect r = WindowRectOf(*entry);
    if ((nFlags & SWP_NOMOVE) == 0) {
        r.moveTo(x, y);
    }
    if ((nFlags & SWP_NOSIZE) == 0) {
        r.setSize(QSize(cx, cy));
    }
    ApplyGeometry(*entry, r);
    if ((nFlags & SWP_NOZORDER) == 0 && pWndInsertAfter != nullptr) {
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
            entry->frame->stackUnder(after->frame);
        }
    }
    const HWND hwnd = m_hWnd;
    if ((nFlags & SWP_SHOWWINDOW) != 0) {
        if ((entry->style & WS_VISIBLE) == 0) {
            ::SendMessage(hwnd, WM_SHOWWINDOW, TRUE, 0);
        }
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
    const QRect now = WindowRectOf(*entry);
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
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, bRepaint);
    }
}

void CWnd::GetWindowRect(RECT* lpRect) const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr || lpRect == nullptr) {
        return;
    }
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

void CWnd::MapWindowPoints(CWnd* pwndTo, POINT* lpPoint, UINT nCount) const {
    for (UINT i = 0; i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pwndTo != nullptr) {
            pwndTo->ScreenToClient(&lpPoint[i]);
        }
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, RECT* lpRect) const {
    MapWindowPoints(pwndTo, reinterpret_cast<POINT*>(lpRect), 2);
}

// Capture.

CWnd* CWnd::SetCapture() {
    CWnd* previous = GetCapture();
    if (m_hWnd != nullptr) {
        Manager().SetCapture(m_hWnd);
    }
    return previous;
}

CWnd* CWnd::GetCapture() {
    return FromHandle(Manager().Capture());
}

// Text, state, focus.

void CWnd::SetWindowText(LPCSTR lpszString) {
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString));
}

int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    lpszStringBuf[0] = '\0';
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount),
                                          reinterpret_cast<LPARAM>(lpszStringBuf)));
}

std::string CWnd::GetWindowText() const {
    const int length = GetWindowTextLength();
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int n = GetWindowText(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(std::max(0, n)));
    return text;
}

int CWnd::GetWindowTextLength() const {
    return static_cast<int>(::SendMessage(m_hWnd, WM_GETTEXTLENGTH, 0, 0));
}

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
        previous = FromHandle(Manager().NearestHandle(QApplication::activeWindow()));
    }
    SetForegroundWindow();
    return previous;
}

DWORD CWnd::GetStyle() const {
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
    const DWORD after = (before & ~dwRemove) | dwAdd;
    if (after == before) {
        return FALSE;
    }
    if (((before ^ after) & WS_VISIBLE) != 0) {
        ShowWindow((after & WS_VISIBLE) != 0 ? SW_SHOWNA : SW_HIDE);
    }
    if (((before ^ after) & WS_DISABLED) != 0) {
        EnableWindow((after & WS_DISABLED) == 0);
    }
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
        client->update(QRect(QPoint(lpRect->left, lpRect->top),
                             QSize(lpRect->right - lpRect->left, lpRect->bottom - lpRect->top)));
    }
}

void CWnd::UpdateWindow() {
    QWidget* client = GetQWidget();
    if (client != nullptr && client->isVisible()) {
        client->repaint();
    }
}

BOOL CWnd::RedrawWindow(const RECT* lpRectUpdate, void*, UINT flags) {
    WindowEntry* entry = Manager().Find(m_hWnd);
    if (entry == nullptr) {
        return FALSE;
    }
    if ((flags & RDW_INVALIDATE) != 0) {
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
    if (!::IsWindow(m_hWnd)) {
        return 0;
    }
    GetTimerClock().Arm(m_hWnd, nIDEvent, nElapse);
    return nIDEvent;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    return GetTimerClock().Kill(m_hWnd, nIDEvent) ? TRUE : FALSE;
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    return AfxPresentMessageBox(m_hWnd, lpszText, lpszCaption, nType);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    const HFONT font = pFont != nullptr ? static_cast<HFONT>(*pFont) : nullptr;
    ::SendMessage(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), bRedraw);
}

CFont* CWnd::GetFont() const {
    const auto font = reinterpret_cast<HFONT>(::SendMessage(m_hWnd, WM_GETFONT, 0, 0));
    return font != nullptr ? CFont::FromHandle(font) : nullptr;
}

// The seam to drawing and Qt.

QWidget* CWnd::GetQWidget() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    return entry != nullptr ? entry->client.data() : nullptr;
}

const RECT* CWnd::GetPaintRect() const {
    return m_hWnd != nullptr ? Manager().PaintRectOf(m_hWnd) : nullptr;
}

void CWnd::PaintNative(QPainter& painter) const {
    if (QWidget* client = GetQWidget(); client != nullptr) {
        Manager().RenderNative(client, painter);
    }
}

HWND CWnd::RegisterWidget(QWidget* widget, LPCSTR lpszClassName, DWORD dwStyle, DWORD dwExStyle,
                          UINT nID) {
    return Manager().Register(widget, widget, lpszClassName, dwStyle, dwExStyle, nID);
}

HWND CWnd::HandleOfWidget(const QWidget* widget) {
    return Manager().NearestHandle(widget);
}

QWidget* CWnd::WidgetOfHandle(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    return entry != nullptr ? entry->client.data() : nullptr;
}

// Free functions over handles.

BOOL IsWindow(HWND hWnd) {
    return CWindowManager::Instance().Find(hWnd) != nullptr ? TRUE : FALSE;
}

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CWindowManager::Instance().Dispatch(hWnd, message, wParam, lParam);
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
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
    return CWindowManager::Instance().NearestHandle(entry->frame->parentWidget());
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
    for (HWND h = GetParent(hWnd); h != nullptr; h = GetParent(h)) {
        if (h == hWndParent) {
            return TRUE;
        }
    }
    return FALSE;
}

UINT RegisterWindowMessage(LPCSTR lpString) {
    if (lpString == nullptr || *lpString == '\0') {
        return 0;
    }
    return CWindowManager::Instance().RegisterMessage(lpString);
}
