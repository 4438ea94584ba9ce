// Window timers: the process-wide timer clock they run on, and the seam that replaces it.
#pragma once

#include "WinTypes.h"

// What SetTimer/KillTimer run on. The program uses Qt's precise timers; tests set a
// CVirtualClock. A clock delivers a tick by calling DeliverTimerTick.
class ITimerClock {
public:
    virtual ~ITimerClock() = default;
    // Arms timer `id` of `hWnd` with the period `elapseMs`, replacing (and restarting) a timer
    // of the same id.
    virtual void Arm(HWND hWnd, UINT_PTR id, UINT elapseMs) = 0;
    // False if no such timer was armed.
    virtual bool Kill(HWND hWnd, UINT_PTR id) = 0;
    virtual void KillAll(HWND hWnd) = 0;
};

// Win32 raises shorter elapses to this.
inline constexpr UINT USER_TIMER_MINIMUM = 10;

// The clock in use: the one set last, or the program's Qt clock.
ITimerClock& GetTimerClock();
// Sets the clock (null: the program's Qt clock) and returns the one set before.
ITimerClock* SetTimerClock(ITimerClock* clock);

// Uses `clock` for the life of the scope, then restores the clock used before.
class CTimerClockScope {
public:
    explicit CTimerClockScope(ITimerClock& clock) : m_previous(SetTimerClock(&clock)) {}
    ~CTimerClockScope() { SetTimerClock(m_previous); }
    CTimerClockScope(const CTimerClockScope&) = delete;
    CTimerClockScope& operator=(const CTimerClockScope&) = delete;

private:
    ITimerClock* m_previous;
};

// Sends WM_TIMER with `id` to the window; a tick for a window that is gone kills the timer.
void DeliverTimerTick(HWND hWnd, UINT_PTR id);
