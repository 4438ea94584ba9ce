// Where the settings file lives.
#pragma once

#include <string>

// $XDG_CONFIG_HOME/tavolix/tavolix.ini, or ~/.config/tavolix/tavolix.ini when that variable
// is unset or not an absolute path.
std::string SettingsFilePath();
