// CImageList over a table of lists of Qt images, each list behind an opaque handle.
#include "ImageList.h"

#include <QImage>
#include <QPainter>
#include <map>
#include <memory>
#include <vector>

#include "Icon.h"

namespace {

// Keeps image lists in one table, where the address of a list's data serves as its handle. A
// CImageList holds just that handle; adding, counting and reading go through LookUp, so a handle
// absent from the table gives -1, 0 or a null image instead of being dereferenced. Create must
// come before Add, because it fixes the image size that strips are cut to and icons are scaled to.
struct ImageListData {
    int cx = 0;
    int cy = 0;
    UINT flags = 0;
    CImageList* owner = nullptr;
    std::vector<QImage> images;
};

std::map<HIMAGELIST, std::unique_ptr<ImageListData>>& Lists() {
    static std::map<HIMAGELIST, std::unique_ptr<ImageListData>> lists;
    return lists;
}

ImageListData* LookUp(HIMAGELIST himl) {
    const auto it = Lists().find(himl);
    return it == Lists().end() ? nullptr : it->second.get();
}

int AddStrip(ImageListData& list, const QImage& strip, COLORREF crMask) {
    if (strip.isNull() || strip.width() < list.cx || strip.height() < list.cy) {
        return -1;
    }
    // Format_ARGB32 gives each pixel an alpha channel and makes a row readable as QRgb, which the
    // masking below relies on.
    const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are repacked:
    // RGB(255, 0, 0) is 0x000000FF before and 0xFFFF0000 after.
    const QRgb mask = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
    const int first = static_cast<int>(list.images.size());
    // With cx 16, a strip 50 wide yields images at x 0, 16 and 32; the last 2 columns are dropped.
    // Create refuses cx <= 0, so x advances.
    for (int x = 0; x + list.cx <= source.width(); x += list.cx) {
        QImage image = source.copy(x, 0, list.cx, list.cy);
        if ((list.flags & ILC_MASK) != 0) {
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int i = 0; i < image.width(); ++i) {
                    // The mask has alpha 255, so forcing the pixel's alpha to 255 compares colour
                    // alone.
                    if ((row[i] | 0xFF000000U) == mask) {
                        row[i] = 0;
                    }
                }
            }
        }
        list.images.push_back(std::move(image));
    }
    return first;
}

}  // namespace

CImageList::~CImageList() {
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int) {
    if (m_hImageList != nullptr || cx <= 0 || cy <= 0) {
        return FALSE;
    }
    auto data = std::make_unique<ImageListData>();
    data->cx = cx;
    data->cy = cy;
    data->flags = nFlags;
    data->owner = this;
    data->images.reserve(static_cast<std::size_t>(std::max(0, nInitial)));
    m_hImageList = reinterpret_cast<HIMAGELIST>(data.get());
    // Moving the unique_ptr leaves the data where it is, so the handle taken from its address
    // stays valid.
    Lists()[m_hImageList] = std::move(data);
    return TRUE;
}

BOOL CImageList::DeleteImageList() {
    if (m_hImageList == nullptr) {
        return FALSE;
    }
    Lists().erase(m_hImageList);
    m_hImageList = nullptr;
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
    return pbmImage != nullptr ? ImageList_AddMasked(m_hImageList, *pbmImage, crMask) : -1;
}

int CImageList::Add(HICON hIcon) {
    ImageListData* list = LookUp(m_hImageList);
    const QImage& icon = IconToQtImage(hIcon);
    if (list == nullptr || icon.isNull()) {
        return -1;
    }
    // The aspect ratio is not kept: a 32 x 16 icon in a 16 x 16 list is squeezed to half its
    // width.
    list->images.push_back(
        icon.scaled(list->cx, list->cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32));
    return static_cast<int>(list->images.size()) - 1;
}

CImageList* CImageList::FromHandle(HIMAGELIST hImageList) {
    ImageListData* list = LookUp(hImageList);
    return list != nullptr ? list->owner : nullptr;
}

int CImageList::GetImageCount() const {
    return ImageList_GetImageCount(m_hImageList);
}

int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    ImageListData* list = LookUp(himl);
    return list != nullptr ? AddStrip(*list, BitmapToQt(hbmImage), crMask) : -1;
}

int ImageList_GetImageCount(HIMAGELIST himl) {
    ImageListData* list = LookUp(himl);
    return list != nullptr ? static_cast<int>(list->images.size()) : 0;
}

QImage ImageListToQt(HIMAGELIST himl, int index) {
    ImageListData* list = LookUp(himl);
    if (list == nullptr || index < 0 || index >= static_cast<int>(list->images.size())) {
        return {};
    }
    return list->images[static_cast<std::size_t>(index)];
}
