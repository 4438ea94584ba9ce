// CEdit over the layer's edit control.
#include "Edit.h"

#include "ControlWidgets.h"

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(
        ControlKind::Edit, "", dwStyle, rect, pParentWnd, nID,
        [this](QWidget* w, const CREATESTRUCT& cs) { return CreateFromWidget(w, cs); });
}

void CEdit::SetSel(int nStartChar, int nEndChar, BOOL) {
    // The no-scroll argument is ignored. A start of -1 survives the unsigned WPARAM because
    // EditProc casts it back to signed.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0;
    DWORD end = 0;
    // SendMessage is not const, hence the cast; EM_GETSEL only reads the control and writes to the
    // two locals.
    const_cast<CEdit*>(this)->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                          reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}

void CEdit::LimitText(int nChars) {
    // The default of 0 makes EditProc set a limit of 32767 characters.
    SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars));
}
