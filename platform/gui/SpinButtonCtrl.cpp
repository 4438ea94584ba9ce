// CSpinButtonCtrl over the layer's up-down control.
#include "SpinButtonCtrl.h"

#include "ControlWidgets.h"

// Keeps no range or position of its own: most calls become up-down messages that SpinProc answers
// from the widget, which Create ties to this object through the callback.
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(
        ControlKind::Spin, "", dwStyle, rect, pParentWnd, nID,
        [this](QWidget* w, const CREATESTRUCT& cs) { return CreateFromWidget(w, cs); });
}

void CSpinButtonCtrl::SetRange(short nLower, short nUpper) {
    // The upper end goes in the low word and the lower end in the high word, the order SpinProc
    // unpacks.
    SendMessage(UDM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(nUpper), static_cast<WORD>(nLower)));
}

void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) {
    SendMessage(UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}

void CSpinButtonCtrl::GetRange(int& nLower, int& nUpper) const {
    // SpinProc writes the two ends straight through these addresses, so the call must be a
    // synchronous send.
    const_cast<CSpinButtonCtrl*>(this)->SendMessage(
        UDM_GETRANGE32, reinterpret_cast<WPARAM>(&nLower), reinterpret_cast<LPARAM>(&nUpper));
}

int CSpinButtonCtrl::SetPos(int nPos) {
    return static_cast<int>(SendMessage(UDM_SETPOS32, 0, nPos));
}

int CSpinButtonCtrl::GetPos() const {
    return static_cast<int>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETPOS32));
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy) {
    // A null pWndBuddy passes on a null handle.
    const HWND buddy = pWndBuddy != nullptr ? pWndBuddy->GetSafeHwnd() : nullptr;
    return FromHandle(SetSpinBuddy(GetSafeHwnd(), buddy));
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    return FromHandle(
        reinterpret_cast<HWND>(const_cast<CSpinButtonCtrl*>(this)->SendMessage(UDM_GETBUDDY)));
}
