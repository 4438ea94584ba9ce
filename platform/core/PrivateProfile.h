// Private profile (INI file) functions with the Windows semantics the settings rely on.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Section and key names are compared without regard to ASCII case; values come back trimmed
// of surrounding blanks. A null section or key (the Windows listing forms) is not supported
// by the readers here: they return an empty buffer.
//
// The file is opened without blocking and read only when it is a regular file of at most
// kMaxProfileFileSize bytes: a FIFO, a device or a huge file is refused (the readers give their
// defaults, the writers fail) and never replaced. A UTF-8 byte-order mark is read past and
// written back. A symbolic link is written through: the file it leads to is replaced
// (atomically, in its own folder). A dangling link makes its target, when the target's folder
// is there. A write that would make the file larger than the limit fails. Where a function takes
// `error`, a failure puts there which file and why (the system's reason); a missing file is no
// failure.

inline constexpr std::uint64_t kMaxProfileFileSize = 1024 * 1024;

// Copies the value of `key` in `section` of the file at `path` (or `defaultValue`, null
// meaning "", when the key is missing) into `buffer`, cut to `size` - 1 characters and
// terminated. Returns the number of characters copied, without the terminating zero.
std::uint32_t GetPrivateProfileStringA(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, std::uint32_t size,
                                       const std::string& path, std::string* error = nullptr);

// The leading decimal number of the value (optional sign, as atoi), 0 when it has no digits;
// `defaultValue` when the key is missing or empty. Out-of-range numbers are clamped.
int GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                          const std::string& path, std::string* error = nullptr);

// The number GetPrivateProfileIntA makes of a value (`defaultValue` for none or an empty one).
int ProfileIntOf(const std::optional<std::string>& value, int defaultValue);

// Sets `key` in `section` to `value`, adding the section or key where missing. A null value
// deletes the key; a null key deletes the whole section. Comments, unknown lines and the order
// of everything else are kept. The change is atomic (a crash leaves the old or the new file)
// and serialised with other writers through a lock file beside it; the file's folder is made
// (mode 700) when missing. False on failure, also for texts the file format cannot carry
// (line breaks; '=' in a key; ']' in a section).
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const std::string& path, std::string* error = nullptr);

// Many reads and writes of one file for the cost of one read and one write: the file is read
// once, changed in memory and written back by Commit in one atomic replacement under the
// writers' lock (a file another writer replaced meanwhile is read again then and the changes
// made to it). Nothing is held open or locked between the calls.
class CPrivateProfileBatch {
public:
    explicit CPrivateProfileBatch(const std::string& path);
    ~CPrivateProfileBatch();
    CPrivateProfileBatch(const CPrivateProfileBatch&) = delete;
    CPrivateProfileBatch& operator=(const CPrivateProfileBatch&) = delete;

    // Why the file could not be read, or empty. Then it reads as empty and is never written.
    const std::string& ReadError() const;
    // The value as the readers above give it; nullopt when the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // As WritePrivateProfileStringA, in memory. False (and why in `error`) for a text the file
    // cannot carry; false with `error` left empty once the batch has failed (a read or a
    // commit), for which nothing more is written.
    bool Set(const char* section, const char* key, const char* value, std::string* error);
    // Writes the changes made since the last commit, if any. On failure the batch holds the
    // file's contents as they were read and takes no more changes.
    bool Commit(std::string* error);

private:
    struct CState;
    std::unique_ptr<CState> m_pState;
};
