// CSingleInstanceLock over flock, in this user's private runtime folder or its fallback.
#include "SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

// The user id in the name keeps users apart in a shared temporary folder: user 1000 without TMPDIR
// gets /tmp/tavolix-1000. A relative TMPDIR counts as unset.
std::string FallbackFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(IsAbsolute(tmp) ? tmp : "/tmp") + "/tavolix-" + std::to_string(::getuid());
}

void AddError(std::string& errors, const std::string& folder, const std::string& why) {
    if (!errors.empty())
        errors += '\n';
    errors += folder + ": " + why;
}

}  // namespace

std::vector<std::string> CSingleInstanceLock::CandidateFolders() {
    std::vector<std::string> folders;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (IsAbsolute(runtime))
        folders.emplace_back(runtime);
    folders.push_back(FallbackFolder());
    return folders;
}

std::string CSingleInstanceLock::CheckPrivateFolder(const std::string& folder) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it, and the link test below could never
    // match.
    if (::lstat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISLNK(st.st_mode))
        return "a symbolic link, not a folder";
    if (!S_ISDIR(st.st_mode))
        return "not a folder";
    if (st.st_uid != ::getuid())
        return "owned by user " + std::to_string(st.st_uid) + ", not by this user";
    // The mask keeps the setuid, setgid and sticky bits, so 01700 is refused just as 0755 is. At
    // most four octal digits result, which fit the buffer below.
    const unsigned mode = st.st_mode & 07777U;
    if (mode != 0700U) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "%o", mode);
        return std::string("mode ") + octal + ", not 700";
    }
    return {};
}

std::string CSingleInstanceLock::DefaultFolder() {
    const std::string fallback = FallbackFolder();
    for (const std::string& folder : CandidateFolders()) {
        if (folder == fallback)
            ::mkdir(folder.c_str(), 0700);  // an existing one is checked like any other
        if (CheckPrivateFolder(folder).empty())
            return folder;
    }
    return {};
}

CSingleInstanceLock::CSingleInstanceLock() {
    const std::string fallback = FallbackFolder();
    for (const std::string& folder : CandidateFolders()) {
        if (folder == fallback)
            ::mkdir(folder.c_str(), 0700);
        const std::string wrong = CheckPrivateFolder(folder);
        if (!wrong.empty()) {
            AddError(m_strError, folder, wrong);
            continue;
        }
        // A refusal ends the search too: going on to the next folder could win a second lock there
        // while the first copy still runs. When no folder settles it, m_state keeps its initial
        // Failed.
        if (TryLock(folder))
            return;
    }
}

CSingleInstanceLock::CSingleInstanceLock(const std::string& folder) {
    if (folder.empty()) {
        m_strError = "no folder for the lock";
        return;
    }
    TryLock(folder);
}

// True means the question is settled, as Acquired or Refused; false lets the constructor try the
// next folder.
bool CSingleInstanceLock::TryLock(const std::string& folder) {
    const std::string path = folder + "/" + kLockName + ".lock";
    // Close-on-exec: a program started from here must not inherit the lock and keep it.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        AddError(m_strError, path, std::strerror(errno));
        return false;
    }
    // LOCK_NB makes flock return at once when the lock is taken. The lock lasts as long as the
    // open descriptor, so m_fd stays open after success.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = State::Acquired;
        m_strFolder = folder;
        return true;
    }
    // Saved first, since close may overwrite errno.
    const int error = errno;
    ::close(m_fd);
    m_fd = -1;
    // EWOULDBLOCK alone means that another holder has the lock; other errors say the file cannot
    // be locked here.
    if (error != EWOULDBLOCK) {
        AddError(m_strError, path, std::strerror(error));
        return false;
    }
    m_state = State::Refused;
    m_strFolder = folder;
    return true;
}

// Closing releases the lock. The file itself stays: removing it would let a later copy lock a new
// file of the same name while another still held the old one.
CSingleInstanceLock::~CSingleInstanceLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}
