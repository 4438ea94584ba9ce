// CControlService: the bus methods, each a command of the main window or its schedule.
#include "ControlService.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDateTime>
#include <QMetaObject>

#include "Clock.h"
#include "CommandLine.h"
#include "IntervalPage.h"
#include "TavolixDlg.h"

namespace {

// ISO 8601 with the offset from UTC, so that a script reads the moment without our zone.
QString IsoTime(const QDateTime& time) {
    return time.isValid() ? time.toOffsetFromUtc(time.offsetFromUtc()).toString(Qt::ISODate)
                          : QString();
}

QString FileName(const std::string& path) {
    const QString full = QString::fromStdString(path);
    return full.mid(full.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

CControlService::CControlService(CTavolixDlg& dlg, const IClock& clock)
    : m_dlg(dlg), m_clock(clock), m_bus(QString()) {}

CControlService::~CControlService() {
    if (m_bRegistered) {
        m_bus.unregisterService(QString::fromLatin1(kControlService));
        m_bus.unregisterObject(QString::fromLatin1(kControlPath));
    }
}

bool CControlService::Register(const QDBusConnection& bus, QString& strWhy) {
    if (!bus.isConnected()) {
        strWhy =
            bus.lastError().isValid() ? bus.lastError().message() : QStringLiteral("not connected");
        return false;
    }
    m_bus = bus;
    const QString path = QString::fromLatin1(kControlPath);
    if (!m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots)) {
        strWhy = QStringLiteral("the object %1 is taken").arg(path);
        return false;
    }
    // The instance lock says which copy runs; the name only makes it reachable, so it is
    // neither queued for nor taken over.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        m_bus.interface()->registerService(QString::fromLatin1(kControlService),
                                           QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        strWhy = reply.isValid() ? QStringLiteral("another process has the name %1")
                                       .arg(QString::fromLatin1(kControlService))
                                 : reply.error().message();
        m_bus.unregisterObject(path);
        return false;
    }
    m_bRegistered = true;
    return true;
}

void CControlService::Show() {
    m_dlg.OnShowRequested();
}

QString CControlService::Next() {
    if (!m_dlg.m_pIntervalPage->ShowNextNow()) {
        sendErrorReply(QString::fromLatin1(kControlErrorStopped),
                       tr("Tavolix is not showing entries: press Start, or start it with "
                          "--start"));
        return {};
    }
    return m_dlg.m_pIntervalPage->ScheduleState();
}

QString CControlService::Pause(uint minutes) {
    if (minutes < 1 || minutes > static_cast<uint>(kMaxPauseMinutes)) {
        sendErrorReply(QDBusError::InvalidArgs,
                       tr("A pause is 1 to %1 minutes, not %2").arg(kMaxPauseMinutes).arg(minutes));
        return {};
    }
    CIntervalPage& page = *m_dlg.m_pIntervalPage;
    page.Pause(m_clock.currentDateTime().addSecs(qint64{minutes} * 60));
    return IsoTime(page.PausedUntil());
}

void CControlService::Resume() {
    m_dlg.m_pIntervalPage->Resume();
}

void CControlService::Quit() {
    // After this method's answer: the window goes, and with it this object.
    QMetaObject::invokeMethod(&m_dlg, &CTavolixDlg::OnAppExit, Qt::QueuedConnection);
}

QVariantMap CControlService::Status() {
    const CIntervalPage& page = *m_dlg.m_pIntervalPage;
    const std::string path = page.m_bNoPackages ? std::string() : page.GetPackagePath();
    return {
        {QString::fromLatin1(status_key::kPackage), FileName(path)},
        {QString::fromLatin1(status_key::kPath), QString::fromStdString(path)},
        {QString::fromLatin1(status_key::kPosition), page.m_nPosition},
        {QString::fromLatin1(status_key::kInterval), page.m_nInterval},
        {QString::fromLatin1(status_key::kState), page.ScheduleState()},
        {QString::fromLatin1(status_key::kPausedUntil), IsoTime(page.PausedUntil())},
    };
}
