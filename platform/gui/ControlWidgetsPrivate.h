// What the standard controls' sources share. Only the layer's own sources include this.
#pragma once

#include <QRect>
#include <QString>
#include <string>

#include "CommCtrl.h"
#include "WinMessages.h"

class QWidget;

// The window a widget is, or null before it has a handle (not its parent's).
HWND OwnHandle(const QWidget* widget);
DWORD StyleOf(HWND hwnd);
int IdOf(HWND hwnd);

// Controls report to their parent window, as in Win32.
void SendCommand(const QWidget* widget, WORD code);
LRESULT SendNotify(const QWidget* widget, NMHDR& header, UINT code);
void SendScroll(const QWidget* widget, UINT message, UINT code, int pos);

std::string TextOf(const QString& text);
// Copies `text` with its terminator into `buffer` (when not null); returns its length in bytes.
int CopyText(const QString& text, char* buffer);
// A whole decimal number with optional sign and surrounding blanks.
bool ParseInt(const QString& text, int& value);

// The window procedures of the control classes.
LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SliderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SpinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The widgets, at `rect` where the factory takes it (the caller places the others).
QWidget* MakeStaticWidget(QWidget* parent, DWORD style, const QString& label, const QRect& rect,
                          UINT imageId);
QWidget* MakeButtonWidget(QWidget* parent, const QString& label);
QWidget* MakeEditWidget(QWidget* parent, DWORD style, const QString& label);
// A drop-down list keeps only the rectangle's width; its height sizes the dropped list.
QWidget* MakeComboWidget(QWidget* parent, DWORD style, const QRect& rect);
QWidget* MakeSliderWidget(QWidget* parent, DWORD style);
QWidget* MakeSpinWidget(QWidget* parent, DWORD style);
QWidget* MakeTabWidget(QWidget* parent, DWORD style);

bool IsStaticWidget(const QWidget* widget);
bool IsSpinWidget(const QWidget* widget);
// The strip of a tab control, which takes the focus and the font; null for other widgets.
QWidget* TabStripOf(QWidget* widget);
