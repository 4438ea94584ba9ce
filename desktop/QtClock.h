// CQtClock: the program's clock, precise QTimers for short periods, boot-time timers for long ones.
#pragma once

#include "Clock.h"

// Periods under a second run on a precise QTimer (coarse ones may fire 5 % off, too much for a
// 10 ms slide). Longer ones run on CLOCK_BOOTTIME, which goes on during a suspend: a QTimer's
// monotonic clock stops then, and an interval that ended while the machine slept would only
// end a whole interval after the resume.
class CQtClock : public IClock {
public:
    std::unique_ptr<ITimer> createTimer(std::function<void()> onTimeout) override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};
