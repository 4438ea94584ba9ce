// Test fixture of the schedule: its state as the page's timers and the popup show it, and the
// steps that drive it on the virtual clock.
#pragma once

#include <ostream>
#include <string>

#include "IntervalPageFixture.h"

enum class State { Idle, Waiting, Appearing, Shown, Mixed };

inline void PrintTo(State s, std::ostream* os) {
    static const char* const names[] = {"idle", "waiting", "appearing", "shown", "mixed"};
    *os << names[static_cast<int>(s)];
}

class SchedulerTest : public IntervalPageFixture {
protected:
    // The schedule's state as the page's timers and the popup show it; Mixed for any other mix.
    // Only the page and its popup run timers here, so the rest of the clock's are the popup's.
    State Observe() const {
        const bool show = page->m_timerShow->isActive();
        const bool dismiss = page->m_timerDismiss->isActive();
        const bool visible = page->m_popup.isVisible();
        const bool remember = page->m_timerRemember->isActive();  // the interval, not the schedule
        const std::size_t popupTimers = desktop.clock.activeCount() - show - dismiss - remember;
        if (!show && !dismiss && !visible && popupTimers == 0) {
            return State::Idle;
        }
        if (show && !dismiss && !visible && popupTimers == 0) {
            return State::Waiting;
        }
        if (!show && !dismiss && popupTimers > 0) {
            return State::Appearing;
        }
        if (!show && dismiss && visible) {
            return State::Shown;
        }
        return State::Mixed;
    }

    void AdvanceTo(std::uint64_t due) { desktop.clock.advance(due - desktop.clock.now()); }
    void FireShow() {
        ASSERT_TRUE(page->m_timerShow->isActive());
        AdvanceTo(NextDue(*page->m_timerShow));
    }
    void FireDismiss() {
        ASSERT_TRUE(page->m_timerDismiss->isActive());
        AdvanceTo(NextDue(*page->m_timerDismiss));
    }
    // Until the popup is fully out and the page has armed its dismiss timer, to the ms.
    void SlideOut() {
        for (int i = 0; i < 20000 && !page->m_timerDismiss->isActive(); ++i) {
            desktop.clock.advance(1);
        }
        ASSERT_TRUE(page->m_timerDismiss->isActive());
    }
    void ClickPopup() { ClickWidget(&page->m_popup, {20, 0}); }
    // Start as from the tray's Reset: the window hidden, the box's text as it is.
    void StartHiddenWith(const char* text) {
        host.hide();
        page->m_edit->setText(text);
        page->Start();
    }

    std::string PopupCaption() const {
        return page->m_popup.m_pEntry != nullptr ? page->m_popup.m_pEntry->GetCaption() : "<none>";
    }
    std::string CurrentCaption() const {
        return page->m_pCurrentEntry != nullptr ? page->m_pCurrentEntry->GetCaption() : "<none>";
    }
};
