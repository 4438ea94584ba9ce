// CFont: LOGFONT to QFont and back.
#include "Font.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "GdiPrivate.h"

// Converts between LOGFONT and QFont, with heights in pixels both ways. CFont::CreateFontIndirect
// only copies the description into the handle table. The Qt font is built later, when GetQFont or
// FontToQt reaches QtFontOf, which calls QFontFromLogFont. LogFontFromQt goes the other way, and
// both conversions use PixelSizeOf to turn a point size into pixels.
int PixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0) {
        return font.pixelSize();
    }
    qreal dpi = 96.0;
    if (QGuiApplication::instance() != nullptr && QGuiApplication::primaryScreen() != nullptr) {
        dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    }
    // A point is 1/72 inch, so 9 pt at 96 dpi gives 9 * 96 / 72 = 12 pixels. The result is at
    // least 1.
    return std::max(1, static_cast<int>(std::lround(font.pointSizeF() * dpi / 72.0)));
}

QFont QFontFromLogFont(const LOGFONT& lf) {
    QFont font;
    const bool haveApp = QGuiApplication::instance() != nullptr;
    char face[LF_FACESIZE];
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    // The caller may have filled all 32 bytes, and fromUtf8 reads up to a NUL.
    face[LF_FACESIZE - 1] = '\0';
    if (face[0] != '\0') {
        font.setFamily(QString::fromUtf8(face));
    }
    switch (lf.lfPitchAndFamily & 0xF0) {
        case 0x10:  // FF_ROMAN
            font.setStyleHint(QFont::Serif);
            break;
        case FF_SWISS:
            font.setStyleHint(QFont::SansSerif);
            break;
        case 0x30:  // FF_MODERN
            font.setStyleHint(QFont::Monospace);
            break;
        default:
            break;
    }
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) {
        font.setFixedPitch(true);
    }
    if (lf.lfHeight < 0) {
        font.setPixelSize(-lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        // A cell height: the character height that gives that ascent plus descent.
        font.setPixelSize(lf.lfHeight);
        // QFontMetrics needs the application's font database; without it the cell height itself
        // stays as the pixel size.
        if (haveApp) {
            const int cell = QFontMetrics(font).height();
            if (cell > 0 && cell != lf.lfHeight) {
                // Assumes the cell grows in proportion to the pixel size: a wanted height of 20
                // that measures 25 gives 20 * 20 / 25 = 16. The leading 1.0 makes the product
                // floating point, so it cannot overflow an int.
                font.setPixelSize(std::max(
                    1, static_cast<int>(std::lround(1.0 * lf.lfHeight * lf.lfHeight / cell))));
            }
        }
    } else {
        // Height 0 keeps the default font's size, restated in pixels.
        font.setPixelSize(PixelSizeOf(font));
    }
    const int weight = lf.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(lf.lfWeight, 1, 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    if (lf.lfQuality == NONANTIALIASED_QUALITY) {
        font.setStyleStrategy(QFont::NoAntialias);
    } else if (lf.lfQuality == ANTIALIASED_QUALITY || lf.lfQuality == CLEARTYPE_QUALITY) {
        font.setStyleStrategy(QFont::PreferAntialias);
    }
    return font;
}

LOGFONT LogFontFromQt(const QFont& font) {
    LOGFONT lf;
    // Negative marks a character height, so QFontFromLogFont takes it as it is, without measuring
    // a cell.
    lf.lfHeight = -PixelSizeOf(font);
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality =
        (font.styleStrategy() & QFont::NoAntialias) ? NONANTIALIASED_QUALITY : DEFAULT_QUALITY;
    // The face actually used, not a generic alias such as "Sans Serif".
    const QString family =
        QGuiApplication::instance() != nullptr ? QFontInfo(font).family() : font.family();
    lf.lfPitchAndFamily = font.fixedPitch() ? FIXED_PITCH : DEFAULT_PITCH;
    const QByteArray face = family.toUtf8();
    // Cut on a character boundary so the name stays valid UTF-8.
    int length = std::min<int>(face.size(), LF_FACESIZE - 1);
    // face[length] is the first byte cut off. If it continues a character, that character began
    // earlier and goes too: with a three-byte character at bytes 30 to 32, length drops from 31 to
    // 30. A name that fits skips the loop.
    while (length > 0 && length < face.size() && (face[length] & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(lf.lfFaceName, face.constData(), static_cast<size_t>(length));
    lf.lfFaceName[length] = '\0';
    return lf;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont) {
    // Refused before anything is registered, so a failed call leaves no ownerless entry in the
    // table.
    if (m_hObject != nullptr || lpLogFont == nullptr) {
        return FALSE;
    }
    auto data = std::make_unique<FontData>();
    data->logFont = *lpLogFont;
    data->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    return Attach(RegisterGdiObject(std::move(data)));
}

BOOL CFont::GetLogFont(LOGFONT* pLogFont) const {
    return pLogFont != nullptr && ::GetObject(m_hObject, sizeof(LOGFONT), pLogFont) != 0;
}

const QFont& CFont::GetQFont() const {
    return FontToQt(static_cast<HFONT>(m_hObject));
}

const QFont& FontToQt(HFONT hFont) {
    FontData* font = LookUpFont(hFont);
    // The stock font cannot be deleted, so this second lookup succeeds.
    if (font == nullptr) {
        font = LookUpFont(StockFont(DEFAULT_GUI_FONT));
    }
    return QtFontOf(*font);
}
