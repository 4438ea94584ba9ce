// CPaintDC: the DC a window's WM_PAINT handler draws with.
#pragma once

#include "DC.h"

class CWnd;

struct PAINTSTRUCT {
    HDC hdc = nullptr;
    BOOL fErase = FALSE;
    RECT rcPaint;  // the area to paint, client coordinates
};

// Draws on the window's client area while the window dispatches WM_PAINT; drawing is clipped to
// m_ps.rcPaint. Made at any other time (or for a window that does not exist) it draws nothing
// and rcPaint is empty, since Qt lets a window be drawn only from its paint event.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;
};
