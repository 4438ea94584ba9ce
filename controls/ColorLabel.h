// CColorLabel: a static that paints a text of its owner's in a chosen colour and the bold font.
#pragma once

#include <string>

#include "Static.h"

// The owner writes m_crText and m_strText, then invalidates (with erase) and updates the
// control. The control's own window text is never drawn.
class CColorLabel : public CStatic {
public:
    COLORREF m_crText = 0;
    std::string m_strText;
    bool m_bPathEllipsis = false;  // shorten with "..." instead of wrapping at words

protected:
    void OnPaint() override;
};
