// Start-up to the window with few and with many packages in the program folder.
//
// usage: bench_discovery SAMPLE [COUNTS...] (default 10 5000)
// For each count: that many copies of SAMPLE in a program folder of its own, and settings a
// first run left. Start-up: a process of its own (this program with --start) makes the
// application and the main window (the package scan included) and shows it; the time from the
// fork to the window shown, RUNS times (env BENCH_RUNS, default 7), the median kept.
// Rescan: the scan alone in this process. Prints a Markdown table with each count's ratio to
// the first; exits 1 when the largest count's start-up takes more than 1.5 times the first's.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RealDesktop.h"
#include "TavolixDlg.h"
#include "TrayHost.h"

namespace fs = std::filesystem;

namespace {

constexpr double kGoal = 1.5;

class CBenchTray : public ITrayHost {
public:
    bool isAvailable() const override { return true; }
    TrayHostKind kind() const override { return TrayHostKind::XEmbed; }
};

// The program's own desktop, with the settings at `ini`.
struct CBenchDesktop : CRealDesktop {
    explicit CBenchDesktop(const std::string& ini) : CRealDesktop(ini) {}
    CBenchTray tray;
};

std::int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// --start FOLDER INI COUNT FORKED: what the program does up to its window; writes the
// milliseconds since FORKED (the parent's steady clock, which is the system's monotonic one)
// and ends there, the window up.
int Start(int argc, char** argv) {
    QApplication app(argc, argv);
    CBenchDesktop desktop(argv[3]);
    CTavolixDlg dlg(desktop.context, argv[2], &desktop.tray);
    dlg.show();
    QApplication::processEvents();
    const double ms = static_cast<double>(Now() - std::atoll(argv[5])) / 1e6;
    std::printf("%.3f\n", ms);
    std::fflush(stdout);
    _exit(dlg.m_cboPackages.count() == std::atoi(argv[4]) ? 0 : 3);
}

fs::path PrivateFolder() {
    const fs::path folder =
        fs::temp_directory_path() / ("tavolix-discovery-" + std::to_string(getpid()));
    fs::create_directories(folder / "runtime");
    chmod((folder / "runtime").c_str(), 0700);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr)
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    // The user's packages folder is scanned too: an empty one of the bench's own.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return folder;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Body>
double Milliseconds(Body body) {  // in this process
    const auto start = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// One start of the program's part up to the window, in a process of its own.
double TimedStart(const std::string& self, const fs::path& folder, const std::string& ini,
                  int count) {
    int status = 0;
    int out[2];
    if (pipe(out) != 0)
        std::exit(2);
    const std::string forked = std::to_string(Now());
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        const std::string countText = std::to_string(count);
        execl(self.c_str(), self.c_str(), "--start", folder.c_str(), ini.c_str(), countText.c_str(),
              forked.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    char text[64] = {};
    const ssize_t got = read(out[0], text, sizeof text - 1);
    close(out[0]);
    waitpid(child, &status, 0);
    const double ms = got > 0 ? std::atof(text) : 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0) {
        std::fprintf(stderr, "discovery: the start with %d packages failed (status %d)\n", count,
                     status);
        std::exit(2);
    }
    return ms;
}

struct Figures {
    int count;
    double startup;
    double rescan;
    std::uintmax_t settingsBytes;
};

Figures Measure(const std::string& self, const fs::path& work, const fs::path& sample, int count,
                int runs) {
    const fs::path folder = work / ("program-" + std::to_string(count));
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "package-%05d.tvx", i);
        fs::copy_file(sample, folder / name, fs::copy_options::overwrite_existing);
    }
    const std::string ini = (work / ("settings-" + std::to_string(count)) / "tavolix.ini").string();
    CBenchDesktop desktop(ini);
    // The first run writes every package's keys; the runs measured find them there.
    CTavolixDlg dlg(desktop.context, folder.string(), &desktop.tray);
    std::vector<double> startups;
    std::vector<double> rescans;
    for (int run = 0; run < runs; ++run) {
        startups.push_back(TimedStart(self, folder, ini, count));
        rescans.push_back(Milliseconds([&] { dlg.ScanPackages(); }));
    }
    return {count, Median(startups), Median(rescans), fs::file_size(ini)};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::strcmp(argv[1], "--start") == 0)
        return Start(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_discovery SAMPLE [COUNTS...]\n");
        return 2;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path sample = fs::absolute(argv[1]);
    std::vector<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.push_back(std::atoi(argv[i]));
    if (counts.empty())
        counts = {10, 5000};
    const char* runsText = std::getenv("BENCH_RUNS");
    const int runs = std::max(1, runsText != nullptr ? std::atoi(runsText) : 7);

    const fs::path work = PrivateFolder();
    std::vector<Figures> figures;
    {
        QApplication app(argc, argv);
        for (int count : counts)
            figures.push_back(Measure(self, work, sample, count, runs));
    }
    fs::remove_all(work);

    std::printf(
        "| packages | start-up to the window (ms) | × first | Rescan (ms) | × first | "
        "settings file (bytes) |\n|---:|---:|---:|---:|---:|---:|\n");
    for (const Figures& f : figures) {
        std::printf("| %d | %.1f | %.2f | %.2f | %.1f | %ju |\n", f.count, f.startup,
                    f.startup / figures.front().startup, f.rescan,
                    f.rescan / figures.front().rescan, f.settingsBytes);
    }
    const double ratio = figures.back().startup / figures.front().startup;
    std::printf(
        "\nMedian of %d runs each; start-up is a whole process up to the window shown "
        "(offscreen, from the fork), Rescan the scan alone. Goal: start-up with %d packages within "
        "%.1f × of start-up with %d: %.2f × (%s).\n",
        runs, figures.back().count, kGoal, figures.front().count, ratio,
        ratio <= kGoal ? "met" : "**not met**");
    return ratio <= kGoal ? 0 : 1;
}
