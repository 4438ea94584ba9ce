// CTavolixApp: the application object: one running copy, the main window for its whole life.
#pragma once

#include <list>
#include <memory>
#include <string>

class CSingleInstanceLock;
class QDBusConnection;
class CTavolixDlg;
class QEventLoop;
class QObject;
class QSocketNotifier;
namespace channel {
class CListener;
}
struct CUiContext;

// Holds the instance lock for its own life, builds the desktop the windows are given, runs the
// main window until Quit and then lets it go (which saves the position).
class CTavolixApp {
public:
    // Both folders empty in the program: the lock in its usual place, packages beside the
    // program. Tests pass folders of their own, and may pass the desktop the windows get
    // (otherwise the real one: precise timers, message boxes, the screens, the settings file).
    explicit CTavolixApp(std::string strLockFolder = {}, std::string strProgramFolder = {},
                         const CUiContext* pContext = nullptr);
    ~CTavolixApp();
    CTavolixApp(const CTavolixApp&) = delete;
    CTavolixApp& operator=(const CTavolixApp&) = delete;

    // Before the QApplication: under Wayland with XWayland at hand, and no platform chosen by
    // the user, run on X11, where the tray and the popup's placement work.
    static void SelectDisplayPlatform();

    // The program's names and window icon, once the QApplication exists.
    void InitApplication();

    // A second copy hands its request to the running one (which brings its window back) and
    // ends at once, before any window; with no lock to be had at all it says so and ends
    // (exit status 1); otherwise runs the main window until Quit. Always false: the program
    // ends when it returns.
    bool InitInstance();

    // The end signals' path: ends the main window's loop as Quit does, with any message box or
    // menu open; from now on a box that comes up (one shown as the window goes) is closed at
    // once, since nobody is there to answer it. Also before the main window runs.
    void ExitInstance();

    // What main returns: 0, or 1 when the program ended for want of a lock.
    int GetExitCode() const { return m_nExitCode; }

    // A second copy's request: one line, a command word (arguments may follow it, separated
    // by spaces); the running copy answers with one line, "ok" or what was wrong.
    static constexpr const char* kRequestShow = "show";
    // A later start with --start: the running copy starts showing entries unless it already
    // does (its window stays where it is then).
    static constexpr const char* kRequestStart = "start";
    static constexpr const char* kSocketName = "Tavolix_Event.socket";

    // How long a second copy tries to reach the running one, which may still be starting.
    int m_nRequestTimeout = 5000;
    // --start: the schedule starts at launch, the window hidden in the tray.
    bool m_bStartAtLaunch = false;
    // The bus the running copy's control interface goes on. Null: the session bus when the
    // application makes the real desktop; none when a test passes a desktop of its own.
    const QDBusConnection* m_pControlBus = nullptr;
    CTavolixDlg* m_pMainWnd = nullptr;

private:
    class CEndFilter;
    struct CRequest;

    // The running copy: listens beside the lock, in the same private folder.
    void Listen(const std::string& strFolder);
    void OnRequestConnection();
    void OnRequestReadable(std::list<CRequest>::iterator request);
    void StopListening();
    // A second copy: sends `command` to the running one; false if it did not answer.
    bool SendRequest(const std::string& strFolder, const char* command) const;
    // Closes menus and modal boxes, whose own loops hold the main loop's end back.
    static void EndNestedLoops();

    std::string m_strLockFolder;
    std::string m_strProgramFolder;
    const CUiContext* m_pContext;
    std::unique_ptr<CSingleInstanceLock> m_pInstanceLock;
    std::unique_ptr<QObject> m_pEndFilter;
    std::unique_ptr<channel::CListener> m_pListener;
    std::unique_ptr<QSocketNotifier> m_pListenNotifier;
    std::list<CRequest> m_requests;  // connected, the request line not yet whole
    QEventLoop* m_pLoop = nullptr;
    bool m_bExitRequested = false;
    int m_nExitCode = 0;
};
