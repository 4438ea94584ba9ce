// CWinApp: the application object's part that the window layer has no place for.
#pragma once

#include "Wnd.h"

// The application object: InitInstance runs the program, m_pMainWnd is the window that gets the
// application's own commands. The object made last is the one AfxGetApp returns, until it goes.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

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
