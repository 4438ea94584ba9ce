// CSliderCtrl: a trackbar; it reports to its parent with WM_HSCROLL and NM_RELEASEDCAPTURE.
#pragma once

#include "CommCtrl.h"
#include "Wnd.h"

// Gives a trackbar window typed calls for its range, position and step sizes. It has no fields of
// its own: the state is in the control, so Create comes before the other calls.
class CSliderCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetRangeMin() const;
    int GetRangeMax() const;
    void GetRange(int& nMin, int& nMax) const;
    void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
    void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
    void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
    int GetPos() const;
    void SetPos(int nPos);
    int GetPageSize() const;
    int SetPageSize(int nSize);
    int GetLineSize() const;
    int SetLineSize(int nSize);
};
