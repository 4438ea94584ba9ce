// Tests of the private profile functions and the settings path.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "PrivateProfile.h"
#include "ScopedEnv.h"
#include "SettingsPath.h"

namespace fs = std::filesystem;

namespace {

// Comments, a key outside any section, odd spacing, a repeated section in another case.
constexpr const char* kFixture =
    "; settings\n"
    "orphan=1\n"
    "[Main]\n"
    "File1 = /home/u/a b.tvx  \n"
    "Position1=12\n"
    "  position2 =  -7xyz\n"
    "Position3=\n"
    "not a key line\n"
    "# a comment = not a key\n"
    "\n"
    "[Other]\n"
    "Position1=99\n"
    "\n"
    "[MAIN]\n"
    "Late=yes\n";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string GetString(const char* section, const char* key, const char* def,
                      const std::string& path, std::uint32_t size = 4096) {
    std::string buffer(size, '\x7f');
    const std::uint32_t length =
        GetPrivateProfileStringA(section, key, def, buffer.data(), size, path);
    EXPECT_EQ(buffer[length], '\0');
    return buffer.substr(0, length);
}

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tavolix-profile-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "tavolix.ini").string();
    }
    void TearDown() override {
        if (!HasFailure())
            fs::remove_all(m_dir);
    }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(ProfileTest, ReadsWithWindowsRules) {
    WriteText(m_path, kFixture);
    const struct {
        const char* section;
        const char* key;
        const char* value;  // null: missing
    } strings[] = {
        {"Main", "File1", "/home/u/a b.tvx"}, {"main", "FILE1", "/home/u/a b.tvx"},
        {"Main", "Position2", "-7xyz"},       {"Main", "Position3", ""},
        {"Other", "Position1", "99"},         {"Main", "Late", "yes"},
        {"Main", "orphan", nullptr},          {"Main", "not a key line", nullptr},
        {"Main", "# a comment", nullptr},     {"Missing", "File1", nullptr},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(testing::Message() << c.section << "/" << c.key);
        EXPECT_EQ(GetString(c.section, c.key, "dflt", m_path), c.value ? c.value : "dflt");
    }
    EXPECT_EQ(GetString("Main", "Nothing", nullptr, m_path), "");

    const struct {
        const char* key;
        int expected;
    } ints[] = {
        {"Position1", 12},  // plain
        {"Position2", -7},  // leading number only, with its sign
        {"Position3", 42},  // empty value: the default
        {"Position9", 42},  // missing: the default
        {"File1", 0},       // no digits
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetPrivateProfileIntA("MAIN", c.key, 42, m_path), c.expected);
    }
    EXPECT_EQ(GetString("Main", "File1", "", (m_dir / "none.ini").string()), "");
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 5, (m_dir / "none.ini").string()), 5);
}

TEST_F(ProfileTest, IntegersRoundTripAndClamp) {
    for (const char* text : {"0", "-1", "+5", "2147483647", "-2147483648"}) {
        ASSERT_TRUE(WritePrivateProfileStringA("Main", "N", text, m_path));
        EXPECT_EQ(GetPrivateProfileIntA("Main", "N", 7, m_path), std::atoi(text)) << text;
    }
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "N", "99999999999", m_path));
    EXPECT_EQ(GetPrivateProfileIntA("Main", "N", 7, m_path), INT_MAX);
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "N", "-99999999999", m_path));
    EXPECT_EQ(GetPrivateProfileIntA("Main", "N", 7, m_path), INT_MIN);
}

TEST_F(ProfileTest, StringsAreCutToTheBuffer) {
    const std::string longValue(5000, 'v');
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Long", longValue.c_str(), m_path));
    EXPECT_EQ(GetString("Main", "Long", "", m_path), std::string(4095, 'v'));
    EXPECT_EQ(GetString("Main", "Long", "", m_path, 1), "");
    EXPECT_EQ(GetString("Main", "Missing", "defaults", m_path, 4), "def");
    char untouched = 'x';
    EXPECT_EQ(GetPrivateProfileStringA("Main", "Long", "", &untouched, 0, m_path), 0u);
    EXPECT_EQ(untouched, 'x');
}

TEST_F(ProfileTest, WritesKeepEverythingElseInPlace) {
    WriteText(m_path, kFixture);
    ASSERT_TRUE(WritePrivateProfileStringA("MAIN", "POSITION1", "3", m_path));      // replace
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "File2", "/b.tvx", m_path));     // add
    ASSERT_TRUE(WritePrivateProfileStringA("New", "Position1", "-1", m_path));      // new section
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Position3", nullptr, m_path));  // delete
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Absent", nullptr, m_path));
    EXPECT_EQ(ReadText(m_path),
              "; settings\n"
              "orphan=1\n"
              "[Main]\n"
              "File1 = /home/u/a b.tvx  \n"
              "Position1=3\n"
              "  position2 =  -7xyz\n"
              "not a key line\n"
              "# a comment = not a key\n"
              "File2=/b.tvx\n"
              "\n"
              "[Other]\n"
              "Position1=99\n"
              "\n"
              "[MAIN]\n"
              "Late=yes\n"
              "\n"
              "[New]\n"
              "Position1=-1\n");

    // A null key deletes every block of the section, and nothing else.
    ASSERT_TRUE(WritePrivateProfileStringA("main", nullptr, nullptr, m_path));
    EXPECT_EQ(ReadText(m_path),
              "; settings\n"
              "orphan=1\n"
              "[Other]\n"
              "Position1=99\n"
              "\n"
              "[New]\n"
              "Position1=-1\n");
}

TEST_F(ProfileTest, CrLfFilesStayCrLf) {
    WriteText(m_path, "[Main]\r\nFile1=a\r\n");
    EXPECT_EQ(GetString("Main", "File1", "", m_path), "a");
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Position1", "0", m_path));
    EXPECT_EQ(ReadText(m_path), "[Main]\r\nFile1=a\r\nPosition1=0\r\n");
}

// A line break would let a value (a file name, say) plant keys of its own.
TEST_F(ProfileTest, RefusesTextsTheFormatCannotCarry) {
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "File1", "ok", m_path));
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Main", "File1", "x.tvx\nPosition1=999"},
        {"Main", "File1", "x\r"},
        {"Main", "Key=1", "v"},
        {"Main", "[Main]", "v"},
        {"Main", "", "v"},
        {"Ma]in", "Key", "v"},
        {"Ma\nin", "Key", "v"},
        {nullptr, "Key", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(WritePrivateProfileStringA(c.section, c.key, c.value, m_path));
    }
    EXPECT_EQ(ReadText(m_path), "[Main]\nFile1=ok\n");
}

TEST_F(ProfileTest, FirstWriteMakesAPrivateFolder) {
    const fs::path nested = m_dir / "config" / "tavolix";
    const std::string path = (nested / "tavolix.ini").string();
    ASSERT_TRUE(WritePrivateProfileStringA("Main", "Position1", "0", path));
    EXPECT_EQ(fs::status(nested).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 5, path), 0);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// The number of kills of the crash loop: TAVOLIX_CRASH_KILLS, else 300 (bench/crash-loop runs
// thousands).
int CrashKills() {
    const char* text = std::getenv("TAVOLIX_CRASH_KILLS");
    const int kills = text != nullptr ? std::atoi(text) : 0;
    return kills > 0 ? kills : 300;
}

// The writer's package keys: File<n> changes length with every write, so a torn file shows;
// both carry the stamp of the write, which only grows.
std::string PackagePath(long long stamp) {
    return "/home/u/" + std::string(static_cast<std::size_t>(stamp % 500), 'p') + "-" +
           std::to_string(stamp) + ".tvx";
}

// Whether another process holds the file's write lock. Taken and dropped at once.
bool LockHeld(const std::string& path, int operation) {
    const int fd = open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    return held;
}

// Kills a writer at random moments, many of them inside a write (lock held, temporary file
// half written), as the program writes a package's File<n> and then its Position<n>. After
// every kill: one section, every line a key with a value the writer wrote, every key there,
// no stamp older than one seen before, no Position ahead of its File; the dead writer's lock
// is free, and the next write goes through and leaves no temporary file behind.
TEST_F(ProfileTest, SurvivesAWriterKilledMidWrite) {
    constexpr int kPackages = 5;
    constexpr long long kRound = 100000;  // stamps of round r: (r + 1) * kRound + i
    const auto fileKey = [](int n) { return "File" + std::to_string(n); };
    const auto positionKey = [](int n) { return "Position" + std::to_string(n); };
    for (int n = 1; n <= kPackages; ++n) {
        ASSERT_TRUE(
            WritePrivateProfileStringA("Main", fileKey(n).c_str(), PackagePath(0).c_str(), m_path));
        ASSERT_TRUE(WritePrivateProfileStringA("Main", positionKey(n).c_str(), "0", m_path));
    }
    const std::regex keyLine(R"((File|Position)(\d)=(.*))");
    const std::regex pathValue(R"(/home/u/(p*)-(\d+)\.tvx)");
    std::map<std::string, long long> last;  // the stamp each key had at the last look
    const int kills = CrashKills();
    int inside = 0;    // kills that stopped a writer holding the lock
    int leftover = 0;  // kills that left a temporary file
    std::mt19937 random(12345);
    for (int round = 0; round < kills; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(30);  // never outlive a broken test
            if (write(ready[1], "r", 1) != 1)
                _exit(1);
            for (long long i = 0;; ++i) {
                const long long stamp = (round + 1) * kRound + i;
                const int n = static_cast<int>(i % kPackages) + 1;
                WritePrivateProfileStringA("Main", fileKey(n).c_str(), PackagePath(stamp).c_str(),
                                           m_path);
                WritePrivateProfileStringA("Main", positionKey(n).c_str(),
                                           std::to_string(stamp).c_str(), m_path);
            }
        }
        // Timed from the writer's start: a child takes milliseconds to run on a busy machine.
        close(ready[1]);
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        usleep(random() % 8000);
        // Stopped first, so the moment of the kill can be looked at; SIGKILL then ends it there.
        kill(child, SIGSTOP);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        inside += LockHeld(m_path, LOCK_SH);
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the writer ended by itself";
        leftover += fs::exists(m_path + ".tmp");
        ASSERT_FALSE(LockHeld(m_path, LOCK_EX))
            << "round " << round << ": the lock outlived its writer";

        const std::string text = ReadText(m_path);
        ASSERT_TRUE(!text.empty() && text.back() == '\n') << "round " << round << ": " << text;
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        ASSERT_EQ(line, "[Main]") << "round " << round;
        std::map<std::string, long long> stamps;
        while (std::getline(lines, line)) {
            if (line.rfind("Checked=", 0) == 0)
                continue;
            std::smatch key;
            ASSERT_TRUE(std::regex_match(line, key, keyLine)) << "round " << round << ": " << line;
            long long stamp = 0;
            if (key[1] == "File") {
                std::smatch path;
                const std::string value = key[3];
                ASSERT_TRUE(std::regex_match(value, path, pathValue))
                    << "round " << round << ": " << line;
                stamp = std::stoll(path[2]);
                ASSERT_EQ(path[1].length(), stamp % 500) << line;
            } else {
                stamp = std::stoll(key[3]);
            }
            ASSERT_TRUE(stamps.emplace(key[1].str() + key[2].str(), stamp).second)
                << "round " << round << ": twice: " << line;
        }
        for (int n = 1; n <= kPackages; ++n) {
            for (const std::string& key : {fileKey(n), positionKey(n)}) {
                ASSERT_EQ(stamps.count(key), 1u) << "round " << round << " lost " << key;
                const long long stamp = stamps[key];
                ASSERT_LT(stamp, (round + 2) * kRound) << key << " holds a stamp never written";
                ASSERT_GE(stamp, last[key]) << "round " << round << ": " << key << " went back";
                last[key] = stamp;
            }
            ASSERT_LE(stamps[positionKey(n)], stamps[fileKey(n)])
                << "round " << round << ": a later Position kept, its File lost";
        }
        // The reader sees the same file.
        EXPECT_EQ(GetPrivateProfileIntA("main", "position1", -1, m_path),
                  std::min<long long>(stamps[positionKey(1)], INT_MAX));

        ASSERT_TRUE(
            WritePrivateProfileStringA("Main", "Checked", std::to_string(round).c_str(), m_path));
        ASSERT_FALSE(fs::exists(m_path + ".tmp")) << "round " << round;
    }
    std::cout << "kills: " << kills << ", inside a write: " << inside
              << ", temporary file left: " << leftover << "\n";
    // Else the loop never hit a write and proves nothing.
    EXPECT_GT(inside, 0);
    EXPECT_GT(last[positionKey(1)], 0);
}

TEST_F(ProfileTest, TwoWritersAtOnceLoseNothing) {
    constexpr int kKeys = 150;
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            alarm(30);
            bool ok = true;
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = std::string(w == 0 ? "A" : "B") + std::to_string(k);
                ok = WritePrivateProfileStringA("Main", key.c_str(), std::to_string(k).c_str(),
                                                m_path) &&
                     ok;
            }
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const char* prefix : {"A", "B"}) {
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = prefix + std::to_string(k);
            EXPECT_EQ(GetPrivateProfileIntA("Main", key.c_str(), -1, m_path), k) << key;
        }
    }
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What `body` returns, run in a child process (for limits and users the test must not keep).
std::string InChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        alarm(20);
        const std::string result = body();
        const bool sent =
            write(pipeEnds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
        _exit(sent ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? result : "child failed: " + result;
}

// "written" or the error a write of Position1 gives.
std::string TryWrite(const std::string& path) {
    std::string error;
    return WritePrivateProfileStringA("Main", "Position1", "2", path, &error) ? "written" : error;
}

// A FIFO would block a plain open; a link to /dev/zero or a huge file would fill memory. Each
// is refused at once with the reason, reads give their defaults, and nothing replaces it.
TEST_F(ProfileTest, RefusesAnythingButARegularFileOfSaneSize) {
    const std::string bigText = "[Main]\nPosition1=3\n;" + std::string(kMaxProfileFileSize, 'x');
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         "not a regular file"},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, "not a regular file"},
        {"huge file", [&](const std::string& p) { WriteText(p, bigText); }, "larger than 1 MiB"},
    };
    alarm(20);  // a blocking open ends the test instead of hanging it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (m_dir / ("case-" + std::to_string(&c - cases))).string();
        c.make(path);
        const auto typeBefore = fs::symlink_status(path).type();
        const auto names = [&](const std::string& error) {
            return error.starts_with("cannot read " + path) && error.ends_with(c.reason);
        };
        std::string error;
        EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 7, path, &error), 7);
        EXPECT_TRUE(names(error)) << error;
        EXPECT_EQ(GetString("Main", "Position1", "dflt", path), "dflt");
        const std::string written = TryWrite(path);
        EXPECT_TRUE(names(written)) << written;
        CPrivateProfileBatch batch(path);
        EXPECT_TRUE(names(batch.ReadError())) << batch.ReadError();
        EXPECT_FALSE(batch.Get("Main", "Position1"));
        error.clear();
        EXPECT_FALSE(batch.Set("Main", "Position1", "1", &error));
        EXPECT_EQ(error, "");  // the read failure is the one to tell
        EXPECT_FALSE(batch.Commit(&error));
        EXPECT_EQ(fs::symlink_status(path).type(), typeBefore);
        EXPECT_FALSE(fs::exists(path + ".tmp"));
    }
    alarm(0);
    EXPECT_EQ(fs::file_size(m_dir / "case-3"), bigText.size());

    // At the limit the file is read, and may be rewritten, but not made larger.
    const std::string limitText = bigText.substr(0, kMaxProfileFileSize - 1) + "\n";
    WriteText(m_path, limitText);
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 7, m_path), 3);
    EXPECT_EQ(TryWrite(m_path), "written");
    std::string error;
    EXPECT_FALSE(WritePrivateProfileStringA("Main", "Position10", "1", m_path, &error));
    EXPECT_EQ(error, "cannot write " + m_path + ": it would grow past 1 MiB");
    EXPECT_EQ(fs::file_size(m_path), kMaxProfileFileSize);
}

// Editors write a byte-order mark; it must not hide the first section.
TEST_F(ProfileTest, ReadsPastAByteOrderMarkAndKeepsIt) {
    const struct {
        const char* before;
        const char* after;  // once Position1 is 5
    } cases[] = {
        {"\xEF\xBB\xBF[Main]\r\nPosition1=4\r\n", "\xEF\xBB\xBF[Main]\r\nPosition1=5\r\n"},
        {"\xEF\xBB\xBF[main]\nFile1=a\n", "\xEF\xBB\xBF[main]\nFile1=a\nPosition1=5\n"},
        {"\xEF\xBB\xBF", "\xEF\xBB\xBF[Main]\nPosition1=5\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        WriteText(m_path, c.before);
        const int expected = std::string(c.before).find("=4") != std::string::npos ? 4 : -1;
        EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", -1, m_path), expected);
        ASSERT_TRUE(WritePrivateProfileStringA("Main", "Position1", "5", m_path));
        EXPECT_EQ(ReadText(m_path), c.after);
    }
}

// Dotfiles kept in a repository: the link stays, the file it leads to is what changes.
TEST_F(ProfileTest, WritesThroughSymbolicLinks) {
    const fs::path repo = m_dir / "repo";
    fs::create_directories(repo);
    const std::string target = (repo / "tavolix.ini").string();
    const struct {
        const char* name;
        std::function<void()> make;
        const char* error;  // null: written to `target`
    } cases[] = {
        {"relative link", [&] { fs::create_symlink("repo/tavolix.ini", m_path); }, nullptr},
        {"chain of links",
         [&] {
             fs::create_symlink(target, m_dir / "second");
             fs::create_symlink("second", m_path);
         },
         nullptr},
        {"dangling link (its target is made)",
         [&] {
             fs::remove(target);
             fs::create_symlink(target, m_path);
         },
         nullptr},
        {"dangling link into a missing folder",
         [&] { fs::create_symlink(m_dir / "gone" / "tavolix.ini", m_path); },
         "No such file or directory"},
        {"loop",
         [&] {
             fs::create_symlink("loop", m_dir / "loop");
             fs::create_symlink("loop", m_path);
         },
         "Too many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_path);
        fs::remove(m_dir / "second");
        fs::remove(m_dir / "loop");
        WriteText(target, "[Main]\nPosition1=1\n");
        c.make();
        const std::string result = TryWrite(m_path);
        EXPECT_TRUE(fs::is_symlink(m_path));
        if (c.error == nullptr) {
            EXPECT_EQ(result, "written");
            EXPECT_EQ(ReadText(target), std::string("[Main]\nPosition1=2\n"));
            EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 0, m_path), 2);
        } else {
            EXPECT_TRUE(Contains(result, m_path) && Contains(result, c.error)) << result;
        }
        EXPECT_FALSE(fs::exists(target + ".tmp"));
    }
}

// Which file and the system's reason, for each way a write fails; the old file stays.
TEST_F(ProfileTest, FailedWritesSayWhichFileAndWhy) {
    // A file where the settings folder should be.
    WriteText(m_dir / "tavolix", "");
    const std::string underFile = (m_dir / "tavolix" / "tavolix.ini").string();
    EXPECT_EQ(TryWrite(underFile), "cannot write " + underFile + ": Not a directory");
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 7, underFile), 7);

    // A full disk, as a file size limit.
    WriteText(m_path, "[Main]\nPosition1=1\n");
    EXPECT_EQ(InChild([&] {
                  signal(SIGXFSZ, SIG_IGN);
                  const rlimit limit{8, 8};
                  setrlimit(RLIMIT_FSIZE, &limit);
                  return TryWrite(m_path);
              }),
              "cannot write " + m_path + ": File too large");
    EXPECT_EQ(ReadText(m_path), "[Main]\nPosition1=1\n");
    EXPECT_FALSE(fs::exists(m_path + ".tmp"));

    // A read-only folder, which only a plain user cannot write: as root the case switches to
    // the user nobody, in a folder it can reach.
    char pattern[] = "/tmp/tavolix-readonly-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path readOnly = pattern;
    const std::string path = (readOnly / "tavolix.ini").string();
    WriteText(path, "[Main]\nPosition1=1\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::others_read);
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    const std::string result = InChild([&] {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            return std::string("cannot switch to nobody");
        }
        return TryWrite(path) + "|" +
               std::to_string(GetPrivateProfileIntA("Main", "Position1", 7, path));
    });
    fs::permissions(readOnly, fs::perms::owner_all);
    fs::remove_all(readOnly);
    if (result == "cannot switch to nobody")
        GTEST_SKIP() << "the read-only case needs a plain user, and root could not become nobody";
    EXPECT_EQ(result, "cannot write " + path + ": Permission denied|1");
}

// A batch sees its own changes at once, writes them in one go, and leaves the file alone
// until then.
TEST_F(ProfileTest, BatchesWriteOnceAndKeepOtherWritersKeys) {
    WriteText(m_path, kFixture);
    {
        CPrivateProfileBatch batch(m_path);
        std::string error;
        for (int n = 1; n <= 500; ++n) {
            const std::string key = "Position" + std::to_string(n);
            ASSERT_TRUE(batch.Set("Main", key.c_str(), std::to_string(n * 2).c_str(), &error));
        }
        EXPECT_EQ(ProfileIntOf(batch.Get("MAIN", "position1"), 0), 2);
        EXPECT_EQ(ProfileIntOf(batch.Get("Main", "Position500"), 0), 1000);
        EXPECT_EQ(batch.Get("Other", "Position1"), "99");
        EXPECT_EQ(ReadText(m_path), kFixture);
        // Another writer replaces the file meanwhile: its key survives the commit.
        ASSERT_TRUE(WritePrivateProfileStringA("Other", "Added", "yes", m_path));
        ASSERT_TRUE(batch.Commit(&error)) << error;
        EXPECT_TRUE(batch.Commit(&error));  // nothing left to write
    }
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Position1", 0, m_path), 2);
    EXPECT_EQ(GetPrivateProfileIntA("Main", "Position500", 0, m_path), 1000);
    EXPECT_EQ(GetString("Other", "Added", "", m_path), "yes");
    EXPECT_EQ(GetString("Main", "Late", "", m_path), "yes");

    // A batch gives the same file as the same changes one at a time.
    const auto apply = [](auto&& set) {
        set("Main", "File2", "/b.tvx");
        set("main", "POSITION1", "3");
        set("New", "Key", "v");
        set("Main", "Position3", nullptr);
        set("Other", nullptr, nullptr);
        set("New", "Key2", "w");
    };
    WriteText(m_path, kFixture);
    apply([&](const char* section, const char* key, const char* value) {
        WritePrivateProfileStringA(section, key, value, m_path);
    });
    const std::string oneByOne = ReadText(m_path);
    WriteText(m_path, kFixture);
    CPrivateProfileBatch batch(m_path);
    std::string error;
    apply([&](const char* section, const char* key, const char* value) {
        batch.Set(section, key, value, &error);
    });
    ASSERT_TRUE(batch.Commit(&error));
    EXPECT_EQ(ReadText(m_path), oneByOne);
}

// After a failed commit the batch holds what the file holds, and writes nothing more.
TEST_F(ProfileTest, FailedBatchFallsBackToTheFile) {
    WriteText(m_path, "[Main]\nFile1=/old.tvx\n");
    const std::string result = InChild([&] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{8, 8};
        setrlimit(RLIMIT_FSIZE, &limit);
        CPrivateProfileBatch batch(m_path);
        std::string error;
        batch.Set("Main", "File1", "/new.tvx", &error);
        const std::string seen = batch.Get("Main", "File1").value_or("-");
        const bool committed = batch.Commit(&error);
        std::string later;
        const bool setLater = batch.Set("Main", "File2", "x", &later);
        return seen + "|" + std::to_string(committed) + "|" + error + "|" +
               batch.Get("Main", "File1").value_or("-") + "|" + std::to_string(setLater) + later;
    });
    EXPECT_EQ(result, "/new.tvx|0|cannot write " + m_path + ": File too large|/old.tvx|0");
    EXPECT_EQ(ReadText(m_path), "[Main]\nFile1=/old.tvx\n");
}

TEST(SettingsPathTest, FollowsXdgConfigHome) {
    const CScopedEnv home("HOME", "/home/someone");
    const struct {
        const char* config;
        const char* expected;
    } cases[] = {
        {"/cfg", "/cfg/tavolix/tavolix.ini"},
        {"/cfg/", "/cfg/tavolix/tavolix.ini"},
        {"relative/cfg", "/home/someone/.config/tavolix/tavolix.ini"},
        {"", "/home/someone/.config/tavolix/tavolix.ini"},
        {nullptr, "/home/someone/.config/tavolix/tavolix.ini"},
    };
    for (const auto& c : cases) {
        const CScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(SettingsFilePath(), c.expected) << (c.config ? c.config : "(unset)");
    }
}

}  // namespace
