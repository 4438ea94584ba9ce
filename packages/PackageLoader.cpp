// The package loader: checks, opens the ZIP member as a stream and walks to the position.
#include "PackageLoader.h"

#include <sys/stat.h>

#include "ObjArchive.h"
#include "ZipArchive.h"

namespace {

constexpr std::string_view kDataMember = "data.bin";
constexpr std::string_view kExtensionLower = ".tvx";
constexpr std::string_view kExtensionUpper = ".TVX";

// The file name's last dot and what follows it; empty when the name has no dot.
std::string_view Extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot);
}

// Errors of the file itself read as a missing package; errors of its content (not a ZIP,
// wrong password, damaged data) get a message of their own.
bool IsContentError(ZipError error) {
    switch (error) {
        case ZipError::NotZip:
        case ZipError::WrongPassword:
        case ZipError::Damaged:
        case ZipError::Unsupported:
            return true;
        case ZipError::None:
        case ZipError::NotFound:
        case ZipError::AccessDenied:
        case ZipError::Io:
            return false;
    }
    return false;
}

}  // namespace

CObjData* LoadOutcome::Entry() const {
    if (entry == nullptr || !entry->IsKindOf(&CObjData::classCObjData)) {
        return nullptr;
    }
    return static_cast<CObjData*>(entry.get());
}

CPackageLoader::CPackageLoader(std::string password, IMessageSink& messages)
    : m_password(std::move(password)), m_messages(messages) {}

LoadOutcome CPackageLoader::LoadEntry(const std::string& path, std::int32_t position) {
    LoadOutcome outcome;
    outcome.position = position;
    const auto fail = [&](std::string_view message) {
        m_messages.ShowMessage(std::string(message));
        outcome.entry.reset();
        outcome.result = 0;
        return std::move(outcome);
    };

    // A folder passes this check; it is refused once its extension has been looked at.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return fail(kMsgFileNotFound);
    }
    const std::string_view extension = Extension(path);
    if (extension != kExtensionLower && extension != kExtensionUpper) {
        return fail(kMsgBadExtension);
    }

    // A folder named like a package is no package file; the archive layer would call it
    // "not a ZIP", which reads to the user as a damaged package.
    if (S_ISDIR(info.st_mode)) {
        return fail(kMsgFileNotFound);
    }

    // Read-only: the program never writes a package, so its modes are never touched.
    CZipArchive zip;
    if (!zip.Open(path)) {
        return fail(IsContentError(zip.LastError()) ? kMsgCannotRead : kMsgFileNotFound);
    }
    zip.SetPassword(m_password);
    const int index = zip.FindFile(kDataMember);
    if (index < 0) {
        return fail(kMsgFileNotFound);
    }
    // The member is read straight from the archive: no copy of it lands on disk, and it is
    // decompressed only up to the entry kept.
    const std::unique_ptr<IByteSource> member = zip.OpenFile(index);
    if (member == nullptr) {
        return fail(IsContentError(zip.LastError()) ? kMsgCannotRead : kMsgFileNotFound);
    }

    try {
        CArchive ar(*member, CArchive::kDefaultBufferSize);
        // The header and the entries before the position would be released at once: they
        // are skipped, checked as strictly as a kept record but never built.
        if (!ar.SkipObject()) {
            return fail(kMsgIoError);
        }
        const std::uint32_t count = ar.ReadCount();
        std::int32_t p = outcome.position;
        if (p < 0 || (count >= 1 && static_cast<std::uint32_t>(p) >= count)) {
            p = 0;
        }
        outcome.position = p;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (i == static_cast<std::uint32_t>(p)) {
                outcome.entry = ar.ReadObject();
                // Modular, as a 32-bit position always was: past the top it turns negative
                // and the next load starts again at 0.
                outcome.position = static_cast<std::int32_t>(static_cast<std::uint32_t>(p) + 1);
                break;
            }
            ar.SkipObject();
        }
    } catch (const CArchiveException& e) {
        // A stream that fails (wrong password found late, damaged data) is not a short one.
        return fail(e.Error() == ArchiveError::SourceError ? kMsgCannotRead : kMsgIoError);
    }
    outcome.result = 1;
    return outcome;
}
