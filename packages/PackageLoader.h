// Loading the entry at a position from a content package: open, decrypt, read, keep one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "AbstractObj.h"
#include "ObjData.h"
#include "PackagePassword.h"  // kDefaultPackagePassword, the setting's default

// What the loader tells the user.
constexpr std::string_view kMsgFileNotFound = "File not found!";
constexpr std::string_view kMsgBadExtension = "File extension is not correct !";
constexpr std::string_view kMsgIoError = "I/O Error !";
constexpr std::string_view kMsgCannotRead =
    "Cannot read the package: wrong password or damaged data.";

// Where the loader's messages go: a message box in the program, a recorder in tests.
class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual void ShowMessage(const std::string& text) = 0;  // text as the user reads it
};

struct LoadOutcome {
    int result = 0;                      // 1 when an entry load succeeded
    std::int32_t position = 0;           // the position after the call
    std::unique_ptr<AbstractObj> entry;  // the kept object: an entry, or null (count 0)

    // The kept object when it really is an entry; a header record in an entry's place (or
    // nothing) gives null, and the caller decides what to do with such a package.
    CObjData* Entry() const;
};

// What one slice of a load in slices reads of the member: a few milliseconds' work, so that
// a window answers between slices while a load from the start walks a million entries.
inline constexpr std::uint64_t kLoadSliceBytes = 512 * 1024;

class CPackageLoader {
public:
    CPackageLoader(std::string password, IMessageSink& messages);
    ~CPackageLoader();
    CPackageLoader(const CPackageLoader&) = delete;
    CPackageLoader& operator=(const CPackageLoader&) = delete;

    // Reads the package at `path` up to the entry at `position` and keeps that entry. Every
    // problem is shown to the user here; the outcome says only whether a load succeeded.
    //
    // The package stays open after a load, positioned after the entry kept: a later load of
    // the same file (same device, inode, size and modification time), with the same password,
    // at a position past that entry goes on from there instead of reading from the first byte.
    // It reads the same bytes with the same checks, so it succeeds and fails as a fresh load
    // would; anything else loads afresh.
    LoadOutcome LoadEntry(const std::string& path, std::int32_t position);

    // The same load in slices, for a caller that must not wait for all of it at once: Begin,
    // then Continue until it gives true, then Finish. Begin drops a load not yet finished.
    void Begin(const std::string& path, std::int32_t position);
    // Goes on until about `bytes` more of the member have been read, or the load is done; true
    // once it is done.
    bool Continue(std::uint64_t bytes);
    // The finished load's outcome, after its message (if any) has been shown.
    LoadOutcome Finish();

    // For the loads begun after this call. A package kept open with another password is read
    // afresh.
    void SetPassword(std::string password);
    // Closes the package kept open, if any (its file descriptor, libraries' views of it).
    void Release();
    bool HoldsPackage() const { return m_walk != nullptr; }
    // Whether the last load went on from the one before it rather than from the first byte.
    bool Continued() const { return m_continued; }

private:
    struct CFileIdentity;
    struct CWalk;

    // Ends the load under way with `message` and closes the package.
    void Fail(std::string_view message);
    void Succeed();
    // Opens the package afresh and reads up to its first entry; false after Fail.
    bool OpenWalk(const std::string& path, const CFileIdentity& identity);

    std::string m_password;
    IMessageSink& m_messages;
    std::unique_ptr<CWalk> m_walk;  // the package kept open, where the last load stopped
    LoadOutcome m_outcome;          // of the load under way
    std::uint32_t m_target = 0;     // the entry it reads
    std::string_view m_message;     // what it tells the user
    bool m_done = true;
    bool m_continued = false;
};
