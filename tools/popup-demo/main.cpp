// tavolix-popup-demo: slides one entry, read from a JSON file, out of the panel's edge.
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QRect>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MessagePresenter.h"
#include "MsgWnd.h"
#include "ObjData.h"
#include "ProfileStore.h"
#include "QtClock.h"
#include "QuietTime.h"
#include "ScreenGeometry.h"
#include "UiContext.h"
#include "UrlOpener.h"

namespace {

// Checks the arguments, loads the entry, then hands a popup its clock, screens and other services
// through one context and runs Qt's event loop until a click or the timeout quits it. Progress
// goes to stdout as flushed lines a script can follow, starting with the work area; complaints go
// to stderr. The exit status is 2 for bad arguments, 1 for an entry that cannot be read, and
// otherwise what the event loop returns.
constexpr int kMaxSeconds = 86400;

// "left top right bottom", right and bottom exclusive, as the e2e scripts read them.
void PrintRect(const char* what, const QRect& r) {
    // Adds the width to x because QRect::right() is inclusive: x 10 and width 200 print 210, where
    // right() gives 209.
    std::printf("%s %d %d %d %d\n", what, r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
    // Into a pipe stdout is block-buffered, so without the flush a waiting script would see
    // nothing until exit.
    std::fflush(stdout);
}

void PrintLine(const char* line) {
    std::puts(line);
    std::fflush(stdout);
}

int Usage() {
    std::fputs(
        "usage: tavolix-popup-demo [--seconds N] [--dark] ENTRY.json\n"
        "  ENTRY.json: {\"caption\": \"...\", \"lines\": [\"...\", ...]}\n"
        "  Prints the popup's rectangle once it is out; ends on a click or after N\n"
        "  seconds (default 15). --dark: a dark palette, to look at the popup in one.\n",
        stderr);
    return 2;
}

// The caption is required and the lines are optional. Bad JSON, a missing caption or a wrong type
// throws and ends in false, by which time the caption may already be set.
bool ReadEntry(const char* path, CObjData& entry) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "tavolix-popup-demo: cannot open %s\n", path);
        return false;
    }
    try {
        const nlohmann::json json = nlohmann::json::parse(in);
        entry.m_strCaption = json.at("caption").get<std::string>();
        entry.m_lines = json.value("lines", std::vector<std::string>{});
        entry.m_nLineCount = static_cast<std::int32_t>(entry.m_lines.size());
    } catch (const nlohmann::json::exception& e) {
        std::fprintf(stderr, "tavolix-popup-demo: %s: %s\n", path, e.what());
        return false;
    }
    return true;
}

// The colours of a typical dark desktop theme.
QPalette DarkPalette() {
    QPalette palette(QColor(0x35, 0x35, 0x35));
    palette.setColor(QPalette::ToolTipBase, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    return palette;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 15;
    bool dark = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // "15s" stops at the s; an empty argument parses as 0 and fails the lower bound; an
            // overflowing one becomes LONG_MIN or LONG_MAX, out of range too.
            if (*end != '\0' || value < 1 || value > kMaxSeconds) {
                return Usage();
            }
            seconds = static_cast<int>(value);
        } else if (arg == "--dark") {
            dark = true;
        } else if (path == nullptr && !arg.starts_with("-")) {
            path = argv[i];
        } else {
            // Also reached by a second path, and by --seconds as the last argument.
            return Usage();
        }
    }
    if (path == nullptr) {
        return Usage();
    }
    CObjData entry;
    if (!ReadEntry(path, entry)) {
        return 1;
    }

    // Made only after the checks above, so usage and file errors are reported even without a
    // display.
    QApplication app(argc, argv);
    // The popup is the only window and it is never closed; the demo ends itself.
    QApplication::setQuitOnLastWindowClosed(false);
    if (dark) {
        QApplication::setPalette(DarkPalette());
    }
    CQtClock clock;
    CMessageBoxPresenter messages;
    CDesktopScreens screens;
    CDesktopUrlOpener urls;
    CProfileStore settings;  // never read or written here
    CNeverQuiet quiet;
    const CUiContext context{clock, messages, screens, urls, settings, quiet};

    CMsgWnd popup(context);
    QObject::connect(&popup, &CMsgWnd::shown, [&popup] {
        PrintRect("shown", popup.m_rect);
        PrintRect("window", popup.frameGeometry());
    });
    QObject::connect(&popup, &CMsgWnd::clicked, [] {
        PrintLine("clicked");
        QCoreApplication::quit();
    });
    const std::unique_ptr<ITimer> timeout = clock.createTimer([] {
        PrintLine("timeout");
        QCoreApplication::quit();
    });

    PrintRect("work", screens.trayScreen().available);
    // The popup gets a pointer to the local entry, which is declared earlier and so outlives it.
    popup.m_pEntry = &entry;
    popup.Show(100);
    // Milliseconds: the largest value, 86400, gives 86400000, which still fits an int.
    timeout->start(seconds * 1000);
    return QApplication::exec();
}
