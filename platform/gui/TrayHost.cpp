// The notification area: the table of icons, activations turned into messages, Qt's tray host.
#include "TrayHost.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QIcon>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "Icon.h"
#include "WindowManager.h"
#include "Wnd.h"

#ifdef TAVOLIX_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

using Key = std::pair<HWND, UINT>;

// What Shell_NotifyIcon remembers of one icon. Queued deliveries and later modifies read it back,
// so it has to exist whichever host does the showing.
struct TrayIcon {
    // Kept apart from callbackMessage because 0 is itself a message number (WM_NULL). It is set by
    // the first add or modify carrying NIF_MESSAGE and stays set until the entry is erased.
    bool notifies = false;
    UINT callbackMessage = 0;
    // The caller's handle, not a copy, so it may be stale after the call that brought it. The Qt
    // host reads it only under NIF_ICON, when the caller has just supplied it.
    HICON icon = nullptr;
    std::string tooltip;
};

// The map is allocated once and never destroyed, so calls made while static objects are being torn
// down still find it.
std::map<Key, TrayIcon>& Icons() {
    static auto* icons = new std::map<Key, TrayIcon>;
    return *icons;
}

#ifdef TAVOLIX_HAVE_XCB
// X11: a tray manager that takes the _NET_SYSTEM_TRAY_S<n> selection announces itself with a
// MANAGER client message on the root window, which Qt already listens for. Qt re-docks its own
// icons; the broadcast is for icons whose add failed while there was no tray.
class CTrayManagerWatch : public QAbstractNativeEventFilter {
public:
    explicit CTrayManagerWatch(xcb_connection_t* connection) {
        m_manager = Intern(connection, "MANAGER");
        // Each X screen has its own tray selection: with two screens the list holds the atoms of
        // _NET_SYSTEM_TRAY_S0 and _NET_SYSTEM_TRAY_S1.
        const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
        for (int n = 0; n < screens; ++n) {
            const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(n);
            m_selections.push_back(Intern(connection, name.c_str()));
        }
    }

    // Watches only. Every path returns false, so Qt still handles each event itself, including the
    // one that announces the tray.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The top bit marks an event made by SendEvent, as manager announcements are. A client
        // message is 33, or 0xA1 when sent, and 0xA1 & 0x7F is 33 again.
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) {
            return false;
        }
        const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
        // data32 may be read only when the format is 32. Its element 1 is the selection that was
        // taken, element 0 being a timestamp. The test against XCB_ATOM_NONE keeps a failed lookup
        // of MANAGER from matching anything.
        if (m_manager == XCB_ATOM_NONE || client->type != m_manager || client->format != 32 ||
            std::find(m_selections.begin(), m_selections.end(), client->data.data32[1]) ==
                m_selections.end()) {
            return false;
        }
        // After Qt has seen the new tray, so an add made in answer succeeds.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { AfxBroadcastTaskbarCreated(); },
            Qt::QueuedConnection);
        return false;
    }

private:
    // Waits for the server's answer. The 0 passed for only_if_exists creates a name nobody has
    // used yet, so the atom is already right for a tray manager that starts later. A failed
    // request gives XCB_ATOM_NONE.
    static xcb_atom_t Intern(xcb_connection_t* connection, const char* name) {
        const auto cookie =
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        xcb_atom_t atom = XCB_ATOM_NONE;
        if (reply != nullptr) {
            atom = reply->atom;
        }
        // xcb leaves the reply to the caller to free, and free accepts the null of a failed
        // request.
        std::free(reply);
        return atom;
    }

    xcb_atom_t m_manager = XCB_ATOM_NONE;
    std::vector<xcb_atom_t> m_selections;
};
#endif

// Installs the filter on the first call that finds a GUI application. Without XCB support the body
// is empty.
void WatchForTrayManager() {
#ifdef TAVOLIX_HAVE_XCB
    static bool installed = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (installed || app == nullptr) {
        return;
    }
    // Set before the platform check, so that check runs only once, whether or not it leads to a
    // filter.
    installed = true;
    // The offscreen platform also answers as X11, without a connection.
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && x11 != nullptr &&
        x11->connection() != nullptr) {
        // Lives as long as the application that holds it.
        auto* watch = new CTrayManagerWatch(x11->connection());
        app->installNativeEventFilter(watch);
        QObject::connect(app, &QObject::destroyed, [watch] { delete watch; });
    }
#endif
}

// The desktop's notification area through QSystemTrayIcon (StatusNotifierItem or XEmbed).
class CQtTrayHost : public ITrayHost {
public:
    bool Add(HWND hWnd, UINT uID, HICON icon, const std::string& tooltip,
             Activated activated) override {
        // QSystemTrayIcon belongs to Qt Widgets and needs a QApplication; a plain core or GUI
        // application counts as having no notification area.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            return false;
        }
        // Must come before the availability check: an add that fails for want of a tray is the
        // very case that needs the later broadcast.
        WatchForTrayManager();
        if (!QSystemTrayIcon::isSystemTrayAvailable()) {
            return false;
        }
        // Owned by the application, so none outlives it; Remove deletes it sooner.
        auto* tray = new QSystemTrayIcon(QCoreApplication::instance());
        // With the tray icon as context object, deleting the icon also drops this connection and
        // the callback it holds.
        QObject::connect(tray, &QSystemTrayIcon::activated, tray,
                         [activated](QSystemTrayIcon::ActivationReason reason) {
                             switch (reason) {
                                 case QSystemTrayIcon::Trigger:
                                     activated(TrayActivation::Click);
                                     break;
                                 case QSystemTrayIcon::DoubleClick:
                                     activated(TrayActivation::DoubleClick);
                                     break;
                                 case QSystemTrayIcon::Context:
                                     activated(TrayActivation::ContextMenu);
                                     break;
                                 case QSystemTrayIcon::MiddleClick:
                                     activated(TrayActivation::MiddleClick);
                                     break;
                                 // An activation without a known reason has no mouse message to
                                 // stand for it, so it is dropped.
                                 case QSystemTrayIcon::Unknown:
                                     break;
                             }
                         });
        // Stored before Modify is called, because Modify finds the icon through this map.
        m_icons[{hWnd, uID}] = tray;
        Modify(hWnd, uID, NIF_ICON | NIF_TIP, icon, tooltip);
        return true;
    }

    void Modify(HWND hWnd, UINT uID, UINT uFlags, HICON icon, const std::string& tooltip) override {
        auto it = m_icons.find({hWnd, uID});
        // The pointer turns null by itself when the application has already deleted the icon; the
        // entry then remains but there is nothing to change.
        if (it == m_icons.end() || it->second == nullptr) {
            return;
        }
        QSystemTrayIcon* tray = it->second;
        if ((uFlags & NIF_TIP) != 0) {
            tray->setToolTip(
                QString::fromUtf8(tooltip.data(), static_cast<qsizetype>(tooltip.size())));
        }
        if ((uFlags & NIF_ICON) != 0) {
            // A copy: the caller may destroy its handle once the call returns.
            const QIcon qicon = IconToQIcon(icon);
            tray->setIcon(qicon);
            // Qt refuses to show an icon without a picture; it appears once one is set.
            tray->setVisible(!qicon.isNull());
        }
    }

    void Remove(HWND hWnd, UINT uID) override {
        auto it = m_icons.find({hWnd, uID});
        if (it == m_icons.end()) {
            return;
        }
        // Deleting a null pointer does nothing, so an icon that went with the application only
        // loses its entry here.
        delete it->second.data();
        m_icons.erase(it);
    }

private:
    std::map<Key, QPointer<QSystemTrayIcon>> m_icons;
};

// Borrowed, not owned: whoever sets a host keeps it alive until another one replaces it. Null
// selects the Qt host.
ITrayHost* g_host = nullptr;

ITrayHost& Host() {
    static CQtTrayHost qtHost;
    return g_host != nullptr ? *g_host : qtHost;
}

UINT MouseMessageOf(TrayActivation activation) {
    switch (activation) {
        case TrayActivation::Click:
            return WM_LBUTTONUP;
        case TrayActivation::DoubleClick:
            return WM_LBUTTONDBLCLK;
        case TrayActivation::ContextMenu:
            return WM_RBUTTONUP;
        case TrayActivation::MiddleClick:
            return WM_MBUTTONUP;
    }
    // Reached only by a value outside the enumeration, since the switch covers each named one.
    return 0;
}

// The icon's data as of delivery: it may have been modified or deleted since the activation.
void Deliver(const Key& key, TrayActivation activation) {
    auto it = Icons().find(key);
    // An icon added without NIF_MESSAGE is shown but silent until a modify supplies a callback
    // message.
    if (it == Icons().end() || !it->second.notifies) {
        return;
    }
    ::SendMessage(key.first, it->second.callbackMessage, key.second,
                  static_cast<LPARAM>(MouseMessageOf(activation)));
}

// Captures the key rather than the entry, since the entry may be gone when the loop runs this.
// Queuing also lets the window's handler delete the icon without destroying the QSystemTrayIcon in
// the middle of its own signal.
void QueueDelivery(const Key& key, TrayActivation activation) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        app, [key, activation] { Deliver(key, activation); }, Qt::QueuedConnection);
}

// Takes only the flagged fields. A modify with just NIF_TIP replaces the tooltip and leaves the
// callback and icon as they were; in an add, unflagged fields keep the defaults of TrayIcon.
void Apply(TrayIcon& icon, const NOTIFYICONDATA& data) {
    if ((data.uFlags & NIF_MESSAGE) != 0) {
        icon.notifies = true;
        icon.callbackMessage = data.uCallbackMessage;
    }
    if ((data.uFlags & NIF_ICON) != 0) {
        icon.icon = data.hIcon;
    }
    if ((data.uFlags & NIF_TIP) != 0) {
        // A tip without its zero ends at the buffer's end, not somewhere after it.
        icon.tooltip.assign(data.szTip, strnlen(data.szTip, sizeof data.szTip));
    }
}

}  // namespace

BOOL Shell_NotifyIcon(DWORD dwMessage, NOTIFYICONDATA* lpData) {
    if (lpData == nullptr) {
        return FALSE;
    }
    const Key key{lpData->hWnd, lpData->uID};
    auto it = Icons().find(key);
    switch (dwMessage) {
        case NIM_ADD: {
            if (it != Icons().end()) {
                return FALSE;
            }
            TrayIcon icon;
            Apply(icon, *lpData);
            // The pair is recorded only after the host accepts it. Otherwise a refused add would
            // make the retry after TaskbarCreated fail as a duplicate.
            if (!Host().Add(key.first, key.second, icon.icon, icon.tooltip,
                            [key](TrayActivation activation) { QueueDelivery(key, activation); })) {
                return FALSE;
            }
            Icons().emplace(key, std::move(icon));
            return TRUE;
        }
        case NIM_MODIFY: {
            if (it == Icons().end()) {
                return FALSE;
            }
            Apply(it->second, *lpData);
            // NIF_MESSAGE is masked out because the callback lives only in the table; a host has
            // no use for it.
            Host().Modify(key.first, key.second, lpData->uFlags & (NIF_ICON | NIF_TIP),
                          it->second.icon, it->second.tooltip);
            return TRUE;
        }
        case NIM_DELETE: {
            if (it == Icons().end()) {
                return FALSE;
            }
            // With the entry gone, an activation still waiting in the queue finds nothing in
            // Deliver and is discarded.
            Icons().erase(it);
            Host().Remove(key.first, key.second);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

ITrayHost* SetTrayHost(ITrayHost* host) {
    ITrayHost* previous = g_host;
    g_host = host;
    Icons().clear();
    return previous;
}

void AfxBroadcastTaskbarCreated() {
    static const UINT taskbarCreated = RegisterWindowMessage("TaskbarCreated");
    CWindowManager::Instance().BroadcastToTopLevels(taskbarCreated, 0, 0);
}
