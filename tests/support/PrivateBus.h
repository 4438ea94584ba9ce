// A D-Bus session bus of the test's own: a dbus-daemon started for it and ended with it.
#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

class CPrivateBus {
public:
    CPrivateBus() {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted(10000)) {
            // The address is its first line, once it listens.
            while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
            }
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~CPrivateBus() {
        for (const QString& name : m_names) {
            QDBusConnection::disconnectFromBus(name);
        }
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    // A connection of its own to the bus (each a separate client, with its own unique name).
    QDBusConnection Connect(const QString& name) {
        m_names.append(name);
        return QDBusConnection::connectToBus(address, name);
    }

    QString address;  // empty when the daemon did not start

private:
    QProcess m_daemon;
    QStringList m_names;
};
