// Bringing a window to the front by handle: raised and activated through the window manager.
#pragma once

#include "WinTypes.h"

// Raises the top-level window of `hWnd` and asks for the focus (on X11 Qt sends
// _NET_ACTIVE_WINDOW, and the window manager decides). A hidden window stays hidden. FALSE for
// a handle that is not a window.
BOOL SetForegroundWindow(HWND hWnd);
// As SetForegroundWindow; returns the window that was active before, or null.
HWND SetActiveWindow(HWND hWnd);
