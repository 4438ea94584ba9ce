// The password of the packages' data member: a setting with a built-in default.
#pragma once

#include <string>

// Must equal the password the package tool writes with. Never log or show it.
inline constexpr const char* kDefaultPackagePassword = "Vb3nQz8RtWm2LcY6pKs9HdJ4xFa7NgE5uTr1oBiC";

// "PackagePassword" in section "Main" of the INI file at `iniPath`, or the default when the
// key is missing or empty.
std::string ReadPackagePassword(const std::string& iniPath);
