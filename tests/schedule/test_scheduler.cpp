// The entry schedule on the virtual clock: load, wait, show, dismiss or click, load the next.
#include "SchedulerFixture.h"
#include "Settings.h"

namespace {

// Runs the schedule through four loads of a three-entry package, so i % 3 gives E0, E1, E2 and
// then E0 again. Each pass checks both sides of a timer's edge: still waiting at 9999 ms and
// appearing at 10000, still shown at 239999 ms and gone at 240000.
TEST_F(SchedulerTest, OneCycleShowsEachEntryDismissesAt240SecondsAndWrapsAfterTheLast) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->Start();
    // The popup is a member of the page and serves every load, so this reference holds for the
    // whole loop as long as the page is not replaced.
    CMsgWnd& popup = page->m_popup;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("load " + std::to_string(i));
        const std::string caption = "E" + std::to_string(i % 3);
        EXPECT_EQ(page->m_nPosition, i % 3) << "loaded, not yet seen";
        EXPECT_EQ(Observe(), State::Waiting);
        // No interval was entered, so the wait is the 10 seconds the page starts with. It counts
        // from the load, which is why each pass must begin right where the last dismiss ended.
        EXPECT_EQ(NextDue(*page->m_timerShow), desktop.clock.now() + 10000);
        desktop.clock.advance(9999);
        EXPECT_EQ(Observe(), State::Waiting);
        desktop.clock.advance(1);
        EXPECT_EQ(Observe(), State::Appearing);
        EXPECT_EQ(PopupCaption(), caption);
        desktop.clock.advance(99);
        EXPECT_FALSE(popup.isVisible()) << "the slide starts 100 ms later";

        EXPECT_EQ(page->m_nPosition, i % 3) << "not seen while sliding in";
        SlideOut();
        EXPECT_TRUE(popup.isVisible());
        EXPECT_EQ(Observe(), State::Shown);
        // In the pass with i = 2 this is 3, one past the last entry. The load after the dismiss
        // turns it into 0, which the next pass checks at its top.
        EXPECT_EQ(page->m_nPosition, i % 3 + 1) << "seen once fully out";
        // The 240 seconds run from the moment the popup is fully out, so the time spent sliding is
        // not taken from them.
        EXPECT_EQ(NextDue(*page->m_timerDismiss), desktop.clock.now() + 240000);
        // The popup's own stay (1,000,000 ms) never comes into it.
        desktop.clock.advance(239999);
        EXPECT_EQ(Observe(), State::Shown);
        desktop.clock.advance(1);
        EXPECT_FALSE(popup.isVisible()) << "vanishes at once, no slide back";
        EXPECT_EQ(Observe(), State::Waiting);
    }
    // The fourth pass showed E0 again, so the position is back at 1 and E1 is loaded and waiting.
    EXPECT_EQ(page->m_nPosition, 1);
    EXPECT_EQ(CurrentCaption(), "E1");
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

// Clicks the popup once in mid-slide and once fully out. Both must end the display, count the
// entry as seen and load the following one.
TEST_F(SchedulerTest, AClickWhileSlidingOrShownLoadsTheNextEntry) {
    EnterInterval(30);  // the dismiss stays 240 s, the wait follows the interval
    for (const bool fullyOut : {false, true}) {
        SCOPED_TRACE(fullyOut ? "shown" : "sliding");
        page->m_strPackagePath = Package("three.tvx", 3);
        // The pass before left the position at 1 with E1 coming out. Setting 0 and starting again
        // drops that popup and loads E0, so both passes begin alike.
        page->m_nPosition = 0;
        page->Start();
        FireShow();
        // The slide begins 100 ms after the show timer, so at 150 ms the popup is already moving.
        // A click before that would test the delay instead of the slide.
        desktop.clock.advance(150);
        if (fullyOut) {
            SlideOut();
            EXPECT_EQ(NextDue(*page->m_timerDismiss), desktop.clock.now() + 240000);
        }
        ASSERT_EQ(Observe(), fullyOut ? State::Shown : State::Appearing);
        ClickPopup();
        EXPECT_EQ(Observe(), State::Waiting);
        EXPECT_EQ(NextDue(*page->m_timerShow), desktop.clock.now() + 30000);
        EXPECT_EQ(page->m_nPosition, 1) << "a click counts as seen, also while sliding in";
        EXPECT_EQ(CurrentCaption(), "E1");
        FireShow();
        EXPECT_EQ(PopupCaption(), "E1");
    }
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

// The second Start restarts the wait instead of adding a timer: the first was due at 10000 ms, the
// one at 5000 ms moves that to 15000. E0 was not seen, so the position stays 0 and E0 is loaded
// again.
TEST_F(SchedulerTest, StartTwiceWithinTheIntervalShowsTheUnseenEntryOnce) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->Start();
    desktop.clock.advance(5000);
    page->Start();
    EXPECT_EQ(page->m_nPosition, 0);
    EXPECT_EQ(NextDue(*page->m_timerShow), desktop.clock.now() + 10000);
    FireShow();
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E0");
}

TEST_F(SchedulerTest, StartSettlesTheBoxAndStartsNothingWhenItHadToCorrectIt) {
    struct Case {
        const char* text;
        int seconds;  // what the box settles to
        bool valid;
    };
    // The box accepts 10 to 3600. A number outside goes to the nearer end, even one too large for
    // an int, while text that is no whole number falls back to the 100 entered before each case. A
    // leading plus sign is accepted.
    const Case cases[] = {
        {"9", 10, false},     {"3601", 3600, false}, {"abc", 100, false},
        {"", 100, false},     {"-20", 10, false},    {"99999999999", 3600, false},
        {" 20x", 100, false}, {"+30", 30, true},     {"3600", 3600, true},
        {"10", 10, true},
    };
    page->m_strPackagePath = Package("three.tvx", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        host.show();
        EnterInterval(100);
        page->m_nPosition = 0;
        page->Start();
        FireShow();
        SlideOut();  // an entry in display, to be dropped
        // The setup could have left boxes of its own; clearing here makes the counts below belong
        // to the tested Start alone.
        desktop.messages.boxes.clear();

        StartHiddenWith(c.text);
        EXPECT_EQ(page->m_nInterval, c.seconds);
        EXPECT_EQ(SliderPos(), c.seconds);
        EXPECT_EQ(EditText(), std::to_string(c.seconds));
        // The entry in display had been fully out, so it counts as seen whether the Start is
        // accepted or refused.
        EXPECT_EQ(page->m_nPosition, 1) << "E0 was seen";
        if (c.valid) {
            EXPECT_TRUE(desktop.messages.boxes.empty());
            EXPECT_EQ(Observe(), State::Waiting);
            // The box holds seconds and the timer milliseconds, so "+30" gives 30000.
            EXPECT_EQ(page->m_timerShow->interval(), c.seconds * 1000);
            EXPECT_EQ(CurrentCaption(), "E1");
            continue;
        }
        ASSERT_EQ(desktop.messages.boxes.size(), 1U);
        const CMessageRecorder::Box& box = desktop.messages.boxes[0];
        EXPECT_EQ(box.text, "Enter valid interval !");
        EXPECT_EQ(box.parent, nullptr) << "the application's box";
        EXPECT_EQ(box.icon, IMessagePresenter::Icon::Information);
        EXPECT_EQ(Observe(), State::Idle);
        // A refused Start stops before the load, so the current entry is still the one that was in
        // display, although the position already points to E1.
        EXPECT_EQ(CurrentCaption(), "E0") << "nothing loaded";
    }
}

// A reset is a position of -1 followed by Start, and the load turns it into 0. Starting from 2
// first makes sure the 0 comes from the reset and not from a fresh page.
TEST_F(SchedulerTest, ResetStartsAgainAtTheFirstEntry) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->m_nPosition = 2;
    page->Start();
    page->m_nPosition = -1;
    page->Start();
    EXPECT_EQ(page->m_nPosition, 0);
    FireShow();
    EXPECT_EQ(PopupCaption(), "E0");
}

// The path and position are read when an entry is loaded, not when it is shown. E0 was loaded
// before the switch, so it still comes out, and the next load takes the new package at its own
// place.
TEST_F(SchedulerTest, ChoosingAnotherPackageLetsTheWaitingEntryShowFirst) {
    page->m_strPackagePath = Package("first.tvx", 3);
    page->Start();
    page->m_strPackagePath = Package("second.tvx", 3, "F");
    page->m_nPosition = 2;
    FireShow();
    EXPECT_EQ(PopupCaption(), "E0");
    SlideOut();
    FireDismiss();
    EXPECT_EQ(CurrentCaption(), "F2");
    // Seeing E0 must not advance the place of the package chosen meanwhile; if it did, this would
    // be 3 and F2 would be skipped.
    EXPECT_EQ(page->m_nPosition, 2);
}

// Replays each list of events on a new page and checks only the state at the end, so a case shows
// where its last event leads from the state the earlier ones built.
TEST_F(SchedulerTest, StatesFollowTheirEvents) {
    enum class Ev { Start, BadStart, ShowTimer, FullyOut, Click, Dismiss, Remove };
    struct Case {
        std::vector<Ev> events;
        State state;
    };
    using enum Ev;
    const Case cases[] = {
        {{}, State::Idle},
        {{Start}, State::Waiting},
        {{Start, ShowTimer}, State::Appearing},
        {{Start, ShowTimer, FullyOut}, State::Shown},
        {{Start, ShowTimer, Click}, State::Waiting},
        {{Start, ShowTimer, FullyOut, Click}, State::Waiting},
        {{Start, ShowTimer, FullyOut, Dismiss}, State::Waiting},
        {{Start, BadStart}, State::Idle},
        {{Start, ShowTimer, BadStart}, State::Idle},
        {{Start, ShowTimer, FullyOut, BadStart}, State::Idle},
        {{Start, ShowTimer, Start}, State::Waiting},
        {{Start, ShowTimer, FullyOut, Start}, State::Waiting},
        // Any load that fails leaves the schedule idle.
        {{Remove, Start}, State::Idle},
        {{Start, ShowTimer, Remove, Click}, State::Idle},
        {{Start, ShowTimer, FullyOut, Remove, Dismiss}, State::Idle},
        {{Start, ShowTimer, FullyOut, Remove, Start}, State::Idle},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const Ev e : c.events) {
            // The trace gives the events as enumerator numbers: "0 2 4" is Start, ShowTimer,
            // Click.
            trace += std::to_string(static_cast<int>(e)) + " ";
        }
        SCOPED_TRACE("events " + trace);
        NewPage();
        // Written anew for each case, because Remove deletes the file from the disk.
        const std::string path = Package("p.tvx", 3);
        page->m_strPackagePath = path;
        for (const Ev e : c.events) {
            switch (e) {
                case Start:
                    host.show();
                    page->Start();
                    break;
                case BadStart:
                    // 5 is below the smallest interval of 10, so the box has to correct it and the
                    // Start is refused.
                    StartHiddenWith("5");
                    break;
                case ShowTimer:
                    FireShow();
                    break;
                case FullyOut:
                    SlideOut();
                    break;
                case Click:
                    ClickPopup();
                    break;
                case Dismiss:
                    FireDismiss();
                    break;
                case Remove:
                    std::filesystem::remove(path);
                    break;
            }
        }
        EXPECT_EQ(Observe(), c.state);
    }
}

// Each case fails for one reason only. The wrongly named file is a copy of a good package, so its
// name alone is refused, and the last file differs from a readable one in its password.
TEST_F(SchedulerTest, AFailedLoadIsToldOnceOverThePageAndLeavesItIdle) {
    const std::string wrongName = (folder / "three.zip").string();
    std::filesystem::copy_file(Package("three.tvx", 3), wrongName);
    const std::string otherPassword = (folder / "other.tvx").string();
    WritePackage(otherPassword, MakeStream(MakeHeader(), {MakeEntry("E", {})}),
                 ZipEncryption::ZipCrypto, "another password");
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"", "File not found!"},  // no package found
        {(folder / "missing.tvx").string(), "File not found!"},
        {wrongName, "File extension is not correct !"},
        {otherPassword, kMsgCannotRead.data()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        desktop.messages.boxes.clear();
        page->m_strPackagePath = c.path;
        // A place other than 0 shows that a failed load neither advances nor resets it.
        page->m_nPosition = 1;
        page->Start();
        ASSERT_EQ(desktop.messages.boxes.size(), 1U);
        const CMessageRecorder::Box& box = desktop.messages.boxes[0];
        EXPECT_EQ(box.text, c.message);
        // The parent is the page here, unlike the box for a wrong interval, which has none.
        EXPECT_EQ(box.parent, page.get());
        EXPECT_EQ(box.icon, IMessagePresenter::Icon::None);
        EXPECT_EQ(Observe(), State::Idle);
        EXPECT_EQ(page->m_nPosition, 1);
        EXPECT_EQ(page->m_pCurrentEntry, nullptr);
    }
}

TEST_F(SchedulerTest, ThePackagePasswordComesFromTheSettings) {
    page->m_strPackagePath = (folder / "own.tvx").string();
    WritePackage(page->m_strPackagePath, MakeStream(MakeHeader(), {MakeEntry("E", {})}),
                 ZipEncryption::Aes256, "a password of our own");
    // Must come before Start, since Start itself loads the package and needs the password for it.
    desktop.settings.WriteString(settings::kSection, settings::kPackagePassword,
                                 "a password of our own");
    page->Start();
    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(CurrentCaption(), "E");
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(SchedulerTest, ALoadWithoutAnEntryShowsNothingAndStaysQuiet) {
    // Nothing to show: the show timer ends the schedule rather than loading on by itself.
    page->m_strPackagePath = Package("empty.tvx", 0);
    page->m_nPosition = -1;
    page->Start();
    // A load that finds no entry is not a failure: the wait runs as usual, and only the show timer
    // discovers that there is nothing to bring out.
    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(page->m_nPosition, 0);
    FireShow();
    EXPECT_EQ(Observe(), State::Idle);
    EXPECT_EQ(page->m_popup.m_pEntry, nullptr);
    // An hour is many times the 10-second wait, so a timer left running would have fired by now.
    desktop.clock.advance(3600 * 1000);
    EXPECT_EQ(Observe(), State::Idle);
    EXPECT_TRUE(desktop.messages.boxes.empty());

    // A header record where an entry belongs is the same; the next Start goes past it.
    const CVersion header = MakeHeader("h", 2);
    const CObjData entry = MakeEntry("E", {});
    // The record at index 0 is a header and the one at index 1 an entry. The first Start meets the
    // header and ends idle, the second reaches the entry.
    WritePackage(folder / "odd.tvx", MakeStreamOf(header, {&header, &entry}));
    page->m_strPackagePath = (folder / "odd.tvx").string();
    page->m_nPosition = 0;
    page->Start();
    EXPECT_EQ(Observe(), State::Waiting);
    FireShow();
    EXPECT_EQ(Observe(), State::Idle);
    page->Start();
    FireShow();
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E");
}

// Next now: before Start nothing; a waiting entry comes at once; one out or sliding in counts
// as seen and the following one comes at once; then the schedule goes on as after a show.
TEST_F(SchedulerTest, ShowNextNowBringsTheWaitingEntryOrTheFollowingOne) {
    page->m_strPackagePath = Package("three.tvx", 3);
    EXPECT_FALSE(page->ShowNextNow());
    EXPECT_EQ(Observe(), State::Idle);

    page->Start();
    desktop.clock.advance(4000);
    EXPECT_TRUE(page->ShowNextNow());
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E0");
    EXPECT_EQ(page->m_nPosition, 0) << "not seen while sliding in";

    EXPECT_TRUE(page->ShowNextNow());  // while sliding in
    // Calling again in mid-slide counts E0 as seen and loads E1, so the position moves from 0 to 1
    // without E0 ever being fully out.
    EXPECT_EQ(PopupCaption(), "E1");
    EXPECT_EQ(page->m_nPosition, 1);
    SlideOut();
    EXPECT_EQ(page->m_nPosition, 2);
    EXPECT_TRUE(page->ShowNextNow());  // while out
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E2");
    SlideOut();
    FireDismiss();
    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(NextDue(*page->m_timerShow), desktop.clock.now() + 10000);
    EXPECT_EQ(CurrentCaption(), "E0");

    // The package gone: the load fails, told once, and the schedule stops.
    FireShow();
    // E0 is already loaded and coming out, so the missing file is only noticed when the call below
    // tries to load E1.
    std::filesystem::remove(page->m_strPackagePath);
    EXPECT_FALSE(page->ShowNextNow());
    EXPECT_EQ(Observe(), State::Idle);
    EXPECT_EQ(desktop.messages.boxes.size(), 1U);
    EXPECT_FALSE(page->ShowNextNow());
}

TEST_F(SchedulerTest, DestroyingThePageSavesThePositionUnlessThereAreNoPackages) {
    for (const bool noPackages : {false, true}) {
        SCOPED_TRACE(noPackages ? "no packages" : "a package");
        NewPage();
        // Removed after the new page is made and before it is destroyed, so whatever the file
        // holds at the end was written by this page's destruction.
        std::filesystem::remove(desktop.settings.IniFile());
        page->m_nPackageNumber = 2;
        page->m_nPosition = 5;
        page->SetNoPackages(noPackages);
        page.reset();
        // Reading with -1 as the default tells a missing key from the saved 5.
        EXPECT_EQ(
            desktop.settings.ReadInt(settings::kSection, settings::PositionKey(2).c_str(), -1),
            noPackages ? -1 : 5);
        EXPECT_EQ(std::filesystem::exists(desktop.settings.IniFile()), !noPackages)
            << "nothing else written";
    }
}

}  // namespace
