// CComboBox over the layer's drop-down list.
#include "ComboBox.h"

#include "ControlWidgets.h"

namespace {

// Lets the const getters query the control, since SendMessage needs a non-const window.
LRESULT Send(const CComboBox* combo, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return const_cast<CComboBox*>(combo)->SendMessage(message, wParam, lParam);
}

}  // namespace

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    // The height of `rect` covers the closed box and the dropped list together; MakeComboWidget
    // splits it.
    return CreateControl(
        ControlKind::ComboBox, "", dwStyle, rect, pParentWnd, nID,
        [this](QWidget* w, const CREATESTRUCT& cs) { return CreateFromWidget(w, cs); });
}

int CComboBox::GetCount() const {
    return static_cast<int>(Send(this, CB_GETCOUNT));
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(Send(this, CB_GETCURSEL));
}

int CComboBox::SetCurSel(int nSelect) {
    // A negative index survives the trip through WPARAM, because ComboProc casts it back to a
    // signed int. Clearing with -1 returns CB_ERR, which is no failure then.
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect)));
}

int CComboBox::AddString(LPCSTR lpszString) {
    // ComboProc converts the text to a QString before the call returns, so the caller's buffer is
    // free again afterwards.
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::InsertString(int nIndex, LPCSTR lpszString) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                                        reinterpret_cast<LPARAM>(lpszString)));
}

int CComboBox::DeleteString(UINT nIndex) {
    // Gives the number of items left, or CB_ERR for an index out of range.
    return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex));
}

void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}

int CComboBox::GetLBText(int nIndex, LPSTR lpszText) const {
    return static_cast<int>(
        Send(this, CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
}

void CComboBox::GetLBText(int nIndex, std::string& rString) const {
    // The length counts UTF-8 bytes, not characters, and is negative for a bad index.
    const int length = GetLBTextLen(nIndex);
    if (length < 0) {
        rString.clear();
        return;
    }
    // One byte more than the text, because the copy writes a terminating zero: a 3-byte item needs
    // 4 bytes, then the string shrinks back to 3.
    rString.assign(static_cast<std::size_t>(length) + 1, '\0');
    GetLBText(nIndex, rString.data());
    rString.resize(static_cast<std::size_t>(length));
}

int CComboBox::GetLBTextLen(int nIndex) const {
    return static_cast<int>(Send(this, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
}
