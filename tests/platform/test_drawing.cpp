// Drawing through CDC, checked on the pixels of the bitmaps it draws into.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPalette>
#include <QToolTip>
#include <cstring>
#include <functional>
#include <string>

#include "Bitmap.h"
#include "Brush.h"
#include "DC.h"
#include "Font.h"
#include "GuiFixture.h"
#include "Icon.h"
#include "PaintDC.h"
#include "PixelColor.h"
#include "SysColors.h"
#include "WindowDC.h"

namespace {

// Draws into memory bitmaps through device contexts and compares the pixels with fixed colours or
// with a second picture made by a simpler call. Tests build a Surface, or a DenseSurface where the
// device pixel ratio matters, draw through its dc and read back with At or Image. Text tests
// measure the font and compare two renderings of it, so they do not depend on exact glyph shapes.
// Overridden system colours are shared between tests, so the fixture clears them after each one.
// The tests at the end paint a real window instead, because a paint context draws only while a
// paint is being dispatched.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC drawing into a white bitmap, with a crisp (not antialiased) font selected.
struct Surface {
    // The bitmap has to be selected before the fill, or the fill would land in the DC's own
    // bitmap. FillSolidRect also leaves `fill` behind as the background colour, so the opaque
    // cells behind text blend into the surface and InkBounds finds only the glyphs.
    explicit Surface(int width = 160, int height = 48, COLORREF fill = kWhite) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
        LOGFONT lf;
        // By GDI convention a negative height is the character height, a positive one the cell
        // height.
        lf.lfHeight = -14;
        // Without antialiasing a glyph pixel has the full text colour, so a test can compare it
        // with kBlack directly.
        lf.lfQuality = NONANTIALIASED_QUALITY;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
    }

    // A deep copy, so the picture survives the Surface in Drawn and stays as it was when later
    // drawing changes the bitmap.
    QImage Image() const { return bitmap.GetQImage().copy(); }
    COLORREF At(int x, int y) const { return PixelOf(bitmap.GetQImage(), x, y); }
    int LineHeight() const { return dc.GetTextExtent("a").cy; }

    // Members are destroyed in reverse order: the font and the bitmap go first, while the DC that
    // has them selected still exists.
    CDC dc;
    CBitmap bitmap;
    CFont font;
};

// A memory DC drawing into a white bitmap of `width` x `height` logical pixels with `dpr`
// device pixels to a logical one, as a window at that scale has.
struct DenseSurface {
    DenseSurface(int width, int height, double dpr) {
        // The image is sized in device pixels: 10 x 10 at a ratio of 2.0 becomes 20 x 20. Once the
        // ratio is set on it, drawing coordinates are logical, so (2, 2) lands on device pixel (4,
        // 4), while At goes on reading device pixels.
        QImage image(qRound(width * dpr), qRound(height * dpr), QImage::Format_RGB32);
        image.fill(Qt::white);
        image.setDevicePixelRatio(dpr);
        bitmap.Attach(CreateBitmapFromQt(image));
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bitmap);
    }

    // The device pixel at (x, y).
    COLORREF At(int x, int y) const { return PixelOf(bitmap.GetQImage(), x, y); }

    CDC dc;
    CBitmap bitmap;
};

// The smallest rectangle holding every pixel that is not white; empty if there is none.
QRect InkBounds(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // The mask drops the alpha byte, so only red, green and blue decide what counts as
            // white.
            if ((image.pixel(x, y) & 0xFFFFFFU) != 0xFFFFFFU) {
                // Uniting with a null QRect gives the other rectangle, so the first pixel found
                // starts the bounds and later ones only widen them.
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Runs `draw` on a fresh 160 x 48 white Surface and returns a picture that outlives it.
QImage Drawn(const std::function<void(CDC&)>& draw) {
    Surface surface;
    draw(surface.dc);
    return surface.Image();
}

// `rect` is taken by value because DrawText gets a pointer it can write through, as it does with
// DT_CALCRECT; the caller's rectangle stays unchanged.
QImage DrawnText(const std::string& text, RECT rect, UINT format) {
    return Drawn([&](CDC& dc) { dc.DrawText(text, &rect, format); });
}

// Two ways of drawing that must give the same picture, and not by both drawing nothing.
void ExpectSamePicture(const QImage& actual, const QImage& expected) {
    EXPECT_FALSE(InkBounds(expected).isEmpty());
    EXPECT_TRUE(actual == expected);
}

class Drawing : public ::testing::Test {
protected:
    // Runs even when a test stopped early at a failed ASSERT, so an override cannot leak into the
    // next test.
    void TearDown() override { ResetSysColorOverrides(); }
};

TEST_F(Drawing, FillSolidRectFillsExactlyTheRectangleAndSetsTheBackground) {
    Surface s(20, 20);
    const RECT backwards{8, 9, 3, 4};  // right < left, bottom < top: the same area
    // Put in order, this is x 3..7 and y 4..8, as the larger edges are exclusive. The checks below
    // sit on its corners and one pixel outside.
    s.dc.FillSolidRect(&backwards, kRed);
    EXPECT_EQ(s.At(3, 4), kRed);
    EXPECT_EQ(s.At(7, 8), kRed);
    EXPECT_EQ(s.At(8, 8), kWhite);
    EXPECT_EQ(s.At(7, 9), kWhite);
    EXPECT_EQ(s.At(2, 4), kWhite);
    EXPECT_EQ(s.dc.GetBkColor(), kRed);
}

TEST_F(Drawing, Draw3dRectHasTopLeftAndBottomRightColours) {
    Surface s(20, 20);
    s.dc.Draw3dRect(2, 2, 8, 6, kRed, kBlue);  // x 2..9, y 2..7
    for (int x = 2; x <= 8; ++x) {
        EXPECT_EQ(s.At(x, 2), kRed) << x;
        EXPECT_EQ(s.At(x, 7), kBlue) << x;
    }
    for (int y = 3; y <= 6; ++y) {
        EXPECT_EQ(s.At(2, y), kRed) << y;
        EXPECT_EQ(s.At(9, y), kBlue) << y;
    }
    // The other two corners belong to the bottom-right edges.
    EXPECT_EQ(s.At(9, 2), kBlue);
    EXPECT_EQ(s.At(2, 7), kBlue);
    EXPECT_EQ(s.At(5, 5), kWhite);
    EXPECT_EQ(s.At(10, 2), kWhite);
    EXPECT_EQ(s.At(2, 8), kWhite);
}

TEST_F(Drawing, SingleLineTextIsCutAtTheRightEdge) {
    const RECT rect{10, 4, 40, 30};
    const QRect clipped = InkBounds(DrawnText("WWWWWWWWWW", rect, DT_SINGLELINE));
    // An empty QRect has edges that say nothing about text, so the test stops here if nothing was
    // drawn.
    ASSERT_FALSE(clipped.isEmpty());
    EXPECT_GE(clipped.left(), 10);
    // The rectangle's right edge, 40, is exclusive, while QRect::right() is the last column
    // itself, so 39 is the limit.
    EXPECT_LE(clipped.right(), 39);
    // A gap between strokes may fall on the cut, so up to three blank columns pass.
    EXPECT_GE(clipped.right(), 36);  // drawn right up to the edge
    // Unclipped, the same text runs past x 60, which shows that the end near 40 came from clipping
    // and not from a short text.
    EXPECT_GT(InkBounds(DrawnText("WWWWWWWWWW", rect, DT_SINGLELINE | DT_NOCLIP)).right(), 60);
}

TEST_F(Drawing, WordBreakShowsOnlyTheLinesThatFitTheRectangle) {
    Surface probe;
    const int h = probe.LineHeight();
    const int two = probe.dc.GetTextExtent("aaa bbb").cx;
    const int three = probe.dc.GetTextExtent("aaa bbb ccc").cx;
    // The midpoint lies between the two measured widths whatever the font: were they 50 and 76,
    // the width would be 63 and the break would fall after the second word.
    const int width = (two + three) / 2;  // two words fit, three do not

    // One line high: the first line, and nothing of the rest.
    ExpectSamePicture(DrawnText("aaa bbb ccc ddd", {0, 0, width, h}, DT_WORDBREAK),
                      DrawnText("aaa bbb", {0, 0, width, h}, DT_SINGLELINE));

    // Two lines high: the words after the break start the second line.
    const QImage twoLines = Drawn([&](CDC& dc) {
        // Each expected line has its own rectangle, so a match also shows that wrapped lines
        // advance by exactly the measured height h.
        RECT first{0, 0, width, h};
        RECT second{0, h, width, 2 * h};
        dc.DrawText("aaa bbb", &first, DT_SINGLELINE);
        dc.DrawText("ccc ddd", &second, DT_SINGLELINE);
    });
    // The space at the break is dropped: were it kept, "ccc" would start one space further right
    // than in the expected picture.
    ExpectSamePicture(DrawnText("aaa bbb ccc ddd", {0, 0, width, 2 * h}, DT_WORDBREAK), twoLines);

    // A word wider than the row keeps its line and is cut at the right edge.
    const QImage longWord = Drawn([&](CDC& dc) {
        RECT first{0, 0, 30, h};
        RECT second{0, h, 30, 2 * h};
        dc.DrawText("abcdefghijklmnop", &first, DT_SINGLELINE);
        dc.DrawText("xy", &second, DT_SINGLELINE);
    });
    ExpectSamePicture(DrawnText("abcdefghijklmnop xy", {0, 0, 30, 2 * h}, DT_WORDBREAK), longWord);
}

TEST_F(Drawing, LineBreaksEndLinesUnlessSingleLine) {
    const int h = Surface().LineHeight();
    const QImage twoLines = Drawn([&](CDC& dc) {
        RECT first{0, 0, 160, h};
        RECT second{0, h, 160, 2 * h};
        dc.DrawText("one", &first, DT_SINGLELINE);
        dc.DrawText("two", &second, DT_SINGLELINE);
    });
    // CR and LF together end one line. Counted as two, they would push the second word to y = 2 *
    // h, outside the rectangle.
    ExpectSamePicture(DrawnText("one\r\ntwo", {0, 0, 160, 2 * h}, 0), twoLines);
    // On a single line the line feed takes the place of one space instead.
    ExpectSamePicture(DrawnText("one\ntwo", {0, 0, 160, 2 * h}, DT_SINGLELINE),
                      DrawnText("one two", {0, 0, 160, 2 * h}, DT_SINGLELINE));
}

TEST_F(Drawing, AmpersandsAndTabsShowAsTheTextWithoutMarkers) {
    struct Case {
        const char* drawn;
        const char* shown;  // drawn with DT_NOPREFIX
    };
    // Pairs of ampersands are taken from the left, so four give two, and a lone one at the end
    // vanishes without underlining anything. A tab shows as one space, as DT_EXPANDTABS is not
    // given.
    const Case cases[] = {
        {"a&&b", "a&b"}, {"&&", "&"}, {"&&&&", "&&"}, {"x&", "x"}, {"a\tb", "a b"},
    };
    const RECT rect{2, 2, 150, 40};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drawn);
        ExpectSamePicture(DrawnText(c.drawn, rect, DT_SINGLELINE),
                          DrawnText(c.shown, rect, DT_SINGLELINE | DT_NOPREFIX));
    }
}

TEST_F(Drawing, SingleAmpersandUnderlinesTheNextCharacter) {
    Surface probe;
    const int fWidth = probe.dc.GetTextExtent("F").cx;
    const int h = probe.LineHeight();
    const RECT rect{10, 0, 150, 40};
    const QImage marked = DrawnText("&File", rect, DT_SINGLELINE);
    const QImage plain = DrawnText("File", rect, DT_SINGLELINE | DT_NOPREFIX);
    int differing = 0;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            // The letters are the same in both pictures, so a differing pixel can only be the
            // underline. It has to lie within the F, from x 10 up to its measured width, and in
            // the lower half of the line.
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                ++differing;
                EXPECT_GE(x, 10);
                EXPECT_LT(x, 10 + fWidth);
                EXPECT_GT(y, h / 2);  // below the letter, not across it
            }
        }
    }
    // Without this the loop would also pass when no underline was drawn at all.
    EXPECT_GT(differing, 0);
    // Measuring takes the text as written.
    EXPECT_GT(probe.dc.GetTextExtent("a&&b").cx, probe.dc.GetTextExtent("a&b").cx);
}

TEST_F(Drawing, AlignmentPlacesTheLineInTheRectangle) {
    Surface probe;
    const int w = probe.dc.GetTextExtent("x").cx;
    const int h = probe.LineHeight();
    struct Case {
        UINT format;
        RECT plainRect;  // where the same text lands with plain DT_SINGLELINE
    };
    // Each plain rectangle starts where the aligned text does, using integer halves: for a text 8
    // wide and 17 high, DT_CENTER starts at x (100 - 8) / 2 = 46 and DT_VCENTER at y (40 - 17) / 2
    // = 11.
    const Case cases[] = {
        {DT_RIGHT, {100 - w, 0, 100, 40}},
        {DT_CENTER, {(100 - w) / 2, 0, 100, 40}},
        {DT_VCENTER, {0, (40 - h) / 2, 100, 40}},
        {DT_BOTTOM, {0, 40 - h, 100, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ExpectSamePicture(DrawnText("x", {0, 0, 100, 40}, DT_SINGLELINE | c.format),
                          DrawnText("x", c.plainRect, DT_SINGLELINE));
    }
}

TEST_F(Drawing, OpaqueModeFillsTheCellsBehindTheText) {
    Surface s;
    // A new DC is in OPAQUE mode, so setting the colour is enough to fill the text cells; the
    // second surface has to ask for TRANSPARENT.
    s.dc.SetBkColor(kBlue);
    RECT rect{0, 0, 100, 30};
    s.dc.DrawText("ab", &rect, DT_SINGLELINE);
    EXPECT_EQ(s.At(0, 0), kBlue);                                 // the cell of the first line
    EXPECT_EQ(s.At(s.dc.GetTextExtent("ab").cx + 2, 0), kWhite);  // beyond the text

    Surface t;
    t.dc.SetBkColor(kBlue);
    t.dc.SetBkMode(TRANSPARENT);
    t.dc.DrawText("ab", &rect, DT_SINGLELINE);
    EXPECT_EQ(t.At(0, 0), kWhite);
}

TEST_F(Drawing, CalcRectMeasuresWithoutDrawing) {
    Surface s;
    // Bottom starts equal to top, and right lies far beyond the text. DT_CALCRECT moves bottom
    // down by two line heights and pulls right in to the wider line, "cdef".
    RECT rect{5, 5, 500, 5};
    const int height = s.dc.DrawText("ab\ncdef", &rect, DT_CALCRECT);
    EXPECT_EQ(height, 2 * s.LineHeight());
    EXPECT_EQ(rect.bottom, 5 + 2 * s.LineHeight());
    EXPECT_EQ(rect.right, 5 + s.dc.GetTextExtent("cdef").cx);
    EXPECT_TRUE(InkBounds(s.Image()).isEmpty());
}

TEST_F(Drawing, PathEllipsisKeepsTheFileNameAndFits) {
    const std::string path = "C:\\folder\\subfolder\\file.txt";
    const RECT rect{0, 0, 110, 30};
    const QImage drawn = DrawnText(path, rect, DT_PATH_ELLIPSIS);
    bool matched = false;
    // How much of the folder survives depends on the font, so each shorter prefix is tried until
    // one picture matches; keep = 3 gives C:\...\file.txt. The part before the last backslash is
    // 19 characters long, so at least one character is dropped in each candidate.
    for (size_t keep = 0; keep < 19 && !matched; ++keep) {
        const std::string shortened = path.substr(0, keep) + "...\\file.txt";
        matched = drawn == DrawnText(shortened, rect, DT_NOPREFIX);
    }
    EXPECT_TRUE(matched);
    // A text that already fits is drawn unchanged, without an ellipsis.
    ExpectSamePicture(DrawnText("short", rect, DT_PATH_ELLIPSIS), DrawnText("short", rect, 0));
}

TEST_F(Drawing, DisabledBitmapIsEmbossedInHighlightAndShadow) {
    // Red and blue occur nowhere else in this picture, so they tell highlight pixels from shadow
    // pixels.
    OverrideSysColor(COLOR_BTNHIGHLIGHT, kRed);
    OverrideSysColor(COLOR_BTNSHADOW, kBlue);
    Surface source(6, 6);
    source.dc.FillSolidRect(1, 1, 3, 3, kBlack);  // a black square on white

    Surface s(20, 20);
    s.dc.DrawState(CPoint(5, 5), CSize(6, 6), &source.bitmap, DSS_DISABLED);
    // The square at 1..3 of the source lands on 6..8, as the bitmap is placed at (5, 5). The
    // highlight, moved by one, covers 7..9, but the shadow wins where they overlap, so red is left
    // only in row 9 and column 9.
    for (int y = 6; y <= 8; ++y) {
        for (int x = 6; x <= 8; ++x) {
            EXPECT_EQ(s.At(x, y), kBlue) << x << "," << y;
        }
    }
    // The highlight shows one pixel down and to the right of the shape.
    EXPECT_EQ(s.At(9, 9), kRed);
    EXPECT_EQ(s.At(9, 7), kRed);
    EXPECT_EQ(s.At(7, 9), kRed);
    // White is not part of the shape.
    EXPECT_EQ(s.At(5, 5), kWhite);
    EXPECT_EQ(s.At(10, 6), kWhite);

    // DSS_NORMAL copies the bitmap as it is: the black square keeps its colour and nothing appears
    // beside it.
    Surface normal(20, 20);
    normal.dc.DrawState(CPoint(5, 5), CSize(6, 6), &source.bitmap, DSS_NORMAL);
    EXPECT_EQ(normal.At(6, 6), kBlack);
    EXPECT_EQ(normal.At(9, 9), kWhite);
}

TEST_F(Drawing, DisabledIconLeavesTransparentPixelsAlone) {
    OverrideSysColor(COLOR_BTNHIGHLIGHT, kRed);
    OverrideSysColor(COLOR_BTNSHADOW, kBlue);
    HICON icon = LoadIconImage(900, 0, 0);  // 4 x 4, opaque red 2 x 2 in the middle
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(GetIconSize(icon).cx, 4);

    Surface s(12, 12);
    // The opaque middle lands on 3..4 and its highlight on 4..5, so (4, 4) shows the shadow lying
    // over the highlight and (5, 5) the highlight alone.
    s.dc.DrawState(CPoint(2, 2), CSize(4, 4), icon, DSS_DISABLED);
    EXPECT_EQ(s.At(3, 3), kBlue);
    EXPECT_EQ(s.At(4, 4), kBlue);
    EXPECT_EQ(s.At(5, 5), kRed);
    EXPECT_EQ(s.At(2, 2), kWhite);
    EXPECT_EQ(s.At(6, 6), kWhite);

    Surface normal(12, 12);
    normal.dc.DrawState(CPoint(2, 2), CSize(4, 4), icon, DSS_NORMAL);
    EXPECT_EQ(normal.At(3, 3), kRed);
    EXPECT_EQ(normal.At(2, 2), kWhite);
    EXPECT_TRUE(DestroyIcon(icon));
    // The first DestroyIcon ends the handle's life: a second one, and a DrawState with it, both
    // report failure.
    EXPECT_FALSE(DestroyIcon(icon));
    EXPECT_FALSE(normal.dc.DrawState(CPoint(0, 0), CSize(4, 4), icon, DSS_NORMAL));
}

// Icon 902 has a 4 x 4 all red and an 8 x 8 one-pixel checkerboard of blue and transparent,
// which no scaling of the 4 x 4 can give.
constexpr UINT kTwoGridIcon = 902;

// The device pixels `area` of `s` hold icon 902's 8 x 8 artwork pixel for pixel, its ink in
// `ink`, over white.
void ExpectCheckerboard(const DenseSurface& s, const QRect& area, COLORREF ink) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Ink is expected where x + y is even in the target's own pixels. That matches the
            // artwork only if the area's corner has an even sum, as (4, 4) and (14, 14) have.
            EXPECT_EQ(s.At(x, y), (x + y) % 2 == 0 ? ink : kWhite) << x << "," << y;
        }
    }
}

TEST_F(Drawing, IconsDrawTheirArtworkForTheDevicePixelRatio) {
    // Loaded at 4 x 4, the handle must still lead to the 8 x 8 artwork, because the ratio of the
    // target is known only when it is drawn.
    HICON icon = LoadIconImage(kTwoGridIcon, 4, 4);
    ASSERT_NE(icon, nullptr);
    {
        DenseSurface s(10, 10, 1.0);
        ASSERT_TRUE(s.dc.DrawState(CPoint(2, 2), CSize(4, 4), icon, DSS_NORMAL));
        EXPECT_EQ(s.At(2, 2), kRed);
        // Red next to red rules out the checkerboard, in which neighbours differ.
        EXPECT_EQ(s.At(3, 2), kRed);
        EXPECT_EQ(s.At(6, 6), kWhite);
    }
    // A size of 0 x 0 means the icon's own size, so both passes expect the same picture.
    for (const CSize size : {CSize(4, 4), CSize(0, 0)}) {
        SCOPED_TRACE(size.cx);
        DenseSurface s(10, 10, 2.0);
        ASSERT_TRUE(s.dc.DrawState(CPoint(2, 2), size, icon, DSS_NORMAL));
        // The logical rectangle (2, 2)-(6, 6).
        ExpectCheckerboard(s, QRect(4, 4, 8, 8), kBlue);
        // The icon fills device columns 4..11, so 3 and 12 are the first ones outside it.
        EXPECT_EQ(s.At(3, 4), kWhite);
        EXPECT_EQ(s.At(12, 4), kWhite);
    }
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(Drawing, DisabledIconAtDoubleDensityEmbossesTheDoubleSizeArtwork) {
    OverrideSysColor(COLOR_BTNHIGHLIGHT, kRed);
    OverrideSysColor(COLOR_BTNSHADOW, kBlack);
    HICON icon = LoadIconImage(kTwoGridIcon, 4, 4);
    ASSERT_NE(icon, nullptr);
    DenseSurface s(10, 10, 2.0);
    ASSERT_TRUE(s.dc.DrawState(CPoint(2, 2), CSize(4, 4), icon, DSS_DISABLED));
    // The highlight moves equally far down and right, which keeps x + y even. Where the two
    // overlap, its ink is hidden under the shadow's ink and the gaps stay white.
    ExpectCheckerboard(s, QRect(4, 4, 8, 8), kBlack);
    // The highlight lies one logical pixel (two device pixels) down and to the right.
    EXPECT_EQ(s.At(12, 12), kRed);
    // The highlight covers 6..13. Moved by just one device pixel it would end at 12 and leave this
    // pixel white.
    EXPECT_EQ(s.At(13, 13), kRed);
    EXPECT_EQ(s.At(13, 12), kWhite);
    EXPECT_EQ(s.At(14, 14), kWhite);
    EXPECT_TRUE(DestroyIcon(icon));
}

// The off-screen path of the self-drawn controls: a bitmap made for the target, drawn into,
// copied back.
TEST_F(Drawing, CompatibleBitmapOfADenseTargetKeepsEveryPixelThroughBitBlt) {
    DenseSurface target(20, 20, 2.0);
    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&target.dc));
    CBitmap bitmap;
    // The target has a ratio of 2.0, so 8 x 8 logical pixels are stored as 16 x 16 device pixels.
    // GetBitmap and the clip box still report the logical 8 x 8, so painting code can use one set
    // of coordinates at any scale.
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&target.dc, 8, 8));
    EXPECT_EQ(bitmap.GetQImage().size(), QSize(16, 16));
    BITMAP info;
    ASSERT_NE(bitmap.GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmHeight, 8);
    memory.SelectObject(&bitmap);
    CRect clip;
    memory.GetClipBox(&clip);
    EXPECT_EQ(clip, CRect(0, 0, 8, 8));

    // A new compatible bitmap is black, which would show through the icon's transparent cells
    // without this fill.
    memory.FillSolidRect(0, 0, 8, 8, kWhite);
    HICON icon = LoadIconImage(kTwoGridIcon, 4, 4);
    ASSERT_NE(icon, nullptr);
    memory.DrawState(CPoint(2, 2), CSize(4, 4), icon, DSS_NORMAL);
    // The icon at 2 in the bitmap lands at 5 + 2 = 7 in the target, which is device pixel 14. A
    // copy reduced to 8 x 8 pixels on the way would lose the one-pixel checkerboard.
    ASSERT_TRUE(target.dc.BitBlt(5, 5, 8, 8, &memory, 0, 0, SRCCOPY));
    // Logical (7, 7)-(11, 11) of the target.
    ExpectCheckerboard(target, QRect(14, 14, 8, 8), kBlue);

    // A focus rectangle inverts whole logical pixels: all four device pixels of one.
    const RECT frame{0, 0, 4, 4};
    memory.DrawFocusRect(&frame);
    const QImage& pixels = bitmap.GetQImage();
    for (const QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
        EXPECT_EQ(pixels.pixel(p) & 0xFFFFFFU, 0U) << p.x() << "," << p.y();
    }
    // Device pixel (2, 0) belongs to logical pixel (1, 0), which the every-other pattern skips.
    EXPECT_EQ(pixels.pixel(2, 0) & 0xFFFFFFU, 0xFFFFFFU);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST_F(Drawing, BitBltCopiesFromAnOffsetToAnOffset) {
    Surface source(10, 10);
    source.dc.FillSolidRect(3, 3, 2, 2, kRed);
    // On black, a white pixel can only have come from the copy.
    Surface s(40, 20, kBlack);
    // Source (2, 2) goes to target (20, 5), so the red square at 3..4 lands on x 21..22 and y
    // 6..7.
    ASSERT_TRUE(s.dc.BitBlt(20, 5, 4, 4, &source.dc, 2, 2, SRCCOPY));
    EXPECT_EQ(s.At(20, 5), kWhite);
    EXPECT_EQ(s.At(21, 6), kRed);
    EXPECT_EQ(s.At(22, 7), kRed);
    EXPECT_EQ(s.At(23, 8), kWhite);
    EXPECT_EQ(s.At(19, 5), kBlack);
    EXPECT_EQ(s.At(24, 5), kBlack);
    EXPECT_EQ(s.At(20, 9), kBlack);

    // What lies outside the source bitmap leaves the target as it was.
    ASSERT_TRUE(s.dc.BitBlt(0, 0, 4, 4, &source.dc, 8, 8, SRCCOPY));
    // The source is 10 x 10, so from (8, 8) only 2 x 2 pixels exist: target 0..1 turns white and
    // 2..3 stays black.
    EXPECT_EQ(s.At(1, 1), kWhite);
    EXPECT_EQ(s.At(2, 2), kBlack);
    // PATCOPY paints with the brush and has no use for a source; BitBlt reports failure for it,
    // while PatBlt accepts it.
    EXPECT_FALSE(s.dc.BitBlt(0, 0, 4, 4, &source.dc, 0, 0, PATCOPY));
}

TEST_F(Drawing, ViewportOriginOffsetsDrawingAndTheClipBox) {
    Surface s(20, 20);
    s.dc.SetViewportOrg(5, 4);
    s.dc.FillSolidRect(0, 0, 2, 2, kRed);
    EXPECT_EQ(s.At(5, 4), kRed);
    EXPECT_EQ(s.At(4, 4), kWhite);
    RECT box;
    EXPECT_EQ(s.dc.GetClipBox(&box), SIMPLEREGION);
    // The box is in logical coordinates: the device area 0..20 less the origin (5, 4) gives -5..15
    // across and -4..16 down.
    EXPECT_EQ(CRect(box), CRect(-5, -4, 15, 16));
    // The return value is the origin before the move. The offset adds to it, so logical (0, 0) is
    // now device (6, 5).
    EXPECT_EQ(s.dc.OffsetViewportOrg(1, 1).x, 5);
    s.dc.FillSolidRect(0, 0, 1, 1, kBlue);
    EXPECT_EQ(s.At(6, 5), kBlue);
}

TEST_F(Drawing, RestoreDCBringsBackTheSavedState) {
    Surface s;
    LOGFONT big;
    big.lfHeight = -30;
    CFont bigFont;
    bigFont.CreateFontIndirect(&big);
    const CSize before = s.dc.GetTextExtent("x");

    // SaveDC returns the depth of the stack, counted from 1. RestoreDC takes such a level, or a
    // negative number counted back from the top.
    const int level = s.dc.SaveDC();
    EXPECT_EQ(level, 1);
    s.dc.SetTextColor(kRed);
    s.dc.SetBkMode(TRANSPARENT);
    s.dc.SelectObject(&bigFont);
    EXPECT_EQ(s.dc.SaveDC(), 2);
    s.dc.SetTextColor(kBlue);

    // Pops level 2, which was saved while the text colour was red, and so drops the blue set
    // afterwards.
    EXPECT_TRUE(s.dc.RestoreDC(-1));
    EXPECT_EQ(s.dc.GetTextColor(), kRed);
    // Level 1 was saved before any change, so the colour, the background mode and the font come
    // back together.
    EXPECT_TRUE(s.dc.RestoreDC(level));
    EXPECT_EQ(s.dc.GetTextColor(), kBlack);
    EXPECT_EQ(s.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(s.dc.GetTextExtent("x").cy, before.cy);
    EXPECT_FALSE(s.dc.RestoreDC(-1));  // nothing saved any more
    EXPECT_FALSE(s.dc.RestoreDC(3));

    // Text drawn now is in the restored colour.
    RECT rect{0, 0, 100, 40};
    s.dc.DrawText("H", &rect, DT_SINGLELINE);
    const QRect ink = InkBounds(s.Image());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_EQ(s.At(ink.left(), ink.center().y()), kBlack);
}

TEST_F(Drawing, RestoreDCReselectsTheSavedBitmap) {
    Surface s(10, 10);
    const int level = s.dc.SaveDC();
    CBitmap other;
    other.CreateCompatibleBitmap(&s.dc, 3, 3);
    s.dc.SelectObject(&other);
    s.dc.RestoreDC(level);
    s.dc.FillSolidRect(0, 0, 10, 10, kRed);
    EXPECT_EQ(s.At(9, 9), kRed);
    // Still black as created, so the fill after RestoreDC went to the first bitmap and not to this
    // one.
    EXPECT_EQ(other.GetQImage().pixel(0, 0), qRgb(0, 0, 0));
}

TEST_F(Drawing, SelectObjectReturnsThePreviousObjectAndIgnoresEmptyOnes) {
    Surface s;
    CFont empty;
    // A CFont holding no font cannot be selected: the result is null and the font in use stays.
    EXPECT_EQ(s.dc.SelectObject(&empty), nullptr);
    EXPECT_EQ(s.dc.GetCurrentFont(), &s.font);

    LOGFONT lf;
    lf.lfHeight = -20;
    CFont other;
    ASSERT_TRUE(other.CreateFontIndirect(&lf));
    // SelectObject hands back the very object that was selected, which is what lets a caller put
    // it back later.
    CFont* previous = s.dc.SelectObject(&other);
    EXPECT_EQ(previous, &s.font);
    EXPECT_EQ(s.dc.SelectObject(previous), &other);

    // A bitmap goes into one DC at a time.
    CDC second;
    second.CreateCompatibleDC(nullptr);
    EXPECT_EQ(second.SelectObject(&s.bitmap), nullptr);
}

TEST_F(Drawing, DeletedObjectsAreNoLongerHandles) {
    Surface s(10, 10);
    // The raw handle is saved first, to check that nothing accepts it once its object is gone.
    HGDIOBJ handle = s.bitmap.GetSafeHandle();
    EXPECT_TRUE(s.bitmap.DeleteObject());  // while selected: the DC falls back to its own
    EXPECT_FALSE(DeleteObject(handle));
    EXPECT_EQ(CBitmap::FromHandle(static_cast<HBITMAP>(handle)), nullptr);
    s.dc.FillSolidRect(0, 0, 5, 5, kRed);  // draws nowhere, and does not crash
    RECT box;
    s.dc.GetClipBox(&box);
    // The bitmap the DC falls back to is 1 x 1, so the clip box shrinks to that.
    EXPECT_EQ(CRect(box), CRect(0, 0, 1, 1));
    // Stock objects are shared by all their users, so DeleteObject refuses them.
    EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
}

TEST_F(Drawing, PatternBrushUsesTheDcColoursAlignedToTheDevice) {
    // Rows of a one-bit bitmap are padded to 16 bits, so each WORD holds one row of 8 pixels; both
    // its bytes are equal, so byte order does not matter. 0x55 is 01010101 and 0xAA is 10101010,
    // which puts a 0 bit wherever x + y is even.
    const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    CBitmap pattern;
    ASSERT_TRUE(pattern.CreateBitmap(8, 8, 1, 1, rows));
    CBrush brush;
    ASSERT_TRUE(brush.CreatePatternBrush(&pattern));
    pattern.DeleteObject();  // the brush keeps its own copy

    Surface s(20, 20);
    s.dc.SetTextColor(kRed);  // 0 bits
    s.dc.SetBkColor(kBlue);   // 1 bits
    CBrush* previous = s.dc.SelectObject(&brush);
    EXPECT_NE(previous, nullptr);
    ASSERT_TRUE(s.dc.PatBlt(1, 1, 10, 10, PATCOPY));
    for (int y = 1; y <= 10; ++y) {
        for (int x = 1; x <= 10; ++x) {
            EXPECT_EQ(s.At(x, y), (x + y) % 2 == 0 ? kRed : kBlue) << x << "," << y;
        }
    }
    EXPECT_EQ(s.At(0, 0), kWhite);
    EXPECT_EQ(s.At(11, 11), kWhite);
}

TEST_F(Drawing, FocusRectInvertsEveryOtherPixelAndComesOffAgain) {
    Surface s(20, 20);
    const QImage before = s.Image();
    const RECT rect{2, 2, 12, 8};
    s.dc.DrawFocusRect(&rect);
    EXPECT_EQ(s.At(2, 2), kBlack);
    EXPECT_EQ(s.At(3, 2), kWhite);
    EXPECT_EQ(s.At(4, 2), kBlack);
    // On the right edge, x 11; x + y is 14, even like the other inverted pixels checked here.
    EXPECT_EQ(s.At(11, 3), kBlack);
    EXPECT_EQ(s.At(5, 5), kWhite);  // inside stays
    // Inverting twice gives the original back, so the same rectangle drawn again removes the frame
    // without a saved background.
    s.dc.DrawFocusRect(&rect);
    EXPECT_EQ(s.Image(), before);
}

TEST_F(Drawing, MappedBitmapReplacesEachOriginalColourOnce) {
    // Black and white swapped: a replacement must not be replaced again.
    const COLORMAP swap[] = {{kBlack, kWhite}, {kWhite, kBlack}, {RGB(192, 192, 192), kRed}};
    for (UINT id : {900U /* colour table */, 901U /* 24-bit pixels */}) {
        CBitmap bitmap;
        ASSERT_TRUE(bitmap.Attach(CreateMappedBitmap(id, 0, swap, 3))) << id;
        const QImage& image = bitmap.GetQImage();
        ASSERT_EQ(image.size(), QSize(4, 1));
        // The picture holds black, grey 128, grey 192 and white, in this order. Grey 128 has no
        // entry in the map and comes through unchanged.
        EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255)) << id;
        EXPECT_EQ(image.pixel(1, 0), qRgb(128, 128, 128)) << id;
        EXPECT_EQ(image.pixel(2, 0), qRgb(255, 0, 0)) << id;
        EXPECT_EQ(image.pixel(3, 0), qRgb(0, 0, 0)) << id;
    }
}

TEST_F(Drawing, ResourcesLoadByIdAndMissingOnesLoadEmpty) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadBitmap(900));
    BITMAP info;
    ASSERT_NE(bitmap.GetBitmap(&info), 0);
    EXPECT_EQ(info.bmWidth, 4);
    EXPECT_EQ(info.bmHeight, 1);
    EXPECT_EQ(bitmap.GetQImage().pixel(1, 0), qRgb(128, 128, 128));

    // The icon's own size is 4 x 4, so a width of 16 shows that it was scaled to the size asked
    // for.
    HICON scaled = LoadIconImage(900, 16, 16);
    EXPECT_EQ(GetIconSize(scaled).cx, 16);
    DestroyIcon(scaled);

    CBitmap missing;
    EXPECT_FALSE(missing.LoadBitmap(4242));
    EXPECT_EQ(missing.GetSafeHandle(), nullptr);
    EXPECT_EQ(CreateMappedBitmap(4242, 0, nullptr, 0), nullptr);
    EXPECT_EQ(LoadIconImage(4242, 16, 16), nullptr);
}

TEST_F(Drawing, FontsKeepTheirDescription) {
    LOGFONT lf;
    lf.lfHeight = -20;
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    EXPECT_FALSE(font.CreateFontIndirect(&lf));  // already holds one
    LOGFONT back;
    ASSERT_TRUE(font.GetLogFont(&back));
    // Compares every byte, including lfFaceName past its terminator, so the description must be
    // kept as it was given and not rebuilt from the font in use.
    EXPECT_EQ(std::memcmp(&lf, &back, sizeof lf), 0);

    LOGFONT small = lf;
    small.lfHeight = -10;
    CFont smallFont;
    smallFont.CreateFontIndirect(&small);
    Surface s;
    s.dc.SelectObject(&font);
    const int tall = s.dc.GetTextExtent("x").cy;
    s.dc.SelectObject(&smallFont);
    const int low = s.dc.GetTextExtent("x").cy;
    // Heights of -20 and -10 ask for one font twice as tall as the other; rounding to whole pixels
    // can shift both measurements, hence the tolerance.
    EXPECT_NEAR(tall, 2 * low, 3);

    LOGFONT stock;
    // GetObject returns the number of bytes it wrote, here the whole LOGFONT.
    EXPECT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof stock, &stock),
              static_cast<int>(sizeof stock));
    EXPECT_LT(stock.lfHeight, 0);
}

TEST_F(Drawing, SystemColoursComeFromThePaletteUnlessOverridden) {
    // Tooltips have a palette of their own in Qt, so this colour is read from QToolTip and the
    // button face from the application.
    const QColor tipBase = QToolTip::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK),
              RGB(static_cast<BYTE>(tipBase.red()), static_cast<BYTE>(tipBase.green()),
                  static_cast<BYTE>(tipBase.blue())));
    const QColor face = QGuiApplication::palette().color(QPalette::Button);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE),
              RGB(static_cast<BYTE>(face.red()), static_cast<BYTE>(face.green()),
                  static_cast<BYTE>(face.blue())));

    OverrideSysColor(COLOR_INFOBK, kRed);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), kRed);
    ResetSysColorOverrides();
    // Holds as long as the palette's own tooltip colour is not pure red.
    EXPECT_NE(GetSysColor(COLOR_INFOBK), kRed);
}

TEST_F(Drawing, CompatibleDcOfAHandleThatIsNoContextFails) {
    CDC gone;
    gone.CreateCompatibleDC(nullptr);
    CDC stale;
    // Copies the raw handle, so that `stale` still names the context after `gone` has deleted it.
    stale.m_hDC = gone.m_hDC;
    gone.DeleteDC();
    CDC memory;
    EXPECT_FALSE(memory.CreateCompatibleDC(&stale));
    EXPECT_EQ(memory.GetSafeHdc(), nullptr);
    // Cleared so that the destructor of `stale` does not act on a handle it never owned.
    stale.m_hDC = nullptr;
}

// A window that paints its update area red and copies a blue square in from a memory DC,
// the way the controls paint flicker-free.
class CPaintedWnd : public CWnd {
public:
    CRect painted;
    int paints = 0;

protected:
    // Leaves the update rectangle and a count in public members, which the test reads after the
    // paint. The blue square is finished off screen and reaches the window in a single BitBlt.
    void OnPaint() override {
        CPaintDC dc(this);
        ++paints;
        painted = dc.m_ps.rcPaint;
        dc.FillSolidRect(&dc.m_ps.rcPaint, kRed);
        CDC memory;
        CBitmap bitmap;
        // A failed ASSERT returns from OnPaint only, and needs a void function to do so; the test
        // that caused the paint goes on.
        ASSERT_TRUE(memory.CreateCompatibleDC(&dc));
        ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 10, 10));
        CBitmap* old = memory.SelectObject(&bitmap);
        memory.FillSolidRect(0, 0, 10, 10, kBlue);
        dc.BitBlt(20, 20, 10, 10, &memory, 0, 0, SRCCOPY);
        // `bitmap` is declared after `memory` and so is destroyed before it; putting the old
        // bitmap back means it is no longer selected by then.
        memory.SelectObject(old);
    }
    // TRUE reports the background as erased, so the colours seen come from OnPaint alone.
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
};

class PaintDcTest : public GuiFixture {};

TEST_F(PaintDcTest, PaintsTheWindowWhileItDispatchesPaint) {
    CPaintedWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 50), nullptr, 0));
    // grab() renders the widget at once and so sends it a paint without waiting for the event
    // loop.
    const QImage image = wnd.GetQWidget()->grab().toImage();
    ASSERT_GT(wnd.paints, 0);
    EXPECT_EQ(wnd.painted, CRect(0, 0, 60, 50));
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(59, 49), QColor(255, 0, 0));
    // The blue square covers 20..29 both ways, so (30, 30) is the first pixel past its corner.
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(29, 29), QColor(0, 0, 255));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(255, 0, 0));
}

TEST_F(PaintDcTest, OutsidePaintingNothingIsDrawnButTextIsMeasured) {
    CPaintedWnd wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 60, 50), nullptr, 0));
    CPaintDC dc(&wnd);
    EXPECT_TRUE(CRect(dc.m_ps.rcPaint).IsRectEmpty());
    dc.FillSolidRect(0, 0, 10, 10, kBlue);  // nowhere to draw: no effect, no crash
    EXPECT_GT(dc.GetTextExtent("x").cx, 0);

    // A null window stands for the whole screen, whose size varies, so only a positive width is
    // expected.
    CWindowDC screen(nullptr);
    RECT box;
    EXPECT_EQ(screen.GetClipBox(&box), SIMPLEREGION);
    EXPECT_GT(box.right, 0);
    CWindowDC window(&wnd);
    window.GetClipBox(&box);
    // The box starts at (0, 0) because a window's DC counts from the window's own corner.
    EXPECT_EQ(CRect(box), CRect(0, 0, 60, 50));
}

}  // namespace
