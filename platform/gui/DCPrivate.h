// What a DC handle stands for. Only the layer's own sources include this.
#pragma once

#include <QPainter>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "DC.h"

class CWnd;
struct BitmapData;
struct FontData;

// The state SaveDC keeps.
struct DcAttributes {
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    HBITMAP bitmap = nullptr;  // memory DCs only
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int mapMode = MM_TEXT;
    QPoint viewportOrg;
};

struct DeviceContext {
    enum class Kind {
        Memory,  // draws into the selected bitmap
        Window,  // draws on a widget while it paints
        Screen,  // measures only
    };
    explicit DeviceContext(Kind k);

    Kind kind;
    QPointer<QWidget> widget;      // Window
    QRect paintRect;               // Window: the area being painted, device coordinates
    std::optional<QRect> clipBox;  // Screen: a window's client area instead of the screen
    DcAttributes attrs;
    std::vector<DcAttributes> saved;
    CDC* attached = nullptr;
    std::unique_ptr<CDC> wrapper;  // FromHandle's object when nobody holds the context
};

// Enters a new context in the table and returns its handle.
HDC RegisterDc(std::unique_ptr<DeviceContext> dc);
// The context behind a handle, or null.
DeviceContext* LookUpDc(HDC hDC);
// A measuring context for `pWnd`'s client area, or the screen (CWindowDC, CClientDC).
HDC CreateMeasuringDc(CWnd* pWnd);
// Device pixels to a logical one where the context draws: the painted window's, or the
// selected bitmap's; 1 for a measuring context or a handle that is not a DC.
double DevicePixelRatioOf(HDC hDC);

// The font selected into the context, or the system font when that one is gone.
FontData& FontOf(const DeviceContext& dc);
// A memory context's bitmap; null for any other context.
BitmapData* SelectedBitmap(const DeviceContext& dc);
// Whether a QPainter can draw into the image (colour bitmaps; not monochrome ones).
bool Paintable(const QImage& image);

// A painter on the context's target for one operation, in logical coordinates. Inactive when
// the context draws nowhere (a screen DC, a memory DC holding only its monochrome bitmap).
class DcPainter {
public:
    explicit DcPainter(DeviceContext& dc);
    DcPainter(const DcPainter&) = delete;
    DcPainter& operator=(const DcPainter&) = delete;

    explicit operator bool() const { return m_active; }
    QPainter* operator->() { return &m_painter; }
    QPainter& get() { return m_painter; }

private:
    QPainter m_painter;
    bool m_active = false;
};
