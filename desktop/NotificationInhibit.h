// CNotificationInhibit: quiet while the desktop's notification server holds notifications back.
#pragma once

#include <QStringList>
#include <QVariantMap>

#include "QuietSource.h"

class QDBusServiceWatcher;

// The `Inhibited` property of org.freedesktop.Notifications on the session bus, where the
// server offers it (a "do not disturb" switch). Asked without starting a server that is not
// running; watched through PropertiesChanged and the server's leaving the bus, and only while
// watched. No session bus, no server or no such property: never quiet.
class CNotificationInhibit : public CQuietSource {
    Q_OBJECT

public:
    CNotificationInhibit();
    ~CNotificationInhibit() override;

    bool isQuiet() override;

protected:
    void Listen(bool bListen) override;

private slots:
    void OnPropertiesChanged(const QString& strInterface, const QVariantMap& changed,
                             const QStringList& invalidated);

private:
    QDBusServiceWatcher* m_pServiceWatcher = nullptr;  // a child, while watched
};
