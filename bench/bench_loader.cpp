// Loader cost against package size and position, and against plain decryption of the member.
//
// Prints medians and the ratios the loader is held to: a load at position 0 costs the same
// whatever the package's size, and a load of the last entry costs little more than
// decrypting and decompressing the whole member.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchPackage.h"
#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "PackageLoader.h"
#include "Version.h"
#include "ZipArchive.h"

// Builds a package of 10 entries and one of 100000, times loads at several positions, and compares
// them with reading the whole member through decryption and decompression. When tavolix-pack is
// found, whole runs of that tool are timed on both packages as well. Each figure is the median of
// repeated calls after one untimed call. A load or tool run that fails ends the program with 1, so
// the printed figures come from successful work only; the goals are printed beside the ratios and
// do not affect the exit code.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// No message is expected from the packages made here, so one that arrives ends the run instead of
// letting a failed load be timed as a fast one.
class SilentMessages : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
        std::exit(1);
    }
};

std::string MakePackage(const std::filesystem::path& folder, std::size_t count) {
    const std::string path = (folder / ("bench-" + std::to_string(count) + ".tvx")).string();
    std::string error;
    // The number in the caption and first line makes every entry different. The line count is not
    // set here, because WriteBenchPackage fills it in from m_lines.
    const auto makeEntry = [](std::size_t i) {
        CObjData entry;
        entry.m_strCaption = "Entry " + std::to_string(i);
        entry.m_lines = {"The quick brown fox jumps over the lazy dog, number " + std::to_string(i),
                         "A second line of ordinary length for the popup."};
        return entry;
    };
    if (!WriteBenchPackage(path, count, makeEntry, &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
        std::exit(1);
    }
    return path;
}

// Median wall time of `runs` calls, in microseconds.
double MedianMicros(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    work();  // warm the page cache and the allocator
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 15 runs this is index 7, the eighth of the sorted times. An even number of runs gives
    // the upper of the two middle values: index 2 of 4.
    return times[times.size() / 2];
}

// Makes a new loader for each call, so its construction is part of the time and no loader object
// is reused between runs. Both the result code and the entry are checked, so that only a complete
// load counts.
void Load(const std::string& path, std::int32_t position) {
    SilentMessages messages;
    CPackageLoader loader(kDefaultPackagePassword, messages);
    const LoadOutcome outcome = loader.LoadEntry(path, position);
    if (outcome.result != 1 || outcome.Entry() == nullptr)
        std::exit(1);
}

// The yardstick for the load of the last entry: the same member read to its end with the bytes
// thrown away, so no objects are built from them. Opening the archive and finding the member are
// timed too, as a load has to do both.
void DecryptWholeMember(const std::string& path) {
    CZipArchive zip;
    if (!zip.Open(path))
        std::exit(1);
    zip.SetPassword(kDefaultPackagePassword);
    auto source = zip.OpenFile(zip.FindFile("data.bin"));
    if (!source)
        std::exit(1);
    std::byte buffer[65536];
    while (source->Read(buffer, sizeof buffer) > 0) {
    }
}

void RunTool(const std::string& tool, const std::string& path, const char* position) {
    std::vector<std::string> args{tool, "next", path, position};
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change or grow from here until
    // the spawn has returned.
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The tool's output is discarded, so it neither mixes with the figures nor adds the cost of a
    // terminal to the time.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        std::exit(1);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting here makes the measured time cover the whole process, from its start to its exit.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    // The process id in the name keeps two benchmarks running at once out of each other's
    // packages.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavolix-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The tool is looked for beside this program. If argv[0] has no folder part, the path is just
    // "tavolix-pack", which is taken from the current folder.
    const std::string tool =
        (std::filesystem::path(argv[0]).parent_path() / "tavolix-pack").string();

    constexpr std::int32_t kBig = 100000;
    const std::string big = MakePackage(folder, kBig);
    const std::string small = MakePackage(folder, 10);

    const double small0 = MedianMicros(runs, [&] { Load(small, 0); });
    const double big0 = MedianMicros(runs, [&] { Load(big, 0); });
    const double bigMid = MedianMicros(runs, [&] { Load(big, kBig / 2); });
    // Positions count from 0, so the last of 100000 entries is at 99999.
    const double bigLast = MedianMicros(runs, [&] { Load(big, kBig - 1); });
    const double limit = MedianMicros(runs, [&] { DecryptWholeMember(big); });

    std::printf("runs per figure: %d (medians)\n", runs);
    std::printf("load 10 entries, position 0        %10.1f us\n", small0);
    std::printf("load 100000 entries, position 0    %10.1f us\n", big0);
    std::printf("load 100000 entries, position N/2  %10.1f us\n", bigMid);
    std::printf("load 100000 entries, position N-1  %10.1f us\n", bigLast);
    std::printf("decrypt+inflate whole member       %10.1f us   (the limit)\n", limit);
    // A value near 1 means that the package's size does not matter at position 0: 520 us against
    // 500 us gives 1.04, within the goal.
    std::printf("ratio position 0, 100000 vs 10     %10.2f x   (goal <= 1.10)\n", big0 / small0);
    std::printf("ratio position N-1 vs the limit    %10.2f x   (goal <= 1.30)\n", bigLast / limit);

    // The tool is optional: without it these three lines are left out and the figures above still
    // stand.
    if (std::filesystem::exists(tool)) {
        const double toolSmall = MedianMicros(runs, [&] { RunTool(tool, small, "0"); });
        const double toolBig = MedianMicros(runs, [&] { RunTool(tool, big, "0"); });
        std::printf("tavolix-pack next, 10 entries, 0   %10.1f us\n", toolSmall);
        std::printf("tavolix-pack next, 100000, 0       %10.1f us\n", toolBig);
        std::printf("ratio process, 100000 vs 10        %10.2f x   (goal <= 1.10)\n",
                    toolBig / toolSmall);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
