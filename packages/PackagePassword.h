// The password packages are written and read with unless the setting names another.
#pragma once

// Must equal what the package tool writes with by default. Never log or show it.
inline constexpr const char* kDefaultPackagePassword = "Vb3nQz8RtWm2LcY6pKs9HdJ4xFa7NgE5uTr1oBiC";
