// CClientDC: a measuring context for a client area or the screen.
#include "ClientDC.h"

#include "DCPrivate.h"

CClientDC::CClientDC(CWnd* pWnd) {
    Attach(CreateMeasuringDc(pWnd));
}
