// Window timers on the virtual clock: periods, re-arming, kills inside handlers, destroyed windows.
#include <functional>
#include <utility>
#include <vector>

#include "GuiFixture.h"

namespace {

// A hidden helper window that logs its ticks as (clock time, timer id).
class CTickWnd : public CWnd {
public:
    // The window exists once the constructor has run, so a test can call SetTimer straight away.
    // The clock is held by reference and must outlive the window.
    explicit CTickWnd(CVirtualClock& clock) : m_clock(clock) {
        CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
    }
    std::vector<std::pair<std::uint64_t, UINT_PTR>> ticks;
    std::function<void(UINT_PTR)> onTick;

protected:
    void OnTimer(UINT_PTR id) override {
        // Logged before `onTick` runs, so a handler that looks at ticks.size() already counts the
        // tick it is handling.
        ticks.emplace_back(m_clock.Now(), id);
        // Calling an empty std::function throws, and several tests leave it unset.
        if (onTick) {
            onTick(id);
        }
    }

private:
    CVirtualClock& m_clock;
};

using Ticks = std::vector<std::pair<std::uint64_t, UINT_PTR>>;

// The inherited `clock` is the one GetTimerClock() returns, so SetTimer on a window arms timers
// there.
class TimerTest : public GuiFixture {};

TEST_F(TimerTest, PeriodicUntilKilled) {
    CTickWnd wnd(clock);
    ASSERT_EQ(wnd.SetTimer(7, 100), 7U);
    // Stops between the ticks due at 300 and 400; the kill then keeps the one at 400 from coming.
    clock.Advance(350);
    EXPECT_EQ(wnd.ticks, (Ticks{{100, 7}, {200, 7}, {300, 7}}));
    EXPECT_TRUE(wnd.KillTimer(7));
    EXPECT_FALSE(wnd.KillTimer(7));
    clock.Advance(1000);
    EXPECT_EQ(wnd.ticks.size(), 3U);
}

TEST_F(TimerTest, SameIdRearmsAndRestartsThePeriod) {
    CTickWnd wnd(clock);
    wnd.SetTimer(1, 100);
    clock.Advance(90);
    wnd.SetTimer(1, 100);  // restarts: the tick at 100 does not come
    clock.Advance(100);
    EXPECT_EQ(wnd.ticks, (Ticks{{190, 1}}));
    wnd.SetTimer(1, 10);  // a new period for the same id
    // Counted from 190, the new period falls due at 200, 210 and 220. The last is exactly where
    // this advance ends and still fires.
    clock.Advance(30);
    EXPECT_EQ(wnd.ticks, (Ticks{{190, 1}, {200, 1}, {210, 1}, {220, 1}}));
    EXPECT_EQ(clock.ArmedCount(), 1U);
}

TEST_F(TimerTest, ShortElapseIsRaisedToTenMilliseconds) {
    CTickWnd wnd(clock);
    wnd.SetTimer(1, 0);
    EXPECT_EQ(clock.Elapse(wnd.GetSafeHwnd(), 1), 10U);
    clock.Advance(25);
    EXPECT_EQ(wnd.ticks, (Ticks{{10, 1}, {20, 1}}));
}

TEST_F(TimerTest, KillInsideTheHandlerStopsIt) {
    CTickWnd wnd(clock);
    wnd.onTick = [&](UINT_PTR id) { wnd.KillTimer(id); };
    wnd.SetTimer(5, 1000000);
    // Long enough for five ticks if the kill in the first one had no effect.
    clock.Advance(5000000);
    EXPECT_EQ(wnd.ticks, (Ticks{{1000000, 5}}));
    EXPECT_FALSE(clock.IsArmed(wnd.GetSafeHwnd(), 5));
}

// The slide-in pattern: a first tick after a delay, then re-armed with a short period.
TEST_F(TimerTest, RearmInsideTheHandlerTakesTheNewPeriod) {
    CTickWnd wnd(clock);
    wnd.onTick = [&](UINT_PTR id) {
        if (wnd.ticks.size() == 1) {
            wnd.KillTimer(id);
            wnd.SetTimer(id, 10);
        }
    };
    wnd.SetTimer(100, 100);
    // The new period runs from the tick at 100, not from the end of the advance, so three more
    // ticks fit up to 130.
    clock.Advance(130);
    EXPECT_EQ(wnd.ticks, (Ticks{{100, 100}, {110, 100}, {120, 100}, {130, 100}}));
}

TEST_F(TimerTest, TimersArmedDuringDeliveryFireInTheSameAdvance) {
    CTickWnd a(clock);
    CTickWnd b(clock);
    a.onTick = [&](UINT_PTR id) {
        a.KillTimer(id);
        b.SetTimer(2, 50);  // due at 150, within the advance
    };
    b.onTick = [&](UINT_PTR id) { b.KillTimer(id); };
    a.SetTimer(1, 100);
    // The timer of `b` does not exist when this starts, so the clock has to look for the next due
    // timer again after each delivery. Afterwards it stands at 200, not at the last tick.
    clock.Advance(200);
    EXPECT_EQ(a.ticks, (Ticks{{100, 1}}));
    EXPECT_EQ(b.ticks, (Ticks{{150, 2}}));
    EXPECT_EQ(clock.Now(), 200U);
}

TEST_F(TimerTest, TicksComeInTimeOrderAndTiesInArmingOrder) {
    CTickWnd wnd(clock);
    Ticks all;
    wnd.onTick = [&](UINT_PTR id) { all.emplace_back(clock.Now(), id); };
    wnd.SetTimer(3, 30);
    wnd.SetTimer(2, 20);
    wnd.SetTimer(1, 60);
    clock.Advance(60);
    // At 60 all three are due and come in the order of their SetTimer calls: 3, 2, 1. Ticking
    // again does not move a timer back in that order, or 1 would come first.
    EXPECT_EQ(all, (Ticks{{20, 2}, {30, 3}, {40, 2}, {60, 3}, {60, 2}, {60, 1}}));
}

TEST_F(TimerTest, LongTimersTakeNoRealTime) {
    CTickWnd wnd(clock);
    wnd.SetTimer(301, 240000);
    wnd.SetTimer(101, 1000000);
    // Timer 301 falls due at 240000, 480000, 720000 and 960000, and next at 1200000, past the end.
    // Timer 101 is due at the end itself, so it comes last.
    clock.Advance(1000000);
    EXPECT_EQ(wnd.ticks.size(), 5U);  // four of 301, one of 101
    EXPECT_EQ(wnd.ticks.back(), (std::pair<std::uint64_t, UINT_PTR>{1000000, 101}));
}

TEST_F(TimerTest, DestroyedWindowsTimersDie) {
    CTickWnd wnd(clock);
    wnd.SetTimer(1, 10);
    wnd.SetTimer(2, 10);
    // Kept from before the destruction, because the clock is asked by handle and the window no
    // longer has this one afterwards.
    const HWND old = wnd.GetSafeHwnd();
    wnd.DestroyWindow();
    EXPECT_FALSE(clock.IsArmed(old, 1));
    EXPECT_FALSE(clock.IsArmed(old, 2));
    EXPECT_EQ(wnd.SetTimer(1, 10), 0U);  // no window, no timer
    clock.Advance(100);
    EXPECT_TRUE(wnd.ticks.empty());
}

TEST_F(TimerTest, WindowProcOverrideSeesTimerMessages) {
    struct CProcWnd : CWnd {
        std::vector<UINT> seen;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_TIMER) {
                seen.push_back(static_cast<UINT>(wParam));
                // Ends the message here, so CWnd's own handling of WM_TIMER is not reached;
                // everything else must go on to the base class.
                return 0;
            }
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    wnd.SetTimer(1001, 500);
    clock.Advance(1000);
    EXPECT_EQ(wnd.seen, (std::vector<UINT>{1001, 1001}));
}

TEST_F(TimerTest, ClockScopeRestoresTheClockBefore) {
    ITimerClock* outer = &GetTimerClock();
    EXPECT_EQ(outer, &clock);
    {
        // Declared before the scope, so it is destroyed after it: the outer clock is back in place
        // before `inner` goes away.
        CVirtualClock inner;
        CTimerClockScope scope(inner);
        EXPECT_EQ(&GetTimerClock(), &inner);
    }
    EXPECT_EQ(&GetTimerClock(), outer);
}

}  // namespace
