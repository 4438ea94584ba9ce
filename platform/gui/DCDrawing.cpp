// CDC's painting: fills, 3-D and focus frames, blits, DrawState's images, painting with Qt.
#include <QPainter>
#include <algorithm>
#include <set>
#include <utility>

#include "DC.h"
#include "DCPrivate.h"
#include "GdiPrivate.h"
#include "Icon.h"
#include "SysColors.h"

namespace {

// Paints fills, 3-D frames, focus frames, blits and images into a device context by way of Qt. The
// drawing methods look their context up from `m_hDC` and give up when there is none. Most then
// paint through a short-lived `DcPainter`, whose false state means that the context draws nowhere.
// `Draw3dRect` is built from `FillSolidRect` calls, and the bitmap and icon forms of `DrawState`
// meet in `DrawImageState`. Coordinates are logical; where an image's own pixels are read or
// flipped, `DeviceRect` converts them by the image's pixel ratio.
QRect Normalized(int left, int top, int right, int bottom) {
    // Negative extents are allowed and reach back from the start: x 10 with a width of -1 arrives
    // as left 10, right 9 and becomes the single column 9.
    return QRect(QPoint(std::min(left, right), std::min(top, bottom)),
                 QSize(std::abs(right - left), std::abs(bottom - top)));
}

// The shape of an image for the disabled look: pixels neither transparent nor white.
QImage ShapeIn(const QImage& image, COLORREF color) {
    // Unpremultiplied, so that the test for white below sees the real colour: premultiplied, a
    // half-transparent white would be stored as a grey.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage shape(source.size(), QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    const QRgb ink = QtColor(color).rgba();
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            // Only exact white is left out; 0xFEFEFE still gets ink. Alpha 128 is the cut, so soft
            // edges come out hard.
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
        // The highlight goes first, one pixel right and down, and the shadow over it. The other
        // way round the highlight would cover part of the shadow and the engraved look would be
        // lost.
        if ((nFlags & DSS_DISABLED) != 0) {
            painter->drawImage(target.translated(1, 1),
                               ShapeIn(image, GetSysColor(COLOR_BTNHIGHLIGHT)));
            painter->drawImage(target, ShapeIn(image, GetSysColor(COLOR_BTNSHADOW)));
        } else {
            painter->drawImage(target, image);
        }
    }
    // A context that draws nowhere counts as success too.
    return TRUE;
}

// The device pixels of `logical` in an image of `dpr` device pixels to a logical one.
QRect DeviceRect(const QRect& logical, double dpr) {
    // Both edges are rounded, not the size, so neighbours meet without a gap or an overlap. At
    // 1.5, logical pixel 0 runs from 0 to 2 and pixel 1 from 2 to 3.
    const QPoint topLeft(qRound(logical.left() * dpr), qRound(logical.top() * dpr));
    const QPoint end(qRound((logical.left() + logical.width()) * dpr),
                     qRound((logical.top() + logical.height()) * dpr));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

}  // namespace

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
    // The colour stays behind as the context's background colour, and it is set even when nothing
    // can be painted. Opaque text drawn later gets it.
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

// The bottom-right colour owns the two shared corners. For 10 x 10 at (0, 0) the first two fills
// stop at 8, while column 9 and row 9 run their full length. The background colour is left at
// `clrBottomRight`.
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // A width of -1 from `x + cx` fills the last column inside the rectangle, not the one after
    // it.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

void CDC::DrawFocusRect(const RECT* lpRect) {
    DeviceContext* dc = LookUpDc(m_hDC);
    // Unlike the fills, an empty or reversed rectangle is not turned round; it draws nothing.
    if (dc == nullptr || lpRect == nullptr || lpRect->right <= lpRect->left ||
        lpRect->bottom <= lpRect->top) {
        return;
    }
    // Each pixel of the frame once, so that a second call puts every one back.
    std::set<std::pair<int, int>> frame;
    // Corners are entered twice, and in a frame one pixel high so is the whole row. The set keeps
    // one of each; a pixel inverted twice would disappear from the frame.
    for (int x = lpRect->left; x < lpRect->right; ++x) {
        frame.emplace(x, lpRect->top);
        frame.emplace(x, lpRect->bottom - 1);
    }
    for (int y = lpRect->top; y < lpRect->bottom; ++y) {
        frame.emplace(lpRect->left, y);
        frame.emplace(lpRect->right - 1, y);
    }
    const QPoint org = dc->attrs.viewportOrg;
    // A colour bitmap is inverted directly in its stored pixels; other targets go through the
    // painter further down.
    if (BitmapData* bitmap = SelectedBitmap(*dc); bitmap != nullptr && Paintable(bitmap->image)) {
        QImage& image = bitmap->image;
        const double dpr = image.devicePixelRatio();
        for (const auto& [x, y] : frame) {
            const int dx = x + org.x();
            const int dy = y + org.y();
            // Every other pixel, counted in device coordinates: (0, 0) and (1, 1) are inverted,
            // (1, 0) is not. Frames drawn under different viewport origins therefore share one dot
            // grid.
            if (((dx + dy) & 1) != 0) {
                continue;
            }
            // Every device pixel of the logical one.
            const QRect pixels = DeviceRect(QRect(dx, dy, 1, 1), dpr) & image.rect();
            // Outside the image the intersection is empty, its bottom lies above its top, and the
            // loops don't run.
            for (int py = pixels.top(); py <= pixels.bottom(); ++py) {
                for (int px = pixels.left(); px <= pixels.right(); ++px) {
                    // The mask spares the alpha byte: 0xFF000000 becomes 0xFFFFFFFF and back.
                    image.setPixel(px, py, image.pixel(px, py) ^ 0x00FFFFFFU);
                }
            }
        }
        return;
    }
    if (DcPainter painter{*dc}) {
        QPolygon points;
        for (const auto& [x, y] : frame) {
            // The points stay logical, as the painter expects; the origin is added only to choose
            // the same dots as the bitmap branch.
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
    // A brush that no longer exists is replaced by the white stock brush.
    if (brush == nullptr) {
        brush = LookUpBrush(StockBrush(WHITE_BRUSH));
    }
    DcPainter painter{*dc};
    // Nothing to draw on, or nothing to draw with, is still a success.
    if (!painter || brush->style == BrushData::Style::Null) {
        return TRUE;
    }
    const QRect area = Normalized(x, y, x + nWidth, y + nHeight);
    if (brush->style == BrushData::Style::Solid) {
        painter->fillRect(area, QtColor(brush->color));
        return TRUE;
    }
    // A copy, so the recolouring below follows the colours of this call and the brush keeps its
    // own pattern.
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
    // The source must have a bitmap selected. A negative size is refused, while a zero size passes
    // and ends as a successful empty copy below.
    if (dc == nullptr || source == nullptr || dwRop != SRCCOPY || nWidth < 0 || nHeight < 0) {
        return FALSE;
    }
    const QRect wanted(xSrc + src->attrs.viewportOrg.x(), ySrc + src->attrs.viewportOrg.y(), nWidth,
                       nHeight);
    // Only what the source bitmap holds is copied. Asking for 10 columns from -2 of a bitmap 8
    // wide leaves columns 0 to 7, and the target then starts at `x + 2`.
    const QRect available = wanted & QRect(QPoint(0, 0), LogicalSize(source->image));
    if (available.isEmpty()) {
        return TRUE;
    }
    // A copy first: source and target may be the same bitmap. Between bitmaps of one pixel
    // density the pixels go across one for one.
    const QImage pixels =
        source->image.copy(DeviceRect(available, source->image.devicePixelRatio()));
    if (DcPainter painter{*dc}) {
        // Pixels replace the target, alpha included, rather than blend with it.
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->drawImage(
            QRect(QPoint(x + available.x() - wanted.x(), y + available.y() - wanted.y()),
                  available.size()),
            pixels);
    }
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
    // The size can only cut, never stretch: a 32 x 16 bitmap with size 16 x 20 shows its left 16 x
    // 16. If either extent is not positive, the whole bitmap is shown.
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
    // For an icon the size is the one it is drawn at, not a cut as for a bitmap.
    const CSize logical = size.cx > 0 && size.cy > 0 ? size : own;
    // The pixel-grid size made for this density, so 200 % is not a doubled 16 x 16.
    const QImage image = IconToQtImageAt(hIcon, logical, DevicePixelRatioOf(m_hDC));
    return DrawImageState(*dc, QRect(pt.x, pt.y, logical.cx, logical.cy), image, nFlags);
}

BOOL CDC::PaintWithQt(const std::function<void(QPainter&)>& paint) {
    DeviceContext* dc = LookUpDc(m_hDC);
    if (dc == nullptr) {
        return FALSE;
    }
    // Here a context that draws nowhere gives FALSE, and `paint` is not called.
    DcPainter painter{*dc};
    if (!painter) {
        return FALSE;
    }
    painter->setFont(QtFontOf(FontOf(*dc)));
    painter->setPen(QtColor(dc->attrs.textColor));
    // The painter ends with this method, so `paint` must not keep the reference.
    paint(painter.get());
    return TRUE;
}
