// The local channel by which a later start of the program reaches the running copy.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

// One request line goes each way: a later start connects to a stream socket beside the
// instance lock, sends a line and reads the running copy's one-line answer.
namespace channel {

// A request or answer longer than this (without its newline) is not one.
constexpr std::size_t kMaxLine = 1024;

enum class ErrorKind {
    None,
    PathTooLong,  // the socket's name does not fit an AF_UNIX address, even beside its folder
    Socket,       // no socket could be made
    Bind,         // the socket's place could not be taken
    Listen,
    Connect,      // nothing listens there (or not in time), or connecting failed otherwise
    Timeout,      // connected, but the answer did not come in time
    Closed,       // the other side closed before a whole line
    LineTooLong,  // more than kMaxLine bytes without a newline
    Io,           // reading or writing failed
};

struct Error {
    ErrorKind kind = ErrorKind::None;
    std::string message;  // what failed and the system's reason

    explicit operator bool() const { return kind != ErrorKind::None; }
};

// One end of a connection, non-blocking, closed with the object.
class CConnection {
public:
    CConnection() = default;
    explicit CConnection(int fd) : m_fd(fd) {}
    ~CConnection();
    CConnection(CConnection&& other) noexcept;
    CConnection& operator=(CConnection&& other) noexcept;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int GetDescriptor() const { return m_fd; }

    enum class ReadState { Pending, Line, Closed, TooLong, Failed };
    // Reads what has arrived, never waiting. Line: `line` holds the first line, without its
    // newline. Pending: no whole line yet. At most kMaxLine + 1 bytes are ever held.
    ReadState ReadLine(std::string& line, Error* error = nullptr);
    // Sends `data` without waiting; false (with the reason) unless all of it went. An answer
    // line fits the socket's buffer.
    bool Write(std::string_view data, Error* error = nullptr);
    void Close();

private:
    int m_fd = -1;
    std::string m_buffer;
};

// The running copy's end: a listening socket whose file replaces whatever was at its path (the
// caller holds the instance lock, so a file there is a crashed copy's), mode 0600, and which
// is removed again with the object.
class CListener {
public:
    CListener() = default;
    ~CListener();
    CListener(const CListener&) = delete;
    CListener& operator=(const CListener&) = delete;

    Error Listen(const std::string& path);
    // For an event loop to watch: readable when a connection waits.
    int GetDescriptor() const { return m_fd; }
    // The next waiting connection, non-blocking; a closed one when none waits.
    CConnection Accept();

private:
    int m_fd = -1;
    std::string m_strPath;
    dev_t m_dev = 0;  // the socket file, so that only our own is removed
    ino_t m_ino = 0;
};

// A later start's end. Connecting is tried again until the deadline while nothing listens
// yet: the running copy may hold the lock and not yet listen, or not yet have replaced a
// crashed copy's socket.
class CClient {
public:
    explicit CClient(int nTimeoutMs);

    Error Connect(const std::string& path);
    // Sends `data` as given (a request is a line ending in a newline).
    Error Send(std::string_view data);
    // Waits for the answer line, without its newline.
    Error ReceiveLine(std::string& line);

private:
    int RemainingMs() const;

    long long m_deadlineMs;  // on the monotonic clock
    CConnection m_connection;
};

// Connect, send `request` and a newline, and wait for the answer, all within `nTimeoutMs`.
Error Request(const std::string& path, std::string_view request, int nTimeoutMs,
              std::string& answer);

}  // namespace channel
