// The package loader: checks, opens the ZIP member as a stream and walks to the position.
#include "PackageLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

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

// What tells one version of a package file from another without reading it.
struct CPackageLoader::CFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    explicit CFileIdentity(const struct stat& info)
        : device(info.st_dev), inode(info.st_ino), size(info.st_size), modified(info.st_mtim) {}
    bool operator==(const CFileIdentity& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// An open package's member and how far the walk over its records has come. The descriptor
// held keeps the file's inode alive, so an equal identity later is the same file.
struct CPackageLoader::CWalk {
    CWalk(std::string filePath, std::string filePassword, const CFileIdentity& fileIdentity)
        : path(std::move(filePath)), password(std::move(filePassword)), identity(fileIdentity) {}

    std::string path;
    std::string password;
    CFileIdentity identity;
    CZipArchive zip;
    std::unique_ptr<IByteSource> member;  // reads from zip
    std::unique_ptr<CArchive> archive;    // reads from member
    std::uint32_t count = 0;              // the entries the header says follow it
    std::uint32_t next = 0;               // the entry the archive stands before
};

CPackageLoader::CPackageLoader(std::string password, IMessageSink& messages)
    : m_password(std::move(password)), m_messages(messages) {}

CPackageLoader::~CPackageLoader() = default;

void CPackageLoader::SetPassword(std::string password) {
    m_password = std::move(password);
}

void CPackageLoader::Release() {
    m_walk.reset();
}

LoadOutcome CPackageLoader::LoadEntry(const std::string& path, std::int32_t position) {
    Begin(path, position);
    while (!Continue(UINT64_MAX)) {
    }
    return Finish();
}

void CPackageLoader::Fail(std::string_view message) {
    m_walk.reset();
    m_message = message;
    m_outcome.entry.reset();
    m_outcome.result = 0;
    m_done = true;
}

void CPackageLoader::Succeed() {
    m_outcome.result = 1;
    m_done = true;
}

LoadOutcome CPackageLoader::Finish() {
    LoadOutcome outcome = std::move(m_outcome);
    m_outcome = LoadOutcome{};
    const std::string_view message = std::exchange(m_message, std::string_view{});
    if (!message.empty()) {
        m_messages.ShowMessage(std::string(message));
    }
    return outcome;
}

bool CPackageLoader::OpenWalk(const std::string& path, const CFileIdentity& identity) {
    m_walk = std::make_unique<CWalk>(path, m_password, identity);
    // Read-only: the program never writes a package, so its modes are never touched.
    CZipArchive& zip = m_walk->zip;
    if (!zip.Open(path)) {
        Fail(IsContentError(zip.LastError()) ? kMsgCannotRead : kMsgFileNotFound);
        return false;
    }
    zip.SetPassword(m_password);
    const int index = zip.FindFile(kDataMember);
    if (index < 0) {
        Fail(kMsgFileNotFound);
        return false;
    }
    // The member is read straight from the archive: no copy of it lands on disk, and it is
    // decompressed only up to the entry kept.
    m_walk->member = zip.OpenFile(index);
    if (m_walk->member == nullptr) {
        Fail(IsContentError(zip.LastError()) ? kMsgCannotRead : kMsgFileNotFound);
        return false;
    }
    m_walk->archive = std::make_unique<CArchive>(*m_walk->member, CArchive::kDefaultBufferSize);
    // The header would be released at once: skipped, checked as strictly as a kept record
    // but never built.
    if (!m_walk->archive->SkipObject()) {
        Fail(kMsgIoError);
        return false;
    }
    m_walk->count = m_walk->archive->ReadCount();
    return true;
}

void CPackageLoader::Begin(const std::string& path, std::int32_t position) {
    m_outcome = LoadOutcome{};
    m_outcome.position = position;
    m_message = {};
    m_done = false;
    m_continued = false;

    // A folder passes this check; it is refused once its extension has been looked at.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return Fail(kMsgFileNotFound);
    }
    const std::string_view extension = Extension(path);
    if (extension != kExtensionLower && extension != kExtensionUpper) {
        return Fail(kMsgBadExtension);
    }
    // A folder named like a package is no package file; the archive layer would call it
    // "not a ZIP", which reads to the user as a damaged package.
    if (S_ISDIR(info.st_mode)) {
        return Fail(kMsgFileNotFound);
    }

    const CFileIdentity identity(info);
    const bool kept = m_walk != nullptr && m_walk->path == path &&
                      m_walk->password == m_password && m_walk->identity == identity;
    if (!kept) {
        m_walk.reset();
    }
    try {
        if (!kept && !OpenWalk(path, identity)) {
            return;
        }
        const std::uint32_t count = m_walk->count;
        std::int32_t p = position;
        if (p < 0 || (count >= 1 && static_cast<std::uint32_t>(p) >= count)) {
            p = 0;
        }
        m_outcome.position = p;
        if (count == 0) {
            m_walk.reset();  // nothing to go on to
            return Succeed();
        }
        m_target = static_cast<std::uint32_t>(p);
        m_continued = kept && m_target >= m_walk->next;
        // Behind where the kept walk stands: only a walk from the start gets there.
        if (kept && !m_continued) {
            m_walk.reset();
            OpenWalk(path, identity);
        }
    } catch (const CArchiveException& e) {
        // A stream that fails (wrong password found late, damaged data) is not a short one.
        Fail(e.Error() == ArchiveError::SourceError ? kMsgCannotRead : kMsgIoError);
    }
}

bool CPackageLoader::Continue(std::uint64_t bytes) {
    if (m_done) {
        return true;
    }
    try {
        CArchive& archive = *m_walk->archive;
        const std::uint64_t until =
            archive.Consumed() + std::min(bytes, UINT64_MAX - archive.Consumed());
        // The entries before the position would be released at once: skipped, never built.
        while (m_walk->next < m_target) {
            archive.SkipObject();
            ++m_walk->next;
            if (archive.Consumed() >= until) {
                return false;
            }
        }
        m_outcome.entry = archive.ReadObject();
        ++m_walk->next;
        // Modular, as a 32-bit position always was: past the top it turns negative and the
        // next load starts again at 0.
        m_outcome.position = static_cast<std::int32_t>(m_target + 1);
        Succeed();
    } catch (const CArchiveException& e) {
        Fail(e.Error() == ArchiveError::SourceError ? kMsgCannotRead : kMsgIoError);
    }
    return true;
}
