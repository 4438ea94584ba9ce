// The store of the program's persistent settings: package paths and positions.
#pragma once

#include <string>

#include "SettingsPath.h"

// Reads and writes integers and strings by section and key in the program's INI file. Only
// the INI back end exists: the registry one is never reached where the file name is always
// set, and there is no registry here. A store holds nothing open between calls, so stores
// may be short-lived and several may exist at once.
class CProfileStore {
public:
    explicit CProfileStore(std::string iniFile = SettingsFilePath());

    // Writes the value as "%d". False on failure (which the program does not act on).
    bool WriteInt(const char* section, const char* key, int value);
    // A null value deletes the key; a null key deletes the whole section.
    bool WriteString(const char* section, const char* key, const char* value);
    // The default when the key is missing.
    int ReadInt(const char* section, const char* key, int defaultValue);
    // The default (null: empty) when the key is missing; longer values are cut to 4095
    // characters.
    std::string ReadString(const char* section, const char* key, const char* defaultValue);

    const std::string& IniFile() const { return m_strIniFile; }

private:
    std::string m_strIniFile;
};
