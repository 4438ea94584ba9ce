// The interval controls driven by real keys and mouse: slider, edit box, up/down and read-out
// agree.
#include <QAccessible>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>

#include "IntervalPageFixture.h"
#include "Settings.h"
#include "SpinButtons.h"

namespace {

// Controls() gathers the three widgets and the page's two fields into one Shown, and Agreed()
// builds the Shown in which all five carry the same number, so one EXPECT_EQ of the two catches a
// control that lags behind the others. The remaining helpers send real input events or read back
// how the edit box presents itself.
class IntervalPageTest : public IntervalPageFixture {
protected:
    // What the user sees, and the two values behind it.
    struct Shown {
        int slider;
        std::string edit;
        std::string readOut;
        int interval;
        int editValue;
        // Compares all five fields, so a test fails even if only the hidden values differ from
        // what is on screen.
        bool operator==(const Shown&) const = default;
    };
    Shown Controls() const {
        return {SliderPos(), EditText(), ReadOut(), page->m_nInterval, page->m_nEditValue};
    }
    // The same number everywhere.
    static Shown Agreed(int seconds, const std::string& readOut) {
        // The read-out is handed in, not computed here, so a mistake in the page's formatting
        // cannot cancel out. Agreed(10, "0:00:10") expects slider 10, box "10", interval 10 and
        // edit value 10.
        return {seconds, std::to_string(seconds), readOut, seconds, seconds};
    }

    // Asks the style where it places the handle and returns the centre in the slider's own
    // coordinates. The point moves with the slider's position, so take it anew after a change.
    QPoint SliderHandle() const {
        QSlider* slider = page->m_slider;
        QStyleOptionSlider option;
        // initFrom() fills in only what every widget has, such as rectangle, palette and state.
        // Range and position must be set by hand below, or the style would compute the handle's
        // place from default values.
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
    // Works only between a press on the handle and its release. A move has no button that caused
    // it, hence NoButton, while the left one is given as held down.
    void DragTo(QPoint at) {
        SendMouse(page->m_slider, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
    }

    // Types `keys` into the edit box: the caret at the end, or the whole text selected first.
    void Type(const char* keys, bool selectAll) {
        QLineEdit* edit = page->m_edit;
        if (selectAll) {
            // With the whole text selected, the first key typed replaces it; a leading "\b" in the
            // keys deletes it and leaves an empty box.
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        } else {
            QTest::keyClick(edit, Qt::Key_End);
        }
        QTest::keyClicks(edit, keys);
    }

    static QString AccessibleText(QWidget* widget, QAccessible::Text text) {
        // The interface stays Qt's own and must not be deleted here. A widget without one gives an
        // empty string, which the callers see as a missing text.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        return accessible != nullptr ? accessible->text(text) : QString();
    }
    static QString AccessibleName(QWidget* widget) {
        return AccessibleText(widget, QAccessible::Name);
    }
    // The box says so to the eye (its base tinted) and to a screen reader (its description).
    bool ShownInvalid() const {
        // Compared with the page's base colour and not a fixed one, so it holds under any palette
        // the box and the page share.
        const bool tinted =
            page->m_edit->palette().color(QPalette::Base) != page->palette().color(QPalette::Base);
        const bool described = !AccessibleText(page->m_edit, QAccessible::Description).isEmpty();
        // Fails the test when only one of the two signs is there, even where the caller expects
        // false; the return value alone would hide that.
        EXPECT_EQ(tinted, described);
        return tinted && described;
    }
};

TEST_F(IntervalPageTest, StartsAtTenSecondsWithTheSliderLimitedToAnHourInOneSecondSteps) {
    EXPECT_EQ(Controls(), Agreed(10, "0:00:10"));
    EXPECT_TRUE(desktop.messages.boxes.empty()) << "setting the page up is no edit";
    EXPECT_EQ(page->m_slider->minimum(), 10);
    EXPECT_EQ(page->m_slider->maximum(), 3600);
    // A page step of one second, the same as the single step, is what the click on the channel and
    // the Page keys rely on further down.
    EXPECT_EQ(page->m_slider->pageStep(), 1);
    EXPECT_EQ(page->m_slider->singleStep(), 1);
}

// The interval of the last run, where the file holds one the controls accept; else 10.
TEST_F(IntervalPageTest, StartsAtTheRememberedIntervalWhenItIsOne) {
    // The limits are tried one step outside, 9 and 3601. Blanks around a number are accepted, but
    // text with anything else in it is refused whole: "30 min" does not count as 30, nor "0x20" as
    // 32 or 0. A null stands for no stored entry.
    const std::pair<const char*, int> cases[] = {
        {nullptr, 10}, {"10", 10},     {"3600", 3600}, {"125", 125},        {" 42 ", 42},
        {"9", 10},     {"3601", 10},   {"-20", 10},    {"99999999999", 10}, {"", 10},
        {"abc", 10},   {"30 min", 10}, {"0x20", 10},
    };
    for (const auto& [stored, seconds] : cases) {
        SCOPED_TRACE(stored != nullptr ? stored : "absent");
        desktop.settings.WriteString(settings::kSection, settings::kInterval, stored);
        // The stored text is taken up when a page is set up, so each case needs a new page after
        // its write.
        NewPage();
        EXPECT_EQ(SliderPos(), seconds);
        EXPECT_EQ(EditText(), std::to_string(seconds));
        EXPECT_EQ(page->m_nInterval, seconds);
        EXPECT_FALSE(page->m_timerRemember->isActive()) << "reading it is no change";
        EXPECT_TRUE(desktop.messages.boxes.empty());
    }
}

// Written once the changes stop, through every control, and as the page goes.
TEST_F(IntervalPageTest, SavesTheIntervalOnceItSettlesAndWhenThePageGoes) {
    const auto stored = [this] {
        return desktop.settings.ReadString(settings::kSection, settings::kInterval, "<none>");
    };
    // Each key comes half a delay after the one before and starts the delay again. Ten full delays
    // pass in the loop without a save, which a timer that was not restarted would have made.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(page->m_slider, Qt::Key_Right);
        desktop.clock.advance(kRememberIntervalMs / 2);
    }
    EXPECT_EQ(stored(), "<none>") << "not while the slider moves";
    // The loop ended with half a delay after the last key; this is the other half. Twenty steps
    // from 10 make 30.
    desktop.clock.advance(kRememberIntervalMs / 2);
    EXPECT_EQ(stored(), "30");

    EnterInterval(300);
    desktop.clock.advance(kRememberIntervalMs);
    EXPECT_EQ(stored(), "300");
    page->m_spin->m_up->click();
    desktop.clock.advance(kRememberIntervalMs);
    EXPECT_EQ(stored(), "301");

    // The clock does not move between the change and the new page, so the delay cannot have run
    // out: the value can only have been written by the old page as it went.
    EnterInterval(3600);
    NewPage();  // before the change has settled
    EXPECT_EQ(stored(), "3600");
    EXPECT_EQ(page->m_nInterval, 3600);
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(IntervalPageTest, ScreenReadersGetTheControlsNamesAndTheCurrentReadOut) {
    EXPECT_EQ(AccessibleName(page->m_slider), "Interval");
    EXPECT_EQ(AccessibleName(page->m_edit), "Interval in seconds");
    // Only that a name exists is checked for the two buttons, not its wording.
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
        // Sets the field directly and leaves slider and box behind, so only the conversion is
        // tested: 3599 is 59 minutes and 59 seconds, one second before the hour digit changes.
        page->m_nInterval = seconds;
        page->UpdateIntervalText();
        EXPECT_EQ(ReadOut(), text) << seconds;
    }
}

TEST_F(IntervalPageTest, DraggingTheSliderShowsItsPositionWhileDraggingAndAfterRelease) {
    QSlider* slider = page->m_slider;
    // Taken before the press, while the slider stands at 10, because a press beside the handle
    // would not begin a drag.
    const QPoint handle = SliderHandle();
    SendMouse(slider, QEvent::MouseButtonPress, handle, Qt::LeftButton, Qt::LeftButton);
    DragTo(handle + QPoint(slider->width() / 3, 0));
    // Which second a third of the width gives depends on the style's handle and groove sizes, so
    // the test asks only that it is above 10 and that box and interval follow it.
    const int middle = SliderPos();
    EXPECT_GT(middle, 10);
    EXPECT_EQ(Controls().edit, std::to_string(middle));
    EXPECT_EQ(page->m_nInterval, middle);
    // Fifty pixels beyond the right edge: the position must stop at the maximum.
    DragTo(QPoint(slider->width() + 50, handle.y()));
    EXPECT_EQ(Controls(), Agreed(3600, "1:00:00")) << "while dragging";
    // Released at another point than the last move, back inside the slider; the value must not
    // change with it.
    SendMouse(slider, QEvent::MouseButtonRelease, QPoint(slider->width() - 1, handle.y()),
              Qt::LeftButton);
    EXPECT_EQ(Controls(), Agreed(3600, "1:00:00")) << "after the release";
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(IntervalPageTest, AClickOnTheChannelMovesOneSecond) {
    QSlider* slider = page->m_slider;
    // Far to the right of the handle, which is at the left end for 10, and at the handle's height
    // so that it hits the groove. A slider that jumped to the click would land far above 11.
    const QPoint channel(slider->width() * 3 / 4, SliderHandle().y());
    QTest::mouseClick(slider, Qt::LeftButton, {}, channel);
    EXPECT_EQ(Controls(), Agreed(11, "0:00:11"));
}

TEST_F(IntervalPageTest, EveryKeyThatMovesTheSliderSetsTheInterval) {
    // Start() needs a package with entries, or there would be nothing to wait for and no show
    // timer to check.
    page->m_strPackagePath = Package("p.tvx", 3);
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
        // QTest::toString() returns an array made with new[] that the caller must free, hence the
        // array form of unique_ptr.
        const std::unique_ptr<char[]> keyName(QTest::toString(c.key));
        SCOPED_TRACE(keyName.get());
        // Back to 100 before each key, since Home and End would otherwise leave the next case at a
        // limit.
        EnterInterval(100);
        QTest::keyClick(page->m_slider, c.key);
        EXPECT_EQ(Controls(), Agreed(c.seconds, c.readOut));
        page->Start();
        // The timer counts milliseconds: after Right, 101 seconds must give 101000.
        EXPECT_EQ(page->m_timerShow->interval(), c.seconds * 1000) << "Start waits what it shows";
    }
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(IntervalPageTest, TypingTakesAValidIntervalAtOnceAndSettlesTheRestOnLeavingReturnOrStart) {
    struct Case {
        const char* name;
        const char* before;  // typed at the end of "10" first, if set
        const char* keys;
        bool selectAll;
        const char* box;  // while typing
        int seconds;      // slider, read-out and interval while typing
        const char* readOut;
        bool valid;
        int settled;  // the box, slider and interval once settled
    };
    // While typing, the last acceptable number on the way counts. For 99999999999 the box passes
    // 9, 99, 999 and 9999: 9 is too small, 999 is the last within 10 to 3600, so the interval is
    // 999 until the text settles at the upper limit. An emptied box has no number to limit and
    // goes back to the interval it had, here 100 and not the initial 10.
    const Case cases[] = {
        // 3 and 30 on the way to 300: the first digit alone waits.
        {"300 over the selection", nullptr, "300", true, "300", 300, "0:05:00", true, 300},
        {"45 into the cleared box", nullptr, "\b45", true, "45", 45, "0:00:45", true, 45},
        {"a 0 after the 10", nullptr, "0", false, "100", 100, "0:01:40", true, 100},
        {"blanks around a number", nullptr, " 20 ", true, " 20 ", 20, "0:00:20", true, 20},
        {"5 over the selection", nullptr, "5", true, "5", 10, "0:00:10", false, 10},
        {"-20 over the selection", nullptr, "-20", true, "-20", 10, "0:00:10", false, 10},
        // 105 and 1050 are intervals, 10500 is not.
        {"5000 after the 10", nullptr, "5000", false, "105000", 1050, "0:17:30", false, 3600},
        {"more digits than an int", nullptr, "99999999999", true, "99999999999", 999, "0:16:39",
         false, 3600},
        {"a letter", nullptr, "x", false, "10x", 10, "0:00:10", false, 10},
        {"all text deleted", "0", "\b", true, "", 100, "0:01:40", false, 100},
    };
    enum class Settle { FocusOut, Return, Start };
    const std::string package = Package("p.tvx", 3);
    host.activateWindow();
    // Widgets get the keyboard focus only in an active window; without this wait the hasFocus()
    // check and the Tab case would depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    for (const Settle how : {Settle::FocusOut, Settle::Return, Settle::Start}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (how == Settle::FocusOut ? ", Tab"
                                                : how == Settle::Return ? ", Return"
                                                                        : ", Start"));
            // Each case from the first run's 10 seconds (the page going saves its own).
            page.reset();
            desktop.settings.WriteString(settings::kSection, settings::kInterval, nullptr);
            NewPage();
            page->m_strPackagePath = package;
            page->m_edit->setFocus();
            ASSERT_TRUE(page->m_edit->hasFocus());
            if (c.before != nullptr) {
                // Makes "10" into "100", so that the case can tell going back to the last interval
                // from going back to 10.
                Type(c.before, false);
            }
            // Only boxes raised by the keys under test and by the settling are counted below.
            desktop.messages.boxes.clear();
            Type(c.keys, c.selectAll);
            EXPECT_EQ(Controls(), (Shown{c.seconds, c.box, c.readOut, c.seconds, c.seconds}));
            EXPECT_EQ(ShownInvalid(), !c.valid);

            switch (how) {
                case Settle::FocusOut:
                    QTest::keyClick(page->m_edit, Qt::Key_Tab);
                    EXPECT_FALSE(page->m_edit->hasFocus());
                    break;
                case Settle::Return:
                    QTest::keyClick(page->m_edit, Qt::Key_Return);
                    break;
                case Settle::Start:
                    // The box still has the focus here, so Start() itself must settle the text; no
                    // focus event has done it before.
                    page->Start();
                    break;
            }
            const std::string settled = std::to_string(c.settled);
            EXPECT_EQ(SliderPos(), c.settled);
            EXPECT_EQ(EditText(), settled);
            EXPECT_EQ(page->m_nInterval, c.settled);
            EXPECT_EQ(page->m_nEditValue, c.settled);
            EXPECT_FALSE(ShownInvalid());
            // Only Start tells of a correction, and then starts nothing.
            const bool told = how == Settle::Start && !c.valid;
            EXPECT_EQ(BoxTexts(), told ? std::vector<std::string>{"Enter valid interval !"}
                                       : std::vector<std::string>{});
            if (how == Settle::Start) {
                EXPECT_EQ(page->m_timerShow->isActive(), c.valid);
                // A refused start leaves the new page's timer as it was made, with an interval of
                // 0.
                EXPECT_EQ(page->m_timerShow->interval(), c.valid ? c.settled * 1000 : 0);
            }
        }
    }
}

TEST_F(IntervalPageTest, TheInvalidBoxIsTintedFromItsOwnPaletteAndAContextMenuLeavesItAsTyped) {
    QPalette dark = host.palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    // Set on the window and not on the box, so the box gets its colours by inheritance, as it
    // would from a dark theme.
    host.setPalette(dark);
    Type("5", true);
    ASSERT_TRUE(ShownInvalid());
    const QColor tinted = page->m_edit->palette().color(QPalette::Base);
    // More red than green shows a reddish tint, as the untinted base is a grey of equal parts.
    EXPECT_GT(tinted.red(), tinted.green());
    EXPECT_LT(tinted.lightness(), 100) << "light text stays readable";
    EXPECT_EQ(page->m_edit->palette().color(QPalette::Text), QColor(230, 230, 230));

    // Opening the box's own menu takes the focus for a moment: the text still waits.
    QFocusEvent popupFocus(QEvent::FocusOut, Qt::PopupFocusReason);
    // Delivered at once and without a real menu; the reason in the event is all that tells it from
    // leaving the box for good, which would settle the text to 10.
    QApplication::sendEvent(page->m_edit, &popupFocus);
    EXPECT_EQ(EditText(), "5");
    EXPECT_TRUE(ShownInvalid());

    // The 5 becomes 50, a valid interval, and the base must return to the inherited dark colour
    // and not to a default one.
    QTest::keyClicks(page->m_edit, "0");
    EXPECT_FALSE(ShownInvalid());
    EXPECT_EQ(page->m_edit->palette().color(QPalette::Base), QColor(30, 30, 30));
}

TEST_F(IntervalPageTest, UpDownStopsAtTheLimitsByMouseAndByTheEditBoxsArrowKeys) {
    struct Case {
        int from;
        bool up;
        int to;
    };
    // At the limits a further step changes nothing; it neither goes past them nor wraps round to
    // the other end.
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
                // Sent to the edit box, not to the slider, whose own arrow keys have a separate
                // test.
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
    // The casts give the list one element type, which the loop needs to deduce it. Each widget
    // gets the key itself, so none can hide behind another that handles it.
    for (QWidget* widget :
         {static_cast<QWidget*>(page->m_edit), static_cast<QWidget*>(page->m_slider),
          static_cast<QWidget*>(page.get())}) {
        QTest::keyClick(widget, Qt::Key_Escape);
        EXPECT_TRUE(host.isVisible()) << widget->metaObject()->className();
    }
    // Escape must not undo or alter the interval either.
    EXPECT_EQ(Controls(), Agreed(10, "0:00:10"));
}

TEST_F(IntervalPageTest, TheOwnersStartButtonSitsBottomRightAndOutlivesThePage) {
    QWidget owner;
    // A QPointer turns null when its object is deleted, so it can be asked safely after the page
    // is gone.
    QPointer<QPushButton> start = new QPushButton("Start", &owner);
    page->SetStartButton(start);
    host.resize(500, 300);
    // Lets the layout place the button for the new size before its position is read.
    QApplication::processEvents();
    EXPECT_TRUE(start->isVisible());
    // Mapped into the page's coordinates, since the button's own position is relative to its
    // direct parent, which need not be the page.
    const QRect inPage(start->mapTo(page.get(), QPoint(0, 0)), start->size());
    EXPECT_TRUE(page->rect().contains(inPage));
    EXPECT_GT(inPage.left(), page->m_text->mapTo(page.get(), QPoint(0, 0)).x())
        << "right of the read-out";
    EXPECT_GT(inPage.top(), page->m_edit->mapTo(page.get(), QPoint(0, 0)).y()) << "below the box";

    page.reset();
    ASSERT_FALSE(start.isNull()) << "the page never deletes the owner's button";
    // The button must be back with its first parent, which then deletes it at the end of the test.
    EXPECT_EQ(start->parentWidget(), &owner);
}

TEST_F(IntervalPageTest, TheEditBoxHoldsTheLargestNumberAtALargeFont) {
    QFont font = page->font();
    font.setPointSizeF(font.pointSizeF() * 3);
    page->setFont(font);
    QApplication::processEvents();
    EnterInterval(3600);
    const int needed = page->m_edit->fontMetrics().horizontalAdvance(QStringLiteral("3600"));
    // Strictly wider than the digits, because the frame and margins take room as well.
    EXPECT_GT(page->m_edit->width(), needed);
    const QSize hint = page->minimumSizeHint();
    // The page's smallest size by its own reckoning: if the hint ignored the large font, a label
    // would be narrower than its text needs.
    page->resize(hint);
    for (QLabel* label : page->findChildren<QLabel*>()) {
        EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
}

}  // namespace
