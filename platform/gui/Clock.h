// Timers the window classes run on: CQtClock (desktop/) in the program, a virtual clock in tests.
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
