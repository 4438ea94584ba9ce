// CPen: line styles.
#include "Pen.h"

#include "GdiPrivate.h"

// Fills a pen's data and registers it as a GDI object; a CPen that already holds one is refused.
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (m_hObject != nullptr) {
        return FALSE;
    }
    auto data = std::make_unique<PenData>();
    data->style = nPenStyle;
    data->width = nWidth;
    data->color = crColor;
    return Attach(RegisterGdiObject(std::move(data)));
}
