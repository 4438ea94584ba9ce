// The up-down control: two arrow buttons, the buddy it keeps and its auto-repeat.
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QStyleOption>
#include <QStylePainter>
#include <algorithm>
#include <cstdint>
#include <string>

#include "ControlWidgetsPrivate.h"
#include "Wnd.h"

namespace {

// Scroll codes the spin sends with WM_VSCROLL / WM_HSCROLL.
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_ENDSCROLL = 8;
// The spin's auto-repeat timer: first repeat after a pause, then steady steps.
constexpr UINT_PTR kSpinRepeatTimer = 0x7E51;
// Tick n of a held arrow is due 400 + (n - 1) * 100 ms after the press. RepeatTick works out the
// held time from these two values instead of reading a clock.
constexpr UINT kSpinFirstDelayMs = 400;
constexpr UINT kSpinRepeatMs = 100;

// Up-down control: two arrow buttons that step a position, optionally kept in a buddy.
class CSpinWidget : public QWidget {
public:
    CSpinWidget(QWidget* parent, DWORD style) : QWidget(parent), m_style(style) {
        // A click on an arrow must not take the keyboard focus away from the window that has it,
        // such as the buddy.
        setFocusPolicy(Qt::NoFocus);
    }

    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    // The ends are kept as given, even when upper is below lower. The position is not adjusted
    // here; Position and SetPosition clamp it when they are next called.
    void SetRange(int lower, int upper) {
        m_lower = lower;
        m_upper = upper;
    }
    HWND Buddy() const { return m_buddy; }

    // Returns the previous buddy's handle. A handle with no widget behind it leaves the spin
    // without a buddy.
    HWND SetBuddy(HWND buddy) {
        const HWND previous = m_buddy;
        if (QWidget* old = CWnd::WidgetOfHandle(previous); old != nullptr) {
            // Qt ignores the removal of a filter that was not installed, so the style need not be
            // checked here.
            old->removeEventFilter(this);
        }
        m_buddy = buddy;
        QWidget* widget = CWnd::WidgetOfHandle(buddy);
        if (widget == nullptr) {
            m_buddy = nullptr;
            return previous;
        }
        if ((m_style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) != 0) {
            // The spin takes the buddy's height and the end of its width.
            QRect b = widget->geometry();
            const int w = width();
            if ((m_style & UDS_ALIGNRIGHT) != 0) {
                // With a buddy at x 10, 100 wide, and a spin 16 wide, right() is 109, so the spin
                // starts at 94 and the buddy shrinks to 84, ending at 93. Both rectangles are in
                // parent coordinates, so this lines up only for siblings.
                setGeometry(b.right() + 1 - w, b.top(), w, b.height());
                widget->setGeometry(b.left(), b.top(), std::max(0, b.width() - w), b.height());
            } else {
                setGeometry(b.left(), b.top(), w, b.height());
                widget->setGeometry(b.left() + w, b.top(), std::max(0, b.width() - w), b.height());
            }
        }
        if ((m_style & UDS_ARROWKEYS) != 0) {
            widget->installEventFilter(this);
        }
        return previous;
    }

    // The position: the buddy's number with UDS_SETBUDDYINT (when it holds one), else our own.
    int Position(bool* error = nullptr) const {
        int pos = m_pos;
        bool bad = false;
        if ((m_style & UDS_SETBUDDYINT) != 0 && m_buddy != nullptr) {
            int value = 0;
            CWnd* buddy = CWnd::FromHandle(m_buddy);
            // Text that does not parse as a number leaves pos at our own m_pos and reports an
            // error.
            if (buddy != nullptr &&
                ParseInt(QString::fromStdString(buddy->GetWindowText()), value)) {
                pos = value;
            } else {
                bad = true;
            }
        }
        // The ends may be reversed, as in the default range of 100 down to 0, and std::clamp needs
        // the smaller one first.
        const int lo = std::min(m_lower, m_upper);
        const int hi = std::max(m_lower, m_upper);
        // An out-of-range number counts as an error but still gives a usable position: in the
        // default range a buddy holding 250 yields 100 with the error set.
        if (pos < lo || pos > hi) {
            bad = true;
            pos = std::clamp(pos, lo, hi);
        }
        if (error != nullptr) {
            *error = bad;
        }
        return pos;
    }

    int SetPosition(int pos) {
        // Must be read before m_pos and the buddy's text are overwritten, or the new position
        // would be returned as the previous one.
        const int previous = Position();
        const int lo = std::min(m_lower, m_upper);
        const int hi = std::max(m_lower, m_upper);
        m_pos = std::clamp(pos, lo, hi);
        WriteBuddy();
        return previous;
    }

    // One step towards the upper end (`up`) or the lower end, `accel` at a time. The parent
    // hears of it first (UDN_DELTAPOS) and may refuse; the position is then taken from the
    // buddy again, since the parent may have rewritten it.
    void Step(bool up, int accel) {
        // In the default range (lower 100, upper 0) the comparison is false, so up gives -accel,
        // towards 0, and down gives +accel, towards 100.
        int delta = (m_upper >= m_lower) == up ? accel : -accel;
        NMUPDOWN change;
        change.iPos = Position();
        change.iDelta = delta;
        QPointer<CSpinWidget> self(this);
        // The parent's handler may destroy this widget, so no member may be touched after the call
        // until self has been checked.
        if (SendNotify(this, change.hdr, UDN_DELTAPOS) != 0 || self == nullptr) {
            return;
        }
        const int lo = std::min(m_lower, m_upper);
        const int hi = std::max(m_lower, m_upper);
        // The step comes from change.iDelta, not from delta, so that a value the handler stored
        // there counts.
        int next = Position() + change.iDelta;
        // Wrapping jumps to the other end and drops the excess: in a range of 0 to 10, a step of 5
        // from 9 gives 0 with UDS_WRAP and 10 without it.
        if (next > hi) {
            next = (m_style & UDS_WRAP) != 0 ? lo : hi;
        } else if (next < lo) {
            next = (m_style & UDS_WRAP) != 0 ? hi : lo;
        }
        m_pos = next;
        WriteBuddy();
        // Changing the buddy's text can also run application code, hence the second check before
        // the scroll message is sent.
        if (self != nullptr) {
            SendScroll(this, (m_style & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL, SB_THUMBPOSITION,
                       m_pos);
        }
    }

    void RepeatTick() {
        // A tick that arrives when no arrow is held only stops the timer and does not step.
        if (m_held == 0) {
            KillRepeat();
            return;
        }
        ++m_ticks;
        // Win32's default acceleration: 1 at first, 5 after two seconds, 20 after five.
        const int elapsed = static_cast<int>(kSpinFirstDelayMs + (m_ticks - 1) * kSpinRepeatMs);
        // Tick 17 falls at 400 + 16 * 100 = 2000 ms and is the first to step by 5; tick 47, at
        // 5000 ms, is the first to step by 20. The larger limit has to be tested first.
        const int accel = elapsed >= 5000 ? 20 : elapsed >= 2000 ? 5 : 1;
        // Setting the same timer id again replaces the long first delay with the steady interval.
        // It comes before Step, after which this widget may no longer exist.
        if (const HWND hwnd = OwnHandle(this); hwnd != nullptr && m_ticks == 1) {
            CWnd::FromHandle(hwnd)->SetTimer(kSpinRepeatTimer, kSpinRepeatMs);
        }
        Step(m_held > 0, accel);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        const bool horizontal = (m_style & UDS_HORZ) != 0;
        // Half 0 is the upper arrow, or the right one in a horizontal spin. HalfRect serves the
        // hit test as well, so the drawn and clickable areas agree.
        for (int half = 0; half < 2; ++half) {
            QStyleOptionButton button;
            button.initFrom(this);
            button.rect = HalfRect(half == 0);
            const bool pressed = m_held == (half == 0 ? 1 : -1);
            button.state |= pressed ? QStyle::State_Sunken : QStyle::State_Raised;
            painter.drawPrimitive(QStyle::PE_PanelButtonBevel, button);
            QStyleOption arrow;
            arrow.initFrom(this);
            arrow.rect = button.rect.adjusted(2, 2, -2, -2);
            QStyle::PrimitiveElement element =
                horizontal
                    ? (half == 0 ? QStyle::PE_IndicatorArrowRight : QStyle::PE_IndicatorArrowLeft)
                    : (half == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown);
            painter.drawPrimitive(element, arrow);
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !isEnabled()) {
            return;
        }
        // A press outside the upper half counts as the lower arrow.
        const bool up = HalfRect(true).contains(event->position().toPoint());
        m_held = up ? 1 : -1;
        m_ticks = 0;
        update();
        // The held state and the timer are set up before the first step, because Step calls the
        // parent, which may destroy this widget.
        if (const HWND hwnd = OwnHandle(this); hwnd != nullptr) {
            CWnd::FromHandle(hwnd)->SetTimer(kSpinRepeatTimer, kSpinFirstDelayMs);
        }
        QPointer<CSpinWidget> self(this);
        Step(up, 1);
        if (self == nullptr) {
            return;
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release with no arrow held must not send an end-of-scroll message.
        if (event->button() != Qt::LeftButton || m_held == 0) {
            return;
        }
        KillRepeat();
        // Tells the parent that the run of steps is over. Steps made with the arrow keys send no
        // such message.
        SendScroll(this, (m_style & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL, SB_ENDSCROLL, m_pos);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only keys pressed in the current buddy count; other watched objects and events pass
        // through.
        if (event->type() == QEvent::KeyPress && watched == CWnd::WidgetOfHandle(m_buddy)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Up || key == Qt::Key_Down) {
                Step(key == Qt::Key_Up, 1);
                // Consumes the key, so the buddy does not act on it as well, for example by moving
                // a caret.
                return true;
            }
        }
        return false;
    }

private:
    // The odd pixel goes to the lower or left-over half: at a height of 21 the upper arrow gets
    // rows 0 to 9 and the lower one rows 10 to 20. In a horizontal spin `upper` means the right
    // half.
    QRect HalfRect(bool upper) const {
        if ((m_style & UDS_HORZ) != 0) {
            const int half = width() / 2;
            return upper ? QRect(half, 0, width() - half, height()) : QRect(0, 0, half, height());
        }
        const int half = height() / 2;
        return upper ? QRect(0, 0, width(), half) : QRect(0, half, width(), height() - half);
    }

    // Clears the held state as well as the timer, so a tick already under way finds nothing to
    // repeat.
    void KillRepeat() {
        m_held = 0;
        m_ticks = 0;
        update();
        if (const HWND hwnd = OwnHandle(this); hwnd != nullptr) {
            CWnd::FromHandle(hwnd)->KillTimer(kSpinRepeatTimer);
        }
    }

    void WriteBuddy() {
        if ((m_style & UDS_SETBUDDYINT) == 0 || m_buddy == nullptr) {
            return;
        }
        CWnd* buddy = CWnd::FromHandle(m_buddy);
        const std::string text = std::to_string(m_pos);
        // Equal text is not written again, which spares the buddy a change that changes nothing.
        // The comparison is by text, so "007" is rewritten as "7".
        if (buddy != nullptr && buddy->GetWindowText() != text) {
            buddy->SetWindowText(text.c_str());
        }
    }

    DWORD m_style;
    int m_lower = 100;  // Win32's default range runs from 100 down to 0
    int m_upper = 0;
    // The last position set or stepped to. With UDS_SETBUDDYINT and a buddy it is the fallback for
    // text that holds no number.
    int m_pos = 0;
    HWND m_buddy = nullptr;
    int m_held = 0;  // 1: upper arrow held, -1: lower arrow held
    // Timer ticks since the press, from which RepeatTick derives the held time.
    int m_ticks = 0;
};

}  // namespace

// Answers up-down messages from the widget behind hwnd. If that is not a CSpinWidget, even these
// messages go to DefWindowProc.
LRESULT SpinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* spin = dynamic_cast<CSpinWidget*>(CWnd::WidgetOfHandle(hwnd))) {
        const auto lp = static_cast<std::uintptr_t>(lParam);
        switch (message) {
            case UDM_SETRANGE:
                // The casts through SHORT restore the sign: a word of 0xFFFB becomes -5 rather
                // than 65531.
                spin->SetRange(static_cast<SHORT>(HIWORD(lp)), static_cast<SHORT>(LOWORD(lp)));
                return 0;
            case UDM_GETRANGE:
                return MAKELPARAM(static_cast<WORD>(spin->Upper()),
                                  static_cast<WORD>(spin->Lower()));
            case UDM_SETRANGE32:
                // WPARAM is unsigned, so it goes through a signed type of the same width to bring
                // back a negative lower end.
                spin->SetRange(static_cast<int>(static_cast<std::intptr_t>(wParam)),
                               static_cast<int>(lParam));
                return 0;
            case UDM_GETRANGE32:
                // Either pointer may be null when the caller wants only one end.
                if (wParam != 0) {
                    *reinterpret_cast<int*>(wParam) = spin->Lower();
                }
                if (lParam != 0) {
                    *reinterpret_cast<int*>(lParam) = spin->Upper();
                }
                return 0;
            case UDM_SETPOS:
                return spin->SetPosition(static_cast<SHORT>(LOWORD(lp)));
            case UDM_SETPOS32:
                return spin->SetPosition(static_cast<int>(lParam));
            case UDM_GETPOS: {
                bool error = false;
                const int pos = spin->Position(&error);
                // The low word holds the position and the high word the error flag. Only 16 bits
                // fit: 70000 would come back as 4464, so wide ranges need UDM_GETPOS32.
                return MAKELPARAM(static_cast<WORD>(pos), error ? 1 : 0);
            }
            case UDM_GETPOS32: {
                bool error = false;
                const int pos = spin->Position(&error);
                if (lParam != 0) {
                    *reinterpret_cast<BOOL*>(lParam) = error ? TRUE : FALSE;
                }
                return pos;
            }
            case UDM_SETBUDDY:
                return reinterpret_cast<LRESULT>(spin->SetBuddy(reinterpret_cast<HWND>(wParam)));
            case UDM_GETBUDDY:
                return reinterpret_cast<LRESULT>(spin->Buddy());
            case WM_TIMER:
                // Timers with other ids are left to the default handling.
                if (wParam == kSpinRepeatTimer) {
                    spin->RepeatTick();
                    return 0;
                }
                break;
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

QWidget* MakeSpinWidget(QWidget* parent, DWORD style) {
    return new CSpinWidget(parent, style);
}

bool IsSpinWidget(const QWidget* widget) {
    return dynamic_cast<const CSpinWidget*>(widget) != nullptr;
}
