// Listing the entries of a folder that match a wildcard pattern.
#pragma once

#include <string>
#include <vector>

// Names (not paths) of the entries of `folder` matching `pattern` ("*.tvx"), compared without
// regard to ASCII case. Entries are not filtered by type, so a sub-folder named x.tvx is
// listed too. Sorted by byte order, so the list is the same from run to run; empty when the
// folder cannot be read.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);
