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

class CPackageLoader {
public:
    CPackageLoader(std::string password, IMessageSink& messages);

    // Reads the package at `path` up to the entry at `position` and keeps that entry. Every
    // problem is shown to the user here; the outcome says only whether a load succeeded.
    LoadOutcome LoadEntry(const std::string& path, std::int32_t position);

private:
    std::string m_password;
    IMessageSink& m_messages;
};
