// The program's settings: every section and key name, and the package password's policy.
#pragma once

#include <string>

#include "PackagePassword.h"

class CProfileStore;

namespace settings {

inline constexpr char kSection[] = "Main";
inline constexpr char kPackagePassword[] = "PackagePassword";

// The keys of package number `n` (1-based, its place in the list): "File<n>", "Position<n>".
std::string FileKey(int n);
std::string PositionKey(int n);

// "PackagePassword", or kDefaultPackagePassword when the key is missing or empty.
std::string PackagePassword(CProfileStore& store);

}  // namespace settings
