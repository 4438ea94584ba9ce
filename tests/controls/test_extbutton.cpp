// The extended button: set-up, its pictures at rest, hovered, pressed and disabled through real
// mouse events, every look, the layout of icon and text, and the system-colour bitmap loader.
#include <QImage>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "Bitmap.h"
#include "DC.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "ExtButtonCtrl.h"
#include "FontSet.h"
#include "GuiFixture.h"
#include "Icon.h"
#include "PixelColor.h"
#include "SysColors.h"
#include "WindowDC.h"

namespace {

constexpr UINT kDialog = 950;
constexpr int kIconOnly = 1009;
constexpr int kStart = 1007;
constexpr int kAmpersand = 1010;
constexpr UINT kIconResource = 920;
constexpr UINT kTableBitmap = 910;  // 8 bits per pixel, with a colour table
constexpr UINT kTrueColourBitmap = 911;

using K = ControlKind;

const DialogItemTemplate kItems[] = {
    {kIconOnly, K::Button, "", WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 16, 14},
    {kStart, K::Button, "Start", WS_VISIBLE | WS_TABSTOP, 0, 30, 5, 50, 14},
    {kAmpersand, K::Button, "Fish && Chips", WS_VISIBLE | WS_TABSTOP, 0, 5, 25, 90, 14},
};
const DialogTemplate kTemplate = {kDialog, "Buttons", WS_POPUP | WS_VISIBLE, 0, 0,     0,
                                  120,     50,        "MS Sans Serif",       8, kItems};

constexpr COLORREF kFace = RGB(210, 210, 200);
constexpr COLORREF kLight = RGB(255, 255, 250);
constexpr COLORREF kShadow = RGB(100, 100, 110);
constexpr COLORREF kDarkest = RGB(20, 20, 30);
constexpr COLORREF kText = RGB(0, 0, 80);
constexpr COLORREF kGray = RGB(140, 140, 140);
constexpr COLORREF kSelection = RGB(0, 90, 200);
constexpr COLORREF kIconInk = RGB(200, 0, 200);

// Pixels of one colour in a picture.
QRect BoundsOf(const QImage& image, COLORREF color) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (ToColorRef(image.pixel(x, y)) == color) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

HICON SolidIcon(COLORREF color) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
    return CreateIconFromQt(image);
}

class CCommandDialog : public CDialog {
public:
    CCommandDialog() : CDialog(kDialog) {}
    std::vector<int> clicks;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == BN_CLICKED) {
            clicks.push_back(LOWORD(wParam));
        }
        return CDialog::OnCommand(wParam, lParam);
    }
};

class ExtButtonTest : public GuiFixture {
protected:
    void SetUp() override {
        for (const auto& [index, color] : {std::pair{COLOR_BTNFACE, kFace},
                                           {COLOR_BTNHIGHLIGHT, kLight},
                                           {COLOR_BTNSHADOW, kShadow},
                                           {COLOR_3DDKSHADOW, kDarkest},
                                           {COLOR_BTNTEXT, kText},
                                           {COLOR_GRAYTEXT, kGray},
                                           {COLOR_HIGHLIGHT, kSelection}}) {
            OverrideSysColor(index, color);
        }
        RegisterDialogTemplate(kTemplate);
        ASSERT_TRUE(dialog.Create(kDialog));
        // Constructed after the overrides: the button reads its colours when it is made.
        button.emplace();
        ASSERT_TRUE(button->SubclassDlgItem(kIconOnly, &dialog));
        PumpMessages();
    }
    void TearDown() override {
        button.reset();
        dialog.DestroyWindow();
        ResetSysColorOverrides();
    }

    // A frame's corner colours: top-left and bottom-right.
    static std::pair<COLORREF, COLORREF> Corners(const QImage& image) {
        return {ToColorRef(image.pixel(0, 0)),
                ToColorRef(image.pixel(image.width() - 1, image.height() - 1))};
    }

    // One owner-draw request of `button` on a memory DC of its size.
    QImage DrawItemWith(DWORD style, UINT state) {
        const CSize size = SizeOf(*button);
        button->m_dwExtStyle = style;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        CBitmap bitmap;
        bitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
        dc.SelectObject(&bitmap);
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.itemState = state;
        dis.hwndItem = button->GetSafeHwnd();
        dis.hDC = dc.GetSafeHdc();
        dis.rcItem = CRect(0, 0, size.cx, size.cy);
        button->DrawItem(&dis);
        return bitmap.GetQImage().copy();
    }

    CCommandDialog dialog;
    std::optional<CExtButtonCtrl> button;
};

TEST_F(ExtButtonTest, SetUpWaitsForTheQueueAndOnlyTheLatestRequestActs) {
    CExtButtonCtrl start;
    ASSERT_TRUE(start.SubclassDlgItem(kStart, &dialog));
    EXPECT_EQ(start.m_nInitCookie, 2U);
    start.SendMessage(WM_DEFERRED_INIT, 0, 1);  // an outdated request
    EXPECT_NE(start.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    PumpMessages();
    EXPECT_EQ(start.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    EXPECT_EQ(reinterpret_cast<HFONT>(start.SendMessage(WM_GETFONT)),
              static_cast<HFONT>(GetFontSet().m_fontBold));
    EXPECT_EQ(start.m_nInitCookie, 0U);

    // A window of its own posts from both PreSubclassWindow and WM_CREATE.
    CExtButtonCtrl created;
    ASSERT_TRUE(created.Create("Own", WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 20), &dialog, 77));
    EXPECT_EQ(created.m_nInitCookie, 3U);
    PumpMessages();
    EXPECT_EQ(created.GetStyle() & BS_TYPEMASK, BS_OWNERDRAW);
    created.DestroyWindow();
    EXPECT_EQ(created.m_nInitCookie, 1U) << "a later window is set up again";
}

TEST_F(ExtButtonTest, IconOnlyButtonAtRestHoveredPressedAndDisabled) {
    button->SetIcons(16, 16, SolidIcon(kIconInk), nullptr, TRUE);
    const CSize size = SizeOf(*button);
    const QRect atRest(4, (size.cy - 16) / 2, 16, 16);

    QImage image = Render(*button);
    EXPECT_EQ(BoundsOf(image, kIconInk), atRest);
    EXPECT_EQ(Corners(image), std::pair(kFace, kFace)) << "flat: no frame at rest";

    MoveTo(*button, CPoint(size.cx / 2, size.cy / 2));
    EXPECT_TRUE(button->m_bMouseOver);
    image = Render(*button);
    EXPECT_EQ(Corners(image), std::pair(kLight, kShadow)) << "raised while hovered";
    EXPECT_EQ(BoundsOf(image, kIconInk), atRest);

    SendMouse(*button, QEvent::MouseButtonPress, CPoint(size.cx / 2, size.cy / 2), Qt::LeftButton);
    EXPECT_TRUE(button->m_bMouseDown);
    clock.Advance(10);
    EXPECT_FALSE(button->m_bMouseOver) << "a press ends the hover look";
    image = Render(*button);
    EXPECT_EQ(Corners(image), std::pair(kShadow, kLight)) << "sunken while pressed";
    EXPECT_EQ(BoundsOf(image, kIconInk), atRest.translated(1, 1));

    SendMouse(*button, QEvent::MouseButtonRelease, CPoint(size.cx / 2, size.cy / 2),
              Qt::LeftButton);
    EXPECT_FALSE(button->m_bMouseDown);
    EXPECT_EQ(dialog.clicks, std::vector<int>{kIconOnly});
    MoveTo(*button, CPoint(size.cx / 2, size.cy / 2));
    EXPECT_TRUE(button->m_bMouseOver);
    metrics.Values().cursorPos = CPoint(-50, -50);  // the pointer left without a move event
    clock.Advance(10);
    EXPECT_FALSE(button->m_bMouseOver);
    EXPECT_EQ(Corners(Render(*button)), std::pair(kFace, kFace));

    button->EnableWindow(FALSE);
    image = Render(*button);
    EXPECT_TRUE(BoundsOf(image, kIconInk).isEmpty()) << "embossed, not in its colours";
    EXPECT_EQ(BoundsOf(image, kShadow), atRest);
    EXPECT_EQ(BoundsOf(image, kLight), atRest.translated(1, 1));
}

// Start hides the main window with the pointer still on the button: the hover timer must stop.
TEST_F(ExtButtonTest, HoverEndsWhenTheButtonIsHiddenUnderThePointer) {
    const CSize size = SizeOf(*button);
    MoveTo(*button, CPoint(size.cx / 2, size.cy / 2));
    ASSERT_TRUE(button->m_bMouseOver);
    dialog.ShowWindow(SW_HIDE);
    clock.Advance(10);
    EXPECT_FALSE(button->m_bMouseOver);
    EXPECT_FALSE(clock.IsArmed(button->GetSafeHwnd(), IDT_HOVER));
}

TEST_F(ExtButtonTest, ASecondQuickClickPressesAgain) {
    const CSize size = SizeOf(*button);
    const CPoint centre(size.cx / 2, size.cy / 2);
    MoveTo(*button, centre);
    SendMouse(*button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    SendMouse(*button, QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    SendMouse(*button, QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
    EXPECT_TRUE(button->m_bMouseDown);
    SendMouse(*button, QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    EXPECT_FALSE(button->m_bMouseDown);
    EXPECT_EQ(dialog.clicks, (std::vector<int>{kIconOnly, kIconOnly}));
}

TEST_F(ExtButtonTest, IconAndTextAreLaidOutLeftToRightAndTheTextIsGreyWhenDisabled) {
    CExtButtonCtrl start;
    ASSERT_TRUE(start.SubclassDlgItem(kStart, &dialog));
    PumpMessages();
    start.SetIcons(16, 16, SolidIcon(kIconInk), nullptr, TRUE);
    const CSize size = SizeOf(start);
    QImage image = Render(start);
    EXPECT_EQ(BoundsOf(image, kIconInk), QRect(4, (size.cy - 16) / 2, 16, 16));
    const QRect text = BoundsOf(image, kText);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GT(text.left(), 4 + 16) << "the text is centred in the room right of the icon";

    start.EnableWindow(FALSE);
    image = Render(start);
    EXPECT_TRUE(BoundsOf(image, kText).isEmpty());
    EXPECT_FALSE(BoundsOf(image, kGray).isEmpty());
}

TEST_F(ExtButtonTest, DoubledAmpersandIsDrawnOnceAndMeasuredTwice) {
    CExtButtonCtrl fish;
    ASSERT_TRUE(fish.SubclassDlgItem(kAmpersand, &dialog));
    PumpMessages();
    const QImage image = Render(fish).convertToFormat(QImage::Format_RGB32);

    // The same text drawn where the measure with both ampersands puts it.
    CWindowDC screen(nullptr);
    screen.SelectObject(&GetFontSet().m_fontBold);
    const CSize measured = screen.GetTextExtent("Fish && Chips");
    const CSize size = SizeOf(fish);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, size.cx, size.cy, kFace);
    dc.SelectObject(&GetFontSet().m_fontBold);
    dc.SetTextColor(kText);
    dc.SetBkMode(TRANSPARENT);
    const CPoint at(4 + (size.cx - measured.cx - 4 - 4) / 2, (size.cy - measured.cy) / 2);
    dc.DrawState(at, measured, "Fish && Chips", DST_PREFIXTEXT);
    EXPECT_FALSE(BoundsOf(image, kText).isEmpty());
    EXPECT_TRUE(image == bitmap.GetQImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(ExtButtonTest, MnemonicMarkersAreStrippedButALiteralAmpersandStaysDoubled) {
    const std::pair<const char*, const char*> cases[] = {
        {"&Start", "Start"},
        {"Fish && Chips", "Fish && Chips"},
        {"&Fish && &Chips", "Fish && Chips"},
        {"a&&b&c&", "a&&bc"},
        {"", ""},
    };
    for (const auto& [text, stripped] : cases) {
        button->SetWindowText(text);
        EXPECT_EQ(button->GetBtnText(TRUE), stripped) << text;
        EXPECT_EQ(button->GetBtnText(FALSE), text);
    }
}

struct Look {
    const char* name;
    DWORD style;
    BOOL hovered;
    UINT state;
    COLORREF topLeft;
    COLORREF bottomRight;
    COLORREF inside;  // at (1, 1): inner frame or fill
};

TEST_F(ExtButtonTest, EveryLookDrawsItsFrameInItsColours) {
    constexpr COLORREF kHoverFill = 0x0064FF64;
    constexpr COLORREF kPressedFill = 0x006464FF;
    const Look looks[] = {
        {"flat rest", EBS_FLAT, FALSE, 0, kFace, kFace, kFace},
        {"flat hover", EBS_FLAT, TRUE, 0, kLight, kShadow, kFace},
        {"flat pressed", EBS_FLAT, FALSE, ODS_SELECTED, kShadow, kLight, kFace},
        {"flat wins over fill", EBS_FLAT | EBS_FILL, TRUE, 0, kLight, kShadow, kFace},
        {"fill rest", EBS_FILL, FALSE, 0, kFace, kFace, kFace},
        {"fill hover", EBS_FILL, TRUE, 0, kSelection, kSelection, kHoverFill},
        {"fill pressed", EBS_FILL, FALSE, ODS_SELECTED, kSelection, kSelection, kPressedFill},
        {"fill wins over thin", EBS_FILL | EBS_THIN, TRUE, 0, kSelection, kSelection, kHoverFill},
        {"thin rest", EBS_THIN, FALSE, 0, kLight, kShadow, kFace},
        {"thin pressed", EBS_THIN, FALSE, ODS_SELECTED, kShadow, kLight, kFace},
        {"classic rest", 0, FALSE, 0, kLight, kDarkest, kFace},
        {"classic pressed", 0, FALSE, ODS_SELECTED, kDarkest, kLight, kShadow},
    };
    const CSize size = SizeOf(*button);
    for (const Look& look : looks) {
        button->m_bMouseOver = look.hovered;
        const QImage image = DrawItemWith(look.style, look.state);
        EXPECT_EQ(Corners(image), std::pair(look.topLeft, look.bottomRight)) << look.name;
        EXPECT_EQ(ToColorRef(image.pixel(1, 1)), look.inside) << look.name;
        EXPECT_EQ(ToColorRef(image.pixel(size.cx / 2, size.cy / 2)),
                  look.inside == kShadow ? kFace : look.inside)
            << look.name;
    }
}

TEST_F(ExtButtonTest, ThinLookUsesSystemColoursAndClassicTheButtonsOwn) {
    button->SetBtnColors(kFace, RGB(1, 2, 3), RGB(4, 5, 6), kText);
    const CSize size = SizeOf(*button);
    auto draw = [&](DWORD style) { return DrawItemWith(style, 0); };
    EXPECT_EQ(Corners(draw(EBS_THIN)), std::pair(kLight, kShadow));
    const QImage classic = draw(0);
    EXPECT_EQ(Corners(classic).first, RGB(1, 2, 3));
    EXPECT_EQ(ToColorRef(classic.pixel(size.cx - 2, size.cy - 2)), RGB(4, 5, 6));
}

TEST_F(ExtButtonTest, PatternAndFocusRectangleAreDrawnOnlyWhenAsked) {
    auto draw = [&](DWORD style, UINT state) { return DrawItemWith(style, state); };
    const QImage pattern = draw(EBS_FLAT | EBS_PATTERN, ODS_SELECTED);
    const COLORREF a = ToColorRef(pattern.pixel(4, 4));
    const COLORREF b = ToColorRef(pattern.pixel(5, 4));
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == kFace && b == kLight) || (a == kLight && b == kFace));
    EXPECT_EQ(ToColorRef(pattern.pixel(4, 5)), b) << "a checkerboard";
    EXPECT_EQ(ToColorRef(draw(EBS_FLAT | EBS_PATTERN, 0).pixel(5, 4)), kFace);

    const COLORREF inverted = ~kFace & 0x00FFFFFFU;
    EXPECT_EQ(ToColorRef(draw(EBS_FLAT | EBS_FOCUSRECT, ODS_FOCUS).pixel(2, 2)), inverted);
    EXPECT_EQ(ToColorRef(draw(EBS_FLAT, ODS_FOCUS).pixel(2, 2)), kFace);
}

TEST_F(ExtButtonTest, SystemColourChangeReloadsUnlessColoursWereSet) {
    CExtButtonCtrl custom;
    ASSERT_TRUE(custom.SubclassDlgItem(kStart, &dialog));
    custom.SetBtnColors(RGB(9, 9, 9), RGB(8, 8, 8), RGB(7, 7, 7), RGB(6, 6, 6));
    OverrideSysColor(COLOR_BTNFACE, RGB(1, 1, 1));
    OverrideSysColor(COLOR_BTNTEXT, RGB(2, 2, 2));
    button->SendMessage(WM_SYSCOLORCHANGE);
    custom.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(button->GetBtnFaceColor(), RGB(1, 1, 1));
    EXPECT_EQ(button->m_crBtnText, RGB(2, 2, 2));
    EXPECT_EQ(custom.GetBtnFaceColor(), RGB(9, 9, 9));
    EXPECT_EQ(custom.m_crBtnText, RGB(6, 6, 6));
}

TEST_F(ExtButtonTest, IconsLoadByIdAndAMissingOneFails) {
    EXPECT_TRUE(button->LoadIconsById(16, 16, kIconResource));
    EXPECT_NE(button->m_hIconNormal, nullptr);
    EXPECT_EQ(button->m_cxImage, 16);
    EXPECT_TRUE(button->LoadIcons(16, 16, "#920", nullptr, FALSE));

    EXPECT_FALSE(button->LoadIconsById(24, 24, 999));
    EXPECT_EQ(button->m_hIconNormal, nullptr);

    EXPECT_FALSE(button->LoadIconsById(24, 24, kIconResource, 999));
    EXPECT_NE(button->m_hIconNormal, nullptr) << "the first icon stays loaded";
    EXPECT_EQ(button->m_hIconPressed, nullptr);
    EXPECT_EQ(button->m_cxImage, 16) << "and the size is not changed";

    button->RemoveImages();
    EXPECT_EQ(button->m_hIconNormal, nullptr);
    EXPECT_EQ(button->m_cxImage, 0);
}

TEST_F(ExtButtonTest, SystemColourBitmapsMapEachColourOnce) {
    // Replacements that are themselves source colours: a second pass would map them again.
    OverrideSysColor(COLOR_BTNTEXT, RGB(128, 128, 128));
    OverrideSysColor(COLOR_BTNSHADOW, RGB(192, 192, 192));
    OverrideSysColor(COLOR_BTNFACE, RGB(255, 255, 255));
    OverrideSysColor(COLOR_BTNHIGHLIGHT, RGB(0, 0, 0));
    const std::vector<COLORREF> normal = {RGB(128, 128, 128), RGB(192, 192, 192),
                                          RGB(255, 255, 255), RGB(0, 0, 0), RGB(10, 20, 30)};
    const std::vector<COLORREF> disabled = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255),
                                            RGB(255, 255, 255), RGB(10, 20, 30)};
    for (const UINT id : {kTableBitmap, kTrueColourBitmap}) {
        ASSERT_TRUE(button->LoadBitmaps(5, 1, id)) << id;
        for (const auto& [hBitmap, expected] :
             {std::pair{button->m_hBitmapNormal, normal}, {button->m_hBitmapDisabled, disabled}}) {
            const QImage& image = BitmapToQt(hBitmap);
            ASSERT_EQ(image.size(), QSize(5, 1)) << id;
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(ToColorRef(image.pixel(x, 0)), expected[static_cast<size_t>(x)])
                    << "bitmap " << id << " pixel " << x;
            }
        }
    }
    EXPECT_FALSE(button->LoadBitmaps(5, 1, 999));
}

}  // namespace
