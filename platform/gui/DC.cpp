// CDC: the drawing state of a context and the GDI operations, each done with a QPainter.
#include "DC.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>
#include <utility>

#include "DCPrivate.h"
#include "GdiPrivate.h"
#include "Icon.h"
#include "SysColors.h"

namespace {

using DcTable = std::unordered_map<const void*, std::unique_ptr<DeviceContext>>;

// Never destroyed, like the drawing objects' table.
DcTable& Contexts() {
    static auto* table = new DcTable;
    return *table;
}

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
    for (CDC* holder : {dc.attached, dc.wrapper.get()}) {
        if (holder != nullptr) {
            holder->m_hDC = nullptr;
            holder->m_hAttribDC = nullptr;
        }
    }
    Contexts().erase(it);
}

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

// A painter on the context's target for one operation, in logical coordinates. Inactive when
// the context draws nowhere (a screen DC, a memory DC holding only its monochrome bitmap).
class DcPainter {
public:
    explicit DcPainter(DeviceContext& dc) {
        if (dc.kind == DeviceContext::Kind::Memory) {
            BitmapData* bitmap = SelectedBitmap(dc);
            if (bitmap != nullptr && Paintable(bitmap->image)) {
                m_active = m_painter.begin(&bitmap->image);
            }
        } else if (dc.kind == DeviceContext::Kind::Window && dc.widget != nullptr) {
            m_active = m_painter.begin(dc.widget);
            if (m_active) {
                m_painter.setClipRect(dc.paintRect);
            }
        }
        if (m_active) {
            m_painter.translate(dc.attrs.viewportOrg);
        }
    }
    DcPainter(const DcPainter&) = delete;
    DcPainter& operator=(const DcPainter&) = delete;

    explicit operator bool() const { return m_active; }
    QPainter* operator->() { return &m_painter; }
    QPainter& get() { return m_painter; }

private:
    QPainter m_painter;
    bool m_active = false;
};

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

QRect Normalized(int left, int top, int right, int bottom) {
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QSize(std::abs(right - left), std::abs(bottom - top)));
}

QString Decode(const char* text, int count) {
    if (text == nullptr) {
        return {};
    }
    return QString::fromUtf8(text, count < 0 ? static_cast<qsizetype>(std::strlen(text)) : count);
}

// One line of DrawText: what is shown, and which of its characters are underlined.
struct TextLine {
    QString text;
    std::vector<int> underlined;
};

// Appends the lines of one paragraph [begin, end) broken after the last whole word that fits
// `width`; a word wider than that gets a line of its own. Spaces at a break are dropped.
void WrapParagraph(const QString& text, int begin, int end, int width, const QFontMetrics& fm,
                   std::vector<std::pair<int, int>>& spans) {
    int pos = begin;
    do {
        int lineEnd = -1;
        int i = pos;
        while (i < end) {
            int j = i;
            while (j < end && text[j] == u' ') {
                ++j;
            }
            if (j == end) {
                break;  // only spaces are left: they hang off the line
            }
            while (j < end && text[j] != u' ') {
                ++j;
            }
            const bool fits = fm.horizontalAdvance(text.mid(pos, j - pos)) <= width;
            if (!fits && lineEnd != -1) {
                break;
            }
            lineEnd = j;
            if (!fits) {
                break;
            }
            i = j;
        }
        if (lineEnd == -1) {
            lineEnd = end;
        }
        spans.emplace_back(pos, lineEnd - pos);
        pos = lineEnd;
        while (pos < end && text[pos] == u' ') {
            ++pos;
        }
    } while (pos < end);
}

// "..." in place of what does not fit: the text after the last path separator is kept, or
// without one, both ends.
QString PathEllipsis(const QString& text, int width, const QFontMetrics& fm) {
    const QString dots = QStringLiteral("...");
    const qsizetype sep = std::max(text.lastIndexOf(u'\\'), text.lastIndexOf(u'/'));
    if (sep >= 0) {
        const QString head = text.left(sep);
        const QString tail = text.mid(sep);
        for (qsizetype n = head.size() - 1; n >= 0; --n) {
            const QString candidate = head.left(n) + dots + tail;
            if (fm.horizontalAdvance(candidate) <= width) {
                return candidate;
            }
        }
        return dots + tail;
    }
    for (qsizetype keep = text.size() - 1; keep > 0; --keep) {
        const qsizetype left = (keep + 1) / 2;
        const QString candidate = text.left(left) + dots + text.right(keep - left);
        if (fm.horizontalAdvance(candidate) <= width) {
            return candidate;
        }
    }
    return dots;
}

std::vector<TextLine> LayoutText(const QString& source, UINT format, int width,
                                 const QFontMetrics& fm) {
    const bool prefix = (format & DT_NOPREFIX) == 0;
    const bool single = (format & DT_SINGLELINE) != 0;

    // Mnemonic markers out, tabs (never expanded) and, on a single line, breaks as spaces.
    QString text;
    std::vector<int> marks;
    for (qsizetype i = 0; i < source.size(); ++i) {
        QChar c = source[i];
        if (prefix && c == u'&') {
            if (i + 1 < source.size() && source[i + 1] == u'&') {
                text += u'&';
                ++i;
            } else if (i + 1 < source.size()) {
                marks.push_back(static_cast<int>(text.size()));
            }
            continue;
        }
        if (c == u'\t' || (single && (c == u'\r' || c == u'\n'))) {
            c = u' ';
        }
        text += c;
    }

    std::vector<std::pair<int, int>> spans;
    auto addParagraph = [&](int begin, int end) {
        if ((format & DT_WORDBREAK) != 0 && !single) {
            WrapParagraph(text, begin, end, width, fm, spans);
        } else {
            spans.emplace_back(begin, end - begin);
        }
    };
    int start = 0;
    const int size = static_cast<int>(text.size());
    if (!single) {
        for (int i = 0; i < size; ++i) {
            if (text[i] == u'\r' || text[i] == u'\n') {
                addParagraph(start, i);
                if (text[i] == u'\r' && i + 1 < size && text[i + 1] == u'\n') {
                    ++i;
                }
                start = i + 1;
            }
        }
    }
    if (start < size || spans.empty()) {
        addParagraph(start, size);
    }

    std::vector<TextLine> lines;
    for (const auto& [begin, length] : spans) {
        TextLine line{text.mid(begin, length), {}};
        for (int mark : marks) {
            if (mark >= begin && mark < begin + length) {
                line.underlined.push_back(mark - begin);
            }
        }
        if ((format & DT_PATH_ELLIPSIS) != 0 && fm.horizontalAdvance(line.text) > width) {
            line.text = PathEllipsis(line.text, width, fm);
            line.underlined.clear();
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

int DrawTextIn(DeviceContext& dc, const QString& source, RECT* rect, UINT format) {
    if (rect == nullptr) {
        return 0;
    }
    if (source.isEmpty()) {
        if ((format & DT_CALCRECT) != 0) {
            rect->right = rect->left;
            rect->bottom = rect->top;
        }
        return 0;
    }
    const QFont& font = QtFontOf(FontOf(dc));
    const QFontMetrics fm(font);
    const int width = rect->right - rect->left;
    const std::vector<TextLine> lines = LayoutText(source, format, width, fm);
    const int lineHeight = fm.height();
    const int height = lineHeight * static_cast<int>(lines.size());
    const bool single = (format & DT_SINGLELINE) != 0;

    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const TextLine& line : lines) {
            widest = std::max(widest, fm.horizontalAdvance(line.text));
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }

    int top = rect->top;
    if (single && (format & DT_VCENTER) != 0) {
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM) != 0) {
        top = rect->bottom - lineHeight;
    }

    if (DcPainter painter{dc}) {
        if ((format & DT_NOCLIP) == 0) {
            painter->setClipRect(QRect(rect->left, rect->top, width, rect->bottom - rect->top),
                                 Qt::IntersectClip);
        }
        const QColor textColor = QtColor(dc.attrs.textColor);
        painter->setFont(font);
        painter->setPen(textColor);
        for (size_t i = 0; i < lines.size(); ++i) {
            const TextLine& line = lines[i];
            const int lineWidth = fm.horizontalAdvance(line.text);
            int x = rect->left;
            if ((format & DT_CENTER) != 0) {
                x = rect->left + (width - lineWidth) / 2;
            } else if ((format & DT_RIGHT) != 0) {
                x = rect->right - lineWidth;
            }
            const int y = top + static_cast<int>(i) * lineHeight;
            if (dc.attrs.bkMode == OPAQUE) {
                painter->fillRect(QRect(x, y, lineWidth, lineHeight), QtColor(dc.attrs.bkColor));
            }
            painter->drawText(QPoint(x, y + fm.ascent()), line.text);
            for (int mark : line.underlined) {
                const int ux = x + fm.horizontalAdvance(line.text.left(mark));
                const int uw = fm.horizontalAdvance(line.text.mid(mark, 1));
                painter->fillRect(
                    QRect(ux, y + fm.ascent() + fm.underlinePos(), uw, std::max(1, fm.lineWidth())),
                    textColor);
            }
        }
    }
    if (single && (format & (DT_VCENTER | DT_BOTTOM)) != 0) {
        return top - rect->top + lineHeight;
    }
    return height;
}

// The shape of an image for the disabled look: pixels neither transparent nor white.
QImage ShapeIn(const QImage& image, COLORREF color) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage shape(source.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    const QRgb ink = QtColor(color).rgba();
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            if (qAlpha(line[x]) >= 128 && (line[x] & 0x00FFFFFFU) != 0x00FFFFFFU) {
                shape.setPixel(x, y, ink);
            }
        }
    }
    return shape;
}

// Draws `image` over the logical rectangle `target`; an image holding more pixels than that
// (one made for the device's pixel ratio) keeps them all.
BOOL DrawImageState(DeviceContext& dc, const QRect& target, const QImage& image, UINT nFlags) {
    if (DcPainter painter{dc}) {
        if ((nFlags & DSS_DISABLED) != 0) {
            painter->drawImage(target.translated(1, 1),
                               ShapeIn(image, GetSysColor(COLOR_BTNHIGHLIGHT)));
            painter->drawImage(target, ShapeIn(image, GetSysColor(COLOR_BTNSHADOW)));
        } else {
            painter->drawImage(target, image);
        }
    }
    return TRUE;
}

// The device pixels of `logical` in an image of `dpr` device pixels to a logical one.
QRect DeviceRect(const QRect& logical, double dpr) {
    const QPoint topLeft(qRound(logical.left() * dpr), qRound(logical.top() * dpr));
    const QPoint end(qRound((logical.left() + logical.width()) * dpr),
                     qRound((logical.top() + logical.height()) * dpr));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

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
            if (dc.kind != DeviceContext::Kind::Memory ||
                (bitmap->selectedInto != nullptr && bitmap->selectedInto != &dc)) {
                return nullptr;
            }
            old = dc.attrs.bitmap;
            ReleaseBitmap(dc);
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

DeviceContext::DeviceContext(Kind k) : kind(k) {
    attrs.font = StockFont(SYSTEM_FONT);
    attrs.brush = StockBrush(WHITE_BRUSH);
    attrs.pen = StockPen(BLACK_PEN);
    if (kind == Kind::Memory) {
        attrs.bitmap = StockBitmap();
    }
}

HDC RegisterDc(std::unique_ptr<DeviceContext> dc) {
    void* handle = dc.get();
    Contexts().emplace(handle, std::move(dc));
    return static_cast<HDC>(handle);
}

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
    DestroyDc(Detach());
    return TRUE;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC) {
    if (m_hDC != nullptr || (pDC != nullptr && pDC->m_hDC != nullptr && !LookUpDc(pDC->m_hDC))) {
        return FALSE;
    }
    return Attach(RegisterDc(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory)));
}

CFont* CDC::SelectObject(CFont* pFont) {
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
    dc->saved.push_back(dc->attrs);
    return static_cast<int>(dc->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return FALSE;
    }
    const int count = static_cast<int>(dc->saved.size());
    const int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > count) {
        return FALSE;
    }
    DcAttributes state = dc->saved[static_cast<size_t>(level - 1)];
    dc->saved.resize(static_cast<size_t>(level - 1));
    const HBITMAP bitmap = state.bitmap;
    state.bitmap = dc->attrs.bitmap;
    dc->attrs = state;
    // The bitmap saved may have been deleted or put into another DC since.
    if (bitmap != nullptr && bitmap != dc->attrs.bitmap && SelectInto(*dc, bitmap) == nullptr) {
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
            if (dc->clipBox) {
                box = *dc->clipBox;
            } else if (QGuiApplication::primaryScreen() != nullptr) {
                box = QRect(QPoint(0, 0), QGuiApplication::primaryScreen()->geometry().size());
            }
            break;
    }
    box.translate(-dc->attrs.viewportOrg);
    lpRect->left = box.left();
    lpRect->top = box.top();
    lpRect->right = box.left() + box.width();
    lpRect->bottom = box.top() + box.height();
    return box.isEmpty() ? NULLREGION : SIMPLEREGION;
}

void CDC::FillSolidRect(const RECT* lpRect, COLORREF clr) {
    if (lpRect != nullptr) {
        FillSolidRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                      lpRect->bottom - lpRect->top, clr);
    }
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return;
    }
    dc->attrs.bkColor = clr;
    if (DcPainter painter{*dc}) {
        painter->fillRect(Normalized(x, y, x + cx, y + cy), QtColor(clr));
    }
}

void CDC::Draw3dRect(const RECT* lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    if (lpRect != nullptr) {
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                   lpRect->bottom - lpRect->top, clrTopLeft, clrBottomRight);
    }
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

void CDC::DrawFocusRect(const RECT* lpRect) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr || lpRect == nullptr || lpRect->right <= lpRect->left ||
        lpRect->bottom <= lpRect->top) {
        return;
    }
    // Each pixel of the frame once, so that a second call puts every one back.
    std::set<std::pair<int, int>> frame;
    for (int x = lpRect->left; x < lpRect->right; ++x) {
        frame.emplace(x, lpRect->top);
        frame.emplace(x, lpRect->bottom - 1);
    }
    for (int y = lpRect->top; y < lpRect->bottom; ++y) {
        frame.emplace(lpRect->left, y);
        frame.emplace(lpRect->right - 1, y);
    }
    const QPoint org = dc->attrs.viewportOrg;
    if (BitmapData* bitmap = SelectedBitmap(*dc); bitmap != nullptr && Paintable(bitmap->image)) {
        QImage& image = bitmap->image;
        const double dpr = image.devicePixelRatio();
        for (const auto& [x, y] : frame) {
            const int dx = x + org.x();
            const int dy = y + org.y();
            if (((dx + dy) & 1) != 0) {
                continue;
            }
            // Every device pixel of the logical one.
            const QRect pixels = DeviceRect(QRect(dx, dy, 1, 1), dpr) & image.rect();
            for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
                for (int px = pixels.left(); px <= pixels.right(); ++px) {
                    image.setPixel(px, py, image.pixel(px, py) ^ 0x00FFFFFFU);
                }
            }
        }
        return;
    }
    if (DcPainter painter{*dc}) {
        QPolygon points;
        for (const auto& [x, y] : frame) {
            if (((x + org.x() + y + org.y()) & 1) == 0) {
                points << QPoint(x, y);
            }
        }
        painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        painter->setPen(QPen(Qt::white, 0));
        painter->drawPoints(points);
    }
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr || dwRop != PATCOPY) {
        return FALSE;
    }
    BrushData* brush = LookUpBrush(dc->attrs.brush);
    if (brush == nullptr) {
        brush = LookUpBrush(StockBrush(WHITE_BRUSH));
    }
    DcPainter painter{*dc};
    if (!painter || brush->style == BrushData::Style::Null) {
        return TRUE;
    }
    const QRect area = Normalized(x, y, x + nWidth, y + nHeight);
    if (brush->style == BrushData::Style::Solid) {
        painter->fillRect(area, QtColor(brush->color));
        return TRUE;
    }
    QImage tile = brush->pattern;
    if (tile.depth() == 1) {
        // A monochrome pattern: 0 bits in the text colour, 1 bits in the background colour.
        QImage colored(tile.size(), QImage::Format_RGB32);
        const QRgb zero = QtColor(dc->attrs.textColor).rgb();
        const QRgb one = QtColor(dc->attrs.bkColor).rgb();
        for (int py = 0; py < tile.height(); ++py) {
            for (int px = 0; px < tile.width(); ++px) {
                colored.setPixel(px, py, tile.pixelIndex(px, py) != 0 ? one : zero);
            }
        }
        tile = colored;
    }
    // Patterns line up with the device's pixels, whatever the viewport origin.
    painter->setBrushOrigin(-dc->attrs.viewportOrg);
    painter->fillRect(area, QBrush(tile));
    return TRUE;
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                 DWORD dwRop) {
    DeviceContext* dc = LookUpDc(m_hDC);
    DeviceContext* src = pSrcDC != nullptr ? LookUpDc(pSrcDC->m_hDC) : nullptr;
    BitmapData* source = src != nullptr ? SelectedBitmap(*src) : nullptr;
    if (dc == nullptr || source == nullptr || dwRop != SRCCOPY || nWidth < 0 || nHeight < 0) {
        return FALSE;
    }
    const QRect wanted(xSrc + src->attrs.viewportOrg.x(), ySrc + src->attrs.viewportOrg.y(), nWidth,
                       nHeight);
    const QRect available = wanted & QRect(QPoint(0, 0), LogicalSize(source->image));
    if (available.isEmpty()) {
        return TRUE;
    }
    // A copy first: source and target may be the same bitmap. Between bitmaps of one pixel
    // density the pixels go across one for one.
    const QImage pixels =
        source->image.copy(DeviceRect(available, source->image.devicePixelRatio()));
    if (DcPainter painter{*dc}) {
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(
            QRect(QPoint(x + available.x() - wanted.x(), y + available.y() - wanted.y()),
                  available.size()),
            pixels);
    }
    return TRUE;
}

int CDC::DrawText(const char* lpszString, int nCount, RECT* lpRect, UINT nFormat) {
    DeviceContext* dc = LookUpDc(m_hDC);
    return dc != nullptr ? DrawTextIn(*dc, Decode(lpszString, nCount), lpRect, nFormat) : 0;
}

int CDC::DrawText(const std::string& str, RECT* lpRect, UINT nFormat) {
    return DrawText(str.data(), static_cast<int>(str.size()), lpRect, nFormat);
}

CSize CDC::GetTextExtent(const char* lpszString, int nCount) const {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return {};
    }
    const QFontMetrics fm(QtFontOf(FontOf(*dc)));
    return {fm.horizontalAdvance(Decode(lpszString, nCount)), fm.height()};
}

CSize CDC::GetTextExtent(const std::string& str) const {
    return GetTextExtent(str.data(), static_cast<int>(str.size()));
}

BOOL CDC::GetTextExtentPoint32(const char* lpszString, int nCount, SIZE* lpSize) const {
    if (lpSize == nullptr || LookUpDc(m_hDC) == nullptr) {
        return FALSE;
    }
    *lpSize = GetTextExtent(lpszString, nCount);
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush) {
    (void)hBrush;
    DeviceContext* dc = LookUpDc(m_hDC);
    BitmapData* bitmap = LookUpBitmap(hBitmap);
    if (dc == nullptr || bitmap == nullptr) {
        return FALSE;
    }
    QRect part(QPoint(0, 0), LogicalSize(bitmap->image));
    if (size.cx > 0 && size.cy > 0) {
        part &= QRect(0, 0, size.cx, size.cy);
    }
    const QImage image = bitmap->image.copy(DeviceRect(part, bitmap->image.devicePixelRatio()));
    return DrawImageState(*dc, QRect(QPoint(pt.x, pt.y), part.size()), image, nFlags);
}

BOOL CDC::DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush) {
    (void)pBrush;
    return pBitmap != nullptr && DrawState(pt, size, static_cast<HBITMAP>(*pBitmap), nFlags);
}

BOOL CDC::DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush) {
    (void)hBrush;
    DeviceContext* dc = LookUpDc(m_hDC);
    const CSize own = GetIconSize(hIcon);
    if (dc == nullptr || own.cx <= 0 || own.cy <= 0) {
        return FALSE;
    }
    const CSize logical = size.cx > 0 && size.cy > 0 ? size : own;
    // The pixel-grid size made for this density, so 200 % is not a doubled 16 x 16.
    const QImage image = IconToQtImageAt(hIcon, logical, DevicePixelRatioOf(m_hDC));
    return DrawImageState(*dc, QRect(pt.x, pt.y, logical.cx, logical.cy), image, nFlags);
}

BOOL CDC::DrawState(CPoint pt, CSize size, const char* lpszText, UINT nFlags, BOOL bPrefixText,
                    int nTextLen, HBRUSH hBrush) {
    (void)hBrush;
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr || lpszText == nullptr) {
        return FALSE;
    }
    const UINT kind = nFlags & 0x000F;
    const bool prefix = kind == DST_PREFIXTEXT || (kind != DST_TEXT && bPrefixText);
    const QString text = Decode(lpszText, nTextLen > 0 ? nTextLen : -1);
    RECT rect{pt.x, pt.y, pt.x + size.cx, pt.y + size.cy};
    const UINT format = DT_NOCLIP | (prefix ? 0 : DT_NOPREFIX);
    if ((nFlags & DSS_DISABLED) == 0) {
        DrawTextIn(*dc, text, &rect, format);
        return TRUE;
    }
    const DcAttributes before = dc->attrs;
    dc->attrs.bkMode = TRANSPARENT;
    RECT moved{rect.left + 1, rect.top + 1, rect.right + 1, rect.bottom + 1};
    dc->attrs.textColor = GetSysColor(COLOR_BTNHIGHLIGHT);
    DrawTextIn(*dc, text, &moved, format);
    dc->attrs.textColor = GetSysColor(COLOR_BTNSHADOW);
    DrawTextIn(*dc, text, &rect, format);
    dc->attrs.bkMode = before.bkMode;
    dc->attrs.textColor = before.textColor;
    return TRUE;
}

BOOL CDC::DrawState(CPoint pt, CSize size, const std::string& text, UINT nFlags, BOOL bPrefixText,
                    int nTextLen, HBRUSH hBrush) {
    return DrawState(pt, size, text.c_str(), nFlags, bPrefixText,
                     nTextLen > 0 ? nTextLen : static_cast<int>(text.size()), hBrush);
}

BOOL CDC::PaintWithQt(const std::function<void(QPainter&)>& paint) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return FALSE;
    }
    DcPainter painter{*dc};
    if (!painter) {
        return FALSE;
    }
    painter->setFont(QtFontOf(FontOf(*dc)));
    painter->setPen(QtColor(dc->attrs.textColor));
    paint(painter.get());
    return TRUE;
}
