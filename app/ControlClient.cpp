// RunControlCommand: the command as a bus call, its answer as text.
#include "ControlClient.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include "CommandLine.h"
#include "ControlService.h"

namespace {

using Action = CCommandLine::Action;

const char* MethodOf(Action action) {
    switch (action) {
        case Action::Show:
            return "Show";
        case Action::Next:
            return "Next";
        case Action::Pause:
            return "Pause";
        case Action::Resume:
            return "Resume";
        case Action::Quit:
            return "Quit";
        default:
            return "Status";
    }
}

std::string Text(const QVariant& value) {
    return value.toString().toStdString();
}

// "16:40", with the date too when the pause ends on another day.
std::string PauseEnd(const QString& iso) {
    const QDateTime until = QDateTime::fromString(iso, Qt::ISODate).toLocalTime();
    if (!until.isValid()) {
        return iso.toStdString();
    }
    const QString format = until.date() == QDate::currentDate()
                               ? QStringLiteral("HH:mm")
                               : QStringLiteral("yyyy-MM-dd HH:mm");
    return until.toString(format).toStdString();
}

}  // namespace

std::string FormatStatus(const QVariantMap& status, bool bJson) {
    const QString pausedUntil =
        status.value(QString::fromLatin1(status_key::kPausedUntil)).toString();
    if (bJson) {
        QJsonObject object = QJsonObject::fromVariantMap(status);
        if (pausedUntil.isEmpty()) {
            object.insert(QString::fromLatin1(status_key::kPausedUntil), QJsonValue::Null);
        }
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + "\n";
    }
    const auto value = [&](const char* key) {
        return Text(status.value(QString::fromLatin1(key)));
    };
    const std::string package = value(status_key::kPackage);
    std::string text = "Package: " + (package.empty() ? std::string("(none)") : package) + "\n";
    if (!package.empty()) {
        text += "Path: " + value(status_key::kPath) + "\n";
    }
    text += "Position: " + value(status_key::kPosition) + "\n";
    text += "Interval: " + value(status_key::kInterval) + " s\n";
    text += "State: " + value(status_key::kState) + "\n";
    if (!pausedUntil.isEmpty()) {
        text += "Paused until: " + PauseEnd(pausedUntil) + "\n";
    }
    return text;
}

CControlOutcome RunControlCommand(const CCommandLine& line, const QDBusConnection& bus,
                                  int nTimeoutMs) {
    CControlOutcome outcome;
    const auto fail = [&outcome](const std::string& text) {
        outcome.nExitCode = 1;
        outcome.strErr = text + "\n";
        return outcome;
    };
    if (!bus.isConnected()) {
        return fail("tavolix: no session D-Bus to reach Tavolix over (" +
                    bus.lastError().message().toStdString() + ")");
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kControlService), QString::fromLatin1(kControlPath),
        QString::fromLatin1(kControlInterface), QString::fromLatin1(MethodOf(line.m_action)));
    if (line.m_action == Action::Pause) {
        call << static_cast<uint>(line.m_nPauseMinutes);
    }
    const QDBusMessage reply = QDBusConnection(bus).call(call, QDBus::Block, nTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        // No process has the name (the bus daemon says ServiceUnknown for a name nobody owns).
        if (error.type() == QDBusError::ServiceUnknown) {
            return fail("Tavolix is not running");
        }
        return fail("tavolix: " + error.message().toStdString());
    }
    const QVariant answer = reply.arguments().value(0);
    switch (line.m_action) {
        case Action::Status:
            outcome.strOut = FormatStatus(qdbus_cast<QVariantMap>(answer), line.m_bJson);
            break;
        case Action::Pause:
            outcome.strOut = "Paused until " + PauseEnd(answer.toString()) + "\n";
            break;
        case Action::Next:
            // Held back: say why nothing comes yet.
            if (answer.toString() == QLatin1String("paused")) {
                outcome.strOut = "Paused: the entry comes when the pause ends\n";
            } else if (answer.toString() == QLatin1String("held")) {
                outcome.strOut =
                    "Held: the entry comes once no window is full screen and notifications "
                    "are no longer held back\n";
            }
            break;
        default:
            break;
    }
    return outcome;
}
