// Test fixture of the window layer: a virtual clock, a message-box recorder, settable metrics.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MessageBox.h"
#include "SystemMetrics.h"
#include "Timers.h"
#include "VirtualClock.h"
#include "Wnd.h"

// Records message boxes instead of showing them; answers with `reply`.
class CMessageBoxRecorder : public IMessageBoxPresenter {
public:
    struct Box {
        HWND owner = nullptr;
        std::string text;
        std::string caption;
        UINT type = 0;
    };

    int Present(HWND owner, const std::string& text, const std::string& caption,
                UINT type) override {
        boxes.push_back({owner, text, caption, type});
        return reply;
    }

    std::vector<Box> boxes;
    int reply = IDOK;
};

// Every window-layer test gets its own clock, recorder and metrics, and leaves none behind.
class GuiFixture : public ::testing::Test {
protected:
    // Dispatches the messages posted so far, as one pass of the message loop would.
    static void PumpMessages() { AfxPumpPostedMessages(); }

    CVirtualClock clock;
    CTimerClockScope clockScope{clock};
    CMessageBoxRecorder messageBoxes;
    CMessageBoxScope messageBoxScope{messageBoxes};
    CSystemMetricsScope metrics;
};
