// CBrush: solid and pattern brushes.
#include "Brush.h"

#include <algorithm>

#include "GdiPrivate.h"

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    if (m_hObject != nullptr) {
        return FALSE;
    }
    auto data = std::make_unique<BrushData>();
    data->color = crColor;
    return Attach(RegisterGdiObject(std::move(data)));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
    BitmapData* bitmap = pBitmap != nullptr ? LookUpBitmap(pBitmap->m_hObject) : nullptr;
    if (m_hObject != nullptr || bitmap == nullptr) {
        return FALSE;
    }
    auto data = std::make_unique<BrushData>();
    data->style = BrushData::Style::Pattern;
    // The brush keeps its own copy: the bitmap may be deleted while the brush is in use.
    data->pattern = bitmap->image.copy(0, 0, std::min(8, bitmap->image.width()),
                                       std::min(8, bitmap->image.height()));
    return Attach(RegisterGdiObject(std::move(data)));
}
