// The seams the window code runs on: the virtual clock's order, which links may be opened,
// the tray's screen among several.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BootTimer.h"
#include "QtClock.h"
#include "ScreenGeometry.h"
#include "UrlOpener.h"
#include "VirtualClock.h"

namespace {

// Two monitors side by side, the left one primary, for CDesktopScreens: the offscreen platform
// reads its screens from a file, which must be named before the one QApplication starts. Each
// process writes its own: ctest runs the cases at once, and this may run before the private
// temporary folder is set.
const bool kTwoScreens = [] {
    // An unset platform or a plain "offscreen" goes on to the two-screen setup. Any other value is
    // left as the caller set it, and the false returned here makes the DesktopScreens test stop at
    // its first assertion.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen") {
        return false;
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("screens-" + std::to_string(getpid()) + ".json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its path reaches the environment. The sizes and positions must stay equal to kLeft
    // and kRight below, which the DesktopScreens test compares with what Qt reports.
    std::ofstream(path) << R"({"screens": [
        {"name": "left", "x": 0, "y": 0, "width": 1280, "height": 800},
        {"name": "right", "x": 1280, "y": 0, "width": 1920, "height": 1080}]})";
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QByteArray(path.c_str()));
    return true;
}();

TEST(VirtualClock, FiresInTimeOrderIncludingTimersStartedWhileFiring) {
    CVirtualClock clock;
    std::string log;
    // Declared before the callbacks because b's lambda refers to it; it gets its timer only
    // further down, which is early enough as nothing fires before advance().
    std::unique_ptr<ITimer> late;
    auto a = clock.createTimer([&] { log += 'a'; });
    auto b = clock.createTimer([&] {
        log += 'b';
        late->start(5);  // due at 35, before a's second tick at 40
    });
    late = clock.createTimer([&] {
        log += 'l';
        late->stop();
    });
    a->start(20);
    b->start(30);
    b->start(30);  // a restart keeps one timer
    // The end of the span counts: a fires at 20, b at 30, late at 35 and a again at exactly 40,
    // which gives "abla". Both a and b are then due at 60, while late has stopped itself and no
    // longer counts as active.
    clock.advance(40);
    EXPECT_EQ(log, "abla");
    EXPECT_EQ(clock.now(), 40u);
    EXPECT_EQ(NextDue(*a), 60u);
    EXPECT_EQ(clock.activeCount(), 2u);
    b.reset();  // a destroyed timer no longer fires
    // From 40 to 140 a is due at 60, 80, 100, 120 and 140, hence five more letters. b would have
    // fired at 60, 90 and 120 had it lived.
    clock.advance(100);
    EXPECT_EQ(log, "abla" + std::string(5, 'a'));
}

TEST(VirtualClock, ATimerMayStopOrDestroyItselfWhileFiring) {
    CVirtualClock clock;
    int ticks = 0;
    std::unique_ptr<ITimer> self;
    self = clock.createTimer([&] {
        ++ticks;
        // This destroys the timer, and with it possibly the callback, while the callback is still
        // running. The lambda therefore touches nothing after this line, and the clock must not
        // use the timer once the call returns.
        self.reset();
    });
    self->start(10);
    // The span has room for five ticks of 10, so a count of one shows that the destroyed timer was
    // not rescheduled.
    clock.advance(50);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(clock.activeCount(), 0u);
}

TEST(QtClock, ARepeatingPreciseTimerTicksUntilStopped) {
    CQtClock clock;
    int ticks = 0;
    std::unique_ptr<ITimer> timer;
    timer = clock.createTimer([&] {
        if (++ticks == 3) {
            // Stopping from inside the callback has to take effect at once, since the loop below
            // ends on isActive() and the count must stay at 3.
            timer->stop();
        }
    });
    timer->start(10);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);
    QElapsedTimer waited;
    waited.start();
    // The limit of 5000 ms turns a timer that never ticks into a failed expectation instead of an
    // endless loop.
    while (timer->isActive() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(ticks, 3);
}

// The descriptors of this process's timerfds on CLOCK_BOOTTIME (clock id 7).
std::vector<std::string> BootTimerDescriptors() {
    std::vector<std::string> found;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // With the error_code overload, a descriptor that vanished since it was listed yields an
        // empty path and is passed over, where the other overload would throw.
        if (std::filesystem::read_symlink(fd.path(), error).string() != "anon_inode:[timerfd]") {
            continue;
        }
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        for (std::string line; std::getline(info, line);) {
            // The number starts right behind the eight characters of "clockid:", and std::stoi
            // skips the blanks before it.
            if (line.rfind("clockid:", 0) == 0 && std::stoi(line.substr(8)) == 7) {
                found.push_back(fd.path().filename().string());
            }
        }
    }
    return found;
}

TEST(QtClock, PeriodsOfASecondOrMoreRunOnTheBootTimeClock) {
    CQtClock clock;
    // The test compares with a count taken beforehand, so boot-time descriptors that the process
    // already holds do not disturb it.
    const std::size_t before = BootTimerDescriptors().size();
    auto shortTimer = clock.createTimer([] {});
    // 999 and 1000 lie on either side of the limit: the first must add no descriptor, the second
    // exactly one.
    shortTimer->start(999);
    EXPECT_EQ(BootTimerDescriptors().size(), before) << "the slide's timers need none";
    auto longTimer = clock.createTimer([] {});
    longTimer->start(1000);
    EXPECT_EQ(BootTimerDescriptors().size(), before + 1);
    EXPECT_TRUE(longTimer->isActive());
    EXPECT_EQ(longTimer->interval(), 1000);
    longTimer->start(10);  // back to a QTimer
    // After the change of period, stop() has to reach whichever kind of timer is now running, or
    // isActive() would stay true.
    longTimer->stop();
    EXPECT_FALSE(longTimer->isActive());
}

TEST(BootTimer, PeriodsMissedWhileTheProcessDidNotRunFireOnce) {
    int ticks = 0;
    // The timer is built directly, because CQtClock would not use a boot-time timer for a period
    // as short as 40 ms.
    CBootTimer timer([&] { ++ticks; });
    ASSERT_TRUE(timer.IsUsable());
    timer.start(40);
    // What the process sees of a suspend: it ran not at all while periods went by.
    usleep(150000);
    QCoreApplication::processEvents();
    // In 150 ms the periods ending at 40, 80 and 120 went by, yet they must arrive as one tick and
    // not as three.
    EXPECT_EQ(ticks, 1);
    QElapsedTimer waited;
    waited.start();
    while (ticks < 2 && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(ticks, 2) << "and it goes on ticking";
    timer.stop();
    // 60 ms is longer than the period of 40, so a timer still running would have a tick waiting
    // for the next processEvents().
    usleep(60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer.isActive());
}

TEST(UrlOpener, OnlyWebAndMailAddressesMayBeOpened) {
    const struct {
        const char* url;
        bool openable;
    } cases[] = {
        {"https://tavolix.example.org", true},
        {"HTTP://example.org/a?b=c", true},
        {"mailto:someone@example.org?subject=Tavolix", true},
        {"http://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org", false},
        {"relative/path", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsOpenableUrl(QUrl(QString::fromUtf8(c.url), QUrl::StrictMode)), c.openable)
            << c.url;
    }
}

const QRect kLeft(0, 0, 1280, 800);           // the primary
const QRect kRight(1280, 0, 1920, 1080);      // right of it, taller
const QRect kAbove(-1920, -280, 1920, 1080);  // left of the primary and above it

// The available area equals the full one, so nothing on this screen is taken by a panel.
ScreenArea Whole(const QRect& screen) {
    return {screen, screen};
}

TEST(ChooseTrayScreen, TheTrayIconsScreenElseOneAPanelReducesElseThePrimary) {
    const std::vector<ScreenArea> two = {Whole(kLeft), Whole(kRight)};
    const std::vector<ScreenArea> three = {Whole(kLeft), Whole(kRight), Whole(kAbove)};
    // Both panels are 26 high and touch the bottom of their screen: 800 - 26 = 774 and 1080 - 26 =
    // 1054. These tops return as the available heights expected below.
    const PanelArea leftBottom{{0, 774, 1280, 26}, Qt::BottomEdge};
    const PanelArea rightBottom{{1280, 1054, 1920, 26}, Qt::BottomEdge};
    const struct {
        const char* name;
        std::vector<ScreenArea> screens;
        // An empty rectangle stands for an icon whose place is not known.
        QRect icon;
        std::vector<PanelArea> panels;
        ScreenArea expected;
    } cases[] = {
        {"nothing known: the primary", two, {}, {}, Whole(kLeft)},
        {"a work area the desktop reduced",
         {Whole(kLeft), {kRight, {1280, 30, 1920, 1050}}},
         {},
         {},
         {kRight, {1280, 30, 1920, 1050}}},
        {"a panel on the primary", two, {}, {leftBottom}, {kLeft, {0, 0, 1280, 774}}},
        {"a panel on the other monitor", two, {}, {rightBottom}, {kRight, {1280, 0, 1920, 1054}}},
        {"the icon's monitor among two panels",
         two,
         {3150, 1056, 22, 22},
         {leftBottom, rightBottom},
         {kRight, {1280, 0, 1920, 1054}}},
        {"the icon on a monitor whose panel says nothing: the icon's edge is left out",
         two,
         {3150, 1056, 22, 22},
         {},
         {kRight, {1280, 0, 1920, 1056}}},
        {"an icon at the left edge", two, {1282, 500, 22, 22}, {}, {kRight, {1304, 0, 1896, 1080}}},
        {"an icon nowhere counts for nothing", two, {-100000, 0, 22, 22}, {}, Whole(kLeft)},
        {"a panel at the left of the other monitor",
         two,
         {},
         {{{1280, 0, 40, 1080}, Qt::LeftEdge}},
         {kRight, {1320, 0, 1880, 1080}}},
        {"a panel at the right of the other monitor",
         two,
         {},
         {{{3160, 0, 40, 1080}, Qt::RightEdge}},
         {kRight, {1280, 0, 1880, 1080}}},
        {"a panel at the top of a monitor left of and above the primary",
         three,
         {},
         {{{-1920, -280, 1920, 30}, Qt::TopEdge}},
         {kAbove, {-1920, -250, 1920, 1050}}},
        {"no screen", {}, {10, 10, 22, 22}, {leftBottom}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a panel, the icon itself marks the strip to leave out, at the edge it is nearest
        // to. An icon at x 1282, 22 wide, leaves the screen from 1304 on, and 3200 - 1304 = 1896
        // is the width. With no screens at all the result is an empty area, whatever icon and
        // panels say.
        const ScreenArea chosen = ChooseTrayScreen(c.screens, c.icon, c.panels);
        EXPECT_EQ(chosen.geometry, c.expected.geometry);
        EXPECT_EQ(chosen.available, c.expected.available);
    }
}

TEST(DesktopScreens, TwoMonitorsTheTrayIconsElseThePanelsElseThePrimary) {
    ASSERT_TRUE(kTwoScreens);
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), kLeft);
    EXPECT_TRUE(DesktopPanels().empty());  // no window manager to say so here

    CDesktopScreens screens;
    EXPECT_EQ(screens.trayScreen().geometry, kLeft);
    EXPECT_EQ(screens.trayScreen().available, kLeft);

    // The icon at the bottom right of the right monitor: its panel's edge.
    QRect icon(3170, 1055, 22, 22);
    // The lambda holds a reference, so assigning to icon later changes the answer without
    // registering again. This works only if trayScreen() asks anew on each call.
    screens.setTrayIconGeometry([&icon] { return icon; });
    EXPECT_EQ(screens.trayScreen().geometry, kRight);
    // The icon ends 3 pixels above the bottom and 8 short of the right side, so the bottom is its
    // edge and the area stops at its top, 1055.
    EXPECT_EQ(screens.trayScreen().available, QRect(1280, 0, 1920, 1055));
    icon = QRect();  // the tray does not say (StatusNotifierItem hosts): the panels do
    screens.setPanels([] { return std::vector<PanelArea>{{{1280, 0, 1920, 30}, Qt::TopEdge}}; });
    EXPECT_EQ(screens.trayScreen().geometry, kRight);
    EXPECT_EQ(screens.trayScreen().available, QRect(1280, 30, 1920, 1050));
    icon = QRect(100, 784, 16, 16);  // the icon wins over a panel elsewhere
    EXPECT_EQ(screens.trayScreen().geometry, kLeft);
    // The panel source set above still names the right monitor, but the icon is asked first; its
    // top at 784 becomes the height.
    EXPECT_EQ(screens.trayScreen().available, QRect(0, 0, 1280, 784));
}

}  // namespace
