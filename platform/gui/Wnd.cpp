// CWnd, a window object owning a QWidget: window classes, life cycle, parent and child windows.
#include "Wnd.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "WindowManager.h"
#include "WndPrivate.h"

namespace {

// The one-pixel frame of a WS_BORDER window; the client area is a child inset by one pixel.
class CBorderFrame : public QWidget {
public:
    CBorderFrame(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QColor(0, 0, 0));  // COLOR_WINDOWFRAME
        painter.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, so the rectangle is shrunk by one. A 100 by 20 frame draws (0, 0, 99, 19) and
        // its right edge lands on column 99, still inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

// These four hold no handle, so only their addresses tell them apart. Their destructor returns at
// once for the same reason.
const CWnd CWnd::wndTop;
const CWnd CWnd::wndBottom;
const CWnd CWnd::wndTopMost;
const CWnd CWnd::wndNoTopMost;

// Window classes.

BOOL AfxRegisterClass(const WNDCLASS* wndClass) {
    // The class table is keyed by text, so a class named by an integer resource value is refused
    // before its pointer could be read as a string.
    if (wndClass == nullptr || wndClass->lpszClassName == nullptr ||
        IS_INTRESOURCE(wndClass->lpszClassName)) {
        return FALSE;
    }
    // Only the style, procedure and cursor are kept; the background brush and icon are not passed
    // on.
    Manager().RegisterClass(wndClass->lpszClassName,
                            {wndClass->style, wndClass->lpfnWndProc, wndClass->hCursor});
    return TRUE;
}

LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
    // Never freed, so returned names stay valid even during static destruction. Each string has
    // its own allocation because short strings keep their text inside the object, and a growing
    // vector would move it.
    static auto* names = new std::vector<std::unique_ptr<std::string>>;
    char buffer[96];
    // The values themselves form the name, so equal arguments give equal names. With 64-bit
    // pointers printed as 0x and up to 16 digits, the longest is 4 + 8 + 3 + 3 * 18 = 69
    // characters, which fits.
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

// Derived parts are already gone here, so messages sent while destroying reach only CWnd's own
// handlers. A derived class that needs its overrides to run must call DestroyWindow in its own
// destructor.
CWnd::~CWnd() {
    if (m_hWnd == nullptr) {
        return;
    }
    WindowEntry* entry = Manager().Find(m_hWnd);
    // Only the object that receives the window's messages destroys it. A temporary from FromHandle
    // also holds the handle but is not entry->cwnd, so its end leaves the window alone.
    if (entry != nullptr && entry->cwnd == this) {
        Manager().Destroy(m_hWnd);
    }
    // Looked up again because Destroy may have removed the entry. If it is still there, routing is
    // cut so that no event reaches a dead object.
    if (entry = Manager().Find(m_hWnd); entry != nullptr && entry->cwnd == this) {
        Manager().Attach(m_hWnd, nullptr);
    }
    m_hWnd = nullptr;
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID) {
    // Adding WS_CHILD makes a live parent mandatory: CreateEx fails without one, unless
    // PreCreateWindow changes the style or the parent.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, void* lpParam) {
    // Edges become a size: left 10, top 20, right 110, bottom 50 gives x 10, y 20, width 100,
    // height 30.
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
    // Collects the arguments so that PreCreateWindow can change them. Everything after that call
    // must read cs, not the parameters.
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
    // A null, integer or empty class name skips the lookup. The integer test must come before the
    // dereference, since such a value is not a readable address.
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
        // WS_CAPTION is more than one bit and includes WS_BORDER, so the whole mask is compared; a
        // plain border must not count as a caption.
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
            // Reached only without WS_EX_TOOLWINDOW, so a tool popup created hidden is not marked
            // and can still be shown later.
            messageOnly = true;
        } else {
            flags = (cs.dwExStyle & WS_EX_TOOLWINDOW) != 0 ? Qt::Tool : Qt::Window;
            if (!caption) {
                flags |= Qt::FramelessWindowHint;
            }
        }
    }
    // Children go into the parent's client widget, not its frame, so their coordinates start
    // inside a WS_BORDER parent's border.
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
        // Keeps these windows out of Qt's decision to quit the application when the last window
        // closes.
        frame->setAttribute(Qt::WA_QuitOnClose, false);
    }
    if (messageOnly) {
        frame->setAttribute(Qt::WA_DontShowOnScreen, true);
    }
    if ((flags & Qt::WindowDoesNotAcceptFocus) != 0) {
        frame->setAttribute(Qt::WA_ShowWithoutActivating, true);
        // Set on both widgets, because with WS_BORDER the client is a separate widget that could
        // take the focus on its own.
        frame->setFocusPolicy(Qt::NoFocus);
        client->setFocusPolicy(Qt::NoFocus);
    }
    if (cs.lpszName != nullptr) {
        frame->setWindowTitle(QString::fromUtf8(cs.lpszName));
    }
    // An explicit hide stops Qt from showing a new child along with its parent; it appears only
    // through ShowWindow.
    frame->hide();
    CREATESTRUCT registered = cs;
    // The entry's WS_VISIBLE bit stands for the current state, and the window is still hidden. The
    // unchanged cs goes to PostCreate, so WM_CREATE still sees the requested style.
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
    // Done before WM_CREATE, so a handler already finds the requested geometry. CW_USEDEFAULT
    // counts as 0: a default x with a width of 200 gives left 0, width 200.
    ApplyGeometry(*entry, QRect(px, py, pw, ph));
    if (!PostCreate(cs)) {
        return FALSE;
    }
    // Showing comes last, after WM_CREATE has succeeded. Changes the handler makes to its
    // CREATESTRUCT do not count here, as PostCreate sends a copy.
    if ((cs.style & WS_VISIBLE) != 0) {
        ShowWindow(SW_SHOW);
    }
    return TRUE;
}

// The one widget serves as both frame and client; geometry and visibility stay with the caller. If
// this first check fails the caller still owns the widget, but after a later failure it must not
// be used again.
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
        // Deleting the frame also deletes the client, which is either the same widget or its
        // child.
        delete frame;
        return FALSE;
    }
    // The creation steps that follow read the handle from m_hWnd, so the window has to be attached
    // before they run.
    Manager().Attach(hwnd, this);
    return TRUE;
}

BOOL CWnd::PostCreate(const CREATESTRUCT& cs) {
    PreSubclassWindow();
    // cs is const, while the handler gets a pointer it may write through.
    CREATESTRUCT copy = cs;
    if (::SendMessage(m_hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&copy)) == -1) {
        // PostNcDestroy may delete this object during the call, so no member is touched
        // afterwards, here or in the callers.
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
    // Attached first, so an override of PreSubclassWindow can already use the handle. If attaching
    // fails, the override is not called.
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
    // For an item without an object this is a temporary, used only for its handle. An item that
    // already has an object makes SubclassWindow return FALSE.
    CWnd* item = pParent->GetDlgItem(static_cast<int>(nID));
    return item != nullptr && SubclassWindow(item->m_hWnd);
}

HWND CWnd::UnsubclassWindow() {
    return Detach();
}

BOOL CWnd::Attach(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    // Keeps one window per object and one object per window. A temporary does not block attaching,
    // as it is never stored in entry->cwnd.
    if (m_hWnd != nullptr || entry == nullptr || (entry->cwnd != nullptr && entry->cwnd != this)) {
        return FALSE;
    }
    Manager().Attach(hWnd, this);
    return TRUE;
}

// The window lives on without an object. With m_hWnd cleared, the destructor no longer destroys
// it.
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
    // Created once and kept in the entry, so repeated calls return the same pointer, which dies
    // with the entry.
    if (entry->temporary == nullptr) {
        entry->temporary = std::make_unique<CWnd>();
        // The handle is set directly instead of through Attach, so entry->cwnd stays null: no
        // messages are routed here and a real object can still attach.
        entry->temporary->m_hWnd = hWnd;
    }
    return entry->temporary.get();
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    return entry != nullptr ? entry->cwnd : nullptr;
}

// Owner and parent.

void CWnd::SetOwner(CWnd* pOwnerWnd) {
    // Kept as a handle, not a pointer, so a destroyed owner is noticed. An owner that has no
    // window yet is stored as null, and GetOwner then returns the parent.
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
    // Taken before setParent, which moves the widget to (0, 0) in its new parent. A child at (30,
    // 40) is put back at (30, 40) in the new client area.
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
    // For a top-level window this is the window itself, as QWidget::window() returns the widget
    // when it is a window.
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
                // A child window whose id differs is not searched further, so its own children are
                // never found here. For a plain container holding a button with id 5, the first
                // level queues the container and the second finds the button.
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

// The seam to drawing and Qt.

QWidget* CWnd::GetQWidget() const {
    WindowEntry* entry = Manager().Find(m_hWnd);
    // Also null when Qt has deleted the widget while the entry remains, because the entry holds a
    // QPointer.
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
    // No object is attached: FromHandle gives a temporary until SubclassWindow is called. The
    // widget is its own frame, so WS_BORDER adds no border widget here.
    return Manager().Register(widget, widget, lpszClassName, dwStyle, dwExStyle, nID);
}

HWND CWnd::HandleOfWidget(const QWidget* widget) {
    return Manager().NearestHandle(widget);
}

QWidget* CWnd::WidgetOfHandle(HWND hWnd) {
    WindowEntry* entry = Manager().Find(hWnd);
    // This is the client, so going from a WS_BORDER window's frame to its handle and back gives a
    // different widget.
    return entry != nullptr ? entry->client.data() : nullptr;
}
