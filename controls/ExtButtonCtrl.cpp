// CExtButtonCtrl: set-up, hover and press tracking, buffered painting and the owner drawing.
#include "ExtButtonCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "Brush.h"
#include "FontSet.h"
#include "Icon.h"
#include "MemoryDC.h"
#include "PaintDC.h"
#include "SysColors.h"
#include "SystemMetrics.h"

namespace {

constexpr COLORREF kDefaultPressedFill = 0x006464FF;
constexpr COLORREF kDefaultHoverFill = 0x0064FF64;
constexpr COLORREF kFillPressedText = 0x00646464;
constexpr DWORD kHorzAlignMask = 0x300;
constexpr DWORD kVertAlignMask = 0xC00;

// A resource name as the id it stands for: MAKEINTRESOURCE(id) or "#id"; 0 for anything else.
UINT ResourceId(LPCSTR lpszName) {
    if (lpszName == nullptr) {
        return 0;
    }
    if (IS_INTRESOURCE(lpszName)) {
        return LOWORD(reinterpret_cast<std::uintptr_t>(lpszName));
    }
    return lpszName[0] == '#' ? static_cast<UINT>(std::atoi(lpszName + 1)) : 0;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

CExtButtonCtrl::CExtButtonCtrl()
    : m_crBtnText(GetSysColor(COLOR_BTNTEXT)),
      m_crBtnFace(GetSysColor(COLOR_BTNFACE)),
      m_crBtnHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_crBtnShadow(GetSysColor(COLOR_BTNSHADOW)) {}

CExtButtonCtrl::~CExtButtonCtrl() {
    FreeImages();
}

// Colours.

void CExtButtonCtrl::SetBtnColors(COLORREF crFace, COLORREF crHighlight, COLORREF crShadow,
                                  COLORREF crText) {
    SetBtnFaceColor(crFace);
    SetBtnHighlightColor(crHighlight);
    SetBtnShadowColor(crShadow);
    SetBtnTextColor(crText);
    m_bCustomColors = TRUE;
}

void CExtButtonCtrl::SetBtnFaceColor(COLORREF crFace) {
    m_crBtnFace = crFace;
}

COLORREF CExtButtonCtrl::GetBtnFaceColor() const {
    return m_crBtnFace;
}

void CExtButtonCtrl::SetBtnHighlightColor(COLORREF crHighlight) {
    m_crBtnHighlight = crHighlight;
}

void CExtButtonCtrl::SetBtnShadowColor(COLORREF crShadow) {
    m_crBtnShadow = crShadow;
}

void CExtButtonCtrl::SetBtnTextColor(COLORREF crText) {
    m_crBtnText = crText;
}

void CExtButtonCtrl::SetFillColors(COLORREF crFrame, COLORREF crHoverFill, COLORREF crPressedFill) {
    m_crFrame = crFrame;
    m_crHoverFill = crHoverFill;
    m_crPressedFill = crPressedFill;
    m_bCustomFill = TRUE;
}

// Images.

BOOL CExtButtonCtrl::SetImageSize(int cx, int cy, BOOL bRedraw) {
    m_cxImage = cx;
    m_cyImage = cy;
    if (bRedraw) {
        Redraw();
    }
    return TRUE;
}

BOOL CExtButtonCtrl::LoadIcons(int cx, int cy, LPCSTR lpszIcon, LPCSTR lpszIconPressed,
                               BOOL bRedraw) {
    FreeImages();
    const UINT nIcon = ResourceId(lpszIcon);
    m_hIconNormal = nIcon != 0 ? LoadIconImage(nIcon, cx, cy) : nullptr;
    if (m_hIconNormal == nullptr) {
        return FALSE;
    }
    if (lpszIconPressed != nullptr) {
        const UINT nPressed = ResourceId(lpszIconPressed);
        m_hIconPressed = nPressed != 0 ? LoadIconImage(nPressed, cx, cy) : nullptr;
        if (m_hIconPressed == nullptr) {
            return FALSE;
        }
    }
    return SetImageSize(cx, cy, bRedraw);
}

BOOL CExtButtonCtrl::LoadIconsById(int cx, int cy, UINT nIDIcon, UINT nIDIconPressed, BOOL) {
    return LoadIcons(
        cx, cy, MAKEINTRESOURCE(static_cast<WORD>(nIDIcon)),
        nIDIconPressed != 0 ? MAKEINTRESOURCE(static_cast<WORD>(nIDIconPressed)) : nullptr, TRUE);
}

BOOL CExtButtonCtrl::SetIcons(int cx, int cy, HICON hIcon, HICON hIconPressed, BOOL bRedraw) {
    // The button owns the icons it held: a replaced one would otherwise never be destroyed.
    for (HICON hOld : {m_hIconNormal, m_hIconPressed}) {
        if (hOld != nullptr && hOld != hIcon && hOld != hIconPressed) {
            DestroyIcon(hOld);
        }
    }
    m_hIconNormal = hIcon;
    m_hIconPressed = hIconPressed;
    return SetImageSize(cx, cy, bRedraw);
}

BOOL CExtButtonCtrl::LoadBitmaps(int cx, int cy, UINT nIDBitmap, BOOL bRedraw) {
    FreeImages();
    m_hBitmapNormal = LoadSysColorBitmap(nIDBitmap, FALSE);
    if (m_hBitmapNormal == nullptr) {
        return FALSE;
    }
    m_hBitmapDisabled = LoadSysColorBitmap(nIDBitmap, TRUE);
    if (m_hBitmapDisabled == nullptr) {
        return FALSE;
    }
    return SetImageSize(cx, cy, bRedraw);
}

BOOL CExtButtonCtrl::SetImageTextPos(int xImage, int yImage, int xText, int yText, BOOL bRedraw) {
    m_xImage = xImage;
    m_yImage = yImage;
    m_xText = xText;
    m_yText = yText;
    if (bRedraw) {
        Redraw();
    }
    m_bFixedPos = TRUE;
    return TRUE;
}

DWORD CExtButtonCtrl::GetExtStyle() const {
    return m_dwExtStyle;
}

void CExtButtonCtrl::RemoveImages() {
    if (m_cxImage == 0 && m_cyImage == 0) {
        return;
    }
    FreeImages();
    m_cxImage = m_cyImage = 0;
    m_xImage = m_yImage = 0;
    m_xText = m_yText = 0;
    Redraw();
}

void CExtButtonCtrl::FreeImages() {
    for (HICON* phIcon : {&m_hIconNormal, &m_hIconPressed}) {
        if (*phIcon != nullptr) {
            DestroyIcon(*phIcon);
            *phIcon = nullptr;
        }
    }
    for (HBITMAP* phBitmap : {&m_hBitmapNormal, &m_hBitmapDisabled}) {
        if (*phBitmap != nullptr) {
            DeleteObject(*phBitmap);
            *phBitmap = nullptr;
        }
    }
}

// The resource's black, greys and white in the system colours (normal) or in black and white
// (disabled), each compared with the resource's own colours so that none is mapped twice.
HBITMAP CExtButtonCtrl::LoadSysColorBitmap(UINT nIDBitmap, BOOL bDisabled) {
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    const COLORMAP map[] = {
        {RGB(0, 0, 0), bDisabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNTEXT)},
        {RGB(128, 128, 128), bDisabled ? kWhite : GetSysColor(COLOR_BTNSHADOW)},
        {RGB(192, 192, 192), bDisabled ? kWhite : GetSysColor(COLOR_BTNFACE)},
        {kWhite, bDisabled ? kWhite : GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    return CreateMappedBitmap(nIDBitmap, 0, map, 4);
}

// Set-up.

void CExtButtonCtrl::PreSubclassWindow() {
    CButton::PreSubclassWindow();
    PostDeferredInit();
}

int CExtButtonCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CButton::OnCreate(lpCreateStruct) == -1) {
        return -1;
    }
    PostDeferredInit();
    return 0;
}

void CExtButtonCtrl::PostDeferredInit() {
    if (m_nInitCookie == 0) {
        return;
    }
    ++m_nInitCookie;
    PostMessage(WM_DEFERRED_INIT, 0, static_cast<LPARAM>(m_nInitCookie));
}

LRESULT CExtButtonCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DEFERRED_INIT) {
        return OnDeferredInit(wParam, lParam);
    }
    return CButton::WindowProc(message, wParam, lParam);
}

LRESULT CExtButtonCtrl::OnDeferredInit(WPARAM, LPARAM lParam) {
    // Only the latest request counts; earlier ones are still in the queue.
    if (static_cast<std::uint32_t>(lParam) == m_nInitCookie) {
        m_nInitCookie = 0;
        ModifyStyle(0, BS_OWNERDRAW);
        SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetFontSet().m_fontBold.m_hObject), TRUE);
    }
    return 0;
}

void CExtButtonCtrl::OnDestroy() {
    CButton::OnDestroy();
    m_nInitCookie = 1;
}

// Painting.

void CExtButtonCtrl::Redraw() {
    if (GetSafeHwnd() != nullptr) {
        InvalidateRect(nullptr, TRUE);
    }
}

void CExtButtonCtrl::OnPaint() {
    CPaintDC dc(this);
    CRect rect;
    GetClientRect(&rect);
    CMemoryDC memDC(&dc, &rect, GetSysColor(COLOR_BTNFACE));
    // An owner-drawn button answers with the owner-draw request, which reaches DrawItem.
    DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memDC.GetSafeHdc()), 0);
}

BOOL CExtButtonCtrl::OnEraseBkgnd(CDC*) {
    return FALSE;
}

// Hover and press tracking.

void CExtButtonCtrl::OnMouseMove(UINT, CPoint) {
    if ((GetExtStyle() & EBS_HOVER_MASK) != 0) {
        SetTimer(IDT_HOVER, 10);
        CheckHover();
    }
    Default();
}

void CExtButtonCtrl::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == IDT_HOVER && !CheckHover()) {
        return;
    }
    Default();
}

BOOL CExtButtonCtrl::CheckHover() {
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    POINT ptCursor;
    GetCursorPos(&ptCursor);
    // A hidden button (its window hidden to the tray with the pointer still on the spot) has no
    // hover to show: without this the 10 ms timer would run for as long as the pointer stays.
    if (m_bMouseDown || !rcWindow.PtInRect(ptCursor) || !IsWindowVisible()) {
        KillTimer(IDT_HOVER);
        m_bMouseOver = FALSE;
        if (m_bOverDrawn) {
            InvalidateRect(nullptr, TRUE);
        }
        m_bOverDrawn = FALSE;
        return FALSE;
    }
    if ((GetExtStyle() & EBS_HOVER_MASK) != 0 && !m_bOverDrawn) {
        m_bMouseOver = TRUE;
        InvalidateRect(nullptr, TRUE);
        m_bOverDrawn = TRUE;
    }
    return TRUE;
}

void CExtButtonCtrl::OnLButtonDown(UINT, CPoint) {
    if (!m_bMouseDown) {
        m_bMouseDown = TRUE;
        InvalidateRect(nullptr, TRUE);
    }
    Default();
}

void CExtButtonCtrl::OnLButtonUp(UINT, CPoint) {
    if (m_bMouseDown) {
        m_bMouseDown = FALSE;
        InvalidateRect(nullptr, TRUE);
    }
    Default();
}

void CExtButtonCtrl::OnLButtonDblClk(UINT, CPoint) {
    // A quick second click presses the button again instead of being lost as a double-click.
    POINT pt;
    GetCursorPos(&pt);
    ScreenToClient(&pt);
    SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    Default();
}

void CExtButtonCtrl::OnSysColorChange() {
    CButton::OnSysColorChange();
    if (!m_bCustomColors) {
        m_crBtnFace = GetSysColor(COLOR_BTNFACE);
        m_crBtnShadow = GetSysColor(COLOR_BTNSHADOW);
        m_crBtnHighlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        m_crBtnText = GetSysColor(COLOR_BTNTEXT);
    }
}

// Owner drawing.

BOOL CExtButtonCtrl::IsFillLook() const {
    const DWORD dwStyle = GetExtStyle();
    return (dwStyle & EBS_FLAT) == 0 && (dwStyle & EBS_FILL) != 0;
}

CPoint CExtButtonCtrl::CentredPos(int cx, int cy) const {
    CRect rcClient;
    GetClientRect(&rcClient);
    const int x = (GetExtStyle() & EBS_IMAGE_ABOVE) != 0 ? std::max(0, (rcClient.Width() - cx) / 2)
                                                         : m_nMargin;
    return {x, std::max(0, (rcClient.Height() - cy) / 2)};
}

void CExtButtonCtrl::FillPattern(CDC* pDC, const CRect& rect) {
    static const WORD kRows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    BYTE bits[16];
    for (int i = 0; i < 8; ++i) {
        bits[2 * i] = static_cast<BYTE>(kRows[i]);
        bits[2 * i + 1] = 0;
    }
    CBitmap bitmap;
    bitmap.CreateBitmap(8, 8, 1, 1, bits);
    CBrush brush;
    brush.CreatePatternBrush(&bitmap);
    const COLORREF crOldBk = pDC->SetBkColor(GetSysColor(COLOR_BTNFACE));
    const COLORREF crOldText = pDC->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    pDC->PatBlt(rect.left, rect.top, rect.Width(), rect.Height(), PATCOPY);
    pDC->SetTextColor(crOldText);
    pDC->SetBkColor(crOldBk);
    if (pOldBrush != nullptr) {
        pDC->SelectObject(pOldBrush);
    }
}

void CExtButtonCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    if (pDC == nullptr) {
        return;
    }
    const UINT nState = lpDrawItemStruct->itemState;
    const BOOL bPressed = (nState & ODS_SELECTED) != 0;
    const DWORD dwStyle = GetExtStyle();
    CRect rect = lpDrawItemStruct->rcItem;

    const int nSavedDC = pDC->SaveDC();
    POINT ptCursor;
    GetCursorPos(&ptCursor);
    ScreenToClient(&ptCursor);

    const COLORREF crFace = GetBtnFaceColor();
    pDC->FillSolidRect(&rect, crFace);
    COLORREF crTextBk = crFace;

    if ((dwStyle & EBS_PATTERN) != 0 && bPressed) {
        FillPattern(pDC, rect);
    }

    if ((dwStyle & EBS_FLAT) != 0) {
        if (bPressed) {
            pDC->Draw3dRect(&rect, m_crBtnShadow, m_crBtnHighlight);
        } else if (m_bMouseOver) {
            pDC->Draw3dRect(&rect, m_crBtnHighlight, m_crBtnShadow);
        }
    } else if ((dwStyle & EBS_FILL) != 0) {
        if (m_bMouseOver || bPressed) {
            const COLORREF crFrame = m_bCustomFill ? m_crFrame : GetSysColor(COLOR_HIGHLIGHT);
            const COLORREF crFill = bPressed
                                        ? (m_bCustomFill ? m_crPressedFill : kDefaultPressedFill)
                                        : (m_bCustomFill ? m_crHoverFill : kDefaultHoverFill);
            pDC->Draw3dRect(&rect, crFrame, crFrame);
            CRect rcFill = rect;
            rcFill.DeflateRect(1, 1);
            pDC->FillSolidRect(&rcFill, crFill);
            crTextBk = crFill;
        }
    } else if ((dwStyle & EBS_THIN) != 0) {
        const COLORREF crLight = GetSysColor(COLOR_BTNHIGHLIGHT);
        const COLORREF crDark = GetSysColor(COLOR_BTNSHADOW);
        pDC->Draw3dRect(&rect, bPressed ? crDark : crLight, bPressed ? crLight : crDark);
    } else {
        const COLORREF crDarkest = GetSysColor(COLOR_3DDKSHADOW);
        pDC->Draw3dRect(&rect, bPressed ? crDarkest : m_crBtnHighlight,
                        bPressed ? m_crBtnHighlight : crDarkest);
        rect.DeflateRect(1, 1);
        pDC->Draw3dRect(&rect, bPressed ? m_crBtnShadow : crFace,
                        bPressed ? crFace : m_crBtnShadow);
    }

    const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF crOldBk = pDC->SetBkColor(crTextBk);

    DrawBtnText(pDC, nState, rect);
    DrawIconImage(pDC, nState, rect);
    DrawBitmapImage(pDC, nState, rect);

    if ((dwStyle & EBS_FOCUSRECT) != 0 && (nState & ODS_FOCUS) != 0) {
        const COLORREF crOldText = pDC->SetTextColor(RGB(0, 0, 0));
        CRect rcFocus = rect;
        rcFocus.DeflateRect(2, 2);
        pDC->DrawFocusRect(&rcFocus);
        pDC->SetTextColor(crOldText);
    }

    pDC->RestoreDC(nSavedDC);
    pDC->SetBkColor(crOldBk);
    pDC->SetBkMode(nOldBkMode);
}

std::string CExtButtonCtrl::GetBtnText(BOOL bStrip) const {
    std::string text = GetWindowText();
    if (!bStrip) {
        return text;
    }
    const bool bDoubled = text.find("&&") != std::string::npos;
    if (bDoubled) {
        ReplaceAll(text, "&&", "^^");
    }
    std::erase(text, '&');
    if (bDoubled) {
        ReplaceAll(text, "^^", "&&");
    }
    return text;
}

CPoint CExtButtonCtrl::GetImagePos(CDC* pDC, UINT nState, const CRect& rect, BOOL bNoPushOffset) {
    const std::string text = GetBtnText(TRUE);
    SIZE size{};
    pDC->GetTextExtentPoint32(text.c_str(), static_cast<int>(text.size()), &size);

    CPoint pt;
    if (m_bFixedPos) {
        pt = CPoint(m_xImage, m_yImage);
    } else {
        pt = CentredPos(m_cxImage, m_cyImage);
        pt.x = m_nMargin;
        const DWORD dwAlign = GetStyle() & kHorzAlignMask;
        if ((GetExtStyle() & EBS_IMAGE_ABOVE) != 0) {
            if (!text.empty()) {
                pt.y -= size.cy / 2 + m_nSpacing / 2;
            }
            if (dwAlign == BS_CENTER || dwAlign == 0) {
                pt.x = rect.left + std::max(0, (rect.Width() - m_cxImage) / 2);
            } else if (dwAlign == BS_RIGHT) {
                pt.x = rect.right - m_nMargin - m_cxImage;
            }
        } else if (text.empty()) {
            if (dwAlign == BS_CENTER && rect.Width() >= m_cxImage) {
                pt.x = (rect.Width() - m_cxImage) / 2;
            }
            if ((GetStyle() & kVertAlignMask) == BS_VCENTER && rect.Height() >= m_cyImage) {
                pt.y = (rect.Height() - m_cyImage) / 2;
            }
        }
    }
    if ((nState & ODS_SELECTED) != 0 && !bNoPushOffset) {
        ++pt.x;
        ++pt.y;
    }
    return pt;
}

void CExtButtonCtrl::DrawIconImage(CDC* pDC, UINT nState, const CRect& rect) {
    if (m_hIconNormal == nullptr) {
        return;
    }
    const CPoint pt = GetImagePos(pDC, nState, rect, m_hIconPressed != nullptr);
    const HICON hIcon =
        m_hIconPressed != nullptr && (nState & ODS_SELECTED) != 0 ? m_hIconPressed : m_hIconNormal;
    pDC->DrawState(pt, CSize(m_cxImage, m_cyImage), hIcon,
                   DST_ICON | ((nState & ODS_DISABLED) != 0 ? DSS_DISABLED : DSS_NORMAL));
}

void CExtButtonCtrl::DrawBitmapImage(CDC* pDC, UINT nState, const CRect& rect) {
    const BOOL bDisabled = (nState & ODS_DISABLED) != 0;
    const HBITMAP hBitmap = bDisabled ? m_hBitmapDisabled : m_hBitmapNormal;
    if (hBitmap == nullptr) {
        return;
    }
    const CPoint pt = GetImagePos(pDC, nState, rect, FALSE);
    pDC->DrawState(pt, CSize(m_cxImage, m_cyImage), hBitmap,
                   DST_BITMAP | (bDisabled ? DSS_DISABLED : DSS_NORMAL));
}

void CExtButtonCtrl::DrawBtnText(CDC* pDC, UINT nState, const CRect& rect) {
    const std::string stripped = GetBtnText(TRUE);
    if (stripped.empty()) {
        return;
    }
    const auto hFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    CFont* pOldFont = hFont != nullptr ? pDC->SelectObject(CFont::FromHandle(hFont)) : nullptr;
    SIZE size{};
    pDC->GetTextExtentPoint32(stripped.c_str(), static_cast<int>(stripped.size()), &size);

    const DWORD dwStyle = GetExtStyle();
    const BOOL bImageAbove = (dwStyle & EBS_IMAGE_ABOVE) != 0;
    CPoint pt;
    if (m_bFixedPos) {
        pt = CPoint(m_xText, m_yText);
    } else {
        pt = CentredPos(size.cx, size.cy);
        pt.x = m_nMargin;
        if (bImageAbove) {
            pt.y += m_cyImage / 2 + m_nSpacing / 2;
        }
        const DWORD dwAlign = GetStyle() & kHorzAlignMask;
        if (dwAlign == BS_CENTER || dwAlign == 0) {
            const int f = m_nMargin + (bImageAbove ? 0 : m_cxImage);
            pt.x = f + (rect.right - size.cx - f - m_nMargin) / 2;
        } else if (dwAlign == BS_RIGHT) {
            pt.x = rect.right - size.cx - m_nMargin;
        } else if (dwAlign == BS_LEFT && !bImageAbove) {
            pt.x = m_nMargin + m_nSpacing + m_cxImage;
        }
    }
    const BOOL bPressed = (nState & ODS_SELECTED) != 0;
    if (bPressed && !IsFillLook()) {
        ++pt.x;
        ++pt.y;
    }

    COLORREF crText = m_crBtnText;
    if ((nState & ODS_DISABLED) != 0) {
        crText = GetSysColor(COLOR_GRAYTEXT);
    } else if (IsFillLook() && bPressed) {
        crText = kFillPressedText;
    }
    pDC->SetTextColor(crText);
    pDC->SetTextAlign(TA_LEFT | TA_TOP);
    pDC->DrawState(pt, CSize(size), GetBtnText(FALSE), DST_PREFIXTEXT);
    if (pOldFont != nullptr) {
        pDC->SelectObject(pOldFont);
    }
}
