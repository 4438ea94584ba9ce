// CExtButtonCtrl: an owner-drawn push button with an icon or bitmap and a flat, hover-aware look.
#pragma once

#include <cstdint>
#include <string>

#include "Bitmap.h"
#include "Button.h"
#include "DeferredInit.h"

class CDC;

// Looks (m_dwExtStyle). Of FLAT, THIN and FILL the first one set wins; none is the classic
// two-pixel 3-D border. The three of them also turn on hover tracking.
inline constexpr DWORD EBS_FLAT = 0x01;
inline constexpr DWORD EBS_THIN = 0x02;
inline constexpr DWORD EBS_IMAGE_ABOVE = 0x04;
inline constexpr DWORD EBS_FOCUSRECT = 0x10;
inline constexpr DWORD EBS_PATTERN = 0x20;
inline constexpr DWORD EBS_FILL = 0x40;
inline constexpr DWORD EBS_HOVER_MASK = EBS_FLAT | EBS_THIN | EBS_FILL;

// The hover check runs on this window timer while the pointer may be over the button.
inline constexpr UINT_PTR IDT_HOVER = 1;

// Shortly after it is attached (or created) the button makes itself owner-drawn and takes the
// shared bold font. It owns the icons and bitmaps it holds, including those given to SetIcons.
// Owners may write the public fields and invalidate the button.
class CExtButtonCtrl : public CButton {
public:
    CExtButtonCtrl();
    ~CExtButtonCtrl() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

    virtual void SetBtnColors(COLORREF crFace, COLORREF crHighlight, COLORREF crShadow,
                              COLORREF crText);
    virtual void SetBtnFaceColor(COLORREF crFace);
    virtual COLORREF GetBtnFaceColor() const;
    virtual void SetBtnHighlightColor(COLORREF crHighlight);
    virtual void SetBtnShadowColor(COLORREF crShadow);
    virtual void SetBtnTextColor(COLORREF crText);
    virtual void SetFillColors(COLORREF crFrame, COLORREF crHoverFill, COLORREF crPressedFill);
    // Resource names are ids (MAKEINTRESOURCE, or "#id"). FALSE if an icon is missing; a
    // missing pressed icon leaves the normal one loaded.
    virtual BOOL LoadIcons(int cx, int cy, LPCSTR lpszIcon, LPCSTR lpszIconPressed = nullptr,
                           BOOL bRedraw = TRUE);
    // Always repaints.
    virtual BOOL LoadIconsById(int cx, int cy, UINT nIDIcon, UINT nIDIconPressed = 0,
                               BOOL bRedraw = TRUE);
    // The button takes ownership of both icons.
    virtual BOOL SetIcons(int cx, int cy, HICON hIcon, HICON hIconPressed = nullptr,
                          BOOL bRedraw = TRUE);
    // The normal and disabled bitmaps made from one resource in the system colours.
    virtual BOOL LoadBitmaps(int cx, int cy, UINT nIDBitmap, BOOL bRedraw = TRUE);
    virtual BOOL SetImageTextPos(int xImage, int yImage, int xText, int yText, BOOL bRedraw = TRUE);
    virtual DWORD GetExtStyle() const;
    virtual void RemoveImages();
    virtual void FreeImages();
    virtual void DrawIconImage(CDC* pDC, UINT nState, const CRect& rect);
    virtual void DrawBtnText(CDC* pDC, UINT nState, const CRect& rect);
    virtual void DrawBitmapImage(CDC* pDC, UINT nState, const CRect& rect);
    // The window text; with `bStrip` the mnemonic markers are taken out (a literal "&&" stays).
    virtual std::string GetBtnText(BOOL bStrip) const;
    virtual CPoint GetImagePos(CDC* pDC, UINT nState, const CRect& rect, BOOL bNoPushOffset);

    HICON m_hIconNormal = nullptr;
    HICON m_hIconPressed = nullptr;
    HBITMAP m_hBitmapNormal = nullptr;
    HBITMAP m_hBitmapDisabled = nullptr;
    int m_cxImage = 0;
    int m_cyImage = 0;
    int m_xImage = 0;
    int m_yImage = 0;
    int m_xText = 0;
    int m_yText = 0;
    int m_nMargin = 4;
    int m_nSpacing = 8;
    DWORD m_dwExtStyle = EBS_FLAT;
    BOOL m_bMouseOver = FALSE;
    BOOL m_bFixedPos = FALSE;
    BOOL m_bMouseDown = FALSE;
    BOOL m_bCustomColors = FALSE;
    BOOL m_bOverDrawn = FALSE;
    COLORREF m_crBtnText;
    COLORREF m_crBtnFace;
    COLORREF m_crBtnHighlight;
    COLORREF m_crBtnShadow;
    COLORREF m_crHoverFill = 0;
    COLORREF m_crPressedFill = 0;
    COLORREF m_crFrame = 0;
    BOOL m_bCustomFill = FALSE;
    std::uint32_t m_nInitCookie = 1;  // 0: set up; else the number of the latest request

protected:
    void PreSubclassWindow() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* pDC) override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    void OnTimer(UINT_PTR nIDEvent) override;
    void OnLButtonDown(UINT nFlags, CPoint point) override;
    void OnLButtonUp(UINT nFlags, CPoint point) override;
    void OnLButtonDblClk(UINT nFlags, CPoint point) override;
    void OnSysColorChange() override;
    LRESULT OnDeferredInit(WPARAM wParam, LPARAM lParam);

private:
    void PostDeferredInit();
    // The timer check; FALSE when hovering ended and the tick needs no default handling.
    BOOL CheckHover();
    void Redraw();
    // The image size every image setter ends with; TRUE, as their results are.
    BOOL SetImageSize(int cx, int cy, BOOL bRedraw);
    // Where a w x h item starts before alignment: centred vertically, and horizontally with
    // the image above, else at the margin.
    CPoint CentredPos(int cx, int cy) const;
    // FILL counts only when FLAT does not take precedence.
    BOOL IsFillLook() const;
    static void FillPattern(CDC* pDC, const CRect& rect);
    static HBITMAP LoadSysColorBitmap(UINT nIDBitmap, BOOL bDisabled);
};
