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

    // Moves time forward by `ms`, firing every tick that falls due on the way in time order,
    // including ticks of timers started while ticks fire; ticks due at the same moment go in
    // the order their timers were started. Posted Qt events are delivered before each tick, as
    // the event loop would. Called from inside a tick it does nothing.
    void advance(std::uint64_t ms);
    std::uint64_t now() const { return m_now; }
    // How many timers are active now.
    std::size_t activeCount() const;

    struct Timer;

private:
    friend class CVirtualTimer;
    std::vector<Timer*> m_timers;
    std::uint64_t m_now = 0;
    std::uint64_t m_nextOrder = 0;
    bool m_advancing = false;
};

// The moment an active timer fires next (clock time); for timers of a CVirtualClock only.
std::uint64_t NextDue(const ITimer& timer);
