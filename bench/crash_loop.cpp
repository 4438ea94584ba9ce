// Kills a settings writer at random moments, as often as asked, and looks at the settings file
// after every kill; then lets several writers write at once. Prints the figures as Markdown.
// usage: bench_crash_loop [KILLS] [WRITERS] [KEYS]   (defaults 2000, 2, 500)
// The writers write through CProfileStore into $XDG_CONFIG_HOME/tavolix/tavolix.ini, with
// XDG_CONFIG_HOME pointed at a fresh folder, the way the program writes its package keys.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ProfileStore.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kSection[] = "Main";
constexpr int kPackages = 5;
constexpr long long kRound = 100000;            // the stamps of round r: (r + 1) * kRound + i
constexpr unsigned kWindowMicroseconds = 8000;  // the kill comes this long at most into a writer

std::string FileKey(int n) {
    return "File" + std::to_string(n);
}

std::string PositionKey(int n) {
    return "Position" + std::to_string(n);
}

// Changes length with every stamp, so a torn file shows.
std::string PackagePath(long long stamp) {
    return "/home/u/packages/" + std::string(static_cast<std::size_t>(stamp % 500), 'p') + "-" +
           std::to_string(stamp) + ".tvx";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Whether another process holds the settings file's write lock; taken and dropped at once.
bool LockHeld(const std::string& path, int operation) {
    const int fd = ::open((path + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, operation | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

struct Figures {
    int kills = 0;
    int lockHeld = 0;       // the kill stopped a writer between taking and dropping the lock
    int temporaryLeft = 0;  // the kill left the temporary file of an unfinished write
    int torn = 0;           // a line not a key the writer writes, a missing line end, a twice key
    int lost = 0;           // a key missing, or a stamp older than one seen before
    int lockOutlived = 0;   // the lock still held once its writer was dead
    int failedWrites = 0;   // the next write after a kill failed or left its temporary file
    long long writes = 0;   // writes the killed writers finished, from the stamps
};

// The program's own pattern for package n, as a scan of the package folder writes it: the
// path, then the position read back and written again (here a new one, the stamp).
[[noreturn]] void RunWriter(int round, int ready) {
    alarm(60);  // never outlive a broken loop
    CProfileStore store;
    if (::write(ready, "r", 1) != 1)
        _exit(1);
    ::close(ready);
    for (long long i = 0;; ++i) {
        const long long stamp = (round + 1) * kRound + i;
        const int n = static_cast<int>(i % kPackages) + 1;
        store.WriteString(kSection, FileKey(n).c_str(), PackagePath(stamp).c_str());
        store.ReadInt(kSection, PositionKey(n).c_str(), 0);
        store.WriteInt(kSection, PositionKey(n).c_str(), static_cast<int>(stamp));
    }
}

// Looks at the file after the kill of round `round`; `last` holds the stamps seen before.
void Check(const std::string& path, int round, std::map<std::string, long long>* last,
           Figures* figures) {
    static const std::regex keyLine(R"((File|Position)(\d)=(.*))");
    static const std::regex pathValue(R"(/home/u/packages/(p*)-(\d+)\.tvx)");
    const std::string text = ReadText(path);
    bool torn = text.empty() || text.back() != '\n';
    std::istringstream lines(text);
    std::string line;
    torn = torn || !std::getline(lines, line) || line != "[Main]";
    std::map<std::string, long long> stamps;
    while (!torn && std::getline(lines, line)) {
        if (line.rfind("Checked=", 0) == 0)
            continue;
        std::smatch key;
        if (!std::regex_match(line, key, keyLine)) {
            torn = true;
            break;
        }
        long long stamp = -1;
        if (key[1] == "File") {
            std::smatch value;
            const std::string path3 = key[3];
            if (std::regex_match(path3, value, pathValue)) {
                stamp = std::stoll(value[2]);
                if (value[1].length() != stamp % 500)
                    stamp = -1;
            }
        } else {
            stamp = std::strtoll(key[3].str().c_str(), nullptr, 10);
        }
        torn = stamp < 0 || !stamps.emplace(key[1].str() + key[2].str(), stamp).second;
    }
    if (torn) {
        ++figures->torn;
        std::fprintf(stderr, "round %d: torn file:\n%s\n", round, text.c_str());
        return;
    }
    // Stamps run through the packages in order, so the newest File and Position stamp of this
    // round count the writes the writer finished.
    const long long base = (round + 1) * kRound;
    long long newestFile = base - 1;
    long long newestPosition = base - 1;
    bool lost = false;
    for (int n = 1; n <= kPackages; ++n) {
        for (const std::string& key : {FileKey(n), PositionKey(n)}) {
            const auto found = stamps.find(key);
            if (found == stamps.end() || found->second < (*last)[key] ||
                found->second >= (round + 2) * kRound) {
                lost = true;
                std::fprintf(stderr, "round %d: %s missing, gone back or never written\n", round,
                             key.c_str());
                continue;
            }
            long long& newest = key[0] == 'F' ? newestFile : newestPosition;
            newest = std::max(newest, found->second);
            (*last)[key] = found->second;
        }
        // Written File first, Position after: a kept Position with a lost File is a lost write.
        lost = lost || stamps[PositionKey(n)] > stamps[FileKey(n)];
    }
    figures->lost += lost;
    figures->writes += (newestFile - base + 1) + (newestPosition - base + 1);
}

Figures CrashLoop(const std::string& path, int kills) {
    Figures figures;
    CProfileStore store;
    for (int n = 1; n <= kPackages; ++n) {
        store.WriteString(kSection, FileKey(n).c_str(), PackagePath(0).c_str());
        store.WriteInt(kSection, PositionKey(n).c_str(), 0);
    }
    std::map<std::string, long long> last;
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < kills; ++round) {
        int ready[2];
        if (::pipe(ready) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (child == 0) {
            ::close(ready[0]);
            RunWriter(round, ready[1]);
        }
        // The moment counts from the writer's start, not the fork, which takes the child a
        // few milliseconds to come out of on a busy machine.
        ::close(ready[1]);
        char byte;
        ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        ::usleep(random() % kWindowMicroseconds);
        // Stopped first so the moment can be looked at; SIGKILL then ends it right there.
        ::kill(child, SIGSTOP);
        int status = 0;
        ::waitpid(child, &status, WUNTRACED);
        figures.lockHeld += LockHeld(path, LOCK_SH);
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ++figures.kills;
        figures.temporaryLeft += fs::exists(path + ".tmp");
        figures.lockOutlived += LockHeld(path, LOCK_EX);
        Check(path, round, &last, &figures);
        // The next write must go through the dead writer's lock and replace its temporary file.
        const bool wrote = store.WriteInt(kSection, "Checked", round);
        figures.failedWrites += !wrote || fs::exists(path + ".tmp");
    }
    return figures;
}

// Writers at once, each its own keys; returns the keys missing or wrong afterwards.
int WritersAtOnce(const std::string& path, int writers, int keys) {
    fs::remove(path);
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = ::fork();
        if (child == 0) {
            alarm(600);
            CProfileStore store;
            bool ok = true;
            for (int k = 0; k < keys; ++k) {
                const std::string key = "W" + std::to_string(w) + "Position" + std::to_string(k);
                ok = store.WriteInt(kSection, key.c_str(), k) && ok;
            }
            _exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    int lost = 0;
    for (pid_t child : children) {
        int status = 0;
        ::waitpid(child, &status, 0);
        lost += !WIFEXITED(status) || WEXITSTATUS(status) != 0;  // a refused write
    }
    CProfileStore store;
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keys; ++k) {
            const std::string key = "W" + std::to_string(w) + "Position" + std::to_string(k);
            lost += store.ReadInt(kSection, key.c_str(), -1) != k;
        }
    }
    return lost;
}

}  // namespace

int main(int argc, char** argv) {
    const int kills = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20000) : 2000;
    const int writers = argc > 2 ? std::max(2, std::atoi(argv[2])) : 2;
    const int keys = argc > 3 ? std::max(1, std::atoi(argv[3])) : 500;
    const fs::path base = fs::temp_directory_path() / ("tavolix-crash-" + std::to_string(getpid()));
    fs::remove_all(base);
    fs::create_directories(base);
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    const std::string path = SettingsFilePath();

    const std::time_t started = std::time(nullptr);
    const Figures f = CrashLoop(path, kills);
    const std::time_t looped = std::time(nullptr);
    const int lost = WritersAtOnce(path, writers, keys);
    const std::time_t ended = std::time(nullptr);
    fs::remove_all(base);

    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&ended));
    std::printf("Settings crash loop, %s, %ld cores (`nproc`):\n\n", date,
                ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("| figure | value |\n|---|---:|\n");
    std::printf("| writers killed (SIGKILL at a random moment 0 to 8 ms into writing) | %d |\n",
                f.kills);
    std::printf("| kills that landed inside a write (lock held) | %d |\n", f.lockHeld);
    std::printf("| kills that left an unfinished temporary file | %d |\n", f.temporaryLeft);
    std::printf("| writes the killed writers finished | %lld |\n", f.writes);
    std::printf("| torn files | %d |\n", f.torn);
    std::printf("| lost or gone-back keys | %d |\n", f.lost);
    std::printf("| locks still held after their writer died | %d |\n", f.lockOutlived);
    std::printf("| next writes failed or left a temporary file | %d |\n", f.failedWrites);
    std::printf("| crash loop time (s) | %ld |\n", static_cast<long>(looped - started));
    std::printf("| writers at once | %d |\n", writers);
    std::printf("| keys each | %d |\n", keys);
    std::printf("| keys lost by the writers at once | %d |\n", lost);
    std::printf("| writers-at-once time (s) | %ld |\n", static_cast<long>(ended - looped));
    const bool ok = f.torn == 0 && f.lost == 0 && f.lockOutlived == 0 && f.failedWrites == 0 &&
                    lost == 0 && f.lockHeld > 0;
    return ok ? 0 : 1;
}
