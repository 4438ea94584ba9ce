// CColorLabel: fill with the button face, then the text in the shared bold font.
#include "ColorLabel.h"

#include "FontSet.h"
#include "PaintDC.h"
#include "SysColors.h"

void CColorLabel::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    // Also leaves the background colour at the face colour for the opaque text cells.
    dc.FillSolidRect(&rect, GetSysColor(COLOR_BTNFACE));
    dc.SetTextColor(m_crText);
    CFont* pOldFont = dc.SelectObject(&GetFontSet().m_fontBold);
    dc.DrawText(m_strText, &rect, m_bPathEllipsis ? DT_PATH_ELLIPSIS : DT_WORDBREAK);
    dc.SelectObject(pOldFont);
}
