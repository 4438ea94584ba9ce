// CTavolixDlg: finding the packages, listing them, and handing the chosen one to the schedule.
#include <QColor>
#include <string>

#include "DirectorySearch.h"
#include "IntervalPage.h"
#include "ProfileStore.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "TavolixDlg.h"
#include "UiContext.h"

namespace {

constexpr char kPattern[] = "*.tvx";
constexpr char kNoPackagesText[] = "No files founded !";
const QColor kNoPackagesColor(255, 0, 0);

std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string CTavolixDlg::GetProgramFolder() const {
    return m_strProgramFolder.empty() ? ::GetProgramFolder() : m_strProgramFolder;
}

bool CTavolixDlg::ScanPackages() {
    m_cboPackages.clear();
    m_cboPackages.setCurrentIndex(-1);
    m_packagePaths.clear();

    const std::string folder = GetProgramFolder();
    for (const std::string& name : FindFiles(folder, kPattern)) {
        m_packagePaths.push_back(folder + "/" + name);
    }
    const bool found = !m_packagePaths.empty();
    m_btnStart.setEnabled(found);

    CProfileStore& store = m_context.settings;
    if (!found) {
        // The page keeps its package, so Reset still starts the one chosen before.
        ShowNoPackagesMessage();
        m_pIntervalPage->SetNoPackages(true);
        return false;
    }
    for (std::size_t i = 0; i < m_packagePaths.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        m_cboPackages.insertItem(static_cast<int>(i),
                                 QString::fromStdString(FileNameOf(m_packagePaths[i])));
        const std::string positionKey = settings::PositionKey(n);
        store.WriteString(settings::kSection, settings::FileKey(n).c_str(),
                          m_packagePaths[i].c_str());
        // Every package found gets a position key, 0 where none was stored.
        const int position = store.ReadInt(settings::kSection, positionKey.c_str(), 0);
        store.WriteInt(settings::kSection, positionKey.c_str(), position);
    }
    m_cboPackages.setCurrentIndex(0);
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
    CProfileStore& store = m_context.settings;
    const std::string fileKey = settings::FileKey(n);
    std::string path = store.ReadString(settings::kSection, fileKey.c_str(), "");
    if (path.empty()) {
        // The profile lost what the scan wrote: rebuild package n's own path from its list
        // item, so it never takes another package's file or position.
        const std::string name =
            k < m_cboPackages.count() ? m_cboPackages.itemText(k).toStdString() : std::string();
        path = GetProgramFolder() + "/" + name;
        store.WriteString(settings::kSection, fileKey.c_str(), path.c_str());
    }
    const int position = store.ReadInt(settings::kSection, settings::PositionKey(n).c_str(), 0);
    m_pIntervalPage->m_strPackagePath = path;
    m_pIntervalPage->m_nPosition = position;
    m_pIntervalPage->m_nPackageNumber = n;
}

void CTavolixDlg::OnSelChangePackages() {
    const int k = m_cboPackages.currentIndex();
    if (k < 0) {
        return;
    }
    // Save the package in use under its own number before switching.
    CProfileStore& store = m_context.settings;
    const int m = m_pIntervalPage->m_nPackageNumber;
    store.WriteString(settings::kSection, settings::FileKey(m).c_str(),
                      m_pIntervalPage->GetPackagePath().c_str());
    store.WriteInt(settings::kSection, settings::PositionKey(m).c_str(),
                   m_pIntervalPage->m_nPosition);
    SelectPackage(k);
}

void CTavolixDlg::ShowNoPackagesMessage() {
    m_lblStatus.SetColorText(QString::fromLatin1(kNoPackagesText), kNoPackagesColor);
    m_lblStatus.setVisible(true);
}

void CTavolixDlg::ClearStatusMessage() {
    m_lblStatus.SetColorText(QString());
    // An empty label is read out as its group's title; hidden, it keeps its place.
    m_lblStatus.setVisible(false);
}
