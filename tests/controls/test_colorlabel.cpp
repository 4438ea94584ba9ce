// The colour label, on its rendered picture and as assistive technology reads it: the owner's
// text and colour in the bold font, wrapped or shortened.
#include <gtest/gtest.h>

#include <QAccessible>

#include "ColorLabel.h"
#include "ControlImages.h"
#include "FontSet.h"

namespace {

const QColor kWindow(0, 96, 0);
const QColor kRed(255, 0, 0);

class ColorLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, kWindow);
        pal.setColor(QPalette::WindowText, QColor(250, 250, 250));
        host.setPalette(pal);
        host.resize(300, 100);
        host.show();
        lineHeight = QFontMetrics(GetFontSet().m_fontBold).height();
    }

    // A label of `width` and a height of `lines` lines of the bold font.
    void Make(int width, int lines) { label.setGeometry(4, 4, width, lines * lineHeight); }

    // Whether rows [top, bottom) hold a pixel other than the window colour.
    static bool InkIn(const QImage& image, int top, int bottom) {
        const QRect ink = BoundsOf(image, kWindow, false);
        return !ink.isEmpty() && ink.top() < bottom && ink.bottom() >= top;
    }

    QString Name() {
        return QAccessible::queryAccessibleInterface(&label)->text(QAccessible::Name);
    }

    QWidget host;
    CColorLabel label{&host};
    int lineHeight = 0;
};

TEST_F(ColorLabelTest, AnEmptyTextPaintsNothingAndHasNoName) {
    Make(200, 1);
    const QImage image = Render(label);
    ASSERT_FALSE(image.isNull());
    EXPECT_FALSE(InkIn(image, 0, image.height()));
    EXPECT_TRUE(Name().isEmpty());
}

TEST_F(ColorLabelTest, TheTextIsDrawnBoldInTheOwnersColourAndReadOut) {
    Make(200, 1);
    EXPECT_TRUE(label.font().bold());
    label.SetColorText(QStringLiteral("No files founded !"), kRed);
    QImage image = Render(label);
    const QRect ink = BoundsOf(image, kWindow, false);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.left(), 3) << "from the left";
    EXPECT_LT(ink.top(), lineHeight / 2) << "from the top";
    EXPECT_FALSE(BoundsOf(image, kRed).isEmpty());
    EXPECT_EQ(Name(), QStringLiteral("No files founded !"));

    // The same text in the palette's colour: the red goes, on any palette.
    label.SetColorText(QStringLiteral("No files founded !"));
    image = Render(label);
    EXPECT_TRUE(BoundsOf(image, kRed).isEmpty());
    EXPECT_FALSE(BoundsOf(image, QColor(250, 250, 250)).isEmpty());

    label.SetColorText(QString());
    EXPECT_FALSE(InkIn(Render(label), 0, label.height()));
    EXPECT_TRUE(Name().isEmpty()) << "the name follows the text shown";
}

TEST_F(ColorLabelTest, ALongTextWrapsAtWordsUnlessPathEllipsisIsOn) {
    Make(70, 3);
    const QString text = QStringLiteral("alpha beta gamma delta");
    label.SetColorText(text, kRed);
    QImage image = Render(label);
    EXPECT_TRUE(InkIn(image, 0, lineHeight));
    EXPECT_TRUE(InkIn(image, lineHeight, 3 * lineHeight)) << "wrapped onto the next lines";
    EXPECT_GT(label.heightForWidth(70), lineHeight) << "and asks for the room";

    label.m_bPathEllipsis = true;
    label.SetColorText(text, kRed);
    image = Render(label);
    EXPECT_TRUE(InkIn(image, 0, lineHeight));
    EXPECT_FALSE(InkIn(image, lineHeight, 3 * lineHeight)) << "one shortened line";
    EXPECT_LE(BoundsOf(image, kWindow, false).right(), 70);
    EXPECT_EQ(Name(), text) << "read out whole";
    EXPECT_LT(label.minimumSizeHint().width(), 70) << "it may be narrower than its text";
}

}  // namespace
