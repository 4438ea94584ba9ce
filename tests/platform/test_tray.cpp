// The notification area: icons added, changed and removed, activations as callback messages.
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

#include "FakeTrayHost.h"
#include "Foreground.h"
#include "GuiFixture.h"
#include "Icon.h"
#include "OpenUrl.h"
#include "Shell.h"
#include "TrayHost.h"

namespace {

// Drives Shell_NotifyIcon against a fake tray host, and the calls that open links and raise
// windows against a recorder and real widgets. A request that passes the layer's checks reaches
// the host, which logs it in `calls`. In the other direction, host.Activate() plays a click, which
// waits as a posted event until RunLoop() delivers it to `target` as a callback message. Icons are
// known by their window and id together, so most tests start by adding one for `target`.
constexpr UINT kCallback = 0x89D1;
constexpr UINT kIconId = 132;

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Compares all three fields, which lets EXPECT_EQ match whole vectors of messages.
    bool operator==(const Received&) const = default;
};

// A hidden window that records the callback messages it gets.
class CTrayTarget : public CWnd {
public:
    BOOL CreateHidden() { return CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0); }
    std::vector<Received> received;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Takes in both kCallback and registered messages, which start at 0xC000. Lower messages
        // go on to CWnd, which needs them for the window's ordinary work.
        if (message >= WM_APP) {
            received.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Lets the loop run until `widget`'s window is the active one, or five seconds have passed.
bool WaitUntilActive(QWidget* widget) {
    // A window becomes active only when the platform reports it through the event loop, so the
    // request alone is not enough. The deadline keeps a platform that never reports it from
    // hanging the test.
    QDeadlineTimer deadline(5000);
    while (QApplication::activeWindow() != widget->window() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return QApplication::activeWindow() == widget->window();
}

class TrayTest : public GuiFixture {
protected:
    void SetUp() override { ASSERT_TRUE(target.CreateHidden()); }
    // The fixture owns `icon`; a test that creates another one destroys it itself.
    void TearDown() override { DestroyIcon(icon); }

    // Fills every field whatever `flags` says, so a field that takes effect without its flag shows
    // up in the checks.
    NOTIFYICONDATA Data(UINT flags, const char* tip = "Tavolix v1.0") {
        NOTIFYICONDATA data;
        data.cbSize = 88;
        data.hWnd = target.GetSafeHwnd();
        data.uID = kIconId;
        data.uFlags = flags;
        data.uCallbackMessage = kCallback;
        data.hIcon = icon;
        std::strncpy(data.szTip, tip, sizeof data.szTip - 1);
        return data;
    }
    // Delivers what has been posted so far and returns without waiting for more.
    static void RunLoop() { QCoreApplication::sendPostedEvents(); }

    CFakeTrayScope tray;
    // Bound to a member of `tray`, so it must be declared after it.
    CFakeTrayHost& host = tray.host;
    CTrayTarget target;
    HICON icon = CreateIconFromQt(QImage(16, 16, QImage::Format_ARGB32));
};

TEST_F(TrayTest, AddModifyDeleteSucceedOnlyForTheRightPairs) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    // Same window, different id: to the tray this is another icon.
    NOTIFYICONDATA other = data;
    other.uID = kIconId + 1;
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));  // the pair is taken
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &other));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &other));  // same window, another id
    EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));  // free again
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, nullptr));
    // 7 is none of the NIM_ messages used here, so even valid data is refused.
    EXPECT_FALSE(Shell_NotifyIcon(7, &data));

    using Op = CFakeTrayHost::Op;
    std::vector<std::pair<Op, UINT>> seen;
    for (const auto& call : host.calls) {
        seen.emplace_back(call.op, call.id);
    }
    // Of the thirteen calls above only the five that succeeded appear: the others were refused
    // before they reached the host.
    EXPECT_EQ(seen, (std::vector<std::pair<Op, UINT>>{{Op::Add, kIconId},
                                                      {Op::Add, kIconId + 1},
                                                      {Op::Modify, kIconId},
                                                      {Op::Remove, kIconId},
                                                      {Op::Add, kIconId}}));
}

TEST_F(TrayTest, WithoutANotificationAreaAddFailsAndNothingIsKept) {
    host.available = false;
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    // Had the failed add left an entry behind, this would find it, and the add further down would
    // be refused as a duplicate.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data));
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
    host.available = true;  // the tray came back: the same add now works
    EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    EXPECT_TRUE(host.IsShown(target.GetSafeHwnd(), kIconId));
}

TEST_F(TrayTest, TheDesktopHostRefusesWhenThereIsNoSystemTray) {
    SetTrayHost(nullptr);  // Qt's tray (the fixture's scope puts the fake back after)
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data));
    // The refused add registered nothing, so there is no icon to delete.
    EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
}

TEST_F(TrayTest, TooltipIsTheBytesOfTheTipUpToItsZero) {
    struct Case {
        std::string tip;
        std::string shown;
    };
    const std::string full(64, 'x');  // fills the buffer, no zero
    // One literal is broken before its last letter because a hex escape takes in every hex digit
    // that follows: \x9F and e would be read as a single number.
    const Case cases[] = {
        {"Tavolix v1.0", "Tavolix v1.0"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},  // UTF-8 passes as it is
        {"", ""},
        {full, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        NOTIFYICONDATA data = Data(NIF_TIP);
        // Replaces the tip Data() copied, since that copy stops one byte short of the buffer and
        // could not produce the full case.
        std::memcpy(data.szTip, c.tip.data(), c.tip.size());
        // The zero is written only where there is room: at index 12 for "Tavolix v1.0", and not at
        // all for the tip of 64 bytes.
        if (c.tip.size() < sizeof data.szTip) {
            data.szTip[c.tip.size()] = '\0';
        }
        ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
        EXPECT_EQ(host.calls.back().tooltip, c.shown);
        // Each case uses the same window and id, so the next add would fail if this icon stayed.
        ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
    }
}

TEST_F(TrayTest, ModifyChangesOnlyWhatItsFlagsName) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP, "first");
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    HICON second = CreateIconFromQt(QImage(16, 16, QImage::Format_ARGB32));
    NOTIFYICONDATA tipOnly = Data(NIF_TIP, "second");
    tipOnly.hIcon = second;  // not flagged: ignored
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &tipOnly));
    // The host receives the icon's complete current state, with the flags naming what changed.
    // That is why the unflagged icon can be checked here as well.
    EXPECT_EQ(host.calls.back().flags, NIF_TIP);
    EXPECT_EQ(host.calls.back().tooltip, "second");
    EXPECT_EQ(host.calls.back().icon, icon);

    NOTIFYICONDATA iconOnly = Data(NIF_ICON, "third");
    iconOnly.hIcon = second;
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &iconOnly));
    EXPECT_EQ(host.calls.back().flags, NIF_ICON);
    // The text "third" came without NIF_TIP, so the tip from the modify before stands.
    EXPECT_EQ(host.calls.back().tooltip, "second");
    EXPECT_EQ(host.calls.back().icon, second);
    DestroyIcon(second);
}

TEST_F(TrayTest, ActivationsArriveAsTheCallbackMessageFromTheLoop) {
    NOTIFYICONDATA data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
    const HWND hwnd = target.GetSafeHwnd();
    const struct {
        TrayActivation activation;
        UINT mouse;
    } cases[] = {
        {TrayActivation::DoubleClick, WM_LBUTTONDBLCLK},
        {TrayActivation::ContextMenu, WM_RBUTTONUP},
        {TrayActivation::Click, WM_LBUTTONUP},
        {TrayActivation::MiddleClick, WM_MBUTTONUP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mouse);
        target.received.clear();
        // A true result says the icon is there to be clicked; the message itself is only posted.
        ASSERT_TRUE(host.Activate(hwnd, kIconId, c.activation));
        EXPECT_TRUE(target.received.empty());  // not from inside the desktop's signal
        RunLoop();
        // The id travels in wParam and the mouse message in lParam. Each activation gives exactly
        // one message, so a double click comes without the separate clicks before it.
        EXPECT_EQ(target.received,
                  (std::vector<Received>{{kCallback, kIconId, static_cast<LPARAM>(c.mouse)}}));
    }
}

TEST_F(TrayTest, NoCallbackWithoutTheMessageFlagOrOnceTheIconIsGone) {
    NOTIFYICONDATA silent = Data(NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_ADD, &silent));
    const HWND hwnd = target.GetSafeHwnd();
    // Succeeds because the icon is shown. Data() filled in the callback number too, but without
    // NIF_MESSAGE it does not count.
    ASSERT_TRUE(host.Activate(hwnd, kIconId, TrayActivation::DoubleClick));
    RunLoop();
    EXPECT_TRUE(target.received.empty());

    // A modify that adds the flag turns the callback on.
    NOTIFYICONDATA message = Data(NIF_MESSAGE);
    ASSERT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &message));
    ASSERT_TRUE(host.Activate(hwnd, kIconId, TrayActivation::DoubleClick));
    RunLoop();
    EXPECT_EQ(target.received.size(), 1U);

    // Deleted between the click and the loop's turn: the click is dropped.
    target.received.clear();
    ASSERT_TRUE(host.Activate(hwnd, kIconId, TrayActivation::ContextMenu));
    // The icon is looked up again at delivery, not just at the click, so a program that has
    // removed its icon gets no late message. Window and id are enough to delete it, whatever the
    // flags.
    ASSERT_TRUE(Shell_NotifyIcon(NIM_DELETE, &message));
    RunLoop();
    EXPECT_TRUE(target.received.empty());
}

TEST_F(TrayTest, TaskbarCreatedReachesTopLevelWindowsOnly) {
    const UINT taskbarCreated = RegisterWindowMessage("TaskbarCreated");
    // Registered messages lie from 0xC000 up, clear of WM_APP and the callback number. The same
    // name gives the same number each time.
    EXPECT_GE(taskbarCreated, 0xC000U);
    EXPECT_EQ(RegisterWindowMessage("TaskbarCreated"), taskbarCreated);
    CTrayTarget child;
    // The child records messages just as `target` does, so its empty list means the broadcast
    // passed it by.
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD, CRect(), &target, 1));
    AfxBroadcastTaskbarCreated();
    // Checked without RunLoop(): the broadcast has reached the window by the time it returns.
    EXPECT_EQ(target.received, (std::vector<Received>{{taskbarCreated, 0, 0}}));
    EXPECT_TRUE(child.received.empty());
}

// Links come from outside input: only web and mail addresses may start the desktop's handler.
TEST(OpenUrlTest, OnlyWebAndMailAddressesAreOpened) {
    struct CRecorder : IUrlOpener {
        bool Open(const std::string& target) override {
            opened.push_back(target);
            // The recorder accepts whatever it is given, so a FALSE below comes from OpenUrl's own
            // check.
            return true;
        }
        std::vector<std::string> opened;
    } recorder;
    CUrlOpenerScope scope(recorder);
    const struct {
        const char* url;
        BOOL opens;
    } cases[] = {
        {"https://example.org/tavolix", TRUE},
        {"http://example.org", TRUE},
        {"HTTPS://EXAMPLE.ORG/", TRUE},
        {"mailto:someone@example.org?subject=Tavolix", TRUE},
        {"file:///etc/passwd", FALSE},
        {"/usr/bin/xterm", FALSE},
        {"example.org", FALSE},
        {"javascript:alert(1)", FALSE},
        {"ftp://example.org/", FALSE},
        {"http:///nohost", FALSE},
        {"mailto:", FALSE},
        {"https://exa mple.org/", FALSE},
        {"", FALSE},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OpenUrl(c.url), c.opens);
        if (c.opens) {
            // The address must arrive as it was written: the one in capitals is expected in
            // capitals, not normalised.
            expected.push_back(c.url);
        }
    }
    EXPECT_FALSE(OpenUrl(nullptr));
    EXPECT_EQ(recorder.opened, expected);
}

TEST_F(TrayTest, ForegroundByHandleRaisesShownWindowsOnly) {
    EXPECT_FALSE(SetForegroundWindow(nullptr));
    EXPECT_EQ(SetActiveWindow(nullptr), nullptr);
    CTrayTarget shown;
    ASSERT_TRUE(shown.CreateEx(0, nullptr, "shown", WS_POPUP | WS_VISIBLE, CRect(0, 0, 80, 60),
                               nullptr, 0));
    CTrayTarget other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, CRect(90, 0, 170, 60),
                               nullptr, 0));
    EXPECT_TRUE(SetForegroundWindow(other.GetSafeHwnd()));
    // SetActiveWindow returns the window that was active before, so `other` must really be active
    // before the next call is compared with it.
    ASSERT_TRUE(WaitUntilActive(other.GetQWidget()));
    EXPECT_EQ(SetActiveWindow(shown.GetSafeHwnd()), other.GetSafeHwnd());
    EXPECT_TRUE(WaitUntilActive(shown.GetQWidget()));
    SetActiveWindow(target.GetSafeHwnd());  // hidden: stays hidden
    EXPECT_FALSE(target.IsWindowVisible());
}

}  // namespace
