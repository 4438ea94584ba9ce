// CDC: a device context, Win32's drawing state and operations over a Qt paint device.
#pragma once

#include <functional>
#include <string>

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "GdiObject.h"
#include "Pen.h"

class QPainter;

// DrawText formats.
inline constexpr UINT DT_TOP = 0x00000000;
inline constexpr UINT DT_LEFT = 0x00000000;
inline constexpr UINT DT_CENTER = 0x00000001;
inline constexpr UINT DT_RIGHT = 0x00000002;
inline constexpr UINT DT_VCENTER = 0x00000004;
inline constexpr UINT DT_BOTTOM = 0x00000008;
inline constexpr UINT DT_WORDBREAK = 0x00000010;
inline constexpr UINT DT_SINGLELINE = 0x00000020;
inline constexpr UINT DT_NOCLIP = 0x00000100;
inline constexpr UINT DT_CALCRECT = 0x00000400;
inline constexpr UINT DT_NOPREFIX = 0x00000800;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x00004000;

// DrawState: the kind of image (implied by the overload) and the state it is drawn in.
inline constexpr UINT DST_TEXT = 0x0001;
inline constexpr UINT DST_PREFIXTEXT = 0x0002;
inline constexpr UINT DST_ICON = 0x0003;
inline constexpr UINT DST_BITMAP = 0x0004;
inline constexpr UINT DSS_NORMAL = 0x0000;
inline constexpr UINT DSS_DISABLED = 0x0020;

// Raster operations.
inline constexpr DWORD SRCCOPY = 0x00CC0020;
inline constexpr DWORD PATCOPY = 0x00F00021;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Mapping mode: only pixels, one logical unit per device pixel.
inline constexpr int MM_TEXT = 1;

// Text alignment (kept for GetTextAlign; DrawText and DrawState place text by their own rules).
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_TOP = 0;

// GetClipBox results.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

// A device context. The handle (m_hDC) belongs to the object it is attached to, which deletes
// it; both m_hDC and m_hAttribDC name the same context. Drawing goes to a bitmap (a memory DC),
// to a window while it paints (CPaintDC), or nowhere (a screen DC, which still measures text).
// Coordinates are logical: device pixels offset by the viewport origin. Text is UTF-8.
class CDC {
public:
    CDC();
    virtual ~CDC();  // deletes the context it holds
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    // The object the context is attached to; for a context nobody holds, an object that lives
    // as long as the context. Null for a handle that is not a context.
    static CDC* FromHandle(HDC hDC);
    // Takes ownership of a context; FALSE if this already holds one or `hDC` is not one.
    BOOL Attach(HDC hDC);
    HDC Detach();
    // Deletes the context held; a bitmap selected into it is released first.
    BOOL DeleteDC();

    // A memory DC: it holds a 1 x 1 monochrome bitmap until a bitmap is selected, and draws
    // into the selected bitmap. `pDC` may be null; a `pDC` whose handle is not a context fails.
    BOOL CreateCompatibleDC(CDC* pDC);

    // Objects. Each returns the object selected before, or null (and selects nothing) for a
    // null or empty object. A bitmap goes only into a memory DC, and into one at a time.
    CFont* SelectObject(CFont* pFont);
    CBrush* SelectObject(CBrush* pBrush);
    CPen* SelectObject(CPen* pPen);
    CBitmap* SelectObject(CBitmap* pBitmap);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    static HGDIOBJ SelectGdiObject(HDC hDC, HGDIOBJ hObject);
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;

    // Attributes. A fresh context draws black text on an opaque white background.
    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);  // TRANSPARENT or OPAQUE; 0 (and no change) for others
    int GetBkMode() const;
    UINT SetTextAlign(UINT nFlags);
    UINT GetTextAlign() const;
    int SetMapMode(int nMapMode);  // only MM_TEXT; 0 (and no change) for others
    int GetMapMode() const;
    CPoint SetViewportOrg(int x, int y);
    CPoint SetViewportOrg(POINT point);
    CPoint OffsetViewportOrg(int nWidth, int nHeight);
    CPoint GetViewportOrg() const;

    // The state (objects, colours, modes, origin) pushed on a stack. SaveDC returns its level
    // (1 for the first); RestoreDC takes a level, or -1 for the last one saved, and drops that
    // state and every later one. FALSE for a level that is not saved.
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    // The area drawing can reach, in logical coordinates: the bitmap of a memory DC, the area
    // being painted for a paint DC, the screen for a screen DC.
    int GetClipBox(RECT* lpRect) const;

    // Filling. FillSolidRect also leaves the background colour set to `clr`, as in MFC. A
    // rectangle with right < left or bottom < top is taken the other way round.
    void FillSolidRect(const RECT* lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    // A one-pixel frame: top and left edges in `clrTopLeft`, right and bottom edges (each the
    // full length, corners included) in `clrBottomRight`.
    void Draw3dRect(const RECT* lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    // A dotted frame drawn by inverting every other pixel; drawing it twice removes it.
    void DrawFocusRect(const RECT* lpRect);
    // Fills with the selected brush (PATCOPY only); FALSE for other operations.
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    // Copies pixels from the bitmap of memory DC `pSrcDC` (SRCCOPY only). The parts of the
    // source outside its bitmap are left alone on the target.
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                DWORD dwRop);

    // Text in `lpRect` with the selected font and the text colour; in OPAQUE mode the cell
    // behind each line is filled with the background colour first. Without DT_NOPREFIX a
    // single '&' is not shown and underlines the character after it, and "&&" shows one '&'.
    // Tabs are drawn as one space. Lines break at CR/LF unless DT_SINGLELINE; with
    // DT_WORDBREAK a line breaks after the last whole word that fits, and a single word wider
    // than the rectangle stays whole (and is cut by the clipping). DT_VCENTER and DT_BOTTOM
    // apply to DT_SINGLELINE. Drawing is clipped to the rectangle unless DT_NOCLIP.
    // DT_PATH_ELLIPSIS shortens a line that is too wide: the text after the last '\' or '/'
    // is kept and "..." stands for what is left out. DT_CALCRECT draws nothing and sets the
    // rectangle's right and bottom to what the text takes. Returns the height of the text (the
    // offset of its bottom from the top of the rectangle with DT_VCENTER or DT_BOTTOM); 0 for
    // an empty text.
    int DrawText(const char* lpszString, int nCount, RECT* lpRect, UINT nFormat);
    int DrawText(const std::string& str, RECT* lpRect, UINT nFormat);

    // Width and height (the font's ascent plus descent) of the text in the selected font, as
    // written: ampersands are measured.
    CSize GetTextExtent(const char* lpszString, int nCount) const;
    CSize GetTextExtent(const std::string& str) const;
    BOOL GetTextExtentPoint32(const char* lpszString, int nCount, SIZE* lpSize) const;

    // An image or a text at `pt`, at `size` (0 x 0: the image's own size). An icon is scaled
    // to the size; a bitmap is cut to it. With DSS_DISABLED the image is embossed: its shape
    // (the pixels that are neither transparent nor white) drawn once in COLOR_BTNHIGHLIGHT one
    // pixel down and to the right, then in COLOR_BTNSHADOW at the place. Text is drawn as
    // DrawText with DT_NOCLIP (with DT_NOPREFIX unless `bPrefixText`), in the DC's modes; the
    // brush is not used.
    BOOL DrawState(CPoint pt, CSize size, HBITMAP hBitmap, UINT nFlags, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, CBitmap* pBitmap, UINT nFlags, CBrush* pBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, HICON hIcon, UINT nFlags, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, const char* lpszText, UINT nFlags,
                   BOOL bPrefixText = TRUE, int nTextLen = 0, HBRUSH hBrush = nullptr);
    BOOL DrawState(CPoint pt, CSize size, const std::string& text, UINT nFlags,
                   BOOL bPrefixText = TRUE, int nTextLen = 0, HBRUSH hBrush = nullptr);

    // The layer's seam to Qt: runs `paint` with a painter on the DC's target, already offset
    // by the viewport origin and clipped like the DC's own drawing (native controls painting
    // into a DC use it). FALSE, without calling, if the DC draws nowhere.
    BOOL PaintWithQt(const std::function<void(QPainter&)>& paint);
};

// Live device contexts, for the leak checks.
std::size_t LiveDcCount();
