// Timers the window classes run on: precise Qt timers in the program, a virtual clock in tests.
#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

// A repeating timer, as the window timers it replaces: once started it fires every `ms`
// until stopped. Starting it again restarts the period.
class ITimer {
public:
    virtual ~ITimer() = default;
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // The period last started with; 0 before the first start.
    virtual int interval() const = 0;
};

class IClock {
public:
    virtual ~IClock() = default;
    // `onTimeout` runs on every tick; the timer may be stopped, restarted or destroyed there.
    virtual std::unique_ptr<ITimer> createTimer(std::function<void()> onTimeout) = 0;
    // The local date and time, for deadlines the user names by the clock on the wall.
    virtual QDateTime currentDateTime() const = 0;
};

// Periods under a second run on a precise QTimer (coarse ones may fire 5 % off, too much for a
// 10 ms slide). Longer ones run on CLOCK_BOOTTIME, which goes on during a suspend: a QTimer's
// monotonic clock stops then, and an interval that ended while the machine slept would only
// end a whole interval after the resume.
class CQtClock : public IClock {
public:
    std::unique_ptr<ITimer> createTimer(std::function<void()> onTimeout) override;
    QDateTime currentDateTime() const override { return QDateTime::currentDateTime(); }
};
