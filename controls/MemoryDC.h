// CMemoryDC: an off-screen surface a control paints into, copied to its target in one blit.
#pragma once

#include "DC.h"

// Lives on the stack of one paint handler. Drawing on it goes into a bitmap of the size of the
// covered area, in coordinates relative to the area's top-left corner; the destructor copies
// the bitmap onto the target at that corner.
class CMemoryDC : public CDC {
public:
    // `pDC` is the target and must outlive the surface. An empty (or null) `pRect` covers the
    // target's clip box. A fill colour of 0xFFFFFFFF leaves the bitmap as it was made.
    CMemoryDC(CDC* pDC, const RECT* pRect, COLORREF clrFill);
    ~CMemoryDC() override;
    CMemoryDC(const CMemoryDC&) = delete;
    CMemoryDC& operator=(const CMemoryDC&) = delete;

private:
    CDC* m_pDC;
    RECT m_rect;
    CBitmap m_bitmap;
    HBITMAP m_hOldBitmap = nullptr;
    BOOL m_bValid = FALSE;
};
