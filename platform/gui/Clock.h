// Timers the window classes run on: precise Qt timers in the program, a virtual clock in tests.
#pragma once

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
};

// One precise QTimer per timer: coarse ones may fire 5 % off, too much for a 10 ms slide.
class CQtClock : public IClock {
public:
    std::unique_ptr<ITimer> createTimer(std::function<void()> onTimeout) override;
};
