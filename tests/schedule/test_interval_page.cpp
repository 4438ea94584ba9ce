// The interval controls driven by real keys and mouse: slider, edit box, up/down and read-out
// agree.
#include <QAccessible>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include "IntervalPageFixture.h"
#include "SpinButtons.h"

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
    Shown Controls() const {
        return {SliderPos(), EditText(), ReadOut(), page->m_nInterval, page->m_nEditValue};
    }
    // The same number everywhere.
    static Shown Agreed(int seconds, const std::string& readOut) {
        return {seconds, std::to_string(seconds), readOut, seconds, seconds};
    }

    QPoint SliderHandle() const {
        QSlider* slider = page->m_slider;
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = slider->sliderPosition();
        option.sliderValue = slider->value();
        option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
    void DragTo(QPoint at) {
        SendMouse(page->m_slider, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }

    // Types `keys` into the edit box: the caret at the end, or the whole text selected first.
    void Type(const char* keys, bool selectAll) {
        QLineEdit* edit = page->m_edit;
        if (selectAll) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        } else {
            QTest::keyClick(edit, Qt::Key_End);
        }
        QTest::keyClicks(edit, keys);
    }

    static QString AccessibleName(QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible != nullptr ? accessible->text(QAccessible::Name) : QString();
    }
};

TEST_F(IntervalPageTest, StartsAtTenSecondsWithTheSliderLimitedToAnHourInOneSecondSteps) {
    EXPECT_EQ(Controls(), Agreed(10, "0:00:10"));
    EXPECT_TRUE(desktop.messages.boxes.empty()) << "setting the page up is no edit";
    EXPECT_EQ(page->m_slider->minimum(), 10);
    EXPECT_EQ(page->m_slider->maximum(), 3600);
    EXPECT_EQ(page->m_slider->pageStep(), 1);
    EXPECT_EQ(page->m_slider->singleStep(), 1);
}

TEST_F(IntervalPageTest, ScreenReadersGetTheControlsNamesAndTheCurrentReadOut) {
    EXPECT_EQ(AccessibleName(page->m_slider), "Interval");
    EXPECT_EQ(AccessibleName(page->m_edit), "Interval in seconds");
    EXPECT_FALSE(AccessibleName(page->m_spin->m_up).isEmpty());
    EXPECT_FALSE(AccessibleName(page->m_spin->m_down).isEmpty());
    EXPECT_EQ(AccessibleName(page->m_text), "0:00:10");
    EnterInterval(125);
    EXPECT_EQ(AccessibleName(page->m_text), "0:02:05") << "not frozen at creation";
}

TEST_F(IntervalPageTest, ReadOutIsHoursMinutesSeconds) {
    const std::pair<int, const char*> cases[] = {
        {10, "0:00:10"}, {125, "0:02:05"}, {600, "0:10:00"}, {3599, "0:59:59"}, {3600, "1:00:00"}};
    for (const auto& [seconds, text] : cases) {
        page->m_nInterval = seconds;
        page->UpdateIntervalText();
        EXPECT_EQ(ReadOut(), text) << seconds;
    }
}

TEST_F(IntervalPageTest, DraggingTheSliderShowsItsPositionWhileDraggingAndAfterRelease) {
    QSlider* slider = page->m_slider;
    const QPoint handle = SliderHandle();
    SendMouse(slider, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    DragTo(handle + QPoint(slider->width() / 3, 0));
    const int middle = SliderPos();
    EXPECT_GT(middle, 10);
    EXPECT_EQ(Controls().edit, std::to_string(middle));
    EXPECT_EQ(page->m_nInterval, middle);
    DragTo(QPoint(slider->width() + 50, handle.y()));
    EXPECT_EQ(Controls(), Agreed(3600, "1:00:00")) << "while dragging";
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(slider->width() - 1, handle.y()),
              Qt::LeftButton);
    EXPECT_EQ(Controls(), Agreed(3600, "1:00:00")) << "after the release";
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(IntervalPageTest, AClickOnTheChannelMovesOneSecond) {
    QSlider* slider = page->m_slider;
    const QPoint channel(slider->width() * 3 / 4, SliderHandle().y());
    QTest::mouseClick(slider, Qt::LeftButton, {}, channel);
    EXPECT_EQ(Controls(), Agreed(11, "0:00:11"));
}

TEST_F(IntervalPageTest, EveryKeyThatMovesTheSliderSetsTheInterval) {
    struct Case {
        Qt::Key key;
        int seconds;
        const char* readOut;
    };
    const Case cases[] = {
        {Qt::Key_Right, 101, "0:01:41"},  {Qt::Key_Left, 99, "0:01:39"},
        {Qt::Key_Up, 101, "0:01:41"},     {Qt::Key_Down, 99, "0:01:39"},
        {Qt::Key_PageUp, 101, "0:01:41"}, {Qt::Key_PageDown, 99, "0:01:39"},
        {Qt::Key_Home, 10, "0:00:10"},    {Qt::Key_End, 3600, "1:00:00"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        SCOPED_TRACE(keyName.get());
        EnterInterval(100);
        QTest::keyClick(page->m_slider, c.key);
        EXPECT_EQ(Controls(), Agreed(c.seconds, c.readOut));
    }
    EXPECT_TRUE(desktop.messages.boxes.empty());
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
        page->m_edit->setText("10");
        if (c.before != nullptr) {
            Type(c.before, false);
        }
        desktop.messages.boxes.clear();
        Type(c.keys, c.selectAll);
        EXPECT_EQ(Controls(), Agreed(c.seconds, c.readOut));
        EXPECT_EQ(BoxTexts(), c.messages);
        for (const CMessageRecorder::Box& box : desktop.messages.boxes) {
            EXPECT_EQ(box.icon, IMessagePresenter::Icon::Warning);
        }
    }
}

TEST_F(IntervalPageTest, UpDownStopsAtTheLimitsByMouseAndByTheEditBoxsArrowKeys) {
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
    for (const bool byKey : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.from) + (c.up ? " up" : " down") +
                         (byKey ? " by key" : " by mouse"));
            EnterInterval(c.from);
            if (byKey) {
                QTest::keyClick(page->m_edit, c.up ? Qt::Key_Up : Qt::Key_Down);
            } else {
                QTest::mouseClick(c.up ? page->m_spin->m_up : page->m_spin->m_down, Qt::LeftButton);
            }
            EXPECT_EQ(SliderPos(), c.to);
            EXPECT_EQ(EditText(), std::to_string(c.to));
            EXPECT_EQ(page->m_nInterval, c.to);
            EXPECT_EQ(page->m_nEditValue, c.to);
        }
    }
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(IntervalPageTest, EscapeOnThePageDoesNotCloseTheWindow) {
    for (QWidget* widget :
         {static_cast<QWidget*>(page->m_edit), static_cast<QWidget*>(page->m_slider),
          static_cast<QWidget*>(page.get())}) {
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_TRUE(host.isVisible()) << widget->metaObject()->className();
    }
    EXPECT_EQ(Controls(), Agreed(10, "0:00:10"));
}

TEST_F(IntervalPageTest, AHiddenPageLeavesTheEditBoxAlone) {
    host.hide();
    page->m_edit->setText("5");
    EXPECT_TRUE(desktop.messages.boxes.empty());
    EXPECT_EQ(page->m_nInterval, 10);
    EXPECT_EQ(page->m_nEditValue, 10);
    EXPECT_EQ(EditText(), "5");
}

TEST_F(IntervalPageTest, TheOwnersStartButtonSitsBottomRightAndOutlivesThePage) {
    QWidget owner;
    QPointer<QPushButton> start = new QPushButton("Start", &owner);
    page->SetStartButton(start);
    host.resize(500, 300);
    QApplication::processEvents();
    EXPECT_TRUE(start->isVisible());
    const QRect inPage(start->mapTo(page.get(), QPoint(0, 0)), start->size());
    EXPECT_TRUE(page->rect().contains(inPage));
    EXPECT_GT(inPage.left(), page->m_text->mapTo(page.get(), QPoint(0, 0)).x())
        << "right of the read-out";
    EXPECT_GT(inPage.top(), page->m_edit->mapTo(page.get(), QPoint(0, 0)).y()) << "below the box";

    page.reset();
    ASSERT_FALSE(start.isNull()) << "the page never deletes the owner's button";
    EXPECT_EQ(start->parentWidget(), &owner);
}

TEST_F(IntervalPageTest, TheEditBoxHoldsTheLargestNumberAtALargeFont) {
    QFont font = page->font();
    font.setPointSizeF(font.pointSizeF() * 3);
    page->setFont(font);
    QApplication::processEvents();
    EnterInterval(3600);
    const int needed = page->m_edit->fontMetrics().horizontalAdvance(QStringLiteral("3600"));
    EXPECT_GT(page->m_edit->width(), needed);
    const QSize hint = page->minimumSizeHint();
    page->resize(hint);
    for (QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
}

}  // namespace
