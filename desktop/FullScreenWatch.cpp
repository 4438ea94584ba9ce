// CFullScreenWatch: EWMH properties read and watched over the application's xcb connection.
#include "FullScreenWatch.h"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb allocates its replies with malloc and leaves them to the caller, so they must go back
// through free, not delete.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// The 0 for only-if-exists makes the server create a name it does not know yet, so the atoms are
// valid even before a window manager has used them. Waits for the server's answer; 0 means the
// request failed.
std::uint32_t InternAtom(xcb_connection_t* c, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : 0;
}

}  // namespace

CFullScreenWatch::CFullScreenWatch() = default;

CFullScreenWatch::~CFullScreenWatch() {
    watch({});
}

// Looks for the connection once and remembers the outcome, failure included, so the application
// object must exist before the first call. On a platform other than X11 there is no connection and
// the answer stays false.
bool CFullScreenWatch::Connected() {
    if (m_bTried) {
        return m_pConnection != nullptr;
    }
    m_bTried = true;
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) {
        return false;
    }
    xcb_connection_t* c = x11->connection();
    // The screen of $DISPLAY, as Qt's own connection took it.
    char* host = nullptr;
    int display = 0;
    int screenNumber = 0;
    // A display of ":0.1" gives screen 1; a string that cannot be parsed returns 0 here and falls
    // back to the first screen.
    if (xcb_parse_display(nullptr, &host, &display, &screenNumber) == 0) {
        screenNumber = 0;
    }
    std::free(host);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Stopping at rem 1 keeps the iterator on the last screen: asked for screen 3 of two, it ends
    // on screen 1 instead of running past the list.
    for (int i = 0; i < screenNumber && it.rem > 1; ++i) {
        xcb_screen_next(&it);
    }
    if (it.rem == 0) {
        return false;
    }
    m_root = it.data->root;
    m_atomActive = InternAtom(c, "_NET_ACTIVE_WINDOW");
    m_atomState = InternAtom(c, "_NET_WM_STATE");
    m_atomFullScreen = InternAtom(c, "_NET_WM_STATE_FULLSCREEN");
    // The connection is stored only when all three atoms are known, so a non-null m_pConnection
    // also vouches for the root and the atoms.
    if (m_atomActive != 0 && m_atomState != 0 && m_atomFullScreen != 0) {
        m_pConnection = c;
    }
    return m_pConnection != nullptr;
}

// Asks for one 32-bit item of type WINDOW. A property that is unset or of another type comes back
// without a value and gives 0, the same as no active window.
std::uint32_t CFullScreenWatch::ActiveWindow() {
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_pConnection, 0, m_root, m_atomActive, XCB_ATOM_WINDOW, 0, 1);
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_pConnection, cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// Reads the state afresh from the server on each call, so it is right whether or not Listen has
// been turned on.
bool CFullScreenWatch::isQuiet() {
    if (!Connected()) {
        return false;
    }
    const std::uint32_t window = ActiveWindow();
    if (window == 0) {
        return false;
    }
    // A window gone meanwhile answers with an error, which is read here and so never reaches
    // Qt's handler: not full screen.
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(m_pConnection, 0, window, m_atomState, XCB_ATOM_ATOM, 0, 64);
    xcb_generic_error_t* error = nullptr;
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(m_pConnection, cookie, &error));
    std::free(error);
    if (!reply || reply->format != 32) {
        return false;
    }
    const auto* atoms = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: three states are 12 bytes, so 3 atoms. The request above caps the
    // list at 64.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == m_atomFullScreen) {
            return true;
        }
    }
    return false;
}

void CFullScreenWatch::Listen(bool bListen) {
    // With the application gone, so is its connection.
    if (!Connected() || QCoreApplication::instance() == nullptr) {
        return;
    }
    if (bListen) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        // Selected before the active window is read: a switch in between then still sends an
        // event, where the other order could miss it.
        SelectProperties(m_root, true);
        Follow(ActiveWindow());
    } else {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        Follow(0);
        SelectProperties(m_root, false);
    }
    // Requests wait in xcb's output buffer, and nothing after this asks for a reply that would
    // push them out.
    xcb_flush(m_pConnection);
}

// Setting the event mask replaces it whole, and the connection is shared with Qt, so the mask
// found is kept, extended by property changes, and written back on deselecting. A window with only
// key presses selected gets key presses plus property changes, then key presses alone again.
void CFullScreenWatch::SelectProperties(std::uint32_t window, bool bSelect) {
    // The mask is this client's own on that window; Qt may have selected other events on it.
    std::uint32_t& kept = window == m_root ? m_rootMask : m_watchedMask;
    if (bSelect) {
        const xcb_get_window_attributes_cookie_t cookie =
            xcb_get_window_attributes(m_pConnection, window);
        xcb_generic_error_t* error = nullptr;
        const XcbReply<xcb_get_window_attributes_reply_t> reply(
            xcb_get_window_attributes_reply(m_pConnection, cookie, &error));
        std::free(error);
        if (!reply) {
            return;
        }
        kept = reply->your_event_mask;
    }
    const std::uint32_t mask = bSelect ? kept | XCB_EVENT_MASK_PROPERTY_CHANGE : kept;
    // Checked, and the answer dropped: a window that has gone meanwhile is no error of ours.
    const xcb_void_cookie_t cookie =
        xcb_change_window_attributes_checked(m_pConnection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_discard_reply(m_pConnection, cookie.sequence);
}

// Moves the selection from the old window to the new one; 0 follows none. The early return
// matters: selecting the same window twice would save a mask that already holds property changes,
// and they would never be taken off. The old window is released first because there is one saved
// mask for both. The root is left out, as Listen handles its selection.
void CFullScreenWatch::Follow(std::uint32_t window) {
    if (window == m_watched) {
        return;
    }
    if (m_watched != 0 && m_watched != m_root) {
        SelectProperties(m_watched, false);
    }
    m_watched = window;
    if (m_watched != 0 && m_watched != m_root) {
        SelectProperties(m_watched, true);
    }
}

bool CFullScreenWatch::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t" || !IsWatched()) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks an event sent by another client, so it is masked off before
    // comparing.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
        return false;
    }
    const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
    if (change->window == m_root && change->atom == m_atomActive) {
        // Another window became active: its state is the one to watch from now on, and it may
        // differ from the last one's, so the change is told as well.
        Follow(ActiveWindow());
        xcb_flush(m_pConnection);
        Tell();
    } else if (change->window == m_watched && change->atom == m_atomState) {
        Tell();
    }
    return false;  // Qt reads the root's properties too
}
