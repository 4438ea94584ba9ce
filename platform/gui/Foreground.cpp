// Bringing a window to the front by handle, through the window object's own operations.
#include "Foreground.h"

#include "Wnd.h"

BOOL SetForegroundWindow(HWND hWnd) {
    CWnd* wnd = CWnd::FromHandle(hWnd);
    return wnd != nullptr ? wnd->SetForegroundWindow() : FALSE;
}

HWND SetActiveWindow(HWND hWnd) {
    CWnd* wnd = CWnd::FromHandle(hWnd);
    if (wnd == nullptr) {
        return nullptr;
    }
    CWnd* previous = wnd->SetActiveWindow();
    return previous != nullptr ? previous->GetSafeHwnd() : nullptr;
}
