// CComboBox: a drop-down list; CBN_SELCHANGE reports the user's choice only.
#pragma once

#include <string>

#include "CommCtrl.h"
#include "Wnd.h"

class CComboBox : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCount() const;
    int GetCurSel() const;                            // CB_ERR without a selection
    int SetCurSel(int nSelect);                       // -1 clears the selection
    int AddString(LPCSTR lpszString);                 // in order with CBS_SORT, else at the end
    int InsertString(int nIndex, LPCSTR lpszString);  // -1: at the end; never sorted
    int DeleteString(UINT nIndex);
    void ResetContent();
    int GetLBText(int nIndex, LPSTR lpszText) const;  // the buffer holds GetLBTextLen + 1
    void GetLBText(int nIndex, std::string& rString) const;
    int GetLBTextLen(int nIndex) const;
};
