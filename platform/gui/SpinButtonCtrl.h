// CSpinButtonCtrl: up-down arrows stepping a position within a range, often kept in a buddy.
#pragma once

#include "CommCtrl.h"
#include "Wnd.h"

class CSpinButtonCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // The up arrow moves towards nUpper (which may be below nLower).
    void SetRange(short nLower, short nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int SetPos(int nPos);  // returns the previous position
    int GetPos() const;    // with UDS_SETBUDDYINT, read from the buddy
    CWnd* SetBuddy(CWnd* pWndBuddy);
    CWnd* GetBuddy() const;
};
