// FindFiles over readdir and fnmatch.
#include "DirectorySearch.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstring>

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // No FNM_PERIOD: as on the original platform, "*" also matches a leading dot.
        if (::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
