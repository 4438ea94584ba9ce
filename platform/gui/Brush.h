// CBrush: a solid colour or an 8 x 8 pattern that fills areas (PatBlt).
#pragma once

#include "GdiObject.h"

class CBitmap;

class CBrush : public CGdiObject {
public:
    BOOL CreateSolidBrush(COLORREF crColor);
    // A pattern from the top-left 8 x 8 pixels of `pBitmap`. A monochrome pattern takes the
    // DC's colours when it is used: 0 bits the text colour, 1 bits the background colour.
    BOOL CreatePatternBrush(CBitmap* pBitmap);

    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH hBrush);
};
