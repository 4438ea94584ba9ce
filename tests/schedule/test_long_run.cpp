// Many display cycles in a row leave no windows, widgets, timers, drawing objects or open files
// behind (the short version of bench/long-run).
#include "IntervalPageFixture.h"
#include "LiveCounts.h"

namespace {

void ExpectSameCounts(const LiveCounts& before, const LiveCounts& after) {
    EXPECT_EQ(after.windows, before.windows);
    EXPECT_EQ(after.widgets, before.widgets);
    EXPECT_EQ(after.timers, before.timers);
    EXPECT_EQ(after.fonts, before.fonts);
    EXPECT_EQ(after.gdiObjects, before.gdiObjects);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.fds, before.fds);
}

class LongRunTest : public IntervalPageFixture {
protected:
    // To the next tick due, whichever timer it is, then what the event loop would do.
    void Step() {
        const std::optional<std::uint64_t> due = clock.NextDue();
        ASSERT_TRUE(due.has_value());
        clock.Advance(*due - clock.Now());
        ProcessEvents();
    }
    static void ProcessEvents() {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The wait, the slide, the stay, then a click or the timeout; the next entry is loaded.
    void Cycle(bool click) {
        CMsgWnd& popup = page->m_popup;
        ASSERT_TRUE(clock.IsArmed(*page, IDT_SHOW));
        for (int i = 0; i < 1000 && !clock.IsArmed(*page, IDT_DISMISS); ++i) {
            Step();
        }
        ASSERT_TRUE(clock.IsArmed(*page, IDT_DISMISS));
        ASSERT_TRUE(popup.IsWindowVisible());
        if (click) {
            SendMouse(popup, QEvent::MouseMove, {20, 0});
            SendMouse(popup, QEvent::MouseButtonPress, {20, 0}, Qt::LeftButton);
            SendMouse(popup, QEvent::MouseButtonRelease, {20, 0}, Qt::LeftButton);
            SendMouse(popup, QEvent::MouseMove, {-50, -50});
            ProcessEvents();
        } else {
            Step();
        }
        ASSERT_FALSE(popup.IsWindowVisible());
        ASSERT_TRUE(clock.IsArmed(*page, IDT_SHOW));
    }
    LiveCounts Sample() const { return SampleLiveCounts(clock.ArmedCount()); }
};

TEST_F(LongRunTest, TwoHundredCyclesLeaveEveryCountAsAfterTheFirstFew) {
    page->m_strPackagePath = Package("five.tvx", 5);
    page->Start();
    // Warm-up: every entry once, both ways of going.
    for (int n = 0; n < 10; ++n) {
        ASSERT_NO_FATAL_FAILURE(Cycle(n % 2 == 1));
    }
    const LiveCounts before = Sample();
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE("cycle " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(Cycle(n % 2 == 1));
    }
    ExpectSameCounts(before, Sample());
    EXPECT_EQ(page->m_nPosition, 1) << "211 loads of five entries, one per cycle";
    EXPECT_TRUE(messageBoxes.boxes.empty());
}

TEST_F(LongRunTest, APopupMadeShownAndDestroyedLeavesNothingBehind) {
    CObjData entry;
    entry.m_strCaption = "E";
    entry.m_lines = {"one", "two"};
    auto showAndDestroy = [&] {
        auto popup = std::make_unique<CMsgWnd>();
        popup->m_pEntry = &entry;
        popup->Show(100);
        for (int i = 0; i < 1000 && !clock.IsArmed(*popup, IDT_HOLD); ++i) {
            Step();
        }
        ASSERT_TRUE(popup->IsWindowVisible());
        popup.reset();
        ProcessEvents();
    };
    ASSERT_NO_FATAL_FAILURE(showAndDestroy());
    const LiveCounts before = Sample();
    for (int n = 0; n < 20; ++n) {
        ASSERT_NO_FATAL_FAILURE(showAndDestroy());
    }
    ExpectSameCounts(before, Sample());
}

}  // namespace
