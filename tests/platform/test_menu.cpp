// Menus: loading templates, changing items, tracking a popup with the keyboard, system menus.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "DialogTemplate.h"
#include "FakeTrayHost.h"
#include "GuiFixture.h"
#include "Menu.h"
#include "SystemMenu.h"
#include "TrayHost.h"

namespace {

constexpr UINT kMenuId = 900;
constexpr UINT kHideShow = 40001;
constexpr UINT kReset = 32771;
constexpr UINT kQuit = 57665;

// A separator takes up a position too, so the items sit at 0 to 3 and Quit is at position 3, not
// 2; the tests count positions this way.
const MenuItemTemplate kItems[] = {
    {.id = kHideShow, .text = "Hide/Show"},
    {.id = kReset, .text = "&Reset"},
    {.separator = true},
    {.id = kQuit, .text = "&Quit"},
};
// The loaded menu has one top-level item, the popup itself, so tests reach the four items through
// GetSubMenu(0).
const MenuPopupTemplate kPopups[] = {{.text = "PopupTray", .items = kItems}};
const MenuTemplate kMenu = {.id = kMenuId, .popups = kPopups};

// A window that records the commands and system commands it gets.
class CCommandTarget : public CWnd {
public:
    // The default style has no WS_SYSMENU, which the last test relies on for a window without a
    // system menu.
    BOOL CreateTopLevel(DWORD style = WS_POPUP) {
        return CreateEx(0, nullptr, "target", style, CRect(10, 10, 210, 160), nullptr, 0);
    }
    std::vector<WPARAM> commands;
    std::vector<WPARAM> sysCommands;
    // Left empty unless a test sets it; such messages then go on to CWnd.
    std::function<LRESULT(UINT, WPARAM, LPARAM)> onApp;  // messages from WM_APP up

protected:
    // Commands and system commands end here and never reach CWnd. A chosen SC_CLOSE is therefore
    // recorded without closing the window, and a test can choose it twice on the same one.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) {
            commands.push_back(wParam);
            return 0;
        }
        if (message == WM_SYSCOMMAND) {
            sysCommands.push_back(wParam);
            return 0;
        }
        if (message >= WM_APP && onApp) {
            return onApp(message, wParam, lParam);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A key as the keyboard gives it: letters carry their text, which mnemonics match.
void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Qt::Key_R is 17 past Qt::Key_A, and 'a' + 17 gives "r". Keys outside A to Z, such as the
    // arrows, get an empty text.
    const QString text =
        key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar('a' + (key - Qt::Key_A))) : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    // Sent even if the press has just closed the widget, so the widget must outlive its own
    // closing.
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

class MenuTest : public GuiFixture {
protected:
    void SetUp() override {
        // LoadMenu finds a template by its id, so this has to come before any test loads kMenuId.
        RegisterMenuTemplate(kMenu);
        ASSERT_TRUE(owner.CreateTopLevel());
    }

    // Runs `drive` on the popup menu as soon as the loop turns with it open. A menu still open
    // much later is closed, so a broken test fails instead of waiting for ever.
    void WhenMenuOpens(std::function<void(QMenu*)> drive) {
        // TrackPopupMenu does not return until the menu closes, so the driving code has to be
        // queued before that call. The zero timer fires on the first turn of the loop the menu
        // runs. `drive` is copied because it outlives this function.
        QTimer::singleShot(0, &m_timers, [this, drive] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Written on each firing, so a run that finds no popup also overwrites a true left by
            // an earlier one.
            opened = menu != nullptr;
            if (menu != nullptr) {
                drive(menu);
            }
        });
        // Not cancelled when the menu closes in time: it then finds no popup, or is dropped with
        // m_timers. It closes whichever popup is active, not a particular one.
        QTimer::singleShot(10000, &m_timers, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
    }
    // Only queues the keys, so call it before the menu is tracked. All of them are sent even if
    // one closes the menu early, so the key that chooses or dismisses belongs last.
    void Keys(std::vector<int> keys) {
        WhenMenuOpens([keys](QMenu* menu) {
            for (int key : keys) {
                PressKey(menu, key);
            }
        });
    }

    CCommandTarget owner;
    // Starts false. A test that expects no menu must let the timer fire before checking this, or
    // the check proves nothing.
    bool opened = false;

private:
    // The context object of the timers: destroying it drops those still pending. Declared last, it
    // is destroyed first, while `opened` and `owner` still exist.
    QObject m_timers;
};

TEST_F(MenuTest, LoadedTemplateHasThePopupItsIdsAndTheSeparator) {
    CMenu menu;
    // An unknown id fails and leaves the menu empty, so the load on the next line can still
    // succeed.
    EXPECT_FALSE(menu.LoadMenu(kMenuId + 1));
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    EXPECT_FALSE(menu.LoadMenu(kMenuId));  // already holds one
    ASSERT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(-1));  // a submenu has no command
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), "PopupTray");
    EXPECT_EQ(menu.GetSubMenu(1), nullptr);

    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    // Asking twice gives the same CMenu object, not a new wrapper for each call.
    EXPECT_EQ(menu.GetSubMenu(0), popup);
    ASSERT_EQ(popup->GetMenuItemCount(), 4);
    std::vector<UINT> ids;
    // Runs one past the four items on purpose: the separator at position 2 answers 0, while
    // position 4, which does not exist, answers -1.
    for (int i = 0; i < 5; ++i) {
        ids.push_back(popup->GetMenuItemID(i));
    }
    EXPECT_EQ(ids, (std::vector<UINT>{kHideShow, kReset, 0, kQuit, static_cast<UINT>(-1)}));
    EXPECT_EQ(popup->GetMenuState(2, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(popup->GetMenuString(kReset, MF_BYCOMMAND), "&Reset");
    EXPECT_EQ(menu.GetMenuString(kQuit, MF_BYCOMMAND), "&Quit");  // found in the submenu

    // Each load is a new menu; destroying one takes its submenu with it.
    const HMENU popupHandle = popup->GetSafeHmenu();
    CMenu again;
    ASSERT_TRUE(again.LoadMenu(kMenuId));
    EXPECT_NE(again.GetSubMenu(0)->GetSafeHmenu(), popupHandle);
    // `popup` must not be used from here on, as its menu goes with the parent; only the handle
    // value saved above is looked up.
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(IsMenu(popupHandle));
    EXPECT_EQ(CMenu::FromHandle(popupHandle), nullptr);
    // -1 says there is no menu at all, unlike 0 for an empty one.
    EXPECT_EQ(menu.GetMenuItemCount(), -1);
    EXPECT_FALSE(menu.DestroyMenu());
    EXPECT_EQ(again.GetSubMenu(0)->GetMenuItemCount(), 4);
}

TEST_F(MenuTest, DefaultItemIsOneItemByCommandOrPosition) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    CMenu* popup = menu.GetSubMenu(0);
    // The argument picks the form of the answer: FALSE asks for the item's id, TRUE for its
    // position. With no default set the answer is -1.
    EXPECT_EQ(popup->GetMenuDefaultItem(FALSE), static_cast<UINT>(-1));
    ASSERT_TRUE(popup->SetMenuDefaultItem(kHideShow, FALSE));
    EXPECT_EQ(popup->GetMenuDefaultItem(TRUE), 0U);
    EXPECT_NE(popup->GetMenuState(kHideShow, MF_BYCOMMAND) & MF_DEFAULT, 0U);
    // Position 3 is Quit. Marking it takes the mark off Hide/Show, since a menu has at most one
    // default item.
    ASSERT_TRUE(popup->SetMenuDefaultItem(3, TRUE));
    EXPECT_EQ(popup->GetMenuDefaultItem(FALSE), kQuit);
    EXPECT_EQ(popup->GetMenuState(kHideShow, MF_BYCOMMAND) & MF_DEFAULT, 0U);
    EXPECT_FALSE(popup->SetMenuDefaultItem(2, TRUE));  // a separator
    // Position 4 is one past the end, and the id on the next line belongs to no item.
    EXPECT_FALSE(popup->SetMenuDefaultItem(4, TRUE));
    EXPECT_FALSE(popup->SetMenuDefaultItem(12345, FALSE));
    EXPECT_EQ(popup->GetMenuDefaultItem(FALSE), kQuit);  // failures change nothing
    // Position -1 is a valid request that clears the default, unlike the failures above.
    ASSERT_TRUE(popup->SetMenuDefaultItem(static_cast<UINT>(-1), TRUE));
    EXPECT_EQ(popup->GetMenuDefaultItem(FALSE), static_cast<UINT>(-1));
}

TEST_F(MenuTest, ModifyAndAppendChangeItemsInPlace) {
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    ASSERT_TRUE(menu.AppendMenu(MF_STRING, 10, "one"));
    ASSERT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    ASSERT_TRUE(menu.AppendMenu(MF_STRING | MF_GRAYED, 11, "two"));
    ASSERT_TRUE(menu.SetMenuDefaultItem(10));

    // The third argument is the item's new id, so the old one is passed back in to change the
    // label alone.
    ASSERT_TRUE(menu.ModifyMenu(0, MF_BYPOSITION | MF_STRING, menu.GetMenuItemID(0), "uno"));
    EXPECT_EQ(menu.GetMenuString(0, MF_BYPOSITION), "uno");
    EXPECT_EQ(menu.GetMenuItemID(0), 10U);
    EXPECT_EQ(menu.GetMenuDefaultItem(FALSE), 10U);  // relabelling keeps the default
    // Finds the item by its old id 11 and gives it id 12. The new flags replace the old ones, so
    // leaving out MF_GRAYED enables the item.
    ASSERT_TRUE(menu.ModifyMenu(11, MF_BYCOMMAND | MF_STRING, 12, "dos"));
    EXPECT_EQ(menu.GetMenuItemID(2), 12U);
    EXPECT_EQ(menu.GetMenuState(2, MF_BYPOSITION) & MF_GRAYED, 0U);
    // The menu has three items, so position 3 is just past the end; ModifyMenu does not append.
    EXPECT_FALSE(menu.ModifyMenu(3, MF_BYPOSITION | MF_STRING, 13, "tres"));
    EXPECT_FALSE(menu.ModifyMenu(99, MF_BYCOMMAND | MF_STRING, 13, "tres"));

    // A submenu replaced by a plain item is destroyed with it.
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    // Detach makes `sub` let go of the handle, so that once appended the submenu belongs to `menu`
    // alone.
    const HMENU subHandle = sub.Detach();
    ASSERT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(subHandle), "more"));
    EXPECT_EQ(menu.GetSubMenu(3)->GetSafeHmenu(), subHandle);
    // A menu cannot become its own submenu, which would make an endless loop of menus. The failed
    // call adds nothing, so the count at the end is still 4.
    EXPECT_FALSE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(menu.GetSafeHmenu()), "me"));
    ASSERT_TRUE(menu.ModifyMenu(3, MF_BYPOSITION | MF_STRING, 14, "plain"));
    EXPECT_FALSE(IsMenu(subHandle));
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
}

// Nothing is selected when the menu opens, so the first Down lands on the first item. Three Downs
// go Hide/Show, Reset, Quit, because the separator is passed over.
TEST_F(MenuTest, TrackedMenuPostsTheCommandChosenWithTheKeyboard) {
    const struct {
        const char* name;
        std::vector<int> keys;
        std::vector<WPARAM> commands;
    } cases[] = {
        {"first", {Qt::Key_Down, Qt::Key_Return}, {kHideShow}},
        {"second", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter}, {kReset}},
        {"over the separator", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {kQuit}},
        {"mnemonic", {Qt::Key_R}, {kReset}},
        {"escape", {Qt::Key_Escape}, {}},
    };
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner.commands.clear();
        Keys(c.keys);
        // True in the escape case as well: the result says that the menu was shown, not that
        // something was chosen.
        EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(TPM_LEFTALIGN, 40, 50, &owner));
        EXPECT_TRUE(opened);
        EXPECT_TRUE(owner.commands.empty());  // posted: it arrives through the loop
        PumpMessages();
        EXPECT_EQ(owner.commands, c.commands);
    }
}

TEST_F(MenuTest, ClickOutsideClosesTheMenuWithoutACommand) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    WhenMenuOpens([](QMenu* shown) {
        // The point lies 40 pixels right of and below the menu's corner. An open popup receives
        // mouse presses made outside it, so the press is sent to the menu itself with a position
        // beyond its edges.
        const QPoint outside = shown->geometry().bottomRight() + QPoint(40, 40);
        const QPoint local = shown->mapFromGlobal(outside);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, outside, Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(shown, &press);
    });
    EXPECT_TRUE(menu.GetSubMenu(0)->TrackPopupMenu(0, 40, 50, &owner));
    EXPECT_TRUE(opened);
    PumpMessages();
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(MenuTest, ReturnCmdGivesTheCommandInsteadOfPostingIt) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    // With TPM_RETURNCMD the result is the chosen id rather than a success flag, and 0 means that
    // the menu was dismissed.
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 40, 50, &owner),
              static_cast<BOOL>(kReset));
    Keys({Qt::Key_Escape});
    EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 40, 50, &owner), 0);
    // Gives a command posted by mistake the chance to arrive before the list is checked.
    PumpMessages();
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(MenuTest, WithoutAnOwnerWindowNothingIsShown) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    CCommandTarget gone;
    ASSERT_TRUE(gone.CreateTopLevel());
    // The CWnd object lives on without a window, which is refused just as a null owner is.
    gone.DestroyWindow();
    // Should a menu open after all, this closes it, so the test fails at once instead of hanging.
    Keys({Qt::Key_Escape});
    EXPECT_FALSE(menu.GetSubMenu(0)->TrackPopupMenu(0, 40, 50, &gone));
    EXPECT_FALSE(menu.GetSubMenu(0)->TrackPopupMenu(0, 40, 50, nullptr));
    QCoreApplication::processEvents();  // the timer finds no menu
    EXPECT_FALSE(opened);
}

TEST_F(MenuTest, ShownMenuHasTheDefaultInBoldAndNamesForScreenReaders) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    CMenu* popup = menu.GetSubMenu(0);
    ASSERT_TRUE(popup->SetMenuDefaultItem(kHideShow, FALSE));
    std::vector<std::string> texts;
    std::vector<std::string> names;
    std::vector<bool> bold;
    std::string defaultText = "<none>";  // read while shown: the menu goes with its actions
    // Captures locals by reference, which holds because TrackPopupMenu returns only after this has
    // run and closed the menu.
    WhenMenuOpens([&](QMenu* shown) {
        if (QAction* defaultAction = shown->defaultAction()) {
            defaultText = defaultAction->text().toStdString();
        }
        for (QAction* action : shown->actions()) {
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
            bold.push_back(action->font().bold());
        }
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(shown);
        // A missing interface skips the loop and leaves `names` empty; the size check below then
        // stops the test before names[1] and names[3] are read.
        for (int i = 0; accessible != nullptr && i < accessible->childCount(); ++i) {
            names.push_back(accessible->child(i)->text(QAccessible::Name).toStdString());
        }
        // Without this the menu would stay open until the ten-second timer closes it.
        PressKey(shown, Qt::Key_Escape);
    });
    popup->TrackPopupMenu(0, 40, 50, &owner);
    EXPECT_EQ(texts, (std::vector<std::string>{"Hide/Show", "&Reset", "-", "&Quit"}));
    EXPECT_EQ(bold, (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(defaultText, "Hide/Show");
    ASSERT_EQ(names.size(), 4U);
    // The accessible name drops the mnemonic mark: "&Reset" is read out as "Reset". The separator
    // counts as a child, so Quit is at index 3.
    EXPECT_EQ(names[1], "Reset");
    EXPECT_EQ(names[3], "Quit");
}

// The tray's path: a context click reaches the window, whose handler runs the menu.
TEST_F(MenuTest, MenuRunsFromInsideATrayCallback) {
    CFakeTrayScope tray;
    // Has to be at least WM_APP (0x8000), or WindowProc would not pass it to onApp.
    constexpr UINT kCallback = 0x89D1;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(kMenuId));
    owner.onApp = [&](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
        // lParam carries the mouse message that caused the callback; a context menu activation
        // comes as WM_RBUTTONUP.
        if (message == kCallback && lParam == WM_RBUTTONUP) {
            Keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
            menu.GetSubMenu(0)->TrackPopupMenu(0, 0, 0, &owner);
        }
        return 1;
    };
    NOTIFYICONDATA data;
    // Window and uID together identify the icon, so Activate and NIM_DELETE below have to name the
    // same pair.
    data.hWnd = owner.GetSafeHwnd();
    data.uID = 132;
    data.uFlags = NIF_MESSAGE;
    data.uCallbackMessage = kCallback;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    ASSERT_TRUE(tray.host.Activate(owner.GetSafeHwnd(), 132, TrayActivation::ContextMenu));
    QCoreApplication::sendPostedEvents();
    PumpMessages();
    EXPECT_EQ(owner.commands, (std::vector<WPARAM>{kReset}));
    Shell_NotifyIcon(NIM_DELETE, &data);
}

// Adds a window that has a system menu; the inherited `owner` has none and serves as the contrast.
class SystemMenuTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_TRUE(window.CreateTopLevel(WS_POPUP | WS_CAPTION | WS_SYSMENU));
    }
    CCommandTarget window;
};

TEST_F(SystemMenuTest, TopLevelWindowsHaveMoveAndClose) {
    CMenu* system = CMenu::FromHandle(GetSystemMenu(window, FALSE));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetSystemMenu(window, FALSE), system->GetSafeHmenu());  // the same menu each time
    ASSERT_EQ(system->GetMenuItemCount(), 2);
    EXPECT_EQ(system->GetMenuItemID(0), SC_MOVE);
    EXPECT_EQ(system->GetMenuItemID(1), SC_CLOSE);
    EXPECT_EQ(system->GetMenuDefaultItem(FALSE), SC_CLOSE);

    CCommandTarget child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD, CRect(), &window, 5));
    EXPECT_EQ(GetSystemMenu(child, FALSE), nullptr);
    EXPECT_EQ(GetSystemMenu(nullptr, FALSE), nullptr);

    // Saved first, because `system` must not be used once the window has taken its menu along.
    const HMENU handle = system->GetSafeHmenu();
    window.DestroyWindow();
    EXPECT_FALSE(IsMenu(handle));  // owned by the window
}

TEST_F(SystemMenuTest, RelabelledCloseItemSendsScCloseFromAltSpaceAndContextMenu) {
    CMenu* system = CMenu::FromHandle(GetSystemMenu(window, FALSE));
    ASSERT_NE(system, nullptr);
    // Passing the item's own id back keeps SC_CLOSE behind the new label.
    ASSERT_TRUE(system->ModifyMenu(1, MF_BYPOSITION | MF_STRING, system->GetMenuItemID(1),
                                   "Minimize to Tray"));
    std::vector<std::string> shown;
    auto chooseSecond = [&](QMenu* menu) {
        // The lambda runs once per menu, so the list is emptied to hold only the labels of the
        // latest one.
        shown.clear();
        for (QAction* action : menu->actions()) {
            shown.push_back(action->text().toStdString());
        }
        PressKey(menu, Qt::Key_Down);
        PressKey(menu, Qt::Key_Down);
        PressKey(menu, Qt::Key_Return);
    };
    QWidget* widget = window.GetQWidget();

    WhenMenuOpens(chooseSecond);
    // Returns only after the menu has opened and closed again, so `opened` and `shown` can be
    // checked straight away.
    PressKey(widget, Qt::Key_Space, Qt::AltModifier);
    EXPECT_TRUE(opened);
    EXPECT_EQ(shown, (std::vector<std::string>{"&Move", "Minimize to Tray"}));
    PumpMessages();
    EXPECT_EQ(window.sysCommands, (std::vector<WPARAM>{SC_CLOSE}));

    // Reset so that the second check cannot pass on the result of the first menu.
    opened = false;
    WhenMenuOpens(chooseSecond);
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5),
                              widget->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(widget, &request);
    EXPECT_TRUE(opened);
    PumpMessages();
    // The list keeps the first SC_CLOSE and gains one more, so both ways of opening the menu send
    // the same command.
    EXPECT_EQ(window.sysCommands, (std::vector<WPARAM>{SC_CLOSE, SC_CLOSE}));

    // Reverting brings the standard label back.
    EXPECT_EQ(GetSystemMenu(window, TRUE), nullptr);
    // The null result above is the normal answer to a revert, and `system` still refers to the
    // restored menu. The tab sets the shortcut apart from the label.
    EXPECT_EQ(system->GetMenuString(1, MF_BYPOSITION), "&Close\tAlt+F4");
}

TEST_F(SystemMenuTest, NoSystemMenuShownForAWindowWithoutOne) {
    GetSystemMenu(window, FALSE);  // the layer watches for Alt+Space from now on
    Keys({Qt::Key_Escape});
    PressKey(owner.GetQWidget(), Qt::Key_Space, Qt::AltModifier);  // WS_POPUP only
    // Lets the queued timer look for a popup, so that `opened` staying false means something.
    QCoreApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(owner.sysCommands.empty());
}

}  // namespace
