// The entry popup: placement, the slide on the timer clock, notifications, mouse and drawing.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <string>
#include <vector>

#include "FontSet.h"
#include "GuiFixture.h"
#include "MsgWnd.h"
#include "ObjData.h"
#include "SysColors.h"
#include "WindowDC.h"

namespace {

constexpr COLORREF kInfoBk = RGB(255, 250, 205);
constexpr COLORREF kInfoText = RGB(0, 0, 160);
constexpr QRgb kBitmapColour = qRgb(0xC8, 0x1E, 0x1E);  // tests/data/popup/bitmap/130.png

QColor ToQColor(COLORREF c) {
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Records the notifications it gets, with the popup's state at that moment.
class CNotifyRecorder : public CWnd {
public:
    struct Note {
        HWND from = nullptr;
        UINT_PTR id = 0;
        UINT code = 0;
        bool popupVisible = false;
        bool holdArmed = false;
        bool slideArmed = false;
    };

    CNotifyRecorder(CMsgWnd& popup, CVirtualClock& clock) : m_popup(popup), m_clock(clock) {}
    std::vector<Note> notes;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        const auto* nm = reinterpret_cast<const NMHDR*>(lParam);
        notes.push_back({nm->hwndFrom, wParam, nm->code, m_popup.IsWindowVisible() != FALSE,
                         m_clock.Elapse(m_popup, IDT_HOLD) == 1000000U,
                         m_clock.IsArmed(m_popup, IDT_SLIDE_IN)});
        return CWnd::OnNotify(wParam, lParam, pResult);
    }

private:
    CMsgWnd& m_popup;
    CVirtualClock& m_clock;
};

class MsgWndTest : public GuiFixture {
protected:
    MsgWndTest() {
        ::SetCursor(nullptr);  // the current cursor is process-wide; start from the arrow
        OverrideSysColor(COLOR_INFOBK, kInfoBk);
        OverrideSysColor(COLOR_INFOTEXT, kInfoText);
        UseScreen({0, 0, 1280, 770}, {1280, 800});  // taskbar at the bottom
        entry.m_strCaption = "Caption";
        EXPECT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(), nullptr, 0));
        popup.SetOwner(&owner);
        popup.m_pEntry = &entry;
    }
    ~MsgWndTest() override { ResetSysColorOverrides(); }

    void UseScreen(RECT work, SIZE screen) {
        metrics.Values().workArea = work;
        metrics.Values().screenSize = screen;
    }

    CRect WindowRect() const {
        CRect r;
        popup.GetWindowRect(&r);
        return r;
    }

    // Slides the popup out completely (100 ms delay, then one pixel per 10 ms).
    void SlideOut() {
        popup.Show(100);
        clock.Advance(100 + 10 * 400);
        ASSERT_FALSE(clock.IsArmed(popup, IDT_SLIDE_IN));
    }

    // The whole window (border included) as painted now.
    QImage Render() { return popup.GetQWidget()->window()->grab().toImage(); }

    int LineHeight() {
        CWindowDC dc(nullptr);
        dc.SelectObject(&popup.m_fontText);
        return dc.GetTextExtent("a", 1).cy;
    }

    CObjData entry;
    CMsgWnd popup;
    CNotifyRecorder owner{popup, clock};
};

// Work area and screen -> where the slide starts, and which way it goes.
struct PlacementCase {
    const char* name;
    RECT work;
    char direction;
    CRect start;
};

const PlacementCase kPlacements[] = {
    {"bottom", {0, 0, 1280, 770}, 'U', {920, 770, 1270, 770}},
    {"top", {0, 30, 1280, 800}, 'D', {920, 30, 1270, 30}},
    {"left", {60, 0, 1280, 800}, 'R', {60, 640, 60, 790}},
    {"right", {0, 0, 1220, 800}, 'L', {1220, 640, 1220, 790}},
    {"none", {0, 0, 1280, 800}, 'L', {1280, 640, 1280, 790}},
};

// The rectangle after `k` pixels of slide from `start`.
CRect Grown(const PlacementCase& c, int k) {
    CRect r = c.start;
    switch (c.direction) {
        case 'U':
            r.top -= k;
            break;
        case 'D':
            r.bottom += k;
            break;
        case 'L':
            r.left -= k;
            break;
        default:
            r.right += k;
            break;
    }
    return r;
}

TEST_F(MsgWndTest, CreatedHiddenAsABorderedToolPopup) {
    EXPECT_TRUE(IsWindow(popup));
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(popup.GetStyle(), WS_POPUP | WS_BORDER);
    EXPECT_EQ(popup.GetExStyle() & WS_EX_TOOLWINDOW, WS_EX_TOOLWINDOW);
    EXPECT_EQ(popup.GetDlgCtrlID(), 0);
    EXPECT_EQ(popup.m_nWidth, 350);
    EXPECT_EQ(popup.m_nHeight, 150);
    EXPECT_EQ(popup.m_nHoldTime, 1000000U);
    EXPECT_NE(static_cast<HBITMAP>(popup.m_bitmap), nullptr);
    EXPECT_EQ(popup.m_hCursor, LoadCursor(131));
    EXPECT_NE(popup.m_hCursor, nullptr);
}

TEST_F(MsgWndTest, PlacesOnTheEdgeNextToTheTaskbarAndSlidesOnePixelPerTick) {
    for (const PlacementCase& c : kPlacements) {
        SCOPED_TRACE(c.name);
        UseScreen(c.work, {1280, 800});
        owner.notes.clear();
        popup.Show(100);
        EXPECT_EQ(popup.m_chDirection, c.direction);
        EXPECT_EQ(popup.m_rect, c.start);
        EXPECT_FALSE(popup.IsWindowVisible());
        EXPECT_EQ(clock.Elapse(popup, IDT_SLIDE_IN), 100U);

        clock.Advance(99);
        EXPECT_FALSE(popup.IsWindowVisible());
        clock.Advance(1);
        ASSERT_TRUE(popup.IsWindowVisible());
        EXPECT_NE(popup.GetExStyle() & WS_EX_TOPMOST, 0U);
        EXPECT_EQ(WindowRect(), Grown(c, 1));
        EXPECT_EQ(clock.Elapse(popup, IDT_SLIDE_IN), 10U);

        const bool vertical = c.direction == 'U' || c.direction == 'D';
        const int full = vertical ? popup.m_nHeight : popup.m_nWidth;
        for (int k = 2; k <= full; ++k) {
            clock.Advance(10);
            ASSERT_EQ(WindowRect(), Grown(c, k)) << "tick " << k;
            ASSERT_EQ(owner.notes.size(), k == full ? 1U : 0U) << "tick " << k;
        }
        EXPECT_EQ(popup.m_rect, Grown(c, full));
        EXPECT_EQ(owner.notes[0].from, popup.GetSafeHwnd());
        EXPECT_EQ(owner.notes[0].id, 0U);
        EXPECT_EQ(owner.notes[0].code, MSGWND_SHOWN);
        EXPECT_TRUE(owner.notes[0].holdArmed);
        EXPECT_FALSE(owner.notes[0].slideArmed);

        clock.Advance(10000);  // out: nothing moves, nothing more is said
        EXPECT_EQ(WindowRect(), Grown(c, full));
        EXPECT_EQ(owner.notes.size(), 1U);
    }
}

TEST_F(MsgWndTest, ShowWithoutDelayOnlyPlaces) {
    popup.Show(0);
    EXPECT_EQ(popup.m_rect, CRect(920, 770, 1270, 770));
    EXPECT_EQ(clock.ArmedCount(), 0U);
    clock.Advance(1000);
    EXPECT_FALSE(popup.IsWindowVisible());
}

TEST_F(MsgWndTest, SideTaskbarUsesTheHeightOfThePreviousPaint) {
    UseScreen({60, 0, 1280, 800}, {1280, 800});  // taskbar at the left
    entry.m_lines = {"one", "two"};
    SlideOut();
    EXPECT_EQ(WindowRect(), CRect(60, 640, 410, 790));  // 150 before any paint
    Render();
    const int height = 2 * LineHeight() + 45;
    EXPECT_EQ(popup.m_nHeight, height);

    popup.Show(100);
    EXPECT_EQ(popup.m_rect, CRect(60, 790 - height, 60, 790));
    clock.Advance(100 + 10 * 349);
    EXPECT_EQ(WindowRect(), CRect(60, 790 - height, 410, 790));
}

TEST_F(MsgWndTest, ShowWhileSlidingStartsAgainFromTheEdge) {
    popup.Show(100);
    clock.Advance(100 + 10 * 40);
    ASSERT_EQ(WindowRect(), CRect(920, 729, 1270, 770));

    popup.Show(100);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(popup.m_rect, CRect(920, 770, 1270, 770));
    clock.Advance(99);
    EXPECT_FALSE(popup.IsWindowVisible());
    clock.Advance(1);
    EXPECT_EQ(WindowRect(), CRect(920, 769, 1270, 770));
    EXPECT_TRUE(owner.notes.empty());
}

TEST_F(MsgWndTest, ShowWhileOutHidesAndSlidesAgain) {
    SlideOut();
    ASSERT_EQ(owner.notes.size(), 1U);
    popup.Show(100);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_FALSE(clock.IsArmed(popup, IDT_HOLD));
    clock.Advance(100 + 10 * 149);
    EXPECT_EQ(WindowRect(), CRect(920, 620, 1270, 770));
    EXPECT_EQ(owner.notes.size(), 2U);
}

// Qt paints when the window is exposed, not before the next tick: a paint may bring the full
// height below what the slide has reached.
TEST_F(MsgWndTest, PaintLoweringTheFullHeightMidSlideEndsTheSlide) {
    popup.Show(100);
    clock.Advance(100 + 10 * 59);
    ASSERT_EQ(WindowRect().Height(), 60);
    Render();  // no lines: 45
    ASSERT_EQ(popup.m_nHeight, 45);

    clock.Advance(10);
    EXPECT_EQ(WindowRect(), CRect(920, 725, 1270, 770));
    EXPECT_FALSE(clock.IsArmed(popup, IDT_SLIDE_IN));
    ASSERT_EQ(owner.notes.size(), 1U);
    EXPECT_EQ(owner.notes[0].code, MSGWND_SHOWN);
}

TEST_F(MsgWndTest, StaysOutForTheHoldTimeThenSlidesBackAndEndsHiddenSilently) {
    SlideOut();
    const std::uint64_t out = clock.Now();
    clock.Advance(1000000 - (out - 100 - 10 * 149));  // the hold ends 1000000 ms after full
    EXPECT_TRUE(clock.IsArmed(popup, IDT_SLIDE_OUT));
    EXPECT_EQ(WindowRect(), CRect(920, 620, 1270, 770));

    clock.Advance(10);
    EXPECT_EQ(WindowRect(), CRect(920, 621, 1270, 770));
    clock.Advance(10 * 148);
    EXPECT_EQ(WindowRect(), CRect(920, 769, 1270, 770));
    EXPECT_TRUE(popup.IsWindowVisible());
    clock.Advance(10);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(clock.ArmedCount(), 0U);
    ASSERT_EQ(owner.notes.size(), 1U);  // only the MSGWND_SHOWN of the slide-in
}

TEST_F(MsgWndTest, HideStopsEveryTimerAndSaysNothing) {
    popup.Show(100);
    clock.Advance(150);
    popup.Hide();
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(clock.ArmedCount(), 0U);
    EXPECT_TRUE(owner.notes.empty());
}

// Mouse steps in client coordinates of the popup.
enum class Step { MoveIn, MoveOut, Press, Release };

struct ClickCase {
    const char* name;
    std::vector<Step> steps;
    bool clicked;
};

const ClickCase kClicks[] = {
    {"press and release over it", {Step::MoveIn, Step::Press, Step::Release}, true},
    {"release without press", {Step::MoveIn, Step::Release}, false},
    {"press before the pointer is reported over it",
     {Step::Press, Step::MoveIn, Step::Release},
     false},
    {"press, leave, release", {Step::MoveIn, Step::Press, Step::MoveOut, Step::Release}, false},
};

TEST_F(MsgWndTest, ClickNeedsPressAndReleaseOverThePopup) {
    for (const ClickCase& c : kClicks) {
        SCOPED_TRACE(c.name);
        owner.notes.clear();
        SlideOut();
        owner.notes.clear();
        int x = 100;
        for (const Step step : c.steps) {
            switch (step) {
                case Step::MoveIn:
                    SendMouse(popup, QEvent::MouseMove, {x++, 60});
                    break;
                case Step::MoveOut:
                    SendMouse(popup, QEvent::MouseMove, {-40, x++});
                    break;
                case Step::Press:
                    SendMouse(popup, QEvent::MouseButtonPress, {x, 60}, Qt::LeftButton);
                    break;
                case Step::Release:
                    SendMouse(popup, QEvent::MouseButtonRelease, {x, 60}, Qt::LeftButton);
                    break;
            }
        }
        EXPECT_FALSE(popup.m_bPressed);
        if (c.clicked) {
            EXPECT_FALSE(popup.IsWindowVisible());
            EXPECT_EQ(clock.ArmedCount(), 0U);
            ASSERT_EQ(owner.notes.size(), 1U);
            EXPECT_EQ(owner.notes[0].code, NM_CLICK);
            EXPECT_EQ(owner.notes[0].from, popup.GetSafeHwnd());
            EXPECT_FALSE(owner.notes[0].popupVisible);
        } else {
            EXPECT_TRUE(popup.IsWindowVisible());
            EXPECT_TRUE(owner.notes.empty());
        }
        if (popup.m_bHover) {
            SendMouse(popup, QEvent::MouseMove, {-50, -50});  // leave, for the next case
        }
        ASSERT_FALSE(popup.m_bHover);
    }
}

TEST_F(MsgWndTest, HoverTakesTheCaptureAndSwapsInTheHandUntilThePointerLeaves) {
    SlideOut();
    const HCURSOR hand = LoadCursor(131);
    const HCURSOR arrow = GetCursor();
    ASSERT_NE(hand, arrow);

    SendMouse(popup, QEvent::MouseMove, {10, 10});
    EXPECT_TRUE(popup.m_bHover);
    EXPECT_EQ(GetCapture(), popup.GetSafeHwnd());
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(popup.m_hCursor, arrow);

    // Still inside the window's rectangle, borders included: nothing changes.
    SendMouse(popup, QEvent::MouseMove, {348, 148});
    EXPECT_TRUE(popup.m_bHover);
    EXPECT_EQ(GetCursor(), hand);

    // The click hides it; the capture and the hand stay until the pointer is seen outside.
    SendMouse(popup, QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton);
    SendMouse(popup, QEvent::MouseButtonRelease, {20, 20}, Qt::LeftButton);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_TRUE(popup.m_bHover);
    EXPECT_EQ(GetCapture(), popup.GetSafeHwnd());

    SendMouse(popup, QEvent::MouseMove, {349, 20});  // the first column right of the window
    EXPECT_FALSE(popup.m_bHover);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(popup.m_hCursor, hand);
}

TEST_F(MsgWndTest, NotificationsToAGoneOwnerAreDropped) {
    owner.DestroyWindow();
    SlideOut();
    EXPECT_TRUE(clock.IsArmed(popup, IDT_HOLD));
    SendMouse(popup, QEvent::MouseMove, {30, 30});
    SendMouse(popup, QEvent::MouseButtonPress, {30, 30}, Qt::LeftButton);
    SendMouse(popup, QEvent::MouseButtonRelease, {30, 30}, Qt::LeftButton);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_TRUE(owner.notes.empty());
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
    // Rows [top, bottom) of client columns [left, right) that are not the background.
    static int Inked(const QImage& image, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                n += Client(image, x, y) != ToQColor(kInfoBk) ? 1 : 0;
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

    // The border, then the background everywhere nothing is drawn.
    for (int y = 0; y < height; ++y) {
        ASSERT_EQ(image.pixelColor(0, y), QColor(0, 0, 0)) << y;
        ASSERT_EQ(image.pixelColor(349, y), QColor(0, 0, 0)) << y;
    }
    EXPECT_EQ(image.pixelColor(100, 0), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(100, height - 1), QColor(0, 0, 0));
    EXPECT_EQ(Client(image, 2, 2), ToQColor(kInfoBk));
    EXPECT_EQ(Client(image, 200, height - 4), ToQColor(kInfoBk));

    // The picture, 16 x 16 at (5, 5).
    EXPECT_EQ(Client(image, 5, 5).rgb(), kBitmapColour);
    EXPECT_EQ(Client(image, 20, 20).rgb(), kBitmapColour);
    EXPECT_NE(Client(image, 21, 12).rgb(), kBitmapColour);
    EXPECT_NE(Client(image, 12, 21).rgb(), kBitmapColour);

    // The caption from x = 35, cut at 342; the text colour is the tool-tip text colour.
    EXPECT_GT(Inked(image, 35, 7, 342, 32), 0);
    EXPECT_EQ(Inked(image, 22, 0, 35, 32), 0);
    EXPECT_EQ(Inked(image, 342, 0, 348, height - 2), 0);
    bool textColour = false;
    for (int x = 35; x < 342 && !textColour; ++x) {
        for (int y = 7; y < 32 && !textColour; ++y) {
            textColour = Client(image, x, y) == ToQColor(kInfoText);
        }
    }
    EXPECT_TRUE(textColour);

    // The lines: nothing between the caption row and y = 32, then one row per line from x = 8.
    CWindowDC dc(nullptr);
    dc.SelectObject(&GetFontSet().m_fontBoldUnderline);
    const int captionBottom = dc.GetTextExtent("a", 1).cy + 9;
    EXPECT_EQ(Inked(image, 0, captionBottom, 348, 32), 0);
    EXPECT_GT(Inked(image, 8, 32, 342, 32 + lh), 0);
    EXPECT_GT(Inked(image, 8, 32 + lh, 342, 32 + 2 * lh), 0);
    EXPECT_EQ(Inked(image, 0, 32, 8, height - 2), 0);
    EXPECT_EQ(Inked(image, 0, 32 + 2 * lh, 348, height - 2), 0);
}

// The ticks copy the last drawing; a new colour must not be copied from it.
TEST_F(MsgWndDrawingTest, AChangedColourIsDrawnAfreshMidShow) {
    ASSERT_EQ(Client(Full(), 200, 2), ToQColor(kInfoBk));
    OverrideSysColor(COLOR_INFOBK, RGB(0, 128, 0));
    EXPECT_EQ(Client(Render(), 200, 2), QColor(0, 128, 0));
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

}  // namespace
