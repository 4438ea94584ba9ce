// The settings file's path from the XDG base directory rules.
#include "SettingsPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    // An unset, empty or relative HOME is passed over in favour of the user database's entry.
    if (home != nullptr && home[0] == '/')
        return home;
    if (const passwd* entry = ::getpwuid(::getuid());
        entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

}  // namespace

std::string SettingsFilePath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder =
        config != nullptr && config[0] == '/' ? std::string(config) : HomeFolder() + "/.config";
    // "/cfg/" becomes "/cfg", giving /cfg/tavolix/tavolix.ini. Just one trailing slash is dropped,
    // and a lone "/" is kept.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder + "/tavolix/tavolix.ini";
}
