// The table of drawing objects behind the handles, stock objects, and CGdiObject.
#include "GdiObject.h"

#include <QCoreApplication>
#include <cstring>
#include <unordered_map>

#include "GdiPrivate.h"
#include "SystemFonts.h"

namespace {

using ObjectTable = std::unordered_map<const void*, std::unique_ptr<GdiObjectData>>;

// Never destroyed: objects in static storage (the shared font set) may be deleted after any
// static table would be.
ObjectTable& Objects() {
    static auto* table = new ObjectTable;
    return *table;
}

// Keeps DropQtFonts registered once per application; the routine clears the flag, so a later
// application registers it again.
bool g_fontCleanupRegistered = false;

// A QFont holds engines of the font database, which goes with the application; fonts kept in
// static objects (the shared font set) would otherwise free them after it at exit.
void DropQtFonts() {
    for (auto& [handle, data] : Objects()) {
        if (data->type == OBJ_FONT) {
            // Only the Qt font goes. The entry and its logFont stay, so the handle remains valid
            // and QtFontOf can build the font again.
            static_cast<FontData*>(data.get())->font.reset();
        }
    }
    g_fontCleanupRegistered = false;
}

// Both back pointers are cleared before the erase. The owner must not keep a dead handle, and the
// wrapper is destroyed along with the data: its destructor calls CGdiObject::DeleteObject, which
// returns at once on a null handle instead of going back into the table during the erase.
void DestroyObject(ObjectTable::iterator it) {
    GdiObjectData* data = it->second.get();
    if (data->owner != nullptr) {
        data->owner->m_hObject = nullptr;
    }
    if (data->wrapper != nullptr) {
        data->wrapper->m_hObject = nullptr;
    }
    if (data->type == OBJ_BITMAP) {
        auto* bitmap = static_cast<BitmapData*>(data);
        if (bitmap->selectedInto != nullptr) {
            // Done while the bitmap still exists, since the DC's side is handed a pointer to it.
            DetachBitmapFromDc(bitmap->selectedInto, bitmap);
        }
    }
    Objects().erase(it);
}

template <typename Data>
Data* LookUpTyped(HGDIOBJ handle, DWORD type) {
    GdiObjectData* data = LookUpGdiObject(handle);
    // The type tag is checked before the cast, so a pen's handle passed to LookUpFont gives null.
    return data != nullptr && data->type == type ? static_cast<Data*>(data) : nullptr;
}

template <typename Data>
HGDIOBJ MakeStock(std::unique_ptr<Data> data) {
    data->stock = true;
    return RegisterGdiObject(std::move(data));
}

}  // namespace

GdiObjectData* LookUpGdiObject(HGDIOBJ handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    // The handle is only compared as a key, not dereferenced, so a stale one is a failed search
    // rather than a read of freed memory.
    auto it = Objects().find(handle);
    return it == Objects().end() ? nullptr : it->second.get();
}

FontData* LookUpFont(HGDIOBJ handle) {
    return LookUpTyped<FontData>(handle, OBJ_FONT);
}
BitmapData* LookUpBitmap(HGDIOBJ handle) {
    return LookUpTyped<BitmapData>(handle, OBJ_BITMAP);
}
BrushData* LookUpBrush(HGDIOBJ handle) {
    return LookUpTyped<BrushData>(handle, OBJ_BRUSH);
}
PenData* LookUpPen(HGDIOBJ handle) {
    return LookUpTyped<PenData>(handle, OBJ_PEN);
}

HGDIOBJ RegisterGdiObject(std::unique_ptr<GdiObjectData> data) {
    // Read before the move, which leaves `data` null. The table holds pointers, so the address
    // stays the same when the table grows.
    void* handle = data.get();
    Objects().emplace(handle, std::move(data));
    return handle;
}

HFONT StockFont(int index) {
    (void)index;  // SYSTEM_FONT and DEFAULT_GUI_FONT are the same font here
    static HGDIOBJ handle = MakeStock(std::make_unique<FontData>());
    FontData* font = LookUpFont(handle);
    LOGFONT now = GetDefaultGuiLogFont();
    // LOGFONT's fields fill its 60 bytes without padding, so comparing bytes compares fields. On a
    // change the handle stays the same and only the cached QFont is dropped; a reference from
    // QtFontOf should therefore not be kept across a call to this function.
    if (std::memcmp(&now, &font->logFont, sizeof now) != 0) {
        font->logFont = now;
        font->font.reset();
    }
    return static_cast<HFONT>(handle);
}

HBITMAP StockBitmap() {
    static HGDIOBJ handle = [] {
        auto data = std::make_unique<BitmapData>();
        data->image = QImage(1, 1, QImage::Format_Mono);
        data->image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        // Index 1 is white in the colour table above, so the single pixel starts white.
        data->image.fill(1);
        return MakeStock(std::move(data));
    }();
    return static_cast<HBITMAP>(handle);
}

HBRUSH StockBrush(int index) {
    auto make = [](BrushData::Style style, COLORREF color) {
        auto data = std::make_unique<BrushData>();
        data->style = style;
        data->color = color;
        return MakeStock(std::move(data));
    };
    // All three brushes are made on the first call, whichever index is asked for, so
    // LiveGdiObjectCount rises by three at once.
    static HGDIOBJ white = make(BrushData::Style::Solid, RGB(255, 255, 255));
    static HGDIOBJ black = make(BrushData::Style::Solid, RGB(0, 0, 0));
    static HGDIOBJ null = make(BrushData::Style::Null, 0);
    switch (index) {
        case WHITE_BRUSH:
            return static_cast<HBRUSH>(white);
        case BLACK_BRUSH:
            return static_cast<HBRUSH>(black);
        case NULL_BRUSH:
            return static_cast<HBRUSH>(null);
        default:
            return nullptr;
    }
}

HPEN StockPen(int index) {
    auto make = [](int style, COLORREF color) {
        auto data = std::make_unique<PenData>();
        data->style = style;
        data->color = color;
        return MakeStock(std::move(data));
    };
    // Made together on the first call, as the brushes are; the width stays at PenData's default of
    // 1.
    static HGDIOBJ white = make(PS_SOLID, RGB(255, 255, 255));
    static HGDIOBJ black = make(PS_SOLID, RGB(0, 0, 0));
    static HGDIOBJ null = make(PS_NULL, 0);
    switch (index) {
        case WHITE_PEN:
            return static_cast<HPEN>(white);
        case BLACK_PEN:
            return static_cast<HPEN>(black);
        case NULL_PEN:
            return static_cast<HPEN>(null);
        default:
            return nullptr;
    }
}

const QFont& QtFontOf(FontData& font) {
    if (!font.font) {
        // One registration covers all fonts, because DropQtFonts walks the whole table. With no
        // application yet, the font is still built and registration waits for a later build.
        if (!g_fontCleanupRegistered && QCoreApplication::instance() != nullptr) {
            qAddPostRoutine(DropQtFonts);
            g_fontCleanupRegistered = true;
        }
        font.font = QFontFromLogFont(font.logFont);
    }
    return *font.font;
}

HGDIOBJ GetStockObject(int fnObject) {
    switch (fnObject) {
        case WHITE_BRUSH:
        case BLACK_BRUSH:
        // HOLLOW_BRUSH has the same value, so it arrives here too and needs no label of its own.
        case NULL_BRUSH:
            return StockBrush(fnObject);
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
            return StockPen(fnObject);
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT:
            return StockFont(fnObject);
        default:
            return nullptr;
    }
}

BOOL DeleteObject(HGDIOBJ hObject) {
    auto it = hObject == nullptr ? Objects().end() : Objects().find(hObject);
    // Stock handles are shared by all callers, so they are refused here, the one place where
    // handles are deleted.
    if (it == Objects().end() || it->second->stock) {
        return FALSE;
    }
    DestroyObject(it);
    return TRUE;
}

int GetObject(HGDIOBJ hObject, int cbBuffer, void* lpvObject) {
    if (FontData* font = LookUpFont(hObject)) {
        if (font->stock) {
            // The caller may have held the handle since before the system font changed. StockFont
            // updates this same FontData in place, so `font` stays valid.
            StockFont(DEFAULT_GUI_FONT);  // refresh
        }
        if (lpvObject == nullptr || cbBuffer < static_cast<int>(sizeof(LOGFONT))) {
            return 0;
        }
        std::memcpy(lpvObject, &font->logFont, sizeof(LOGFONT));
        return sizeof(LOGFONT);
    }
    if (BitmapData* bitmap = LookUpBitmap(hObject)) {
        if (lpvObject == nullptr || cbBuffer < static_cast<int>(sizeof(BITMAP))) {
            return 0;
        }
        BITMAP bm;
        // A 200 x 100 image with a device pixel ratio of 2 is reported as 100 x 50.
        const QSize size = LogicalSize(bitmap->image);
        bm.bmWidth = size.width();
        bm.bmHeight = size.height();
        // Anything but mono is reported as 32 bits. A row 17 pixels wide then takes (17 + 15) / 16
        // * 2 = 4 bytes in mono, and 68 bytes in colour.
        bm.bmBitsPixel = bitmap->image.depth() == 1 ? 1 : 32;
        // Win32 rows are padded to 16 bits.
        bm.bmWidthBytes = ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
        std::memcpy(lpvObject, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    return 0;
}

DWORD GetObjectType(HGDIOBJ hObject) {
    GdiObjectData* data = LookUpGdiObject(hObject);
    return data == nullptr ? 0 : data->type;
}

std::size_t LiveGdiObjectCount(DWORD type) {
    if (type == 0) {
        return Objects().size();
    }
    std::size_t count = 0;
    for (const auto& item : Objects()) {
        count += item.second->type == type ? 1 : 0;
    }
    return count;
}

CGdiObject::~CGdiObject() {
    DeleteObject();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
    GdiObjectData* data = LookUpGdiObject(hObject);
    // An object has at most one owner; with two, both would delete it. A wrapper made earlier by
    // FromHandle does not count as an owner and stays in place beside the new one.
    if (m_hObject != nullptr || data == nullptr ||
        (data->owner != nullptr && data->owner != this)) {
        return FALSE;
    }
    data->owner = this;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
    HGDIOBJ handle = m_hObject;
    // The owner entry is cleared only if it names this object, so a wrapper cannot erase the real
    // owner's claim. The caller becomes responsible for the returned handle.
    if (GdiObjectData* data = LookUpGdiObject(handle); data != nullptr && data->owner == this) {
        data->owner = nullptr;
    }
    m_hObject = nullptr;
    return handle;
}

BOOL CGdiObject::DeleteObject() {
    if (m_hObject == nullptr) {
        return FALSE;
    }
    GdiObjectData* data = LookUpGdiObject(m_hObject);
    if (data != nullptr && data->wrapper.get() == this) {
        return FALSE;  // FromHandle's object does not own the handle
    }
    // Detach runs first, so this object ends up empty even when the global function refuses, as it
    // does for a stock handle.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, void* lpObject) const {
    return ::GetObject(m_hObject, nCount, lpObject);
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject) {
    GdiObjectData* data = LookUpGdiObject(hObject);
    if (data == nullptr) {
        return nullptr;
    }
    // The owner comes before the wrapper, so once a handle is attached, callers get the object
    // that really holds it.
    if (data->owner != nullptr) {
        return data->owner;
    }
    // Made once and kept with the data, so repeated calls return the same pointer until the handle
    // is deleted.
    if (data->wrapper == nullptr) {
        switch (data->type) {
            case OBJ_FONT:
                data->wrapper = std::make_unique<CFont>();
                break;
            case OBJ_BITMAP:
                data->wrapper = std::make_unique<CBitmap>();
                break;
            case OBJ_BRUSH:
                data->wrapper = std::make_unique<CBrush>();
                break;
            default:
                data->wrapper = std::make_unique<CPen>();
                break;
        }
        // Set directly, not through Attach, which would record the wrapper as owner and make a
        // later Attach by another object fail.
        data->wrapper->m_hObject = hObject;
    }
    return data->wrapper.get();
}

CFont* CFont::FromHandle(HFONT hFont) {
    // The kind is checked first, so a bitmap's handle gives null and no wrapper is made for it.
    // The cast also gives null when the owner is of another class, as Attach does not compare
    // classes. The three functions below work the same way.
    return dynamic_cast<CFont*>(CGdiObject::FromHandle(LookUpFont(hFont) ? hFont : nullptr));
}

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap) {
    return dynamic_cast<CBitmap*>(
        CGdiObject::FromHandle(LookUpBitmap(hBitmap) ? hBitmap : nullptr));
}

CBrush* CBrush::FromHandle(HBRUSH hBrush) {
    return dynamic_cast<CBrush*>(CGdiObject::FromHandle(LookUpBrush(hBrush) ? hBrush : nullptr));
}

CPen* CPen::FromHandle(HPEN hPen) {
    return dynamic_cast<CPen*>(CGdiObject::FromHandle(LookUpPen(hPen) ? hPen : nullptr));
}
