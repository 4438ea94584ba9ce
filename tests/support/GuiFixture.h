// Test fixture of the window layer: a virtual clock, a message-box recorder, settable metrics.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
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

    // A mouse event at `point` (client coordinates of `wnd`), as the desktop would deliver it;
    // with the capture held elsewhere, the layer routes it there.
    static void SendMouse(CWnd& wnd, QEvent::Type type, CPoint point,
                          Qt::MouseButton button = Qt::NoButton) {
        QWidget* widget = wnd.GetQWidget();
        ASSERT_NE(widget, nullptr);
        const QPointF local(point.x, point.y);
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
        QMouseEvent event(type, local, local, widget->mapToGlobal(local), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // The pointer at `point` (client coordinates of `wnd`) as GetCursorPos reports it, and the
    // same as a move event.
    void SetPointer(CWnd& wnd, CPoint point) {
        CPoint screen = point;
        wnd.ClientToScreen(&screen);
        metrics.Values().cursorPos = screen;
    }
    void MoveTo(CWnd& wnd, CPoint point) {
        SetPointer(wnd, point);
        SendMouse(wnd, QEvent::MouseMove, point);
    }

    // A move with the left button held, as a drag delivers it.
    static void DragTo(QWidget* widget, QPoint local) {
        QMouseEvent event(QEvent::MouseMove, QPointF(local), QPointF(local),
                          QPointF(widget->mapToGlobal(local)), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // The centre of a horizontal slider's handle, where the style draws it now.
    static QPoint SliderHandle(QSlider* slider) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }

    // What the window shows, in plain 32-bit colour.
    static QImage Render(CWnd& wnd) {
        return wnd.GetQWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static CSize SizeOf(CWnd& wnd) {
        CRect rect;
        wnd.GetClientRect(&rect);
        return rect.Size();
    }

    // A key press and release on `widget` (the focus widget in the program).
    static void SendKey(QWidget* widget, Qt::Key key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    CVirtualClock clock;
    CTimerClockScope clockScope{clock};
    CMessageBoxRecorder messageBoxes;
    CMessageBoxScope messageBoxScope{messageBoxes};
    CSystemMetricsScope metrics;
};
