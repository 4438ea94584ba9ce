// The entry popup: placement, the slide on the virtual clock, signals, mouse, drawing, reading.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QColor>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <memory>
#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "FontSet.h"
#include "MsgWnd.h"
#include "ObjData.h"

namespace {

const QColor kInfoBk(255, 250, 205);
const QColor kInfoText(0, 0, 160);

// 1280 x 800 with a 30-pixel panel at the bottom.
const ScreenArea kBottomPanel{QRect(0, 0, 1280, 800), QRect(0, 0, 1280, 770)};

class MsgWndTest : public ::testing::Test {
protected:
    // What the popup was like when it signalled.
    struct Note {
        const char* what = "";
        bool popupVisible = false;
        std::size_t activeTimers = 0;
    };

    MsgWndTest() {
        desktop.screens.area = kBottomPanel;
        SetColours(kInfoBk, kInfoText);
        entry.m_strCaption = "Caption";
        popup.m_pEntry = &entry;
        QObject::connect(&popup, &CMsgWnd::shown, [this] { Record("shown"); });
        QObject::connect(&popup, &CMsgWnd::clicked, [this] { Record("clicked"); });
    }

    void Record(const char* what) {
        notes.push_back({what, popup.isVisible(), desktop.clock.activeCount()});
    }

    void SetColours(const QColor& base, const QColor& text) {
        QPalette palette = popup.palette();
        palette.setColor(QPalette::ToolTipBase, base);
        palette.setColor(QPalette::ToolTipText, text);
        popup.setPalette(palette);
    }

    // Slides the popup out completely (100 ms delay, then one pixel per 10 ms).
    void SlideOut() {
        popup.Show(100);
        desktop.clock.advance(100 + 10 * 400);
        ASSERT_TRUE(popup.isVisible());
        ASSERT_EQ(desktop.clock.activeCount(), 1U);  // only the hold
    }

    // The whole window, border included, as painted now; a paint also sets the full height.
    QImage Render() { return popup.grab().toImage(); }

    int LineHeight() const { return QFontMetrics(popup.m_fontText, &popup).height(); }

    void SendEnter(QPoint pos = {100, 60}) {
        QEnterEvent event(pos, pos, popup.mapToGlobal(QPointF(pos)));
        QCoreApplication::sendEvent(&popup, &event);
    }
    void SendLeave() {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(&popup, &event);
    }
    void SendMouse(QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
        QMouseEvent event(type, QPointF(pos), popup.mapToGlobal(QPointF(pos)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(&popup, &event);
    }

    CFakeDesktop desktop;
    CObjData entry;
    CMsgWnd popup{desktop.context};
    std::vector<Note> notes;
};

TEST_F(MsgWndTest, CreatedHiddenAsAWindowTheWindowManagerLeavesAlone) {
    EXPECT_FALSE(popup.isVisible());
    EXPECT_TRUE(popup.isWindow());
    EXPECT_EQ(popup.windowType(), Qt::ToolTip);
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(popup.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(popup.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(popup.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(popup.windowTitle(), QLatin1String(CMsgWnd::kWindowName));
    EXPECT_EQ(popup.m_bitmap.size(), QSize(16, 16));
    EXPECT_EQ(desktop.clock.activeCount(), 0U);
}

// Screen and work area -> where the slide starts, and which way it goes.
struct PlacementCase {
    const char* name;
    ScreenArea screen;
    char direction;
    QRect start;
};

const PlacementCase kPlacements[] = {
    {"bottom", kBottomPanel, 'U', {920, 770, 350, 0}},
    {"top", {{0, 0, 1280, 800}, {0, 30, 1280, 770}}, 'D', {920, 30, 350, 0}},
    {"left", {{0, 0, 1280, 800}, {60, 0, 1220, 800}}, 'R', {60, 640, 0, 150}},
    {"right", {{0, 0, 1280, 800}, {0, 0, 1220, 800}}, 'L', {1220, 640, 0, 150}},
    {"none", {{0, 0, 1280, 800}, {0, 0, 1280, 800}}, 'L', {1280, 640, 0, 150}},
    // The tray's screen need not be at the desktop's origin.
    {"second screen, bottom",
     {{1280, 0, 1024, 768}, {1280, 0, 1024, 738}},
     'U',
     {1944, 738, 350, 0}},
    {"second screen, left",
     {{1280, 200, 1024, 768}, {1340, 200, 964, 768}},
     'R',
     {1340, 808, 0, 150}},
    {"second screen, none",
     {{1280, 200, 1024, 768}, {1280, 200, 1024, 768}},
     'L',
     {2304, 808, 0, 150}},
    {"screen above, top", {{0, -768, 1024, 768}, {0, -740, 1024, 740}}, 'D', {664, -740, 350, 0}},
};

// The rectangle after `k` pixels of slide from `start`.
QRect Grown(const PlacementCase& c, int k) {
    QRect r = c.start;
    switch (c.direction) {
        case 'U':
            r.adjust(0, -k, 0, 0);
            break;
        case 'D':
            r.adjust(0, 0, 0, k);
            break;
        case 'L':
            r.adjust(-k, 0, 0, 0);
            break;
        default:
            r.adjust(0, 0, k, 0);
            break;
    }
    return r;
}

TEST_F(MsgWndTest, PlacesOnTheEdgeNextToThePanelAndSlidesOutAndBackOnePixelPerTick) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        desktop.screens.area = c.screen;
        notes.clear();
        popup.Show(100);
        EXPECT_EQ(popup.m_chDirection, c.direction);
        EXPECT_EQ(popup.m_rect, c.start);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(desktop.clock.activeCount(), 1U);

        desktop.clock.advance(99);
        EXPECT_FALSE(popup.isVisible());
        desktop.clock.advance(1);
        ASSERT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.geometry(), Grown(c, 1));

        const bool vertical = c.direction == 'U' || c.direction == 'D';
        const int full = vertical ? popup.m_nHeight : popup.m_nWidth;
        for (int k = 2; k <= full; ++k) {
            desktop.clock.advance(10);
            ASSERT_EQ(popup.geometry(), Grown(c, k)) << "tick " << k;
            ASSERT_EQ(notes.size(), k == full ? 1U : 0U) << "tick " << k;
        }
        EXPECT_EQ(popup.m_rect, Grown(c, full));
        EXPECT_STREQ(notes[0].what, "shown");
        EXPECT_TRUE(notes[0].popupVisible);
        EXPECT_EQ(notes[0].activeTimers, 1U);  // the hold, the slide-in stopped

        desktop.clock.advance(10000);  // out: nothing moves, nothing more is said
        EXPECT_EQ(popup.geometry(), Grown(c, full));
        EXPECT_EQ(notes.size(), 1U);

        // Back into the same edge, a pixel a tick, after the hold.
        desktop.clock.advance(1000000 - 10000 + 10);
        EXPECT_EQ(popup.geometry(), Grown(c, full - 1));
        desktop.clock.advance(10 * static_cast<std::uint64_t>(full - 2));
        EXPECT_EQ(popup.geometry(), Grown(c, 1));
        desktop.clock.advance(10);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(notes.size(), 1U);
    }
}

TEST_F(MsgWndTest, ShowWithoutDelayOnlyPlaces) {
    popup.Show(0);
    EXPECT_EQ(popup.m_rect, QRect(920, 770, 350, 0));
    EXPECT_EQ(desktop.clock.activeCount(), 0U);
    desktop.clock.advance(1000);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(MsgWndTest, SidePanelUsesTheHeightOfThePreviousPaint) {
    desktop.screens.area = {{0, 0, 1280, 800}, {60, 0, 1220, 800}};  // panel at the left
    entry.m_lines = {"one", "two"};
    SlideOut();
    EXPECT_EQ(popup.geometry(), QRect(60, 640, 350, 150));  // 150 before any paint
    Render();
    const int height = 2 * LineHeight() + 45;
    EXPECT_EQ(popup.m_nHeight, height);

    popup.Show(100);
    EXPECT_EQ(popup.m_rect, QRect(60, 790 - height, 0, height));
    desktop.clock.advance(100 + 10 * 349);
    EXPECT_EQ(popup.geometry(), QRect(60, 790 - height, 350, height));
}

TEST_F(MsgWndTest, ShowWhileSlidingOrOutStartsAgainFromTheEdge) {
    popup.Show(100);
    desktop.clock.advance(100 + 10 * 40);
    ASSERT_EQ(popup.geometry(), QRect(920, 729, 350, 41));
    popup.Show(100);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(popup.m_rect, QRect(920, 770, 350, 0));
    desktop.clock.advance(99);
    EXPECT_FALSE(popup.isVisible());
    desktop.clock.advance(1);
    EXPECT_EQ(popup.geometry(), QRect(920, 769, 350, 1));
    EXPECT_TRUE(notes.empty());

    SlideOut();
    ASSERT_EQ(notes.size(), 1U);
    popup.Show(100);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(desktop.clock.activeCount(), 1U);  // the hold is gone, the delay runs
    desktop.clock.advance(100 + 10 * 149);
    EXPECT_EQ(popup.geometry(), QRect(920, 620, 350, 150));
    EXPECT_EQ(notes.size(), 2U);
}

// Qt paints when the window is exposed, not before the next tick: a paint may bring the full
// height below what the slide has reached.
TEST_F(MsgWndTest, PaintLoweringTheFullHeightMidSlideEndsTheSlide) {
    popup.Show(100);
    desktop.clock.advance(100 + 10 * 59);
    ASSERT_EQ(popup.geometry().height(), 60);
    Render();  // no lines: 45
    ASSERT_EQ(popup.m_nHeight, 45);

    desktop.clock.advance(10);
    EXPECT_EQ(popup.geometry(), QRect(920, 725, 350, 45));
    EXPECT_EQ(desktop.clock.activeCount(), 1U);
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_STREQ(notes[0].what, "shown");
}

TEST_F(MsgWndTest, StaysOutForTheHoldTimeThenSlidesBackAndEndsHiddenSilently) {
    SlideOut();
    const std::uint64_t full = 100 + 10 * 149;  // when the slide-in ended
    desktop.clock.advance(full + 1000000 - desktop.clock.now() - 1);
    EXPECT_EQ(popup.geometry(), QRect(920, 620, 350, 150));
    desktop.clock.advance(1);  // the hold ends; the first step back comes 10 ms later
    EXPECT_EQ(popup.geometry(), QRect(920, 620, 350, 150));

    desktop.clock.advance(10);
    EXPECT_EQ(popup.geometry(), QRect(920, 621, 350, 149));
    desktop.clock.advance(10 * 148);
    EXPECT_EQ(popup.geometry(), QRect(920, 769, 350, 1));
    EXPECT_TRUE(popup.isVisible());
    desktop.clock.advance(10);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(desktop.clock.activeCount(), 0U);
    ASSERT_EQ(notes.size(), 1U);  // only the shown() of the slide-in
}

TEST_F(MsgWndTest, HideStopsEveryTimerAndSaysNothing) {
    for (const int at : {50, 150, 100 + 10 * 149, 100 + 10 * 149 + 1000000 + 50}) {
        SCOPED_TRACE(at);
        notes.clear();
        popup.Show(100);
        desktop.clock.advance(static_cast<std::uint64_t>(at));
        notes.clear();
        popup.Hide();
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(desktop.clock.activeCount(), 0U);
        desktop.clock.advance(2000000);
        EXPECT_FALSE(popup.isVisible());
        EXPECT_TRUE(notes.empty());
    }
}

// Mouse steps; the position is in the popup's own coordinates.
enum class Step { Enter, Leave, DragOut, DragIn, Press, Release, RightPress, RightRelease };

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    bool clicked;
};

const ClickCase kClicks[] = {
    {"press and release over it", {Step::Enter, Step::Press, Step::Release}, true},
    {"release without press", {Step::Enter, Step::Release}, false},
    {"press before the pointer is over it", {Step::Press, Step::Enter, Step::Release}, false},
    {"press, drag out, release outside",
     {Step::Enter, Step::Press, Step::DragOut, Step::Release},
     false},
    {"press, drag out and back, release",
     {Step::Enter, Step::Press, Step::DragOut, Step::DragIn, Step::Release},
     true},
    {"press, leave, release", {Step::Enter, Step::Press, Step::Leave, Step::Release}, false},
    {"right button", {Step::Enter, Step::RightPress, Step::RightRelease}, false},
};

TEST_F(MsgWndTest, ClickNeedsPressAndReleaseOverThePopup) {
    for (const ClickCase& c : kClicks) {
        SCOPED_TRACE(c.name);
        SlideOut();
        notes.clear();
        QPoint pos(100, 60);
        for (const Step step : c.steps) {
            switch (step) {
                case Step::Enter:
                    SendEnter(pos);
                    break;
                case Step::Leave:
                    SendLeave();
                    break;
                case Step::DragOut:
                    pos = {-40, 60};
                    SendMouse(QEvent::MouseMove, pos);
                    break;
                case Step::DragIn:
                    pos = {120, 60};
                    SendMouse(QEvent::MouseMove, pos);
                    break;
                case Step::Press:
                    SendMouse(QEvent::MouseButtonPress, pos);
                    break;
                case Step::Release:
                    SendMouse(QEvent::MouseButtonRelease, pos);
                    break;
                case Step::RightPress:
                    SendMouse(QEvent::MouseButtonPress, pos, Qt::RightButton);
                    break;
                case Step::RightRelease:
                    SendMouse(QEvent::MouseButtonRelease, pos, Qt::RightButton);
                    break;
            }
        }
        EXPECT_FALSE(popup.m_bPressed);
        if (c.clicked) {
            EXPECT_FALSE(popup.isVisible());
            ASSERT_EQ(notes.size(), 1U);
            EXPECT_STREQ(notes[0].what, "clicked");
            EXPECT_FALSE(notes[0].popupVisible);  // hidden before it says so
            EXPECT_EQ(notes[0].activeTimers, 0U);
        } else {
            EXPECT_TRUE(popup.isVisible());
            EXPECT_TRUE(notes.empty());
        }
        SendLeave();  // for the next case
    }
}

TEST_F(MsgWndTest, AClickWhileSlidingInHidesItToo) {
    popup.Show(100);
    desktop.clock.advance(100 + 10 * 40);
    SendEnter({100, 20});
    SendMouse(QEvent::MouseButtonPress, {100, 20});
    SendMouse(QEvent::MouseButtonRelease, {100, 20});
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(desktop.clock.activeCount(), 0U);
    ASSERT_EQ(notes.size(), 1U);
    EXPECT_STREQ(notes[0].what, "clicked");
}

TEST_F(MsgWndTest, TheHandShowsOverThePopupAndHoverEndsWithLeaveOrHide) {
    const QPixmap hand(QStringLiteral(":/tavolix/cursor/131.png"));
    ASSERT_FALSE(hand.isNull());
    EXPECT_EQ(popup.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(popup.cursor().pixmap().toImage(), hand.toImage());

    SlideOut();
    SendEnter();
    EXPECT_TRUE(popup.m_bHover);
    SendLeave();
    EXPECT_FALSE(popup.m_bHover);
    SendEnter();
    popup.Hide();
    EXPECT_FALSE(popup.m_bHover);
}

TEST_F(MsgWndTest, SignalsToAReceiverThatIsGoneAreDropped) {
    auto receiver = std::make_unique<QObject>();
    int heard = 0;
    QObject::connect(&popup, &CMsgWnd::shown, receiver.get(), [&heard] { ++heard; });
    QObject::connect(&popup, &CMsgWnd::clicked, receiver.get(), [&heard] { ++heard; });
    receiver.reset();
    SlideOut();
    SendEnter();
    SendMouse(QEvent::MouseButtonPress, {30, 30});
    SendMouse(QEvent::MouseButtonRelease, {30, 30});
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(heard, 0);
}

TEST_F(MsgWndTest, ReadersGetANotificationWithTheCaptionAndTheLinesOfEachEntry) {
    entry.m_strCaption = "Caf\xe9 & friends";  // Windows-1252
    entry.m_lines = {"First &line", "A&&B"};
    popup.Show(100);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&popup);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8("Caf\xc3\xa9  friends"));
    EXPECT_EQ(iface->text(QAccessible::Description), QStringLiteral("First line\nA&B"));

    CObjData next;
    next.m_strCaption = "Next";
    popup.m_pEntry = &next;
    popup.Show(100);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Next"));
    EXPECT_EQ(iface->text(QAccessible::Description), QString());
}

// Drawing, on the rendered window: client coordinates are one pixel in from the border.
class MsgWndDrawingTest : public MsgWndTest {
protected:
    // The first paint sets the height; the next slide takes it.
    QImage Full() {
        SlideOut();
        Render();
        SlideOut();
        return Render();
    }
    static QColor Client(const QImage& image, int x, int y) {
        return image.pixelColor(x + 1, y + 1);
    }
    // Pixels of client columns [left, right) and rows [top, bottom) that are not background.
    static int Inked(const QImage& image, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                n += Client(image, x, y) != kInfoBk ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(MsgWndDrawingTest, HeightIsTheLinesPlus45) {
    const int lh = LineHeight();
    const std::vector<std::vector<std::string>> cases = {{}, {"one", "two"}, {"1", "2", "3", "4"}};
    SlideOut();
    for (const auto& lines : cases) {
        entry.m_lines = lines;
        Render();
        EXPECT_EQ(popup.m_nHeight, static_cast<int>(lines.size()) * lh + 45) << lines.size();
    }
}

TEST_F(MsgWndDrawingTest, PictureCaptionAndLinesInTheToolTipColours) {
    entry.m_strCaption = "A caption far too long to fit into the popup's caption row, so cut";
    entry.m_lines = {"First line, long enough that it has to break at the right edge somewhere",
                     "Second"};
    const QImage image = Full();
    const int lh = LineHeight();
    const int height = 2 * lh + 45;
    ASSERT_EQ(image.height(), height);
    ASSERT_EQ(image.width(), 350);

    // The border in the text colour, then the background wherever nothing is drawn.
    for (int y = 0; y < height; ++y) {
        ASSERT_EQ(image.pixelColor(0, y), kInfoText) << y;
        ASSERT_EQ(image.pixelColor(349, y), kInfoText) << y;
    }
    EXPECT_EQ(image.pixelColor(100, 0), kInfoText);
    EXPECT_EQ(image.pixelColor(100, height - 1), kInfoText);
    EXPECT_EQ(Client(image, 2, 2), kInfoBk);
    EXPECT_EQ(Client(image, 200, height - 4), kInfoBk);

    // The picture, 16 x 16 at (5, 5), over the background where it is transparent.
    const QImage picture(QStringLiteral(":/tavolix/bitmap/130.png"));
    ASSERT_EQ(picture.size(), QSize(16, 16));
    QImage expected(16, 16, image.format());
    expected.fill(kInfoBk);
    QPainter(&expected).drawImage(0, 0, picture);
    EXPECT_EQ(image.copy(6, 6, 16, 16), expected);
    EXPECT_NE(Client(image, 12, 12), kInfoBk);

    // The caption from x = 35, cut at 342, in the text colour.
    EXPECT_GT(Inked(image, 35, 7, 342, 32), 0);
    EXPECT_EQ(Inked(image, 22, 0, 35, 32), 0);
    EXPECT_EQ(Inked(image, 342, 0, 348, height - 2), 0);
    bool textColour = false;
    for (int x = 35; x < 342 && !textColour; ++x) {
        for (int y = 7; y < 32 && !textColour; ++y) {
            textColour = Client(image, x, y) == kInfoText;
        }
    }
    EXPECT_TRUE(textColour);

    // Nothing between the caption row and y = 32, then one row per line from x = 8; the first
    // line's rest after its break is not seen.
    const int captionBottom = QFontMetrics(GetFontSet().m_fontBoldUnderline, &popup).height() + 9;
    EXPECT_EQ(Inked(image, 0, captionBottom, 348, 32), 0);
    EXPECT_GT(Inked(image, 8, 32, 342, 32 + lh), 0);
    EXPECT_GT(Inked(image, 8, 32 + lh, 342, 32 + 2 * lh), 0);
    EXPECT_EQ(Inked(image, 0, 32, 8, height - 2), 0);
    EXPECT_EQ(Inked(image, 0, 32 + 2 * lh, 348, height - 2), 0);
}

// The ticks copy the last drawing; what changed since must not be copied from it.
TEST_F(MsgWndDrawingTest, TheDrawingIsRedoneWhenTheColoursOrTheEntryChange) {
    const QImage first = Full();
    ASSERT_EQ(Client(first, 200, 2), kInfoBk);

    SetColours(QColor(0, 128, 0), kInfoText);
    const QImage green = Render();
    EXPECT_EQ(Client(green, 200, 2), QColor(0, 128, 0));
    SetColours(kInfoBk, kInfoText);
    EXPECT_EQ(Render(), first);

    entry.m_strCaption = "Another caption";
    const QImage other = Render();
    EXPECT_NE(other, first);
    entry.m_strCaption = "Caption";
    EXPECT_EQ(Render(), first);
}

TEST_F(MsgWndDrawingTest, PackageTextsAreShownAsUtf8OrWindows1252) {
    entry.m_strCaption = "Caf\xc3\xa9";  // UTF-8
    entry.m_lines = {"na\xc3\xafve \xe2\x82\xac"};
    const QImage utf8 = Full();
    entry.m_strCaption = "Caf\xe9";  // the same in Windows-1252
    entry.m_lines = {"na\xefve \x80"};
    EXPECT_EQ(Render(), utf8);
}

TEST_F(MsgWndDrawingTest, AmpersandsUnderlineTheNextCharacterAndDoubledOnesShowOne) {
    entry.m_lines = {"A&&B"};
    const QImage doubled = Full();
    entry.m_lines = {"A&B"};
    const QImage single = Render();
    EXPECT_NE(single, doubled);
    entry.m_lines = {"AB"};
    const QImage plain = Render();
    // The single ampersand adds only an underline below the B: rows above the baseline agree.
    const int lh = LineHeight();
    EXPECT_EQ(single.copy(0, 33, 350, lh / 2), plain.copy(0, 33, 350, lh / 2));
    EXPECT_NE(single, plain);
}

// A hostile entry claiming tens of thousands of lines: the drawing stays bounded.
TEST_F(MsgWndDrawingTest, AHugeEntryIsDrawnOnlyAsFarAsTheBound) {
    entry.m_lines.assign(65536, "line");
    SlideOut();
    const QImage image = Render();
    EXPECT_EQ(popup.m_nHeight, 65536 * LineHeight() + 45);
    EXPECT_EQ(image.height(), 150);  // the window as placed, before the paint
    EXPECT_GT(Inked(image, 8, 32, 342, 32 + LineHeight()), 0);
}

}  // namespace
