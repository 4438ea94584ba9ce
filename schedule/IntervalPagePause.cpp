// CIntervalPage: pauses, and entries held back while the desktop wants quiet.
#include <limits>

#include "Clock.h"
#include "IntervalPage.h"
#include "QuietTime.h"
#include "UiContext.h"

void CIntervalPage::Pause(const QDateTime& until) {
    const QDateTime now = m_context.clock.currentDateTime();
    if (!until.isValid() || until <= now) {
        Resume();
        return;
    }
    m_pausedUntil = until;
    OnPauseTimer();  // arms the timer for the time left
    m_context.quiet.watch({});
    if (m_bShowing) {
        m_timerDismiss->stop();
        HidePopup();
        if (m_bEntrySeen) {
            // Fully out, so already seen: the schedule goes on with the next one.
            LoadAndWait();
        } else {
            m_bDue = true;  // still unseen: the first to come when the pause ends
        }
    }
    NotifyState();
}

void CIntervalPage::Resume() {
    m_timerPause->stop();
    m_pausedUntil = QDateTime();
    ShowDueEntry();
}

void CIntervalPage::OnPauseTimer() {
    if (!IsPaused()) {
        m_timerPause->stop();
        return;
    }
    // Timers take an int of ms (24 days); a longer pause, or a clock set back, takes more
    // than one period.
    const qint64 left = m_context.clock.currentDateTime().msecsTo(m_pausedUntil);
    if (left <= 0) {
        Resume();
        return;
    }
    const qint64 period = std::min<qint64>(left, std::numeric_limits<int>::max());
    m_timerPause->start(static_cast<int>(period));
}

void CIntervalPage::ShowDueEntry() {
    if (m_bDue && m_pCurrentEntry != nullptr && !IsPaused()) {
        if (m_context.quiet.isQuiet()) {
            // The desktop tells when the quiet may be over; nothing is asked until then.
            m_context.quiet.watch([this] { ShowDueEntry(); });
        } else {
            m_context.quiet.watch({});
            m_bDue = false;
            m_bShowing = true;
            m_popup.m_pEntry = m_pCurrentEntry.get();
            m_popup.Show(100);
        }
    }
    NotifyState();
}

void CIntervalPage::HidePopup() {
    m_popup.Hide();
    m_bShowing = false;
}

QString CIntervalPage::ScheduleState() const {
    if (IsPaused()) {
        return QStringLiteral("paused");
    }
    if (m_bShowing) {
        return QStringLiteral("showing");
    }
    if (m_bDue) {
        return QStringLiteral("held");
    }
    return m_bLoading || m_timerShow->isActive() ? QStringLiteral("waiting")
                                                 : QStringLiteral("stopped");
}

void CIntervalPage::NotifyState() {
    const QString state = ScheduleState();
    if (state == m_strToldState && m_pausedUntil == m_toldPausedUntil) {
        return;
    }
    m_strToldState = state;
    m_toldPausedUntil = m_pausedUntil;
    emit scheduleStateChanged();
}
