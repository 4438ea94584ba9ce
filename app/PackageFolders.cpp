// The user's packages folder, the merged list of both folders, and the folder watch.
#include "PackageFolders.h"

#include <QString>
#include <QStringList>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include "Clock.h"
#include "DirectorySearch.h"
#include "SettingsPath.h"

namespace {

constexpr char kPattern[] = "*.tvx";

}  // namespace

std::string UserPackagesFolder() {
    return DataHome() + "/tavolix/packages";
}

std::vector<std::string> FindPackages(const std::string& strProgramFolder,
                                      const std::string& strUserFolder) {
    std::map<std::string, std::string> byName;  // byte order, as each folder's own list
    // Each list comes sorted: at the end of the map, each insert costs no search.
    for (const std::string& name : FindFiles(strProgramFolder, kPattern)) {
        byName.emplace_hint(byName.end(), name, strProgramFolder + "/" + name);
    }
    if (!strUserFolder.empty() && strUserFolder != strProgramFolder) {
        for (const std::string& name : FindFiles(strUserFolder, kPattern)) {
            byName.insert_or_assign(name, strUserFolder + "/" + name);
        }
    }
    std::vector<std::string> paths;
    paths.reserve(byName.size());
    for (auto& entry : byName) {
        paths.push_back(std::move(entry.second));
    }
    return paths;
}

CPackageWatch::CPackageWatch(IClock& clock, std::function<bool()> onChanged)
    : m_onChanged(std::move(onChanged)) {
    m_timerSettle = clock.createTimer([this] {
        m_timerSettle->stop();
        if (!m_onChanged()) {
            m_timerSettle->start(kSettleMs);
        }
    });
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &CPackageWatch::OnChange);
}

CPackageWatch::~CPackageWatch() = default;

void CPackageWatch::Watch(const std::vector<std::string>& folders) {
    const QStringList watched = m_watcher.directories();
    for (const std::string& folder : folders) {
        const QString path = QString::fromStdString(folder);
        std::error_code error;
        if (!watched.contains(path) && std::filesystem::is_directory(folder, error)) {
            m_watcher.addPath(path);
        }
    }
}

void CPackageWatch::OnChange() {
    // From the first change of a burst: a copy that never pauses still gets its rescans.
    if (!m_timerSettle->isActive()) {
        m_timerSettle->start(kSettleMs);
    }
}
