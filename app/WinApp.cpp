// CWinApp: the current application object and its standard exit command.
#include "WinApp.h"

#include "Resource.h"

namespace {

// Each application object remembers the one that was current before it and, if still current
// itself when destroyed, puts that one back; the exit command becomes a WM_CLOSE sent to the main
// window.
CWinApp* g_pApp = nullptr;

}  // namespace

CWinApp::CWinApp() : m_pPrevious(g_pApp) {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) {
        g_pApp = m_pPrevious;
    }
}

BOOL CWinApp::InitInstance() {
    return FALSE;
}

BOOL CWinApp::OnCmdMsg(UINT nID, int nCode) {
    if (nID == ID_APP_EXIT && nCode == 0) {
        OnAppExit();
        return TRUE;
    }
    return FALSE;
}

void CWinApp::OnAppExit() {
    // A window already destroyed gets no message.
    if (m_pMainWnd != nullptr && ::IsWindow(m_pMainWnd->GetSafeHwnd())) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    }
}

CWinApp* AfxGetApp() {
    return g_pApp;
}
