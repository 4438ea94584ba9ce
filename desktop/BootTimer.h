// CBootTimer: a repeating timer on CLOCK_BOOTTIME (a timerfd), which counts a suspend too.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

// Periods that ended while the machine slept fire once, shortly after the resume, however
// many of them there were. Costs no wake-up between ticks.
class CBootTimer : public QObject {
    Q_OBJECT

public:
    explicit CBootTimer(std::function<void()> onTimeout, QObject* parent = nullptr);
    ~CBootTimer() override;
    CBootTimer(const CBootTimer&) = delete;
    CBootTimer& operator=(const CBootTimer&) = delete;

    // False when the system has no such timer; the caller then needs another.
    bool IsUsable() const { return m_fd >= 0; }
    void start(int ms);
    void stop();
    bool isActive() const { return m_bActive; }
    // The timer's descriptor, for tests that look at its clock; -1 when unusable.
    int Descriptor() const { return m_fd; }

private:
    void OnReadable();

    std::function<void()> m_onTimeout;
    int m_fd = -1;
    QSocketNotifier* m_pNotifier = nullptr;  // a child
    bool m_bActive = false;
};
