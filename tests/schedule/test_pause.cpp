// The schedule held back: pauses, a desktop that wants quiet, a suspend across a deadline.
#include <QDateTime>

#include "SchedulerFixture.h"

namespace {

// Each test compares the told list with the exact sequence expected, so a state announced twice or
// left out fails as well as a wrong one. Entries are E0 to E2, and the interval is the initial 10
// seconds.
class HoldTest : public SchedulerTest {
protected:
    void SetUp() override {
        SchedulerTest::SetUp();
        // The page is both sender and context, so the connection ends with it; a page made later
        // in a test would not be recorded.
        QObject::connect(page.get(), &CIntervalPage::scheduleStateChanged, page.get(),
                         [this] { told.push_back(page->ScheduleState().toStdString()); });
        page->m_strPackagePath = Package("three.tvx", 3);
    }
    // Counts from the virtual clock at the moment of the call, so In(60) gives a later time once
    // the clock has advanced.
    QDateTime In(int seconds) const { return desktop.clock.currentDateTime().addSecs(seconds); }
    std::string StateNow() const { return page->ScheduleState().toStdString(); }

    std::vector<std::string> told;  // every state scheduleStateChanged() told, in order
};

using Told = std::vector<std::string>;

// The pause begins at 4 s and ends at 64 s. The interval runs out at 10 s, inside it, and 6000 +
// 53999 ms bring the clock to one millisecond before the end.
TEST_F(HoldTest, AnEntryDueDuringAPauseComesWhenItEndsAndThePlaceStays) {
    page->Start();
    desktop.clock.advance(4000);
    page->Pause(In(60));
    EXPECT_TRUE(page->IsPaused());
    EXPECT_EQ(page->PausedUntil(), In(60));
    desktop.clock.advance(6000);  // the interval ends: held
    EXPECT_EQ(StateNow(), "paused");
    EXPECT_FALSE(page->m_timerShow->isActive());
    EXPECT_EQ(desktop.clock.activeCount(), 1U) << "only the pause's end";
    desktop.clock.advance(53999);
    EXPECT_EQ(PopupCaption(), "<none>");
    EXPECT_EQ(page->m_nPosition, 0);

    desktop.clock.advance(1);
    EXPECT_FALSE(page->IsPaused());
    EXPECT_FALSE(page->PausedUntil().isValid());
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E0");
    SlideOut();
    // The position moves on only when the popup is fully out; it was still 0 all through the
    // pause.
    EXPECT_EQ(page->m_nPosition, 1);
    EXPECT_EQ(told, (Told{"waiting", "paused", "showing"}));
}

// The pause ends 3 s into the 10 s interval. The entry still comes at 10 s, not at 13 s: a pause
// neither stops nor restarts the wait.
TEST_F(HoldTest, APauseShorterThanTheIntervalKeepsItsDeadline) {
    page->Start();
    const std::uint64_t due = NextDue(*page->m_timerShow);
    page->Pause(In(3));
    desktop.clock.advance(3000);
    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(NextDue(*page->m_timerShow), due);
    AdvanceTo(due);
    EXPECT_EQ(PopupCaption(), "E0");
    EXPECT_EQ(told, (Told{"waiting", "paused", "waiting", "showing"}));
}

TEST_F(HoldTest, PausingTakesThePopupBackTheUnseenEntryComingFirstAfterwards) {
    for (const bool fullyOut : {false, true}) {
        SCOPED_TRACE(fullyOut ? "shown" : "sliding");
        page->m_nPosition = 0;
        page->Start();
        FireShow();
        // Far enough to have the popup on its way, but not yet out.
        desktop.clock.advance(150);
        if (fullyOut) {
            SlideOut();
        }
        page->Pause(In(600));
        EXPECT_FALSE(page->m_popup.isVisible());
        EXPECT_FALSE(page->m_timerDismiss->isActive());
        EXPECT_EQ(desktop.clock.activeCount(), fullyOut ? 2U : 1U) << "the pause, the next's wait";
        EXPECT_EQ(page->m_nPosition, fullyOut ? 1 : 0) << "an entry fully out has been seen";

        page->Resume();
        if (fullyOut) {
            EXPECT_EQ(Observe(), State::Waiting);
            // The entry already seen is not repeated, and E1 waits out its own interval. In the
            // other round Resume() brings E0 back at once.
            FireShow();
        }
        EXPECT_EQ(Observe(), State::Appearing);
        EXPECT_EQ(PopupCaption(), fullyOut ? "E1" : "E0");
        EXPECT_EQ(desktop.clock.activeCount(), 1U) << "the pause's timer is gone";
    }
}

TEST_F(HoldTest, PausingBeforeStartHoldsStartsEntriesAndAPastMomentPausesNothing) {
    page->Pause(In(-1));
    EXPECT_FALSE(page->IsPaused());
    EXPECT_EQ(StateNow(), "stopped");

    page->Pause(In(30));
    EXPECT_EQ(StateNow(), "paused");
    page->Start();
    EXPECT_TRUE(page->m_timerShow->isActive());
    // The interval ends at 10 s, within the 30 s pause, so nothing shows.
    FireShow();
    EXPECT_EQ(PopupCaption(), "<none>");
    page->Pause(In(5));  // a new end replaces the old
    // The new end is at 15 s. With the old one still in force the popup would stay away until 30
    // s.
    desktop.clock.advance(5000);
    EXPECT_EQ(PopupCaption(), "E0");
    desktop.clock.advance(60000);
    // Start() during the pause adds nothing to the list, since the state stays "paused".
    EXPECT_EQ(told, (Told{"paused", "paused", "showing"})) << "the second: the end changed";
}

TEST_F(HoldTest, AnEntryWaitsWhileTheDesktopIsQuietAndComesOnceWhenItEnds) {
    desktop.quiet.quiet = true;
    page->Start();
    desktop.clock.advance(9999);
    EXPECT_EQ(desktop.quiet.questions, 0) << "asked only when an entry is due";
    EXPECT_FALSE(desktop.quiet.watcher) << "nothing watched while waiting";
    desktop.clock.advance(1);
    EXPECT_EQ(StateNow(), "held");
    EXPECT_EQ(desktop.clock.activeCount(), 0U) << "no timer: the desktop's events wake it";
    ASSERT_TRUE(desktop.quiet.watcher);

    // An event is only a reason to ask again; the answer decides.
    desktop.quiet.Event();  // but still quiet
    EXPECT_EQ(StateNow(), "held");
    desktop.clock.advance(3600000);
    EXPECT_EQ(PopupCaption(), "<none>");

    desktop.quiet.End();
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E0");
    EXPECT_FALSE(desktop.quiet.watcher);
    desktop.quiet.End();  // a late event shows nothing more
    SlideOut();
    EXPECT_EQ(page->m_nPosition, 1);
    EXPECT_EQ(told, (Told{"waiting", "held", "showing"}));
}

TEST_F(HoldTest, APauseOverAQuietHoldEndsTheWatchAndAsksAgainAtItsEnd) {
    desktop.quiet.quiet = true;
    page->Start();
    FireShow();
    page->Pause(In(60));
    EXPECT_FALSE(desktop.quiet.watcher);
    // Changed without an event, so only a new question at the pause's end can find the desktop
    // free.
    desktop.quiet.quiet = false;
    desktop.clock.advance(60000);
    EXPECT_EQ(PopupCaption(), "E0");
    EXPECT_EQ(told, (Told{"waiting", "held", "paused", "showing"}));
}

TEST_F(HoldTest, AnIntervalThatEndedDuringASuspendShowsOnceAtTheResume) {
    page->Start();
    desktop.clock.advance(2000);
    // At the resume the clock stands at 37 s, 27 s past the deadline.
    desktop.clock.suspend(35000);  // three and a half intervals
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E0");
    SlideOut();
    EXPECT_EQ(page->m_nPosition, 1) << "one entry, not several";

    // A pause's end that passed during a suspend ends it at the resume.
    page->Pause(In(3600));
    // Two hours of suspend over a pause of one hour.
    desktop.clock.suspend(2 * 3600000);
    EXPECT_FALSE(page->IsPaused());
}

}  // namespace
