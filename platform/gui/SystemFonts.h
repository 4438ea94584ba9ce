// The system's fonts as LOGFONTs (menu, status bar, default GUI font) and the installed
// font families, each from Qt's platform fonts behind a seam that tests can set.
#pragma once

#include <string>
#include <vector>

#include "Font.h"

// What SPI_GETNONCLIENTMETRICS gives of the fonts; the other metrics are not carried.
struct NONCLIENTMETRICS {
    UINT cbSize = sizeof(NONCLIENTMETRICS);
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
};

// The menu font is the platform theme's menu font, the status font its status-bar font (each
// the application font where the theme names none), at their pixel height.
NONCLIENTMETRICS GetNonClientMetrics();
// The font GetStockObject(DEFAULT_GUI_FONT) describes: the application's default font.
LOGFONT GetDefaultGuiLogFont();

inline constexpr DWORD RASTER_FONTTYPE = 1;
inline constexpr DWORD TRUETYPE_FONTTYPE = 4;

// Called once per family with a LOGFONT whose lfFaceName is the family; a return of 0 stops
// the enumeration. `lpntme` (text metrics in Win32) is always null here.
using FONTENUMPROC = int (*)(const LOGFONT* lpelfe, const void* lpntme, DWORD FontType,
                             LPARAM lParam);
// Enumerates the installed families (all of them for an empty lfFaceName, else the one named,
// compared without regard to case). Returns the last value the callback returned, or 1 if it
// was never called. `hdc` and `dwFlags` are not needed and may be null and 0.
int EnumFontFamiliesEx(HDC hdc, const LOGFONT* lpLogfont, FONTENUMPROC lpProc, LPARAM lParam,
                       DWORD dwFlags);

// Test seams. While overridden, the functions above answer from these values instead of Qt.
struct SystemFontSet {
    LOGFONT menuFont;
    LOGFONT statusFont;
    LOGFONT guiFont;
};
void OverrideSystemFonts(const SystemFontSet& fonts);
void ResetSystemFontsOverride();
void OverrideFontFamilies(std::vector<std::string> families);
void ResetFontFamiliesOverride();
