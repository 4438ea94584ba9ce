// The schedule run for many display cycles on the virtual clock, sampling what must not grow.
//
// usage: bench_long_run [CYCLES] (default 10000)
// One cycle: the interval runs out, the entry slides out, stays, and goes (a click on odd
// cycles, the 240 s timeout on even ones), and the next entry is loaded. Counts are sampled
// every 1000 cycles (a tenth of a shorter run); the first sample is the warmed-up baseline and
// every later one must equal it. Prints a Markdown table; exits 1 when a count grows or the
// resident memory grows by more than RSS_LIMIT_KB (default 4096; not checked under ASan,
// whose quarantine holds freed memory on purpose), 2 when the schedule goes wrong.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchPackage.h"
#include "IntervalPage.h"
#include "LiveCounts.h"
#include "MemoryStream.h"
#include "MessageBox.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "PackagePassword.h"
#include "Resource.h"
#include "SystemMetrics.h"
#include "Templates.h"
#include "Timers.h"
#include "Version.h"
#include "VirtualClock.h"
#include "ZipArchive.h"

#if defined(__SANITIZE_ADDRESS__)
#define TAVOLIX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVOLIX_ASAN 1
#endif
#endif
#ifdef TAVOLIX_ASAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "long run: %s\n", what.c_str());
    std::exit(2);
}

// No box may come up: every load must succeed.
class FailingMessageBoxes : public IMessageBoxPresenter {
public:
    int Present(HWND, const std::string& text, const std::string&, UINT) override {
        Fail("unexpected message box: " + text);
    }
};

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform has no stacking order and no pointer grab; its complaints are noise.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) {
        g_qtHandler(type, context, text);
    }
}

// Settings and runtime folders of this run only, so the package takes the default password.
std::filesystem::path PrivateFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavolix-long-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "config");
    std::filesystem::create_directories(folder / "runtime");
    chmod((folder / "runtime").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    return folder;
}

// Five entries of one to five lines, so the popup's height changes from cycle to cycle.
std::string MakePackage(const std::filesystem::path& folder) {
    const std::string path = (folder / "long-run.tvx").string();
    std::string error;
    const auto makeEntry = [](std::size_t i) {
        CObjData entry;
        entry.m_strCaption = "Entry " + std::to_string(i);
        for (std::size_t line = 0; line <= i; ++line) {
            entry.m_lines.push_back("Line " + std::to_string(line) + " of a long run entry");
        }
        return entry;
    };
    if (!WriteBenchPackage(path, 5, makeEntry, &error)) {
        Fail("cannot write " + path + ": " + error);
    }
    return path;
}

void SendMouse(CWnd& wnd, QEvent::Type type, QPointF local, Qt::MouseButton button) {
    QWidget* widget = wnd.GetQWidget();
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, local, local, widget->mapToGlobal(local), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class LongRun {
public:
    LongRun(CIntervalPage& page, CVirtualClock& clock) : m_page(page), m_clock(clock) {}

    // Load (done by the cycle before), show, slide out, stay, go.
    void Cycle(int n) {
        CMsgWnd& popup = m_page.m_popup;
        if (!m_clock.IsArmed(m_page, IDT_SHOW)) {
            Fail("cycle " + std::to_string(n) + ": no entry waiting");
        }
        // Through the wait, the delay and every pixel of the slide, to the page's dismiss timer.
        for (int step = 0; !m_clock.IsArmed(m_page, IDT_DISMISS); ++step) {
            if (step > 2000) {
                Fail("cycle " + std::to_string(n) + ": the popup never came fully out");
            }
            Step();
        }
        if (!popup.IsWindowVisible()) {
            Fail("cycle " + std::to_string(n) + ": shown but not visible");
        }
        if (n % 2 == 1) {
            SendMouse(popup, QEvent::MouseMove, {20, 0}, Qt::NoButton);
            SendMouse(popup, QEvent::MouseButtonPress, {20, 0}, Qt::LeftButton);
            SendMouse(popup, QEvent::MouseButtonRelease, {20, 0}, Qt::LeftButton);
            SendMouse(popup, QEvent::MouseMove, {-50, -50}, Qt::NoButton);
            ProcessEvents();
        } else {
            Step();  // the 240 s are the first timer due
        }
        if (popup.IsWindowVisible() || m_clock.IsArmed(m_page, IDT_DISMISS) ||
            !m_clock.IsArmed(m_page, IDT_SHOW)) {
            Fail("cycle " + std::to_string(n) + ": the entry did not go");
        }
    }

private:
    // To the next tick due, whichever timer it is: no behaviour lies between ticks.
    void Step() {
        const std::optional<std::uint64_t> due = m_clock.NextDue();
        if (!due) {
            Fail("no timer armed");
        }
        m_clock.Advance(*due - m_clock.Now());
        ProcessEvents();
    }
    static void ProcessEvents() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CIntervalPage& m_page;
    CVirtualClock& m_clock;
};

void PrintRow(int cycle, const LiveCounts& c) {
    std::printf("| %d | %zu | %zu | %zu | %zu | %zu | %zu | %zu | %ld |\n", cycle, c.windows,
                c.widgets, c.timers, c.fonts, c.gdiObjects, c.dcs, c.fds, c.rssKb);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int cycles = argc > 1 ? std::atoi(argv[1]) : 10000;
    if (cycles < 2) {
        std::fprintf(stderr, "usage: bench_long_run [CYCLES >= 2]\n");
        return 2;
    }
    const int every = cycles >= 10000 ? 1000 : std::max(1, cycles / 10);
    const std::filesystem::path folder = PrivateFolder();

    g_qtHandler = qInstallMessageHandler(FilterQtMessages);
    QApplication app(argc, argv);
    RegisterTavolixTemplates();
    FailingMessageBoxes boxes;
    CMessageBoxScope boxScope(boxes);
    // The taskbar at the bottom, as on most desktops: the popup rises one pixel per tick.
    CSystemMetricsScope metrics;
    metrics.Values().workArea = RECT{0, 0, 1280, 770};
    metrics.Values().screenSize = SIZE{1280, 800};

    std::vector<LiveCounts> samples;
    std::vector<int> at;
    {
        CVirtualClock clock;
        CTimerClockScope clockScope(clock);
        // The main window as it is after Start: hidden in the tray, the page inside it.
        CWnd host;
        if (!host.CreateEx(0, AfxRegisterWndClass(0), "Host", WS_OVERLAPPEDWINDOW,
                           CRect(0, 0, 400, 240), nullptr, 0)) {
            Fail("no host window");
        }
        auto page = std::make_unique<CIntervalPage>();
        if (!page->Create(IDD_INTERVAL_PAGE, &host)) {
            Fail("no interval page");
        }
        page->m_strPackagePath = MakePackage(folder);
        page->Start();  // the edit box holds 10 s

        LongRun run(*page, clock);
        std::printf(
            "| cycle | windows | widgets | timers | fonts | GDI objects | DCs | fds | "
            "VmRSS kB |\n|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        for (int n = 1; n <= cycles; ++n) {
            run.Cycle(n);
            if (n % every == 0 || n == cycles) {
                samples.push_back(SampleLiveCounts(clock.ArmedCount()));
                at.push_back(n);
                PrintRow(n, samples.back());
            }
        }
        page.reset();
        host.DestroyWindow();
    }

    bool grew = false;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (!samples[i].SameAs(samples[0])) {
            std::printf("\nA count changed between cycle %d and cycle %d.\n", at[0], at[i]);
            grew = true;
            break;
        }
    }
    const long rssGrowth = samples.back().rssKb - samples.front().rssKb;
#ifdef TAVOLIX_ASAN
    std::printf("\nVmRSS growth from cycle %d to %d: %ld kB (not checked under ASan)\n", at[0],
                at.back(), rssGrowth);
    // Everything of the run is gone now; what is still allocated but unreachable leaked
    // (the check finds nothing when ASAN_OPTIONS has detect_leaks=0).
    const bool leaked = __lsan_do_recoverable_leak_check() != 0;
    std::printf("LeakSanitizer: %s\n", leaked ? "leaks found (report on stderr)" : "no leak");
    grew = grew || leaked;
    // bench/long-run reads what LSan reports after this line as the exit's verdict.
    std::fprintf(stderr, "long run: leak check at exit follows\n");
#else
    const char* limitText = std::getenv("RSS_LIMIT_KB");
    const long rssLimitKb = limitText != nullptr ? std::atol(limitText) : 4096;
    std::printf("\nVmRSS growth from cycle %d to %d: %ld kB (limit %ld kB)\n", at[0], at.back(),
                rssGrowth, rssLimitKb);
    grew = grew || rssGrowth > rssLimitKb;
#endif
    std::filesystem::remove_all(folder);
    return grew ? 1 : 0;
}
