// The interval controls driven by real keys and mouse: slider, edit box, spin and read-out agree.
#include <QSlider>

#include "IntervalPageFixture.h"

namespace {

const std::string kNotANumber = "Please enter a whole number.";
const std::string kOutOfRange = "Please enter a number between 10 and 3600.";

class IntervalPageTest : public IntervalPageFixture {
protected:
    // What the user sees, and the two values behind it.
    struct Shown {
        int slider;
        std::string edit;
        std::string readOut;
        int interval;
        int editValue;
        bool operator==(const Shown&) const = default;
    };
    Shown Controls() {
        return {SliderPos(), Text(IDC_INTERVAL_EDIT), Text(IDC_INTERVAL_TEXT), page->m_nInterval,
                page->m_nEditValue};
    }
    // The same number everywhere.
    static Shown Agreed(int seconds, const std::string& readOut) {
        return {seconds, std::to_string(seconds), readOut, seconds, seconds};
    }

    QPoint SliderHandle() {
        return GuiFixture::SliderHandle(static_cast<QSlider*>(Widget(IDC_INTERVAL_SLIDER)));
    }

    // Types `keys` into the edit box: the caret at the end, or the whole text selected first.
    void Type(const char* keys, bool selectAll) {
        QWidget* edit = Widget(IDC_INTERVAL_EDIT);
        edit->setFocus();
        if (selectAll) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        } else {
            QTest::keyClick(edit, Qt::Key_End);
        }
        QTest::keyClicks(edit, keys);
    }
};

TEST_F(IntervalPageTest, StartsAtTenSecondsWithTheSpinAndSliderLimitedToAnHour) {
    EXPECT_EQ(Controls(), Agreed(10, "0:00:10"));
    EXPECT_TRUE(messageBoxes.boxes.empty()) << "setting the page up is no edit";
    auto& slider = static_cast<CSliderCtrl&>(Item(IDC_INTERVAL_SLIDER));
    EXPECT_EQ(slider.GetRangeMin(), 10);
    EXPECT_EQ(slider.GetRangeMax(), 3600);
    EXPECT_EQ(slider.GetPageSize(), 1);
    int lower = 0;
    int upper = 0;
    page->m_spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 3600);
    EXPECT_EQ(page->m_popup.GetOwner(), page.get());
    EXPECT_FALSE(Item(IDC_START).IsWindowVisible()) << "the main window shows its own Start";
}

TEST_F(IntervalPageTest, ReadOutIsHoursMinutesSeconds) {
    const std::pair<int, const char*> cases[] = {
        {10, "0:00:10"}, {125, "0:02:05"}, {600, "0:10:00"}, {3599, "0:59:59"}, {3600, "1:00:00"}};
    for (const auto& [seconds, text] : cases) {
        page->m_nInterval = seconds;
        page->UpdateIntervalText();
        EXPECT_EQ(Text(IDC_INTERVAL_TEXT), text) << seconds;
    }
}

TEST_F(IntervalPageTest, DraggingTheSliderShowsItsPositionWhileDraggingAndAfterRelease) {
    QWidget* slider = Widget(IDC_INTERVAL_SLIDER);
    const QPoint handle = SliderHandle();
    QTest::mousePress(slider, Qt::LeftButton, {}, handle);
    DragTo(slider, handle + QPoint(slider->width() / 3, 0));
    const int middle = SliderPos();
    EXPECT_GT(middle, 10);
    EXPECT_EQ(Text(IDC_INTERVAL_EDIT), std::to_string(middle));
    DragTo(slider, QPoint(slider->width() + 50, handle.y()));
    EXPECT_EQ(Controls(), Agreed(3600, "1:00:00")) << "while dragging";
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, handle.y()));
    EXPECT_EQ(Controls(), Agreed(3600, "1:00:00")) << "after the release";
    EXPECT_TRUE(messageBoxes.boxes.empty());
}

TEST_F(IntervalPageTest, AClickOnTheChannelMovesOneSecondAndTheReleaseCarriesIt) {
    QWidget* slider = Widget(IDC_INTERVAL_SLIDER);
    const QPoint channel(slider->width() * 3 / 4, SliderHandle().y());
    QTest::mouseClick(slider, Qt::LeftButton, {}, channel);
    EXPECT_EQ(Controls(), Agreed(11, "0:00:11"));
}

TEST_F(IntervalPageTest, TypingInTheEditBoxIsCheckedAndClampedAtOnce) {
    struct Case {
        const char* name;
        const char* before;  // typed at the end of "10" first, if set
        const char* keys;
        bool selectAll;
        int seconds;
        const char* readOut;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"a 0 after the 10", nullptr, "0", false, 100, "0:01:40", {}},
        // The box refuses the empty text and puts the number it held back.
        {"all text deleted", "0", "\b", true, 100, "0:01:40", {kNotANumber}},
        {"a letter", nullptr, "x", false, 10, "0:00:10", {kNotANumber}},
        // 10500 and 36000 are both too large and become 3600.
        {"5000 after the 10", nullptr, "5000", false, 3600, "1:00:00", {kOutOfRange, kOutOfRange}},
        // 5 is too small (10), then 100, 1000, and 10000 is too large.
        {"5000 over the selection",
         nullptr,
         "5000",
         true,
         3600,
         "1:00:00",
         {kOutOfRange, kOutOfRange}},
        // The first digit alone is below 10: 300 can never be typed over the selection.
        {"300 over the selection", nullptr, "300", true, 1000, "0:16:40", {kOutOfRange}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Item(IDC_INTERVAL_EDIT).SetWindowText("10");
        if (c.before != nullptr) {
            Type(c.before, false);
        }
        messageBoxes.boxes.clear();
        Type(c.keys, c.selectAll);
        EXPECT_EQ(Controls(), Agreed(c.seconds, c.readOut));
        EXPECT_EQ(BoxTexts(), c.messages);
    }
}

TEST_F(IntervalPageTest, SpinArrowsStopAtTheLimits) {
    struct Case {
        int from;
        bool up;
        int to;
    };
    const Case cases[] = {
        {3600, true, 3600},
        {10, false, 10},
        {100, true, 101},
        {100, false, 99},
    };
    QWidget* arrows = page->m_spin.GetQWidget();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down"));
        EnterInterval(c.from);
        const QPoint at(arrows->width() / 2, c.up ? 1 : arrows->height() - 2);
        QTest::mouseClick(arrows, Qt::LeftButton, {}, at);
        EXPECT_EQ(SliderPos(), c.to);
        EXPECT_EQ(Text(IDC_INTERVAL_EDIT), std::to_string(c.to));
        EXPECT_EQ(page->m_nInterval, c.to);
        EXPECT_EQ(page->m_nEditValue, c.to);
    }
    EXPECT_TRUE(messageBoxes.boxes.empty());
}

TEST_F(IntervalPageTest, LeftAndRightOnTheSliderMoveTheIntervalOtherKeysOnlyTheSlider) {
    struct Case {
        Qt::Key key;
        int slider;
        int interval;
    };
    const Case cases[] = {
        {Qt::Key_Right, 101, 101}, {Qt::Key_Left, 99, 99},       {Qt::Key_Up, 99, 100},
        {Qt::Key_Down, 101, 100},  {Qt::Key_PageDown, 101, 100}, {Qt::Key_Home, 10, 100},
        {Qt::Key_End, 3600, 100},
    };
    QWidget* slider = Widget(IDC_INTERVAL_SLIDER);
    for (const Case& c : cases) {
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        SCOPED_TRACE(keyName.get());
        EnterInterval(100);
        slider->setFocus();
        ASSERT_EQ(GetFocus(), page->m_slider.GetSafeHwnd());
        QTest::keyClick(slider, c.key);
        EXPECT_EQ(SliderPos(), c.slider);
        EXPECT_EQ(page->m_nInterval, c.interval);
        EXPECT_EQ(Text(IDC_INTERVAL_EDIT), std::to_string(c.interval));
    }
    EnterInterval(100);
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(Controls(), Agreed(101, "0:01:41"));
}

TEST_F(IntervalPageTest, EscapeDoesNotCloseThePage) {
    for (const int id : {IDC_INTERVAL_EDIT, IDC_INTERVAL_SLIDER}) {
        QWidget* widget = Widget(id);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_TRUE(page->IsWindowVisible()) << id;
    }
    EXPECT_EQ(Controls(), Agreed(10, "0:00:10"));
}

TEST_F(IntervalPageTest, AHiddenPageLeavesTheEditBoxAlone) {
    host.ShowWindow(SW_HIDE);
    Item(IDC_INTERVAL_EDIT).SetWindowText("5");
    EXPECT_TRUE(messageBoxes.boxes.empty());
    EXPECT_EQ(page->m_nInterval, 10);
    EXPECT_EQ(page->m_nEditValue, 10);
    EXPECT_EQ(Text(IDC_INTERVAL_EDIT), "5");
}

}  // namespace
