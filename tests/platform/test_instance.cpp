// Tests of the single-instance lock across processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ScopedEnv.h"
#include "SingleInstance.h"

namespace fs = std::filesystem;

namespace {

using State = CSingleInstanceLock::State;

class InstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir =
            (fs::temp_directory_path() / ("tavolix-instance-" + std::to_string(getpid()))).string();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Forks a child that waits until every write end of `start` (when given) is closed, takes
    // the lock (in the default folder when `fallback`), reports its state on a pipe and then
    // waits until every write end of the pipe `release` is closed (or it is killed).
    pid_t StartHolder(const int release[2], int* report, const int* start = nullptr,
                      bool fallback = false) {
        int pipeFds[2];
        EXPECT_EQ(pipe(pipeFds), 0);
        const pid_t child = fork();
        if (child == 0) {
            alarm(30);  // never outlive a broken test
            close(pipeFds[0]);
            close(release[1]);
            char byte;
            if (start != nullptr) {
                close(start[1]);
                while (read(start[0], &byte, 1) > 0) {
                }
            }
            const CSingleInstanceLock lock(fallback ? CSingleInstanceLock::DefaultFolder() : m_dir);
            const char state = static_cast<char>('0' + static_cast<int>(lock.GetState()));
            if (write(pipeFds[1], &state, 1) != 1)
                _exit(2);
            while (read(release[0], &byte, 1) > 0) {
            }
            _exit(0);
        }
        close(pipeFds[1]);
        *report = pipeFds[0];
        return child;
    }

    static State ReadState(int report) {
        char state = 0;
        EXPECT_EQ(read(report, &state, 1), 1);
        close(report);
        return static_cast<State>(state - '0');
    }

    std::string m_dir;
};

TEST_F(InstanceTest, HeldByOneProcessRefusesAnotherUntilItDies) {
    int release[2];
    ASSERT_EQ(pipe(release), 0);
    int report = -1;
    const pid_t holder = StartHolder(release, &report);
    ASSERT_GT(holder, 0);
    EXPECT_EQ(ReadState(report), State::Acquired);

    {
        const CSingleInstanceLock second(m_dir);
        EXPECT_EQ(second.GetState(), State::Refused);
    }
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(release[0]);
    close(release[1]);

    const CSingleInstanceLock after(m_dir);
    EXPECT_EQ(after.GetState(), State::Acquired);
    // And it is ours alone now, also against another open in this very process.
    EXPECT_EQ(CSingleInstanceLock(m_dir).GetState(), State::Refused);
}

// Twenty children held at a barrier and let go at once, so they take the lock at the same
// moment rather than in the order they were forked; repeated, each race in a fresh folder.
// Every other race goes without XDG_RUNTIME_DIR, so the racers also make the fallback folder.
TEST_F(InstanceTest, TwentyRacingStartsLeaveExactlyOneHolder) {
    for (int race = 0; race < 10; ++race) {
        SCOPED_TRACE(race);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        const bool fallback = race % 2 == 1;
        const CScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);  // read by the fallback races
        const CScopedEnv tmp("TMPDIR", m_dir.c_str());
        int start[2];
        int release[2];
        ASSERT_EQ(pipe(start), 0);
        ASSERT_EQ(pipe(release), 0);
        std::vector<pid_t> children;
        std::vector<int> reports;
        for (int i = 0; i < 20; ++i) {
            int report = -1;
            children.push_back(StartHolder(release, &report, start, fallback));
            reports.push_back(report);
        }
        close(start[0]);
        close(start[1]);  // the barrier opens
        int acquired = 0;
        int refused = 0;
        for (int report : reports) {
            const State state = ReadState(report);
            acquired += state == State::Acquired;
            refused += state == State::Refused;
        }
        close(release[1]);  // every child has answered while all of them were alive
        for (pid_t child : children)
            waitpid(child, nullptr, 0);
        close(release[0]);
        EXPECT_EQ(acquired, 1);
        EXPECT_EQ(refused, 19);
        if (fallback) {
            const std::string folder = m_dir + "/tavolix-" + std::to_string(getuid());
            EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        }
    }
}

TEST_F(InstanceTest, LockIsNotInheritedByStartedPrograms) {
    const CSingleInstanceLock lock(m_dir);
    ASSERT_EQ(lock.GetState(), State::Acquired);
    // A program started by the holder must not hold the lock on after the holder is gone.
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const fs::path target = fs::read_symlink(entry.path(), error);
        if (error || target.filename() != "Tavolix_Event.lock")
            continue;
        ++found;
        const int fd = std::stoi(entry.path().filename().string());
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_EQ(found, 1);
}

TEST_F(InstanceTest, FallbackFolderIsMadePrivateAndALooseOneIsRefused) {
    const CScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const CScopedEnv tmp("TMPDIR", m_dir.c_str());
    const std::string folder = m_dir + "/tavolix-" + std::to_string(getuid());
    EXPECT_EQ(CSingleInstanceLock::DefaultFolder(), folder);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // An open folder under the shared temporary folder is not used, nor is it tightened.
    fs::permissions(folder, fs::perms::all);
    EXPECT_EQ(CSingleInstanceLock::DefaultFolder(), "");
    const CSingleInstanceLock lock;
    EXPECT_EQ(lock.GetState(), State::Failed);
    EXPECT_EQ(lock.GetFolder(), "");
    EXPECT_NE(lock.GetError().find(folder + ": mode 777, not 700"), std::string::npos)
        << lock.GetError();
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::all);
    EXPECT_EQ(CSingleInstanceLock("").GetState(), State::Failed);
}

// Changes the owner of `path` to the user nobody; false (with the reason printed) when this
// process may not, as a plain user may not.
bool GiveToAnotherUser(const std::string& path) {
    if (lchown(path.c_str(), 65534, 65534) == 0)
        return true;
    std::printf("cannot give %s to another user (%s): needs root\n", path.c_str(),
                std::strerror(errno));
    return false;
}

// Whatever is wrong with the runtime folder, the lock goes to the private fallback folder, so
// that copies started alike still find each other.
TEST_F(InstanceTest, UnusableRuntimeFolderFallsBackToThePrivateFolder) {
    const std::string fallback = m_dir + "/tmp/tavolix-" + std::to_string(getuid());
    const std::string runtime = m_dir + "/runtime";
    const struct {
        const char* what;
        std::function<bool()> make;  // false: the case cannot be made here
        const char* why;             // what the check says about it
    } cases[] = {
        {"missing", [] { return true; }, "No such file or directory"},
        {"owned by another user",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::owner_all);
             return GiveToAnotherUser(runtime);
         },
         "owned by user 65534"},
        {"mode 755",
         [&] {
             fs::create_directory(runtime);
             fs::permissions(runtime, fs::perms::owner_all | fs::perms::group_read |
                                          fs::perms::group_exec | fs::perms::others_read |
                                          fs::perms::others_exec);
             return true;
         },
         "mode 755, not 700"},
        {"a link to a private folder",
         [&] {
             fs::create_directory(m_dir + "/real");
             fs::permissions(m_dir + "/real", fs::perms::owner_all);
             fs::create_directory_symlink(m_dir + "/real", runtime);
             return true;
         },
         "a symbolic link"},
        {"a file", [&] { return static_cast<bool>(std::ofstream(runtime) << "x"); },
         "not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(m_dir);
        fs::create_directories(m_dir + "/tmp");
        if (!c.make()) {
            std::printf("skipped: runtime folder %s\n", c.what);
            continue;
        }
        const CScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
        const CScopedEnv tmp("TMPDIR", (m_dir + "/tmp").c_str());
        EXPECT_NE(CSingleInstanceLock::CheckPrivateFolder(runtime).find(c.why), std::string::npos)
            << CSingleInstanceLock::CheckPrivateFolder(runtime);
        const CSingleInstanceLock lock;
        EXPECT_EQ(lock.GetState(), State::Acquired);
        EXPECT_EQ(lock.GetFolder(), fallback);
        EXPECT_TRUE(fs::exists(fallback + "/Tavolix_Event.lock"));
        EXPECT_FALSE(fs::exists(runtime + "/Tavolix_Event.lock"));
        EXPECT_EQ(CSingleInstanceLock().GetState(), State::Refused);
    }

    // A runtime folder that is fine is the first choice.
    fs::remove_all(m_dir);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    const CScopedEnv xdg("XDG_RUNTIME_DIR", runtime.c_str());
    const CScopedEnv tmp("TMPDIR", m_dir.c_str());
    const CSingleInstanceLock lock;
    EXPECT_EQ(lock.GetState(), State::Acquired);
    EXPECT_EQ(lock.GetFolder(), runtime);
}

// Another user made our fallback folder first, and the runtime folder is unusable too: no lock
// at all, and the error says why for each folder.
TEST_F(InstanceTest, FallbackMadeFirstByAnotherUserLeavesNoLock) {
    const std::string fallback = m_dir + "/tavolix-" + std::to_string(getuid());
    fs::create_directory(fallback);
    fs::permissions(fallback, fs::perms::owner_all);
    if (!GiveToAnotherUser(fallback))
        GTEST_SKIP() << "a folder of another user needs root to make";
    const CScopedEnv xdg("XDG_RUNTIME_DIR", (m_dir + "/gone").c_str());
    const CScopedEnv tmp("TMPDIR", m_dir.c_str());
    const CSingleInstanceLock lock;
    EXPECT_EQ(lock.GetState(), State::Failed);
    EXPECT_EQ(lock.GetError(), m_dir + "/gone: No such file or directory\n" + fallback +
                                   ": owned by user 65534, not by this user");
    EXPECT_FALSE(fs::exists(fallback + "/Tavolix_Event.lock"));
    EXPECT_EQ(CSingleInstanceLock::DefaultFolder(), "");
}

}  // namespace
