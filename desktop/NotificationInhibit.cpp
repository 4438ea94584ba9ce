// CNotificationInhibit: the notification server's Inhibited property over Qt D-Bus.
#include "NotificationInhibit.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {

// Asks the notification server for its state with a fresh blocking Get on each isQuiet call and
// stores no answer, so the question works with or without a watch. Listen sets up two triggers, a
// property change and a change of the service's owner. Both end in Tell, which carries no value
// and only prompts the watcher to ask again.
constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kInhibited[] = "Inhibited";
// The question blocks the window thread: a server that hangs costs this much, once an entry.
constexpr int kReplyTimeoutMs = 250;

}  // namespace

CNotificationInhibit::CNotificationInhibit() = default;

CNotificationInhibit::~CNotificationInhibit() {
    // Ends a running watch while Listen still resolves to this class; in the base destructor the
    // override would be gone.
    watch({});
}

bool CNotificationInhibit::isQuiet() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kProperties), QStringLiteral("Get"));
    get << QString::fromLatin1(kService) << QString::fromLatin1(kInhibited);
    // Asking must not start a notification server on a desktop that runs none.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, kReplyTimeoutMs);
    // A missing server, a missing property and a timeout all arrive as an error message, and count
    // as not quiet.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return false;
    }
    // Get wraps the value in a D-Bus variant, hence two unwrapping steps; a reply of another type
    // gives an invalid QVariant, which toBool turns into false.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

void CNotificationInhibit::Listen(bool bListen) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    const QString service = QString::fromLatin1(kService);
    if (bListen) {
        bus.connect(service, QString::fromLatin1(kPath), QString::fromLatin1(kProperties),
                    QStringLiteral("PropertiesChanged"), this,
                    SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
        // A server that ends, or one that replaces it, holds nothing back any more.
        m_pServiceWatcher =
            new QDBusServiceWatcher(service, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(m_pServiceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &CNotificationInhibit::Tell);
    } else {
        bus.disconnect(service, QString::fromLatin1(kPath), QString::fromLatin1(kProperties),
                       QStringLiteral("PropertiesChanged"), this,
                       SLOT(OnPropertiesChanged(QString, QVariantMap, QStringList)));
        // Drops the signal connection with the object; the null pointer leaves the next watch to
        // make a new one.
        delete m_pServiceWatcher;
        m_pServiceWatcher = nullptr;
    }
}

void CNotificationInhibit::OnPropertiesChanged(const QString& strInterface,
                                               const QVariantMap& changed,
                                               const QStringList& invalidated) {
    const QString inhibited = QString::fromLatin1(kInhibited);
    // The signal names the interface it speaks for, and a server may list a property as
    // invalidated without sending its value, so both lists count.
    if (strInterface == QLatin1String(kService) &&
        (changed.contains(inhibited) || invalidated.contains(inhibited))) {
        Tell();
    }
}
