// The two folders packages are found in, the list made of both, and the watch over them.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IClock;
class ITimer;

// $XDG_DATA_HOME/tavolix/packages (default ~/.local/share/...): where a user adds packages
// without writing to the program's folder.
std::string UserPackagesFolder();

// The packages ("*.tvx", any case) of both folders as full paths, in name order; a package of
// the user's folder hides one of the same name in the program's.
std::vector<std::string> FindPackages(const std::string& strProgramFolder,
                                      const std::string& strUserFolder);

// Tells of packages copied into, or removed from, the folders it watches, once a burst of
// changes is over: inotify through QFileSystemWatcher, and one short timer of the clock from
// the first change, so a copy of a hundred files is one call. `onChanged` returns false when
// it cannot act now (a message box is open); it is called again after the same wait.
class CPackageWatch : public QObject {
    Q_OBJECT

public:
    static constexpr int kSettleMs = 500;

    CPackageWatch(IClock& clock, std::function<bool()> onChanged);
    ~CPackageWatch() override;

    // Watches those of `folders` that exist and are not watched yet (again, after one was
    // removed and made anew).
    void Watch(const std::vector<std::string>& folders);

    QFileSystemWatcher m_watcher;
    std::unique_ptr<ITimer> m_timerSettle;

private:
    void OnChange();

    std::function<bool()> m_onChanged;
};
