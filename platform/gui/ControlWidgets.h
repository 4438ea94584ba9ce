// The Qt widgets behind the standard controls and their window classes (the layer's own).
#pragma once

#include <QRect>
#include <functional>

#include "DialogTemplate.h"
#include "WinMessages.h"

class CWnd;
class QWidget;

// The registered window class of a kind ("Button", "msctls_trackbar32", ...).
const char* ControlClassName(ControlKind kind);

// Builds the widget of a control inside `parent`, not yet a window. The rectangle is in
// pixels; a drop-down list keeps only its width (its height is the dropped list's).
QWidget* MakeControlWidget(ControlKind kind, const char* text, DWORD style, DWORD exStyle,
                           const QRect& rect, UINT imageId, QWidget* parent);
// What a window made from MakeControlWidget needs once it has its handle: the font (null for
// none), focus policy and the accessible name (null: the text without '&').
void FinishControlWindow(HWND hwnd, HFONT font, const char* accessibleName);
// Makes `buddy` the spin control's buddy (UDM_SETBUDDY): aligns the spin to it and, with
// UDS_ARROWKEYS, lets its up and down keys step the spin.
HWND SetSpinBuddy(HWND spin, HWND buddy);

// A control made by its class's Create: builds the widget, makes it the window of the object
// through `attach` (CWnd::CreateFromWidget), gives it its parent's font and shows it with
// WS_VISIBLE. FALSE without a parent window.
BOOL CreateControl(ControlKind kind, LPCSTR lpszText, DWORD dwStyle, const RECT& rect,
                   CWnd* pParentWnd, UINT nID,
                   const std::function<BOOL(QWidget*, const CREATESTRUCT&)>& attach);
