// The shared font set: its face, its two fonts made from the menu font, and the one instance.
#include <gtest/gtest.h>

#include <QFont>

#include "FontSet.h"

namespace {

QFont MenuFont() {
    QFont font(QStringLiteral("Menu Face"));
    font.setPointSizeF(9.5);
    font.setItalic(true);
    font.setStrikeOut(true);
    return font;
}

// Both fonts: the menu font in bold, in `face`, one of them underlined.
void ExpectMenuFontInBold(const CFontSet& set, const QString& face) {
    for (const QFont* font : {&set.m_fontBold, &set.m_fontBoldUnderline}) {
        EXPECT_EQ(font->family(), face);
        EXPECT_EQ(font->pointSizeF(), 9.5);
        EXPECT_EQ(font->weight(), QFont::Bold);
        EXPECT_TRUE(font->italic());
        EXPECT_TRUE(font->strikeOut());
    }
    EXPECT_FALSE(set.m_fontBold.underline());
    EXPECT_TRUE(set.m_fontBoldUnderline.underline());
    EXPECT_EQ(set.m_strFaceName, face);
}

TEST(FontSet, TahomaWhereInstalledInAnyCaseElseTheMenuFace) {
    const struct {
        QStringList families;
        const char* face;
    } cases[] = {
        {{"DejaVu Sans", "Tahoma"}, "Tahoma"},
        {{"TAHOMA"}, "Tahoma"},
        {{"DejaVu Sans", "Menu Face"}, "Menu Face"},
        {{}, "Menu Face"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        ExpectMenuFontInBold(CFontSet(MenuFont(), c.families), QString::fromLatin1(c.face));
    }
}

TEST(FontSet, OneSetForTheProcess) {
    CFontSet& first = GetFontSet();
    EXPECT_EQ(&GetFontSet(), &first);
    EXPECT_EQ(first.m_fontBold.weight(), QFont::Bold);
    EXPECT_TRUE(first.m_fontBoldUnderline.underline());
}

}  // namespace
