// CTavolixApp: the single-instance check, the program's desktop, the main window's loop.
#include "TavolixApp.h"

#include <QApplication>
#include <QEventLoop>
#include <cstdlib>
#include <utility>

#include "Clock.h"
#include "MessagePresenter.h"
#include "ProfileStore.h"
#include "ProgramIcon.h"
#include "ScreenGeometry.h"
#include "SingleInstance.h"
#include "TavolixDlg.h"
#include "UiContext.h"
#include "UrlOpener.h"

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

// What the program's windows are given: the real desktop.
struct CTavolixApp::CDesktop {
    CQtClock clock;
    CMessageBoxPresenter messages;
    CDesktopScreens screens;
    CDesktopUrlOpener urls;
    CProfileStore settings;
    CUiContext context{clock, messages, screens, urls, settings};
};

CTavolixApp::CTavolixApp(std::string strLockFolder, std::string strProgramFolder,
                         const CUiContext* pContext)
    : m_strLockFolder(std::move(strLockFolder)),
      m_strProgramFolder(std::move(strProgramFolder)),
      m_pContext(pContext) {}

CTavolixApp::~CTavolixApp() = default;

void CTavolixApp::SelectDisplayPlatform() {
    if (!IsSet("QT_QPA_PLATFORM") && IsSet("WAYLAND_DISPLAY") && IsSet("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

void CTavolixApp::InitApplication() {
    QApplication::setApplicationName(QStringLiteral("Tavolix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Tavolix"));
    QApplication::setDesktopFileName(QStringLiteral("tavolix"));
    QApplication::setWindowIcon(ProgramIcon());
    // The window hides into the tray; only Quit ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
}

bool CTavolixApp::InitInstance() {
    m_pInstanceLock = std::make_unique<CSingleInstanceLock>(
        m_strLockFolder.empty() ? CSingleInstanceLock::DefaultFolder() : m_strLockFolder);
    if (m_pInstanceLock->GetState() == CSingleInstanceLock::State::Refused) {
        return false;
    }
    // State::Failed: no lock could be had; run as if the check had passed.

    std::unique_ptr<CDesktop> desktop;
    if (m_pContext == nullptr) {
        desktop = std::make_unique<CDesktop>();
    }
    const CUiContext& context = desktop ? desktop->context : *m_pContext;

    QEventLoop loop;
    {
        CTavolixDlg dlg(context, m_strProgramFolder);
        if (desktop) {
            desktop->screens.setTrayIconGeometry([&dlg] { return dlg.m_trayIcon.IconGeometry(); });
        }
        QObject::connect(&dlg, &CTavolixDlg::exitRequested, &loop, [&loop] {
            // A message box still open must not hold the end back: its own loop ends first.
            for (int i = 0; i < 8; ++i) {
                QWidget* modal = QApplication::activeModalWidget();
                if (modal == nullptr || !modal->close()) {
                    break;
                }
            }
            loop.exit(0);
        });
        m_pMainWnd = &dlg;
        dlg.show();
        loop.exec();
        m_pMainWnd = nullptr;
        if (desktop) {
            desktop->screens.setTrayIconGeometry({});
        }
        // The window goes here, and its interval page saves the position as it goes.
    }
    return false;
}

void CTavolixApp::ExitInstance() {
    if (m_pMainWnd != nullptr) {
        m_pMainWnd->OnAppExit();
    }
}
