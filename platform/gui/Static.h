// CStatic: a static text or icon control.
#pragma once

#include "CommCtrl.h"
#include "Wnd.h"

class CDC;

class CStatic : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID = 0xFFFF);
    // The icon of an SS_ICON static; the control takes the icon and returns the previous one.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;

protected:
    // The colours of a text the static paints into a DC (the parent's WM_CTLCOLORSTATIC,
    // reflected): set them on `pDC` and return the background brush, or null to decline.
    virtual HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
