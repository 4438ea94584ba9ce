// Each hostile package loaded once in a fresh process of its own: the message, the position
// before and after, the peak resident memory and the CPU time of that process.
//
// usage: bench_hostile FOLDER [BOMB_MIB]       the table, in Markdown, on stdout
//        bench_hostile --load PACKAGE POSITION  one load (what the table runs for each row)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostilePackages.h"

// Makes one package per case, has it loaded by a child process running this same program with
// --load, and checks the result against what the case expects. The child prints four lines into a
// pipe; the parent parses them and adds the CPU time that the kernel reports for that child. A
// case with a change step is first loaded in the parent, then altered, and only the load after
// that is measured. Each case ends as one table row, and a single unexpected row makes the exit
// code 1.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Collects messages instead of showing them, so a load runs without a user. Two messages "A" and
// "B" come out as "A / B", which keeps them on the one line that the child prints for them.
class RecordedMessages : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override {
        messages += (messages.empty() ? "" : " / ") + text;
    }
    std::string messages;
};

struct Outcome {
    std::string messages;  // every message of the load, " / " between them
    std::int32_t position = 0;
    std::string caption;  // the kept entry's, on success
};

// The position returned is the one the loader reports, not the one passed in. The caption stays
// empty when the load yields no entry, so a failed load is told by its message.
Outcome Load(const std::string& path, std::int32_t position) {
    RecordedMessages sink;
    CPackageLoader loader(std::string(kDefaultPackagePassword), sink);
    const LoadOutcome outcome = loader.LoadEntry(path, position);
    Outcome result{sink.messages, outcome.position, ""};
    if (const CObjData* entry = outcome.Entry(); entry != nullptr) {
        result.caption = entry->GetCaption();
    }
    return result;
}

// This process's peak resident memory (VmHWM) in kB. The rusage of a spawned child would
// also hold the parent's peak, which the exec inherits.
long PeakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // A match at index 0 only, so the name counts just at the start of a line. From "VmHWM:
        // 5120 kB" stol skips the blanks, stops at the unit and gives 5120.
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    // The parent takes a peak of zero or less as a failed measurement, so this value never reaches
    // the table as a figure.
    return -1;
}

// The child's side: the outcome and the peak as four lines on stdout.
int LoadOnce(const char* path, const char* position) {
    const Outcome outcome = Load(path, static_cast<std::int32_t>(std::atol(position)));
    std::printf("%s\n%d\n%s\n%ld\n", outcome.messages.c_str(), outcome.position,
                outcome.caption.c_str(), PeakRssKb());
    return 0;
}

// Unless ok is true the other members hold only defaults. It is set last, after the child has
// exited with 0 and its output has passed the checks.
struct Measured {
    Outcome outcome;
    double peakMb = 0;
    double cpuSeconds = 0;
    bool ok = false;
};

Measured LoadInChild(const std::string& self, const fs::path& package, std::int32_t position) {
    Measured measured;
    int out[2];
    if (pipe(out) != 0) {
        return measured;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and the read end, which only the parent
    // uses, is closed there.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string where = package.string();
    const std::string at = std::to_string(position);
    // The array holds bare pointers into self, where and at, so those strings have to live until
    // the spawn returns. The null at the end marks where the arguments stop.
    std::vector<char*> argv = {const_cast<char*>(self.c_str()), const_cast<char*>("--load"),
                               const_cast<char*>(where.c_str()), const_cast<char*>(at.c_str()),
                               nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own write end before reading: while it stays open, read never
    // reports the end of the data and the loop below would wait forever.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return measured;
    }
    std::string text;
    char buffer[4096];
    // The pipe is emptied before the child is waited for. In the other order, a child with more
    // output than the pipe holds would block in its write while the parent blocks in the wait.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 also fills in the resource usage of this one child, so the CPU times of earlier rows
    // are not mixed in.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return measured;
    }
    std::vector<std::string> lines;
    // An empty field still counts as a line: "\n2\nE2\n5120\n" gives "", "2", "E2" and "5120".
    // Text after the last line break is dropped.
    for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
         from = end + 1) {
        lines.push_back(text.substr(from, end - from));
    }
    // A line break inside a message or caption would give more than four lines and shift the
    // fields, so such output is refused as a whole.
    if (lines.size() != 4 || std::atol(lines[3].c_str()) <= 0) {
        return measured;
    }
    measured.outcome.messages = lines[0];
    measured.outcome.position = std::atoi(lines[1].c_str());
    measured.outcome.caption = lines[2];
    measured.peakMb = static_cast<double>(std::atol(lines[3].c_str())) / 1024.0;
    // User and system time together: 0.7 s and 0.6 s have no whole seconds and 1300000
    // microseconds between them, which gives 1.3.
    measured.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
                              1e6;
    measured.ok = true;
    return measured;
}

std::string Cell(const Outcome& outcome) {
    return outcome.messages.empty() ? "none, shows " + outcome.caption : outcome.messages;
}

}  // namespace

int main(int argc, char** argv) {
    // Tested before the usage check, which would turn down the four arguments of a child's call.
    if (argc == 4 && std::string(argv[1]) == "--load") {
        return LoadOnce(argv[2], argv[3]);
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_hostile FOLDER [BOMB_MIB]\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const long bombMib = argc == 3 ? std::atol(argv[2]) : 1024;
    // Text that is no number becomes 0 and is refused here too. The upper bound keeps the size in
    // bytes below 2^31: 2047 shifted left by 20 is 2146435072.
    if (bombMib < 1 || bombMib > 2047) {
        std::fprintf(stderr, "bench_hostile: BOMB_MIB from 1 to 2047\n");
        return 2;
    }
    // The resolved path starts the same binary however this program was called, even through PATH.
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    std::vector<hostile::Case> cases = hostile::Cases(static_cast<std::uint64_t>(bombMib) << 20);
    // What an ordinary load costs, to read the others against.
    cases.insert(cases.begin(), hostile::Case{"Good", "a good package (reference)", 2, "", 2, "E2",
                                              [](const fs::path& p) {
                                                  hostile::WritePackage(
                                                      p, hostile::EntriesStream("E", 3));
                                              }});

    std::printf("| case | message | position | peak RSS (MB) | CPU s | as expected |\n");
    std::printf("|---|---|---|---:|---:|---|\n");
    int unexpected = 0;
    for (const hostile::Case& row : cases) {
        const fs::path package = folder / (std::string(row.id) + ".tvx");
        std::string note;
        try {
            row.make(package);
            if (row.change) {
                // The load before the change, here; only the one after it is measured.
                const Outcome before = Load(package.string(), row.start);
                // A first load that goes wrong does not stop the row: the note is printed with the
                // result and makes the row unexpected.
                if (!before.messages.empty() || before.position != 4 || before.caption != "E3") {
                    note = "first load: " + Cell(before) + "; ";
                }
                row.change(package);
            }
        } catch (const std::exception& e) {
            std::printf("| %s | package not made: %s | | | | no |\n", row.name, e.what());
            ++unexpected;
            continue;
        }
        // A changed package is loaded from position 4, where the first load is expected to have
        // left off; other cases use their own start.
        const std::int32_t start = row.change ? 4 : row.start;
        const Measured m = LoadInChild(self, package, start);
        if (!m.ok) {
            std::printf("| %s | the loading process failed | | | | no |\n", row.name);
            ++unexpected;
            continue;
        }
        // The caption is compared only when the case expects no message, since otherwise there is
        // no entry to show.
        const bool expected = note.empty() && m.outcome.messages == row.message &&
                              m.outcome.position == LoaderPositionAfter(row) &&
                              (!row.message.empty() || m.outcome.caption == row.caption);
        unexpected += expected ? 0 : 1;
        std::printf("| %s | %s%s | %d → %d | %.1f | %.2f | %s |\n", row.name, note.c_str(),
                    Cell(m.outcome).c_str(), start, m.outcome.position, m.peakMb, m.cpuSeconds,
                    expected ? "yes" : "**no**");
        // A failed removal is ignored, so it neither ends the run nor alters the row already
        // printed.
        std::error_code ignored;
        fs::remove_all(package, ignored);
    }
    return unexpected == 0 ? 0 : 1;
}
