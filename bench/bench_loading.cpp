// Loading at scale: a package of 1,000,000 entries of ordinary text, ZipCrypto and AES. The
// next entry at position N-1 after a load at N-2 (the loader going on from where it stopped)
// against a load at position 0, the fresh load at N-2 that a schedule meets after a change, the
// longest slice of it, and the whole member read (directly, and through libzip for comparison).
// usage: bench_loading [RUNS] [FOLDER]   FOLDER keeps the packages (else a temporary one, removed)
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
#include "PackageLoader.h"
#include "ZipArchive.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::int32_t kEntries = 1000000;

class SilentMessages : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override {
        std::fprintf(stderr, "unexpected message: %s\n", text.c_str());
        std::exit(1);
    }
};

double Micros(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Expect(const LoadOutcome& outcome, std::int32_t position) {
    if (outcome.result != 1 || outcome.Entry() == nullptr || outcome.position != position + 1) {
        std::fprintf(stderr, "the load at %d failed\n", position);
        std::exit(1);
    }
}

// The member's bytes, read whole as the package tool's dump reads them; `direct` off sends
// them through libzip, as AES members went before.
std::uint64_t ReadWholeMember(const std::string& path, bool direct = true) {
    CZipArchive zip;
    if (!zip.Open(path))
        std::exit(1);
    zip.SetDirectDecoding(direct);
    zip.SetPassword(kDefaultPackagePassword);
    auto source = zip.OpenFile(zip.FindFile("data.bin"));
    if (!source)
        std::exit(1);
    std::byte buffer[65536];
    std::uint64_t total = 0;
    std::ptrdiff_t got = 0;
    while ((got = source->Read(buffer, sizeof buffer)) > 0)
        total += static_cast<std::uint64_t>(got);
    if (got < 0)
        std::exit(1);
    return total;
}

void Measure(const char* name, const std::string& path, int runs) {
    SilentMessages messages;
    std::vector<double> first, fresh, next, slice, whole, libzip;
    std::uint64_t memberBytes = 0;
    Expect(CPackageLoader(kDefaultPackagePassword, messages).LoadEntry(path, 0), 0);  // warm up
    for (int run = 0; run < runs; ++run) {
        first.push_back(Micros([&] {
            Expect(CPackageLoader(kDefaultPackagePassword, messages).LoadEntry(path, 0), 0);
        }));
        // The fresh load at N-2 in slices as the window runs it, its longest slice kept.
        CPackageLoader kept(kDefaultPackagePassword, messages);
        double longest = 0;
        fresh.push_back(Micros([&] {
            kept.Begin(path, kEntries - 2);
            bool done = false;
            while (!done) {
                longest = std::max(longest, Micros([&] { done = kept.Continue(kLoadSliceBytes); }));
            }
            Expect(kept.Finish(), kEntries - 2);
        }));
        slice.push_back(longest);
        next.push_back(Micros([&] { Expect(kept.LoadEntry(path, kEntries - 1), kEntries - 1); }));
        if (!kept.Continued()) {
            std::fprintf(stderr, "the load at N-1 did not go on from N-2\n");
            std::exit(1);
        }
        whole.push_back(Micros([&] { memberBytes = ReadWholeMember(path); }));
        libzip.push_back(Micros([&] { ReadWholeMember(path, false); }));
    }
    const double fileBytes = static_cast<double>(std::filesystem::file_size(path));
    std::printf("| %s | %.1f | %.1f | %.2f x | %.0f | %.1f | %.0f | %.0f | %.1f : 1 |\n", name,
                Median(first), Median(next), Median(next) / Median(first), Median(fresh) / 1000,
                Median(slice) / 1000, Median(whole) / 1000, Median(libzip) / 1000,
                static_cast<double>(memberBytes) / fileBytes);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const bool keep = argc > 2;
    const std::filesystem::path folder =
        keep ? std::filesystem::path(argv[2])
             : std::filesystem::temp_directory_path() /
                   ("tavolix-bench-loading-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);

    struct Kind {
        const char* name;
        const char* file;
        ZipEncryption encryption;
    };
    const Kind kinds[] = {{"ZipCrypto", "zipcrypto.tvx", ZipEncryption::ZipCrypto},
                          {"AES-256", "aes.tvx", ZipEncryption::Aes256}};
    std::printf("runs per figure: %d (medians); %d entries of ordinary text\n\n", runs, kEntries);
    std::printf(
        "| package | position 0 (us) | N-1 after N-2 (us) | ratio (goal <= 1.10) |"
        " fresh load at N-2 (ms) | its longest slice (ms) | whole member (ms) |"
        " whole member through libzip (ms) | compression |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const Kind& kind : kinds) {
        const std::string path = (folder / kind.file).string();
        std::string error;
        if (!WriteBenchPackage(path, kEntries, RealisticEntry, &error, kind.encryption)) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        Measure(kind.name, path, runs);
    }
    if (!keep)
        std::filesystem::remove_all(folder);
    return 0;
}
