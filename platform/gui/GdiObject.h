// CGdiObject: the owner of one drawing object (font, bitmap, brush or pen) behind a handle.
#pragma once

#include <cstddef>

#include "WinTypes.h"

// Handles of drawing objects. HGDIOBJ takes any of them, as in Win32; the structures they
// name are never defined, a handle is only a token the layer looks up. A deleted handle is
// simply not an object any more: operations on it fail instead of crashing.
using HGDIOBJ = void*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HDC__;
using HDC = HDC__*;

// Stock objects (GetStockObject).
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Object types (GetObjectType).
inline constexpr DWORD OBJ_PEN = 1;
inline constexpr DWORD OBJ_BRUSH = 2;
inline constexpr DWORD OBJ_FONT = 6;
inline constexpr DWORD OBJ_BITMAP = 7;

// A stock object lives as long as the process and is never deleted. DEFAULT_GUI_FONT and
// SYSTEM_FONT follow the system's default GUI font as it is when they are asked for.
HGDIOBJ GetStockObject(int fnObject);
// Deletes a drawing object; FALSE for a stock object or a handle that is not one.
BOOL DeleteObject(HGDIOBJ hObject);
// Copies the object's description: a LOGFONT for a font, a BITMAP for a bitmap. Returns the
// bytes written, 0 if the handle is not an object or the buffer is too small.
int GetObject(HGDIOBJ hObject, int cbBuffer, void* lpvObject);
// OBJ_FONT, OBJ_BITMAP, OBJ_BRUSH, OBJ_PEN, or 0 for a handle that is not an object.
DWORD GetObjectType(HGDIOBJ hObject);
// Live drawing objects of one type (OBJ_FONT, ...; 0: all), stock objects included; read by
// the leak checks, which compare it over time.
std::size_t LiveGdiObjectCount(DWORD type = 0);

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject();  // deletes the object it holds
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    operator HGDIOBJ() const { return m_hObject; }
    // Takes ownership of an object; FALSE if this already holds one or `hObject` is none.
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    // Deletes the object held; FALSE if there is none. The object is empty afterwards.
    BOOL DeleteObject();
    int GetObject(int nCount, void* lpObject) const;

    // The object owning the handle; for a handle nobody owns (a stock object), an object of
    // the right class that lives as long as the handle. Null for a handle that is not one.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
};
