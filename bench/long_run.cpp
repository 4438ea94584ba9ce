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
#include <QDialog>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchPackage.h"
#include "FakeDesktop.h"
#include "IntervalPage.h"
#include "LiveCounts.h"
#include "ObjData.h"
#include "VirtualClock.h"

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

QtMessageHandler g_qtHandler = nullptr;

// The offscreen platform has no stacking order and no pointer grab; its complaints are noise.
void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) {
        g_qtHandler(type, context, text);
    }
}

// Temporary and runtime folders of this run only: the fake desktop's settings go below the
// first, so the package takes the default password.
std::filesystem::path PrivateFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tavolix-long-run-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "tmp");
    std::filesystem::create_directories(folder / "runtime");
    chmod((folder / "runtime").c_str(), 0700);
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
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

void SendMouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(local), QPointF(local), QPointF(widget->mapToGlobal(local)),
                      button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The pointer comes in, clicks and leaves, as a user dismissing the entry does.
void ClickPopup(QWidget* popup) {
    const QPoint at(20, 0);
    QEnterEvent enter{QPointF(at), QPointF(at), QPointF(popup->mapToGlobal(at))};
    QApplication::sendEvent(popup, &enter);
    SendMouse(popup, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    SendMouse(popup, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(popup, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(popup, &leave);
}

class LongRun {
public:
    LongRun(CIntervalPage& page, CFakeDesktop& desktop) : m_page(page), m_desktop(desktop) {}

    // Load (done by the cycle before), show, slide out, stay, go.
    void Cycle(int n) {
        CMsgWnd& popup = m_page.m_popup;
        if (!m_page.m_timerShow->isActive()) {
            Fail("cycle " + std::to_string(n) + ": no entry waiting");
        }
        // The wait in one step, then the delay and every pixel of the slide, ten ms a tick,
        // to the page's dismiss timer.
        AdvanceTo(NextDue(*m_page.m_timerShow));
        for (int step = 0; !m_page.m_timerDismiss->isActive(); ++step) {
            if (step > 2000) {
                Fail("cycle " + std::to_string(n) + ": the popup never came fully out");
            }
            m_desktop.clock.advance(10);
            ProcessEvents();
        }
        if (!popup.isVisible()) {
            Fail("cycle " + std::to_string(n) + ": shown but not visible");
        }
        if (n % 2 == 1) {
            ClickPopup(&popup);
        } else {
            AdvanceTo(NextDue(*m_page.m_timerDismiss));
        }
        ProcessEvents();
        if (popup.isVisible() || m_page.m_timerDismiss->isActive() ||
            !m_page.m_timerShow->isActive()) {
            Fail("cycle " + std::to_string(n) + ": the entry did not go");
        }
        // No box may come up: every load must succeed.
        if (!m_desktop.messages.boxes.empty()) {
            Fail("unexpected message box: " + m_desktop.messages.boxes[0].text.toStdString());
        }
    }

private:
    void AdvanceTo(std::uint64_t due) {
        m_desktop.clock.advance(due - m_desktop.clock.now());
        ProcessEvents();
    }
    static void ProcessEvents() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CIntervalPage& m_page;
    CFakeDesktop& m_desktop;
};

void PrintRow(int cycle, const LiveCounts& c) {
    std::printf("| %d | %zu | %zu | %zu | %zu | %ld |\n", cycle, c.widgets, c.topLevels, c.timers,
                c.fds, c.rssKb);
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

    std::vector<LiveCounts> samples;
    std::vector<int> at;
    {
        // A 1024 x 768 screen with the panel at the bottom: the popup rises one pixel a tick.
        CFakeDesktop desktop;
        // The main window as it is after Start: hidden in the tray, the page inside it.
        QDialog host;
        auto* layout = new QVBoxLayout(&host);
        auto page = std::make_unique<CIntervalPage>(desktop.context, &host);
        layout->addWidget(page.get());
        page->m_strPackagePath = MakePackage(folder);
        page->Start();  // the edit box holds 10 s

        LongRun run(*page, desktop);
        std::printf(
            "| cycle | widgets | top-levels | timers | fds | VmRSS kB |\n"
            "|---:|---:|---:|---:|---:|---:|\n");
        for (int n = 1; n <= cycles; ++n) {
            run.Cycle(n);
            if (n % every == 0 || n == cycles) {
                samples.push_back(SampleLiveCounts(desktop.clock.activeCount()));
                at.push_back(n);
                PrintRow(n, samples.back());
            }
        }
        page.reset();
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
