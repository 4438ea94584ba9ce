// CQuietSource: what the desktop's quiet-time watchers share: the watch's start and end, and
// telling the watcher after the event that may have ended the quiet.
#pragma once

#include <QObject>
#include <functional>

#include "QuietTime.h"

class CQuietSource : public QObject, public IQuietTime {
    Q_OBJECT

public:
    void watch(std::function<void()> onMayHaveEnded) final;

protected:
    // The watch begins (true) or ends (false): listen to the desktop's events, or stop.
    virtual void Listen(bool bListen) = 0;
    // Runs the watcher once the event at hand has been handled, once for a burst: it asks
    // again, and may end the watch, which must not happen inside a delivery of Qt's.
    void Tell();
    bool IsWatched() const { return static_cast<bool>(m_onMayHaveEnded); }

private:
    std::function<void()> m_onMayHaveEnded;
    bool m_bTellPending = false;
};
