// CSliderCtrl over the layer's trackbar control.
#include "SliderCtrl.h"

#include "ControlWidgets.h"

namespace {

// Turns each slider call into a TBM_ message to the control's window, where the range, position
// and step sizes are kept; nothing is cached on this side. Create has to come first, since it
// makes the window that answers. The getters are const but SendMessage is not, so they go through
// this helper, which casts the const away.
LRESULT Send(const CSliderCtrl* slider, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return const_cast<CSliderCtrl*>(slider)->SendMessage(message, wParam, lParam);
}

}  // namespace

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CreateControl(
        ControlKind::Slider, "", dwStyle, rect, pParentWnd, nID,
        [this](QWidget* w, const CREATESTRUCT& cs) { return CreateFromWidget(w, cs); });
}

int CSliderCtrl::GetRangeMin() const {
    return static_cast<int>(Send(this, TBM_GETRANGEMIN));
}

int CSliderCtrl::GetRangeMax() const {
    return static_cast<int>(Send(this, TBM_GETRANGEMAX));
}

void CSliderCtrl::GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}

void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw) {
    // The minimum goes first without a redraw and the maximum carries bRedraw. Going from 0..100
    // to 200..300 passes through 200..200, because Qt raises a maximum that the new minimum
    // overtakes.
    SetRangeMin(nMin, FALSE);
    SetRangeMax(nMax, bRedraw);
}

void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) {
    SendMessage(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
}

void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) {
    SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}

int CSliderCtrl::GetPos() const {
    return static_cast<int>(Send(this, TBM_GETPOS));
}

void CSliderCtrl::SetPos(int nPos) {
    SendMessage(TBM_SETPOS, TRUE, nPos);
}

int CSliderCtrl::GetPageSize() const {
    return static_cast<int>(Send(this, TBM_GETPAGESIZE));
}

int CSliderCtrl::SetPageSize(int nSize) {
    // The control answers with the page size it had before.
    return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize));
}

int CSliderCtrl::GetLineSize() const {
    return static_cast<int>(Send(this, TBM_GETLINESIZE));
}

int CSliderCtrl::SetLineSize(int nSize) {
    return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize));
}
