// CTabCtrl: a row of tabs over a frame; TCN_SELCHANGING (which may refuse) and TCN_SELCHANGE
// tell the parent about the user's changes.
#pragma once

#include "CommCtrl.h"
#include "Wnd.h"

class CImageList;

class CTabCtrl : public CWnd {
public:
    using CWnd::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    CImageList* GetImageList() const;
    CImageList* SetImageList(CImageList* pImageList);  // returns the list set before
    int GetItemCount() const;
    BOOL GetItem(int nItem, TCITEM* pTabCtrlItem) const;
    BOOL SetItem(int nItem, TCITEM* pTabCtrlItem);
    int InsertItem(int nItem, TCITEM* pTabCtrlItem);
    int InsertItem(int nItem, LPCSTR lpszItem);
    int InsertItem(int nItem, LPCSTR lpszItem, int nImage);
    int InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam);
    BOOL DeleteItem(int nItem);
    BOOL DeleteAllItems();
    int GetCurSel() const;
    int SetCurSel(int nItem);  // no notifications; returns the previous selection
    int GetCurFocus() const;
    void SetCurFocus(int nItem);  // selects it, with the notifications of a user's change
    // No data members: like every control class, a CTabCtrl may be a cast of GetDlgItem's
    // object.
};
