// The program's timer clock: one precise Qt timer per window timer.
#pragma once

#include <map>
#include <utility>

#include "Timers.h"

class QTimer;

class CQtTimerClock : public ITimerClock {
public:
    CQtTimerClock() = default;
    ~CQtTimerClock() override;
    CQtTimerClock(const CQtTimerClock&) = delete;
    CQtTimerClock& operator=(const CQtTimerClock&) = delete;

    void Arm(HWND hWnd, UINT_PTR id, UINT elapseMs) override;
    bool Kill(HWND hWnd, UINT_PTR id) override;
    void KillAll(HWND hWnd) override;

private:
    std::map<std::pair<HWND, UINT_PTR>, QTimer*> m_timers;
};
