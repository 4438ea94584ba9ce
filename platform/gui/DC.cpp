// CDC: a context's lifetime, the objects selected into it and its drawing state.
#include "DC.h"

#include <QGuiApplication>
#include <QScreen>
#include <unordered_map>
#include <utility>

#include "DCPrivate.h"
#include "GdiPrivate.h"

namespace {

using DcTable = std::unordered_map<const void*, std::unique_ptr<DeviceContext>>;

// Never destroyed, like the drawing objects' table.
DcTable& Contexts() {
    static auto* table = new DcTable;
    return *table;
}

// Clears the bitmap's back link only when it names this context. A stock bitmap is never marked in
// SelectInto, so it passes through here untouched.
void ReleaseBitmap(DeviceContext& dc) {
    if (BitmapData* bitmap = LookUpBitmap(dc.attrs.bitmap);
        bitmap != nullptr && bitmap->selectedInto == &dc) {
        bitmap->selectedInto = nullptr;
    }
}

void DestroyDc(HDC hDC) {
    auto it = Contexts().find(hDC);
    if (it == Contexts().end()) {
        return;
    }
    DeviceContext& dc = *it->second;
    ReleaseBitmap(dc);
    // The handles are cleared before the erase because erasing destroys the context together with
    // its wrapper. With a handle still set, the wrapper's destructor would call DeleteDC and look
    // up the table in the middle of the erase. An attached object outlives the context, so it must
    // not keep a dead handle.
    for (CDC* holder : {dc.attached, dc.wrapper.get()}) {
        if (holder != nullptr) {
            holder->m_hDC = nullptr;
            holder->m_hAttribDC = nullptr;
        }
    }
    Contexts().erase(it);
}

// One drawing attribute of a context; 0 for a handle that is no DC.
template <typename T>
T Attribute(HDC hDC, T DcAttributes::*attr) {
    const DeviceContext* dc = LookUpDc(hDC);
    return dc != nullptr ? dc->attrs.*attr : T{};
}

// Sets one drawing attribute and returns the one before; 0 for a handle that is no DC.
template <typename T>
T ExchangeAttribute(HDC hDC, T DcAttributes::*attr, T value) {
    DeviceContext* dc = LookUpDc(hDC);
    return dc != nullptr ? std::exchange(dc->attrs.*attr, value) : T{};
}

// Puts an object into the slot its type selects and returns the one that was there. Null means
// nothing changed: the handle is unknown, its type has no slot here, or the bitmap was refused.
HGDIOBJ SelectInto(DeviceContext& dc, HGDIOBJ hObject) {
    GdiObjectData* data = LookUpGdiObject(hObject);
    if (data == nullptr) {
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (data->type) {
        case OBJ_FONT:
            old = dc.attrs.font;
            dc.attrs.font = static_cast<HFONT>(hObject);
            break;
        case OBJ_BRUSH:
            old = dc.attrs.brush;
            dc.attrs.brush = static_cast<HBRUSH>(hObject);
            break;
        case OBJ_PEN:
            old = dc.attrs.pen;
            dc.attrs.pen = static_cast<HPEN>(hObject);
            break;
        case OBJ_BITMAP: {
            auto* bitmap = static_cast<BitmapData*>(data);
            // A bitmap can be drawn into through one memory context at a time. Selecting it again
            // into the context that already holds it is allowed.
            if (dc.kind != DeviceContext::Kind::Memory ||
                (bitmap->selectedInto != nullptr && bitmap->selectedInto != &dc)) {
                return nullptr;
            }
            old = dc.attrs.bitmap;
            // The old bitmap has to be released while attrs.bitmap still names it, since
            // ReleaseBitmap finds it through that field. When the same bitmap is selected again,
            // this clears its link and the next step sets it back.
            ReleaseBitmap(dc);
            // Stock bitmaps stay unmarked, so any number of memory contexts can hold the same one
            // at once.
            if (!bitmap->stock) {
                bitmap->selectedInto = &dc;
            }
            dc.attrs.bitmap = static_cast<HBITMAP>(hObject);
            break;
        }
        default:
            return nullptr;
    }
    return old;
}

}  // namespace

// Falls back to the system font when the selected handle no longer names a font, so callers get a
// usable reference.
FontData& FontOf(const DeviceContext& dc) {
    FontData* font = LookUpFont(dc.attrs.font);
    return font != nullptr ? *font : *LookUpFont(StockFont(SYSTEM_FONT));
}

BitmapData* SelectedBitmap(const DeviceContext& dc) {
    return dc.kind == DeviceContext::Kind::Memory ? LookUpBitmap(dc.attrs.bitmap) : nullptr;
}

bool Paintable(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ||
           image.format() == QImage::Format_ARGB32_Premultiplied;
}

// Opens a painter on the context's target: the selected bitmap for a memory context, the widget
// for a window context. A screen context, a bitmap in a format Paintable rejects or a missing
// widget starts no painter.
DcPainter::DcPainter(DeviceContext& dc) {
    if (dc.kind == DeviceContext::Kind::Memory) {
        BitmapData* bitmap = SelectedBitmap(dc);
        if (bitmap != nullptr && Paintable(bitmap->image)) {
            m_active = m_painter.begin(&bitmap->image);
        }
    } else if (dc.kind == DeviceContext::Kind::Window && dc.widget != nullptr) {
        m_active = m_painter.begin(dc.widget);
        if (m_active) {
            // The clip is set before the translation because paintRect is in device coordinates.
            // After the translation the painter would shift it by the viewport origin.
            m_painter.setClipRect(dc.paintRect);
        }
    }
    if (m_active) {
        m_painter.translate(dc.attrs.viewportOrg);
    }
}

// Starts with stock objects, so the font, brush and pen slots are filled before the first
// SelectObject, which can then return a previous object. Only a memory context gets a bitmap.
DeviceContext::DeviceContext(Kind k) : kind(k) {
    attrs.font = StockFont(SYSTEM_FONT);
    attrs.brush = StockBrush(WHITE_BRUSH);
    attrs.pen = StockPen(BLACK_PEN);
    if (kind == Kind::Memory) {
        attrs.bitmap = StockBitmap();
    }
}

// The handle is the context's own address, read before the pointer is moved into the table. The
// table holds pointers, so growing it does not move the contexts and handles stay valid.
HDC RegisterDc(std::unique_ptr<DeviceContext> dc) {
    void* handle = dc.get();
    Contexts().emplace(handle, std::move(dc));
    return static_cast<HDC>(handle);
}

std::size_t LiveDcCount() {
    return Contexts().size();
}

// Searches by the handle's value without dereferencing it, so a handle whose context is gone gives
// null as long as its address is not in the table.
DeviceContext* LookUpDc(HDC hDC) {
    auto it = hDC == nullptr ? Contexts().end() : Contexts().find(hDC);
    return it == Contexts().end() ? nullptr : it->second.get();
}

double DevicePixelRatioOf(HDC hDC) {
    const DeviceContext* dc = LookUpDc(hDC);
    if (dc == nullptr) {
        return 1.0;
    }
    if (const BitmapData* bitmap = SelectedBitmap(*dc)) {
        return bitmap->image.devicePixelRatio();
    }
    if (dc->kind == DeviceContext::Kind::Window && dc->widget != nullptr) {
        return dc->widget->devicePixelRatioF();
    }
    return 1.0;
}

// Puts the stock bitmap back in the context if it still holds this one, then clears the link in
// either case. A null context is accepted.
void DetachBitmapFromDc(DeviceContext* dc, BitmapData* bitmap) {
    if (dc != nullptr && LookUpBitmap(dc->attrs.bitmap) == bitmap) {
        dc->attrs.bitmap = StockBitmap();
    }
    bitmap->selectedInto = nullptr;
}

CDC::CDC() = default;

CDC::~CDC() {
    if (m_hDC != nullptr) {
        DeleteDC();
    }
}

// The attached object takes precedence. The wrapper is made once and kept by the context, so
// repeated calls return the same pointer, which is valid until the context is destroyed.
CDC* CDC::FromHandle(HDC hDC) {
    DeviceContext* dc = LookUpDc(hDC);
    if (dc == nullptr) {
        return nullptr;
    }
    if (dc->attached != nullptr) {
        return dc->attached;
    }
    if (dc->wrapper == nullptr) {
        dc->wrapper = std::make_unique<CDC>();
        dc->wrapper->m_hDC = hDC;
        dc->wrapper->m_hAttribDC = hDC;
    }
    return dc->wrapper.get();
}

BOOL CDC::Attach(HDC hDC) {
    DeviceContext* dc = LookUpDc(hDC);
    if (m_hDC != nullptr || dc == nullptr || (dc->attached != nullptr && dc->attached != this)) {
        return FALSE;
    }
    dc->attached = this;
    m_hDC = hDC;
    m_hAttribDC = hDC;
    return TRUE;
}

// Gives up the handle without destroying the context. The back link is cleared only if it names
// this object, so a wrapper being detached does not cut off the real owner.
HDC CDC::Detach() {
    HDC hDC = m_hDC;
    if (DeviceContext* dc = LookUpDc(hDC); dc != nullptr && dc->attached == this) {
        dc->attached = nullptr;
    }
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return hDC;
}

BOOL CDC::DeleteDC() {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr || dc->wrapper.get() == this) {
        return FALSE;  // FromHandle's object does not own the context
    }
    // Detach runs first and hands over the handle, because DestroyDc needs it after this object
    // has let go.
    DestroyDc(Detach());
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    // An object that already holds a context is refused before a new one is registered; otherwise
    // Attach would fail and leave the new context in the table with no owner. pDC is only checked,
    // and none of its attributes are copied.
    if (m_hDC != nullptr || (pDC != nullptr && pDC->m_hDC != nullptr && !LookUpDc(pDC->m_hDC))) {
        return FALSE;
    }
    return Attach(RegisterDc(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory)));
}

CFont* CDC::SelectObject(CFont* pFont) {
    // The type check keeps a handle of another kind from landing in another slot, and it makes the
    // cast of the returned object valid. The brush, pen and bitmap overloads work the same way.
    if (pFont == nullptr || LookUpFont(pFont->m_hObject) == nullptr) {
        return nullptr;
    }
    return CFont::FromHandle(static_cast<HFONT>(SelectObject(pFont->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* pBrush) {
    if (pBrush == nullptr || LookUpBrush(pBrush->m_hObject) == nullptr) {
        return nullptr;
    }
    return CBrush::FromHandle(static_cast<HBRUSH>(SelectObject(pBrush->m_hObject)));
}

CPen* CDC::SelectObject(CPen* pPen) {
    if (pPen == nullptr || LookUpPen(pPen->m_hObject) == nullptr) {
        return nullptr;
    }
    return CPen::FromHandle(static_cast<HPEN>(SelectObject(pPen->m_hObject)));
}

CBitmap* CDC::SelectObject(CBitmap* pBitmap) {
    if (pBitmap == nullptr || LookUpBitmap(pBitmap->m_hObject) == nullptr) {
        return nullptr;
    }
    return CBitmap::FromHandle(static_cast<HBITMAP>(SelectObject(pBitmap->m_hObject)));
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject) {
    return SelectGdiObject(m_hDC, hObject);
}

HGDIOBJ CDC::SelectGdiObject(HDC hDC, HGDIOBJ hObject) {
    DeviceContext* dc = LookUpDc(hDC);
    return dc != nullptr ? SelectInto(*dc, hObject) : nullptr;
}

CFont* CDC::GetCurrentFont() const {
    DeviceContext* dc = LookUpDc(m_hDC);
    return dc != nullptr ? CFont::FromHandle(dc->attrs.font) : nullptr;
}

CBitmap* CDC::GetCurrentBitmap() const {
    DeviceContext* dc = LookUpDc(m_hDC);
    return dc != nullptr ? CBitmap::FromHandle(dc->attrs.bitmap) : nullptr;
}

COLORREF CDC::SetTextColor(COLORREF crColor) {
    return ExchangeAttribute(m_hDC, &DcAttributes::textColor, crColor);
}

COLORREF CDC::GetTextColor() const {
    return Attribute(m_hDC, &DcAttributes::textColor);
}

COLORREF CDC::SetBkColor(COLORREF crColor) {
    return ExchangeAttribute(m_hDC, &DcAttributes::bkColor, crColor);
}

COLORREF CDC::GetBkColor() const {
    return Attribute(m_hDC, &DcAttributes::bkColor);
}

int CDC::SetBkMode(int nBkMode) {
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE) {
        return 0;
    }
    return ExchangeAttribute(m_hDC, &DcAttributes::bkMode, nBkMode);
}

int CDC::GetBkMode() const {
    return Attribute(m_hDC, &DcAttributes::bkMode);
}

UINT CDC::SetTextAlign(UINT nFlags) {
    return ExchangeAttribute(m_hDC, &DcAttributes::textAlign, nFlags);
}

UINT CDC::GetTextAlign() const {
    return Attribute(m_hDC, &DcAttributes::textAlign);
}

int CDC::SetMapMode(int nMapMode) {
    if (nMapMode != MM_TEXT) {
        return 0;
    }
    return ExchangeAttribute(m_hDC, &DcAttributes::mapMode, nMapMode);
}

int CDC::GetMapMode() const {
    return Attribute(m_hDC, &DcAttributes::mapMode);
}

CPoint CDC::SetViewportOrg(int x, int y) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return {};
    }
    const QPoint old = std::exchange(dc->attrs.viewportOrg, QPoint(x, y));
    return {old.x(), old.y()};
}

CPoint CDC::SetViewportOrg(POINT point) {
    return SetViewportOrg(point.x, point.y);
}

// With the origin at (10, 5), an offset of (3, -2) sets it to (13, 3) and returns (10, 5).
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight) {
    const CPoint old = GetViewportOrg();
    SetViewportOrg(old.x + nWidth, old.y + nHeight);
    return old;
}

CPoint CDC::GetViewportOrg() const {
    DeviceContext* dc = LookUpDc(m_hDC);
    return dc != nullptr ? CPoint(dc->attrs.viewportOrg.x(), dc->attrs.viewportOrg.y()) : CPoint();
}

int CDC::SaveDC() {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return 0;
    }
    // Copies handles, not the objects behind them, so an object deleted after the save is not
    // brought back by RestoreDC.
    dc->saved.push_back(dc->attrs);
    return static_cast<int>(dc->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return FALSE;
    }
    const int count = static_cast<int>(dc->saved.size());
    // Negative values count back from the newest state. With three saved, -1 gives 3 + 1 - 1 = 3
    // and -3 gives level 1, while 0 and -4 both fail the range check.
    const int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > count) {
        return FALSE;
    }
    DcAttributes state = dc->saved[static_cast<size_t>(level - 1)];
    // Drops the restored level and those above it. Restoring level 2 of 3 leaves one saved state.
    dc->saved.resize(static_cast<size_t>(level - 1));
    const HBITMAP bitmap = state.bitmap;
    // The current bitmap is carried through the assignment so that SelectInto can make the switch.
    // Overwriting it directly would leave the current bitmap marked as held here and the saved one
    // unmarked.
    state.bitmap = dc->attrs.bitmap;
    dc->attrs = state;
    // The bitmap saved may have been deleted or put into another DC since.
    if (bitmap != nullptr && bitmap != dc->attrs.bitmap && SelectInto(*dc, bitmap) == nullptr) {
        // SelectInto refused the saved bitmap, so the context lets go of its current one and falls
        // back to the stock bitmap. The other attributes stay restored and the call still returns
        // TRUE.
        ReleaseBitmap(*dc);
        dc->attrs.bitmap = StockBitmap();
    }
    return TRUE;
}

int CDC::GetClipBox(RECT* lpRect) const {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr || lpRect == nullptr) {
        return RGN_ERROR;
    }
    QRect box;
    switch (dc->kind) {
        case DeviceContext::Kind::Memory:
            if (BitmapData* bitmap = SelectedBitmap(*dc)) {
                box = QRect(QPoint(0, 0), LogicalSize(bitmap->image));
            }
            break;
        case DeviceContext::Kind::Window:
            box = dc->paintRect;
            break;
        case DeviceContext::Kind::Screen:
            // An explicit clip box wins over the screen's size. With neither, the box stays empty
            // and the result is NULLREGION.
            if (dc->clipBox) {
                box = *dc->clipBox;
            } else if (QGuiApplication::primaryScreen() != nullptr) {
                box = QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size());
            }
            break;
    }
    // Converts from device to logical coordinates. A 100 x 50 bitmap with the viewport origin at
    // (10, 5) gives left -10, top -5, right 90, bottom 45.
    box.translate(-dc->attrs.viewportOrg);
    lpRect->left = box.left();
    lpRect->top = box.top();
    // Right and bottom are computed from the size because a RECT excludes those edges, while
    // QRect::right() and bottom() name the last pixel inside.
    lpRect->right = box.left() + box.width();
    lpRect->bottom = box.top() + box.height();
    return box.isEmpty() ? NULLREGION : SIMPLEREGION;
}
