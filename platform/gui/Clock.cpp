// The program's clock: each timer a precise QTimer.
#include "Clock.h"

#include <QTimer>

namespace {

class CQtTimer : public ITimer {
public:
    explicit CQtTimer(std::function<void()> onTimeout) {
        m_timer.setTimerType(Qt::PreciseTimer);
        // The callback is moved into the connection, which lasts as long as m_timer, so no tick
        // comes after this object is destroyed.
        QObject::connect(&m_timer, &QTimer::timeout, [callback = std::move(onTimeout)] {
            callback();
        });
    }
    // On a running QTimer this begins a new period: start(10) called 4 ms into one fires 10 ms
    // from the call.
    void start(int ms) override { m_timer.start(ms); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

}  // namespace

std::unique_ptr<ITimer> CQtClock::createTimer(std::function<void()> onTimeout) {
    return std::make_unique<CQtTimer>(std::move(onTimeout));
}
