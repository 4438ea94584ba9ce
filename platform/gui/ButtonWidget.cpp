// The push button on a QPushButton, with owner drawing through the parent (WM_DRAWITEM).
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <cstdint>
#include <memory>

#include "ControlWidgetsPrivate.h"
#include "DC.h"
#include "DCPrivate.h"
#include "Wnd.h"

namespace {

// A DC on a widget inside its own paint event, for owner drawing.
class CWidgetPaintDC : public CDC {
public:
    // The device context is registered under a handle, so that the parent can receive it as an
    // ordinary HDC in WM_DRAWITEM.
    CWidgetPaintDC(QWidget* widget, const QRect& paintRect) {
        auto dc = std::make_unique<DeviceContext>(DeviceContext::Kind::Window);
        dc->widget = widget;
        dc->paintRect = paintRect;
        Attach(RegisterDc(std::move(dc)));
    }
    // The handle ends with this object, a local of paintEvent, so the parent must finish drawing
    // before it returns from WM_DRAWITEM.
    ~CWidgetPaintDC() override { DeleteDC(); }
    CWidgetPaintDC(const CWidgetPaintDC&) = delete;
    CWidgetPaintDC& operator=(const CWidgetPaintDC&) = delete;
};

// Push button; with BS_OWNERDRAW its parent paints it (WM_DRAWITEM).
class CButtonWidget : public QPushButton {
public:
    explicit CButtonWidget(QWidget* parent) : QPushButton(parent) {
        // Inside a QDialog Qt makes push buttons auto-default, which would let Enter press
        // whichever one has the focus.
        setAutoDefault(false);
        // QPushButton::click() emits this signal too, so BM_CLICK reaches the parent as the same
        // BN_CLICKED.
        connect(this, &QPushButton::clicked, this, [this] { SendCommand(this, BN_CLICKED); });
    }

    bool IsOwnerDrawn() const {
        const HWND hwnd = OwnHandle(this);
        // The type is a number, not a set of flags, so it is compared whole under the mask. Before
        // the widget has its own handle the answer is false.
        return hwnd != nullptr && (StyleOf(hwnd) & BS_TYPEMASK) == BS_OWNERDRAW;
    }

    // Sends the owner-draw request for one paint into `hdc`.
    void DrawInto(HDC hdc) {
        const HWND hwnd = OwnHandle(this);
        const HWND parent = hwnd != nullptr ? ::GetParent(hwnd) : nullptr;
        if (parent == nullptr) {
            return;
        }
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(IdOf(hwnd));
        dis.itemAction = ODA_DRAWENTIRE;
        // The states combine: an enabled button held down with the focus gives 0x0001 | 0x0010 =
        // 0x0011.
        dis.itemState = (isDown() ? ODS_SELECTED : 0U) | (isEnabled() ? 0U : ODS_DISABLED) |
                        (hasFocus() ? ODS_FOCUS : 0U);
        dis.hwndItem = hwnd;
        dis.hDC = hdc;
        // The item is the whole button in its own coordinates, even if a smaller part is being
        // repainted.
        dis.rcItem = {0, 0, width(), height()};
        ::SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        // The style is looked up at every paint, so a change made by BM_SETSTYLE shows at the next
        // repaint.
        if (!IsOwnerDrawn()) {
            QPushButton::paintEvent(event);
            return;
        }
        CWidgetPaintDC dc(this, event->rect());
        DrawInto(dc);
    }
};

}  // namespace

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* widget = CWnd::WidgetOfHandle(hwnd);
    // A group box has the same window class but is a QGroupBox, so the cast gives null and its
    // messages go to the default procedure.
    if (auto* button = dynamic_cast<CButtonWidget*>(widget)) {
        switch (message) {
            case WM_PAINT:
                // A DC in wParam asks for the button to be painted into that DC; without one the
                // default procedure handles the message.
                if (wParam != 0) {
                    const auto hdc = reinterpret_cast<HDC>(wParam);
                    if (button->IsOwnerDrawn()) {
                        button->DrawInto(hdc);
                    } else if (CDC* dc = CDC::FromHandle(hdc); dc != nullptr) {
                        CWnd* wnd = CWnd::FromHandle(hwnd);
                        dc->PaintWithQt([wnd](QPainter& painter) { wnd->PaintNative(painter); });
                    }
                    return 0;
                }
                break;
            case WM_STYLECHANGED:
                // update() just schedules a repaint, and the message still goes on to the default
                // procedure.
                button->update();
                break;
            case BM_CLICK:
                button->click();
                return 0;
            case BM_GETSTATE:
                return (button->isDown() ? BST_PUSHED : 0U) | (button->hasFocus() ? BST_FOCUS : 0U);
            case BM_SETSTYLE: {
                CWnd* wnd = CWnd::FromHandle(hwnd);
                // The whole low word is replaced and the WS_ bits stay: 0x50010000 with wParam
                // 0x000B becomes 0x5001000B.
                wnd->ModifyStyle(0xFFFF, static_cast<DWORD>(wParam) & 0xFFFF);
                if (LOWORD(static_cast<std::uintptr_t>(lParam)) != 0) {
                    button->update();
                }
                return 0;
            }
            default:
                break;
        }
    }
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

QWidget* MakeButtonWidget(QWidget* parent, const QString& label) {
    auto* button = new CButtonWidget(parent);
    button->setText(label);
    return button;
}
