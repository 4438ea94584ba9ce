// CBootTimer: a timerfd on CLOCK_BOOTTIME watched by a QSocketNotifier.
#include "BootTimer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>

CBootTimer::CBootTimer(std::function<void()> onTimeout, QObject* parent)
    : QObject(parent), m_onTimeout(std::move(onTimeout)) {
    m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        return;
    }
    m_pNotifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
    m_pNotifier->setEnabled(false);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &CBootTimer::OnReadable);
}

CBootTimer::~CBootTimer() {
    if (m_fd >= 0) {
        delete m_pNotifier;
        ::close(m_fd);
    }
}

void CBootTimer::start(int ms) {
    if (m_fd < 0) {
        return;
    }
    // A zero value would disarm the timer: the shortest period is 1 ms.
    const long long period = ms > 0 ? ms : 1;
    itimerspec spec{};
    spec.it_interval.tv_sec = static_cast<time_t>(period / 1000);
    spec.it_interval.tv_nsec = static_cast<long>((period % 1000) * 1000000);
    spec.it_value = spec.it_interval;
    // Restarting disarms the old period, and a tick it left unread is dropped with it.
    m_bActive = timerfd_settime(m_fd, 0, &spec, nullptr) == 0;
    m_pNotifier->setEnabled(m_bActive);
}

void CBootTimer::stop() {
    if (m_fd < 0) {
        return;
    }
    const itimerspec disarm{};
    timerfd_settime(m_fd, 0, &disarm, nullptr);
    m_pNotifier->setEnabled(false);
    m_bActive = false;
}

void CBootTimer::OnReadable() {
    std::uint64_t expirations = 0;
    const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
    // EAGAIN: a restart since the descriptor became readable took the tick back.
    if (got != static_cast<ssize_t>(sizeof expirations) || expirations == 0 || !m_bActive) {
        return;
    }
    // However many periods ended (a suspend may have spanned several), one tick. The callback
    // may destroy this timer: nothing of it is touched afterwards.
    m_onTimeout();
}
