// Test support: the pixels of a rendered picture as the COLORREFs the drawing code was given.
#pragma once

#include <QImage>

#include "WinTypes.h"

inline COLORREF ToColorRef(QRgb p) {
    return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)),
               static_cast<BYTE>(qBlue(p)));
}

inline COLORREF PixelOf(const QImage& image, int x, int y) {
    return ToColorRef(image.pixel(x, y));
}
