// Qt's events as window messages: the application's filter and the one on each window's widgets.
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>
#include <cstdint>

#include "WindowManager.h"

namespace {

// Packs a point as mouse messages carry it: x in the low word, y in the high word. Going through
// SHORT keeps the sign in 16 bits, so (-1, 5) becomes 0x0005FFFF and a receiver that reads the low
// word as signed gets -1 back. This matters under capture, where points left of or above the
// client area are negative. Coordinates outside -32768 to 32767 wrap.
LPARAM PackPoint(QPoint p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())),
                      static_cast<WORD>(static_cast<SHORT>(p.y())));
}

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
           type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

// Picks the message from the event type, the button and the window's class style. 0 means there is
// no such message, as for a side button, and callers must test for it before dispatching.
UINT MouseMessage(const QMouseEvent* e, UINT classStyle) {
    // Without CS_DBLCLKS the second press of a double click falls through to the plain down
    // message, because a double click also sets down below. Such a window sees down, up, down, up
    // and misses no press.
    const bool dbl = e->type() == QEvent::MouseButtonDblClick && (classStyle & CS_DBLCLKS) != 0;
    const bool down =
        e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick;
    switch (e->type()) {
        case QEvent::MouseMove:
            return WM_MOUSEMOVE;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            switch (e->button()) {
                case Qt::LeftButton:
                    return dbl ? WM_LBUTTONDBLCLK : down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                case Qt::RightButton:
                    return dbl ? WM_RBUTTONDBLCLK : down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                case Qt::MiddleButton:
                    return dbl ? WM_MBUTTONDBLCLK : down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
                default:
                    return 0;
            }
        default:
            return 0;
    }
}

// Builds the wParam of a mouse message from the state Qt reports with the event. On a release Qt
// has already removed the released button from buttons(), so the flags describe what is still held
// afterwards.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) {
        keys |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        keys |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        keys |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        keys |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        keys |= MK_CONTROL;
    }
    return keys;
}

// Input seen by the application filter: Qt hands a propagated event to each parent again.
struct InputStamp {
    QEvent::Type type = QEvent::None;
    quint64 timestamp = 0;
    QPointF global;
    int key = 0;
    bool operator==(const InputStamp&) const = default;
};

// The caller must pass a mouse or key event, since whatever is not a mouse event is cast to
// QKeyEvent. Mouse events are told apart by time, global position and held buttons, key events by
// time and key. The global position is used because the local one changes as Qt hands the event to
// a parent.
InputStamp StampOf(QEvent* ev) {
    InputStamp stamp;
    stamp.type = ev->type();
    if (IsMouseEvent(ev->type())) {
        auto* me = static_cast<QMouseEvent*>(ev);
        stamp.timestamp = me->timestamp();
        stamp.global = me->globalPosition();
        stamp.key = static_cast<int>(me->buttons());
    } else {
        auto* ke = static_cast<QKeyEvent*>(ev);
        stamp.timestamp = ke->timestamp();
        stamp.key = ke->key();
    }
    return stamp;
}

// Sees every event of the application: mouse capture, key state, PreTranslateMessage.
class CAppFilter : public QObject {
public:
    using QObject::QObject;
    // Runs ahead of the filters on single widgets. In order, it drops what is not widget input,
    // records key state, diverts the mouse to a capturing window, and offers the rest to
    // PreTranslate. Returning true ends delivery; false lets the event go on to the widget, where
    // CWindowFilter may turn it into a message.
    bool eventFilter(QObject* watched, QEvent* ev) override {
        auto& manager = CWindowManager::Instance();
        const QEvent::Type type = ev->type();
        const bool mouse = IsMouseEvent(type);
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        // A bypassed widget is just receiving its native default from SendNative. Leaving here
        // before m_last is touched keeps the stamp of the original event, so that its later
        // propagation to a parent is still recognised.
        if (!(mouse || key) || !watched->isWidgetType() || manager.IsBypassed(watched)) {
            if (type == QEvent::ApplicationDeactivate) {
                m_last = {};
            }
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const InputStamp stamp = StampOf(ev);
        // Compare before the next line overwrites m_last; the other way round every event would
        // count as repeated.
        const bool repeated = stamp == m_last;
        m_last = stamp;
        if (key && !repeated) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            // Auto-repeat can arrive as release and press pairs while the key is held. Skipping
            // those keeps the key recorded as down until the real release.
            if (const int vk = VirtualKey(ke->key()); vk != 0 && !ke->isAutoRepeat()) {
                manager.SetKeyDown(vk, type == QEvent::KeyPress);
            }
        }
        // A repeated event is Qt handing the capture window's own event on to its parent after
        // the native default ignored it; routing that back to the capture would never end.
        if (mouse && !repeated && manager.Capture() != nullptr) {
            WindowEntry* capture = manager.Find(manager.Capture());
            // Events already aimed at the capture client need no rerouting and continue to
            // PreTranslate below. Rerouted ones go straight to Dispatch and end here, even if
            // RouteToCapture finds no message for the button.
            if (capture != nullptr && capture->client != nullptr && widget != capture->client) {
                RouteToCapture(*capture, static_cast<QMouseEvent*>(ev));
                ev->accept();
                return true;
            }
        }
        // The windows from the first receiver up to its top level were offered this input when it
        // first came by, as PreTranslate walks the parents itself. Without this return they would
        // be asked again at each step of Qt's propagation.
        if (repeated) {
            return false;
        }
        // The widget may be a plain Qt child without a handle, so the message is addressed to the
        // closest ancestor that has one.
        const HWND hwnd = manager.NearestHandle(widget);
        if (hwnd == nullptr) {
            return false;
        }
        MSG msg;
        msg.hwnd = hwnd;
        if (key) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            msg.message = type == QEvent::KeyPress ? WM_KEYDOWN : WM_KEYUP;
            msg.wParam = static_cast<WPARAM>(VirtualKey(ke->key()));
            msg.lParam = 1;
            // A key with no virtual code has no message to translate and is left to Qt.
            if (msg.wParam == 0) {
                return false;
            }
        } else {
            auto* me = static_cast<QMouseEvent*>(ev);
            WindowEntry* entry = manager.Find(hwnd);
            msg.message = MouseMessage(me, entry->classStyle);
            msg.wParam = MouseKeys(me->buttons(), me->modifiers());
            const QPoint global = me->globalPosition().toPoint();
            // The point is in client coordinates of the window in msg.hwnd, which need not be the
            // widget under the mouse, hence the detour through global coordinates. msg.pt keeps
            // the global point.
            msg.lParam = PackPoint(entry->client->mapFromGlobal(global));
            msg.pt = {global.x(), global.y()};
        }
        if (manager.PreTranslate(msg)) {
            ev->accept();
            return true;
        }
        return false;
    }

private:
    // Sends a mouse event that Qt aimed at another widget to the capturing window, with the
    // position remapped to its client. The remapped event travels with the message so that default
    // handling can pass it to the client natively. It lives on this stack frame, which is enough
    // because Dispatch returns only after handling.
    static void RouteToCapture(WindowEntry& capture, QMouseEvent* me) {
        auto& manager = CWindowManager::Instance();
        QWidget* client = capture.client;
        const QPointF local = client->mapFromGlobal(me->globalPosition());
        QMouseEvent mapped(me->type(), local, local, me->globalPosition(), me->button(),
                           me->buttons(), me->modifiers());
        mapped.setTimestamp(me->timestamp());  // so that its propagation counts as repeated
        const UINT message = MouseMessage(me, capture.classStyle);
        if (message == 0) {
            return;
        }
        manager.Dispatch(capture.hwnd, message, MouseKeys(me->buttons(), me->modifiers()),
                         PackPoint(local.toPoint()), &mapped, client);
    }

    InputStamp m_last;
};

// Sits on the widgets of windows that have a CWnd: turns their events into messages.
class CWindowFilter : public QObject {
public:
    using QObject::QObject;
    // Translates the events of a window's frame and client. Input, paint and size messages come
    // from the client only, so a window with a separate frame does not report them twice. True
    // means the message replaced Qt's own handling; the native default then runs only if the
    // handler asks for it through PassNative.
    bool eventFilter(QObject* watched, QEvent* ev) override {
        auto& manager = CWindowManager::Instance();
        // SendNative and RenderNative deliver to the same widget again. Without this test the
        // event would become the same message once more and recurse.
        if (manager.IsBypassed(watched)) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const HWND hwnd = manager.HandleOf(widget);
        WindowEntry* entry = manager.Find(hwnd);
        if (entry == nullptr || entry->cwnd == nullptr) {
            return false;
        }
        const bool isClient = widget == entry->client;
        switch (ev->type()) {
            case QEvent::Paint: {
                if (!isClient) {
                    return false;
                }
                const QRect r = static_cast<QPaintEvent*>(ev)->rect();
                // QRect::right() is the last pixel inside, while RECT excludes its right edge, so
                // 1 is added: a 100 by 50 area at the origin has right() 99 and bottom() 49 and
                // becomes 0, 0, 100, 50.
                const RECT paint{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
                manager.Dispatch(hwnd, WM_ERASEBKGND, 0, 0);
                // The rectangle is a local that the message frame points to, so PaintRectOf may be
                // used only while WM_PAINT is being handled. Erasing comes first, or it would
                // cover what the handler paints.
                manager.Dispatch(hwnd, WM_PAINT, 0, 0, ev, widget, &paint);
                return true;
            }
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                if (!isClient) {
                    return false;
                }
                auto* me = static_cast<QMouseEvent*>(ev);
                const UINT message = MouseMessage(me, entry->classStyle);
                if (message == 0) {
                    return false;
                }
                // The cursor message precedes the mouse message it announces and is left out
                // during capture. Its lParam holds the hit code in the low word and the mouse
                // message in the high word.
                if (manager.Capture() == nullptr) {
                    manager.Dispatch(
                        hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                        MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(message)));
                }
                manager.Dispatch(hwnd, message, MouseKeys(me->buttons(), me->modifiers()),
                                 PackPoint(me->position().toPoint()), ev, widget);
                // An ignored mouse event would be passed on to the parent widget, whose window
                // would then get the same click too.
                ev->accept();
                return true;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                if (!isClient) {
                    return false;
                }
                auto* ke = static_cast<QKeyEvent*>(ev);
                const int vk = VirtualKey(ke->key());
                if (vk == 0) {
                    return false;
                }
                const bool down = ev->type() == QEvent::KeyPress;
                // The low bits hold a repeat count of 1. Bit 30 says the key was already down and
                // bit 31 that it is being released, so an auto-repeat gives 0x40000001 and a
                // release 0xC0000001.
                LPARAM flags = 1;
                if (ke->isAutoRepeat() && down) {
                    flags |= LPARAM{1} << 30;
                }
                if (!down) {
                    flags |= LPARAM{3} << 30;
                }
                manager.Dispatch(hwnd, down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), flags,
                                 ev, widget);
                ev->accept();
                return true;
            }
            case QEvent::Close: {
                if (!widget->isWindow()) {
                    return false;
                }
                // The window manager's close button and Alt+F4 ask through the system menu,
                // as on Win32; the window decides (the program closes with WM_CLOSE itself).
                manager.Dispatch(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
                // Qt hides a window whose close event is accepted. Ignoring it leaves the window
                // as the handler of the command left it.
                ev->ignore();
                return true;
            }
            case QEvent::Resize: {
                if (isClient) {
                    const QSize size = static_cast<QResizeEvent*>(ev)->size();
                    // Minimised is tested first, since a Qt window can carry the minimised and
                    // maximised states together.
                    const UINT kind = widget->window()->isMinimized()   ? SIZE_MINIMIZED
                                      : widget->window()->isMaximized() ? SIZE_MAXIMIZED
                                                                        : SIZE_RESTORED;
                    manager.Dispatch(hwnd, WM_SIZE, kind,
                                     MAKELPARAM(static_cast<WORD>(size.width()),
                                                static_cast<WORD>(size.height())));
                }
                // The message only accompanies the event: Qt still has to process the resize
                // itself.
                return false;
            }
            case QEvent::ApplicationPaletteChange: {
                if (isClient) {
                    manager.Dispatch(hwnd, WM_SYSCOLORCHANGE, 0, 0);
                }
                return false;
            }
            default:
                return false;
        }
    }
};

}  // namespace

// Maps a Qt key to a virtual key code, or to 0 when there is none, which callers take as a sign to
// leave the key to Qt.
int VirtualKey(int qtKey) {
    // Qt's codes for letters and digits are their ASCII codes, as are the virtual key codes, so
    // they pass unchanged: A is 0x41 in both.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        // Both sets number the function keys in sequence, so the distance from F1 carries over: F5
        // is VK_F1 + 4.
        return VK_F1 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; here it is Tab, and Shift shows in the key
        // state.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        default:
            return 0;
    }
}

// Creates the two filters once; repeated calls find them and do nothing. The application filter
// needs the application object, so a call made before it exists leaves that filter to a later
// call.
void CWindowManager::EnsureRouting() {
    if (m_appFilter == nullptr && QCoreApplication::instance() != nullptr) {
        m_appFilter = new CAppFilter(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(m_appFilter);
    }
    if (m_windowFilter == nullptr) {
        m_windowFilter = new CWindowFilter(QCoreApplication::instance());
        // A changed work area (a panel moved, resized or restarted) reaches the top-level
        // windows as WM_SETTINGCHANGE with SPI_SETWORKAREA.
        if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            auto watch = [](QScreen* screen) {
                // The screen is also the context of the connection, so the connection goes away
                // with the screen.
                QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [] {
                    Instance().BroadcastToTopLevels(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
                });
            };
            for (QScreen* screen : QGuiApplication::screens()) {
                watch(screen);
            }
            // Screens plugged in later get the same connection as those present now.
            QObject::connect(app, &QGuiApplication::screenAdded, m_windowFilter, watch);
        }
    }
}
