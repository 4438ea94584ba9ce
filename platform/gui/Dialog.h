// CDialog: a window built from a dialog template, modal (DoModal) or modeless (Create).
#pragma once

#include <memory>
#include <string>

#include "CommCtrl.h"
#include "Wnd.h"

class CDataExchange;
class CFont;
class QEventLoop;
struct DialogTemplate;

// The controls come from the template's items, their rectangles converted from dialog units
// with the dialog font's average character width and height (x * width / 4, y * height / 8,
// rounded). The font is the drawing layer's default GUI font at the template's point size:
// the faces templates name ("MS Sans Serif") are not on Linux.
//
// Keys: every key message for a window of the dialog reaches PreTranslateMessage of the
// windows it lies in, innermost first; the dialog's own handling turns Escape into IDCANCEL
// (so a page that must not close swallows it there) and, in a top-level dialog, Return into
// IDOK (or a click of the focused push button). Tab, Shift+Tab and mnemonics are Qt's.
class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    using CWnd::Create;
    // A modeless dialog: a child of `pParentWnd` for a WS_CHILD template (a tab's page), else a
    // top-level window it owns. Shown after OnInitDialog when the template is WS_VISIBLE.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Runs the dialog modally until EndDialog; returns its result, -1 if it could not be made.
    // The window is destroyed before DoModal returns.
    virtual int DoModal();
    // Ends a modal dialog's loop with `nResult` (a modeless dialog is hidden). Never a close
    // request: the window manager's close is SC_CLOSE, this is the program's own end.
    void EndDialog(int nResult);

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // The base binds and fills the controls (UpdateData(FALSE)); TRUE puts the focus on the
    // first tab stop.
    virtual BOOL OnInitDialog();
    virtual void OnOK();      // UpdateData(TRUE), then EndDialog(IDOK)
    virtual void OnCancel();  // EndDialog(IDCANCEL)
    BOOL PreTranslateMessage(MSG* pMsg) override;

    void SetDlgItemText(int nID, LPCSTR lpszString);
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const;
    int GetDlgItemText(int nID, std::string& rString) const;
    void GotoDlgCtrl(CWnd* pWndCtrl);
    // Dialog units to pixels with this dialog's font (valid once the window exists).
    void MapDialogRect(RECT* lpRect) const;
    // The average character width and the character height of the dialog font.
    CSize GetBaseUnits() const { return m_baseUnits; }

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCmdMsg(UINT nID, int nCode) override;
    void OnClose() override;  // a cancel request, as the dialog manager makes it

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

private:
    BOOL CreateFromTemplate(const DialogTemplate& dialog, CWnd* pParentWnd, bool modal);

    std::unique_ptr<CFont> m_font;
    CSize m_baseUnits;
    QEventLoop* m_loop = nullptr;
    bool m_modal = false;
    bool m_ended = false;
    int m_nModalResult = -1;
};
