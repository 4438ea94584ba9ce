// Where the settings file and the user's data live (the XDG base directories).
#pragma once

#include <string>

// $XDG_CONFIG_HOME/tavolix/tavolix.ini, or ~/.config/tavolix/tavolix.ini when that variable
// is unset or not an absolute path.
std::string SettingsFilePath();

// $XDG_CONFIG_HOME, or ~/.config when that variable is unset or not an absolute path; no
// trailing slash.
std::string ConfigHome();
// $XDG_DATA_HOME, or ~/.local/share, likewise.
std::string DataHome();
