// The instance channel over an AF_UNIX stream socket, with POSIX calls only.
#include "InstanceChannel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace channel {
namespace {

// The number comes in as an argument because cleanup such as close or unlink may change errno
// before the message is made.
Error Fail(ErrorKind kind, const std::string& what, int error) {
    return {kind, what + ": " + std::strerror(error)};
}

void Report(Error* error, Error value) {
    if (error != nullptr)
        *error = std::move(value);
}

Error PathTooLong(const std::string& path) {
    // One byte of sun_path is kept for the terminating zero, so an array of 108 bytes gives a
    // limit of 107.
    return {ErrorKind::PathTooLong, path + ": longer than a local socket's path may be (" +
                                        std::to_string(sizeof(sockaddr_un::sun_path) - 1) +
                                        " bytes)"};
}

// A socket's address. Linux: a path too long for sun_path (a deep TMPDIR) is reached through
// a descriptor of its folder, /proc/self/fd/<n>/<name>, which the kernel resolves as any path.
class CAddress {
public:
    // Must outlive the bind or connect that uses it: the /proc/self/fd name resolves only while
    // m_folderFd is open. Copying is barred so that the descriptor is closed once.
    CAddress() = default;
    ~CAddress() {
        if (m_folderFd >= 0)
            ::close(m_folderFd);
    }
    CAddress(const CAddress&) = delete;
    CAddress& operator=(const CAddress&) = delete;

    // `kind`: what an unusable folder counts as.
    Error Make(const std::string& path, ErrorKind kind) {
        m_address.sun_family = AF_UNIX;
        std::string name = path;
        if (path.size() >= sizeof m_address.sun_path) {
            const std::size_t slash = path.rfind('/');
            // Without a slash, or with nothing after the last one, there is no folder and file
            // name to split.
            if (slash == std::string::npos || slash + 1 == path.size())
                return PathTooLong(path);
            const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
            m_folderFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (m_folderFd < 0)
                return Fail(kind, folder, errno);
            // The substring starts at the slash itself, which supplies the separator after the
            // descriptor number.
            name = "/proc/self/fd/" + std::to_string(m_folderFd) + path.substr(slash);
        }
        // An empty name is refused too, since Linux reads a leading zero byte as an abstract
        // address with no file.
        if (name.empty() || name.size() >= sizeof m_address.sun_path)
            return PathTooLong(path);
        // The terminating zero is already there: m_address starts zeroed and the name is shorter
        // than the array.
        std::memcpy(m_address.sun_path, name.data(), name.size());
        return {};
    }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&m_address); }
    socklen_t Size() const { return sizeof m_address; }

private:
    sockaddr_un m_address{};
    int m_folderFd = -1;
};

// Monotonic, so setting the system clock cannot stretch or cut a deadline. For example, 12 s and
// 345678901 ns give 12345.
long long NowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits until `fd` has `events`; false on the deadline.
bool WaitFor(int fd, short events, int nTimeoutMs, Error& error) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, nTimeoutMs);
        // A hang-up or socket error also counts as ready; the send or recv that follows reports
        // it.
        if (ready > 0)
            return true;
        // `error` stays unset here, which is how callers tell a timeout from a failed poll.
        if (ready == 0)
            return false;
        if (errno != EINTR) {
            error = Fail(ErrorKind::Io, "waiting on the running copy", errno);
            return false;
        }
    }
}

}  // namespace

CConnection::~CConnection() {
    Close();
}

// The source is left with -1, so its destructor does not close the descriptor that has moved here.
CConnection::CConnection(CConnection&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_buffer(std::move(other.m_buffer)) {}

CConnection& CConnection::operator=(CConnection&& other) noexcept {
    // Without this check, assigning an object to itself would close the descriptor it is meant to
    // keep.
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
        m_buffer = std::move(other.m_buffer);
    }
    return *this;
}

// Can be called repeatedly. Buffered bytes go as well, so a reused object cannot return a line
// from its former connection.
void CConnection::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

CConnection::ReadState CConnection::ReadLine(std::string& line, Error* error) {
    for (;;) {
        // The buffer is searched before the socket is read, because one recv may bring several
        // lines. With "a\nb" buffered, this call returns "a" and keeps "b" for the next.
        const std::size_t newline = m_buffer.find('\n');
        if (newline != std::string::npos) {
            line.assign(m_buffer, 0, newline);
            m_buffer.erase(0, newline + 1);
            return ReadState::Line;
        }
        // A line of exactly 1024 bytes passes, as its newline is byte 1025; 1025 bytes without a
        // newline do not. Past this check the room left for recv is at least one byte, so a result
        // of 0 does mean the peer closed.
        if (m_buffer.size() > kMaxLine) {
            Report(error, {ErrorKind::LineTooLong,
                           "more than " + std::to_string(kMaxLine) + " bytes without a newline"});
            return ReadState::TooLong;
        }
        if (m_fd < 0) {
            Report(error, {ErrorKind::Closed, "the connection is closed"});
            return ReadState::Closed;
        }
        // Never more than the bound and one byte: enough to tell a line that is too long.
        char chunk[kMaxLine + 1];
        const ssize_t got = ::recv(m_fd, chunk, kMaxLine + 1 - m_buffer.size(), MSG_DONTWAIT);
        if (got > 0) {
            m_buffer.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0) {
            Report(error, {ErrorKind::Closed, "closed before a whole line"});
            return ReadState::Closed;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return ReadState::Pending;
        Report(error, Fail(ErrorKind::Io, "reading a line", errno));
        return ReadState::Failed;
    }
}

bool CConnection::Write(std::string_view data, Error* error) {
    while (!data.empty()) {
        if (m_fd < 0) {
            Report(error, {ErrorKind::Closed, "the connection is closed"});
            return false;
        }
        // No SIGPIPE from a peer that has gone.
        const ssize_t sent = ::send(m_fd, data.data(), data.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        // A full socket buffer (EAGAIN) is a failure here, unlike in CClient::Send, which waits.
        // Part of the data may have gone by then.
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            Report(error, Fail(ErrorKind::Io, "writing a line", errno));
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

CListener::~CListener() {
    if (m_fd < 0)
        return;
    ::close(m_fd);
    // A copy started after ours may have taken the place over; its file stays.
    struct stat st {};
    if (::lstat(m_strPath.c_str(), &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino)
        ::unlink(m_strPath.c_str());
}

Error CListener::Listen(const std::string& path) {
    CAddress address;
    if (Error error = address.Make(path, ErrorKind::Bind))
        return error;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Fail(ErrorKind::Socket, "a local socket", errno);
    // Linux makes the file with the socket's own mode (less the umask): only this user.
    ::fchmod(fd, 0600);
    // bind fails with EADDRINUSE if the name exists, so the old file has to go first; a missing
    // one is fine.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        // Saved before close, which may overwrite errno.
        const int error = errno;
        ::close(fd);
        return Fail(ErrorKind::Bind, path + ": the old socket stays", error);
    }
    if (::bind(fd, address.Get(), address.Size()) != 0) {
        const int error = errno;
        ::close(fd);
        return Fail(ErrorKind::Bind, path, error);
    }
    struct stat st {};
    // Mode and identity are settled before listen, so no client connects earlier. Until then
    // clients get ECONNREFUSED, which CClient::Connect retries.
    if (::chmod(path.c_str(), 0600) != 0 || ::lstat(path.c_str(), &st) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return Fail(ErrorKind::Bind, path, error);
    }
    if (::listen(fd, SOMAXCONN) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(path.c_str());
        return Fail(ErrorKind::Listen, path, error);
    }
    // Set only once everything has succeeded: after a failed first Listen, m_fd is still -1 and
    // the destructor removes nothing.
    m_fd = fd;
    m_strPath = path;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    return {};
}

CConnection CListener::Accept() {
    if (m_fd < 0)
        return {};
    for (;;) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            return CConnection(fd);
        // A client that gave up while waiting is no reason to stop.
        if (errno != EINTR && errno != ECONNABORTED)
            return {};
    }
}

// The deadline is fixed here and shared by Connect, Send and ReceiveLine, so time spent in one is
// lost to the next. A negative timeout counts as 0.
CClient::CClient(int nTimeoutMs) : m_deadlineMs(NowMs() + (nTimeoutMs > 0 ? nTimeoutMs : 0)) {}

int CClient::RemainingMs() const {
    const long long left = m_deadlineMs - NowMs();
    // Never negative, because poll would take a negative timeout as waiting forever.
    return left > 0 ? static_cast<int>(left) : 0;
}

Error CClient::Connect(const std::string& path) {
    CAddress address;
    if (Error error = address.Make(path, ErrorKind::Connect))
        return error;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return Fail(ErrorKind::Socket, "a local socket", errno);
        // Owns the descriptor at once, so each failed try closes its socket and the next starts
        // with a new one.
        CConnection connection(fd);
        if (::connect(fd, address.Get(), address.Size()) == 0) {
            m_connection = std::move(connection);
            return {};
        }
        const int error = errno;
        // Not there yet, a crashed copy's file, or a full queue: worth another try.
        const bool again =
            error == ENOENT || error == ECONNREFUSED || error == EAGAIN || error == EINTR;
        // Checked after the attempt, so even a timeout of 0 gets one try.
        if (!again || RemainingMs() == 0)
            return Fail(ErrorKind::Connect, path, error);
        timespec pause{0, 20 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

Error CClient::Send(std::string_view data) {
    while (!data.empty()) {
        Error error;
        if (!WaitFor(m_connection.GetDescriptor(), POLLOUT, RemainingMs(), error))
            return error ? error : Error{ErrorKind::Timeout, "sending the request: timed out"};
        const ssize_t sent = ::send(m_connection.GetDescriptor(), data.data(), data.size(),
                                    MSG_DONTWAIT | MSG_NOSIGNAL);
        if (sent < 0) {
            // Readiness can pass before the send, so the loop goes back to waiting, still under
            // the same deadline.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return Fail(ErrorKind::Io, "sending the request", errno);
        }
        data.remove_prefix(static_cast<std::size_t>(sent));
    }
    return {};
}

Error CClient::ReceiveLine(std::string& line) {
    for (;;) {
        Error error;
        // Read before waiting: the line may already be buffered, and poll would not report those
        // bytes.
        switch (m_connection.ReadLine(line, &error)) {
            case CConnection::ReadState::Line:
                return {};
            case CConnection::ReadState::Pending:
                // Leaves only the switch, going on to the wait below.
                break;
            case CConnection::ReadState::Closed:
            case CConnection::ReadState::TooLong:
            case CConnection::ReadState::Failed:
                return error;
        }
        if (!WaitFor(m_connection.GetDescriptor(), POLLIN, RemainingMs(), error))
            return error ? error : Error{ErrorKind::Timeout, "no answer in time"};
    }
}

// `answer` is assigned only when a whole line arrives. The connection closes on return, so each
// request uses its own.
Error Request(const std::string& path, std::string_view request, int nTimeoutMs,
              std::string& answer) {
    CClient client(nTimeoutMs);
    if (Error error = client.Connect(path))
        return error;
    std::string line(request);
    line += '\n';
    if (Error error = client.Send(line))
        return error;
    return client.ReceiveLine(answer);
}

}  // namespace channel
