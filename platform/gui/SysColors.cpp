// GetSysColor over the Qt palette, with the overrides tests set.
#include "SysColors.h"

#include <QApplication>
#include <QPalette>
#include <QToolTip>
#include <map>

#include "GdiPrivate.h"

namespace {

// Translates Win32 colour indices into roles of Qt's palettes. GetSysColor looks first in this one
// shared map of overrides, then in the tool-tip palette for the two tip colours, and last in the
// application palette. Palettes are read anew on each call, so a changed theme shows in the next
// answer, while an override stays until it is replaced or all are reset.
std::map<int, COLORREF>& Overrides() {
    static std::map<int, COLORREF> overrides;
    return overrides;
}

}  // namespace

COLORREF GetSysColor(int nIndex) {
    // Checked before the index is interpreted, so an override works even for an index the switch
    // below does not know.
    if (auto it = Overrides().find(nIndex); it != Overrides().end()) {
        return it->second;
    }
    if (nIndex == COLOR_INFOBK || nIndex == COLOR_INFOTEXT) {
        // What the desktop's tool tips are drawn with, which may differ from the windows'.
        const QPalette tips = QToolTip::palette();
        return ColorRefOf(
            tips.color(nIndex == COLOR_INFOBK ? QPalette::ToolTipBase : QPalette::ToolTipText));
    }
    const QPalette palette = QGuiApplication::palette();
    switch (nIndex) {
        case COLOR_SCROLLBAR:
        case COLOR_BTNFACE:
            return ColorRefOf(palette.color(QPalette::Button));
        case COLOR_BACKGROUND:
        case COLOR_MENU:
            return ColorRefOf(palette.color(QPalette::Window));
        case COLOR_ACTIVECAPTION:
        case COLOR_HIGHLIGHT:
            return ColorRefOf(palette.color(QPalette::Highlight));
        case COLOR_INACTIVECAPTION:
            // The same role as the active caption, taken from the palette's inactive group.
            return ColorRefOf(palette.color(QPalette::Inactive, QPalette::Highlight));
        case COLOR_WINDOW:
            return ColorRefOf(palette.color(QPalette::Base));
        case COLOR_WINDOWFRAME:
        case COLOR_3DDKSHADOW:
            return ColorRefOf(palette.color(QPalette::Shadow));
        case COLOR_MENUTEXT:
            return ColorRefOf(palette.color(QPalette::WindowText));
        // Text is the role Qt pairs with Base, which COLOR_WINDOW uses; menu text takes
        // WindowText, the partner of Window.
        case COLOR_WINDOWTEXT:
            return ColorRefOf(palette.color(QPalette::Text));
        case COLOR_CAPTIONTEXT:
        case COLOR_HIGHLIGHTTEXT:
            return ColorRefOf(palette.color(QPalette::HighlightedText));
        case COLOR_BTNSHADOW:
            return ColorRefOf(palette.color(QPalette::Dark));
        case COLOR_GRAYTEXT:
            return ColorRefOf(palette.color(QPalette::Disabled, QPalette::Text));
        case COLOR_BTNTEXT:
            return ColorRefOf(palette.color(QPalette::ButtonText));
        case COLOR_BTNHIGHLIGHT:
            return ColorRefOf(palette.color(QPalette::Light));
        case COLOR_3DLIGHT:
            return ColorRefOf(palette.color(QPalette::Midlight));
        case COLOR_HOTLIGHT:
            return ColorRefOf(palette.color(QPalette::Link));
        default:
            return 0;
    }
}

void OverrideSysColor(int nIndex, COLORREF color) {
    // A second override of the same index replaces the first.
    Overrides()[nIndex] = color;
}

void ResetSysColorOverrides() {
    Overrides().clear();
}
