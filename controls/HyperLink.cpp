// CHyperLink: set-up, the hit test over the text, hover tick, buffered painting and opening.
#include "HyperLink.h"

#include "KeyboardLink.h"
#include "MemoryDC.h"
#include "PaintDC.h"
#include "SysColors.h"
#include "SystemMetrics.h"
#include "WindowDC.h"

namespace {

constexpr UINT kLinkCursor = 131;
constexpr UINT_PTR kHoverTimer = 1;
constexpr std::int32_t kSystemBack = -1;

}  // namespace

CHyperLink::CHyperLink() {
    m_hHandCursor = LoadCursor(kLinkCursor);
    m_crLink = RGB(0, 0, 128);
    m_crHover = RGB(0, 0, 255);
    m_crVisited = RGB(128, 0, 128);

    LOGFONT lf;
    GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof(LOGFONT), &lf);
    m_fontPlain.CreateFontIndirect(&lf);
    lf.lfUnderline = 1;
    m_fontUnderlined.CreateFontIndirect(&lf);

    // No window of ours exists yet, so the tip has no owner.
    m_toolTip.Create(this, 0);
    m_toolTip.SetDelayTime(TTDT_INITIAL, 400);
}

CHyperLink::~CHyperLink() = default;

// Properties.

void CHyperLink::SetUrl(const std::string& strUrl) {
    m_strUrl = strUrl;
}

std::string CHyperLink::GetUrl() const {
    return m_strUrl;
}

void CHyperLink::SetLinkColors(COLORREF crLink, COLORREF crVisited, COLORREF crHover) {
    m_crLink = crLink;
    m_crVisited = crVisited;
    m_crHover = crHover;
    if (GetSafeHwnd() != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

COLORREF CHyperLink::GetLinkColor() const {
    return m_crLink;
}

COLORREF CHyperLink::GetVisitedColor() const {
    return m_crVisited;
}

COLORREF CHyperLink::GetHoverColor() const {
    return m_crHover;
}

void CHyperLink::SetVisited(bool bVisited) {
    m_bVisited = bVisited;
    if (GetSafeHwnd() != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

bool CHyperLink::IsVisited() const {
    return m_bVisited;
}

void CHyperLink::SetHandCursor(HCURSOR hCursor) {
    m_hHandCursor = hCursor;
}

HCURSOR CHyperLink::GetHandCursor() const {
    return m_hHandCursor;
}

void CHyperLink::SetUnderlined(bool bUnderlined) {
    m_bUnderlined = bUnderlined;
    if (GetSafeHwnd() != nullptr) {
        CFont& font = m_bUnderlined ? m_fontUnderlined : m_fontPlain;
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
        InvalidateRect(nullptr, TRUE);
    }
}

bool CHyperLink::IsUnderlined() const {
    return m_bUnderlined;
}

void CHyperLink::SetBackColor(COLORREF crBack) {
    m_crBack = static_cast<std::int32_t>(crBack);
}

COLORREF CHyperLink::GetBackColor() const {
    return m_crBack == kSystemBack ? GetSysColor(COLOR_BTNFACE) : static_cast<COLORREF>(m_crBack);
}

HINSTANCE CHyperLink::OpenUrl(LPCSTR lpszUrl, int nShowCmd) {
    return ShellExecute(GetSafeHwnd(), "open", lpszUrl != nullptr ? lpszUrl : m_strUrl.c_str(),
                        nullptr, nullptr, nShowCmd);
}

bool CHyperLink::IsTextStyle() const {
    const DWORD dwType = GetStyle() & 0xFF;
    return dwType == SS_LEFT || dwType == SS_CENTER || dwType == SS_RIGHT;
}

bool CHyperLink::IsPointerOverText() const {
    if (!IsTextStyle()) {
        return true;
    }
    const std::string text = GetWindowText();
    CWindowDC dc(nullptr);
    const auto hFont =
        reinterpret_cast<HFONT>(const_cast<CHyperLink*>(this)->SendMessage(WM_GETFONT));
    CFont* pOldFont = hFont != nullptr ? dc.SelectObject(CFont::FromHandle(hFont)) : nullptr;
    SIZE size{};
    dc.GetTextExtentPoint32(text.c_str(), static_cast<int>(text.size()), &size);
    if (pOldFont != nullptr) {
        dc.SelectObject(pOldFont);
    }

    CRect rect;
    GetWindowRect(&rect);
    switch (GetStyle() & 0x3) {
        case SS_LEFT:
            rect.right = rect.left + size.cx;
            break;
        case SS_CENTER: {
            const int d = (rect.Width() - size.cx) / 2;
            rect.left += d;
            rect.right -= d;
            break;
        }
        case SS_RIGHT:
            rect.left = rect.right - size.cx;
            break;
        default:
            break;
    }
    POINT ptCursor;
    GetCursorPos(&ptCursor);
    return rect.PtInRect(ptCursor);
}

COLORREF CHyperLink::TextColor() const {
    if (m_bHover) {
        return m_crHover;
    }
    return m_bVisited ? m_crVisited : m_crLink;
}

// Set-up.

void CHyperLink::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    PostMessage(WM_DEFERRED_INIT, 0, 0);
}

int CHyperLink::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CStatic::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    SendMessage(WM_DEFERRED_INIT, 0, 0);
    return 0;
}

LRESULT CHyperLink::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEFERRED_INIT) {
        return OnDeferredInit(wParam, lParam);
    }
    return CStatic::WindowProc(message, wParam, lParam);
}

LRESULT CHyperLink::OnDeferredInit(WPARAM, LPARAM) {
    m_toolTip.AddTool(this, m_strTipText.c_str());
    if (!m_bInitPending) {
        return 0;
    }
    m_bInitPending = false;
    if (IsTextStyle() && m_strUrl.empty()) {
        m_strUrl = GetWindowText();
    }
    ModifyStyle(0, SS_NOTIFY);
    CFont& font = m_bUnderlined ? m_fontUnderlined : m_fontPlain;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
    const std::string text = GetWindowText();
    MakeKeyboardLink(*this, text.empty() ? m_strUrl : text, m_strUrl);
    return 0;
}

BOOL CHyperLink::PreTranslateMessage(MSG* pMsg) {
    m_toolTip.RelayEvent(pMsg);
    if (pMsg->hwnd == GetSafeHwnd() && pMsg->message == WM_KEYDOWN &&
        (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
        // The same as a click on the text; the dialog must not take Return as its default.
        m_bVisited = true;
        OpenUrl(nullptr, SW_SHOW);
        InvalidateRect(nullptr, TRUE);
        return TRUE;
    }
    return CStatic::PreTranslateMessage(pMsg);
}

// Colours and painting.

HBRUSH CHyperLink::CtlColor(CDC* pDC, UINT) {
    if (!IsTextStyle()) {
        return nullptr;
    }
    pDC->SetTextColor(TextColor());
    pDC->SetBkMode(TRANSPARENT);
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

BOOL CHyperLink::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CHyperLink::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    CMemoryDC memDC(&dc, &rect, GetBackColor());
    // The static paints its text into the surface, asking for its colours (CtlColor).
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.GetSafeHdc()), 0);
}

void CHyperLink::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
    CStatic::OnWindowPosChanged(lpwndpos);
    InvalidateRect(nullptr, TRUE);
    UpdateWindow();
}

// Mouse.

BOOL CHyperLink::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_hHandCursor != nullptr && IsPointerOverText()) {
        ::SetCursor(m_hHandCursor);
        return TRUE;
    }
    return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

LRESULT CHyperLink::OnNcHitTest(CPoint) {
    return HTCLIENT;
}

void CHyperLink::OnMouseMove(UINT nFlags, CPoint point) {
    if (IsTextStyle() && IsPointerOverText()) {
        SetTimer(kHoverTimer, 10);
    }
    CStatic::OnMouseMove(nFlags, point);
}

void CHyperLink::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == kHoverTimer && IsTextStyle()) {
        // A hidden link has no hover, so its timer must not outlive the window's showing.
        if (IsWindowVisible() && IsPointerOverText()) {
            m_bHover = true;
        } else {
            KillTimer(kHoverTimer);
            m_bHover = false;
        }
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
    CStatic::OnTimer(nIDEvent);
}

void CHyperLink::OnLButtonDown(UINT nFlags, CPoint point) {
    if (!IsPointerOverText()) {
        return;
    }
    CStatic::OnLButtonDown(nFlags, point);
    m_bVisited = true;
    OpenUrl(nullptr, SW_SHOW);
}
