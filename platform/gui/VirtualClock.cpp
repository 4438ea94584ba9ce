// A timer clock for tests: time moves only when the test advances it.
#include "VirtualClock.h"

#include <algorithm>

#include "Wnd.h"

void CVirtualClock::Arm(HWND hWnd, UINT_PTR id, UINT elapseMs) {
    const UINT elapse = std::max(elapseMs, USER_TIMER_MINIMUM);
    m_timers[{hWnd, id}] = Timer{elapse, m_now + elapse, m_nextOrder++};
}

bool CVirtualClock::Kill(HWND hWnd, UINT_PTR id) {
    return m_timers.erase({hWnd, id}) != 0;
}

void CVirtualClock::KillAll(HWND hWnd) {
    std::erase_if(m_timers, [hWnd](const auto& item) { return item.first.first == hWnd; });
}

void CVirtualClock::Advance(std::uint64_t ms) {
    // A tick handler that advances the clock again would deliver ticks out of order.
    if (m_advancing) {
        return;
    }
    m_advancing = true;
    const std::uint64_t target = m_now + ms;
    for (;;) {
        AfxPumpPostedMessages();
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            if (it->second.due > target) {
                continue;
            }
            if (next == m_timers.end() || it->second.due < next->second.due ||
                (it->second.due == next->second.due && it->second.order < next->second.order)) {
                next = it;
            }
        }
        if (next == m_timers.end()) {
            break;
        }
        m_now = next->second.due;
        // The next period is set before the handler runs, so a re-arm or kill inside it wins.
        next->second.due += next->second.elapse;
        const Key key = next->first;
        DeliverTimerTick(key.first, key.second);
    }
    m_now = target;
    m_advancing = false;
}

bool CVirtualClock::IsArmed(HWND hWnd, UINT_PTR id) const {
    return m_timers.contains({hWnd, id});
}

std::optional<UINT> CVirtualClock::Elapse(HWND hWnd, UINT_PTR id) const {
    const auto it = m_timers.find({hWnd, id});
    if (it == m_timers.end()) {
        return std::nullopt;
    }
    return it->second.elapse;
}

std::optional<std::uint64_t> CVirtualClock::NextDue() const {
    std::optional<std::uint64_t> first;
    for (const auto& item : m_timers) {
        if (!first || item.second.due < *first) {
            first = item.second.due;
        }
    }
    return first;
}

std::optional<std::uint64_t> CVirtualClock::NextDue(HWND hWnd, UINT_PTR id) const {
    const auto it = m_timers.find({hWnd, id});
    if (it == m_timers.end()) {
        return std::nullopt;
    }
    return it->second.due;
}
