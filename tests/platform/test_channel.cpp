// Tests of the channel between a later start and the running copy.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "InstanceChannel.h"

namespace fs = std::filesystem;
using namespace channel;

namespace {

using ReadState = CConnection::ReadState;

// No error, or the failure says which and why.
::testing::AssertionResult Ok(const Error& error) {
    if (!error)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << error.message;
}

class ChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("channel-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "Tavolix_Event.socket").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A client connected to `listener` and the running copy's end of it. Connections wait in
    // the listener's queue, so both ends work from this one thread.
    CConnection Connect(CListener& listener, CClient& client) {
        EXPECT_TRUE(Ok(client.Connect(m_path)));
        CConnection accepted = listener.Accept();
        EXPECT_TRUE(accepted.IsOpen());
        return accepted;
    }

    // What a crashed copy leaves: a bound socket file that nobody listens on.
    void LeaveDeadSocket() {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, m_path.c_str());
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(ChannelTest, RequestAndAnswerWithTheFileForThisUserOnly) {
    CListener listener;
    ASSERT_TRUE(Ok(listener.Listen(m_path)));
    struct stat st {};
    ASSERT_EQ(lstat(m_path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777U, 0600U);
    EXPECT_EQ(listener.Accept().IsOpen(), false);  // nobody waits: no blocking either

    CClient client(1000);
    CConnection server = Connect(listener, client);
    EXPECT_TRUE(Ok(client.Send("show\n")));
    std::string line;
    EXPECT_EQ(server.ReadLine(line), ReadState::Line);
    EXPECT_EQ(line, "show");
    EXPECT_TRUE(server.Write("ok\n"));
    server.Close();
    EXPECT_TRUE(Ok(client.ReceiveLine(line)));
    EXPECT_EQ(line, "ok");
}

// The new copy holds the lock, so whatever is at the path is a crashed copy's; the file goes
// with the listener, unless a later listener has taken the place meanwhile.
TEST_F(ChannelTest, TakesOverWhatACrashLeftAndRemovesOnlyItsOwnFile) {
    LeaveDeadSocket();
    {
        CClient client(50);
        EXPECT_EQ(client.Connect(m_path).kind, ErrorKind::Connect);
    }
    {
        CListener listener;
        ASSERT_TRUE(Ok(listener.Listen(m_path)));
        CClient client(1000);
        Connect(listener, client);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_path)));

    std::ofstream(m_path) << "stale";
    auto first = std::make_unique<CListener>();
    ASSERT_TRUE(Ok(first->Listen(m_path)));
    CListener second;
    ASSERT_TRUE(Ok(second.Listen(m_path)));
    first.reset();
    CClient client(1000);
    Connect(second, client);
}

// A path longer than a socket address holds, as under a deep TMPDIR, still works.
TEST_F(ChannelTest, ReachesASocketInADeepFolder) {
    const fs::path deep = m_dir / std::string(100, 'd');
    fs::create_directories(deep);
    m_path = (deep / "Tavolix_Event.socket").string();
    ASSERT_GT(m_path.size(), sizeof(sockaddr_un::sun_path));
    CListener listener;
    ASSERT_TRUE(Ok(listener.Listen(m_path)));
    EXPECT_TRUE(fs::is_socket(m_path));
    CClient client(1000);
    CConnection server = Connect(listener, client);
    EXPECT_TRUE(Ok(client.Send("show\n")));
    std::string line;
    EXPECT_EQ(server.ReadLine(line), ReadState::Line);
    EXPECT_EQ(line, "show");
}

TEST_F(ChannelTest, ListenFailuresCarryTheReason) {
    const std::string longPath = (m_dir / std::string(120, 'x')).string();
    fs::create_directories(m_path);  // a folder in the socket's place cannot be replaced
    const struct {
        std::string path;
        ErrorKind kind;
        const char* reason;
    } cases[] = {
        {longPath, ErrorKind::PathTooLong, "longer than"},
        {(m_dir / "missing" / "s").string(), ErrorKind::Bind, std::strerror(ENOENT)},
        {m_path, ErrorKind::Bind, std::strerror(EISDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        CListener listener;
        const Error error = listener.Listen(c.path);
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_NE(error.message.find(c.path), std::string::npos) << error.message;
        EXPECT_NE(error.message.find(c.reason), std::string::npos) << error.message;
        EXPECT_EQ(listener.GetDescriptor(), -1);
    }
    EXPECT_EQ(CClient(10).Connect(longPath).kind, ErrorKind::PathTooLong);
}

// The running copy reads without waiting and holds at most the bound and one byte.
TEST_F(ChannelTest, ReadsOneBoundedLineAtATime) {
    CListener listener;
    ASSERT_TRUE(Ok(listener.Listen(m_path)));
    const std::string longest(kMaxLine, 'x');
    const struct {
        const char* name;
        std::string sent;
        bool closeAfter;
        ReadState state;
        std::string line;
    } cases[] = {
        {"nothing yet", "", false, ReadState::Pending, ""},
        {"half a line", "sho", false, ReadState::Pending, ""},
        {"an empty line", "\n", false, ReadState::Line, ""},
        {"the longest line", longest + "\n", false, ReadState::Line, longest},
        {"one byte too long", longest + "x", false, ReadState::TooLong, ""},
        {"long with a newline later", std::string(4096, 'x') + "\n", false, ReadState::TooLong, ""},
        {"closed after half a line", "sho", true, ReadState::Closed, ""},
        {"closed at once", "", true, ReadState::Closed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CClient client(1000);
        CConnection server = Connect(listener, client);
        EXPECT_TRUE(Ok(client.Send(c.sent)));
        if (c.closeAfter) {
            client = CClient(0);
        }
        std::string line = "<unset>";
        Error error;
        EXPECT_EQ(server.ReadLine(line, &error), c.state);
        if (c.state == ReadState::Line) {
            EXPECT_EQ(line, c.line);
        }
        if (c.state == ReadState::TooLong) {
            EXPECT_EQ(error.kind, ErrorKind::LineTooLong);
        }
    }

    // Two lines in one write come out one by one; the rest of half a line completes it.
    CClient client(1000);
    CConnection server = Connect(listener, client);
    EXPECT_TRUE(Ok(client.Send("show\nnext\nsh")));
    std::string line;
    EXPECT_EQ(server.ReadLine(line), ReadState::Line);
    EXPECT_EQ(line, "show");
    EXPECT_EQ(server.ReadLine(line), ReadState::Line);
    EXPECT_EQ(line, "next");
    EXPECT_EQ(server.ReadLine(line), ReadState::Pending);
    EXPECT_TRUE(Ok(client.Send("ow\n")));
    EXPECT_EQ(server.ReadLine(line), ReadState::Line);
    EXPECT_EQ(line, "show");
}

// A later start never hangs: each way the running copy can fail it gets a typed error.
TEST_F(ChannelTest, ClientFailuresAreTypedAndEndByTheDeadline) {
    std::string answer;
    Error error = Request(m_path, "show", 50, answer);
    EXPECT_EQ(error.kind, ErrorKind::Connect);
    EXPECT_NE(error.message.find(std::strerror(ENOENT)), std::string::npos) << error.message;

    std::ofstream(m_path) << "not a socket";
    EXPECT_EQ(Request(m_path, "show", 50, answer).kind, ErrorKind::Connect);
    fs::remove(m_path);

    CListener listener;
    ASSERT_TRUE(Ok(listener.Listen(m_path)));
    {
        CClient client(50);
        CConnection server = Connect(listener, client);  // accepted, never answered
        EXPECT_EQ(client.ReceiveLine(answer).kind, ErrorKind::Timeout);
    }
    {
        CClient client(1000);
        Connect(listener, client).Close();
        EXPECT_EQ(client.ReceiveLine(answer).kind, ErrorKind::Closed);
    }
    {
        CClient client(1000);
        CConnection server = Connect(listener, client);
        EXPECT_TRUE(server.Write(std::string(kMaxLine + 1, 'x')));
        EXPECT_EQ(client.ReceiveLine(answer).kind, ErrorKind::LineTooLong);
    }
}

// The running copy may hold the lock and not listen yet: the later start tries again.
TEST_F(ChannelTest, ClientWaitsForAListenerThatComesLate) {
    std::string answer;
    Error error;
    std::thread later([&] { error = Request(m_path, "show", 5000, answer); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CListener listener;
    EXPECT_TRUE(Ok(listener.Listen(m_path)));
    const auto wait = [](int fd) {
        pollfd readable{fd, POLLIN, 0};
        return poll(&readable, 1, 5000) == 1;
    };
    EXPECT_TRUE(wait(listener.GetDescriptor()));
    CConnection server = listener.Accept();
    std::string line;
    while (server.ReadLine(line) == ReadState::Pending && wait(server.GetDescriptor())) {
    }
    EXPECT_EQ(line, "show");
    EXPECT_TRUE(server.Write("ok\n"));
    later.join();  // by its own deadline at the latest
    EXPECT_TRUE(Ok(error));
    EXPECT_EQ(answer, "ok");
}

}  // namespace
