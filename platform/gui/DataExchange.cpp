// The data exchange steps and their two validation messages.
#include "DataExchange.h"

#include <charconv>
#include <cstdio>
#include <string>

#include "CommCtrl.h"
#include "MessageBox.h"

namespace {

// A whole decimal number: blanks, an optional sign, digits, blanks; nothing else, no overflow.
bool ParseWholeNumber(const std::string& text, int& value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && blank(text[first])) {
        ++first;
    }
    while (last > first && blank(text[last - 1])) {
        --last;
    }
    // `from_chars` accepts a minus but no plus, so the plus is skipped here. "+-5" has to be
    // refused by hand, or it would be read as -5.
    if (first < last && text[first] == '+') {
        ++first;
        if (first < last && text[first] == '-') {
            return false;
        }
    }
    if (first == last) {
        return false;
    }
    int parsed = 0;
    const auto [end, ec] = std::from_chars(text.data() + first, text.data() + last, parsed);
    // The error code covers missing digits and overflow, such as 2147483648 for a 32-bit int; the
    // end position catches leftovers, as in "12a". `value` is untouched on failure.
    if (ec != std::errc() || end != text.data() + last) {
        return false;
    }
    value = parsed;
    return true;
}

}  // namespace

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

HWND CDataExchange::PrepareCtrl(int nIDC) {
    CWnd* item = m_pDlgWnd != nullptr ? m_pDlgWnd->GetDlgItem(nIDC) : nullptr;
    // `Fail` throws, so `item` is valid below. The remembered control is still the previous one at
    // this point.
    if (item == nullptr) {
        Fail();
    }
    m_idLastControl = nIDC;
    m_bEditLastControl = FALSE;
    return item->GetSafeHwnd();
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    const HWND hwnd = PrepareCtrl(nIDC);
    // Must come after `PrepareCtrl`, which clears the flag.
    m_bEditLastControl = TRUE;
    return hwnd;
}

void CDataExchange::Fail() {
    CWnd* control = m_pDlgWnd != nullptr && m_idLastControl != 0
                        ? m_pDlgWnd->GetDlgItem(m_idLastControl)
                        : nullptr;
    // The focus moves only when reading from the controls; the exception is thrown either way.
    if (control != nullptr && m_bSaveAndValidate) {
        control->SetFocus();
        if (m_bEditLastControl) {
            control->SendMessage(EM_SETSEL, 0, -1);
        }
    }
    throw CUserException();
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // An object that already has a window is left alone, so repeated exchanges don't bind it
    // again.
    if (rControl.GetSafeHwnd() != nullptr) {
        return;
    }
    const HWND hwnd = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(hwnd)) {
        pDX->Fail();
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    CWnd* edit = CWnd::FromHandle(pDX->PrepareEditCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        int parsed = 0;
        if (!ParseWholeNumber(edit->GetWindowText(), parsed)) {
            AfxMessageBox("Please enter a whole number.", MB_OK | MB_ICONEXCLAMATION);
            pDX->Fail();
        }
        // Reached only after a successful parse; until then the caller's value is unchanged.
        value = parsed;
        return;
    }
    const std::string text = std::to_string(value);
    if (edit->GetWindowText() != text) {
        edit->SetWindowText(text.c_str());
    }
}

void DDX_Slider(CDataExchange* pDX, int nIDC, int& value) {
    CWnd* slider = CWnd::FromHandle(pDX->PrepareCtrl(nIDC));
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(slider->SendMessage(TBM_GETPOS));
    } else {
        slider->SendMessage(TBM_SETPOS, TRUE, value);
    }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    // Both limits are allowed. Call this right after the step that read the value: a failure puts
    // the focus on the control prepared last.
    if (!pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) {
        return;
    }
    char message[96];
    std::snprintf(message, sizeof message, "Please enter a number between %d and %d.", minVal,
                  maxVal);
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
    pDX->Fail();
}
