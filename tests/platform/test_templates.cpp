// The program's templates: built at their rectangles, every item named and reachable, menu 132.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cstring>
#include <memory>
#include <string>

#include "Dialog.h"
#include "Font.h"
#include "GuiFixture.h"
#include "Resource.h"
#include "SystemFonts.h"
#include "Templates.h"

namespace {

// Builds the registered dialog templates as real windows and checks placement, accessible names
// and the Tab chain, then reads the tray menu's template as data. SetUp registers the templates
// and fixes the fonts before it creates a window, so sizes do not depend on the desktop's
// settings. TearDown drops the font override again. Build() turns a template id into a live
// dialog, which the tests then search by control id.
class TemplatesTest : public GuiFixture {
protected:
    void SetUp() override {
        RegisterTavolixTemplates();
        SystemFontSet fonts;
        std::strcpy(fonts.guiFont.lfFaceName, "DejaVu Sans");
        fonts.guiFont.lfHeight = -12;
        fonts.menuFont = fonts.statusFont = fonts.guiFont;
        OverrideSystemFonts(fonts);
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 400, 300), nullptr, 0));
    }
    void TearDown() override { ResetSystemFontsOverride(); }

    // The dialog of template `id`: a top-level window, or a page inside `host`.
    std::unique_ptr<CDialog> Build(UINT id) {
        // The caller owns the dialog. Held as a local in a test, it is destroyed before `host`,
        // which may be its parent.
        auto dialog = std::make_unique<CDialog>(id);
        // The lookup is dereferenced unchecked, so `id` must be a template registered in SetUp.
        const bool child = (FindDialogTemplate(id)->style & WS_CHILD) != 0;
        EXPECT_TRUE(dialog->Create(id, child ? &host : nullptr));
        return dialog;
    }

    CWnd host;
};

TEST_F(TemplatesTest, IntervalPageItemsSitAtTheirRectanglesForTheDialogFont) {
    const auto page = Build(IDD_INTERVAL_PAGE);
    // DejaVu Sans at 8 points is the dialog font, whatever the GUI font's own size.
    const int dpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchY());
    QFont font(QStringLiteral("DejaVu Sans"));
    // Points to pixels, with half of 72 added to round to the nearest: at 96 dpi, (768 + 36) / 72
    // gives 11 for 10.67.
    font.setPixelSize((8 * dpi + 36) / 72);
    const QFontMetrics fm(font);
    // The average width of the 52 letters, rounded: dividing by 26 gives twice the average, and
    // adding 1 before halving rounds it. An advance of 350 gives 13, then 14 / 2 = 7.
    const int cx =
        (fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int cy = fm.height();
    ASSERT_EQ(page->GetBaseUnits().cx, cx);
    ASSERT_EQ(page->GetBaseUnits().cy, cy);
    const auto rect = [&](int x, int y, int w, int h) {
        // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of
        // the base height. The 2 and the 4 are half the divisors, for rounding.
        const auto px = [&](int du) { return (du * cx + 2) / 4; };
        const auto py = [&](int du) { return (du * cy + 4) / 8; };
        // The size is the distance between two rounded edges, not a rounded size. With cx = 7, x =
        // 121 and w = 50 give 299 - 212 = 87, where px(50) alone would be 88.
        return QRect(px(x), py(y), px(x + w) - px(x), py(y + h) - py(y));
    };
    EXPECT_EQ(page->GetQWidget()->geometry(), rect(0, 0, 184, 91));
    EXPECT_EQ(page->GetDlgItem(IDC_INTERVAL_SLIDER)->GetQWidget()->geometry(),
              rect(5, 23, 167, 15));
    EXPECT_EQ(page->GetDlgItem(IDC_INTERVAL_TEXT)->GetQWidget()->geometry(), rect(63, 70, 48, 8));
    EXPECT_EQ(page->GetDlgItem(IDC_START)->GetQWidget()->geometry(), rect(121, 67, 50, 14));
    EXPECT_FALSE(page->GetDlgItem(IDC_START)->IsWindowVisible());
    // The spin sits at the edit's right end, as high as the edit, and steps it.
    const QRect edit = page->GetDlgItem(IDC_INTERVAL_EDIT)->GetQWidget()->geometry();
    const QRect spin = page->GetDlgItem(IDC_INTERVAL_SPIN)->GetQWidget()->geometry();
    // Edit and spin share one template rectangle: the spin ends where it ends, and the edit stops
    // just short of the spin. QRect::right() is the last pixel inside, hence the + 1 below.
    EXPECT_EQ(spin.right(), rect(7, 47, 35, 12).right());
    EXPECT_EQ(spin.left(), edit.right() + 1);
    EXPECT_EQ(spin.height(), edit.height());
    EXPECT_EQ(page->GetDlgItem(IDC_INTERVAL_SPIN)->SendMessage(UDM_GETBUDDY),
              reinterpret_cast<LRESULT>(page->GetDlgItem(IDC_INTERVAL_EDIT)->GetSafeHwnd()));
}

TEST_F(TemplatesTest, EveryItemHasAnAccessibleNameAndEveryControlATabStop) {
    for (const UINT id : {IDD_MAIN_DIALOG, IDD_INTERVAL_PAGE, IDD_ABOUT_PAGE}) {
        const auto dialog = Build(id);
        const DialogTemplate& dialogTemplate = *FindDialogTemplate(id);
        // Every child window is an item and has a name.
        int index = 0;
        for (QObject* object : dialog->GetQWidget()->children()) {
            auto* widget = qobject_cast<QWidget*>(object);
            // children() also returns objects that are not widgets. A widget that answers with the
            // dialog's own handle is part of the dialog, and counting it would spoil the
            // comparison with the item count.
            if (widget == nullptr || CWnd::HandleOfWidget(widget) == dialog->GetSafeHwnd()) {
                continue;
            }
            EXPECT_FALSE(widget->accessibleName().isEmpty())
                << "template " << id << ": " << widget->metaObject()->className() << " "
                << CWnd::FromHandle(CWnd::HandleOfWidget(widget))->GetDlgCtrlID();
            ++index;
        }
        // Every visible control is on the Tab chain.
        for (const DialogItemTemplate& item : dialogTemplate.items) {
            // Button types are values in the low bits of the style, not separate flags, so they
            // are masked out before the comparison with BS_GROUPBOX.
            const bool interactive = item.kind != ControlKind::Static &&
                                     item.kind != ControlKind::Spin &&
                                     (item.style & BS_TYPEMASK) != BS_GROUPBOX;
            if (!interactive || (item.style & WS_VISIBLE) == 0) {
                continue;
            }
            QWidget* widget = dialog->GetDlgItem(item.id)->GetQWidget();
            // A composite control may hand focus to an inner widget, and then it is that widget's
            // policy that decides whether Tab stops there.
            QWidget* focus = widget->focusProxy() != nullptr ? widget->focusProxy() : widget;
            EXPECT_TRUE((focus->focusPolicy() & Qt::TabFocus) != 0)
                << "template " << id << " id " << item.id;
        }
        // Together with the loop over the children, this shows that no item failed to become a
        // window and no extra window slipped in.
        EXPECT_EQ(index, static_cast<int>(dialogTemplate.items.size())) << id;
    }
    const auto main = Build(IDD_MAIN_DIALOG);
    // The loop above asks only that a name is not empty; these pin the words themselves.
    EXPECT_EQ(main->GetDlgItem(IDC_RESCAN)->GetQWidget()->accessibleName(), "Rescan");
    EXPECT_EQ(main->GetDlgItem(IDC_PACKAGE_LIST)->GetQWidget()->accessibleName(), "Selected file");
    EXPECT_EQ(main->GetDlgItem(IDC_START)->GetQWidget()->accessibleName(), "Start");
}

TEST_F(TemplatesTest, TrayMenuHoldsItsThreeCommandsAndASeparator) {
    const MenuTemplate* menu = FindMenuTemplate(IDR_TRAY_MENU);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->popups.size(), 1U);
    EXPECT_STREQ(menu->popups[0].text, "PopupTray");
    const auto& items = menu->popups[0].items;
    // The separator takes an index of its own, so Quit is items[3]. The fatal check keeps the
    // indexing below within bounds.
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(items[0].id, ID_HIDE_SHOW);
    EXPECT_STREQ(items[0].text, "Hide/Show");
    EXPECT_EQ(items[1].id, ID_RESET);
    EXPECT_STREQ(items[1].text, "Reset");
    EXPECT_TRUE(items[2].separator);
    EXPECT_EQ(items[3].id, ID_APP_EXIT);
    EXPECT_STREQ(items[3].text, "Quit");
}

}  // namespace
