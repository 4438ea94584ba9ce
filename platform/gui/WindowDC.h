// CWindowDC: a DC for measuring text on the screen or a window; drawing with it shows nothing.
#pragma once

#include "DC.h"

class CWnd;

// With a null window, the screen: GetClipBox gives the screen. With a window, its clip box is
// the window's client area. Qt draws windows only from their paint events, so what is drawn
// with this DC is discarded; fonts, colours and text extents work as on any DC.
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* pWnd);
};
