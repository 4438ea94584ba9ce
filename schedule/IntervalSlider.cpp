// CIntervalSlider: a plain trackbar under the page's own class.
#include "IntervalSlider.h"

void CIntervalSlider::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CSliderCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}
