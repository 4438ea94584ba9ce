// A clock for tests: time moves only when the test advances it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Clock.h"

class CVirtualClock : public IClock {
public:
    CVirtualClock();
    ~CVirtualClock() override;
    CVirtualClock(const CVirtualClock&) = delete;
    CVirtualClock& operator=(const CVirtualClock&) = delete;

    std::unique_ptr<ITimer> createTimer(std::function<void()> onTimeout) override;
    // The wall clock: `start` (a Monday morning, local time, unless set) plus the time moved.
    QDateTime currentDateTime() const override;
    void setDateTime(const QDateTime& start);

    // Moves time forward by `ms`, firing every tick that falls due on the way in time order,
    // including ticks of timers started while ticks fire; ticks due at the same moment go in
    // the order their timers were started. Posted Qt events are delivered before each tick, as
    // the event loop would. Called from inside a tick it does nothing.
    void advance(std::uint64_t ms);
    // A suspend of `ms`, as the program's boot-time timers see it: time moves on and every
    // timer that fell due meanwhile fires once at the resume, then keeps its period from there.
    void suspend(std::uint64_t ms);
    std::uint64_t now() const { return m_now; }
    // How many timers are active now.
    std::size_t activeCount() const;

    struct Timer;

private:
    friend class CVirtualTimer;
    std::vector<Timer*> m_timers;
    std::uint64_t m_now = 0;
    QDateTime m_start;
    std::uint64_t m_nextOrder = 0;
    bool m_advancing = false;
};

// The moment an active timer fires next (clock time); for timers of a CVirtualClock only.
std::uint64_t NextDue(const ITimer& timer);
