// The program's settings: every section and key name, and the package password's policy.
#pragma once

#include <string>

#include "PackagePassword.h"

class CProfileStore;

namespace settings {

inline constexpr char kSection[] = "Main";
inline constexpr char kPackagePassword[] = "PackagePassword";
// The interval in seconds, kept from run to run.
inline constexpr char kInterval[] = "Interval";
// The file name (not the path) of the package chosen last: the same package whichever folder
// holds it, also after a reinstall to another prefix or a copy into the user's folder.
inline constexpr char kPackage[] = "Package";
// 1: the schedule starts with the program, the window hidden in the tray.
inline constexpr char kStartShowing[] = "StartShowing";

// The keys of package number `n` (1-based, its place in the list): "File<n>", "Position<n>".
std::string FileKey(int n);
std::string PositionKey(int n);

// "Interval": `nDefault` unless it is a plain decimal number from `nMin` to `nMax`.
int Interval(CProfileStore& store, int nMin, int nMax, int nDefault);

// "StartShowing" is 1.
bool StartShowing(CProfileStore& store);

// "PackagePassword", or kDefaultPackagePassword when the key is missing or empty.
std::string PackagePassword(CProfileStore& store);

}  // namespace settings
