// The trackbar control on a QSlider, with Win32's keys and scroll codes.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <cstdint>

#include "ControlWidgetsPrivate.h"
#include "WindowManager.h"
#include "Wnd.h"

namespace {

// Trackbar. Win32's keys and codes: left/up and Page Up go towards the minimum.
class CSliderWidget : public QSlider {
public:
    CSliderWidget(QWidget* parent, DWORD style)
        : QSlider((style & TBS_VERT) != 0 ? Qt::Vertical : Qt::Horizontal, parent) {
        setRange(0, 100);
        setPageStep(20);
        setSingleStep(1);
        // TBS_BOTH counts only together with TBS_AUTOTICKS; without the latter no ticks are drawn.
        setTickPosition((style & TBS_AUTOTICKS) != 0
                            ? ((style & TBS_BOTH) != 0 ? TicksBothSides : TicksBelow)
                            : NoTicks);
        // The orientation fixes the scroll message for the widget's life; each scroll report uses
        // it.
        m_message = (style & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
        // Win32's vertical trackbar has its minimum at the top; Qt's at the bottom.
        setInvertedAppearance((style & TBS_VERT) != 0);
        connect(this, &QSlider::sliderMoved, this,
                [this](int pos) { SendScroll(this, m_message, TB_THUMBTRACK, pos); });
        // Keys arrive here through triggerAction, and so do page steps from clicks on the groove,
        // so both report to the parent in one place.
        connect(this, &QSlider::actionTriggered, this, [this](int action) { OnAction(action); });
    }

    // The keys the control handles itself; TRUE if `vk` was one.
    bool KeyDown(int vk) {
        switch (vk) {
            case VK_LEFT:
            case VK_UP:
                return Step(SliderSingleStepSub);
            case VK_RIGHT:
            case VK_DOWN:
                return Step(SliderSingleStepAdd);
            case VK_PRIOR:
                return Step(SliderPageStepSub);
            case VK_NEXT:
                return Step(SliderPageStepAdd);
            case VK_HOME:
                return Step(SliderToMinimum);
            case VK_END:
                return Step(SliderToMaximum);
            default:
                return false;
        }
    }
    // Ends what KeyDown began: the same eight keys send TB_ENDTRACK, telling the parent that the
    // run of steps is over. The two lists must stay alike, or a key would step without an end.
    bool KeyUp(int vk) {
        if (vk == VK_LEFT || vk == VK_UP || vk == VK_RIGHT || vk == VK_DOWN || vk == VK_PRIOR ||
            vk == VK_NEXT || vk == VK_HOME || vk == VK_END) {
            SendScroll(this, m_message, TB_ENDTRACK, 0);
            return true;
        }
        return false;
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!KeyDown(VirtualKey(event->key()))) {
            QSlider::keyPressEvent(event);
        }
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        // A held key makes repeated releases as well; these are dropped, so the parent gets many
        // steps but a single TB_ENDTRACK.
        if (!event->isAutoRepeat() && !KeyUp(VirtualKey(event->key()))) {
            QSlider::keyReleaseEvent(event);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        // Remembers a left press until its release; a press of another button meanwhile does not
        // clear it.
        m_pressed = m_pressed || event->button() == Qt::LeftButton;
        QSlider::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Read before the base class handles the release, because that lets go of the thumb and
        // clears the flag.
        const bool dragging = isSliderDown();
        QSlider::mouseReleaseEvent(event);
        if (!m_pressed || event->button() != Qt::LeftButton) {
            return;
        }
        // Cleared before any message goes out, since the parent's handlers run inside the calls
        // below.
        m_pressed = false;
        // The parent may destroy the slider while handling a message, so the pointer is tested
        // before each further one. A drag sends TB_THUMBPOSITION, TB_ENDTRACK and
        // NM_RELEASEDCAPTURE in that order; a click on the groove skips the first.
        QPointer<CSliderWidget> self(this);
        if (dragging) {
            SendScroll(this, m_message, TB_THUMBPOSITION, sliderPosition());
        }
        if (self != nullptr) {
            SendScroll(this, m_message, TB_ENDTRACK, 0);
        }
        if (self != nullptr) {
            NMHDR header;
            SendNotify(this, header, NM_RELEASEDCAPTURE);
        }
    }

private:
    // Returns true even at the end of the range, where nothing moves: the key still counts as
    // handled.
    bool Step(SliderAction action) {
        triggerAction(action);
        return true;
    }

    // Runs inside triggerAction, when Qt has moved the slider position but not yet the value. With
    // the defaults, Page Down at 50 makes the position 70; the value is set to 70 and the parent
    // gets TB_PAGEDOWN with 70.
    void OnAction(int action) {
        UINT code = 0;
        switch (action) {
            case SliderSingleStepAdd:
                code = TB_LINEDOWN;
                break;
            case SliderSingleStepSub:
                code = TB_LINEUP;
                break;
            case SliderPageStepAdd:
                code = TB_PAGEDOWN;
                break;
            case SliderPageStepSub:
                code = TB_PAGEUP;
                break;
            case SliderToMinimum:
                code = TB_TOP;
                break;
            case SliderToMaximum:
                code = TB_BOTTOM;
                break;
            default:
                return;  // dragging reports through sliderMoved
        }
        // The position is set before the parent hears of it, as in Win32.
        setValue(sliderPosition());
        SendScroll(this, m_message, code, sliderPosition());
    }

    UINT m_message = WM_HSCROLL;
    bool m_pressed = false;
};

}  // namespace

// Answers the trackbar messages from the QSlider's own state. A handle whose widget is not a
// CSliderWidget, and messages or keys not handled here, go on to DefWindowProc.
LRESULT SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* slider = dynamic_cast<CSliderWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        const int value = static_cast<int>(lParam);
        switch (message) {
            case TBM_GETPOS:
                return slider->sliderPosition();
            case TBM_SETPOS:
                // setValue clamps to the range, so 150 in 0..100 becomes 100; the thumb is then
                // set from the clamped value, not the requested one.
                slider->setValue(value);
                slider->setSliderPosition(slider->value());
                return 0;
            case TBM_GETRANGEMIN:
                return slider->minimum();
            case TBM_GETRANGEMAX:
                return slider->maximum();
            case TBM_SETRANGE:
                // Both ends are packed into lParam, minimum in the low word. The SHORT casts
                // restore the sign: 0xFFF6 is -10, not 65526. TBM_SETRANGEMIN and TBM_SETRANGEMAX
                // carry a full int instead.
                slider->setRange(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam))),
                                 static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
                return 0;
            case TBM_SETRANGEMIN:
                slider->setMinimum(value);
                return 0;
            case TBM_SETRANGEMAX:
                slider->setMaximum(value);
                return 0;
            case TBM_SETPAGESIZE: {
                // Read before the change, because the message returns the old size.
                const int previous = slider->pageStep();
                slider->setPageStep(value);
                return previous;
            }
            case TBM_GETPAGESIZE:
                return slider->pageStep();
            case TBM_SETLINESIZE: {
                const int previous = slider->singleStep();
                slider->setSingleStep(value);
                return previous;
            }
            case TBM_GETLINESIZE:
                return slider->singleStep();
            case WM_KEYDOWN:
                // Key messages sent to the window share KeyDown with Qt's key events, so both
                // routes step and report alike.
                if (slider->KeyDown(static_cast<int>(wParam))) {
                    return 0;
                }
                break;
            case WM_KEYUP:
                if (slider->KeyUp(static_cast<int>(wParam))) {
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

// The slider belongs to `parent`, which deletes it with its other children; with a null parent the
// caller has to.
QWidget* MakeSliderWidget(QWidget* parent, DWORD style) {
    return new CSliderWidget(parent, style);
}
