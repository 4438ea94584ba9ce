// The program's timer clock: one precise Qt timer per window timer.
#include "QtTimerClock.h"

#include <QTimer>
#include <algorithm>

CQtTimerClock::~CQtTimerClock() {
    for (auto& item : m_timers) {
        delete item.second;
    }
}

void CQtTimerClock::Arm(HWND hWnd, UINT_PTR id, UINT elapseMs) {
    QTimer*& timer = m_timers[{hWnd, id}];
    if (timer == nullptr) {
        timer = new QTimer;
        // Coarse timers may fire 5 % off; the slide steps and the interval need better.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [hWnd, id] { DeliverTimerTick(hWnd, id); });
    }
    timer->start(static_cast<int>(std::max(elapseMs, USER_TIMER_MINIMUM)));
}

bool CQtTimerClock::Kill(HWND hWnd, UINT_PTR id) {
    const auto it = m_timers.find({hWnd, id});
    if (it == m_timers.end()) {
        return false;
    }
    // The timer may be the one whose tick is being handled right now.
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
    return true;
}

void CQtTimerClock::KillAll(HWND hWnd) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == hWnd) {
            it->second->stop();
            it->second->deleteLater();
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}
