// The memory drawing surface: what it covers, how it is filled, where its picture lands.
#include <gtest/gtest.h>

#include <QImage>

#include "Bitmap.h"
#include "DC.h"
#include "MemoryDC.h"
#include "PixelColor.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A white 40 x 30 target to paint onto.
struct Target {
    // The bitmap has to be selected before the fill, because the context draws into whichever
    // bitmap is selected. At then reads the pixels from the bitmap itself.
    Target() {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 40, 30);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, 40, 30, kWhite);
    }
    COLORREF At(int x, int y) const { return PixelOf(bitmap.GetQImage(), x, y); }

    CDC dc;
    CBitmap bitmap;
};

TEST(MemoryDC, OffsetRectangleIsDrawnFromItsOwnOriginAndLandsAtItsCorner) {
    Target target;
    // Right and bottom are exclusive: the area covers columns 10 to 29 and rows 5 to 24, which is
    // 20 x 20. Pixel (19, 19) of the surface therefore lands at (29, 24).
    const RECT area{10, 5, 30, 25};
    {
        CMemoryDC mem(&target.dc, &area, kRed);
        CRect box;
        mem.GetClipBox(&box);
        EXPECT_EQ(box, CRect(0, 0, 20, 20));
        mem.FillSolidRect(0, 0, 1, 1, kBlue);
        mem.FillSolidRect(19, 19, 1, 1, kBlue);
        // Nothing reaches the target before the surface goes away.
        EXPECT_EQ(target.At(10, 5), kWhite);
    }
    EXPECT_EQ(target.At(10, 5), kBlue);
    EXPECT_EQ(target.At(29, 24), kBlue);
    EXPECT_EQ(target.At(11, 5), kRed);
    EXPECT_EQ(target.At(28, 24), kRed);
    // The first four points lie one pixel outside the left, top, right and bottom edges; the last
    // two are the target's far corners.
    for (const auto& [x, y] : {std::pair{9, 5}, {10, 4}, {30, 24}, {29, 25}, {0, 0}, {39, 29}}) {
        EXPECT_EQ(target.At(x, y), kWhite) << x << "," << y;
    }
}

TEST(MemoryDC, EmptyRectangleCoversTheTargetsClipBox) {
    // Three ways to be empty: all zeros, no width despite a height of 17, and right and bottom
    // lying before left and top.
    for (const RECT& empty : {RECT{0, 0, 0, 0}, RECT{12, 3, 12, 20}, RECT{5, 9, 2, 4}}) {
        Target target;
        {
            CMemoryDC mem(&target.dc, &empty, kRed);
            CRect box;
            mem.GetClipBox(&box);
            EXPECT_EQ(box, CRect(0, 0, 40, 30));
            mem.FillSolidRect(39, 29, 1, 1, kBlue);
        }
        EXPECT_EQ(target.At(0, 0), kRed);
        EXPECT_EQ(target.At(38, 29), kRed);
        EXPECT_EQ(target.At(39, 29), kBlue);
    }
}

TEST(MemoryDC, FillColourOfAllOnesMeansNoFill) {
    struct Case {
        // White is 0x00FFFFFF as a COLORREF, so it stays distinct from 0xFFFFFFFF; the last case
        // checks that white is really filled.
        COLORREF fill;
        COLORREF expected;  // the layer makes new bitmaps black
    };
    for (const Case& c : {Case{0xFFFFFFFFU, kBlack}, Case{kBlack, kBlack},
                          Case{RGB(1, 2, 3), RGB(1, 2, 3)}, Case{kWhite, kWhite}}) {
        Target target;
        const RECT area{0, 0, 8, 8};
        {
            CMemoryDC mem(&target.dc, &area, c.fill);
            // Looks at the surface itself before the copy; the check after the block looks at what
            // reached the target.
            const QImage& pixels = mem.GetCurrentBitmap()->GetQImage();
            ASSERT_EQ(pixels.size(), QSize(8, 8));
            EXPECT_EQ(PixelOf(pixels, 0, 0), c.expected) << std::hex << c.fill;
            EXPECT_EQ(PixelOf(pixels, 7, 7), c.expected) << std::hex << c.fill;
        }
        EXPECT_EQ(target.At(4, 4), c.expected) << std::hex << c.fill;
    }
}

TEST(MemoryDC, WithoutAMemoryContextNothingIsDrawnOrCopied) {
    CDC notADc;
    notADc.m_hDC = reinterpret_cast<HDC>(&notADc);  // a handle the layer does not know
    notADc.m_hAttribDC = notADc.m_hDC;
    const RECT area{0, 0, 8, 8};
    {
        CMemoryDC mem(&notADc, &area, kRed);
        EXPECT_EQ(mem.GetSafeHdc(), nullptr);
        mem.FillSolidRect(0, 0, 8, 8, kBlue);  // goes nowhere, and does not fail loudly
    }
    // Cleared only after the surface is gone, so its destructor has also run against the unknown
    // handle, and before notADc's own destructor could meet it.
    notADc.m_hDC = nullptr;
    notADc.m_hAttribDC = nullptr;
}

}  // namespace
