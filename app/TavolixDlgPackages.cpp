// CTavolixDlg: finding the packages, listing them, and handing the chosen one to the schedule.
#include <QApplication>
#include <QColor>
#include <QStringList>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "IntervalPage.h"
#include "PackageFolders.h"
#include "ProfileStore.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "SettingsReport.h"
#include "TavolixDlg.h"
#include "UiContext.h"

namespace {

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
    // The package in use stays chosen, at its place, when it is still there.
    const bool bKeep = !m_pIntervalPage->m_bNoPackages && m_pIntervalPage->m_nPackageNumber > 0;
    const std::string kept = bKeep ? m_pIntervalPage->GetPackagePath() : std::string();
    const int keptPosition = m_pIntervalPage->m_nPosition;

    m_cboPackages.clear();
    m_cboPackages.setCurrentIndex(-1);
    m_packagePaths.clear();

    const std::string folder = GetProgramFolder();
    m_packagePaths = FindPackages(folder, m_strUserFolder);
    // Again each time: a folder removed and made anew is a new folder to the watch.
    m_packageWatch.Watch({folder, m_strUserFolder});
    const bool found = !m_packagePaths.empty();
    m_btnStart.setEnabled(found);

    if (!found) {
        // The page keeps its package, so Reset still starts the one chosen before.
        ShowNoPackagesMessage();
        m_pIntervalPage->SetNoPackages(true);
        return false;
    }
    {
        // One read and one write of the settings for any number of packages.
        CProfileStore& store = m_context.settings;
        CProfileStore::CBatch batch(store);
        const std::string remembered = store.ReadString(settings::kSection, settings::kPackage, "");
        // What File<n> and Position<n> held before this scan; a package's own position is
        // found by its path, whatever its number was.
        const std::vector<StoredPackage> before = StoredPackages(m_packagePaths.size());
        // Made at the first package not at its old number; mostly nothing has moved.
        std::unordered_map<std::string_view, int> positionOf;
        bool bIndexed = false;
        const auto ownPosition = [&](std::size_t i) -> std::optional<int> {
            if (before[i].path == m_packagePaths[i]) {
                return before[i].position;
            }
            if (!bIndexed) {
                bIndexed = true;
                for (const StoredPackage& package : before) {
                    if (!package.path.empty()) {
                        positionOf.emplace(package.path, package.position);
                    }
                }
            }
            const auto own = positionOf.find(m_packagePaths[i]);
            return own != positionOf.end() ? std::optional<int>(own->second) : std::nullopt;
        };
        int keptIndex = -1;
        int chosen = 0;
        QStringList names;
        names.reserve(static_cast<qsizetype>(m_packagePaths.size()));
        for (std::size_t i = 0; i < m_packagePaths.size(); ++i) {
            const int n = static_cast<int>(i) + 1;
            const std::string name = FileNameOf(m_packagePaths[i]);
            names.append(QString::fromStdString(name));
            const std::string positionKey = settings::PositionKey(n);
            const bool bStored = StorePackagePath(n, m_packagePaths[i]);
            int position = 0;
            if (bKeep && m_packagePaths[i] == kept) {
                keptIndex = static_cast<int>(i);
                position = keptPosition;
            } else if (bStored) {
                // Every package found gets a position key: its own from before; a Position<n>
                // no File<n> named (written by hand) is taken as the package's at n; else 0.
                if (const std::optional<int> own = ownPosition(i)) {
                    position = *own;
                } else if (before[i].path.empty()) {
                    position = before[i].position;
                }
            }
            if (!remembered.empty() && name == remembered) {
                chosen = static_cast<int>(i);
            }
            store.WriteInt(settings::kSection, positionKey.c_str(), position);
        }
        // In one go: item by item, the list's model would announce every row.
        m_cboPackages.insertItems(0, names);
        // Written before the selection reads, so that it sees what the file really holds.
        batch.Commit();
        ClearStatusMessage();
        if (keptIndex >= 0) {
            // Its place is in memory, whatever the settings could keep; only its number may
            // have changed, and an entry of it waiting counts under the new one.
            m_cboPackages.setCurrentIndex(keptIndex);
            m_pIntervalPage->RenumberPackage(keptIndex + 1);
        } else {
            m_cboPackages.setCurrentIndex(chosen);
            SelectPackage(chosen);
        }
        m_pIntervalPage->SetNoPackages(false);
    }
    ReportSettingsFailure(m_context, this);
    return true;
}

std::vector<CTavolixDlg::StoredPackage> CTavolixDlg::StoredPackages(std::size_t nFound) {
    // Numbers 1 to nFound, and on while File<n> goes on: a list that was longer before (a
    // package removed) has its later packages there.
    CProfileStore& store = m_context.settings;
    std::vector<StoredPackage> packages;
    for (int n = 1;; ++n) {
        std::string path = store.ReadString(settings::kSection, settings::FileKey(n).c_str(), "");
        if (path.empty() && static_cast<std::size_t>(n) > nFound) {
            break;
        }
        const int position = store.ReadInt(settings::kSection, settings::PositionKey(n).c_str(), 0);
        packages.push_back({std::move(path), position});
    }
    return packages;
}

bool CTavolixDlg::StorePackagePath(int n, const std::string& path) {
    CProfileStore& store = m_context.settings;
    const std::string fileKey = settings::FileKey(n);
    if (store.WriteString(settings::kSection, fileKey.c_str(), path.c_str())) {
        return true;
    }
    // A path the file cannot hold (a line break): File<n> must not go on naming the package
    // that had number n before.
    store.WriteString(settings::kSection, fileKey.c_str(), nullptr);
    return false;
}

void CTavolixDlg::SelectPackage(int k) {
    if (k < 0 || k >= static_cast<int>(m_packagePaths.size())) {
        return;
    }
    // The package is always the one the list names; its position counts only where File<n>
    // names it too, for a File<n> the settings could not update still belongs to another.
    const int n = k + 1;
    const std::string& path = m_packagePaths[static_cast<std::size_t>(k)];
    CProfileStore& store = m_context.settings;
    const std::string positionKey = settings::PositionKey(n);
    int position = 0;
    if (store.ReadString(settings::kSection, settings::FileKey(n).c_str(), "") == path) {
        position = store.ReadInt(settings::kSection, positionKey.c_str(), 0);
    } else if (StorePackagePath(n, path)) {
        store.WriteInt(settings::kSection, positionKey.c_str(), 0);
    }
    m_pIntervalPage->ReleasePackage();
    m_pIntervalPage->m_strPackagePath = path;
    m_pIntervalPage->m_nPosition = position;
    m_pIntervalPage->m_nPackageNumber = n;
}

void CTavolixDlg::OnSelChangePackages() {
    const int k = m_cboPackages.currentIndex();
    if (k < 0) {
        return;
    }
    {
        // Save the package in use under its own number before switching.
        CProfileStore& store = m_context.settings;
        CProfileStore::CBatch batch(store);
        const int m = m_pIntervalPage->m_nPackageNumber;
        store.WriteString(settings::kSection, settings::FileKey(m).c_str(),
                          m_pIntervalPage->GetPackagePath().c_str());
        store.WriteInt(settings::kSection, settings::PositionKey(m).c_str(),
                       m_pIntervalPage->m_nPosition);
        // Chosen again at the next start, while it is there.
        store.WriteString(settings::kSection, settings::kPackage,
                          m_cboPackages.itemText(k).toStdString().c_str());
        batch.Commit();
        SelectPackage(k);
    }
    ReportSettingsFailure(m_context, this);
}

bool CTavolixDlg::RescanForWatch() {
    if (QApplication::activeModalWidget() != nullptr ||
        QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    ScanPackages();
    return true;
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
