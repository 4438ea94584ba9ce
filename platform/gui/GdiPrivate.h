// What the drawing handles stand for. Only the layer's own sources include this.
#pragma once

#include <QFont>
#include <QImage>
#include <memory>
#include <optional>

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "Pen.h"

struct DeviceContext;

// One drawing object. Its address, cast to the handle type, is the handle; a handle is
// accepted only while the object is live (IsLiveGdiObject).
struct GdiObjectData {
    explicit GdiObjectData(DWORD objectType) : type(objectType) {}
    virtual ~GdiObjectData() = default;
    GdiObjectData(const GdiObjectData&) = delete;
    GdiObjectData& operator=(const GdiObjectData&) = delete;

    const DWORD type;
    bool stock = false;
    CGdiObject* owner = nullptr;          // the object holding the handle, if any
    std::unique_ptr<CGdiObject> wrapper;  // FromHandle's object when nobody holds it
};

struct FontData final : GdiObjectData {
    FontData() : GdiObjectData(OBJ_FONT) {}
    LOGFONT logFont;
    // Dropped when the application ends (a QFont must not outlive the font database).
    std::optional<QFont> font;
};

struct BitmapData final : GdiObjectData {
    BitmapData() : GdiObjectData(OBJ_BITMAP) {}
    // Format_RGB32/ARGB32_Premultiplied for colour, Format_Mono for mono. A bitmap made for a
    // high-density DC holds more pixels than its logical size (the image's devicePixelRatio).
    QImage image;
    DeviceContext* selectedInto = nullptr;  // a bitmap is in at most one DC at a time
};

// What the drawing operations and GetObject see of a bitmap: its size in logical pixels.
inline QSize LogicalSize(const QImage& image) {
    return image.deviceIndependentSize().toSize();
}

struct BrushData final : GdiObjectData {
    BrushData() : GdiObjectData(OBJ_BRUSH) {}
    enum class Style { Solid, Null, Pattern } style = Style::Solid;
    COLORREF color = 0;
    QImage pattern;  // 8 x 8; Format_Mono takes the DC's colours
};

struct PenData final : GdiObjectData {
    PenData() : GdiObjectData(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// The object behind a handle, or null if it is not a live object of that kind.
GdiObjectData* LookUpGdiObject(HGDIOBJ handle);
FontData* LookUpFont(HGDIOBJ handle);
BitmapData* LookUpBitmap(HGDIOBJ handle);
BrushData* LookUpBrush(HGDIOBJ handle);
PenData* LookUpPen(HGDIOBJ handle);

// Enters a new object in the table and returns its handle.
HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObjectData> data);
// The font as Qt draws it (built from logFont on first use).
const QFont& QtFontOf(FontData& font);
QFont QFontFromLogFont(const LOGFONT& logFont);
// A font's character height in pixels, converting a point size at the screen's resolution.
int PixelSizeOf(const QFont& font);
// Stock objects by index; DEFAULT_GUI_FONT is refreshed from the system fonts.
HFONT StockFont(int index);
HBITMAP StockBitmap();  // the 1 x 1 monochrome bitmap a fresh memory DC holds
HBRUSH StockBrush(int index);
HPEN StockPen(int index);

// Colour conversions.
inline QColor QtColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF ColorRefOf(const QColor& c) {
    return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()),
               static_cast<BYTE>(c.blue()));
}

// Called by DeleteObject when a bitmap selected into a DC goes away.
void DetachBitmapFromDc(DeviceContext* dc, BitmapData* bitmap);
