// CTavolixDlg: finding the packages, listing them, and handing the chosen one to the schedule.
#include <string>

#include "DirectorySearch.h"
#include "IntervalPage.h"
#include "ProfileStore.h"
#include "ProgramFolder.h"
#include "TavolixDlg.h"

namespace {

constexpr const char kSection[] = "Main";
constexpr const char kPattern[] = "*.tvx";
constexpr COLORREF kNoPackagesColor = RGB(255, 0, 0);

// The profile keys of package number n: "File<n>", "Position<n>" in plain decimal.
std::string FileKey(int n) {
    return "File" + std::to_string(n);
}

std::string PositionKey(int n) {
    return "Position" + std::to_string(n);
}

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CTavolixDlg::GetProgramFolder() const {
    return m_strProgramFolder.empty() ? ::GetProgramFolder() : m_strProgramFolder;
}

bool CTavolixDlg::ScanPackages() {
    m_cboPackages.ResetContent();
    m_cboPackages.SetCurSel(-1);
    m_packagePaths.clear();

    const std::string folder = GetProgramFolder();
    for (const std::string& name : FindFiles(folder, kPattern)) {
        m_packagePaths.push_back(folder + "/" + name);
    }
    const bool found = !m_packagePaths.empty();
    m_btnStart.EnableWindow(found ? TRUE : FALSE);

    CProfileStore store;
    if (!found) {
        // The page keeps its package, so Reset still starts the one chosen before.
        ShowNoPackagesMessage();
        m_pIntervalPage->SetNoPackages(true);
        return false;
    }
    for (std::size_t i = 0; i < m_packagePaths.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        m_cboPackages.InsertString(static_cast<int>(i), FileNameOf(m_packagePaths[i]).c_str());
        store.WriteString(kSection, FileKey(n).c_str(), m_packagePaths[i].c_str());
        // Every package found gets a position key, 0 where none was stored.
        const int position = store.ReadInt(kSection, PositionKey(n).c_str(), 0);
        store.WriteInt(kSection, PositionKey(n).c_str(), position);
    }
    m_cboPackages.SetCurSel(0);
    ClearStatusMessage();
    SelectPackage(0);
    m_pIntervalPage->SetNoPackages(false);
    return true;
}

void CTavolixDlg::SelectPackage(int k) {
    if (k < 0) {
        return;
    }
    const int n = k + 1;
    CProfileStore store;
    std::string path = store.ReadString(kSection, FileKey(n).c_str(), "");
    if (path.empty()) {
        // The profile lost what the scan wrote: rebuild package n's own path from its list
        // item, so it never takes another package's file or position.
        std::string name;
        if (k < m_cboPackages.GetCount()) {
            m_cboPackages.GetLBText(k, name);
        }
        path = GetProgramFolder() + "/" + name;
        store.WriteString(kSection, FileKey(n).c_str(), path.c_str());
    }
    const int position = store.ReadInt(kSection, PositionKey(n).c_str(), 0);
    m_pIntervalPage->m_strPackagePath = path;
    m_pIntervalPage->m_nPosition = position;
    m_pIntervalPage->m_nPackageNumber = n;
}

void CTavolixDlg::OnSelChangePackages() {
    const int k = m_cboPackages.GetCurSel();
    if (k < 0) {
        return;
    }
    {
        // Save the package in use under its own number before switching.
        CProfileStore store;
        const int m = m_pIntervalPage->m_nPackageNumber;
        store.WriteString(kSection, FileKey(m).c_str(), m_pIntervalPage->GetPackagePath().c_str());
        store.WriteInt(kSection, PositionKey(m).c_str(), m_pIntervalPage->m_nPosition);
    }
    SelectPackage(k);
}

void CTavolixDlg::ShowNoPackagesMessage() {
    m_lblStatus.m_crText = kNoPackagesColor;
    m_lblStatus.m_strText = "No files founded !";
    m_lblStatus.InvalidateRect(nullptr, TRUE);
    m_lblStatus.UpdateWindow();
}

void CTavolixDlg::ClearStatusMessage() {
    m_lblStatus.m_crText = 0;
    m_lblStatus.m_strText.clear();
    m_lblStatus.InvalidateRect(nullptr, TRUE);
    m_lblStatus.UpdateWindow();
}
