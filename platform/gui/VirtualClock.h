// A timer clock for tests: time moves only when the test advances it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

#include "Timers.h"

class CVirtualClock : public ITimerClock {
public:
    void Arm(HWND hWnd, UINT_PTR id, UINT elapseMs) override;
    bool Kill(HWND hWnd, UINT_PTR id) override;
    void KillAll(HWND hWnd) override;

    // Moves time forward by `ms`, delivering every tick that falls due on the way in time
    // order, including ticks of timers armed while ticks are delivered; ticks due at the same
    // time go in the order their timers were armed. Posted messages are dispatched before
    // each tick, as the loop would. Called from inside a tick handler it does nothing.
    void Advance(std::uint64_t ms);
    std::uint64_t Now() const { return m_now; }

    bool IsArmed(HWND hWnd, UINT_PTR id) const;
    // The period of an armed timer.
    std::optional<UINT> Elapse(HWND hWnd, UINT_PTR id) const;
    // When an armed timer fires next, in clock time.
    std::optional<std::uint64_t> NextDue(HWND hWnd, UINT_PTR id) const;
    // When the first of all armed timers fires; none when nothing is armed.
    std::optional<std::uint64_t> NextDue() const;
    std::size_t ArmedCount() const { return m_timers.size(); }

private:
    struct Timer {
        UINT elapse = 0;
        std::uint64_t due = 0;
        std::uint64_t order = 0;
    };
    using Key = std::pair<HWND, UINT_PTR>;
    std::map<Key, Timer> m_timers;
    std::uint64_t m_now = 0;
    std::uint64_t m_nextOrder = 0;
    bool m_advancing = false;
};
