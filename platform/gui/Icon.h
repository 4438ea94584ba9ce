// Icons: loading them from the program's resources by id and size, and destroying them.
#pragma once

#include "WinTypes.h"

class QIcon;
class QImage;

inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;

// Icon resource `nIDResource` (`:/tavolix/icon/<id>.png`, or `.svg`) at cx x cy pixels; 0 for
// either takes the resource's own size. Null if the resource is missing. The caller owns the
// icon and destroys it with DestroyIcon.
HICON LoadIconImage(UINT nIDResource, int cx, int cy, UINT fuLoad = LR_DEFAULTCOLOR);
// An icon holding a copy of `image` (the layer's own seam, for icons made in code and tests).
HICON CreateIconFromQt(const QImage& image);
// FALSE for a handle that is not an icon (already destroyed, or never one).
BOOL DestroyIcon(HICON hIcon);
// The icon's size in pixels; 0 x 0 for a handle that is not an icon.
CSize GetIconSize(HICON hIcon);

// The layer's seam to Qt (tray, window icons, drawing): the icon's pixels, premultiplied ARGB;
// a null image for a handle that is not an icon.
const QImage& IconToQtImage(HICON hIcon);
// The icon's pixels, plus for an icon loaded from a resource the resource's other pixel-grid
// sizes ("<id>-<n>.png"), so Qt picks a sharp one at a higher device pixel ratio.
QIcon IconToQIcon(HICON hIcon);
// The icon's pixels for a `logical` rectangle (0 x 0: the icon's size) on a device with `dpr`
// device pixels to a logical one: of the icon's own and its resource's other pixel-grid sizes,
// the one drawn for that grid, else the nearest larger one scaled down, else the largest scaled
// up; with the device pixel ratio that makes it cover the rectangle. Null for a non-icon.
QImage IconToQtImageAt(HICON hIcon, CSize logical, double dpr);
