// CTavolixApp: the single-instance check, the Qt application's set-up, the modal main window.
#include "TavolixApp.h"

#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <memory>
#include <utility>

#include "Icon.h"
#include "MessageBox.h"
#include "Resource.h"
#include "SingleInstance.h"
#include "TavolixDlg.h"
#include "Templates.h"
#include "Timers.h"

namespace {

// Held until the process ends, however it ends: its existence marks the running copy.
std::unique_ptr<CSingleInstanceLock> g_pInstanceLock;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

CTavolixApp::CTavolixApp(std::string strLockFolder, std::string strProgramFolder)
    : m_strLockFolder(std::move(strLockFolder)), m_strProgramFolder(std::move(strProgramFolder)) {}

void CTavolixApp::SelectPlatform() {
    // Wayland: only when XWayland is there to take us, and never against the user's choice.
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

void CTavolixApp::InitApplication() {
    QApplication::setApplicationName(QStringLiteral("Tavolix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavolix"));
    QApplication::setDesktopFileName(QStringLiteral("tavolix"));
    // The main window only hides; the program ends when the modal loop does.
    QApplication::setQuitOnLastWindowClosed(false);
    if (HICON hIcon = LoadIconImage(IDI_MAIN, 0, 0)) {
        QApplication::setWindowIcon(IconToQIcon(hIcon));
        DestroyIcon(hIcon);
    }
    RegisterTavolixTemplates();
    SetTimerClock(nullptr);
    SetMessageBoxPresenter(nullptr);
}

BOOL CTavolixApp::InitInstance() {
    g_pInstanceLock = std::make_unique<CSingleInstanceLock>(
        m_strLockFolder.empty() ? CSingleInstanceLock::DefaultFolder() : m_strLockFolder);
    if (g_pInstanceLock->GetState() == CSingleInstanceLock::State::Refused) {
        return FALSE;
    }
    // State::Failed: no lock could be had; run as if the check had passed.

    CTavolixDlg dlg(nullptr, m_strProgramFolder);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}
