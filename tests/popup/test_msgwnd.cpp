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
#include <algorithm>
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
        entry.m_lines = {"one", "two", "three", "four"};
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
        desktop.clock.advance(
            100 + 10 * static_cast<std::uint64_t>(std::max(popup.m_nHeight, popup.m_nWidth)));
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

// Screen and work area -> where the slide starts (the corner on the edge next to the panel:
// for 'U' and 'D' the left end of the edge, for 'L' and 'R' its bottom end) and which way.
struct PlacementCase {
    const char* name;
    ScreenArea screen;
    char direction;
    QPoint corner;
};

// A screen at the origin, one right of it and lower, one left of it and above: each edge.
const PlacementCase kPlacements[] = {
    {"bottom", kBottomPanel, 'U', {920, 770}},
    {"top", {{0, 0, 1280, 800}, {0, 30, 1280, 770}}, 'D', {920, 30}},
    {"left", {{0, 0, 1280, 800}, {60, 0, 1220, 800}}, 'R', {60, 790}},
    {"right", {{0, 0, 1280, 800}, {0, 0, 1220, 800}}, 'L', {1220, 790}},
    {"none", {{0, 0, 1280, 800}, {0, 0, 1280, 800}}, 'L', {1280, 790}},
    {"second screen, bottom",
     {{1280, 200, 1920, 1080}, {1280, 200, 1920, 1050}},
     'U',
     {2840, 1250}},
    {"second screen, top", {{1280, 200, 1920, 1080}, {1280, 230, 1920, 1050}}, 'D', {2840, 230}},
    {"second screen, left", {{1280, 200, 1920, 1080}, {1340, 200, 1860, 1080}}, 'R', {1340, 1270}},
    {"second screen, right", {{1280, 200, 1920, 1080}, {1280, 200, 1860, 1080}}, 'L', {3140, 1270}},
    {"second screen, none", {{1280, 200, 1920, 1080}, {1280, 200, 1920, 1080}}, 'L', {3200, 1270}},
    {"left and above, bottom",
     {{-1024, -768, 1024, 768}, {-1024, -768, 1024, 740}},
     'U',
     {-360, -28}},
    {"left and above, top",
     {{-1024, -768, 1024, 768}, {-1024, -740, 1024, 740}},
     'D',
     {-360, -740}},
    {"left and above, left", {{-1024, -768, 1024, 768}, {-976, -768, 976, 768}}, 'R', {-976, -10}},
    {"left and above, right", {{-1024, -768, 1024, 768}, {-1024, -768, 976, 768}}, 'L', {-48, -10}},
};

// The rectangle of a popup `height` pixels high after `k` pixels of slide.
QRect Grown(const PlacementCase& c, int height, int k) {
    const QPoint& p = c.corner;
    switch (c.direction) {
        case 'U':
            return {p.x(), p.y() - k, 350, k};
        case 'D':
            return {p.x(), p.y(), 350, k};
        case 'L':
            return {p.x() - k, p.y() - height, k, height};
        default:
            return {p.x(), p.y() - height, k, height};
    }
}

TEST_F(MsgWndTest, PlacesOnTheEdgeNextToThePanelAndSlidesOutAndBackOnePixelPerTick) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        desktop.screens.area = c.screen;
        notes.clear();
        popup.Show(100);
        const int height = popup.m_nHeight;
        EXPECT_EQ(popup.m_chDirection, c.direction);
        EXPECT_EQ(popup.m_rect, Grown(c, height, 0));
        EXPECT_FALSE(popup.isVisible());
        EXPECT_EQ(desktop.clock.activeCount(), 1U);

        desktop.clock.advance(99);
        EXPECT_FALSE(popup.isVisible());
        desktop.clock.advance(1);
        ASSERT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.geometry(), Grown(c, height, 1));

        const bool vertical = c.direction == 'U' || c.direction == 'D';
        const int full = vertical ? height : popup.m_nWidth;
        for (int k = 2; k <= full; ++k) {
            desktop.clock.advance(10);
            ASSERT_EQ(popup.geometry(), Grown(c, height, k)) << "tick " << k;
            ASSERT_EQ(notes.size(), k == full ? 1U : 0U) << "tick " << k;
        }
        EXPECT_EQ(popup.m_rect, Grown(c, height, full));
        EXPECT_TRUE(c.screen.available.contains(popup.geometry()));
        EXPECT_STREQ(notes[0].what, "shown");
        EXPECT_TRUE(notes[0].popupVisible);
        EXPECT_EQ(notes[0].activeTimers, 1U);  // the hold, the slide-in stopped

        desktop.clock.advance(10000);  // out: nothing moves, nothing more is said
        EXPECT_EQ(popup.geometry(), Grown(c, height, full));
        EXPECT_EQ(notes.size(), 1U);

        // Back into the same edge, a pixel a tick, after the hold.
        desktop.clock.advance(1000000 - 10000 + 10);
        EXPECT_EQ(popup.geometry(), Grown(c, height, full - 1));
        desktop.clock.advance(10 * static_cast<std::uint64_t>(full - 2));
        EXPECT_EQ(popup.geometry(), Grown(c, height, 1));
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

// The height is the entry's before the placement needs it, on every edge and from the first
// Show on, and a new entry brings its own; nothing is painted here.
TEST_F(MsgWndTest, EveryEdgeHasTheHeightOfItsEntry) {
    const int lh = LineHeight();
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        desktop.screens.area = c.screen;
        for (const std::size_t lines : {0U, 2U, 7U}) {
            entry.m_lines.assign(lines, "line");
            const int height = static_cast<int>(lines) * lh + 45;
            popup.Show(100);
            EXPECT_EQ(popup.m_nHeight, height) << lines;
            desktop.clock.advance(100 + 10 * 400);
            EXPECT_EQ(popup.geometry(),
                      Grown(c, height, c.direction == 'U' || c.direction == 'D' ? height : 350))
                << lines;
        }
    }
}

TEST_F(MsgWndTest, ShowWhileSlidingOrOutStartsAgainFromTheEdge) {
    popup.Show(100);
    const int height = popup.m_nHeight;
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
    desktop.clock.advance(100 + 10 * static_cast<std::uint64_t>(height - 1));
    EXPECT_EQ(popup.geometry(), QRect(920, 770 - height, 350, height));
    EXPECT_EQ(notes.size(), 2U);
}

TEST_F(MsgWndTest, StaysOutForTheHoldTimeThenSlidesBackAndEndsHiddenSilently) {
    SlideOut();
    const int height = popup.m_nHeight;
    const std::uint64_t full = 100 + 10 * static_cast<std::uint64_t>(height - 1);  // out then
    desktop.clock.advance(full + 1000000 - desktop.clock.now() - 1);
    EXPECT_EQ(popup.geometry(), QRect(920, 770 - height, 350, height));
    desktop.clock.advance(1);  // the hold ends; the first step back comes 10 ms later
    EXPECT_EQ(popup.geometry(), QRect(920, 770 - height, 350, height));

    desktop.clock.advance(10);
    EXPECT_EQ(popup.geometry(), QRect(920, 771 - height, 350, height - 1));
    desktop.clock.advance(10 * static_cast<std::uint64_t>(height - 2));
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
    // Shows the entry as it is now, fully out, and renders it.
    QImage Full() {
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
    // The rightmost inked client column of rows [top, bottom), -1 if none.
    static int RightmostInk(const QImage& image, int top, int bottom) {
        for (int x = image.width() - 3; x >= 0; --x) {
            if (Inked(image, x, top, x + 1, bottom) > 0) {
                return x;
            }
        }
        return -1;
    }
    // A word as wide as `fraction` of the text's row.
    std::string WordOfWidth(double fraction) const {
        const QFontMetrics metrics(popup.m_fontText, &popup);
        std::string word;
        while (metrics.horizontalAdvance(QString::fromStdString(word)) < fraction * 334) {
            word += 'x';
        }
        return word;
    }
    std::string Joined(const std::vector<std::string>& lines) const {
        std::string all;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            all += (i == 0 ? "" : "\n") + lines[i];
        }
        return all;
    }
};

TEST_F(MsgWndDrawingTest, LinesWrapOntoAsManyRowsAsTheyNeedAndThePopupGrowsToHoldThem) {
    std::string longUtf8;
    while (longUtf8.size() < 300) {
        longUtf8 +=
            "\xc3\x9c"
            "berl\xc3\xa4nge W\xc3\xb6rter ";  // "Überlänge Wörter "
    }
    const std::string half = WordOfWidth(0.6);
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int minRows;
        int maxRows;
    } cases[] = {
        {"short", {"one", "two"}, 2, 2},
        {"the sample's long line",
         {"Moves the cursor to the end of the command line, then back to its start again."},
         2,
         3},
        {"two words that fit only one to a row", {half + " " + half}, 2, 2},
        {"one word wider than the popup", {std::string(200, 'W')}, 3, 12},
        {"empty lines keep their row", {"", "between", ""}, 3, 3},
        {"UTF-8", {longUtf8}, 3, 12},
    };
    const int lh = LineHeight();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entry.m_lines = c.lines;
        const QImage image = Full();
        const CEntryLayout& layout = popup.Layout();
        EXPECT_GE(layout.RowCount(), c.minRows);
        EXPECT_LE(layout.RowCount(), c.maxRows);
        EXPECT_EQ(popup.m_nHeight, 45 + layout.RowCount() * lh);
        EXPECT_EQ(image.height(), popup.m_nHeight);
        // Nothing is lost, nothing runs past the right edge, and the last row is seen.
        EXPECT_FALSE(layout.IsCut());
        EXPECT_EQ(layout.ShownText().toStdString(), Joined(c.lines));
        EXPECT_EQ(Inked(image, 342, 0, 348, image.height() - 2), 0);
        const int lastRow = 32 + (layout.RowCount() - 1) * lh;
        EXPECT_EQ(Inked(image, 8, lastRow, 342, lastRow + lh) > 0, !c.lines.back().empty());
    }

    // At a word boundary: the first row ends after the first word, not at the right edge.
    entry.m_lines = {half + " " + half};
    const QImage twoWords = Full();
    const int firstWord =
        QFontMetrics(popup.m_fontText, &popup).horizontalAdvance(QString::fromStdString(half));
    EXPECT_LE(RightmostInk(twoWords, 32, 32 + lh), 8 + firstWord + 1);
    EXPECT_GT(Inked(twoWords, 8, 32 + lh, 342, 32 + 2 * lh), 0);
    // The empty line between two others: a row of background.
    entry.m_lines = {"above", "", "below"};
    const QImage gap = Full();
    EXPECT_EQ(Inked(gap, 0, 32 + lh + 2, 348, 32 + 2 * lh - 2), 0);
    EXPECT_GT(Inked(gap, 8, 32 + 2 * lh, 342, 32 + 3 * lh), 0);
}

TEST_F(MsgWndDrawingTest, ACaptionWiderThanThePopupIsElided) {
    const QFontMetrics bold(GetFontSet().m_fontBoldUnderline, &popup);
    const std::string wide = std::string(300, 'M') + " and more";
    const struct {
        const char* name;
        std::string caption;
        bool elided;
    } cases[] = {
        {"fits", "Caption", false},
        {"long words", "A caption far too long to fit into the popup's caption row, so elided",
         true},
        {"one wide word", wide, true},
        {"a mebibyte", std::string(std::size_t{1} << 20, 'c'), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entry.m_strCaption = c.caption;
        const QImage image = Full();
        const QString shown = popup.Layout().ShownCaption();
        EXPECT_LE(bold.horizontalAdvance(shown), 342 - 35);
        if (c.elided) {
            ASSERT_TRUE(shown.endsWith(QStringLiteral("\u2026")));
            EXPECT_TRUE(QString::fromStdString(c.caption).startsWith(shown.chopped(1)));
            EXPECT_GT(shown.size(), 3);
        } else {
            EXPECT_EQ(shown.toStdString(), c.caption);
        }
        EXPECT_EQ(popup.accessibleName(), shown);
        EXPECT_EQ(Inked(image, 342, 0, 348, 32), 0);
    }
}

// The work area bounds the popup: its caption stays on the screen, the rows that fit are laid
// out and no more, the last ends with "…", and the picture is the popup's size, whatever the
// entry holds.
TEST_F(MsgWndDrawingTest, AnEntryTallerThanTheWorkAreaIsCutWithAnEllipsis) {
    const int lh = LineHeight();
    const int rowsFit = (770 - 20 - 45) / lh;
    std::string words;
    while (words.size() < (std::size_t{1} << 20)) {
        words += "word ";
    }
    const struct {
        const char* name;
        std::vector<std::string> lines;
        int laidOut;  // lines
    } cases[] = {
        {"100 lines", std::vector<std::string>(100, "a line"), rowsFit},
        {"60,000 one-character lines", std::vector<std::string>(60000, "x"), rowsFit},
        {"one line of a mebibyte of words", {words}, 1},
        {"one word of a mebibyte", {std::string(std::size_t{1} << 20, 'w')}, 1},
        {"a long line after short ones",
         {"first", "second", std::string(std::size_t{1} << 20, 'w')},
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        entry.m_lines = c.lines;
        const QImage image = Full();
        const CEntryLayout& layout = popup.Layout();
        EXPECT_EQ(layout.RowCount(), rowsFit);
        EXPECT_EQ(layout.LaidOutLines(), c.laidOut);
        EXPECT_TRUE(layout.IsCut());
        EXPECT_EQ(popup.m_nHeight, 45 + rowsFit * lh);
        EXPECT_LE(popup.m_nHeight, 770 - 20);
        EXPECT_EQ(popup.geometry(), QRect(920, 770 - popup.m_nHeight, 350, popup.m_nHeight));
        EXPECT_EQ(popup.DrawnSize(), QSize(348, popup.m_nHeight - 2) * popup.devicePixelRatioF());
        EXPECT_EQ(image.height(), popup.m_nHeight);
        // What a reader gets is what is seen, no more.
        const QString text = popup.accessibleDescription();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\u2026")));
        EXPECT_LT(text.size(), rowsFit * 200);
        // The last row is drawn, and ends with the ellipsis inside the text's width.
        const int lastRow = 32 + (rowsFit - 1) * lh;
        EXPECT_GT(Inked(image, 8, lastRow, 342, lastRow + lh), 0);
        EXPECT_EQ(Inked(image, 342, 0, 348, image.height() - 2), 0);
    }

    // Beside a side panel the same bound holds, the bottom 10 pixels above the work area's.
    desktop.screens.area = {{0, 0, 1280, 800}, {60, 0, 1220, 800}};
    entry.m_lines.assign(60000, "x");
    SlideOut();
    EXPECT_EQ(popup.geometry().bottom() + 1, 790);
    EXPECT_GE(popup.geometry().top(), 10);
}

TEST_F(MsgWndDrawingTest, PictureCaptionAndLinesInTheToolTipColours) {
    entry.m_strCaption = "Caption";
    entry.m_lines = {"First", "Second"};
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

    // The caption from x = 35 in the text colour.
    EXPECT_GT(Inked(image, 35, 7, 342, 32), 0);
    EXPECT_EQ(Inked(image, 22, 0, 35, 32), 0);
    bool textColour = false;
    for (int x = 35; x < 342 && !textColour; ++x) {
        for (int y = 7; y < 32 && !textColour; ++y) {
            textColour = Client(image, x, y) == kInfoText;
        }
    }
    EXPECT_TRUE(textColour);

    // Nothing between the caption row and y = 32, then one row per line from x = 8.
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
    EXPECT_NE(Full(), first);
    entry.m_strCaption = "Caption";
    EXPECT_EQ(Full(), first);
}

TEST_F(MsgWndDrawingTest, PackageTextsAreShownAsUtf8OrWindows1252) {
    entry.m_strCaption = "Caf\xc3\xa9";  // UTF-8
    entry.m_lines = {"na\xc3\xafve \xe2\x82\xac"};
    const QImage utf8 = Full();
    entry.m_strCaption = "Caf\xe9";  // the same in Windows-1252
    entry.m_lines = {"na\xefve \x80"};
    EXPECT_EQ(Full(), utf8);
    // Cut to what a popup can show, a long Windows-1252 line stays Windows-1252.
    std::string cp1252(std::size_t{1} << 20, 'a');
    cp1252[0] = '\xe9';
    entry.m_lines = {cp1252};
    Full();
    EXPECT_TRUE(
        popup.accessibleDescription().startsWith(QString::fromUtf8("\xc3\xa9"
                                                                   "aaa")));
}

TEST_F(MsgWndDrawingTest, AmpersandsUnderlineTheNextCharacterAndDoubledOnesShowOne) {
    entry.m_lines = {"A&&B"};
    const QImage doubled = Full();
    entry.m_lines = {"A&B"};
    const QImage single = Full();
    EXPECT_NE(single, doubled);
    entry.m_lines = {"AB"};
    const QImage plain = Full();
    // The single ampersand adds only an underline below the B: rows above the baseline agree.
    const int lh = LineHeight();
    EXPECT_EQ(single.copy(0, 33, 350, lh / 2), plain.copy(0, 33, 350, lh / 2));
    EXPECT_NE(single, plain);
}

}  // namespace
