// CFont and LOGFONT: a font described the Win32 way and made into a Qt font.
#pragma once

#include <cstdint>

#include "GdiObject.h"

class QFont;

inline constexpr int LF_FACESIZE = 32;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;

inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;

inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE NONANTIALIASED_QUALITY = 3;
inline constexpr BYTE ANTIALIASED_QUALITY = 4;
inline constexpr BYTE CLEARTYPE_QUALITY = 5;

inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FIXED_PITCH = 1;
inline constexpr BYTE VARIABLE_PITCH = 2;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_SWISS = 0x20;

// The 60-byte Win32 layout. Heights are pixels: negative is the character (em) height,
// positive the cell height (ascent plus descent), 0 the default size. The face name is
// UTF-8, NUL-terminated.
struct LOGFONT {
    std::int32_t lfHeight = 0;
    std::int32_t lfWidth = 0;        // average character width; 0 = the face's own (others ignored)
    std::int32_t lfEscapement = 0;   // rotation is not supported; kept for GetLogFont
    std::int32_t lfOrientation = 0;  // likewise
    std::int32_t lfWeight = 0;       // 0 = normal, else 1..1000
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONT) == 60);

class CFont : public CGdiObject {
public:
    // Makes the font. A face that is not installed gets the closest one the system has, as
    // in Win32. FALSE if this already holds a font or `lpLogFont` is null.
    BOOL CreateFontIndirect(const LOGFONT* lpLogFont);
    // The description the font was made from; FALSE for an empty object.
    BOOL GetLogFont(LOGFONT* pLogFont) const;

    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT hFont);

    // The layer's seam to Qt: the font to set on a widget or painter. An empty object gives
    // the application's default font.
    const QFont& GetQFont() const;
};

// The Qt font of a font handle (any handle that is not a font gives the default font).
const QFont& FontToQt(HFONT hFont);
// The LOGFONT that describes a Qt font: character height in pixels, weight, style, face.
LOGFONT LogFontFromQt(const QFont& font);
