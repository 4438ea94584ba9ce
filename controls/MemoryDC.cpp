// CMemoryDC: the memory DC and bitmap of one paint, and the copy onto the target.
#include "MemoryDC.h"

namespace {

constexpr COLORREF kNoFill = 0xFFFFFFFFU;

}  // namespace

CMemoryDC::CMemoryDC(CDC* pDC, const RECT* pRect, COLORREF clrFill) : m_pDC(pDC) {
    if (pRect == nullptr || CRect(*pRect).IsRectEmpty()) {
        m_pDC->GetClipBox(&m_rect);
    } else {
        m_rect = *pRect;
    }

    // Without a memory DC the surface stays invalid, and the destructor then copies nothing.
    if (!CreateCompatibleDC(m_pDC)) {
        m_hOldBitmap = nullptr;
        m_bValid = FALSE;
        return;
    }
    SetMapMode(m_pDC->GetMapMode());

    // An area of (10, 20, 110, 70) gives a bitmap of 100 x 50, drawn from 0, 0 and copied back to
    // 10, 20.
    const int width = m_rect.right - m_rect.left;
    const int height = m_rect.bottom - m_rect.top;
    m_bitmap.CreateCompatibleBitmap(m_pDC, width, height);
    m_hOldBitmap = static_cast<HBITMAP>(SelectGdiObject(m_hDC, m_bitmap.GetSafeHandle()));

    if (clrFill != kNoFill) {
        FillSolidRect(0, 0, width, height, clrFill);
    }
    m_bValid = TRUE;
}

CMemoryDC::~CMemoryDC() {
    // The copy needs the bitmap still selected; only afterwards is the old one put back, so that
    // the bitmap is free to be deleted.
    if (m_bValid) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.right - m_rect.left,
                      m_rect.bottom - m_rect.top, this, 0, 0, SRCCOPY);
    }
    if (m_hOldBitmap != nullptr) {
        SelectGdiObject(m_hDC, m_hOldBitmap);
        m_bitmap.DeleteObject();
    }
    DeleteDC();
}
