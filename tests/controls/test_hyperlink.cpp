// The hyperlink: its URL, the active zone over the text, colours on light and dark palettes,
// cursor, tip, clicks, keys and what assistive technology gets, through events and pictures.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "ControlImages.h"
#include "FakeDesktop.h"
#include "HyperLink.h"
#include "ReadableColor.h"

namespace {

// `left` gets this as its text and no URL is ever set for it in SetUp, so the tests that expect
// kMail among the opened URLs also cover the fallback from text to URL.
const QString kMail = QStringLiteral("mailto:ann@example.org");
const QString kHomepage = QStringLiteral("https://tavolix.example.org/");
const QColor kWhite(255, 255, 255);

// Which of red, green and blue the pixels that are not the background lean to: 'r', 'g', 'b',
// '-' for none and '?' for a mix. Antialiased edges are blends with the background, so the
// order of the channels still tells the colour.
char InkColour(const QImage& image, const QColor& background) {
    // The first ink pixel fixes the answer and the others must agree with it. An image of pure
    // background leaves '-', so a link that painted nothing cannot pass for a coloured one.
    char found = '-';
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = At(image, x, y);
            if (p == background) {
                continue;
            }
            const int r = p.red(), g = p.green(), b = p.blue();
            // Half-covered red on white is about (255, 128, 128), where red still leads, so it
            // counts as 'r'. The comparisons are strict: a tie such as grey or (200, 200, 0) gives
            // '?'.
            const char c = r > g && r > b ? 'r' : g > r && g > b ? 'g' : b > r && b > g ? 'b' : '?';
            if (found != '-' && found != c) {
                return '?';
            }
            found = c;
        }
    }
    return found;
}

// The event is delivered straight to the widget and handled before sendEvent returns, so the
// caller can check the cursor or render at once. No button is held, which makes it a hover and not
// a drag.
void MoveTo(QWidget& widget, QPoint pos) {
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), widget.mapToGlobal(QPointF(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

bool HandShown(const QWidget& widget) {
    return widget.cursor().shape() == Qt::PointingHandCursor;
}

class HyperLinkTest : public ::testing::Test {
protected:
    // The colours go to the host alone and the links inherit them. `left` keeps its default
    // alignment and gets no URL, `centred` gets both, so the two cover different paths through the
    // control.
    void SetUp() override {
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, kWhite);
        pal.setColor(QPalette::Link, QColor(0, 0, 200));
        pal.setColor(QPalette::LinkVisited, QColor(120, 0, 120));
        host.setPalette(pal);
        host.resize(320, 80);
        left.setGeometry(10, 10, 300, 20);
        centred.setGeometry(10, 40, 300, 20);
        centred.setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        centred.SetUrl(kHomepage);
        host.show();
    }
    // Qt keeps one tip for the whole application, so a tip left open here would still be reported
    // by QToolTip::text() in the next test.
    void TearDown() override { QToolTip::hideText(); }

    int TextWidth(const CHyperLink& link) const {
        return link.fontMetrics().horizontalAdvance(link.text());
    }

    CUrlRecorder urls;
    // The order of these members matters. They are destroyed in reverse, so the links detach from
    // the host before it goes; a host destroyed first would try to delete its children, which are
    // not on the heap. The recorder outlives them all.
    QWidget host;
    CHyperLink left{kMail, urls, &host};
    CHyperLink centred{QStringLiteral("homepage"), urls, &host};
};

TEST_F(HyperLinkTest, ALinkWithoutUrlLinksToItsOwnText) {
    EXPECT_EQ(left.GetUrl(), kMail);
    EXPECT_EQ(centred.GetUrl(), kHomepage);
    // No URL has been set on `left` yet, so GetUrl follows the new text. Once SetUrl is called,
    // the URL given there wins over the text.
    left.setText(QStringLiteral("https://example.org/"));
    EXPECT_EQ(left.GetUrl(), QStringLiteral("https://example.org/"));
    left.SetUrl(kHomepage);
    EXPECT_EQ(left.GetUrl(), kHomepage);
}

TEST_F(HyperLinkTest, OnlyTheTextIsActiveForCursorHoverAndClicks) {
    struct Case {
        CHyperLink* link;
        int zoneLeft;  // the text's extent
        // Exclusive: the first column past the text. A text 60 pixels wide that starts at 0 is
        // active from 0 to 59, and x = 60 is already beside it.
        int zoneRight;
    };
    const int leftStart = left.contentsRect().left();
    // Integer division, so an odd spare pixel goes to the right. With contents 300 wide and a text
    // of 61, d is (300 - 61) / 2 = 119 and the zone runs from 119 up to, not including, 180.
    const int d = (centred.contentsRect().width() - TextWidth(centred)) / 2;
    const int centredStart = centred.contentsRect().left() + d;
    // Makes sure the centred text really starts away from the edge; otherwise the point just left
    // of it would not test a spot inside the widget.
    ASSERT_GT(d, 4);
    for (const Case& c : {Case{&left, leftStart, leftStart + TextWidth(left)},
                          Case{&centred, centredStart, centredStart + TextWidth(centred)}}) {
        CHyperLink& link = *c.link;
        const int bottom = link.height() - 1;
        // Opposite corners of the zone: the top pixel of its first column and the bottom pixel of
        // its last. The zone is thus as high as the widget, not just as high as the letters. These
        // points are only hovered, never clicked, so the list of opened URLs stays empty for the
        // checks below.
        for (const QPoint inside : {QPoint(c.zoneLeft, 0), QPoint(c.zoneRight - 1, bottom)}) {
            MoveTo(link, inside);
            EXPECT_TRUE(link.IsPointerOverText(inside)) << link.text().toStdString() << inside.x();
            EXPECT_TRUE(HandShown(link)) << link.text().toStdString() << " " << inside.x();
        }
        // The nearest columns on either side of the zone, so an error of one pixel in either bound
        // shows up.
        for (const QPoint beside : {QPoint(c.zoneLeft - 1, 2), QPoint(c.zoneRight, 2)}) {
            MoveTo(link, beside);
            EXPECT_FALSE(link.IsPointerOverText(beside)) << link.text().toStdString();
            EXPECT_FALSE(HandShown(link)) << link.text().toStdString() << " " << beside.x();
            QTest::mouseClick(&link, Qt::LeftButton, {}, beside);
            EXPECT_TRUE(urls.opened.empty()) << "a click beside the text opens nothing";
            EXPECT_FALSE(link.IsVisited());
        }
    }

    QTest::mouseClick(&centred, Qt::LeftButton, {}, QPoint(centred.width() / 2, 1));
    EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl(kHomepage)});
    EXPECT_TRUE(centred.IsVisited());

    // Only web and mail links reach the desktop; the link is visited all the same.
    left.SetUrl(QStringLiteral("/usr/bin/xterm"));
    QTest::mouseClick(&left, Qt::LeftButton, {}, QPoint(leftStart + 1, 1));
    // The one entry is still the homepage from the click on `centred`.
    EXPECT_EQ(urls.opened.size(), 1U);
    EXPECT_TRUE(left.IsVisited());
}

TEST_F(HyperLinkTest, HoverBeatsVisitedWhichBeatsTheLinkColour) {
    // The order is link, visited, hover. One pure channel each lets InkColour name the state that
    // was painted: 'r' for link, 'g' for visited, 'b' for hover.
    left.SetLinkColors(QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255));
    left.SetBackColor(kWhite);
    EXPECT_EQ(InkColour(Render(left), kWhite), 'r');

    SendEnter(left, QPoint(3, 3));
    EXPECT_EQ(InkColour(Render(left), kWhite), 'b');

    QTest::mouseClick(&left, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl(kMail)});
    EXPECT_TRUE(left.IsVisited());
    EXPECT_EQ(InkColour(Render(left), kWhite), 'b') << "still hovered after the click";

    // The pointer leaves the text but not the widget, so no leave event arrives and the move alone
    // has to end the hover. The steps after it end the hover the other way, with a leave event
    // while over the text.
    MoveTo(left, QPoint(left.width() - 1, 3));  // beside the text
    EXPECT_EQ(InkColour(Render(left), kWhite), 'g');

    SendEnter(left, QPoint(3, 3));
    SendLeave(left);
    EXPECT_EQ(InkColour(Render(left), kWhite), 'g');
    left.SetVisited(false);
    EXPECT_EQ(InkColour(Render(left), kWhite), 'r');

    SendEnter(left, QPoint(3, 3));
    // No leave event is sent by the test here, so hiding and showing must clear the hover by
    // themselves.
    host.hide();
    host.show();
    EXPECT_EQ(InkColour(Render(left), kWhite), 'r') << "hidden under the pointer: no hover";
}

// A theme that sets only its window colours keeps Qt's pure blue links; they must not
// vanish into a dark window. The background is filled only when one is set.
TEST_F(HyperLinkTest, PaletteLinkColoursAreReadableOnLightAndDarkWindows) {
    struct Theme {
        const char* name;
        QColor window;
        QColor link;
        QColor visited;
        // True when GetLinkColor must return the palette's colour unchanged, false when it must
        // return another one, as for (0, 0, 255) on a (53, 53, 53) window.
        bool linkKept;  // readable as it is
    };
    const Theme themes[] = {
        {"light", kWhite, QColor(0, 0, 255), QColor(255, 0, 255), true},
        {"dark, blue links", QColor(53, 53, 53), QColor(0, 0, 255), QColor(255, 0, 255), false},
        {"dark, its own links", QColor(30, 30, 30), QColor(90, 170, 255), QColor(200, 140, 255),
         true},
        {"black", QColor(0, 0, 0), QColor(0, 0, 128), QColor(128, 0, 128), false},
    };
    for (const Theme& theme : themes) {
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, theme.window);
        pal.setColor(QPalette::Link, theme.link);
        pal.setColor(QPalette::LinkVisited, theme.visited);
        // This test never calls SetLinkColors, so the getters have to follow the inherited palette
        // each time it changes, not keep what they found for the theme before.
        host.setPalette(pal);
        for (const QColor& ink :
             {left.GetLinkColor(), left.GetVisitedColor(), left.GetHoverColor()}) {
            EXPECT_GE(ContrastRatio(ink, theme.window), 4.5) << theme.name;
        }
        EXPECT_NE(left.GetHoverColor(), left.GetLinkColor()) << theme.name;
        EXPECT_EQ(left.GetLinkColor() == theme.link, theme.linkKept) << theme.name;

        const QImage image = Render(left);
        // The last pixel lies past the text, so it shows what is behind the link: the theme's
        // window colour as long as no back colour is set.
        EXPECT_EQ(At(image, left.width() - 1, left.height() - 1), theme.window) << theme.name;
        EXPECT_FALSE(BoundsOf(image, left.GetLinkColor()).isEmpty()) << theme.name;
    }
    left.SetBackColor(QColor(10, 20, 30));
    EXPECT_EQ(left.GetBackColor(), QColor(10, 20, 30));
    EXPECT_EQ(At(Render(left), left.width() - 1, left.height() - 1), QColor(10, 20, 30));
}

TEST_F(HyperLinkTest, UnderlineCanBeTurnedOff) {
    // An underline is a row of ink across (nearly) the whole text.
    auto underlined = [this] {
        const QImage image = Render(left);
        const QRect text = left.TextRect();
        for (int y = 0; y < image.height(); ++y) {
            int ink = 0;
            for (int x = text.left(); x <= text.right(); ++x) {
                // Counts against the white window from SetUp; the link has no back colour of its
                // own in this test.
                ink += At(image, x, y) != kWhite ? 1 : 0;
            }
            // A text 150 pixels wide needs more than 135 ink pixels in a single row. The gaps
            // between letters keep ordinary rows of text below that.
            if (ink > text.width() * 9 / 10) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(left.IsUnderlined());
    EXPECT_TRUE(underlined());
    left.SetUnderlined(false);
    EXPECT_FALSE(left.IsUnderlined());
    EXPECT_FALSE(underlined());
}

TEST_F(HyperLinkTest, APictureLinkIsActiveAllOverAndKeepsItsLook) {
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    CHyperLink icon(QString(), urls, &host);
    icon.setPixmap(picture);
    icon.SetUrl(kHomepage);
    icon.setGeometry(10, 60, 40, 16);
    // The host is already visible, and Qt does not show a child added after that until it is asked
    // to.
    icon.show();
    EXPECT_FALSE(icon.IsTextStyle());

    const QImage before = Render(icon);
    // The link is 40 wide and the picture 16, so this corner lies outside the picture and still
    // has to be active.
    const QPoint corner(icon.width() - 1, icon.height() - 1);
    SendEnter(icon, corner);
    MoveTo(icon, corner);
    EXPECT_TRUE(icon.IsPointerOverText(corner));
    EXPECT_TRUE(HandShown(icon));
    EXPECT_TRUE(Render(icon) == before) << "no hover colour";
    QTest::mouseClick(&icon, Qt::LeftButton, {}, corner);
    EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl(kHomepage)});
}

TEST_F(HyperLinkTest, TheTipIsTheOwnersText) {
    left.m_strTipText = QStringLiteral("eMail : ann@example.org");
    // Sent by hand, so the test need not wait for the delay before a tip appears.
    QHelpEvent help(QEvent::ToolTip, QPoint(3, 3), left.mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&left, &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("eMail : ann@example.org"));
}

TEST_F(HyperLinkTest, AFocusedLinkOpensOnReturnEnterOrSpaceAndShowsItsFocus) {
    QDialog dialog;
    QPushButton ok(QStringLiteral("OK"), &dialog);
    ok.setDefault(true);
    CHyperLink link(kMail, urls, &dialog);
    link.setGeometry(0, 30, 200, 20);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    dialog.activateWindow();
    // A widget has keyboard focus only in the active window, so without this wait the hasFocus
    // check below could fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(link.focusPolicy(), Qt::StrongFocus);

    // Taken before any key opens the link, so the visited colour cannot account for the difference
    // and only the focus can.
    const QImage unfocused = Render(link);
    link.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(link.hasFocus());
    EXPECT_FALSE(Render(link) == unfocused) << "a visible focus indicator";

    QTest::keyClick(&link, Qt::Key_Return);
    EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl(kMail)});
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(accepted.count(), 0) << "Return went to the link, not to the dialog";
    QTest::keyClick(&link, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&link, Qt::Key_Space);
    // One for each key: being visited does not stop a link from opening again.
    EXPECT_EQ(urls.opened.size(), 3U);
}

TEST_F(HyperLinkTest, AssistiveTechnologyGetsALinkWithItsTextAndAPressAction) {
    left.m_strTipText = QStringLiteral("eMail : ann@example.org");
    // Qt owns and caches the interface, so the test must not delete it. The same pointer serves to
    // the end, where it has to report the changed text.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&left);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Link);
    EXPECT_EQ(iface->text(QAccessible::Name), kMail);
    EXPECT_EQ(iface->text(QAccessible::Description), left.m_strTipText);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&centred)->text(QAccessible::Description),
              kHomepage)
        << "without a tip, its target";
    EXPECT_TRUE(iface->state().linked);
    EXPECT_TRUE(iface->state().focusable);
    EXPECT_FALSE(iface->state().traversed);

    QAccessibleActionInterface* actions = iface->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    // Takes neither mouse nor keyboard, yet must have the same effect as a click: the URL is
    // opened and the link becomes visited, which the traversed state reports.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(urls.opened, std::vector<QUrl>{QUrl(kMail)});
    EXPECT_TRUE(iface->state().traversed);

    left.setText(QStringLiteral("Write to Ann"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Write to Ann"));
}

}  // namespace
