// CBitmap: bitmaps loaded from the resources, made monochrome from bits, or made for a DC.
#include "Bitmap.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

#include "DCPrivate.h"
#include "GdiPrivate.h"

namespace {

// The resource as stored, colour table and all; a null image if there is none.
QImage LoadBitmapResource(UINT id) {
    // The .png is preferred: for id 128, 128.bmp is tried only if 128.png gives no image.
    for (const char* suffix : {".png", ".bmp"}) {
        QImage image(QStringLiteral(":/tavolix/bitmap/%1%2").arg(id).arg(QLatin1String(suffix)));
        if (!image.isNull()) {
            return image;
        }
    }
    return {};
}

// The bitmap as a DC draws it: colour, premultiplied where it has transparency.
QImage ToDrawingFormat(const QImage& image) {
    // Indexed and monochrome images lose their colour table here, so anything that works on the
    // table has to come first.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                         : QImage::Format_RGB32);
}

// The image moves into the registered object, and the handle is from then on the way to reach it.
HBITMAP RegisterBitmap(QImage image) {
    auto data = std::make_unique<BitmapData>();
    data->image = std::move(image);
    return static_cast<HBITMAP>(RegisterGdiObject(std::move(data)));
}

}  // namespace

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    // An object that already holds a handle is refused, since attaching another would lose track
    // of the first.
    if (m_hObject != nullptr) {
        return FALSE;
    }
    QImage image = LoadBitmapResource(nIDResource);
    if (image.isNull()) {
        return FALSE;
    }
    return Attach(RegisterBitmap(ToDrawingFormat(image)));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount,
                           const void* lpBits) {
    if (m_hObject != nullptr || nWidth <= 0 || nHeight <= 0 || nPlanes != 1 || nBitcount != 1) {
        return FALSE;
    }
    QImage image(nWidth, nHeight, QImage::Format_Mono);
    // Index 0 is black and 1 is white, so a source bit can serve directly as the pixel's index.
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    // A new QImage has undefined contents; without `lpBits` this fill is what makes the bitmap
    // black.
    image.fill(0);
    if (lpBits != nullptr) {
        const auto* bytes = static_cast<const BYTE*>(lpBits);
        // Rounds up to whole 16-bit words: a width of 10 gives 2 bytes a row, 17 gives 4. `lpBits`
        // must hold this many bytes times nHeight. QImage aligns its own rows to 32 bits, so the
        // block cannot be copied over in one piece.
        const int rowBytes = ((nWidth + 15) / 16) * 2;
        for (int y = 0; y < nHeight; ++y) {
            for (int x = 0; x < nWidth; ++x) {
                // For x = 10 this is the row's second byte, and the shift below is 7 - 2 = 5, the
                // third bit from the top.
                const BYTE b = bytes[y * rowBytes + x / 8];
                image.setPixel(x, y, (b >> (7 - x % 8)) & 1U);
            }
        }
    }
    return Attach(RegisterBitmap(std::move(image)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    if (m_hObject != nullptr || nWidth <= 0 || nHeight <= 0) {
        return FALSE;
    }
    // Every DC here draws in 32-bit colour; only the pixel density differs.
    const double dpr = pDC != nullptr ? DevicePixelRatioOf(pDC->GetSafeHdc()) : 1.0;
    // Worked out in double so that the range check below comes before the conversion: casting a
    // double too large for int is undefined. A width of 101 at ratio 1.5 gives 151.5, rounded to
    // 152.
    const double width = std::round(nWidth * dpr);
    const double height = std::round(nHeight * dpr);
    if (width > std::numeric_limits<int>::max() || height > std::numeric_limits<int>::max()) {
        return FALSE;
    }
    // With a ratio below one a small size can round to 0, which would make a null image, so each
    // side keeps at least one pixel.
    QImage image(std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height)),
                 QImage::Format_RGB32);
    if (image.isNull()) {
        return FALSE;  // too big to allocate
    }
    // Makes drawing use logical units: 200 pixels at ratio 2 are addressed as 100.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    return Attach(RegisterBitmap(std::move(image)));
}

int CBitmap::GetBitmap(BITMAP* pBitMap) const {
    return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap);
}

const QImage& CBitmap::GetQImage() const {
    return BitmapToQt(static_cast<HBITMAP>(m_hObject));
}

const QImage& BitmapToQt(HBITMAP hBitmap) {
    // Gives the function something to refer to when the handle is no bitmap. It is never deleted,
    // so the reference stays valid even during program exit. For a real bitmap the reference
    // points into the registered object and must not outlive it.
    static const auto* none = new QImage;
    BitmapData* bitmap = LookUpBitmap(hBitmap);
    return bitmap != nullptr ? bitmap->image : *none;
}

HBITMAP CreateBitmapFromQt(const QImage& image) {
    if (image.isNull()) {
        return nullptr;
    }
    QImage copy = ToDrawingFormat(image);
    // Set explicitly, so that the copy has the ratio whatever the conversion carries over.
    copy.setDevicePixelRatio(image.devicePixelRatio());
    return RegisterBitmap(std::move(copy));
}

HBITMAP CreateMappedBitmap(UINT nIDBitmap, UINT wFlags, const COLORMAP* lpColorMap, int iNumMaps) {
    (void)wFlags;
    QImage image = LoadBitmapResource(nIDBitmap);
    if (image.isNull()) {
        return nullptr;
    }
    // The comparison ignores alpha and the replacement keeps the pixel's own. The first matching
    // entry wins, and a null `lpColorMap` leaves every colour as it is.
    auto map = [&](QRgb pixel) {
        const COLORREF color = RGB(static_cast<BYTE>(qRed(pixel)), static_cast<BYTE>(qGreen(pixel)),
                                   static_cast<BYTE>(qBlue(pixel)));
        for (int i = 0; lpColorMap != nullptr && i < iNumMaps; ++i) {
            if (lpColorMap[i].from == color) {
                const COLORREF to = lpColorMap[i].to;
                return qRgba(GetRValue(to), GetGValue(to), GetBValue(to), qAlpha(pixel));
            }
        }
        return pixel;
    };
    // Changing the table recolours each pixel that uses an entry without touching the pixels,
    // which hold only indices.
    if (image.colorCount() > 0) {
        QList<QRgb> table = image.colorTable();
        for (QRgb& entry : table) {
            entry = map(entry);
        }
        image.setColorTable(table);
    } else {
        // Not premultiplied, so that `map` sees the plain colours: half-transparent pure red would
        // otherwise be stored with red near 128 and miss an entry for 255. Both formats have 32
        // bits a pixel, which the QRgb access below relies on.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                              : QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                line[x] = map(line[x]);
            }
        }
    }
    // The conversion to premultiplied form comes only after the colours have been replaced.
    return RegisterBitmap(ToDrawingFormat(image));
}
