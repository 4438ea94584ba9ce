// The layer's window table: classes, handles, dispatch, destruction, capture, posted messages.
#include "WindowManager.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "Timers.h"

namespace {

// Qt hands out a number no other registered event uses, so the queue can recognise its own events
// and PumpPosted can flush just these.
const QEvent::Type kPostedMessage = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries a message by value through Qt's event queue. Qt owns the event once it is posted and
// deletes it after delivery.
class CPostedMessage : public QEvent {
public:
    CPostedMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(kPostedMessage), msg{hwnd, message, wParam, lParam, 0, {}} {}
    MSG msg;
};

// Receives posted messages; one receiver keeps them in posting order.
class CMessageQueue : public QObject {
public:
    using QObject::QObject;
    // Handles a posted message like one from a message loop: PreTranslate first, then Dispatch
    // unless it was consumed. The copy in msg may be altered by PreTranslateMessage, and the
    // altered values are what gets dispatched.
    void customEvent(QEvent* ev) override {
        if (ev->type() != kPostedMessage) {
            return;
        }
        MSG msg = static_cast<CPostedMessage*>(ev)->msg;
        auto& manager = CWindowManager::Instance();
        // The window may have been destroyed between posting and delivery; its message is then
        // dropped.
        if (manager.Find(msg.hwnd) == nullptr) {
            return;
        }
        if (!manager.PreTranslate(msg)) {
            manager.Dispatch(msg.hwnd, msg.message, msg.wParam, msg.lParam);
        }
    }
};

}  // namespace

CWindowManager& CWindowManager::Instance() {
    // Lives as long as the process: windows may outlive any scope that could own it.
    static auto* manager = new CWindowManager;
    return *manager;
}

// Register falls back to this class when a name is unknown and uses the result without a null
// test, so it has to exist before the first window does.
CWindowManager::CWindowManager() {
    RegisterClass({}, WindowClassInfo{CS_DBLCLKS, nullptr, LoadStandardCursor(IDC_ARROW)});
}

// Makes class names independent of case. A null name and an integer atom share one key. The atom
// test must come before the string is built, because an atom is a number in a pointer's place and
// cannot be read as text.
std::string CWindowManager::ClassKey(LPCSTR name) {
    std::string key = name != nullptr && !IS_INTRESOURCE(name) ? name : "";
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return key;
}

// Registering a name again replaces the earlier entry. Existing windows keep their style,
// procedure and cursor, since Register copied them.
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
    // The number is taken from the counter only if the name is new. If the counter stands at N,
    // the first name gets N, the same name in another case gets N again, and the next new name
    // gets N + 1.
    const auto [it, added] = m_registeredMessages.try_emplace(key, m_nextMessage);
    if (added) {
        ++m_nextMessage;
    }
    return it->second;
}

void CWindowManager::BroadcastToTopLevels(UINT message, WPARAM wParam, LPARAM lParam) {
    // The targets are collected first because a handler may create or destroy windows, which would
    // upset a walk over the table. A target destroyed meanwhile is skipped by Dispatch.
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

// Gives a frame and its client one shared handle and an entry in the table. Without a client the
// frame serves as both. The entry has no CWnd yet, so its messages go to the class procedure or
// the default until Attach is called.
HWND CWindowManager::Register(QWidget* frame, QWidget* client, LPCSTR className, DWORD style,
                              DWORD exStyle, UINT id) {
    if (frame == nullptr) {
        return nullptr;
    }
    if (client == nullptr) {
        client = frame;
    }
    // A frame that is already registered keeps its handle and its first class, styles and id; the
    // new arguments are ignored.
    if (const HWND existing = HandleOf(frame); existing != nullptr) {
        return existing;
    }
    auto entry = std::make_unique<WindowEntry>();
    const HWND hwnd = reinterpret_cast<HWND>(m_nextHandle);
    // Handles only grow, so a stale one is not matched by a newer window, and sorting by handle
    // gives creation order.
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

// The table owns the entry, and the pointer dies with Forget. Since a handler can destroy its
// window, look the handle up again after anything that dispatches.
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

// Ties a CWnd to a window, or unties it when wnd is null. The previous object loses its handle, so
// two objects do not both claim the window.
void CWindowManager::Attach(HWND hwnd, CWnd* wnd) {
    WindowEntry* entry = Find(hwnd);
    if (entry == nullptr) {
        return;
    }
    // The window filter must exist before it is installed below.
    EnsureRouting();
    if (entry->cwnd != nullptr && entry->cwnd != wnd) {
        entry->cwnd->m_hWnd = nullptr;
    }
    entry->cwnd = wnd;
    for (QWidget* w : {entry->frame.data(), entry->client.data()}) {
        if (wnd != nullptr) {
            // When frame and client are the same widget this runs twice, but Qt keeps one
            // installation per filter, so events are still translated once.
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

// Delivers a message synchronously: to the CWnd if attached, else to the class procedure, else to
// the default. The frame pushed here lets default handling find the Qt event behind the message,
// and nested sends stack on top of it. An unknown handle yields 0.
LRESULT CWindowManager::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                 QEvent* event, QWidget* target, const RECT* paintRect) {
    WindowEntry* entry = Find(hwnd);
    if (entry == nullptr) {
        return 0;
    }
    m_frames.push_back({hwnd, message, wParam, lParam, event, target, false, paintRect});
    // Destroy reads this count to learn whether the window's code is still running further up the
    // stack.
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
    // The handler may have destroyed the window, leaving entry dangling, so it is looked up anew.
    if (WindowEntry* after = Find(hwnd); after != nullptr) {
        --after->dispatching;
    }
    return result;
}

MessageFrame* CWindowManager::CurrentFrame() {
    return m_frames.empty() ? nullptr : &m_frames.back();
}

// Searches from the innermost message outward, so the rectangle is still found while the WM_PAINT
// handler sends other messages. It is null outside painting or when WM_PAINT was sent without a
// rectangle.
const RECT* CWindowManager::PaintRectOf(HWND hwnd) const {
    for (auto it = m_frames.rbegin(); it != m_frames.rend(); ++it) {
        if (it->hwnd == hwnd && it->message == WM_PAINT) {
            return it->paintRect;
        }
    }
    return nullptr;
}

// Lets Qt handle the event behind a message, at most once. The mark is set before sending, so a
// nested call for the same frame does nothing. Messages that did not come from a Qt event have
// nothing to pass.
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

// Only the innermost widget is exempt. Other widgets reached during its native handling, such as a
// parent receiving an ignored event, still go through the filters.
bool CWindowManager::IsBypassed(const QObject* object) const {
    return !m_bypass.empty() && m_bypass.back() == object;
}

void CWindowManager::RenderNative(QWidget* widget, QPainter& painter) {
    // Inside the widget's own paint event Qt refuses to render it again ("recursive
    // repaint") unless it is told it is not painting; the painter the paint event already
    // opened on the widget survives this, one opened after it would not.
    const bool inPaint = widget->testAttribute(Qt::WA_WState_InPaintEvent);
    widget->setAttribute(Qt::WA_WState_InPaintEvent, false);
    // Rendering sends the widget a paint event, which the window filter would otherwise turn into
    // another WM_PAINT.
    m_bypass.push_back(widget);
    // DrawChildren alone leaves out the window background, so what the painter already holds is
    // not filled over by it.
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    m_bypass.pop_back();
    widget->setAttribute(Qt::WA_WState_InPaintEvent, inPaint);
}

// Ends a window and the windows below it in stages: mark them, send WM_DESTROY, forget the
// entries, delete the widgets, then call PostNcDestroy. For a frame with children A and B,
// WM_DESTROY goes to frame, A, B, and PostNcDestroy to B, A, frame. A second call from a
// WM_DESTROY handler returns FALSE.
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
    // All are marked before the first message goes out, so a handler cannot start a second
    // destruction of a window in this list.
    for (const HWND h : order) {
        if (WindowEntry* e = Find(h); e != nullptr) {
            e->destroying = true;
        }
    }
    // Done while the entries still exist, so the window can receive WM_CAPTURECHANGED.
    if (std::find(order.begin(), order.end(), m_capture) != order.end()) {
        ReleaseCapture();
    }
    for (const HWND h : order) {
        Dispatch(h, WM_DESTROY, 0, 0);
        // After the message, so that timers started by its handler are stopped too.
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
            // The count and the CWnd must be read before Forget discards the entry.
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
    // Comes last because an override commonly deletes its own object; by now neither the table nor
    // a widget filter leads to it.
    for (CWnd* object : objects) {
        object->PostNcDestroy();
    }
    return TRUE;
}

// Removes a window from the tables without sending messages. It runs both from Destroy and from
// the frame's destroyed signal, so a second call for the same handle is expected and does nothing.
void CWindowManager::Forget(HWND hwnd) {
    const auto it = m_windows.find(hwnd);
    if (it == m_windows.end()) {
        return;
    }
    // The entry leaves the table first but stays alive here for the cleanup below.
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
    // Set before the old window is told, so its handler already sees the new owner.
    m_capture = hwnd;
    if (WindowEntry* old = Find(previous); old != nullptr) {
        if (old->client != nullptr && QWidget::mouseGrabber() == old->client) {
            old->client->releaseMouse();
        }
        Dispatch(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    // The handler of WM_CAPTURECHANGED may have moved the capture or destroyed this window, so
    // both are checked again. A null handle merely ends the old capture.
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
    // Cleared first, so a handler that releases the capture again returns at once instead of
    // recursing.
    m_capture = nullptr;
    if (WindowEntry* old = Find(previous); old != nullptr) {
        if (old->client != nullptr && QWidget::mouseGrabber() == old->client) {
            old->client->releaseMouse();
        }
        Dispatch(previous, WM_CAPTURECHANGED, 0, 0);
    }
}

// Offers a message to the target and then to its parents, stopping at the first that consumes it.
// Changes made to msg are seen by later windows and by the caller.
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

// Returns before the message is handled. The queue is created on first use and belongs to the
// application.
void CWindowManager::Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_queue == nullptr) {
        m_queue = new CMessageQueue(QCoreApplication::instance());
    }
    QCoreApplication::postEvent(m_queue, new CPostedMessage(hwnd, message, wParam, lParam));
}

// Delivers waiting posted messages now and leaves Qt's other events queued.
void CWindowManager::PumpPosted() {
    if (m_queue != nullptr) {
        QCoreApplication::sendPostedEvents(m_queue, kPostedMessage);
    }
}

bool CWindowManager::IsKeyDown(int vk) const {
    return std::find(m_keysDown.begin(), m_keysDown.end(), vk) != m_keysDown.end();
}

void CWindowManager::SetKeyDown(int vk, bool down) {
    // Removing first keeps a key in the list at most once, so one release clears it even after two
    // presses.
    std::erase(m_keysDown, vk);
    if (down) {
        m_keysDown.push_back(vk);
    }
}
