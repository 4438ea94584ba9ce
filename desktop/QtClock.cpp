// The program's clock: precise QTimers for short periods, boot-time timers for long ones.
#include "QtClock.h"

#include <QTimer>
#include <optional>

#include "BootTimer.h"

namespace {

// Gives each timer two engines behind one callback, a QTimer and a boot-time timer, and start
// picks one by the period: 999 ms runs on the QTimer, 1000 ms on the boot timer if that is usable.
// At most one of them runs at a time.
constexpr int kBootTimeFromMs = 1000;

class CQtTimer : public ITimer {
public:
    explicit CQtTimer(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout)) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { m_onTimeout(); });
    }
    void start(int ms) override {
        m_nInterval = ms;
        if (ms >= kBootTimeFromMs && BootTimer().IsUsable()) {
            m_timer.stop();
            m_boot->start(ms);
            return;
        }
        // A boot timer left from an earlier long period must stop here, or the callback would also
        // fire at the old interval.
        if (m_boot) {
            m_boot->stop();
        }
        m_timer.start(ms);
    }
    void stop() override {
        m_timer.stop();
        if (m_boot) {
            m_boot->stop();
        }
    }
    bool isActive() const override { return m_timer.isActive() || (m_boot && m_boot->isActive()); }
    // The period last passed to start, whichever engine runs it; it stays after stop.
    int interval() const override { return m_nInterval; }

private:
    // Made on the first long period: the slide's timers never need a descriptor.
    CBootTimer& BootTimer() {
        if (!m_boot) {
            m_boot.emplace([this] { m_onTimeout(); });
        }
        return *m_boot;
    }

    std::function<void()> m_onTimeout;
    QTimer m_timer;
    std::optional<CBootTimer> m_boot;
    int m_nInterval = 0;
};

}  // namespace

std::unique_ptr<ITimer> CQtClock::createTimer(std::function<void()> onTimeout) {
    return std::make_unique<CQtTimer>(std::move(onTimeout));
}
