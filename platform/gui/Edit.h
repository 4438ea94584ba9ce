// CEdit: a one-line edit box (EN_UPDATE and EN_CHANGE for every change of its text).
#pragma once

#include "CommCtrl.h"
#include "Wnd.h"

class CEdit : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Selects characters nStartChar up to nEndChar; -1 as the end selects to the end of the
    // text, -1 as the start removes the selection.
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void LimitText(int nChars = 0);
};
