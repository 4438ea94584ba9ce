// CClientDC: a DC for measuring text on the screen or a window's client area.
#pragma once

#include "DC.h"

class CWnd;

// The same as CWindowDC here: a measuring DC (see WindowDC.h) whose clip box is the client
// area of `pWnd`, or the screen for a null window.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
};
