// CTavolixApp: the single-instance check, the program's set-up, the modal main window.
#include "TavolixApp.h"

#include <memory>
#include <utility>

#include "Resource.h"
#include "SingleInstance.h"
#include "TavolixDlg.h"
#include "Templates.h"

namespace {

// Held until the process ends, however it ends: its existence marks the running copy.
std::unique_ptr<CSingleInstanceLock> g_pInstanceLock;

}  // namespace

CTavolixApp::CTavolixApp(std::string strLockFolder, std::string strProgramFolder)
    : m_strLockFolder(std::move(strLockFolder)), m_strProgramFolder(std::move(strProgramFolder)) {}

void CTavolixApp::InitApplication() {
    AfxSetApplicationIdentity("Tavolix", "tavolix", IDI_MAIN);
    RegisterTavolixTemplates();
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
