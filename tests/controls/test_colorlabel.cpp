// The colour label, on its rendered picture: face background, the owner's text and colour.
#include <QImage>
#include <string>

#include "Bitmap.h"
#include "ColorLabel.h"
#include "DC.h"
#include "FontSet.h"
#include "GuiFixture.h"
#include "SysColors.h"
#include "WindowDC.h"

namespace {

constexpr COLORREF kFace = RGB(0, 96, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

class ColorLabelTest : public GuiFixture {
protected:
    void SetUp() override {
        OverrideSysColor(COLOR_BTNFACE, kFace);
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dlg", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 100),
                                    nullptr, 0));
    }
    void TearDown() override { ResetSysColorOverrides(); }

    // A label of `width` and a height of `lines` lines of the bold font.
    void Make(int width, int lines) {
        CWindowDC screen(nullptr);
        CFont* old = screen.SelectObject(&GetFontSet().m_fontBold);
        lineHeight = screen.GetTextExtent("Ag").cy;
        screen.SelectObject(old);
        ASSERT_TRUE(label.Create("template text", WS_CHILD | WS_VISIBLE | SS_LEFT,
                                 CRect(4, 4, 4 + width, 4 + lines * lineHeight), &dialog, 1006));
    }

    // Rows [top, bottom) that hold a pixel other than the face colour.
    bool InkIn(const QImage& image, int top, int bottom, QRgb* sample = nullptr) const {
        const QRgb face = qRgb(GetRValue(kFace), GetGValue(kFace), GetBValue(kFace));
        for (int y = top; y < bottom && y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixel(x, y) != face) {
                    if (sample != nullptr) {
                        *sample = image.pixel(x, y);
                    }
                    return true;
                }
            }
        }
        return false;
    }

    CWnd dialog;
    CColorLabel label;
    int lineHeight = 0;
};

TEST_F(ColorLabelTest, EmptyTextPaintsOnlyTheFaceAndTheWindowTextIsNeverShown) {
    Make(200, 1);
    const QImage image = Render(label);
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(InkIn(image, 0, image.height()));
}

TEST_F(ColorLabelTest, TextIsDrawnInTheOwnersColourFromTheTopLeft) {
    Make(200, 1);
    label.m_crText = kRed;
    label.m_strText = "No files founded !";
    label.InvalidateRect(nullptr, TRUE);
    label.UpdateWindow();
    const QImage image = Render(label);

    // The same text drawn on its own in the bold font at the corner.
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, image.width(), image.height());
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, image.width(), image.height(), kFace);
    dc.SetTextColor(kRed);
    dc.SelectObject(&GetFontSet().m_fontBold);
    CRect rect(0, 0, image.width(), image.height());
    dc.DrawText(label.m_strText, &rect, DT_WORDBREAK);
    EXPECT_TRUE(InkIn(image, 0, image.height()));
    EXPECT_TRUE(image == bitmap.GetQImage().convertToFormat(QImage::Format_RGB32));

    // Black, the other colour the program uses, leaves no red behind.
    label.m_crText = RGB(0, 0, 0);
    const QImage black = Render(label);
    EXPECT_TRUE(InkIn(black, 0, black.height()));
    for (int y = 0; y < black.height(); ++y) {
        for (int x = 0; x < black.width(); ++x) {
            EXPECT_NE(black.pixel(x, y), qRgb(255, 0, 0));
        }
    }
}

TEST_F(ColorLabelTest, LongTextWrapsAtWordsUnlessPathEllipsisIsOn) {
    Make(70, 3);
    label.m_strText = "alpha beta gamma delta";
    QImage image = Render(label);
    EXPECT_TRUE(InkIn(image, 0, lineHeight));
    EXPECT_TRUE(InkIn(image, lineHeight, 3 * lineHeight)) << "wrapped onto the next lines";

    label.m_bPathEllipsis = true;
    image = Render(label);
    EXPECT_TRUE(InkIn(image, 0, lineHeight));
    EXPECT_FALSE(InkIn(image, lineHeight, 3 * lineHeight)) << "one shortened line";
}

}  // namespace
