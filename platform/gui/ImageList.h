// CImageList: a row of same-sized images (the tab control's icons), cut from a bitmap strip.
#pragma once

#include "Bitmap.h"
#include "CommCtrl.h"

class QImage;

class CImageList {
public:
    CImageList() = default;
    virtual ~CImageList();  // deletes the list it holds
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;

    // An empty list of cx x cy images; `nInitial` and `nGrow` only size the storage. FALSE if
    // this already holds a list or the size is empty.
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();
    // Cuts the bitmap into as many whole images as its width holds, left to right, and adds
    // them; with ILC_MASK the pixels of `crMask` become transparent. Returns the index of the
    // first image added, -1 if none could be.
    int Add(CBitmap* pbmImage, COLORREF crMask);
    int Add(HICON hIcon);  // scaled to the list's size
    int GetImageCount() const;

    // The object that made the list, or null for a handle that is not a list.
    static CImageList* FromHandle(HIMAGELIST hImageList);

    HIMAGELIST m_hImageList = nullptr;
    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
};

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
int ImageList_GetImageCount(HIMAGELIST himl);
// The layer's seam to Qt: image `index` of the list (a null image for none).
QImage ImageListToQt(HIMAGELIST himl, int index);
