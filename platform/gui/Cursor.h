// Mouse cursors: loading them from the program's resources and setting the current one.
#pragma once

#include "WinTypes.h"

class QCursor;

// A cursor handle. Loaded cursors are shared and live as long as the process, as Win32's do.
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// Standard cursors for LoadStandardCursor.
inline constexpr int IDC_ARROW = 32512;
inline constexpr int IDC_IBEAM = 32513;
inline constexpr int IDC_WAIT = 32514;
inline constexpr int IDC_CROSS = 32515;
inline constexpr int IDC_HAND = 32649;

// The cursor resource `:/tavolix/cursor/<id>.png`, with its hot spot from the table in
// Cursor.cpp. A missing resource gives null.
HCURSOR LoadCursor(UINT nIDResource);
// One of the IDC_ cursors; null for an unknown one.
HCURSOR LoadStandardCursor(int idc);

// Makes `cursor` the one shown for the window that takes the pointer now (the window holding
// the capture, else the window whose message is being handled, else the one under the
// pointer) and returns the cursor set before. Null shows the standard arrow rather than
// hiding the pointer.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// The Qt cursor behind a handle (the layer's own seam); the arrow for null.
const QCursor& CursorToQt(HCURSOR cursor);
