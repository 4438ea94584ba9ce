// CDesktopQuietTime: the program's quiet time: a full-screen window or notifications held back.
#pragma once

#include <functional>

#include "FullScreenWatch.h"
#include "NotificationInhibit.h"
#include "QuietTime.h"

class CDesktopQuietTime : public IQuietTime {
public:
    bool isQuiet() override { return m_fullScreen.isQuiet() || m_notifications.isQuiet(); }
    void watch(std::function<void()> onMayHaveEnded) override {
        m_fullScreen.watch(onMayHaveEnded);
        m_notifications.watch(std::move(onMayHaveEnded));
    }

private:
    CFullScreenWatch m_fullScreen;
    CNotificationInhibit m_notifications;
};
