// CQuietSource: the watch's state and the queued call of the watcher.
#include "QuietSource.h"

// Calls Listen only when the callback goes from empty to set or back, so replacing one callback
// with another keeps the subscriptions.
void CQuietSource::watch(std::function<void()> onMayHaveEnded) {
    const bool bWasWatched = IsWatched();
    m_onMayHaveEnded = std::move(onMayHaveEnded);
    if (IsWatched() != bWasWatched) {
        Listen(IsWatched());
    }
}

void CQuietSource::Tell() {
    if (m_bTellPending) {
        return;
    }
    m_bTellPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_bTellPending = false;
            // Runs a copy, since the callback may call watch and replace the member while it is
            // still executing.
            if (const std::function<void()> tell = m_onMayHaveEnded) {
                tell();
            }
        },
        Qt::QueuedConnection);
}
