// CTavolixApp: the application object: one running copy, the main window for its whole life.
#pragma once

#include <memory>
#include <string>

class CSingleInstanceLock;
class CTavolixDlg;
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

    // A second copy ends at once, before any window; otherwise runs the main window until
    // Quit. Always false: the program ends when it returns.
    bool InitInstance();

    // Quit's one path, also for the end signals: ends the main window's loop. Nothing while no
    // main window runs.
    void ExitInstance();

    CTavolixDlg* m_pMainWnd = nullptr;

private:
    struct CDesktop;

    std::string m_strLockFolder;
    std::string m_strProgramFolder;
    const CUiContext* m_pContext;
    std::unique_ptr<CSingleInstanceLock> m_pInstanceLock;
};
