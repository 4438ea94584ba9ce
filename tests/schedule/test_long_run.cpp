// Many display cycles in a row leave no widgets, windows, timers or open files behind (the
// short version of bench/long-run).
#include <QSignalSpy>

#include "IntervalPageFixture.h"
#include "LiveCounts.h"

namespace {

// Runs the page through its display cycle again and again on the virtual clock and compares counts
// of live objects before and after. Cycle() takes one entry from the armed show timer through
// slide and stay to the next armed show timer, so calls can follow each other directly. Samples
// are taken after a warm-up, so that what is created once and kept doesn't count as growth.
void ExpectSameCounts(const LiveCounts& before, const LiveCounts& after) {
    EXPECT_EQ(after.widgets, before.widgets);
    EXPECT_EQ(after.topLevels, before.topLevels);
    EXPECT_EQ(after.timers, before.timers);
    EXPECT_EQ(after.fds, before.fds);
}

class LongRunTest : public IntervalPageFixture {
protected:
    static void ProcessEvents() {
        QApplication::processEvents();
        // Objects given to deleteLater() can outlast processEvents() when no event loop is
        // running; delivered here, they don't appear as leftovers in the counts.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The wait, the slide, the stay, then a click or the timeout; the next entry is loaded.
    void Cycle(bool click) {
        CMsgWnd& popup = page->m_popup;
        ASSERT_TRUE(page->m_timerShow->isActive());
        desktop.clock.advance(NextDue(*page->m_timerShow) - desktop.clock.now());
        // At most 2000 steps of 10 ms, 20 virtual seconds, so a slide that never ends fails the
        // check below instead of hanging.
        for (int i = 0; i < 2000 && !page->m_timerDismiss->isActive(); ++i) {
            desktop.clock.advance(10);
            ProcessEvents();
        }
        ASSERT_TRUE(page->m_timerDismiss->isActive());
        ASSERT_TRUE(popup.isVisible());
        if (click) {
            ClickWidget(&popup, {20, 0});
        } else {
            desktop.clock.advance(NextDue(*page->m_timerDismiss) - desktop.clock.now());
        }
        ProcessEvents();
        ASSERT_FALSE(popup.isVisible());
        ASSERT_TRUE(page->m_timerShow->isActive());
    }
    LiveCounts Sample() const { return SampleLiveCounts(desktop.clock.activeCount()); }
};

TEST_F(LongRunTest, TwoHundredCyclesLeaveEveryCountAsAfterTheFirstFew) {
    page->m_strPackagePath = Package("five.tvx", 5);
    page->Start();
    // Warm-up: every entry once, both ways of going.
    for (int n = 0; n < 10; ++n) {
        // An ASSERT inside Cycle() leaves only Cycle(); the wrapper ends the test too. With five
        // entries and alternating endings, ten cycles show each entry once with a timeout and once
        // with a click.
        ASSERT_NO_FATAL_FAILURE(Cycle(n % 2 == 1));
    }
    const LiveCounts before = Sample();
    for (int n = 0; n < 200; ++n) {
        SCOPED_TRACE("cycle " + std::to_string(n));
        ASSERT_NO_FATAL_FAILURE(Cycle(n % 2 == 1));
    }
    ExpectSameCounts(before, Sample());
    EXPECT_EQ(page->m_nPosition, 0) << "210 entries of five seen, the 211th waiting";
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(LongRunTest, APopupMadeShownAndDestroyedLeavesNothingBehind) {
    const CObjData entry = MakeEntry("E", {"one", "two"});
    auto showAndDestroy = [&] {
        auto popup = std::make_unique<CMsgWnd>(desktop.context);
        QSignalSpy shown(popup.get(), &CMsgWnd::shown);
        // The popup gets only a pointer, so the entry must outlive it.
        popup->m_pEntry = &entry;
        popup->Show(100);
        for (int i = 0; i < 2000 && shown.isEmpty(); ++i) {
            desktop.clock.advance(10);
            ProcessEvents();
        }
        ASSERT_EQ(shown.size(), 1);
        ASSERT_TRUE(popup->isVisible());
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
