// A hook the window layer lacks: a modal loop whose window blocks no other window.
#pragma once

#include "WinTypes.h"

// A Win32 modal dialog without an owner disables no other window, but the layer makes a modal
// dialog application-modal, which on X11 blocks the tray icon's window and the popup while the
// main window is on screen. Call before the window is first shown (in OnInitDialog).
void AfxClearWindowModality(HWND hWnd);
