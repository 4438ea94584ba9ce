// Dialogs from templates and the standard controls: notifications, data exchange, keys, modality.
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QValidator>
#include <string>
#include <vector>

#include "Button.h"
#include "ComboBox.h"
#include "DC.h"
#include "DataExchange.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "Edit.h"
#include "GuiFixture.h"
#include "ImageList.h"
#include "SliderCtrl.h"
#include "SpinButtonCtrl.h"
#include "Static.h"
#include "TabCtrl.h"

namespace {

// These tests drive dialogs built from in-memory templates with simulated Qt mouse and key events,
// and check the Win32-style notifications that come back. A recording dialog turns what its
// controls tell it into short strings, so a test acts on a control and compares the log word for
// word, order included. Creating the dialog needs its template registered first, which the
// fixtures do in SetUp. Setting a control from code may log too, so the tests clear the log
// between preparing a state and the action they examine.
constexpr UINT kTestDialog = 900;
constexpr UINT kTestPage = 901;
// The slider, spin and tab numbers also stand as plain text in the expected logs, such as "notify
// 13 DELTAPOS", so renumbering a control means changing those strings as well.
constexpr int kSlider = 11;
constexpr int kEdit = 12;
constexpr int kSpin = 13;
constexpr int kButton = 14;
constexpr int kCombo = 15;
constexpr int kTab = 16;
constexpr int kPageEdit = 31;

using K = ControlKind;

// Order matters here: UDS_AUTOBUDDY picks the control just before the spin, so the spin must
// directly follow the edit. Positions and sizes are in dialog units, not pixels.
const DialogItemTemplate kTestItems[] = {
    {kSlider, K::Slider, "", WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 120, 15},
    {kEdit, K::Edit, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 5, 25, 40, 12},
    {kSpin, K::Spin, "",
     WS_VISIBLE | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS, 0, 40, 24, 11,
     14},
    {kButton, K::Button, "&Go", WS_VISIBLE | WS_TABSTOP, 0, 60, 25, 40, 14},
    {kCombo, K::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 0, 5, 45, 80,
     60},
    {kTab, K::Tab, "", WS_VISIBLE | WS_TABSTOP, 0, 5, 65, 150, 60},
};

const DialogItemTemplate kPageItems[] = {
    {kPageEdit, K::Edit, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 5, 5, 40, 12},
};

// The first template is a top-level popup; the second is a child, so it can be created inside
// another window, as the Escape test does within the tab control.
const DialogTemplate kTemplates[] = {
    {kTestDialog, "Test", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0,
     200, 140, "MS Sans Serif", 8, kTestItems},
    {kTestPage, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 100, 40, "MS Sans Serif", 8, kPageItems},
};

// The message decides how the code is read, because scroll codes are small numbers counted from
// zero while notification codes share one separate range.
std::string CodeName(UINT message, UINT code) {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        // The order is that of the SB_ constants, so the code is the index: 0 is LINEUP, 5 is
        // THUMBTRACK and 8 is ENDTRACK. The bound in the return must follow the length of this
        // list.
        static const char* const names[] = {"LINEUP",   "LINEDOWN", "PAGEUP",
                                            "PAGEDOWN", "THUMBPOS", "THUMBTRACK",
                                            "TOP",      "BOTTOM",   "ENDTRACK"};
        return code < 9 ? names[code] : std::to_string(code);
    }
    switch (code) {
        case UDN_DELTAPOS:
            return "DELTAPOS";
        case NM_RELEASEDCAPTURE:
            return "RELEASEDCAPTURE";
        case TCN_SELCHANGING:
            return "SELCHANGING";
        case TCN_SELCHANGE:
            return "SELCHANGE";
        default:
            // Notification codes are negative numbers kept in a UINT; the cast prints an unknown
            // one as a small negative number instead of one above four billion.
            return std::to_string(static_cast<int>(code));
    }
}

// A dialog that writes down what its controls tell it, and can refuse notifications.
class CRecordingDialog : public CDialog {
public:
    explicit CRecordingDialog(UINT id = kTestDialog) : CDialog(id) {}

    // Entries are appended in the order of arrival, before the base class handles the message
    // where it is called at all.
    std::vector<std::string> log;
    // Handed back as the result of each WM_NOTIFY. Nonzero makes the spin drop its step and the
    // tab refuse the user's change; zero lets both go on.
    LRESULT notifyResult = 0;
    int cancels = 0;
    std::vector<UINT> sysCommands;

protected:
    // The cast is unchecked and relies on the slider being the template's source of horizontal
    // scrolling. Logging both nPos and GetPos shows whether the control had already moved when it
    // reported, for example "THUMBTRACK 3600 at 3600".
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar) override {
        auto* slider = static_cast<CSliderCtrl*>(pScrollBar);
        log.push_back("hscroll " + CodeName(WM_HSCROLL, nSBCode) + " " + std::to_string(nPos) +
                      " at " + std::to_string(slider->GetPos()));
        CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    }
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) override {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        std::string entry =
            "notify " + std::to_string(header->idFrom) + " " + CodeName(WM_NOTIFY, header->code);
        // The buddy's text is read inside the handler, so the entry proves that the question comes
        // before the step: "10+1 buddy 10" means the edit still shows the old value.
        if (header->code == UDN_DELTAPOS) {
            const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
            std::string text;
            GetDlgItemText(kEdit, text);
            entry += " " + std::to_string(change->iPos) + "+" + std::to_string(change->iDelta) +
                     " buddy " + text;
        }
        // Asking the tab for its selection here tells the two codes apart: the old index is still
        // current during SELCHANGING, the new one during SELCHANGE.
        if (header->code == TCN_SELCHANGING || header->code == TCN_SELCHANGE) {
            entry += " cur " +
                     std::to_string(static_cast<int>(GetDlgItem(kTab)->SendMessage(TCM_GETCURSEL)));
        }
        log.push_back(entry);
        *pResult = notifyResult;
        // TRUE marks the notification as handled, so the value stored in pResult is what the
        // control gets. The base class is not called.
        return TRUE;
    }
    // The control's id is in the low word and its notification code in the high word. The log
    // entry is written before the base class runs, so it shows the state at the moment of the
    // notification.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        const int id = LOWORD(wParam);
        const WORD code = HIWORD(wParam);
        if (id == kEdit) {
            std::string text;
            GetDlgItemText(kEdit, text);
            // The edit's text is read at the time of the message; a code other than EN_UPDATE is
            // written as a change.
            log.push_back(std::string(code == EN_UPDATE ? "update " : "change ") + text);
        } else if (id == kButton && code == BN_CLICKED) {
            log.push_back("clicked");
        } else if (id == kCombo && code == CBN_SELCHANGE) {
            log.push_back("selchange " + std::to_string(static_cast<int>(
                                             GetDlgItem(kCombo)->SendMessage(CB_GETCURSEL))));
        }
        return CDialog::OnCommand(wParam, lParam);
    }
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
    void OnSysCommand(UINT nID, LPARAM lParam) override {
        // The low four bits of a system command are used by Windows itself, so they are masked off
        // before the value can be compared with constants such as SC_CLOSE.
        sysCommands.push_back(nID & 0xFFF0);
        CDialog::OnSysCommand(nID, lParam);
    }
};

// Gives null for an id the dialog does not have, so callers that use the result directly rely on
// the control existing.
QWidget* Item(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr ? item->GetQWidget() : nullptr;
}

class DialogTest : public GuiFixture {
protected:
    // Templates come first because Create looks its id up among them. The ASSERT stops the test if
    // no window came up, since the bodies use the controls without checking.
    void SetUp() override {
        RegisterDialogTemplates(kTemplates);
        ASSERT_TRUE(dialog.Create(kTestDialog));
    }

    std::string Text(int id) {
        std::string text;
        dialog.GetDlgItemText(id, text);
        return text;
    }

    CRecordingDialog dialog;
};

// Recomputes the dialog unit conversion from the font and compares it with the real geometry, so
// it holds at different screen resolutions.
TEST_F(DialogTest, ItemsGetPixelRectanglesFromTheDialogFontAndTheSpinSitsOnItsBuddy) {
    // The base units are those of the default GUI font at the template's 8 points.
    const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    QFont font = FontToQt(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    // Adding 36, half of 72, rounds points to the nearest pixel: at 96 dpi, 8 points give (768 +
    // 36) / 72 = 11.
    font.setPixelSize((8 * dpi + 36) / 72);
    const QFontMetrics fm(font);
    const CSize units = dialog.GetBaseUnits();
    EXPECT_EQ(units.cy, fm.height());
    // The horizontal unit is the average width of the 52 letters, rounded. Dividing by 26 gives
    // twice the average, and adding one before halving rounds it: an advance of 338 gives 13, then
    // 14 / 2 = 7.
    EXPECT_EQ(
        units.cx,
        (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) /
            2);
    // A horizontal base unit is four dialog units and a vertical one is eight; adding half the
    // divisor rounds. With cx = 6, 5 units become 32 / 4 = 8 pixels.
    const auto x = [&](int du) { return (du * units.cx + 2) / 4; };
    const auto y = [&](int du) { return (du * units.cy + 4) / 8; };
    // Sizes are differences of converted edges, not converted widths: the slider runs from 5 to 5
    // + 120 = 125. Rounding the width by itself could be a pixel off.
    EXPECT_EQ(Item(dialog, kSlider)->geometry(), QRect(x(5), y(5), x(125) - x(5), y(20) - y(5)));
    EXPECT_EQ(dialog.GetQWidget()->size(), QSize(x(200), y(140)));
    // The spin keeps its width, takes the edit's height and the end of the edit's width.
    const QRect spin = Item(dialog, kSpin)->geometry();
    const QRect edit = Item(dialog, kEdit)->geometry();
    EXPECT_EQ(spin.width(), x(51) - x(40));
    // QRect::right() is the last pixel inside the rectangle, hence the minus one. The edit was 40
    // units wide from 5, so its old end was at 45; the spin now ends there and the edit is
    // shortened to make room.
    EXPECT_EQ(spin.right(), x(45) - 1);
    EXPECT_EQ(edit.right() + 1, spin.left());
    EXPECT_EQ(spin.top(), edit.top());
    EXPECT_EQ(spin.height(), edit.height());
}

TEST_F(DialogTest, SliderTracksTheDragThenReportsTheReleaseAndStepsByWin32Keys) {
    CSliderCtrl slider;  // bound as a program binds a member
    ASSERT_TRUE(slider.SubclassDlgItem(kSlider, &dialog));
    slider.SetRange(10, 3600);
    slider.SetPageSize(25);
    slider.SetPos(10);
    EXPECT_TRUE(dialog.log.empty()) << "setting the slider is not a notification";
    auto* widget = static_cast<QSlider*>(slider.GetQWidget());
    const QPoint handle = SliderHandle(widget);

    QTest::mousePress(widget, Qt::LeftButton, {}, handle);
    DragTo(widget, handle + QPoint(widget->width() / 2, 0));
    // The pointer goes 50 pixels beyond the slider, so the position must stop at the upper limit
    // of 3600.
    DragTo(widget, QPoint(widget->width() + 50, handle.y()));
    // How many moves are reported is left open, but the last and the first entry are read below,
    // so at least two must exist.
    ASSERT_GE(dialog.log.size(), 2U);
    EXPECT_EQ(dialog.log.back(), "hscroll THUMBTRACK 3600 at 3600");
    const std::string middle = dialog.log[0];
    // Searching backwards from position 0 makes this a test for the prefix. The exact position
    // halfway depends on the widget's size, so it is not compared.
    EXPECT_EQ(middle.rfind("hscroll THUMBTRACK ", 0), 0U) << middle;
    dialog.log.clear();
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(widget->width() - 1, handle.y()));
    // The release gives a fixed sequence: the final position, the end of tracking with 0 in place
    // of a position, and then the separate notification.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"hscroll THUMBPOS 3600 at 3600",
                                                    "hscroll ENDTRACK 0 at 3600",
                                                    "notify 11 RELEASEDCAPTURE"}));

    struct KeyCase {
        Qt::Key key;
        const char* code;
        int to;
    };
    // Each case starts from 100, so the results do not build on one another: a line is 1, a page
    // is the 25 set above, and Home and End go to the range's limits. Up counts as LINEUP and
    // lowers the value, like Left.
    const KeyCase keys[] = {
        {Qt::Key_Right, "LINEDOWN", 101}, {Qt::Key_Left, "LINEUP", 99},
        {Qt::Key_Up, "LINEUP", 99},       {Qt::Key_PageDown, "PAGEDOWN", 125},
        {Qt::Key_PageUp, "PAGEUP", 75},   {Qt::Key_Home, "TOP", 10},
        {Qt::Key_End, "BOTTOM", 3600},
    };
    widget->setFocus();
    for (const KeyCase& c : keys) {
        slider.SetPos(100);
        dialog.log.clear();
        QTest::keyClick(widget, c.key);
        const std::string to = std::to_string(c.to);
        EXPECT_EQ(dialog.log, (std::vector<std::string>{
                                  std::string("hscroll ") + c.code + " " + to + " at " + to,
                                  "hscroll ENDTRACK 0 at " + to}))
            << c.code;
    }
}

TEST_F(DialogTest, SpinAsksBeforeItMovesReadsItsBuddyAndStaysInRange) {
    CSpinButtonCtrl spin;  // bound as a program binds a member
    ASSERT_TRUE(spin.SubclassDlgItem(kSpin, &dialog));
    // The message packs both limits into one number, upper in the low word and lower in the high
    // word: 0x0E10 is 3600 and 0x000A is 10. GetRange must unpack them the same way.
    spin.SendMessage(UDM_SETRANGE, 0, 0x000A0E10);  // upper 3600, lower 10
    int lower = 0;
    int upper = 0;
    spin.GetRange(lower, upper);
    EXPECT_EQ(lower, 10);
    EXPECT_EQ(upper, 3600);
    dialog.SetDlgItemText(kEdit, "10");
    QWidget* arrows = spin.GetQWidget();
    // The arrows lie one above the other, so a point near the top edge hits the upper one and a
    // point near the bottom edge the lower one.
    const QPoint up(arrows->width() / 2, 1);
    const QPoint down(arrows->width() / 2, arrows->height() - 2);

    dialog.log.clear();
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up);
    // The position of 10 was never set on the spin; it comes from the edit's text. The question is
    // logged first, and the edit's own pair follows once the step is made.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"notify 13 DELTAPOS 10+1 buddy 10", "update 11",
                                                    "change 11"}));
    EXPECT_EQ(spin.GetPos(), 11);

    // A handler that rewrites the buddy first is what the spin then steps from.
    dialog.SetDlgItemText(kEdit, "40");
    dialog.notifyResult = 1;
    dialog.log.clear();
    // The spin stood at 11 after the first click, yet it now asks from 40, so the edit's text is
    // read anew for this step.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"notify 13 DELTAPOS 40+1 buddy 40"}));
    EXPECT_EQ(Text(kEdit), "40") << "a nonzero result cancels the step";
    dialog.notifyResult = 0;

    QTest::mouseClick(arrows, Qt::LeftButton, {}, down);
    EXPECT_EQ(Text(kEdit), "39");
    QWidget* edit = Item(dialog, kEdit);
    // These keys go to the edit, not to the spin. UDS_ARROWKEYS makes the spin act on them: 39
    // goes to 40 and 41, then back to 40.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(Text(kEdit), "41");
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(Text(kEdit), "40");

    dialog.SetDlgItemText(kEdit, "3600");
    // At a limit the value stays where it is and does not wrap round to the other end.
    QTest::mouseClick(arrows, Qt::LeftButton, {}, up);
    EXPECT_EQ(Text(kEdit), "3600");
    dialog.SetDlgItemText(kEdit, "10");
    QTest::mouseClick(arrows, Qt::LeftButton, {}, down);
    EXPECT_EQ(Text(kEdit), "10");
}

// Time is moved through the fixture's clock, so the delays are checked to the millisecond without
// depending on how fast the test runs.
TEST_F(DialogTest, SpinRepeatsWhileAnArrowIsHeld) {
    CSpinButtonCtrl spin;  // bound as a program binds a member
    ASSERT_TRUE(spin.SubclassDlgItem(kSpin, &dialog));
    spin.SetRange(0, 1000);
    dialog.SetDlgItemText(kEdit, "100");
    QWidget* arrows = spin.GetQWidget();
    QTest::mousePress(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 1));
    EXPECT_EQ(Text(kEdit), "101");
    // The press itself makes the first step. The next one is due after 400 ms, so 399 must change
    // nothing and one more must give 102.
    clock.Advance(399);
    EXPECT_EQ(Text(kEdit), "101");
    clock.Advance(1);
    EXPECT_EQ(Text(kEdit), "102");
    // From here a step falls due every 100 ms, so 300 ms add three.
    clock.Advance(300);
    EXPECT_EQ(Text(kEdit), "105");
    clock.Advance(1600);  // held for two seconds: steps of five from then on
    // This stretch runs from 700 to 2300 ms after the press and holds 16 steps. The twelve up to
    // 1900 ms add 1 each, and the four from 2000 ms add 5 each: 105 + 12 + 20 = 137.
    EXPECT_EQ(Text(kEdit), "137");
    QTest::mouseRelease(arrows, Qt::LeftButton, {}, QPoint(arrows->width() / 2, 1));
    // A full second after the release changes nothing, so the repeat has ended with it.
    clock.Advance(1000);
    EXPECT_EQ(Text(kEdit), "137");
}

TEST_F(DialogTest, EditReportsUpdateThenChangeAlsoForTextSetByTheProgram) {
    dialog.SetDlgItemText(kEdit, "42");
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"update 42", "change 42"}));
    dialog.log.clear();
    QWidget* edit = Item(dialog, kEdit);
    edit->setFocus();
    // End puts the cursor behind the 42, so the typed 7 is appended and gives 427.
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, "7");
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"update 427", "change 427"}));
}

TEST_F(DialogTest, ANumberEditTakesAsciiDigitsOnly) {
    CEdit number;
    ASSERT_TRUE(
        number.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(0, 60, 60, 80), &dialog, 40));
    auto* line = qobject_cast<QLineEdit*>(Item(dialog, 40));
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->validator(), nullptr);
    const struct {
        QString input;
        QValidator::State state;
    } cases[] = {
        {"", QValidator::Acceptable},
        {"0123456789", QValidator::Acceptable},
        {"12a", QValidator::Invalid},
        {"-5", QValidator::Invalid},
        {" 7", QValidator::Invalid},
        {QString::fromUtf8("\u0663"), QValidator::Invalid},  // an Arabic-Indic three
    };
    for (const auto& c : cases) {
        // The validator takes its input by non-const reference, so each case works on a copy.
        QString input = c.input;
        int pos = 0;
        EXPECT_EQ(line->validator()->validate(input, pos), c.state) << input.toStdString();
    }
    line->setFocus();
    // The refused x is dropped while the keys around it still count, which leaves 42.
    QTest::keyClicks(line, "4x2");
    EXPECT_EQ(line->text(), "42");
}

// Paints itself red and remembers the request.
class COwnerButton : public CButton {
public:
    DRAWITEMSTRUCT last;
    int draws = 0;

protected:
    // The request is copied so that the test can look at its fields after the paint is over.
    void DrawItem(LPDRAWITEMSTRUCT dis) override {
        last = *dis;
        ++draws;
        CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
    }
};

TEST_F(DialogTest, ButtonReportsClicksAndAnOwnerDrawnOnePaintsThroughDrawItem) {
    QWidget* button = Item(dialog, kButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"clicked"}));

    COwnerButton owner;
    ASSERT_TRUE(owner.SubclassDlgItem(kButton, &dialog));
    // Grabbing the widget paints it at once. With the ordinary style DrawItem must not be called,
    // even though the button is already bound to the subclass.
    const QImage before = button->grab().toImage();
    EXPECT_NE(before.pixel(button->width() / 2, button->height() / 2), qRgb(255, 0, 0));
    EXPECT_EQ(owner.draws, 0);
    // The button's type is a value in the low style bits, not a separate flag, so the old type is
    // cleared through the mask before the new one is set.
    owner.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixel(button->width() / 2, button->height() / 2), qRgb(255, 0, 0));
    ASSERT_GE(owner.draws, 1);
    EXPECT_EQ(owner.last.CtlType, ODT_BUTTON);
    EXPECT_EQ(owner.last.CtlID, static_cast<UINT>(kButton));
    EXPECT_EQ(owner.last.hwndItem, owner.GetSafeHwnd());
    // The rectangle is in the button's own coordinates and starts at 0, 0 wherever the button lies
    // in the dialog.
    EXPECT_EQ(CRect(owner.last.rcItem), CRect(0, 0, button->width(), button->height()));
    EXPECT_EQ(owner.last.itemState & ODS_DISABLED, 0U);
    owner.EnableWindow(FALSE);
    // A second grab refreshes the recorded request, which would otherwise still describe the
    // enabled button.
    button->grab();
    EXPECT_NE(owner.last.itemState & ODS_DISABLED, 0U);
}

TEST_F(DialogTest, ComboReportsOnlyTheUsersChoiceAndKeepsExplicitPositions) {
    CComboBox combo;  // bound as a program binds a member
    ASSERT_TRUE(combo.SubclassDlgItem(kCombo, &dialog));
    EXPECT_EQ(combo.AddString("b.tvx"), 0);
    EXPECT_EQ(combo.AddString("A.tvx"), 0) << "CBS_SORT sorts added strings";
    // The list is now c, A, b: the insertion kept its explicit place at the front, which is why
    // index 2 below gives b.tvx.
    EXPECT_EQ(combo.InsertString(0, "c.tvx"), 0) << "but not inserted ones";
    EXPECT_EQ(combo.GetCurSel(), CB_ERR) << "adding selects nothing";
    std::string text;
    combo.GetLBText(2, text);
    EXPECT_EQ(text, "b.tvx");
    EXPECT_EQ(combo.SetCurSel(0), 0);
    // An index outside the list is reported as an error and also clears the selection that was
    // there.
    EXPECT_EQ(combo.SetCurSel(5), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
    combo.SetCurSel(0);
    EXPECT_TRUE(dialog.log.empty());
    QWidget* widget = combo.GetQWidget();
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_Down);
    // The key moves from 0 to 1, and the handler already finds the new index when it asks the
    // combo.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"selchange 1"}));
    combo.ResetContent();
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);
}

TEST_F(DialogTest, TabAsksBeforeTheUsersChangeAndMayRefuseIt) {
    CTabCtrl tab;  // bound as a program binds a member
    ASSERT_TRUE(tab.SubclassDlgItem(kTab, &dialog));
    CImageList images;
    ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
    CBitmap strip;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    // The strip is two 16-pixel images side by side. The red square at x 20 to 23 lies in the
    // second one at 4 to 7, so pixel 5, 5 there must be red.
    strip.CreateCompatibleBitmap(&memory, 32, 16);
    CBitmap* old = memory.SelectObject(&strip);
    memory.FillSolidRect(0, 0, 32, 16, RGB(0xC0, 0xC0, 0xC0));
    memory.FillSolidRect(20, 4, 4, 4, RGB(255, 0, 0));
    // The bitmap is taken out of the memory DC before the image list reads it, as GDI lets a
    // bitmap be selected into one DC at a time.
    memory.SelectObject(old);
    // Add returns the index of the first new image, not the count: one call adds both halves and
    // gives 0.
    EXPECT_EQ(images.Add(&strip, RGB(0xC0, 0xC0, 0xC0)), 0);
    EXPECT_EQ(images.GetImageCount(), 2);
    const QImage second = ImageListToQt(images, 1);
    EXPECT_EQ(qAlpha(second.pixel(0, 0)), 0) << "the mask colour is transparent";
    EXPECT_EQ(second.pixel(5, 5), qRgb(255, 0, 0));

    EXPECT_EQ(tab.SetImageList(&images), nullptr);
    EXPECT_EQ(tab.GetImageList(), &images);
    EXPECT_EQ(tab.InsertItem(TCIF_TEXT | TCIF_IMAGE | TCIF_PARAM, 0, "Settings", 0, 1234), 0);
    EXPECT_EQ(tab.InsertItem(1, "About...", 1), 1);
    TCITEM item;
    // The mask names the fields that GetItem is to fill, so the checks below read just these two.
    item.mask = TCIF_PARAM | TCIF_IMAGE;
    ASSERT_TRUE(tab.GetItem(0, &item));
    EXPECT_EQ(item.lParam, 1234);
    EXPECT_EQ(item.iImage, 0);
    // Inserting the first tab selects it without a call to SetCurSel.
    EXPECT_EQ(tab.GetCurSel(), 0);
    auto* bar = tab.GetQWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->tabIcon(1).isNull());

    dialog.notifyResult = TRUE;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    // The refusal ends the change after the question: no SELCHANGE follows and the old tab stays
    // current.
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"notify 16 SELCHANGING cur 0"}));
    EXPECT_EQ(tab.GetCurSel(), 0);
    dialog.notifyResult = FALSE;
    dialog.log.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"notify 16 SELCHANGING cur 0",
                                                    "notify 16 SELCHANGE cur 1"}));
    dialog.log.clear();
    // The return value is the tab that was selected before, here 1.
    EXPECT_EQ(tab.SetCurSel(0), 1);
    EXPECT_TRUE(dialog.log.empty()) << "the program's own selection is not reported";
    // Unlike SetCurSel, setting the focus goes through the same question and report as a click, so
    // it can be refused too.
    tab.SetCurFocus(1);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"notify 16 SELCHANGING cur 0",
                                                    "notify 16 SELCHANGE cur 1"}));
}

// Takes its text colour from the reflected WM_CTLCOLORSTATIC, as a link label does.
class CRedStatic : public CStatic {
protected:
    // The colours are set on the DC the text is then drawn with. Transparent mode and the null
    // brush keep both the letter cells and the rest of the label from being filled.
    HBRUSH CtlColor(CDC* pDC, UINT) override {
        pDC->SetTextColor(RGB(255, 0, 0));
        pDC->SetBkMode(TRANSPARENT);
        return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    }
};

TEST_F(DialogTest, AStaticPaintsIntoADcInTheColoursItsCtlColorChooses) {
    CRedStatic label;
    ASSERT_TRUE(label.Create("WWWW", WS_VISIBLE | SS_LEFT, CRect(0, 0, 60, 20), &dialog, 77));
    EXPECT_EQ(dialog.GetDlgItem(77), &label);
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&memory, 60, 20);
    CBitmap* old = memory.SelectObject(&bitmap);
    // The blue ground is painted beforehand, so blue left over afterwards shows that the label did
    // not fill its rectangle.
    memory.FillSolidRect(0, 0, 60, 20, RGB(0, 0, 255));
    // The DC to paint into is passed in wParam, so the label draws into the bitmap and not on the
    // screen.
    label.DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(memory.GetSafeHdc()), 0);
    memory.SelectObject(old);
    const QImage image = bitmap.GetQImage();
    int red = 0;
    int blue = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Exact colours are counted, so blended pixels at smoothed letter edges count as
            // neither.
            red += image.pixel(x, y) == qRgb(255, 0, 0) ? 1 : 0;
            blue += image.pixel(x, y) == qRgb(0, 0, 255) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 0) << "the text in the chosen colour";
    EXPECT_GT(blue, 0) << "the null brush leaves the background alone";
}

// The exchange of the interval page: controls bound, slider, edit as a number in range.
class CExchangeDialog : public CRecordingDialog {
public:
    CSpinButtonCtrl m_spin;
    int m_nSlider = 0;
    int m_nEdit = 10;

protected:
    // The same steps run in both directions. Their order is a rule: the range check must follow
    // the transfer of its own value, and the slider comes before the edit so that its value is
    // already stored when the edit fails.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kSpin, m_spin);
        DDX_Slider(pDX, kSlider, m_nSlider);
        DDX_Text(pDX, kEdit, m_nEdit);
        DDV_MinMaxInt(pDX, m_nEdit, 10, 3600);
    }
};

TEST_F(DialogTest, UpdateDataStopsAtTheFirstFailingStepWithOurMessages) {
    CExchangeDialog exchange;
    ASSERT_TRUE(exchange.Create(kTestDialog));
    EXPECT_NE(exchange.m_spin.GetSafeHwnd(), nullptr) << "bound by OnInitDialog";
    // Creating the dialog runs the exchange once towards the controls, which writes the initial
    // m_nEdit of 10 into the edit.
    EXPECT_EQ(exchange.log, (std::vector<std::string>{"update 10", "change 10"}));
    CSliderCtrl slider;  // bound as a program binds a member
    ASSERT_TRUE(slider.SubclassDlgItem(kSlider, &exchange));
    slider.SetRange(10, 3600);

    struct Case {
        const char* text;
        BOOL ok;
        int value;
        const char* message;
    };
    // The value column separates two kinds of failure. A number out of range is stored before the
    // check rejects it, so -7 arrives; text that is no int, including one too large for it, leaves
    // the 99 set before the call.
    const Case cases[] = {
        {" +42 ", TRUE, 42, nullptr},
        {"-7", FALSE, -7, "Please enter a number between 10 and 3600."},
        {"5000", FALSE, 5000, "Please enter a number between 10 and 3600."},
        {"", FALSE, 99, "Please enter a whole number."},
        {"12a", FALSE, 99, "Please enter a whole number."},
        {"1 2", FALSE, 99, "Please enter a whole number."},
        {"99999999999", FALSE, 99, "Please enter a whole number."},
    };
    for (const Case& c : cases) {
        exchange.m_nEdit = 99;
        exchange.m_nSlider = 0;
        slider.SetPos(250);
        exchange.SetDlgItemText(kEdit, c.text);
        messageBoxes.boxes.clear();
        EXPECT_EQ(exchange.UpdateData(TRUE), c.ok) << c.text;
        EXPECT_EQ(exchange.m_nEdit, c.value) << c.text;
        EXPECT_EQ(exchange.m_nSlider, 250) << "the step before the failure stays done";
        if (c.message == nullptr) {
            EXPECT_TRUE(messageBoxes.boxes.empty()) << c.text;
        } else {
            // A failed exchange shows exactly one message, so the range check adds none after a
            // failed conversion.
            ASSERT_EQ(messageBoxes.boxes.size(), 1U) << c.text;
            EXPECT_EQ(messageBoxes.boxes[0].text, c.message);
        }
    }

    exchange.m_nEdit = 300;
    exchange.m_nSlider = 400;
    exchange.log.clear();
    EXPECT_TRUE(exchange.UpdateData(FALSE));
    // The second call finds the edit already showing 300 and leaves it alone, so one update and
    // change pair is logged for the two calls.
    EXPECT_TRUE(exchange.UpdateData(FALSE));
    EXPECT_EQ(exchange.log, (std::vector<std::string>{"update 300", "change 300"}))
        << "equal text is not set again";
    EXPECT_EQ(slider.GetPos(), 400);
}

class CEscapePage : public CDialog {
public:
    bool swallow = false;
    int cancels = 0;

    // Returning TRUE ends the handling of the key here, before the dialog can turn Escape into a
    // cancel. Other messages take the normal way.
    BOOL PreTranslateMessage(MSG* pMsg) override {
        if (swallow && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) {
            return TRUE;
        }
        return CDialog::PreTranslateMessage(pMsg);
    }

protected:
    void OnCancel() override {
        ++cancels;
        CDialog::OnCancel();
    }
};

TEST_F(DialogTest, EscapeCancelsTheInnermostDialogUnlessItsPreTranslateSwallowsIt) {
    CEscapePage page;
    // The page's parent is the tab control, so the page lies two levels inside the main dialog and
    // an Escape has an outer dialog it could wrongly reach.
    ASSERT_TRUE(page.Create(kTestPage, dialog.GetDlgItem(kTab)));
    QWidget* pageEdit = Item(page, kPageEdit);
    ASSERT_TRUE(page.IsWindowVisible());

    page.swallow = true;
    QTest::keyClick(pageEdit, Qt::Key_Escape);
    EXPECT_EQ(page.cancels, 0);
    EXPECT_EQ(dialog.cancels, 0);
    EXPECT_TRUE(page.IsWindowVisible());

    page.swallow = false;
    QTest::keyClick(pageEdit, Qt::Key_Escape);
    EXPECT_EQ(page.cancels, 1);
    EXPECT_EQ(dialog.cancels, 0) << "the page's Escape is not the main dialog's";
    EXPECT_FALSE(page.IsWindowVisible()) << "a modeless dialog ended is hidden";

    // The main dialog does react to Escape when the key comes from one of its own controls, so the
    // zero counts above are due to the page.
    QTest::keyClick(Item(dialog, kEdit), Qt::Key_Escape);
    EXPECT_EQ(dialog.cancels, 1);
}

class ModalTest : public GuiFixture {
protected:
    // No dialog is created here, because DoModal creates the window itself.
    void SetUp() override { RegisterDialogTemplates(kTemplates); }
};

TEST_F(ModalTest, DoModalRunsUntilEndDialogAndDestroysTheWindow) {
    CRecordingDialog dialog;
    bool shown = false;
    // DoModal blocks, so the action is queued beforehand and runs once its event loop turns. The
    // captured locals outlive it, as DoModal returns within this scope.
    QTimer::singleShot(0, [&] {
        shown = dialog.IsWindowVisible() != FALSE;
        dialog.EndDialog(7);
    });
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(dialog.sysCommands.empty()) << "the program's end is no close request";
}

TEST_F(ModalTest, TheWindowManagersCloseArrivesAsScCloseAndCancels) {
    CRecordingDialog dialog;
    QTimer::singleShot(0, [&] { dialog.GetQWidget()->close(); });
    // A close from outside takes the whole path: the system command, then OnCancel, then IDCANCEL
    // as the result.
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.sysCommands, (std::vector<UINT>{SC_CLOSE}));
    EXPECT_EQ(dialog.cancels, 1);
}

TEST_F(ModalTest, AMissingTemplateGivesMinusOne) {
    CDialog dialog(4711);
    // Minus one sets a dialog that could not be created apart from an ordinary result such as
    // IDCANCEL.
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Create(4711));
}

}  // namespace
