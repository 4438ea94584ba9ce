// The entry schedule on the virtual clock: load, wait, show, dismiss or click, load the next.
#include <optional>

#include "IntervalPageFixture.h"
#include "ProfileStore.h"

namespace {

enum class State { Idle, Waiting, Appearing, Shown, Mixed };

const char* Name(State s) {
    switch (s) {
        case State::Idle:
            return "idle";
        case State::Waiting:
            return "waiting";
        case State::Appearing:
            return "appearing";
        case State::Shown:
            return "shown";
        case State::Mixed:
            break;
    }
    return "mixed";
}

void PrintTo(State s, std::ostream* os) {
    *os << Name(s);
}

class SchedulerTest : public IntervalPageFixture {
protected:
    // The schedule's state as its timers and the popup show it; Mixed for any other mix.
    State Observe() {
        const bool show = clock.IsArmed(*page, IDT_SHOW);
        const bool dismiss = clock.IsArmed(*page, IDT_DISMISS);
        CMsgWnd& popup = page->m_popup;
        const bool visible = popup.IsWindowVisible() != FALSE;
        const bool sliding = clock.IsArmed(popup, IDT_SLIDE_IN);
        const bool out = clock.IsArmed(popup, IDT_HOLD) && !clock.IsArmed(popup, IDT_SLIDE_OUT);
        if (!show && !dismiss && !visible && !sliding && !out) {
            return State::Idle;
        }
        if (show && !dismiss && !visible && !sliding && !out) {
            return State::Waiting;
        }
        if (!show && !dismiss && sliding && !out) {
            return State::Appearing;
        }
        if (!show && dismiss && visible && !sliding && out) {
            return State::Shown;
        }
        return State::Mixed;
    }

    void AdvanceTo(std::optional<std::uint64_t> due) {
        ASSERT_TRUE(due.has_value());
        clock.Advance(*due - clock.Now());
    }
    void FireShow() { AdvanceTo(clock.NextDue(*page, IDT_SHOW)); }
    void FireDismiss() { AdvanceTo(clock.NextDue(*page, IDT_DISMISS)); }
    // Until the popup is fully out and the page has armed its dismiss timer.
    void SlideOut() {
        for (int i = 0; i < 400 && !clock.IsArmed(*page, IDT_DISMISS); ++i) {
            clock.Advance(10);
        }
        ASSERT_TRUE(clock.IsArmed(*page, IDT_DISMISS));
    }
    // A press and release over the popup, then the pointer leaves it again.
    void ClickPopup() {
        CMsgWnd& popup = page->m_popup;
        SendMouse(popup, QEvent::MouseMove, {20, 0});
        SendMouse(popup, QEvent::MouseButtonPress, {20, 0}, Qt::LeftButton);
        SendMouse(popup, QEvent::MouseButtonRelease, {20, 0}, Qt::LeftButton);
        SendMouse(popup, QEvent::MouseMove, {-50, -50});
    }
    // Start as from the tray: the page hidden, so the edit box's text is not corrected first.
    void StartHiddenWith(const char* text) {
        host.ShowWindow(SW_HIDE);
        Item(IDC_INTERVAL_EDIT).SetWindowText(text);
        page->Start();
    }

    std::string PopupCaption() {
        return page->m_popup.m_pEntry != nullptr ? page->m_popup.m_pEntry->GetCaption() : "<none>";
    }
    std::string CurrentCaption() {
        return page->m_pCurrentEntry != nullptr ? page->m_pCurrentEntry->GetCaption() : "<none>";
    }
};

TEST_F(SchedulerTest, OneCycleShowsEachEntryDismissesAt240SecondsAndWrapsAfterTheLast) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->Start();
    CMsgWnd& popup = page->m_popup;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("load " + std::to_string(i));
        const std::string caption = "E" + std::to_string(i % 3);
        EXPECT_EQ(page->m_nPosition, i % 3 + 1) << "advanced by the load, before the show";
        EXPECT_EQ(Observe(), State::Waiting);
        EXPECT_EQ(clock.Elapse(*page, IDT_SHOW), 10000U);
        clock.Advance(9999);
        EXPECT_EQ(Observe(), State::Waiting);
        clock.Advance(1);
        EXPECT_EQ(Observe(), State::Appearing);
        EXPECT_EQ(PopupCaption(), caption);
        EXPECT_FALSE(popup.IsWindowVisible()) << "the slide starts 100 ms later";
        clock.Advance(100);
        EXPECT_TRUE(popup.IsWindowVisible());
        CRect rect;
        popup.GetWindowRect(&rect);
        EXPECT_EQ(rect.bottom, 770);
        EXPECT_EQ(rect.right, 1270);

        SlideOut();
        EXPECT_EQ(Observe(), State::Shown);
        EXPECT_EQ(clock.Elapse(*page, IDT_DISMISS), 240000U);
        // The popup's own stay (1,000,000 ms) never comes into it.
        clock.Advance(239999);
        EXPECT_EQ(Observe(), State::Shown);
        clock.Advance(1);
        EXPECT_FALSE(popup.IsWindowVisible()) << "vanishes at once, no slide back";
        EXPECT_FALSE(clock.IsArmed(popup, IDT_HOLD));
        EXPECT_FALSE(clock.IsArmed(popup, IDT_SLIDE_OUT));
    }
    EXPECT_EQ(page->m_nPosition, 2);
    EXPECT_EQ(CurrentCaption(), "E1");
    EXPECT_TRUE(messageBoxes.boxes.empty());
}

TEST_F(SchedulerTest, AClickWhileSlidingOrShownLoadsTheNextEntry) {
    for (const bool fullyOut : {false, true}) {
        SCOPED_TRACE(fullyOut ? "shown" : "sliding");
        page->m_strPackagePath = Package("three.tvx", 3);
        page->m_nPosition = 0;
        page->Start();
        FireShow();
        clock.Advance(150);
        if (fullyOut) {
            SlideOut();
        }
        ASSERT_EQ(Observe(), fullyOut ? State::Shown : State::Appearing);
        ClickPopup();
        EXPECT_EQ(Observe(), State::Waiting);
        EXPECT_EQ(clock.Elapse(*page, IDT_SHOW), 10000U);
        EXPECT_EQ(page->m_nPosition, 2);
        EXPECT_EQ(CurrentCaption(), "E1");
        FireShow();
        EXPECT_EQ(PopupCaption(), "E1");
        page->Start();  // back to waiting for the next case
    }
    EXPECT_TRUE(messageBoxes.boxes.empty());
}

TEST_F(SchedulerTest, StartTwiceWithinTheIntervalShowsOnlyTheSecondEntry) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->Start();
    clock.Advance(5000);
    // The hidden Start button of the page is the same Start.
    Item(IDC_START).SendMessage(BM_CLICK);
    EXPECT_EQ(page->m_nPosition, 2);
    EXPECT_EQ(clock.NextDue(*page, IDT_SHOW), clock.Now() + 10000);
    FireShow();
    EXPECT_EQ(Observe(), State::Appearing);
    EXPECT_EQ(PopupCaption(), "E1");
}

TEST_F(SchedulerTest, StartChecksTheEditBoxTextAsAtoiReadsIt) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"9", false},           {"3601", false}, {"abc", false}, {"", false},    {"-20", false},
        {"99999999999", false}, {" 20x", true},  {"+30", true},  {"3600", true}, {"10", true},
    };
    page->m_strPackagePath = Package("three.tvx", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        host.ShowWindow(SW_SHOW);
        // A refused Start before may have left "100" in the box but 10 in the interval.
        EnterInterval(100);
        page->m_nPosition = 0;
        page->Start();
        FireShow();
        SlideOut();  // an entry in display, to be dropped
        messageBoxes.boxes.clear();

        StartHiddenWith(c.text);
        if (c.valid) {
            EXPECT_TRUE(messageBoxes.boxes.empty());
            EXPECT_EQ(Observe(), State::Waiting);
            EXPECT_EQ(clock.Elapse(*page, IDT_SHOW), 100000U) << "the interval, not the text";
            EXPECT_EQ(page->m_nPosition, 2);
            continue;
        }
        ASSERT_EQ(messageBoxes.boxes.size(), 1U);
        const CMessageBoxRecorder::Box& box = messageBoxes.boxes[0];
        EXPECT_EQ(box.text, "Enter valid interval !");
        EXPECT_EQ(box.owner, nullptr) << "the application's box";
        EXPECT_EQ(box.type, static_cast<UINT>(MB_ICONINFORMATION));
        EXPECT_EQ(Observe(), State::Idle);
        EXPECT_EQ(page->m_nPosition, 1) << "nothing loaded";
        EXPECT_EQ(page->m_nInterval, 10);
        EXPECT_EQ(SliderPos(), 10);
        EXPECT_EQ(Text(IDC_INTERVAL_EDIT), "100") << "the last number the box accepted";
    }
}

TEST_F(SchedulerTest, ResetStartsAgainAtTheFirstEntry) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->m_nPosition = 2;
    page->Start();
    page->m_nPosition = -1;
    page->Start();
    EXPECT_EQ(page->m_nPosition, 1);
    FireShow();
    EXPECT_EQ(PopupCaption(), "E0");
}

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
    EXPECT_EQ(page->m_nPosition, 3);
}

TEST_F(SchedulerTest, StatesFollowTheirEvents) {
    enum class Ev { Start, BadStart, ShowTimer, FullyOut, Click, Dismiss, ForeignShown, Remove };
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
        // A notification code of the popup's from another window changes nothing.
        {{Start, ForeignShown}, State::Waiting},
        {{Start, ShowTimer, ForeignShown}, State::Appearing},
        // Any load that fails leaves the schedule idle.
        {{Remove, Start}, State::Idle},
        {{Start, ShowTimer, Remove, Click}, State::Idle},
        {{Start, ShowTimer, FullyOut, Remove, Dismiss}, State::Idle},
        {{Start, ShowTimer, FullyOut, Remove, Start}, State::Idle},
    };
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(), nullptr, 0));
    for (const Case& c : cases) {
        std::string trace;
        for (const Ev e : c.events) {
            trace += std::to_string(static_cast<int>(e)) + " ";
        }
        SCOPED_TRACE("events " + trace);
        page.reset();
        page = std::make_unique<CIntervalPage>();
        ASSERT_TRUE(page->Create(IDD_INTERVAL_PAGE, &host));
        const std::string path = Package("p.tvx", 3);
        page->m_strPackagePath = path;
        for (const Ev e : c.events) {
            switch (e) {
                case Start:
                    host.ShowWindow(SW_SHOW);
                    page->Start();
                    break;
                case BadStart:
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
                case ForeignShown: {
                    NMHDR nm;
                    nm.hwndFrom = other;
                    nm.code = MSGWND_SHOWN;
                    page->SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm));
                    break;
                }
                case Remove:
                    std::filesystem::remove(path);
                    break;
            }
        }
        EXPECT_EQ(Observe(), c.state);
    }
}

TEST_F(SchedulerTest, AFailedLoadIsToldInThePagesOwnBoxAndLeavesItIdle) {
    const std::string wrongName = (folder / "three.zip").string();
    std::filesystem::copy_file(Package("three.tvx", 3), wrongName);
    struct Case {
        std::string path;
        const char* message;
    };
    const Case cases[] = {
        {"", "File not found!"},  // no package found
        {(folder / "missing.tvx").string(), "File not found!"},
        {wrongName, "File extension is not correct !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        messageBoxes.boxes.clear();
        page->m_strPackagePath = c.path;
        page->m_nPosition = 1;
        page->Start();
        ASSERT_EQ(messageBoxes.boxes.size(), 1U);
        const CMessageBoxRecorder::Box& box = messageBoxes.boxes[0];
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.owner, page->GetSafeHwnd());
        EXPECT_EQ(box.caption, "");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(Observe(), State::Idle);
        EXPECT_EQ(page->m_nPosition, 1);
        EXPECT_EQ(page->m_pCurrentEntry, nullptr);
    }
}

TEST_F(SchedulerTest, ALoadWithoutAnEntryShowsNothingAndStaysQuiet) {
    // Nothing to show: the show timer ends the schedule rather than loading on by itself.
    page->m_strPackagePath = Package("empty.tvx", 0);
    page->m_nPosition = -1;
    page->Start();
    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(page->m_nPosition, 0);
    FireShow();
    EXPECT_EQ(Observe(), State::Idle);
    EXPECT_EQ(page->m_popup.m_pEntry, nullptr);
    clock.Advance(3600 * 1000);
    EXPECT_EQ(Observe(), State::Idle);
    EXPECT_TRUE(messageBoxes.boxes.empty());

    // A header record where an entry belongs is the same; the next Start goes past it.
    const CVersion header = MakeHeader("h", 2);
    const CObjData entry = MakeEntry("E", {});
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

TEST_F(SchedulerTest, DestroyingThePageSavesThePositionUnlessThereAreNoPackages) {
    struct Case {
        const char* name;
        bool noPackages;
        bool objectOnly;  // the object deleted with its window still there
        int stored;
    };
    const Case cases[] = {
        {"window destroyed", false, false, 5},
        {"object deleted", false, true, 5},
        {"no packages", true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        page.reset();
        std::filesystem::remove(SettingsFilePath());
        page = std::make_unique<CIntervalPage>();
        ASSERT_TRUE(page->Create(IDD_INTERVAL_PAGE, &host));
        page->m_nPackageNumber = 2;
        page->m_nPosition = 5;
        page->SetNoPackages(c.noPackages);
        if (c.objectOnly) {
            page.reset();
        } else {
            page->DestroyWindow();
        }
        CProfileStore store;
        EXPECT_EQ(store.ReadInt("Main", "Position2", -1), c.stored);
        if (c.noPackages) {
            EXPECT_FALSE(std::filesystem::exists(SettingsFilePath())) << "nothing at all written";
        }
    }
}

}  // namespace
