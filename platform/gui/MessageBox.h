// Message boxes: one seam that shows them (a modal Qt box) or records them (tests).
#pragma once

#include <string>

#include "WinMessages.h"

// Presents one message box and returns the button chosen (IDOK, IDCANCEL, ...).
class IMessageBoxPresenter {
public:
    virtual ~IMessageBoxPresenter() = default;
    // `owner` is the window the box belongs to, or null for the application's own box.
    virtual int Present(HWND owner, const std::string& text, const std::string& caption,
                        UINT type) = 0;
};

// Sets the presenter (null: the program's modal QMessageBox) and returns the one set before.
IMessageBoxPresenter* SetMessageBoxPresenter(IMessageBoxPresenter* presenter);

// Uses `presenter` for the life of the scope, then restores the one used before.
class CMessageBoxScope {
public:
    explicit CMessageBoxScope(IMessageBoxPresenter& presenter)
        : m_previous(SetMessageBoxPresenter(&presenter)) {}
    ~CMessageBoxScope() { SetMessageBoxPresenter(m_previous); }
    CMessageBoxScope(const CMessageBoxScope&) = delete;
    CMessageBoxScope& operator=(const CMessageBoxScope&) = delete;

private:
    IMessageBoxPresenter* m_previous;
};

// The application's message box: no owner window, the application's name as caption.
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// A message box of `owner` (CWnd::MessageBox); a null caption means the application's name.
int AfxPresentMessageBox(HWND owner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
// The caption boxes get when none is given.
std::string AfxGetAppName();
