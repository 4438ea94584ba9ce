// CHyperLink: a static text that acts as a link: colours, hand cursor, tool tip, shell "open".
#pragma once

#include <cstdint>
#include <string>

#include "Cursor.h"
#include "DeferredInit.h"
#include "Font.h"
#include "Shell.h"
#include "Static.h"
#include "ToolTipCtrl.h"

// Bound to a static (DDX_Control) or created as a window of its own. The owner sets the URL,
// colours, underline and m_strTipText before the deferred set-up runs (in OnInitDialog); the
// set-up registers the tip and, for a text static without a URL, takes its text as the URL.
// Only the text itself is active (hover, cursor, click); a static that is not plain text is
// active all over and keeps its parent's colours. A focused link opens on Return or Space.
class CHyperLink : public CStatic {
public:
    CHyperLink();
    ~CHyperLink() override;

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    virtual void SetUrl(const std::string& strUrl);
    virtual std::string GetUrl() const;
    virtual void SetLinkColors(COLORREF crLink, COLORREF crVisited, COLORREF crHover);
    virtual COLORREF GetLinkColor() const;
    virtual COLORREF GetVisitedColor() const;
    virtual COLORREF GetHoverColor() const;
    virtual void SetVisited(bool bVisited);
    virtual bool IsVisited() const;
    virtual void SetHandCursor(HCURSOR hCursor);
    virtual HCURSOR GetHandCursor() const;
    virtual void SetUnderlined(bool bUnderlined);
    virtual bool IsUnderlined() const;
    // -1 (0xFFFFFFFF) stands for the system button-face colour.
    virtual void SetBackColor(COLORREF crBack);
    virtual COLORREF GetBackColor() const;
    // Opens `lpszUrl`, or the link's URL when null, with the verb "open"; the shell's result.
    virtual HINSTANCE OpenUrl(LPCSTR lpszUrl, int nShowCmd);
    // SS_LEFT, SS_CENTER or SS_RIGHT with no other bit of the low byte.
    virtual bool IsTextStyle() const;
    virtual bool IsPointerOverText() const;

    std::string m_strTipText;

protected:
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) override;
    LRESULT OnNcHitTest(CPoint point) override;
    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnPaint() override;
    void OnWindowPosChanged(WINDOWPOS* lpwndpos) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    LRESULT OnDeferredInit(WPARAM wParam, LPARAM lParam);

    CToolTipCtrl m_toolTip;
    CFont m_fontUnderlined;
    CFont m_fontPlain;
    bool m_bInitPending = true;
    bool m_bUnderlined = true;
    bool m_bHover = false;
    bool m_bVisited = false;
    std::string m_strUrl;
    HCURSOR m_hHandCursor = nullptr;
    COLORREF m_crLink;
    COLORREF m_crHover;
    COLORREF m_crVisited;
    std::int32_t m_crBack = -1;

private:
    COLORREF TextColor() const;
};
