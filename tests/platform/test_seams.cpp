// The seams the window code runs on: the virtual clock's order, which links may be opened,
// the tray's screen.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <string>

#include "Clock.h"
#include "ScreenGeometry.h"
#include "UrlOpener.h"
#include "VirtualClock.h"

namespace {

TEST(VirtualClock, FiresInTimeOrderIncludingTimersStartedWhileFiring) {
    CVirtualClock clock;
    std::string log;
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
    clock.advance(40);
    EXPECT_EQ(log, "abla");
    EXPECT_EQ(clock.now(), 40u);
    EXPECT_EQ(NextDue(*a), 60u);
    EXPECT_EQ(clock.activeCount(), 2u);
    b.reset();  // a destroyed timer no longer fires
    clock.advance(100);
    EXPECT_EQ(log, "abla" + std::string(5, 'a'));
}

TEST(VirtualClock, ATimerMayStopOrDestroyItselfWhileFiring) {
    CVirtualClock clock;
    int ticks = 0;
    std::unique_ptr<ITimer> self;
    self = clock.createTimer([&] {
        ++ticks;
        self.reset();
    });
    self->start(10);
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
            timer->stop();
        }
    });
    timer->start(10);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 10);
    QElapsedTimer waited;
    waited.start();
    while (timer->isActive() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(ticks, 3);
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

TEST(DesktopScreens, TheTrayIconsScreenElseThePrimaryOne) {
    CDesktopScreens screens;
    const QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(screens.trayScreen().geometry, primary->geometry());
    EXPECT_EQ(screens.trayScreen().available, primary->availableGeometry());
    // An icon somewhere on that screen names it; one nowhere is not taken.
    screens.setTrayIconGeometry([&] { return QRect(primary->geometry().center(), QSize(22, 22)); });
    EXPECT_EQ(screens.trayScreen().geometry, primary->geometry());
    screens.setTrayIconGeometry([] { return QRect(-100000, -100000, 22, 22); });
    EXPECT_EQ(screens.trayScreen().geometry, primary->geometry());
}

}  // namespace
