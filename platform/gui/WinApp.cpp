// CWinApp: the current application object, its exit command, and the program's start.
#include "WinApp.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <cstdlib>

#include <malloc.h>

#include "EndSignals.h"
#include "Icon.h"
#include "MessageBox.h"
#include "MessageLoop.h"
#include "Timers.h"

namespace {

CWinApp* g_pApp = nullptr;

// A variable that is set but empty counts as not set.
bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

// Application objects nest like a stack: making A and then B makes B current, and destroying B
// brings A back.
CWinApp::CWinApp() : m_pPrevious(g_pApp) {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    if (g_pApp == this) {
        g_pApp = m_pPrevious;
    }
}

void CWinApp::InitApplication() {}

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
    // Without a main window, or once its handle is destroyed, the exit command does nothing, yet
    // OnCmdMsg still reports it handled.
    if (m_pMainWnd != nullptr && ::IsWindow(m_pMainWnd->GetSafeHwnd())) {
        m_pMainWnd->SendMessage(WM_CLOSE);
    }
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

void AfxSelectDisplayPlatform() {
    // All three conditions matter: without DISPLAY there is no X server to connect to, and a
    // platform named by the user wins.
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

void AfxSetApplicationIdentity(const char* pszName, const char* pszDesktopFile, UINT nIconId) {
    QApplication::setApplicationName(QString::fromUtf8(pszName));
    QApplication::setApplicationDisplayName(QString::fromUtf8(pszName));
    QApplication::setDesktopFileName(QString::fromUtf8(pszDesktopFile));
    if (HICON hIcon = LoadIconImage(nIconId, 0, 0)) {
        QApplication::setWindowIcon(IconToQIcon(hIcon));
        DestroyIcon(hIcon);
    }
    SetTimerClock(nullptr);
    SetMessageBoxPresenter(nullptr);
}

int AfxWinMain(int argc, char** argv) {
    // Must precede the CMessageLoop, which starts the window system and so fixes the platform.
    AfxSelectDisplayPlatform();
    CMessageLoop loop(argc, argv);
    AfxHandleEndSignals();
    if (CWinApp* pApp = AfxGetApp()) {
        pApp->InitApplication();
        // The result is not used: the exit code is 0 whether InitInstance returns TRUE or FALSE.
        pApp->InitInstance();
    }
    return 0;
}

void AfxTrimFreedMemory() {
    // glibc keeps freed pages below its heap top; a hidden program has no use for them.
    QTimer::singleShot(0, [] { malloc_trim(0); });
}
