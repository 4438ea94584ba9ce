// The window menu of a top-level window: Move and Close, which the program may relabel.
#pragma once

#include "Menu.h"

// The system menu of the top-level window `hWnd`: "&Move" (SC_MOVE) and "&Close" (SC_CLOSE,
// the default item), made on first use and destroyed with the window. The window's own menu,
// not a copy: changes made through it show the next time it opens. With bRevert TRUE the
// standard items come back and the result is null. Null for a child window or a handle that is
// not a window. X11: the window manager draws its own window menu on the frame, so the layer's
// shows inside the window, on Alt+Space and on a context request no child control takes (for
// windows with WS_SYSMENU, once any system menu has been asked for).
HMENU GetSystemMenu(HWND hWnd, BOOL bRevert);

// Shows the system menu of `hWnd` at (x, y) in screen coordinates; the chosen command is posted
// to the window as WM_SYSCOMMAND. FALSE if the window has no system menu.
BOOL AfxTrackSystemMenu(HWND hWnd, int x, int y);
