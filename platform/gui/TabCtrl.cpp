// CTabCtrl over the layer's tab control.
#include "TabCtrl.h"

#include "ControlWidgets.h"
#include "ImageList.h"

namespace {

// Turns the tab calls into TCM_ messages to the control's window and casts each reply back to the
// type the caller expects. The object holds no tab state, so an answer is what the window
// procedure knows at that moment. The InsertItem overloads that take text meet in the one with a
// mask, which packs a TCITEM for the overload that sends it. Const getters pass through Send,
// which casts const away to reach SendMessage.
LRESULT Send(const CTabCtrl* tab, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return const_cast<CTabCtrl*>(tab)->SendMessage(message, wParam, lParam);
}

}  // namespace

BOOL CTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(
        ControlKind::Tab, "", dwStyle, rect, pParentWnd, nID,
        [this](QWidget* w, const CREATESTRUCT& cs) { return CreateFromWidget(w, cs); });
}

CImageList* CTabCtrl::GetImageList() const {
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(Send(this, TCM_GETIMAGELIST)));
}

CImageList* CTabCtrl::SetImageList(CImageList* pImageList) {
    // A null pImageList travels as a null handle; the reply is the handle that was in use before.
    const HIMAGELIST list = pImageList != nullptr ? pImageList->GetSafeHandle() : nullptr;
    return CImageList::FromHandle(reinterpret_cast<HIMAGELIST>(
        SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list))));
}

int CTabCtrl::GetItemCount() const {
    return static_cast<int>(Send(this, TCM_GETITEMCOUNT));
}

// The item is input as well as output: its mask picks the fields to fill, and text also needs
// pszText and cchTextMax to describe the caller's buffer.
BOOL CTabCtrl::GetItem(int nItem, TCITEM* pTabCtrlItem) const {
    return static_cast<BOOL>(Send(this, TCM_GETITEMA, static_cast<WPARAM>(nItem),
                                  reinterpret_cast<LPARAM>(pTabCtrlItem)));
}

BOOL CTabCtrl::SetItem(int nItem, TCITEM* pTabCtrlItem) {
    return static_cast<BOOL>(SendMessage(TCM_SETITEMA, static_cast<WPARAM>(nItem),
                                         reinterpret_cast<LPARAM>(pTabCtrlItem)));
}

// Returns the index the tab really got, which is lower than nItem when nItem lies past the end, or
// -1 for a negative index or a null item.
int CTabCtrl::InsertItem(int nItem, TCITEM* pTabCtrlItem) {
    return static_cast<int>(SendMessage(TCM_INSERTITEMA, static_cast<WPARAM>(nItem),
                                        reinterpret_cast<LPARAM>(pTabCtrlItem)));
}

int CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
    return InsertItem(TCIF_TEXT, nItem, lpszItem, 0, 0);
}

int CTabCtrl::InsertItem(int nItem, LPCSTR lpszItem, int nImage) {
    return InsertItem(TCIF_TEXT | TCIF_IMAGE, nItem, lpszItem, nImage, 0);
}

// Arguments whose flag is not in nMask have no effect: the text-only overload passes image 0
// without TCIF_IMAGE, so the tab keeps image -1.
int CTabCtrl::InsertItem(UINT nMask, int nItem, LPCSTR lpszItem, int nImage, LPARAM lParam) {
    TCITEM item;
    item.mask = nMask;
    // TCITEM uses one pointer for reading and writing text; an insert only reads it.
    item.pszText = const_cast<LPSTR>(lpszItem);
    item.iImage = nImage;
    item.lParam = lParam;
    return InsertItem(nItem, &item);
}

BOOL CTabCtrl::DeleteItem(int nItem) {
    return static_cast<BOOL>(SendMessage(TCM_DELETEITEM, static_cast<WPARAM>(nItem)));
}

BOOL CTabCtrl::DeleteAllItems() {
    return static_cast<BOOL>(SendMessage(TCM_DELETEALLITEMS));
}

int CTabCtrl::GetCurSel() const {
    return static_cast<int>(Send(this, TCM_GETCURSEL));
}

// -1 means either that nItem is out of range or that no tab was selected before.
int CTabCtrl::SetCurSel(int nItem) {
    return static_cast<int>(SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(nItem)));
}

int CTabCtrl::GetCurFocus() const {
    return static_cast<int>(Send(this, TCM_GETCURFOCUS));
}

void CTabCtrl::SetCurFocus(int nItem) {
    SendMessage(TCM_SETCURFOCUS, static_cast<WPARAM>(nItem));
}
