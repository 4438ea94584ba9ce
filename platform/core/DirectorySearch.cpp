// FindFiles over readdir and fnmatch.
#include "DirectorySearch.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" and a plain suffix ("*.tvx"), the program's one pattern: compared directly, since
// fnmatch with case folding costs as much as the rest of a scan of thousands of files.
bool IsStarSuffix(const std::string& pattern) {
    return pattern.size() > 1 && pattern.front() == '*' &&
           pattern.find_first_of("*?[\\", 1) == std::string::npos;
}

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(),
                      name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

}  // namespace

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
    std::vector<std::string> names;
    const bool starSuffix = IsStarSuffix(pattern);
    const std::string_view suffix = std::string_view(pattern).substr(1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // No FNM_PERIOD: as on the original platform, "*" also matches a leading dot.
        if (starSuffix ? EndsWithNoCase(entry->d_name, suffix)
                       : ::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD) == 0) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}
