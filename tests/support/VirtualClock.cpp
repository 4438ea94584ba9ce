// The virtual clock: timers kept in a list, fired in due order by advance().
#include "VirtualClock.h"

#include <QCoreApplication>
#include <algorithm>

struct CVirtualClock::Timer {
    std::function<void()> onTimeout;
    int interval = 0;
    bool active = false;
    std::uint64_t due = 0;
    std::uint64_t order = 0;
};

class CVirtualTimer : public ITimer {
public:
    CVirtualTimer(CVirtualClock& clock, std::function<void()> onTimeout) : m_clock(&clock) {
        m_timer.onTimeout = std::move(onTimeout);
        clock.m_timers.push_back(&m_timer);
    }
    ~CVirtualTimer() override {
        if (m_clock != nullptr) {
            std::erase(m_clock->m_timers, &m_timer);
        }
    }
    void start(int ms) override {
        m_timer.interval = std::max(ms, 0);
        m_timer.active = true;
        if (m_clock != nullptr) {
            m_timer.due = m_clock->m_now + static_cast<std::uint64_t>(m_timer.interval);
            m_timer.order = m_clock->m_nextOrder++;
        }
    }
    void stop() override { m_timer.active = false; }
    bool isActive() const override { return m_timer.active; }
    int interval() const override { return m_timer.interval; }

    std::uint64_t due() const { return m_timer.due; }

private:
    CVirtualClock* m_clock;
    CVirtualClock::Timer m_timer;
};

CVirtualClock::CVirtualClock() : m_start(QDate(2027, 1, 4), QTime(9, 0)) {}

CVirtualClock::~CVirtualClock() = default;

std::unique_ptr<ITimer> CVirtualClock::createTimer(std::function<void()> onTimeout) {
    return std::make_unique<CVirtualTimer>(*this, std::move(onTimeout));
}

void CVirtualClock::advance(std::uint64_t ms) {
    // A tick that advances the clock again would fire ticks out of order.
    if (m_advancing) {
        return;
    }
    m_advancing = true;
    const std::uint64_t target = m_now + ms;
    for (;;) {
        QCoreApplication::sendPostedEvents();
        Timer* next = nullptr;
        for (Timer* timer : m_timers) {
            if (!timer->active || timer->due > target) {
                continue;
            }
            if (next == nullptr || timer->due < next->due ||
                (timer->due == next->due && timer->order < next->order)) {
                next = timer;
            }
        }
        if (next == nullptr) {
            break;
        }
        m_now = next->due;
        // The next period is set before the tick runs, so a restart or stop inside it wins; a
        // zero period still moves on, so that one timer cannot hold time still.
        next->due += static_cast<std::uint64_t>(std::max(next->interval, 1));
        next->order = m_nextOrder++;
        // Copied: the tick may destroy the timer.
        const std::function<void()> tick = next->onTimeout;
        tick();
    }
    m_now = target;
    m_advancing = false;
    QCoreApplication::sendPostedEvents();
}

void CVirtualClock::suspend(std::uint64_t ms) {
    if (m_advancing) {
        return;
    }
    const std::uint64_t target = m_now + ms;
    for (Timer* timer : m_timers) {
        if (timer->active && timer->due <= target) {
            timer->due = target;
        }
    }
    advance(ms);
}

QDateTime CVirtualClock::currentDateTime() const {
    return m_start.addMSecs(static_cast<qint64>(m_now));
}

void CVirtualClock::setDateTime(const QDateTime& start) {
    m_start = start.addMSecs(-static_cast<qint64>(m_now));
}

std::size_t CVirtualClock::activeCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_timers.begin(), m_timers.end(), [](const Timer* t) { return t->active; }));
}

std::uint64_t NextDue(const ITimer& timer) {
    return dynamic_cast<const CVirtualTimer&>(timer).due();
}
