// The layer's window table: handles, the widgets behind them, event routing and dispatch.
#include "WindowManager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "Font.h"
#include "Timers.h"

namespace {

const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

class CPostedMessage : public QEvent {
public:
    CPostedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(kPostedMessage), msg{hwnd, message, wParam, lParam, 0, {}} {}
    MSG msg;
};

LPARAM PackPoint(QPoint p) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())),
                      static_cast<WORD>(static_cast<SHORT>(p.y())));
}

QPoint UnpackPoint(LPARAM lParam) {
    return {static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
            static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)))};
}

bool IsMouseEvent(QEvent::Type type) {
    return type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
           type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
}

UINT MouseMessage(const QMouseEvent* e, UINT classStyle) {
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
    bool eventFilter(QObject* watched, QEvent* ev) override {
        auto& manager = CWindowManager::Instance();
        const QEvent::Type type = ev->type();
        const bool mouse = IsMouseEvent(type);
        const bool key = type == QEvent::KeyPress || type == QEvent::KeyRelease;
        if (!(mouse || key) || !watched->isWidgetType() || manager.IsBypassed(watched)) {
            if (type == QEvent::ApplicationDeactivate) {
                m_last = {};
            }
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        const InputStamp stamp = StampOf(ev);
        const bool repeated = stamp == m_last;
        m_last = stamp;
        if (key && !repeated) {
            auto* ke = static_cast<QKeyEvent*>(ev);
            if (const int vk = VirtualKey(ke->key()); vk != 0 && !ke->isAutoRepeat()) {
                manager.SetKeyDown(vk, type == QEvent::KeyPress);
            }
        }
        // A repeated event is Qt handing the capture window's own event on to its parent after
        // the native default ignored it; routing that back to the capture would never end.
        if (mouse && !repeated && manager.Capture() != nullptr) {
            WindowEntry* capture = manager.Find(manager.Capture());
            if (capture != nullptr && capture->client != nullptr && widget != capture->client) {
                RouteToCapture(*capture, static_cast<QMouseEvent*>(ev));
                ev->accept();
                return true;
            }
        }
        if (repeated) {
            return false;
        }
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
            if (msg.wParam == 0) {
                return false;
            }
        } else {
            auto* me = static_cast<QMouseEvent*>(ev);
            WindowEntry* entry = manager.Find(hwnd);
            msg.message = MouseMessage(me, entry->classStyle);
            msg.wParam = MouseKeys(me->buttons(), me->modifiers());
            const QPoint global = me->globalPosition().toPoint();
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
    bool eventFilter(QObject* watched, QEvent* ev) override {
        auto& manager = CWindowManager::Instance();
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
                const RECT paint{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
                manager.Dispatch(hwnd, WM_ERASEBKGND, 0, 0);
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
                if (manager.Capture() == nullptr) {
                    manager.Dispatch(
                        hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                        MAKELPARAM(static_cast<WORD>(HTCLIENT), static_cast<WORD>(message)));
                }
                manager.Dispatch(hwnd, message, MouseKeys(me->buttons(), me->modifiers()),
                                 PackPoint(me->position().toPoint()), ev, widget);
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
                ev->ignore();
                return true;
            }
            case QEvent::Resize: {
                if (isClient) {
                    const QSize size = static_cast<QResizeEvent*>(ev)->size();
                    const UINT kind = widget->window()->isMinimized()   ? SIZE_MINIMIZED
                                      : widget->window()->isMaximized() ? SIZE_MAXIMIZED
                                                                        : SIZE_RESTORED;
                    manager.Dispatch(hwnd, WM_SIZE, kind,
                                     MAKELPARAM(static_cast<WORD>(size.width()),
                                                static_cast<WORD>(size.height())));
                }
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

// Receives posted messages; one receiver keeps them in posting order.
class CMessageQueue : public QObject {
public:
    using QObject::QObject;
    void customEvent(QEvent* ev) override {
        if (ev->type() != kPostedMessage) {
            return;
        }
        MSG msg = static_cast<CPostedMessage*>(ev)->msg;
        auto& manager = CWindowManager::Instance();
        if (manager.Find(msg.hwnd) == nullptr) {
            return;
        }
        if (!manager.PreTranslate(msg)) {
            manager.Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    }
};

std::string WidgetText(const QWidget* w) {
    QString text;
    if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
        text = button->text();
    } else if (auto* label = qobject_cast<const QLabel*>(w)) {
        text = label->text();
    } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        text = edit->text();
    } else if (auto* group = qobject_cast<const QGroupBox*>(w)) {
        text = group->title();
    } else if (auto* combo = qobject_cast<const QComboBox*>(w)) {
        text = combo->currentText();
    } else {
        text = w->windowTitle();
    }
    return text.toUtf8().toStdString();
}

void SetWidgetText(QWidget* w, const char* utf8) {
    const QString text = QString::fromUtf8(utf8 != nullptr ? utf8 : "");
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
        group->setTitle(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(w); combo != nullptr && combo->isEditable()) {
        combo->setEditText(text);
    } else {
        w->setWindowTitle(text);
    }
}

}  // namespace

int VirtualKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        return qtKey;
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
        return VK_F1 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Tab:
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

CWindowManager& CWindowManager::Instance() {
    // Lives as long as the process: windows may outlive any scope that could own it.
    static auto* manager = new CWindowManager;
    return *manager;
}

CWindowManager::CWindowManager() {
    RegisterClass({}, WindowClassInfo{CS_DBLCLKS, nullptr, LoadStandardCursor(IDC_ARROW)});
}

std::string CWindowManager::ClassKey(LPCSTR name) {
    std::string key = name != nullptr && !IS_INTRESOURCE(name) ? name : "";
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

void CWindowManager::RegisterClass(const std::string& name, const WindowClassInfo& info) {
    m_classes[ClassKey(name.c_str())] = info;
}

const CWindowManager::WindowClassInfo* CWindowManager::FindClass(LPCSTR name) const {
    const auto it = m_classes.find(ClassKey(name));
    return it == m_classes.end() ? nullptr : &it->second;
}

UINT CWindowManager::RegisterMessage(const std::string& name) {
    std::string key = name;
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto [it, added] = m_registeredMessages.try_emplace(key, m_nextMessage);
    if (added) {
        ++m_nextMessage;
    }
    return it->second;
}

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
                QObject::connect(screen, &QScreen::availableGeometryChanged, screen, [] {
                    Instance().BroadcastToTopLevels(WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
                });
            };
            for (QScreen* screen : QGuiApplication::screens()) {
                watch(screen);
            }
            QObject::connect(app, &QGuiApplication::screenAdded, m_windowFilter, watch);
        }
    }
}

void CWindowManager::BroadcastToTopLevels(UINT message, WPARAM wParam, LPARAM lParam) {
    std::vector<HWND> targets;
    for (const auto& [hwnd, entry] : m_windows) {
        if (entry->frame != nullptr && entry->frame->isWindow()) {
            targets.push_back(hwnd);
        }
    }
    std::sort(targets.begin(), targets.end());  // in creation order
    for (const HWND hwnd : targets) {
        Dispatch(hwnd, message, wParam, lParam);
    }
}

HWND CWindowManager::Register(QWidget* frame, QWidget* client, LPCSTR className, DWORD style,
                              DWORD exStyle, UINT id) {
    if (frame == nullptr) {
        return nullptr;
    }
    if (client == nullptr) {
        client = frame;
    }
    if (const HWND existing = HandleOf(frame); existing != nullptr) {
        return existing;
    }
    auto entry = std::make_unique<WindowEntry>();
    const HWND hwnd = reinterpret_cast<HWND>(m_nextHandle);
    m_nextHandle += 4;
    entry->hwnd = hwnd;
    entry->frame = frame;
    entry->client = client;
    entry->id = id;
    entry->style = style;
    entry->exStyle = exStyle;
    const WindowClassInfo* cls = FindClass(className);
    if (cls == nullptr) {
        cls = FindClass(nullptr);
    }
    entry->classStyle = cls->style;
    entry->proc = cls->proc;
    entry->classCursor = cls->cursor;
    m_byWidget[frame] = hwnd;
    m_byWidget[client] = hwnd;
    m_windows[hwnd] = std::move(entry);
    // A widget deleted behind the layer's back (by its Qt parent) ends its window too.
    QObject::connect(frame, &QObject::destroyed, [hwnd] { Instance().Forget(hwnd); });
    EnsureRouting();
    return hwnd;
}

WindowEntry* CWindowManager::Find(HWND hwnd) {
    if (hwnd == nullptr) {
        return nullptr;
    }
    const auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

HWND CWindowManager::HandleOf(const QWidget* widget) const {
    const auto it = m_byWidget.find(widget);
    return it == m_byWidget.end() ? nullptr : it->second;
}

HWND CWindowManager::NearestHandle(const QWidget* widget) const {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        if (const HWND hwnd = HandleOf(widget); hwnd != nullptr) {
            return hwnd;
        }
    }
    return nullptr;
}

void CWindowManager::Attach(HWND hwnd, CWnd* wnd) {
    WindowEntry* entry = Find(hwnd);
    if (entry == nullptr) {
        return;
    }
    EnsureRouting();
    if (entry->cwnd != nullptr && entry->cwnd != wnd) {
        entry->cwnd->m_hWnd = nullptr;
    }
    entry->cwnd = wnd;
    for (QWidget* w : {entry->frame.data(), entry->client.data()}) {
        if (wnd != nullptr) {
            w->installEventFilter(m_windowFilter);
        } else {
            w->removeEventFilter(m_windowFilter);
        }
    }
    if (wnd != nullptr) {
        wnd->m_hWnd = hwnd;
        // Qt drops moves without a button unless the widget tracks the mouse.
        entry->client->setMouseTracking(true);
    }
}

LRESULT CWindowManager::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                 QEvent* event, QWidget* target, const RECT* paintRect) {
    WindowEntry* entry = Find(hwnd);
    if (entry == nullptr) {
        return 0;
    }
    m_frames.push_back({hwnd, message, wParam, lParam, event, target, false, paintRect});
    ++entry->dispatching;
    LRESULT result = 0;
    if (entry->cwnd != nullptr) {
        result = entry->cwnd->WindowProc(message, wParam, lParam);
    } else if (entry->proc != nullptr) {
        result = entry->proc(hwnd, message, wParam, lParam);
    } else {
        result = ::DefWindowProc(hwnd, message, wParam, lParam);
    }
    m_frames.pop_back();
    if (WindowEntry* after = Find(hwnd); after != nullptr) {
        --after->dispatching;
    }
    return result;
}

MessageFrame* CWindowManager::CurrentFrame() {
    return m_frames.empty() ? nullptr : &m_frames.back();
}

const RECT* CWindowManager::PaintRectOf(HWND hwnd) const {
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if (it->hwnd == hwnd && it->message == WM_PAINT) {
            return it->paintRect;
        }
    }
    return nullptr;
}

LRESULT CWindowManager::PassNative(MessageFrame& frame) {
    if (frame.event == nullptr || frame.target == nullptr || frame.defaulted) {
        return 0;
    }
    frame.defaulted = true;
    SendNative(frame.target, frame.event);
    return 0;
}

void CWindowManager::SendNative(QWidget* widget, QEvent* event) {
    m_bypass.push_back(widget);
    QCoreApplication::sendEvent(widget, event);
    m_bypass.pop_back();
}

bool CWindowManager::IsBypassed(const QObject* object) const {
    return !m_bypass.empty() && m_bypass.back() == object;
}

void CWindowManager::RenderNative(QWidget* widget, QPainter& painter) {
    // Inside the widget's own paint event Qt refuses to render it again ("recursive
    // repaint") unless it is told it is not painting; the painter the paint event already
    // opened on the widget survives this, one opened after it would not.
    const bool inPaint = widget->testAttribute(Qt::WA_WState_InPaintEvent);
    widget->setAttribute(Qt::WA_WState_InPaintEvent, false);
    m_bypass.push_back(widget);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    m_bypass.pop_back();
    widget->setAttribute(Qt::WA_WState_InPaintEvent, inPaint);
}

BOOL CWindowManager::Destroy(HWND hwnd) {
    WindowEntry* entry = Find(hwnd);
    if (entry == nullptr || entry->destroying) {
        return FALSE;
    }
    // Parents first, as Win32 sends WM_DESTROY.
    std::vector<HWND> order;
    auto visit = [&](auto&& self, QWidget* w) -> void {
        if (const HWND h = HandleOf(w);
            h != nullptr && std::find(order.begin(), order.end(), h) == order.end()) {
            order.push_back(h);
        }
        for (QObject* child : w->children()) {
            if (child->isWidgetType()) {
                self(self, static_cast<QWidget*>(child));
            }
        }
    };
    visit(visit, entry->frame);
    for (const HWND h : order) {
        if (WindowEntry* e = Find(h); e != nullptr) {
            e->destroying = true;
        }
    }
    if (std::find(order.begin(), order.end(), m_capture) != order.end()) {
        ReleaseCapture();
    }
    for (const HWND h : order) {
        Dispatch(h, WM_DESTROY, 0, 0);
        GetTimerClock().KillAll(h);
    }
    entry = Find(hwnd);
    if (entry == nullptr) {
        return TRUE;  // a WM_DESTROY handler deleted the widget itself
    }
    QPointer<QWidget> frame = entry->frame;
    bool busy = false;
    std::vector<CWnd*> objects;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (WindowEntry* e = Find(*it); e != nullptr) {
            busy = busy || e->dispatching > 0;
            if (e->cwnd != nullptr) {
                objects.push_back(e->cwnd);
            }
            Forget(*it);
        }
    }
    if (frame != nullptr) {
        frame->hide();
        // A widget whose event is being handled further up the stack must outlive it.
        if (busy) {
            frame->deleteLater();
        } else {
            delete frame.data();
        }
    }
    for (CWnd* object : objects) {
        object->PostNcDestroy();
    }
    return TRUE;
}

void CWindowManager::Forget(HWND hwnd) {
    const auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        return;
    }
    std::unique_ptr<WindowEntry> entry = std::move(it->second);
    m_windows.erase(it);
    for (QWidget* w : {entry->frame.data(), entry->client.data()}) {
        if (w != nullptr) {
            m_byWidget.erase(w);
            if (m_windowFilter != nullptr) {
                w->removeEventFilter(m_windowFilter);
            }
        }
    }
    // The frame's widget may be half destroyed already; only erase what points to it.
    for (auto w = m_byWidget.begin(); w != m_byWidget.end();) {
        w = w->second == hwnd ? m_byWidget.erase(w) : std::next(w);
    }
    if (m_capture == hwnd) {
        m_capture = nullptr;
        if (entry->client != nullptr && QWidget::mouseGrabber() == entry->client) {
            entry->client->releaseMouse();
        }
    }
    GetTimerClock().KillAll(hwnd);
    if (entry->cwnd != nullptr && entry->cwnd->m_hWnd == hwnd) {
        entry->cwnd->m_hWnd = nullptr;
    }
    if (entry->temporary != nullptr) {
        entry->temporary->m_hWnd = nullptr;
    }
}

void CWindowManager::SetCapture(HWND hwnd) {
    const HWND previous = m_capture;
    if (previous == hwnd) {
        return;
    }
    m_capture = hwnd;
    if (WindowEntry* old = Find(previous); old != nullptr) {
        if (old->client != nullptr && QWidget::mouseGrabber() == old->client) {
            old->client->releaseMouse();
        }
        Dispatch(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    if (WindowEntry* entry = Find(hwnd); entry != nullptr && m_capture == hwnd) {
        // In the application Qt routes the mouse to the grabber; on X11 this also grabs the
        // pointer outside it while the window is mapped.
        entry->client->grabMouse();
    }
}

void CWindowManager::ReleaseCapture() {
    const HWND previous = m_capture;
    if (previous == nullptr) {
        return;
    }
    m_capture = nullptr;
    if (WindowEntry* old = Find(previous); old != nullptr) {
        if (old->client != nullptr && QWidget::mouseGrabber() == old->client) {
            old->client->releaseMouse();
        }
        Dispatch(previous, WM_CAPTURECHANGED, 0, 0);
    }
}

BOOL CWindowManager::PreTranslate(MSG& msg) {
    for (HWND h = msg.hwnd; h != nullptr;) {
        WindowEntry* entry = Find(h);
        if (entry == nullptr) {
            break;
        }
        if (entry->cwnd != nullptr && entry->cwnd->PreTranslateMessage(&msg)) {
            return TRUE;
        }
        // A window's messages stop at its top-level window, as the loop's walk does.
        entry = Find(h);
        if (entry == nullptr || entry->frame == nullptr || entry->frame->isWindow()) {
            break;
        }
        h = NearestHandle(entry->frame->parentWidget());
    }
    return FALSE;
}

void CWindowManager::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_queue == nullptr) {
        m_queue = new CMessageQueue(QCoreApplication::instance());
    }
    QCoreApplication::postEvent(m_queue, new CPostedMessage(hwnd, message, wParam, lParam));
}

void CWindowManager::PumpPosted() {
    if (m_queue != nullptr) {
        QCoreApplication::sendPostedEvents(m_queue, kPostedMessage);
    }
}

bool CWindowManager::IsKeyDown(int vk) const {
    return std::find(m_keysDown.begin(), m_keysDown.end(), vk) != m_keysDown.end();
}

void CWindowManager::SetKeyDown(int vk, bool down) {
    std::erase(m_keysDown, vk);
    if (down) {
        m_keysDown.push_back(vk);
    }
}

// The generic default handling.
LRESULT DefWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& manager = CWindowManager::Instance();
    if (MessageFrame* frame = manager.CurrentFrame();
        frame != nullptr && frame->hwnd == hWnd && frame->message == message &&
        frame->event != nullptr && !frame->defaulted) {
        return manager.PassNative(*frame);
    }
    WindowEntry* entry = manager.Find(hWnd);
    if (entry == nullptr) {
        return 0;
    }
    switch (message) {
        case WM_SETTEXT:
            SetWidgetText(entry->frame->isWindow() ? entry->frame.data() : entry->client.data(),
                          reinterpret_cast<LPCSTR>(lParam));
            return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0 || lParam == 0) {
                return 0;
            }
            const std::string text =
                WidgetText(entry->frame->isWindow() ? entry->frame.data() : entry->client.data());
            const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
            auto* buffer = reinterpret_cast<char*>(lParam);
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH:
            return static_cast<LRESULT>(
                WidgetText(entry->frame->isWindow() ? entry->frame.data() : entry->client.data())
                    .size());
        case WM_SETFONT: {
            entry->font = wParam;
            QWidget* widget = entry->client;
            widget->setFont(FontToQt(reinterpret_cast<HFONT>(wParam)));
            if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
                widget->update();
            }
            return 0;
        }
        case WM_GETFONT:
            return static_cast<LRESULT>(entry->font);
        case WM_CLOSE:
            manager.Destroy(hWnd);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    ::SendMessage(hWnd, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    entry->frame->showMinimized();
                    break;
                case SC_MAXIMIZE:
                    entry->frame->showMaximized();
                    break;
                case SC_RESTORE:
                    entry->frame->showNormal();
                    break;
                default:
                    break;
            }
            return 0;
        case WM_SETCURSOR: {
            // The parent has the first say, as on Win32.
            if (!entry->frame->isWindow()) {
                if (const HWND parent = manager.NearestHandle(entry->frame->parentWidget());
                    parent != nullptr && ::SendMessage(parent, message, wParam, lParam) != 0) {
                    return TRUE;
                }
            }
            entry = manager.Find(hWnd);
            if (entry != nullptr && LOWORD(static_cast<std::uintptr_t>(lParam)) == HTCLIENT &&
                reinterpret_cast<HWND>(wParam) == hWnd && entry->classCursor != nullptr) {
                ::SetCursor(entry->classCursor);
            }
            return FALSE;
        }
        case WM_NCHITTEST:
            return HTCLIENT;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: {
            // A mouse message sent by the program: the control sees it as a real one.
            QWidget* client = entry->client;
            const QPoint local = UnpackPoint(lParam);
            QEvent::Type type = QEvent::MouseMove;
            Qt::MouseButton button = Qt::NoButton;
            switch (message) {
                case WM_LBUTTONDOWN:
                    type = QEvent::MouseButtonPress;
                    button = Qt::LeftButton;
                    break;
                case WM_LBUTTONDBLCLK:
                    type = QEvent::MouseButtonDblClick;
                    button = Qt::LeftButton;
                    break;
                case WM_LBUTTONUP:
                    type = QEvent::MouseButtonRelease;
                    button = Qt::LeftButton;
                    break;
                case WM_RBUTTONDOWN:
                    type = QEvent::MouseButtonPress;
                    button = Qt::RightButton;
                    break;
                case WM_RBUTTONUP:
                    type = QEvent::MouseButtonRelease;
                    button = Qt::RightButton;
                    break;
                default:
                    break;
            }
            Qt::MouseButtons buttons;
            if (wParam & MK_LBUTTON) {
                buttons |= Qt::LeftButton;
            }
            if (wParam & MK_RBUTTON) {
                buttons |= Qt::RightButton;
            }
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                buttons |= button;
            }
            QMouseEvent event(type, QPointF(local), QPointF(local),
                              QPointF(client->mapToGlobal(local)), button, buttons, Qt::NoModifier);
            manager.SendNative(client, &event);
            return 0;
        }
        default:
            return 0;
    }
}
