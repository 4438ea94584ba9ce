// Private profile (INI file) functions with the Windows semantics the settings rely on.
#pragma once

#include <cstdint>
#include <string>

// Section and key names are compared without regard to ASCII case; values come back trimmed
// of surrounding blanks. A null section or key (the Windows listing forms) is not supported
// by the readers here: they return an empty buffer.

// Copies the value of `key` in `section` of the file at `path` (or `defaultValue`, null
// meaning "", when the key is missing) into `buffer`, cut to `size` - 1 characters and
// terminated. Returns the number of characters copied, without the terminating zero.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, std::uint32_t size,
                                       const std::string& path);

// The leading decimal number of the value (optional sign, as atoi), 0 when it has no digits;
// `defaultValue` when the key is missing or empty. Out-of-range numbers are clamped.
int GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                          const std::string& path);

// Sets `key` in `section` to `value`, adding the section or key where missing. A null value
// deletes the key; a null key deletes the whole section. Comments, unknown lines and the order
// of everything else are kept. The change is atomic (a crash leaves the old or the new file)
// and serialised with other writers through a lock file beside it; the file's folder is made
// (mode 700) when missing. False on failure, also for texts the file format cannot carry
// (line breaks; '=' in a key; ']' in a section).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const std::string& path);
