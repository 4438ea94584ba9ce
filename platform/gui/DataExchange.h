// Dialog data exchange: CDataExchange and the DDX_/DDV_ steps a DoDataExchange runs in order.
#pragma once

#include "Wnd.h"

// Thrown by CDataExchange::Fail and caught by CDialog::UpdateData, which stops the exchange
// at the failing step (the steps before it stay done).
class CUserException {};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls to members (and validate); FALSE: the other way
    CWnd* m_pDlgWnd;
    int m_idLastControl = 0;
    BOOL m_bEditLastControl = FALSE;

    // The item `nIDC` of the dialog, remembered as the control a later failure points at;
    // a missing item fails the exchange.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the last control (selecting an edit's text) and ends the exchange.
    [[noreturn]] void Fail();
};

// Binds item `nIDC` to `rControl` once: the control object subclasses the item, so its
// PreSubclassWindow and handlers run from then on.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// An edit's text as a whole decimal number (optional sign and blanks around it). Reading text
// that is no such number says "Please enter a whole number." and fails; writing sets the text
// only when it differs.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
// A slider's position.
void DDX_Slider(CDataExchange* pDX, int nIDC, int& value);
// When reading: a value outside minVal..maxVal says "Please enter a number between <min> and
// <max>." and fails.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
