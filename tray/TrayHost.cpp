// The desktop's tray: asked of Qt and of the StatusNotifierWatcher on the session bus.
#include "TrayHost.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QSystemTrayIcon>

namespace {

constexpr char kWatcherService[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

}  // namespace

bool CDesktopTrayHost::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayHostKind CDesktopTrayHost::kind() const {
    // The same question Qt's platform theme asks before it makes a D-Bus tray icon.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return TrayHostKind::XEmbed;
    }
    const QDBusInterface watcher(kWatcherService, kWatcherPath, kWatcherService, bus);
    return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool()
               ? TrayHostKind::StatusNotifier
               : TrayHostKind::XEmbed;
}
