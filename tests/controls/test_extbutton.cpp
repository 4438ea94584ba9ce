// The extended button: its pictures at rest, hovered, pressed, disabled and focused, every look,
// the layout of icon and text at any font size, keys, accessibility and the images it loads.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "ControlImages.h"
#include "ExtButtonCtrl.h"
#include "FontSet.h"

namespace {

// Each role has its own colour, different from all the others, so a pixel that matches exactly
// tells which role painted it. kIconInk belongs to no role and marks icon pixels.
const QColor kFace(210, 210, 200);
const QColor kLight(255, 255, 250);
const QColor kShadow(100, 100, 110);
const QColor kDarkest(20, 20, 30);
const QColor kText(0, 0, 80);
const QColor kGray(140, 140, 140);
const QColor kSelection(0, 90, 200);
const QColor kIconInk(200, 0, 200);

// One solid square without transparent edges, so the bounds of its colour are exactly the
// rectangle in which the icon was drawn.
QIcon SolidIcon(const QColor& color) {
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}

class ExtButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        QPalette pal = host.palette();
        for (const auto& [role, color] : {std::pair{QPalette::Button, kFace},
                                          {QPalette::Light, kLight},
                                          {QPalette::Dark, kShadow},
                                          {QPalette::Shadow, kDarkest},
                                          {QPalette::ButtonText, kText},
                                          {QPalette::Highlight, kSelection}}) {
            pal.setColor(role, color);
        }
        // Must follow the loop: setColor without a group writes the active, inactive and disabled
        // groups alike and would overwrite the grey.
        pal.setColor(QPalette::Disabled, QPalette::ButtonText, kGray);
        host.setPalette(pal);
        host.resize(200, 100);
        button.setGeometry(10, 10, 24, 24);
        host.show();
    }

    // A frame's corner colours: top-left and bottom-right.
    static std::pair<QColor, QColor> Corners(const QImage& image) {
        return {At(image, 0, 0), At(image, image.width() - 1, image.height() - 1)};
    }

    QPoint Centre() const { return button.rect().center(); }

    // The button is a child of host yet not on the heap. Members are destroyed in reverse order,
    // so the button goes first and leaves its parent; declared the other way round, host would try
    // to delete it.
    QWidget host;
    CExtButtonCtrl button{&host};
};

TEST_F(ExtButtonTest, IconOnlyButtonAtRestHoveredPressedAndDisabled) {
    button.SetIcons(16, 16, SolidIcon(kIconInk));
    // The button is 24 high, so the icon's top is (24 - 16) / 2 = 4, the same as the left margin.
    const QRect atRest(4, (24 - 16) / 2, 16, 16);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);

    QImage image = Render(button);
    EXPECT_EQ(BoundsOf(image, kIconInk), atRest) << "at the margin, centred vertically";
    EXPECT_EQ(Corners(image), std::pair(kFace, kFace)) << "flat: no frame at rest";

    // SendEnter delivers the event straight to the button without moving the real pointer, and the
    // hover lasts until SendLeave further down.
    SendEnter(button, Centre());
    image = Render(button);
    EXPECT_EQ(Corners(image), std::pair(kLight, kShadow)) << "raised while hovered";
    EXPECT_EQ(BoundsOf(image, kIconInk), atRest);

    QTest::mousePress(&button, Qt::LeftButton, {}, Centre());
    image = Render(button);
    EXPECT_EQ(Corners(image), std::pair(kShadow, kLight)) << "sunken while pressed";
    EXPECT_EQ(BoundsOf(image, kIconInk), atRest.translated(1, 1));

    QTest::mouseRelease(&button, Qt::LeftButton, {}, Centre());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(Corners(Render(button)), std::pair(kLight, kShadow)) << "still over it";
    SendLeave(button);
    EXPECT_EQ(Corners(Render(button)), std::pair(kFace, kFace));

    button.setEnabled(false);
    image = Render(button);
    EXPECT_TRUE(BoundsOf(image, kIconInk).isEmpty()) << "greyed, not in its colours";
    EXPECT_EQ(BoundsOf(image, kFace, false), atRest) << "but still drawn in its place";
}

TEST_F(ExtButtonTest, APressedIconReplacesTheNormalOneWithoutThePushOffset) {
    button.SetIcons(16, 16, SolidIcon(kIconInk), SolidIcon(kSelection));
    button.setDown(true);
    const QImage image = Render(button);
    EXPECT_TRUE(BoundsOf(image, kIconInk).isEmpty());
    // The icon stays at (4, 4). The normal icon, when it has to serve for the pressed state too,
    // moves to (5, 5) instead, as the test before this one shows.
    EXPECT_EQ(BoundsOf(image, kSelection), QRect(4, 4, 16, 16));
}

// Start hides the main window with the pointer still on the button: no leave event follows.
TEST_F(ExtButtonTest, HoverEndsWhenTheButtonIsHiddenUnderThePointer) {
    SendEnter(button, Centre());
    ASSERT_TRUE(button.m_bMouseOver);
    // Hiding the parent hides the button too, and that has to be enough to end the hover. Showing
    // it again must not bring the raised frame back.
    host.hide();
    host.show();
    EXPECT_FALSE(button.m_bMouseOver);
    EXPECT_EQ(Corners(Render(button)), std::pair(kFace, kFace));
}

TEST_F(ExtButtonTest, ASecondQuickClickPressesAgain) {
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    // What the desktop sends for a double-click: the second press, then the double-click.
    QTest::mouseClick(&button, Qt::LeftButton, {}, Centre());
    QTest::mousePress(&button, Qt::LeftButton, {}, Centre());
    QTest::mouseDClick(&button, Qt::LeftButton, {}, Centre());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, Centre());
    // One click comes from the first press and release, one from the release that ends the second
    // press. The double-click event in between must neither add a third nor swallow the second.
    EXPECT_EQ(clicks.count(), 2);
    EXPECT_FALSE(button.m_bMouseDown);
}

TEST_F(ExtButtonTest, SpaceReturnAndEnterClickIt) {
    EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    QTest::keyClick(&button, Qt::Key_Return);
    QTest::keyClick(&button, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicks.count(), 3);
    button.setEnabled(false);
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(clicks.count(), 3);
}

// Whatever EBS_FOCUSRECT says, and in the style's own look, two pixels inside the border.
TEST_F(ExtButtonTest, TheFocusIndicatorShowsWhenTheButtonHasTheFocus) {
    button.resize(40, 24);
    for (const unsigned style : {EBS_FLAT, EBS_FLAT | EBS_FOCUSRECT}) {
        button.SetExtStyle(style);
        // In the second round the button still has the focus from the first, and the picture
        // without the indicator has to be taken afresh for each style.
        button.clearFocus();
        const QImage before = Render(button);
        host.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        // Styles may draw the indicator only after keyboard use, so the focus is given with the
        // Tab reason. The window has to be active first, or hasFocus stays false.
        button.setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(button.hasFocus());
        const QImage focused = Render(button);
        // The indicator's shape is left open: the test takes the bounds of every pixel that
        // differs between the two pictures. On a 40 by 24 button, two pixels off each side leave
        // the 36 by 20 rectangle checked below.
        QRect changed;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                if (focused.pixel(x, y) != before.pixel(x, y)) {
                    changed |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_FALSE(changed.isEmpty()) << style;
        EXPECT_TRUE(QRect(2, 2, 36, 20).contains(changed)) << style;
    }
}

TEST_F(ExtButtonTest, IconAndTextFitAtEveryFontSizeAndTheTextIsGreyWhenDisabled) {
    button.setText(QStringLiteral("Start"));
    button.SetIcons(16, 16, SolidIcon(kIconInk));
    for (const int points : {8, 11, 20, 36}) {
        QFont font = GetFontSet().m_fontBold;
        font.setPointSize(points);
        button.setFont(font);
        button.resize(button.sizeHint());
        const QImage image = Render(button);
        const QSize size = button.size();
        EXPECT_EQ(BoundsOf(image, kIconInk), QRect(4, (size.height() - 16) / 2, 16, 16)) << points;
        QImage textOnly = image;
        // The icon and its margin, columns 0 to 19, are painted over with the face colour, so
        // whatever still differs from the face is text. The painter is a temporary and ends with
        // the statement, before the image is read.
        QPainter(&textOnly).fillRect(0, 0, 4 + 16, size.height(), kFace);
        const QRect text = BoundsOf(textOnly, kFace, false);
        ASSERT_FALSE(text.isEmpty()) << points;
        EXPECT_GT(text.left(), 4 + 16) << points << ": beside the icon";
        EXPECT_TRUE(QRect(QPoint(1, 1), size - QSize(2, 2)).contains(text))
            << points << ": nothing clipped at the edges";
        EXPECT_FALSE(BoundsOf(image, kText).isEmpty()) << points;
    }
    button.setEnabled(false);
    const QImage disabled = Render(button);
    EXPECT_TRUE(BoundsOf(disabled, kText).isEmpty());
    EXPECT_FALSE(BoundsOf(disabled, kGray).isEmpty());
}

TEST_F(ExtButtonTest, ImageAboveCentresBothAndTheSizeHintHoldsThem) {
    button.setText(QStringLiteral("Start"));
    button.SetIcons(16, 16, SolidIcon(kIconInk));
    button.SetExtStyle(EBS_FLAT | EBS_IMAGE_ABOVE);
    button.resize(button.sizeHint());
    const QImage image = Render(button);
    const QRect icon = BoundsOf(image, kIconInk);
    EXPECT_EQ(icon.size(), QSize(16, 16));
    // One pixel is allowed for rounding: in a button 40 wide a centred icon covers columns 12 to
    // 27, its centre comes out as 19, and 40 / 2 is 20.
    EXPECT_LE(std::abs(icon.center().x() - button.width() / 2), 1);
    QImage textOnly = image;
    QPainter(&textOnly).fillRect(0, 0, button.width(), icon.bottom() + 1, kFace);
    const QRect text = BoundsOf(textOnly, kFace, false);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.top(), icon.bottom() + 1) << "below the icon";
    EXPECT_LT(text.bottom(), button.height() - 1);
}

TEST_F(ExtButtonTest, ADoubledAmpersandIsDrawnOnceAndCentredAsDrawn) {
    button.setText(QStringLiteral("Fish && Chips"));
    button.resize(200, 24);
    const QRect text = BoundsOf(Render(button), kFace, false);
    const QFontMetrics metrics(button.font());
    const int once = metrics.horizontalAdvance(QStringLiteral("Fish & Chips"));
    const int twice = metrics.horizontalAdvance(QStringLiteral("Fish && Chips"));
    // The inked width is not exactly the advance, so the test asks which of the two widths it is
    // nearer to.
    EXPECT_LT(std::abs(text.width() - once), std::abs(text.width() - twice));
    EXPECT_LE(std::abs(text.center().x() - 100), 2) << "centred between the margins";
}

TEST_F(ExtButtonTest, MnemonicMarkersAreStrippedButALiteralAmpersandStaysDoubled) {
    // A single marker goes, a pair stays a pair: in "a&&b&c&" the first two are kept, while the
    // one before c and the lone one at the end are dropped, which gives "a&&bc".
    const std::pair<const char*, const char*> cases[] = {
        {"&Start", "Start"},
        {"Fish && Chips", "Fish && Chips"},
        {"&Fish && &Chips", "Fish && Chips"},
        {"a&&b&c&", "a&&bc"},
        {"", ""},
    };
    for (const auto& [text, stripped] : cases) {
        button.setText(QString::fromLatin1(text));
        EXPECT_EQ(button.GetBtnText(true), QString::fromLatin1(stripped)) << text;
        EXPECT_EQ(button.GetBtnText(false), QString::fromLatin1(text));
    }
}

TEST_F(ExtButtonTest, EveryLookDrawsItsFrameInItsColours) {
    const QColor kHoverFill(100, 255, 100);
    const QColor kPressedFill(255, 100, 100);
    struct Look {
        const char* name;
        unsigned style;
        bool hovered;
        bool pressed;
        QColor topLeft;
        QColor bottomRight;
        QColor inside;  // at (1, 1): inner frame or fill
        QColor centre;
    };
    // Rows with two style bits pin down the precedence: flat before fill, fill before thin; style
    // 0 is the classic look. In that look a second, inner frame shows at (1, 1) when pressed,
    // hence kShadow there.
    const Look looks[] = {
        {"flat rest", EBS_FLAT, false, false, kFace, kFace, kFace, kFace},
        {"flat hover", EBS_FLAT, true, false, kLight, kShadow, kFace, kFace},
        {"flat pressed", EBS_FLAT, false, true, kShadow, kLight, kFace, kFace},
        {"flat wins over fill", EBS_FLAT | EBS_FILL, true, false, kLight, kShadow, kFace, kFace},
        {"fill rest", EBS_FILL, false, false, kFace, kFace, kFace, kFace},
        {"fill hover", EBS_FILL, true, false, kSelection, kSelection, kHoverFill, kHoverFill},
        {"fill pressed", EBS_FILL, false, true, kSelection, kSelection, kPressedFill, kPressedFill},
        {"fill wins over thin", EBS_FILL | EBS_THIN, true, false, kSelection, kSelection,
         kHoverFill, kHoverFill},
        {"thin rest", EBS_THIN, false, false, kLight, kShadow, kFace, kFace},
        {"thin pressed", EBS_THIN, false, true, kShadow, kLight, kFace, kFace},
        {"classic rest", 0, false, false, kLight, kDarkest, kFace, kFace},
        {"classic pressed", 0, false, true, kDarkest, kLight, kShadow, kFace},
    };
    // One button serves all rows, so hover and pressed state are set for each row, also to off;
    // otherwise a row would inherit them from the one before.
    for (const Look& look : looks) {
        button.SetExtStyle(look.style);
        if (look.hovered) {
            SendEnter(button, Centre());
        } else {
            SendLeave(button);
        }
        button.setDown(look.pressed);
        const QImage image = Render(button);
        EXPECT_EQ(Corners(image), std::pair(look.topLeft, look.bottomRight)) << look.name;
        EXPECT_EQ(At(image, 1, 1), look.inside) << look.name;
        EXPECT_EQ(At(image, 12, 12), look.centre) << look.name;
    }
}

TEST_F(ExtButtonTest, ThinLookUsesThePaletteAndClassicTheButtonsOwnColours) {
    // The two middle colours occur nowhere in the palette. In the thin look they must not show at
    // the corners; in the classic one the first is at the top left corner and the second at (22,
    // 22), one pixel in from (23, 23).
    button.SetBtnColors(kFace, QColor(1, 2, 3), QColor(4, 5, 6), kText);
    button.SetExtStyle(EBS_THIN);
    EXPECT_EQ(Corners(Render(button)), std::pair(kLight, kShadow));
    button.SetExtStyle(0);
    const QImage classic = Render(button);
    EXPECT_EQ(Corners(classic).first, QColor(1, 2, 3));
    EXPECT_EQ(At(classic, 22, 22), QColor(4, 5, 6)) << "the inner frame's shadow";
}

TEST_F(ExtButtonTest, FillColoursCanBeSet) {
    button.SetExtStyle(EBS_FILL);
    button.SetFillColors(QColor(1, 1, 1), QColor(2, 2, 2), QColor(3, 3, 3));
    SendEnter(button, Centre());
    QImage image = Render(button);
    EXPECT_EQ(Corners(image), std::pair(QColor(1, 1, 1), QColor(1, 1, 1)));
    EXPECT_EQ(At(image, 12, 12), QColor(2, 2, 2));
    // The button is still hovered, so this also shows that the pressed fill comes before the hover
    // fill.
    button.setDown(true);
    EXPECT_EQ(At(Render(button), 12, 12), QColor(3, 3, 3));
}

TEST_F(ExtButtonTest, APatternFillsThePressedFaceOnlyWhenAsked) {
    button.SetExtStyle(EBS_FLAT | EBS_PATTERN);
    button.setDown(true);
    const QImage pattern = Render(button);
    const QColor a = At(pattern, 4, 4);
    const QColor b = At(pattern, 5, 4);
    // Where the pattern starts is left open: either of two neighbours may be the face. The pixel
    // below the first must then equal its right-hand neighbour, which tells a checkerboard from
    // vertical stripes.
    EXPECT_TRUE((a == kFace && b == kLight) || (a == kLight && b == kFace));
    EXPECT_EQ(At(pattern, 4, 5), b) << "a checkerboard";
    button.setDown(false);
    EXPECT_EQ(At(Render(button), 5, 4), kFace);
}

TEST_F(ExtButtonTest, ColoursNotSetFollowThePalette) {
    CExtButtonCtrl custom(&host);
    custom.setGeometry(40, 10, 24, 24);
    custom.SetBtnFaceColor(QColor(9, 9, 9));
    QPalette pal = host.palette();
    pal.setColor(QPalette::Button, QColor(1, 1, 1));
    pal.setColor(QPalette::ButtonText, QColor(2, 2, 2));
    // The palette changes on the host after both buttons exist, so the new colours reach them by
    // inheritance. A face colour of its own does not cut a button off: its text colour still
    // follows.
    host.setPalette(pal);
    EXPECT_EQ(button.GetBtnFaceColor(), QColor(1, 1, 1));
    EXPECT_EQ(button.GetBtnTextColor(), QColor(2, 2, 2));
    EXPECT_EQ(At(Render(button), 12, 12), QColor(1, 1, 1));
    EXPECT_EQ(custom.GetBtnFaceColor(), QColor(9, 9, 9));
    EXPECT_EQ(custom.GetBtnTextColor(), QColor(2, 2, 2));
    // An empty QColor is invalid and stands for "not set".
    custom.SetBtnFaceColor({});
    EXPECT_EQ(custom.GetBtnFaceColor(), QColor(1, 1, 1)) << "unset again";
}

TEST_F(ExtButtonTest, AnIconOnlyButtonHasTheNameItsOwnerGaveIt) {
    button.setAccessibleName(QStringLiteral("Rescan"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Button);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Rescan"));
    EXPECT_TRUE(iface->state().focusable);

    CExtButtonCtrl start(&host);
    start.setText(QStringLiteral("&Start"));
    QAccessibleInterface* startIface = QAccessible::queryAccessibleInterface(&start);
    EXPECT_EQ(startIface->text(QAccessible::Name), QStringLiteral("Start"));
    QSignalSpy clicks(&start, &QAbstractButton::clicked);
    startIface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks.count() == 1; }, 2000))
        << "Qt's button clicks after a short animation";
}

TEST_F(ExtButtonTest, IconsLoadByNameOrIdAndAMissingOneFails) {
    EXPECT_TRUE(button.LoadIconsById(16, 16, 920));
    EXPECT_FALSE(button.m_iconNormal.isNull());
    EXPECT_EQ(button.m_cxImage, 16);
    EXPECT_TRUE(button.LoadIcons(16, 16, QStringLiteral("920")));

    EXPECT_FALSE(button.LoadIconsById(24, 24, 999));
    EXPECT_TRUE(button.m_iconNormal.isNull());

    // The second id is the pressed icon. Here only that one is missing: the call fails, the normal
    // icon is loaded, and the size stays 16 from the earlier load instead of the 24 asked for.
    EXPECT_FALSE(button.LoadIconsById(24, 24, 920, 999));
    EXPECT_FALSE(button.m_iconNormal.isNull()) << "the first icon stays loaded";
    EXPECT_TRUE(button.m_iconPressed.isNull());
    EXPECT_EQ(button.m_cxImage, 16) << "and the size is not changed";
    EXPECT_FALSE(BoundsOf(Render(button), kFace, false).isEmpty());

    button.RemoveImages();
    EXPECT_TRUE(button.m_iconNormal.isNull());
    EXPECT_EQ(button.m_cxImage, 0);
    EXPECT_EQ(button.sizeHint(), QSize(9, 9)) << "nothing but the margins";
}

TEST_F(ExtButtonTest, BitmapsTakeThePaletteMappingEachColourOnce) {
    // Replacements that are themselves source colours: a second pass would map them again.
    QPalette pal = host.palette();
    // The four form a chain: black becomes 128, 128 becomes 192, 192 becomes 255 and 255 becomes
    // 0. Mapped once, black ends as 128; a second pass would take it on to 192.
    pal.setColor(QPalette::ButtonText, QColor(128, 128, 128));
    pal.setColor(QPalette::Dark, QColor(192, 192, 192));
    pal.setColor(QPalette::Button, QColor(255, 255, 255));
    pal.setColor(QPalette::Light, QColor(0, 0, 0));
    host.setPalette(pal);
    // The five pixels of each fixture: black, dark grey, light grey, white, another colour.
    const QColor normal[] = {QColor(128, 128, 128), QColor(192, 192, 192), QColor(255, 255, 255),
                             QColor(0, 0, 0), QColor(10, 20, 30)};
    // The disabled picture has its own mapping: both greys and white come out alike, and the fifth
    // pixel stays as it was in both variants.
    const QColor disabled[] = {QColor(0, 0, 0), QColor(255, 255, 255), QColor(255, 255, 255),
                               QColor(255, 255, 255), QColor(10, 20, 30)};
    for (const unsigned id : {910U, 911U}) {  // with a colour table, and without
        ASSERT_TRUE(button.LoadBitmaps(5, 1, id)) << id;
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(button.m_bitmapNormal.pixelColor(x, 0), normal[x]) << id << " " << x;
            EXPECT_EQ(button.m_bitmapDisabled.pixelColor(x, 0), disabled[x]) << id << " " << x;
        }
    }
    // The first pixel is 128 by now. To get the new text colour, the mapping has to start from the
    // loaded picture again; from the mapped one, 128 would become the dark colour, 192.
    pal.setColor(QPalette::ButtonText, QColor(1, 2, 3));
    host.setPalette(pal);
    EXPECT_EQ(button.m_bitmapNormal.pixelColor(0, 0), QColor(1, 2, 3)) << "a new palette";

    button.resize(40, 24);
    // The bitmap is 5 by 1, begins at the margin of 4 and lies on row (24 - 1) / 2 = 11. Column 4
    // + 4 = 8 is its last pixel, which no mapping touches; column 4, read below, is its first.
    EXPECT_EQ(At(Render(button), 4 + 4, (24 - 1) / 2), QColor(10, 20, 30));
    button.setEnabled(false);
    EXPECT_EQ(At(Render(button), 4, (24 - 1) / 2), QColor(0, 0, 0)) << "the disabled variant";

    EXPECT_FALSE(button.LoadBitmaps(5, 1, 999));
    EXPECT_TRUE(button.m_bitmapNormal.isNull());
}

}  // namespace
