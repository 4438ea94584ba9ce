// CWindowDC, and the measuring contexts it and CClientDC are made of.
#include "WindowDC.h"

#include "DCPrivate.h"
#include "Wnd.h"

HDC CreateMeasuringDc(CWnd* pWnd) {
    auto dc = std::make_unique<DeviceContext>(DeviceContext::Kind::Screen);
    if (pWnd != nullptr) {
        RECT client;
        pWnd->GetClientRect(&client);
        dc->clipBox =
            QRect(client.left, client.top, client.right - client.left, client.bottom - client.top);
    }
    return RegisterDc(std::move(dc));
}

CWindowDC::CWindowDC(CWnd* pWnd) {
    Attach(CreateMeasuringDc(pWnd));
}
