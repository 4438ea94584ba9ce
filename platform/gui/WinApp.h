// CWinApp: the application object, and the program's entry into the window layer.
#pragma once

#include "Wnd.h"

// The framework's standard exit command ("Quit").
inline constexpr unsigned ID_APP_EXIT = 57665;

// The application object: InitApplication sets the process up once the window system is
// there, InitInstance runs the program, m_pMainWnd is the window that gets the application's
// own commands. The object made last is the one AfxGetApp returns, until it goes.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Called once after the window system is up, before InitInstance.
    virtual void InitApplication();
    // Called once at start-up; FALSE ends the program when it returns.
    virtual BOOL InitInstance();
    // A command no window handled: ID_APP_EXIT closes the main window. TRUE if handled.
    virtual BOOL OnCmdMsg(UINT nID, int nCode);
    // Sends WM_CLOSE to the main window, whose close handling ends the program.
    void OnAppExit();

    CWnd* m_pMainWnd = nullptr;

private:
    CWinApp* m_pPrevious = nullptr;
};

// The application object, or null when none exists (tests of single windows).
CWinApp* AfxGetApp();

// On a Wayland session run through XWayland (when it is there and the user has not chosen a
// platform): a Wayland client may not place its own windows, and the popup must stand at the
// taskbar. Call before the window system starts.
void AfxSelectDisplayPlatform();

// The process's name, desktop entry and window icon; the real timers and message boxes.
void AfxSetApplicationIdentity(const char* pszName, const char* pszDesktopFile, UINT nIconId);

// Once the messages already queued are handled, hands the heap memory freed by then back to
// the system (malloc_trim): for a program that has just hidden its windows to wait.
void AfxTrimFreedMemory();

// The program: starts the window system (a CMessageLoop: the program ends with its modal loop,
// not with its last window), then runs the application object's InitApplication
// and InitInstance. Returns the process's exit code.
int AfxWinMain(int argc, char** argv);
