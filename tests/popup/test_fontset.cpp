// The shared font set: its face, its two fonts made from the menu font, and the one instance.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FontSet.h"
#include "SystemFonts.h"

namespace {

LOGFONT Font(const char* face, int height) {
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfItalic = 1;
    lf.lfEscapement = 900;
    lf.lfOrientation = 900;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, face);
    return lf;
}

// Every set here is made from a menu font of its own and a list of installed families.
class FontSetTest : public ::testing::Test {
protected:
    void Use(std::vector<std::string> families) {
        OverrideSystemFonts(
            {Font("Menu Face", -13), Font("Status Face", -12), Font("Gui Face", -11)});
        OverrideFontFamilies(std::move(families));
    }
    void TearDown() override {
        ResetSystemFontsOverride();
        ResetFontFamiliesOverride();
    }

    static LOGFONT LogFontOf(const CFont& font) {
        LOGFONT lf;
        EXPECT_TRUE(font.GetLogFont(&lf));
        return lf;
    }

    // Both fonts: the menu font in bold, upright in the text direction, in `face`.
    static void ExpectMenuFontInBold(const CFontSet& set, const char* face) {
        const LOGFONT bold = LogFontOf(set.m_fontBold);
        const LOGFONT underlined = LogFontOf(set.m_fontBoldUnderline);
        for (const LOGFONT& lf : {bold, underlined}) {
            EXPECT_STREQ(lf.lfFaceName, face);
            EXPECT_EQ(lf.lfHeight, -13);
            EXPECT_EQ(lf.lfWeight, FW_BOLD);
            EXPECT_EQ(lf.lfEscapement, 0);
            EXPECT_EQ(lf.lfOrientation, 0);
            EXPECT_EQ(lf.lfItalic, 1);
            EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
            EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
            EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
        }
        EXPECT_EQ(bold.lfUnderline, 0);
        EXPECT_EQ(underlined.lfUnderline, 1);
    }
};

TEST_F(FontSetTest, TahomaWhenInstalledWhateverTheMenuFace) {
    Use({"DejaVu Sans", "Tahoma", "Menu Face"});
    CFontSet set;
    EXPECT_EQ(set.m_strFaceName, "Tahoma");
    ExpectMenuFontInBold(set, "Tahoma");
}

TEST_F(FontSetTest, MenuFaceWithoutTahoma) {
    Use({"DejaVu Sans", "Tahoma Sans", "Menu Face"});
    CFontSet set;
    EXPECT_EQ(set.m_strFaceName, "Menu Face");
    ExpectMenuFontInBold(set, "Menu Face");
}

TEST_F(FontSetTest, FaceMatchIgnoresCase) {
    Use({"TAHOMA"});
    CFontSet set;
    EXPECT_EQ(set.m_strFaceName, "Tahoma");
    ExpectMenuFontInBold(set, "Tahoma");
}

TEST_F(FontSetTest, NoFamiliesAtAllKeepsTheMenuFace) {
    Use({});
    CFontSet set;
    EXPECT_EQ(set.m_strFaceName, "Menu Face");
    ExpectMenuFontInBold(set, "Menu Face");
}

TEST_F(FontSetTest, EveryCallerGetsTheSameFonts) {
    CFontSet& first = GetFontSet();
    const HGDIOBJ bold = first.m_fontBold.GetSafeHandle();
    const HGDIOBJ underlined = first.m_fontBoldUnderline.GetSafeHandle();
    EXPECT_NE(bold, nullptr);
    EXPECT_NE(underlined, nullptr);
    CFontSet& second = GetFontSet();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(second.m_fontBold.GetSafeHandle(), bold);
    EXPECT_EQ(second.m_fontBoldUnderline.GetSafeHandle(), underlined);
    // Made from the desktop's own menu font.
    EXPECT_EQ(LogFontOf(first.m_fontBold).lfHeight, GetNonClientMetrics().lfMenuFont.lfHeight);
    EXPECT_EQ(LogFontOf(first.m_fontBold).lfWeight, FW_BOLD);
}

}  // namespace
