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

// The folder `variable` names when it is absolute, else `fallback` under the home folder.
std::string BaseFolder(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    std::string folder =
        value != nullptr && value[0] == '/' ? std::string(value) : HomeFolder() + fallback;
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

}  // namespace

std::string ConfigHome() {
    return BaseFolder("XDG_CONFIG_HOME", "/.config");
}

std::string DataHome() {
    return BaseFolder("XDG_DATA_HOME", "/.local/share");
}

std::string SettingsFilePath() {
    return ConfigHome() + "/tavolix/tavolix.ini";
}
