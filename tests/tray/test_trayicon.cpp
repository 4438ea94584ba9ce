// The tray icon: what it shows, its clicks and menu, tray restarts, hiding a window to the tray.
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeTrayHost.h"
#include "GuiFixture.h"
#include "Icon.h"
#include "Resource.h"
#include "Templates.h"
#include "TrayIcon.h"

namespace {

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool operator==(const Received&) const = default;
};

// The notification window: records the forwarded callback, commands and WM_NULL in order.
class CNotifyTarget : public CWnd {
public:
    BOOL CreateTopLevel(DWORD visible = 0) {
        return CreateEx(0, nullptr, "target", WS_POPUP | WS_CAPTION | visible,
                        CRect(40, 40, 240, 160), nullptr, 0);
    }
    std::vector<Received> received;
    LRESULT forwardResult = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TRAYNOTIFY || message == WM_COMMAND || message == WM_NULL) {
            received.push_back({message, wParam, lParam});
            return message == WM_TRAYNOTIFY ? forwardResult : 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

bool WaitUntilActive(CWnd& wnd) {
    QWidget* window = wnd.GetQWidget()->window();
    QDeadlineTimer deadline(5000);
    while (QApplication::activeWindow() != window && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return QApplication::activeWindow() == window;
}

// Another shown window takes the focus, so a test sees the target become active.
class CBystander : public CWnd {
public:
    CBystander() {
        CreateEx(0, nullptr, "bystander", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                 CRect(300, 40, 400, 120), nullptr, 0);
        EXPECT_TRUE(WaitUntilActive(*this));
    }
};

Received Notify(UINT mouse, WPARAM id = IDR_TRAY_MENU) {
    return {WM_TRAYNOTIFY, id, static_cast<LPARAM>(mouse)};
}
Received Command(UINT id) {
    return {WM_COMMAND, id, 0};
}
const Received kNull{WM_NULL, 0, 0};

class TrayIconTest : public GuiFixture {
protected:
    void SetUp() override {
        RegisterTavolixTemplates();
        ASSERT_TRUE(target.CreateTopLevel());
    }

    bool CreateIcon(CTrayIcon& icon, UINT menuDefault = ID_HIDE_SHOW, bool byPos = false) {
        return icon.Create("Tavolix v1.0", &target, IDI_MAIN, IDR_TRAY_MENU, menuDefault, byPos);
    }
    LRESULT Send(UINT mouse, WPARAM id = IDR_TRAY_MENU) {
        return ::SendMessage(trayIcon.GetSafeHwnd(), WM_TRAYNOTIFY, id, static_cast<LPARAM>(mouse));
    }
    std::size_t Count(CFakeTrayHost::Op op) const {
        std::size_t n = 0;
        for (const auto& call : host.calls) {
            n += call.op == op ? 1 : 0;
        }
        return n;
    }

    CFakeTrayScope tray;
    CFakeTrayHost& host = tray.host;
    CNotifyTarget target;
    CTrayIcon trayIcon;  // after the fake tray, so it is removed while that is still in use
};

TEST_F(TrayIconTest, BeforeCreateIconAndTooltipAreOnlyStoredThenCreateAddsThem) {
    EXPECT_EQ(trayIcon.m_iconData.cbSize, 88U);
    EXPECT_EQ(trayIcon.m_iconData.uFlags, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_EQ(trayIcon.m_iconData.uCallbackMessage, 35281U);

    metrics.Values().smallIconSize = SIZE{24, 24};
    EXPECT_TRUE(trayIcon.SetTooltip("early"));
    EXPECT_TRUE(trayIcon.SetIconResource(IDI_MAIN, 0));
    EXPECT_TRUE(host.calls.empty());
    EXPECT_STREQ(trayIcon.m_iconData.szTip, "early");
    EXPECT_EQ(trayIcon.m_iconData.hIcon, trayIcon.m_iconHolder.GetIcon());
    EXPECT_EQ(GetIconSize(trayIcon.m_iconData.hIcon).cx, 24);

    ASSERT_TRUE(CreateIcon(trayIcon));
    EXPECT_TRUE(trayIcon.m_bInTray);
    ASSERT_EQ(host.calls.size(), 1U);
    EXPECT_EQ(host.calls[0].op, CFakeTrayHost::Op::Add);
    EXPECT_EQ(host.calls[0].hwnd, trayIcon.GetSafeHwnd());
    EXPECT_EQ(host.calls[0].id, IDR_TRAY_MENU);
    EXPECT_EQ(host.calls[0].tooltip, "Tavolix v1.0");
    EXPECT_EQ(GetIconSize(host.calls[0].icon).cx, 24);
    EXPECT_FALSE(trayIcon.IsWindowVisible());

    // In the tray, a change goes out at once; a missing resource keeps the icon shown.
    const HICON shown = trayIcon.m_iconData.hIcon;
    EXPECT_TRUE(trayIcon.SetTooltip("later"));
    EXPECT_EQ(host.calls.back().flags, NIF_TIP);
    EXPECT_EQ(host.calls.back().tooltip, "later");
    EXPECT_FALSE(trayIcon.SetIconResource(9999, 0));
    EXPECT_EQ(trayIcon.m_iconData.hIcon, shown);
    EXPECT_NE(GetIconSize(shown).cx, 0);
}

TEST_F(TrayIconTest, TooltipIsCutTo63BytesAndNeverInsideACharacter) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {std::string(63, 'a'), std::string(63, 'a')},
        {std::string(64, 'b'), std::string(63, 'b')},
        {std::string(200, 'c'), std::string(63, 'c')},
        {std::string(60, 'd') + euro, std::string(60, 'd') + euro},  // exactly 63
        {std::string(61, 'e') + euro, std::string(61, 'e')},
        {std::string(62, 'f') + "\xC3\xA9", std::string(62, 'f')},
        {std::string(62, 'g') + "\x80\x80\x80\x80", std::string(62, 'g') + "\x80"},  // not UTF-8
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_TRUE(trayIcon.SetTooltip(c.text));
        EXPECT_EQ(std::string(trayIcon.m_iconData.szTip), c.shown);
        EXPECT_EQ(host.calls.back().tooltip, c.shown);
    }
}

TEST_F(TrayIconTest, OnlyItsOwnIconWithATargetThatDoesNotHandleItGetsTheDefaultHandling) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    const struct {
        const char* what;
        WPARAM id;
        UINT mouse;
        LRESULT forwardResult;
        LRESULT result;
        std::vector<Received> received;
    } cases[] = {
        {"another icon", IDR_TRAY_MENU + 1, WM_LBUTTONDBLCLK, 0, 0, {}},
        {"handled by the target",
         IDR_TRAY_MENU,
         WM_LBUTTONDBLCLK,
         7,
         1,
         {Notify(WM_LBUTTONDBLCLK)}},
        {"a plain click", IDR_TRAY_MENU, WM_LBUTTONUP, 0, 1, {Notify(WM_LBUTTONUP)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.received.clear();
        target.forwardResult = c.forwardResult;
        EXPECT_EQ(Send(c.mouse, c.id), c.result);
        PumpMessages();
        EXPECT_EQ(target.received, c.received);
    }

    CTrayIcon orphan;
    ASSERT_TRUE(orphan.Create("orphan", nullptr, IDI_MAIN, 7, ID_HIDE_SHOW, false));
    EXPECT_EQ(::SendMessage(orphan.GetSafeHwnd(), WM_TRAYNOTIFY, 7, WM_LBUTTONDBLCLK), 0);
}

TEST_F(TrayIconTest, DoubleClickMakesTheTargetForegroundAndSendsTheDefaultCommand) {
    const struct {
        UINT menuDefault;
        bool byPos;
        UINT command;
    } cases[] = {
        {ID_HIDE_SHOW, false, ID_HIDE_SHOW},
        {1, true, ID_RESET},
        {3, true, ID_APP_EXIT},
    };
    target.ShowWindow(SW_SHOW);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CBystander bystander;
        target.received.clear();
        CTrayIcon icon;
        ASSERT_TRUE(CreateIcon(icon, c.menuDefault, c.byPos));
        // Through the notification area, as the desktop reports it.
        ASSERT_TRUE(host.Activate(icon.GetSafeHwnd(), IDR_TRAY_MENU, TrayActivation::DoubleClick));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(target.received,
                  (std::vector<Received>{Notify(WM_LBUTTONDBLCLK), Command(c.command)}));
        EXPECT_TRUE(WaitUntilActive(target));
    }
}

class TrayMenuTest : public TrayIconTest {
protected:
    struct Seen {
        std::vector<std::string> texts;  // "-" for a separator
        std::string bold;
        QPoint at;
    };

    // Runs the right-click with `keys` pressed in the menu once it is open; a menu still open
    // much later is closed, so a broken test fails instead of hanging.
    LRESULT RightClickWith(const std::vector<int>& keys, Seen& seen) {
        QObject timers;
        QTimer::singleShot(0, &timers, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            for (QAction* action : menu->actions()) {
                seen.texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
                if (action == menu->defaultAction() && action->font().bold()) {
                    seen.bold = action->text().toStdString();
                }
            }
            seen.at = menu->geometry().topLeft();
            for (int key : keys) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QCoreApplication::sendEvent(menu, &release);
            }
        });
        QTimer::singleShot(10000, &timers, [] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
            }
        });
        return Send(WM_RBUTTONUP);
    }
};

TEST_F(TrayMenuTest, RightClickShowsTheMenuAtThePointerAndDeliversTheChosenCommand) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    metrics.Values().cursorPos = POINT{120, 90};
    const struct {
        const char* what;
        std::vector<int> keys;
        std::vector<Received> received;
    } cases[] = {
        {"Reset", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}, {Command(ID_RESET), kNull}},
        {"Quit, over the separator",
         {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return},
         {Command(ID_APP_EXIT), kNull}},
        {"dismissed", {Qt::Key_Escape}, {kNull}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        target.received.clear();
        Seen seen;
        EXPECT_EQ(RightClickWith(c.keys, seen), 1);
        EXPECT_EQ(seen.texts, (std::vector<std::string>{"Hide/Show", "Reset", "-", "Quit"}));
        EXPECT_EQ(seen.bold, "Hide/Show");
        EXPECT_EQ(seen.at, QPoint(120, 90));
        // The command and WM_NULL are posted, in that order.
        EXPECT_EQ(target.received, (std::vector<Received>{Notify(WM_RBUTTONUP)}));
        PumpMessages();
        std::vector<Received> expected{Notify(WM_RBUTTONUP)};
        expected.insert(expected.end(), c.received.begin(), c.received.end());
        EXPECT_EQ(target.received, expected);
    }
}

TEST_F(TrayMenuTest, WithoutItsMenuResourceClicksDoNothingFurther) {
    CTrayIcon icon;
    ASSERT_TRUE(icon.Create("no menu", &target, IDI_MAIN, 977, 0, true));
    for (UINT mouse : {WM_RBUTTONUP, WM_LBUTTONDBLCLK}) {
        SCOPED_TRACE(mouse);
        target.received.clear();
        EXPECT_EQ(::SendMessage(icon.GetSafeHwnd(), WM_TRAYNOTIFY, 977, mouse), 0);
        PumpMessages();
        EXPECT_EQ(target.received, (std::vector<Received>{Notify(mouse, 977)}));
    }
}

TEST_F(TrayIconTest, AFailedAddIsMadeOnceATrayAppears) {
    host.available = false;
    EXPECT_FALSE(CreateIcon(trayIcon));
    EXPECT_FALSE(trayIcon.m_bInTray);
    EXPECT_TRUE(IsWindow(trayIcon.GetSafeHwnd()));

    AfxBroadcastTaskbarCreated();  // still no tray
    EXPECT_FALSE(host.IsShown(trayIcon.GetSafeHwnd(), IDR_TRAY_MENU));
    host.available = true;
    trayIcon.SetTooltip("while away");
    AfxBroadcastTaskbarCreated();
    EXPECT_TRUE(trayIcon.m_bInTray);
    EXPECT_TRUE(host.IsShown(trayIcon.GetSafeHwnd(), IDR_TRAY_MENU));
    EXPECT_EQ(host.calls.back().tooltip, "while away");

    // Known to the tray: further broadcasts and work-area changes add nothing.
    AfxBroadcastTaskbarCreated();
    ::SendMessage(trayIcon.GetSafeHwnd(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
    EXPECT_EQ(Count(CFakeTrayHost::Op::Add), 1U);
}

TEST_F(TrayIconTest, AnIconTheTrayLostComesBackButOneRemovedOnPurposeDoesNot) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    {
        // A new notification area that knows none of the old icons.
        CFakeTrayHost restarted;
        CTrayHostScope scope(restarted);
        ::SendMessage(trayIcon.GetSafeHwnd(), WM_SETTINGCHANGE, SPI_GETWORKAREA, 0);
        EXPECT_FALSE(restarted.IsShown(trayIcon.GetSafeHwnd(), IDR_TRAY_MENU));
        ::SendMessage(trayIcon.GetSafeHwnd(), WM_SETTINGCHANGE, SPI_SETWORKAREA, 0);
        EXPECT_TRUE(restarted.IsShown(trayIcon.GetSafeHwnd(), IDR_TRAY_MENU));
        EXPECT_EQ(restarted.calls.back().tooltip, "Tavolix v1.0");
        ASSERT_TRUE(trayIcon.RemoveFromTray());
        AfxBroadcastTaskbarCreated();
        EXPECT_FALSE(restarted.IsShown(trayIcon.GetSafeHwnd(), IDR_TRAY_MENU));
    }
    // A failed add that the owner then removes is not retried either.
    CTrayIcon gone;
    host.available = false;
    EXPECT_FALSE(gone.Create("gone", &target, IDI_MAIN, 5, 0, false));
    gone.RemoveFromTray();
    host.available = true;
    AfxBroadcastTaskbarCreated();
    EXPECT_FALSE(host.IsShown(gone.GetSafeHwnd(), 5));
}

TEST_F(TrayIconTest, HideToTrayTakesTheWindowOffScreenAndShowFromTrayBringsItBackActive) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    CNotifyTarget window;
    ASSERT_TRUE(window.CreateTopLevel(WS_VISIBLE));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        trayIcon.HideToTray(&window);
        EXPECT_FALSE(window.IsWindowVisible());
        ASSERT_NE(window.GetParent(), nullptr);
        EXPECT_EQ(window.GetParent()->GetSafeHwnd(), trayIcon.m_wndHost.GetSafeHwnd());
        EXPECT_FALSE(trayIcon.m_wndHost.IsWindowVisible());

        CBystander bystander;
        trayIcon.ShowFromTray(&window);
        EXPECT_TRUE(window.IsWindowVisible());
        EXPECT_EQ(window.GetParent(), nullptr);
        EXPECT_TRUE(WaitUntilActive(window));
    }
    EXPECT_TRUE(host.IsShown(trayIcon.GetSafeHwnd(), IDR_TRAY_MENU));  // the icon stays

    // A window that was never hidden, only minimised, is restored and activated too.
    CNotifyTarget minimised;
    ASSERT_TRUE(minimised.CreateTopLevel(WS_VISIBLE));
    minimised.ShowWindow(SW_MINIMIZE);
    CBystander bystander;
    trayIcon.ShowFromTray(&minimised);
    EXPECT_FALSE(minimised.IsIconic());
    EXPECT_TRUE(minimised.IsWindowVisible());
    EXPECT_TRUE(WaitUntilActive(minimised));
}

TEST_F(TrayIconTest, DestructionRemovesTheIconAndItsWindowsAndIcons) {
    auto icon = std::make_unique<CTrayIcon>();
    ASSERT_TRUE(CreateIcon(*icon));
    CNotifyTarget window;
    ASSERT_TRUE(window.CreateTopLevel(WS_VISIBLE));
    icon->HideToTray(&window);
    icon->ShowFromTray(&window);
    const UINT frames[] = {IDI_MAIN};
    ASSERT_TRUE(icon->SetIconFrames(frames, 1, nullptr));
    const HWND own = icon->GetSafeHwnd();
    const HWND hostWindow = icon->m_wndHost.GetSafeHwnd();
    const HICON loaded = icon->m_iconHolder.GetIcon();
    const HICON frame = icon->m_cycleFrames[0].hIcon;
    ASSERT_TRUE(IsWindow(hostWindow));

    icon.reset();
    EXPECT_EQ(host.calls.back().op, CFakeTrayHost::Op::Remove);
    EXPECT_FALSE(host.IsShown(own, IDR_TRAY_MENU));
    EXPECT_FALSE(IsWindow(own));
    EXPECT_FALSE(IsWindow(hostWindow));
    EXPECT_EQ(GetIconSize(loaded).cx, 0);
    EXPECT_EQ(GetIconSize(frame).cx, 0);
    EXPECT_TRUE(window.IsWindowVisible());  // shown again before: not the host's any more
}

TEST_F(TrayIconTest, IconCycleShowsEachFrameInTurnAndStopsOnTheOwnIcon) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    const UINT ids[] = {IDI_MAIN, IDI_RESCAN, 9999};
    const std::string tips[] = {"one", "", "three"};
    EXPECT_FALSE(trayIcon.SetIconFrames(ids, tips, 3));  // 9999 is missing
    ASSERT_EQ(trayIcon.m_cycleFrames.size(), 2U);

    trayIcon.StartIconCycle(500);
    const auto shown = [&] { return std::string(trayIcon.m_iconData.szTip); };
    clock.Advance(500);
    EXPECT_EQ(shown(), "one");
    EXPECT_EQ(trayIcon.m_iconData.hIcon, trayIcon.m_cycleFrames[0].hIcon);
    EXPECT_EQ(host.calls.back().icon, trayIcon.m_cycleFrames[0].hIcon);
    clock.Advance(500);
    EXPECT_EQ(shown(), "one");  // an empty frame tooltip keeps the one shown
    EXPECT_EQ(host.calls.back().icon, trayIcon.m_cycleFrames[1].hIcon);
    clock.Advance(500);
    EXPECT_EQ(trayIcon.m_iconData.hIcon, trayIcon.m_cycleFrames[0].hIcon);

    // Replacing the frames never leaves the tray on a destroyed frame icon.
    EXPECT_TRUE(trayIcon.SetIconFrames(ids, nullptr, 1));
    EXPECT_EQ(host.calls.back().icon, trayIcon.m_iconHolder.GetIcon());
    clock.Advance(1000);                 // the index was past the one frame left: it wraps first
    EXPECT_EQ(shown(), "Tavolix v1.0");  // frames without tooltips take Create's
    EXPECT_EQ(trayIcon.m_iconData.hIcon, trayIcon.m_cycleFrames[0].hIcon);

    trayIcon.EndIconCycle();
    EXPECT_FALSE(clock.IsArmed(trayIcon.GetSafeHwnd(), IDT_ICON_CYCLE));
    EXPECT_EQ(trayIcon.m_iconData.hIcon, trayIcon.m_iconHolder.GetIcon());
    EXPECT_EQ(host.calls.back().icon, trayIcon.m_iconHolder.GetIcon());
    EXPECT_EQ(shown(), "Tavolix v1.0");
}

TEST_F(TrayIconTest, TheTrayGetsAPictureDrawnForEveryScale) {
    ASSERT_TRUE(CreateIcon(trayIcon));
    const QIcon shown = IconToQIcon(host.calls[0].icon);
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const int px = 16 * scale;
        QImage drawn = shown.pixmap(QSize(16, 16), scale).toImage();
        drawn.setDevicePixelRatio(1);
        const QImage exact(QStringLiteral(":/tavolix/icon/129-%1.png").arg(px));
        ASSERT_EQ(drawn.size(), QSize(px, px));
        // Premultiplied on both sides: the icon keeps its pixels that way.
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  exact.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

}  // namespace
