// CControlService: the running copy's interface on the session D-Bus, which the command line,
// desktop shortcuts and scripts call.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

class CTavolixDlg;
class IClock;

// The names on the bus, under the program's domain.
inline constexpr char kControlService[] = "org.example.tavolix.Tavolix";
inline constexpr char kControlPath[] = "/org/example/tavolix/Tavolix";
inline constexpr char kControlInterface[] = "org.example.tavolix.Tavolix";
// Next before the schedule has started.
inline constexpr char kControlErrorStopped[] = "org.example.tavolix.Tavolix.Error.Stopped";

// The keys of Status() (a{sv}): the package's file name and path (empty without one), the
// position of its first entry not yet seen (from 0), the interval in seconds, the schedule's
// state, and when a pause ends (ISO 8601 with the offset; empty when not paused).
namespace status_key {
inline constexpr char kPackage[] = "package";
inline constexpr char kPath[] = "path";
inline constexpr char kPosition[] = "position";
inline constexpr char kInterval[] = "interval";
inline constexpr char kState[] = "state";
inline constexpr char kPausedUntil[] = "pausedUntil";
}  // namespace status_key

// Acts on the main window it is given, which outlives it. Each method runs on the GUI thread,
// between the window's own events.
class CControlService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.example.tavolix.Tavolix")  // kControlInterface

public:
    // `clock` says when a pause ends, as the tray menu's pause items do.
    CControlService(CTavolixDlg& dlg, const IClock& clock);
    ~CControlService() override;
    CControlService(const CControlService&) = delete;
    CControlService& operator=(const CControlService&) = delete;

    // Puts the object and then the name on `bus`. False, with the reason in `strWhy`, when
    // there is no bus or another process has the name; nothing stays registered then.
    bool Register(const QDBusConnection& bus, QString& strWhy);

public slots:
    // The window back on screen, as a later start brings it.
    Q_SCRIPTABLE void Show();
    // The next entry now (CIntervalPage::ShowNextNow); returns the state after it, so that a
    // caller learns when a pause holds it back. An error before Start.
    Q_SCRIPTABLE QString Next();
    // No entry for `minutes` (1 to a week); returns when the pause ends, as in Status.
    Q_SCRIPTABLE QString Pause(uint minutes);
    Q_SCRIPTABLE void Resume();
    // Ends the program as the tray menu's Quit does, once the answer has gone.
    Q_SCRIPTABLE void Quit();
    Q_SCRIPTABLE QVariantMap Status();

private:
    CTavolixDlg& m_dlg;
    const IClock& m_clock;
    QDBusConnection m_bus;
    bool m_bRegistered = false;
};
