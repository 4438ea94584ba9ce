// Window timers: the process-wide timer clock they run on, and the seam that replaces it.
#include "Timers.h"

#include "QtTimerClock.h"
#include "Wnd.h"

namespace {

ITimerClock* g_clock = nullptr;

ITimerClock& ProgramClock() {
    // Never destroyed: its Qt timers must not outlive the application object in a destructor.
    static auto* clock = new CQtTimerClock;
    return *clock;
}

}  // namespace

ITimerClock& GetTimerClock() {
    return g_clock != nullptr ? *g_clock : ProgramClock();
}

ITimerClock* SetTimerClock(ITimerClock* clock) {
    ITimerClock* previous = g_clock;
    g_clock = clock;
    return previous;
}

void DeliverTimerTick(HWND hWnd, UINT_PTR id) {
    if (!IsWindow(hWnd)) {
        GetTimerClock().Kill(hWnd, id);
        return;
    }
    ::SendMessage(hWnd, WM_TIMER, id, 0);
}
