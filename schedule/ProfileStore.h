// The store of the program's persistent settings: package paths and positions.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "PrivateProfile.h"
#include "SettingsPath.h"

// Reads and writes integers and strings by section and key in the program's INI file. Only
// the INI back end exists: the registry one is never reached where the file name is always
// set, and there is no registry here. Outside a batch a store holds nothing open between
// calls, so several may exist at once and each sees the others' writes.
//
// Failures are kept, not only returned: each names the file and the system's reason, and
// waits in the store until the window code takes it to tell the user (TakeFailure).
class CProfileStore {
public:
    explicit CProfileStore(std::string iniFile = SettingsFilePath());
    ~CProfileStore();
    CProfileStore(CProfileStore&&) noexcept;
    CProfileStore& operator=(CProfileStore&&) noexcept;

    // Writes the value as "%d". False on failure.
    bool WriteInt(const char* section, const char* key, int value);
    // A null value deletes the key; a null key deletes the whole section. False on failure,
    // also for a text the file cannot hold (a line break).
    bool WriteString(const char* section, const char* key, const char* value);
    // The default when the key is missing, or when the file cannot be read (a failure).
    int ReadInt(const char* section, const char* key, int defaultValue);
    // The default (null: empty) when the key is missing or the file cannot be read; longer
    // values are cut to 4095 characters.
    std::string ReadString(const char* section, const char* key, const char* defaultValue);

    const std::string& IniFile() const { return m_strIniFile; }

    // The last failure of this store (which file, why), or empty while there was none.
    const std::string& LastError() const { return m_strLastError; }

    struct Failure {
        std::string text;
        bool first;  // the first failure this store hands out
    };
    // The oldest failure not yet handed out. One failure is handed out once, however many
    // operations of a batch it fails, and however many fail it before it is handed out.
    std::optional<Failure> TakeFailure();

    // While a batch lives, every operation of its store works on one copy of the file, read
    // once at the start; the changes are written in one atomic replacement by Commit, and by
    // the destructor for those made after the last Commit. A batch within a batch joins it.
    class CBatch {
    public:
        explicit CBatch(CProfileStore& store);
        ~CBatch();
        CBatch(const CBatch&) = delete;
        CBatch& operator=(const CBatch&) = delete;
        // False on failure; then the store reads the file as it is and writes nothing more
        // until the batch ends.
        bool Commit();

    private:
        CProfileStore& m_store;
        bool m_bOwner;
    };

private:
    void Fail(std::string error);

    std::string m_strIniFile;
    std::unique_ptr<CPrivateProfileBatch> m_pBatch;
    std::string m_strLastError;
    std::deque<std::string> m_failures;     // not yet handed out
    std::set<std::string> m_batchFailures;  // those of the batch under way
    bool m_bFailureHandedOut = false;
};
