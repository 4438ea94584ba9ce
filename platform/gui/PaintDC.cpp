// CPaintDC over the widget of a window that is painting.
#include "PaintDC.h"

#include "DCPrivate.h"
#include "Wnd.h"

// Builds a device context for a paint in progress and registers it; without a widget or a paint
// rectangle it is still attached, but with no widget set and rcPaint left as it was.
CPaintDC::CPaintDC(CWnd* pWnd) {
    auto dc = std::make_unique<DeviceContext>(DeviceContext::Kind::Window);
    QWidget* widget = pWnd != nullptr ? pWnd->GetQWidget() : nullptr;
    const RECT* paint = pWnd != nullptr ? pWnd->GetPaintRect() : nullptr;
    if (widget != nullptr && paint != nullptr) {
        dc->widget = widget;
        dc->paintRect =
            QRect(paint->left, paint->top, paint->right - paint->left, paint->bottom - paint->top);
        m_ps.rcPaint = *paint;
    }
    Attach(RegisterDc(std::move(dc)));
    m_ps.hdc = m_hDC;
}

CPaintDC::~CPaintDC() {
    DeleteDC();
}
