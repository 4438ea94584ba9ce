// What CWnd's sources share. Only the layer's own sources include this.
#pragma once

#include "WindowManager.h"

class QRect;

inline CWindowManager& Manager() {
    return CWindowManager::Instance();
}

// Moves and sizes a window's frame to `r` (window rectangle), and its client inside a border.
void ApplyGeometry(WindowEntry& entry, const QRect& r);
// Shows the frame; top-level windows take activation unless told not to.
void ShowFrame(WindowEntry& entry, int nCmdShow, bool noActivate);
// The window's entry, with the visible and disabled bits read back from its widget.
WindowEntry* FindSynced(HWND hwnd);
