// CStatic over the layer's static control.
#include "Static.h"

#include "ControlWidgets.h"
#include "DC.h"

// Reaches the icon through messages to the control, and answers the reflected colour request
// through the virtual CtlColor, which a derived class overrides to set text colours and supply a
// background brush.
BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(
        ControlKind::Static, lpszText, dwStyle, rect, pParentWnd, nID,
        [this](QWidget* w, const CREATESTRUCT& cs) { return CreateFromWidget(w, cs); });
}

HICON CStatic::SetIcon(HICON hIcon) {
    return reinterpret_cast<HICON>(
        const_cast<CStatic*>(this)->SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon)));
}

HICON CStatic::GetIcon() const {
    return reinterpret_cast<HICON>(const_cast<CStatic*>(this)->SendMessage(STM_GETICON));
}

HBRUSH CStatic::CtlColor(CDC*, UINT) {
    // Null declines, so the reflected message is reported as not handled.
    return nullptr;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_CTLCOLORSTATIC) {
        const HBRUSH brush =
            CtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), CTLCOLOR_STATIC);
        if (brush != nullptr) {
            if (pResult != nullptr) {
                *pResult = reinterpret_cast<LRESULT>(brush);
            }
            return TRUE;
        }
        // A declined colour request ends here with FALSE; the base class is not asked.
        return FALSE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
