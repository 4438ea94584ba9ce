// CAboutPage: binds and sets up the links, writes the version text in the bold font.
#include "AboutPage.h"

#include <algorithm>
#include <string>

#include "ClientDC.h"
#include "DataExchange.h"
#include "FontSet.h"
#include "Resource.h"

namespace {

constexpr const char kVersionText[] = "Tavolix v1.0";
constexpr COLORREF kLinkColor = RGB(0, 0, 255);
constexpr COLORREF kVisitedColor = RGB(128, 0, 128);
constexpr COLORREF kHoverColor = RGB(255, 0, 0);
constexpr int kPageMargin = 6;

int TextWidth(CWnd& wnd, const std::string& text) {
    CClientDC dc(&wnd);
    CFont* pOldFont = dc.SelectObject(wnd.GetFont());
    const int cx = dc.GetTextExtent(text).cx;
    dc.SelectObject(pOldFont);
    return cx;
}

}  // namespace

CAboutPage::CAboutPage(CWnd* pParent) : CDialog(IDD_ABOUT_PAGE, pParent) {}

void CAboutPage::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_HOMEPAGE_LINK, m_homepageLink);
    DDX_Control(pDX, IDC_EMAIL_LINK, m_emailLink);
}

BOOL CAboutPage::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == static_cast<WPARAM>(VK_ESCAPE)) {
        return TRUE;
    }
    return CDialog::PreTranslateMessage(pMsg);
}

BOOL CAboutPage::OnInitDialog() {
    CDialog::OnInitDialog();

    m_emailLink.SetUrl(std::string("mailto:") + kAuthorEmail + "?subject=Tavolix");
    m_emailLink.SetLinkColors(kLinkColor, kVisitedColor, kHoverColor);
    m_emailLink.SetUnderlined(true);
    m_emailLink.m_strTipText = std::string("eMail : ") + kAuthorEmail;

    m_homepageLink.SetUrl(kHomepageUrl);
    m_homepageLink.SetLinkColors(kLinkColor, kVisitedColor, kHoverColor);
    m_homepageLink.SetUnderlined(true);
    m_homepageLink.m_strTipText = kHomepageUrl;

    if (CWnd* pVersion = GetDlgItem(IDC_VERSION_TEXT)) {
        pVersion->SetWindowText(kVersionText);
        pVersion->SendMessage(WM_SETFONT,
                              reinterpret_cast<WPARAM>(static_cast<HFONT>(GetFontSet().m_fontBold)),
                              TRUE);
    }

    // "Written by :" ends where the e-mail link starts: keep a space between them.
    FitLinkToText(m_emailLink, TextWidth(m_emailLink, " "));
    FitLinkToText(m_homepageLink, 0);
    return TRUE;
}

// The template's link items are narrower than our texts, which would clip: widen each to its
// text (moved right by `nGap` pixels), within the page.
void CAboutPage::FitLinkToText(CHyperLink& link, int nGap) {
    CRect rc;
    link.GetWindowRect(&rc);
    ScreenToClient(&rc);
    CRect page;
    GetClientRect(&page);
    const int cxText = TextWidth(link, link.GetWindowText()) + 2;
    rc.OffsetRect(nGap, 0);
    rc.right = std::max<LONG>(rc.right, std::min<LONG>(rc.left + cxText, page.right - kPageMargin));
    link.MoveWindow(&rc, TRUE);
}
