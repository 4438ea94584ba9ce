// Tests of the private profile functions and the settings path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
