// CIntervalSlider: the interval page's slider; keys go on to the trackbar's own handling.
#pragma once

#include "SliderCtrl.h"

class CIntervalSlider : public CSliderCtrl {
protected:
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
};
