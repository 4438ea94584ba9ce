// CBitmap: a picture in memory that a memory DC draws into, loaded from the resources or made.
#pragma once

#include "GdiObject.h"

class CDC;
class QImage;

struct BITMAP {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    WORD bmPlanes = 1;
    WORD bmBitsPixel = 0;  // 1 for a monochrome bitmap, 32 for a colour one
    void* bmBits = nullptr;
};

// One colour of a bitmap resource and what it becomes (CreateMappedBitmap).
struct COLORMAP {
    COLORREF from = 0;
    COLORREF to = 0;
};

class CBitmap : public CGdiObject {
public:
    // Bitmap resource `nIDResource` (`:/tavolix/bitmap/<id>.png`, or `.bmp`), as a colour
    // bitmap. FALSE (and the object stays empty) if there is no such resource.
    BOOL LoadBitmap(UINT nIDResource);
    // A monochrome bitmap (nPlanes 1, nBitcount 1): rows of `lpBits` are padded to 16 bits,
    // the leftmost pixel in the high bit, 1 = white. Other depths are not supported.
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits);
    // A colour bitmap of that logical size, black, with as many pixels to a logical one as
    // `pDC`'s device has (a window at 200 %, a bitmap made for one). FALSE for an empty size.
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    int GetBitmap(BITMAP* pBitMap) const;

    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP hBitmap);

    // The layer's seam to Qt: the pixels (a null image for an empty object).
    const QImage& GetQImage() const;
};

// The pixels behind a bitmap handle; a null image for a handle that is not a bitmap.
const QImage& BitmapToQt(HBITMAP hBitmap);
// A colour bitmap holding a copy of `image`, its device pixel ratio included (the layer's own
// seam, for bitmaps made in code and tests). Null for a null image.
HBITMAP CreateBitmapFromQt(const QImage& image);

// Bitmap resource `nIDBitmap` with some colours replaced, as a new colour bitmap (null if the
// resource is missing). Works on the resource's colour table when it has one (8 bits per
// pixel or fewer), else on the pixels; either way each colour is compared with the colours
// of the resource as it was, so a replacement is never replaced again. `wFlags` is unused.
HBITMAP CreateMappedBitmap(UINT nIDBitmap, UINT wFlags, const COLORMAP* lpColorMap, int iNumMaps);
