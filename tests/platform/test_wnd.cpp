// Windows and messages: life cycle, send and post, notifications, subclassing, capture, geometry.
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

#include "Font.h"
#include "GuiFixture.h"
#include "PaintDC.h"

namespace {

// A window that logs the messages reaching its WindowProc as "name:message".
class CLogWnd : public CWnd {
public:
    // Keeps a reference to the caller's vector, not a copy, so several windows can write to one
    // log. The vector has to outlive each window, because OnDestroy still appends to it.
    CLogWnd(std::vector<std::string>& log, std::string name)
        : m_log(log), m_name(std::move(name)) {}

    // The parent decides the style: with one the window is a WS_CHILD, without one a top-level
    // WS_POPUP. WS_VISIBLE is left out in both cases, so tests using this helper start with a
    // hidden 50 by 40 window.
    BOOL CreateHidden(CWnd* parent = nullptr, UINT id = 0) {
        const DWORD style = parent != nullptr ? WS_CHILD : WS_POPUP;
        return CreateEx(0, nullptr, m_name.c_str(), style, CRect(0, 0, 50, 40), parent, id);
    }

    // Runs between the log entry and CWnd::OnDestroy, so a test can look at the window from inside
    // its own WM_DESTROY.
    std::function<void(CLogWnd&)> onDestroy;
    // Not owned, and null turns the recording off. It is filled before the WM_USER shortcut in
    // WindowProc, so it also holds messages that CWnd does not get to see.
    std::vector<UINT>* watch = nullptr;  // every message number, in order

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (watch != nullptr) {
            watch->push_back(message);
        }
        // Private messages from WM_USER up to, but not including, WM_APP are answered here and do
        // not reach CWnd. They are logged as an offset, so WM_USER + 3 to window "a" becomes
        // "a:3". The result is twice wParam, which lets a sender prove that the return value came
        // back: 21 gives 42.
        if (message >= WM_USER && message < WM_APP) {
            m_log.push_back(m_name + ":" + std::to_string(message - WM_USER));
            return static_cast<LRESULT>(wParam) * 2;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnDestroy() override {
        m_log.push_back(m_name + ":destroy");
        if (onDestroy) {
            onDestroy(*this);
        }
        CWnd::OnDestroy();
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Builds an event that can be sent straight to a widget. The local point also serves as the scene
// position, and the global one is derived from the widget, so it is right wherever the widget
// stands.
QMouseEvent MouseEvent(QEvent::Type type, QWidget* widget, QPoint local,
                       Qt::MouseButton button = Qt::NoButton) {
    // Qt reports the buttons still held after the event, so a release carries none although it
    // names the button that went up.
    Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    return QMouseEvent(type, QPointF(local), QPointF(local), QPointF(widget->mapToGlobal(local)),
                       button, buttons, Qt::NoModifier);
}

class WndTest : public GuiFixture {
protected:
    // Shared by the windows of one test, so the order between different windows shows up in a
    // single list. As a fixture member it outlives the windows declared inside the test body.
    std::vector<std::string> log;
};

TEST_F(WndTest, ObjectOutlivesItsWindowAndDestroySendsWmDestroyFirst) {
    CLogWnd wnd(log, "w");
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(wnd.GetQWidget(), nullptr);
    ASSERT_TRUE(wnd.CreateHidden());
    // The raw handle is kept aside because GetSafeHwnd returns null after the destroy, while the
    // checks below need the stale value.
    const HWND hwnd = wnd.GetSafeHwnd();
    // A QPointer turns null when its widget is deleted, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> widget = wnd.GetQWidget();
    ASSERT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandle(hwnd), &wnd);

    bool windowAliveInOnDestroy = false;
    wnd.onDestroy = [&](CLogWnd& w) {
        windowAliveInOnDestroy =
            IsWindow(w.GetSafeHwnd()) && widget != nullptr && w.GetQWidget() == widget.data();
    };
    EXPECT_TRUE(wnd.DestroyWindow());
    EXPECT_TRUE(windowAliveInOnDestroy);
    // Exactly one entry: WM_DESTROY arrived once.
    EXPECT_EQ(log, (std::vector<std::string>{"w:destroy"}));
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(widget, nullptr);
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(hwnd), nullptr);
    // A live CLogWnd would answer 2 here, twice the wParam of 1. The 0 shows that a dead handle
    // reaches no WindowProc.
    EXPECT_EQ(::SendMessage(hwnd, WM_USER, 1, 0), 0);
    // Destroying twice is harmless to the caller: the second call reports FALSE, and the object
    // can still create a new window afterwards.
    EXPECT_FALSE(wnd.DestroyWindow());

    // A new window never gets the old handle, so the stale one stays dead.
    ASSERT_TRUE(wnd.CreateHidden());
    EXPECT_NE(wnd.GetSafeHwnd(), hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST_F(WndTest, ParentGetsWmDestroyBeforeItsChildren) {
    CLogWnd parent(log, "parent");
    CLogWnd child(log, "child");
    CLogWnd grandchild(log, "grandchild");
    ASSERT_TRUE(parent.CreateHidden());
    ASSERT_TRUE(child.CreateHidden(&parent, 10));
    ASSERT_TRUE(grandchild.CreateHidden(&child, 11));
    // The state has to be captured inside the handler, since after DestroyWindow returns the child
    // is gone as well. A parent's WM_DESTROY handler may therefore still use its child windows.
    bool childAliveInParentsDestroy = false;
    parent.onDestroy = [&](CLogWnd&) { childAliveInParentsDestroy = IsWindow(child); };
    parent.DestroyWindow();
    EXPECT_EQ(log,
              (std::vector<std::string>{"parent:destroy", "child:destroy", "grandchild:destroy"}));
    EXPECT_TRUE(childAliveInParentsDestroy);
    // Destroying the parent also detaches the C++ objects further down. They stay valid objects,
    // but with a null handle.
    EXPECT_EQ(child.GetSafeHwnd(), nullptr);
    EXPECT_EQ(grandchild.GetSafeHwnd(), nullptr);
}

TEST_F(WndTest, DestructorDestroysALiveWindow) {
    HWND hwnd = nullptr;
    QPointer<QWidget> widget;
    {
        // The inner block ends the object's life while the handle and the QPointer live on to be
        // checked. The log is not compared here: CLogWnd has no destructor of its own, so the
        // window goes in a base destructor, where virtual calls no longer reach
        // CLogWnd::OnDestroy.
        CLogWnd wnd(log, "w");
        ASSERT_TRUE(wnd.CreateHidden());
        hwnd = wnd.GetSafeHwnd();
        widget = wnd.GetQWidget();
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(widget, nullptr);
}

TEST_F(WndTest, DestroyInsideOwnHandlerKeepsTheWidgetUntilTheEventIsDone) {
    struct CSelfDestroying : CWnd {
        // The window goes away while Qt is still delivering the press to its widget. Deleting the
        // widget on the spot would leave Qt's event code working on a dead object, so the handle
        // dies at once and the widget later.
        void OnLButtonDown(UINT, CPoint) override { DestroyWindow(); }
    } wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 20, 20), nullptr, 0));
    QPointer<QWidget> widget = wnd.GetQWidget();
    SendMouse(wnd, QEvent::MouseButtonPress, CPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    // Deferred deletes are flushed by name, because ordinary event processing does not run them in
    // every situation. After this the widget has to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(widget, nullptr);
}

TEST_F(WndTest, CreateFailsWhenWmCreateSaysSo) {
    struct CRefusing : CWnd {
        // Returning -1 from the WM_CREATE handler vetoes the window: CreateEx reports FALSE and
        // the object ends up without a handle.
        int OnCreate(LPCREATESTRUCT) override { return -1; }
    } wnd;
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    EXPECT_EQ(wnd.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(wnd.CreateEx(0, "NoSuchClass", "", WS_POPUP, CRect(), nullptr, 0));
}

TEST_F(WndTest, PreCreateWindowSetsStylesAndPreSubclassWindowComesBeforeWmCreate) {
    struct CPopup : CWnd {
        std::vector<std::string> order;
        // The structure is passed by reference, so changes made here replace what the caller of
        // CreateEx asked for. Assigning style drops the caller's WS_VISIBLE, while the extended
        // style is only added to.
        BOOL PreCreateWindow(CREATESTRUCT& cs) override {
            order.push_back("precreate");
            cs.style = WS_POPUP | WS_BORDER;
            cs.dwExStyle |= WS_EX_TOOLWINDOW;
            return TRUE;
        }
        void PreSubclassWindow() override { order.push_back("presubclass"); }
        int OnCreate(LPCREATESTRUCT cs) override {
            order.push_back("create");
            // WM_CREATE already sees the style as rewritten by PreCreateWindow, not the one passed
            // to CreateEx.
            EXPECT_EQ(cs->style, WS_POPUP | WS_BORDER);
            return CWnd::OnCreate(cs);
        }
    } popup;
    ASSERT_TRUE(popup.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_VISIBLE,
                               CRect(0, 0, 0, 0), nullptr, 0));
    // PreSubclassWindow also runs for a window created by CreateEx, not just for a subclassed one,
    // and it does so before WM_CREATE. Set-up code placed there must not count on OnCreate having
    // run.
    EXPECT_EQ(popup.order, (std::vector<std::string>{"precreate", "presubclass", "create"}));
    EXPECT_EQ(popup.GetStyle(), WS_POPUP | WS_BORDER);
    EXPECT_EQ(popup.GetExStyle(), WS_EX_TOOLWINDOW);
    EXPECT_FALSE(popup.IsWindowVisible());  // WS_VISIBLE was taken away
}

TEST_F(WndTest, SendIsSynchronousAndPostKeepsOrder) {
    CLogWnd a(log, "a");
    CLogWnd b(log, "b");
    ASSERT_TRUE(a.CreateHidden());
    ASSERT_TRUE(b.CreateHidden());
    // Two messages are queued for different windows before the send, so the order can show both
    // that a send overtakes the queue and that the queue is shared between windows.
    EXPECT_TRUE(a.PostMessage(WM_USER + 1));
    EXPECT_TRUE(::PostMessage(b, WM_USER + 2, 0, 0));
    EXPECT_EQ(a.SendMessage(WM_USER + 3, 21), 42);
    EXPECT_TRUE(a.PostMessage(WM_USER + 4));
    // Only the sent message has run so far. The three posted ones wait until the queue is pumped.
    EXPECT_EQ(log, (std::vector<std::string>{"a:3"}));
    PumpMessages();
    // Posted messages arrive in the order of posting across both windows, 1, 2, 4, and not grouped
    // by window.
    EXPECT_EQ(log, (std::vector<std::string>{"a:3", "a:1", "b:2", "a:4"}));
}

TEST_F(WndTest, PostedMessageToAWindowGoneByThenIsDropped) {
    CLogWnd a(log, "a");
    ASSERT_TRUE(a.CreateHidden());
    const HWND hwnd = a.GetSafeHwnd();
    EXPECT_TRUE(a.PostMessage(WM_USER + 1));
    // The message is still in the queue when its target dies. The pump below has to discard it, so
    // the log holds nothing but the destroy entry.
    a.DestroyWindow();
    PumpMessages();
    EXPECT_EQ(log, (std::vector<std::string>{"a:destroy"}));
    // Posting to a handle that is already dead fails right away, unlike the earlier post, which
    // succeeded because the window still existed.
    EXPECT_FALSE(::PostMessage(hwnd, WM_USER + 1, 0, 0));
}

TEST_F(WndTest, WindowProcOverrideSeesQtDrivenMessagesFirst) {
    std::vector<UINT> seen;
    CLogWnd wnd(log, "w");
    wnd.watch = &seen;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 30, 30), nullptr, 0));
    // Creating and showing the window has already produced messages, which would spoil the exact
    // comparison below.
    seen.clear();
    auto move = MouseEvent(QEvent::MouseMove, wnd.GetQWidget(), {3, 4});
    QApplication::sendEvent(wnd.GetQWidget(), &move);
    // Grabbing renders the widget synchronously, which yields the erase and paint messages without
    // running the event loop.
    wnd.GetQWidget()->grab();
    // One Qt mouse move becomes two messages, with WM_SETCURSOR ahead of WM_MOUSEMOVE, and the
    // background is erased before WM_PAINT.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_ERASEBKGND, WM_PAINT}));
}

TEST_F(WndTest, NotificationsGoToTheOwnerElseTheParent) {
    struct CListener : CWnd {
        // Holds copies of the headers, since lParam points into the sender's memory and is good
        // only for the duration of the call.
        std::vector<NMHDR> got;
        BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            // By the WM_NOTIFY convention wParam repeats the id of the sending control, here 5.
            EXPECT_EQ(wParam, header->idFrom);
            got.push_back(*header);
            return CWnd::OnNotify(wParam, lParam, pResult);
        }
    } owner, parent;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD, CRect(), &parent, 5));
    EXPECT_EQ(child.GetOwner(), &parent);
    // An explicit owner takes precedence over the parent, which GetOwner returned until now.
    child.SetOwner(&owner);
    EXPECT_EQ(child.GetOwner(), &owner);

    // The sender fills in its own handle and id, then addresses the message to whatever GetOwner
    // returns. That is why the parent stays without a notification.
    NMHDR header{child.GetSafeHwnd(), 5, NM_CLICK};
    ::SendMessage(child.GetOwner()->GetSafeHwnd(), WM_NOTIFY, header.idFrom,
                  reinterpret_cast<LPARAM>(&header));
    ASSERT_EQ(owner.got.size(), 1U);
    EXPECT_EQ(owner.got[0].hwndFrom, child.GetSafeHwnd());
    EXPECT_EQ(owner.got[0].code, NM_CLICK);
    EXPECT_TRUE(parent.got.empty());

    owner.DestroyWindow();
    EXPECT_EQ(child.GetOwner(), nullptr);  // a dead owner is no owner
}

TEST_F(WndTest, ClosingThroughTheWindowManagerGoesThroughTheSystemMenu) {
    struct CHides : CWnd {
        std::vector<UINT> commands;
        void OnSysCommand(UINT nID, LPARAM lParam) override {
            // Win32 uses the low four bits of the command internally, so they are masked off
            // before comparing with the SC_ constants.
            commands.push_back(nID & 0xFFF0);
            if ((nID & 0xFFF0) == SC_CLOSE) {
                // Returning without the base call keeps the default close from running, so the
                // window is hidden but still exists.
                ShowWindow(SW_HIDE);
                return;
            }
            CWnd::OnSysCommand(nID, lParam);
        }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "t", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                             CRect(10, 10, 110, 110), nullptr, 0));
    QCloseEvent close;
    QApplication::sendEvent(wnd.GetQWidget(), &close);
    // The close event must come back ignored. If it were accepted, Qt would go on to close the
    // widget itself, behind the back of the system menu handler.
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(wnd.commands, (std::vector<UINT>{SC_CLOSE}));
    EXPECT_TRUE(IsWindow(wnd));
    EXPECT_FALSE(wnd.IsWindowVisible());
    // The default of SC_CLOSE is WM_CLOSE, whose default destroys the window.
    CWnd plain;
    ASSERT_TRUE(plain.CreateEx(0, nullptr, "t", WS_POPUP | WS_CAPTION, CRect(), nullptr, 0));
    plain.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_EQ(plain.GetSafeHwnd(), nullptr);
}

// A control that takes over a native child widget's painting and mouse.
class CTakeOver : public CWnd {
public:
    std::vector<std::string> order;
    std::vector<CPoint> downs;
    // Decides whether the native control gets the mouse. While false, presses and releases end
    // here; when true, the base class hands them on.
    bool passMouseOn = false;

protected:
    void PreSubclassWindow() override {
        // Records whether the widget was already attached at this point, because overrides of
        // PreSubclassWindow depend on having it.
        order.push_back(GetQWidget() != nullptr ? "presubclass" : "presubclass-without-window");
    }
    void OnPaint() override {
        // The paint rectangle exists only while a paint is in progress. Outside of one
        // GetPaintRect returns null, which the first subclass test checks.
        ASSERT_NE(GetPaintRect(), nullptr);
        QPainter painter(GetQWidget());
        painter.fillRect(GetQWidget()->rect(), QColor(255, 0, 0));
    }
    void OnLButtonDown(UINT, CPoint point) override {
        // Counted before the decision to pass the press on, so swallowed presses show up too.
        downs.push_back(point);
        if (passMouseOn) {
            CWnd::OnLButtonDown(0, point);
        }
    }
    // Press and release have to be passed on or withheld together, because the native button needs
    // both to make a click.
    void OnLButtonUp(UINT, CPoint point) override {
        if (passMouseOn) {
            CWnd::OnLButtonUp(0, point);
        }
    }
};

class SubclassTest : public WndTest {
protected:
    // Sets up a plain Qt button inside a dialog and registers it under the control id 1007. The
    // tests below find it through that id or its handle and put their own CWnd on top of it.
    void SetUp() override {
        ASSERT_TRUE(dialog.CreateEx(0, nullptr, "dlg", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                    CRect(0, 0, 200, 100), nullptr, 0));
        button = new QPushButton(QStringLiteral("Start"), dialog.GetQWidget());
        button->setGeometry(10, 10, 60, 24);
        button->show();
        ASSERT_NE(CWnd::RegisterWidget(button, nullptr, WS_CHILD | WS_VISIBLE, 0, 1007), nullptr);
    }
    CWnd dialog;
    // The dialog's widget is the Qt parent and owns the button. The QPointer turns null if the
    // button is deleted with it.
    QPointer<QPushButton> button;
};

TEST_F(SubclassTest, SubclassedChildPaintsThroughTheSubclass) {
    CTakeOver control;
    ASSERT_TRUE(control.SubclassDlgItem(1007, &dialog));
    EXPECT_EQ(control.order, (std::vector<std::string>{"presubclass"}));
    EXPECT_EQ(control.GetQWidget(), button.data());
    EXPECT_EQ(control.GetDlgCtrlID(), 1007);
    // Looking up the id now yields the subclassing object itself.
    EXPECT_EQ(dialog.GetDlgItem(1007), &control);
    EXPECT_EQ(control.GetPaintRect(), nullptr);
    // The grab makes the button paint, which runs CTakeOver::OnPaint. The pixel checked below lies
    // in the middle of the 60 by 24 button, where only a full takeover gives red.
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(30, 12), QColor(255, 0, 0));
}

TEST_F(SubclassTest, SubclassedChildGetsTheMouseAndDefaultReachesTheNativeControl) {
    CTakeOver control;
    // Subclassing by handle instead of by control id leads to the same takeover.
    ASSERT_TRUE(control.SubclassWindow(dialog.GetDlgItem(1007)->GetSafeHwnd()));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    auto press = MouseEvent(QEvent::MouseButtonPress, button, {7, 9}, Qt::LeftButton);
    auto release = MouseEvent(QEvent::MouseButtonRelease, button, {7, 9}, Qt::LeftButton);
    // The same press and release pair is sent three times: swallowed, passed on, and after
    // unsubclassing. The click count goes 0, 1, 2.
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    ASSERT_EQ(control.downs.size(), 1U);
    EXPECT_EQ(control.downs[0].x, 7);
    EXPECT_EQ(control.downs[0].y, 9);
    EXPECT_EQ(clicks, 0);  // swallowed without the default handling
    control.passMouseOn = true;
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    EXPECT_EQ(clicks, 1);
    // Unsubclassed, the button is a plain button again.
    control.UnsubclassWindow();
    QApplication::sendEvent(button, &press);
    QApplication::sendEvent(button, &release);
    EXPECT_EQ(clicks, 2);
    // Two, not three: the last press went to the button without passing the subclass.
    EXPECT_EQ(control.downs.size(), 2U);
}

// A control that paints the native look into a buffer first, then draws over it.
TEST_F(SubclassTest, NativeLookCanBePaintedIntoABuffer) {
    struct CBuffered : CWnd {
        QImage native;
        void OnPaint() override {
            QPainter painter(GetQWidget());  // the paint DC comes first
            native = QImage(GetQWidget()->size(), QImage::Format_RGB32);
            // Magenta marks pixels the native painting has not touched, which the loop below
            // counts on.
            native.fill(QColor(255, 0, 255));
            {
                // The inner block ends this painter before the buffer is read, so its drawing is
                // finished by the time drawImage copies the image.
                QPainter buffer(&native);
                PaintNative(buffer);
            }
            painter.drawImage(0, 0, native);
            // The green corner is drawn after the buffer, so it shows on screen but is missing in
            // the stored native image.
            painter.fillRect(0, 0, 4, 4, QColor(0, 255, 0));
        }
    } control;
    ASSERT_TRUE(control.SubclassDlgItem(1007, &dialog));
    const QImage shown = button->grab().toImage();
    ASSERT_FALSE(control.native.isNull());
    int changed = 0;
    for (int x = 0; x < control.native.width(); ++x) {
        // Walks the row at half height, y = 12 of 24, and counts the pixels that are no longer
        // magenta. More than half of the 60 must have changed.
        changed += control.native.pixelColor(x, 12) != QColor(255, 0, 255) ? 1 : 0;
    }
    EXPECT_GT(changed, control.native.width() / 2);  // the button's face covered the buffer
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(0, 255, 0));
    // This point is outside the 4 by 4 corner, so the screen has to match the buffer there.
    EXPECT_EQ(shown.pixelColor(30, 12), control.native.pixelColor(30, 12));
}

TEST_F(SubclassTest, DefaultPaintIsTheNativeLook) {
    CWnd plain;  // attached, but every handler takes the default
    const QImage before = button->grab().toImage();
    ASSERT_TRUE(plain.SubclassDlgItem(1007, &dialog));
    // Compares the whole image: attaching a CWnd without overrides must not change a single pixel.
    EXPECT_EQ(button->grab().toImage(), before);
}

TEST_F(SubclassTest, TextIsUtf8AndReachesTheNativeControl) {
    CWnd* item = dialog.GetDlgItem(1007);
    ASSERT_NE(item, nullptr);
    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow, and "e" is one of them.
    item->SetWindowText(
        "Gr\xC3\xBC\xC3\x9F"
        "e");
    EXPECT_EQ(button->text(), QStringLiteral(u"Grüße"));
    EXPECT_EQ(item->GetWindowText(),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    char small[4];
    // Four bytes hold three characters' bytes and the terminator. The limit counts bytes, not
    // characters, so the two-byte "ü" is cut in half and only its first byte, C3, remains.
    EXPECT_EQ(item->GetWindowText(small, 4), 3);
    EXPECT_STREQ(small, "Gr\xC3");
    dialog.SetWindowText("Tavolix");
    EXPECT_EQ(dialog.GetQWidget()->windowTitle(), QStringLiteral("Tavolix"));
}

TEST_F(SubclassTest, FontGoesToTheWidgetAndComesBackAsTheSameHandle) {
    CWnd* item = dialog.GetDlgItem(1007);
    // Without a call to SetFont there is no font to report, even though the Qt widget has one of
    // its own.
    EXPECT_EQ(item->GetFont(), nullptr);
    LOGFONT lf;
    // A negative height in a LOGFONT means the character height instead of the cell height, here
    // 21 units. The weight of 700 is bold.
    lf.lfHeight = -21;
    lf.lfWeight = 700;
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    item->SetFont(&font);
    EXPECT_EQ(button->font(), font.GetQFont());
    ASSERT_NE(item->GetFont(), nullptr);
    // Compares the handles rather than the CFont addresses, because GetFont need not return the
    // same object that was passed in.
    EXPECT_EQ(static_cast<HFONT>(*item->GetFont()), static_cast<HFONT>(font));
}

TEST_F(SubclassTest, StyleFollowsWhatQtWasToldDirectly) {
    CWnd* item = dialog.GetDlgItem(1007);
    EXPECT_TRUE(item->GetStyle() & WS_VISIBLE);
    // These changes bypass CWnd. The style has to be read from the widget's present state, or it
    // would still report visible and enabled.
    button->hide();
    button->setEnabled(false);
    EXPECT_FALSE(item->GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(item->GetStyle() & WS_DISABLED);
    EXPECT_FALSE(item->IsWindowEnabled());
    // As on Win32, the result is the state before the call: TRUE means the window was disabled.
    EXPECT_TRUE(item->EnableWindow(TRUE));  // it was disabled
    EXPECT_TRUE(item->IsWindowEnabled());
    dialog.EnableWindow(FALSE);
    EXPECT_TRUE(item->IsWindowEnabled());  // its own state, not its parent's
    // Qt's isEnabled takes the ancestors into account, so the button reports disabled along with
    // the dialog while IsWindowEnabled still answers TRUE for the item.
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(SubclassTest, ParentPreTranslateMessageSeesKeysOfItsChildren) {
    struct CPage : CWnd {
        std::vector<WPARAM> swallowed;
        // Called on the parent for a key aimed at its child. TRUE consumes the key, so the child
        // does not receive it; FALSE lets it go on.
        BOOL PreTranslateMessage(MSG* msg) override {
            if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
                swallowed.push_back(msg->wParam);
                return TRUE;
            }
            return FALSE;
        }
    } page;
    ASSERT_TRUE(
        page.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 50), &dialog, 106));
    auto* edit = new QLineEdit(page.GetQWidget());
    CWnd::RegisterWidget(edit, nullptr, WS_CHILD | WS_VISIBLE, 0, 1008);
    bool editSawEscape = false;
    // Records that a key press got as far as the edit and returns false, so the event continues
    // unharmed.
    struct CSpy : QObject {
        bool* flag;
        explicit CSpy(bool* f) : flag(f) {}
        bool eventFilter(QObject*, QEvent* ev) override {
            if (ev->type() == QEvent::KeyPress) {
                *flag = true;
            }
            return false;
        }
    } spy(&editSawEscape);
    // Qt runs the filter installed last first. If the spy misses Escape, the page took the key
    // before the edit's own filters had their turn.
    edit->installEventFilter(&spy);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    edit->setFocus();
    QApplication::sendEvent(edit, &escape);
    EXPECT_EQ(page.swallowed, (std::vector<WPARAM>{VK_ESCAPE}));
    EXPECT_FALSE(editSawEscape);
    QApplication::sendEvent(edit, &letter);
    // The flag is set by any key press, here by the letter. This also proves that the spy works,
    // so its silence on Escape means something.
    EXPECT_TRUE(editSawEscape);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

TEST_F(WndTest, CaptureDeliversMovesFromOutsideTheWindow) {
    struct CCapturing : CWnd {
        std::vector<CPoint> moves;
        std::vector<CWnd*> captureChanges;
        void OnMouseMove(UINT, CPoint point) override { moves.push_back(point); }
        void OnCaptureChanged(CWnd* pWnd) override { captureChanges.push_back(pWnd); }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_VISIBLE,
                             CRect(100, 100, 200, 150), nullptr, 0));
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(400, 300, 500, 400),
                               nullptr, 0));
    // Returns the previous holder of the capture, and there was none.
    EXPECT_EQ(wnd.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &wnd);
    EXPECT_EQ(GetCapture(), wnd.GetSafeHwnd());

    // The event is sent to the other window, yet the capturing one must get it, with the point
    // converted from the other window's coordinates through the screen to its own.
    auto outside = MouseEvent(QEvent::MouseMove, other.GetQWidget(), {10, 20});
    QApplication::sendEvent(other.GetQWidget(), &outside);
    ASSERT_EQ(wnd.moves.size(), 1U);
    EXPECT_EQ(wnd.moves[0].x, 310);  // 400 + 10 - 100
    EXPECT_EQ(wnd.moves[0].y, 220);

    // Left of and above the window the coordinates are negative, as on Win32.
    auto moveOut = MouseEvent(QEvent::MouseMove, other.GetQWidget(), {-350, -250});
    QApplication::sendEvent(other.GetQWidget(), &moveOut);
    ASSERT_EQ(wnd.moves.size(), 2U);
    // 400 - 350 - 100 for x, and 300 - 250 - 100 for y.
    EXPECT_EQ(wnd.moves[1].x, -50);
    EXPECT_EQ(wnd.moves[1].y, -50);

    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    // The window losing the capture is told who gets it next. A plain release hands it to nobody,
    // hence one null entry.
    EXPECT_EQ(wnd.captureChanges, (std::vector<CWnd*>{nullptr}));
    // The same event as before, but without capture the first window gets no further move.
    QApplication::sendEvent(other.GetQWidget(), &outside);
    EXPECT_EQ(wnd.moves.size(), 2U);
}

TEST_F(WndTest, DestroyingTheCaptureWindowReleasesTheCapture) {
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    wnd.SetCapture();
    wnd.DestroyWindow();
    // Without the release on destroy, the capture would go on naming a dead window.
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WndTest, PopupIsFramelessToolWindowThatTakesNoFocus) {
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(WS_EX_TOOLWINDOW, AfxRegisterWndClass(0), "", WS_POPUP | WS_BORDER,
                               CRect(0, 0, 0, 0), nullptr, 0));
    // Window flags belong to the top-level widget, which window() finds even if the CWnd's own
    // widget sits inside another one.
    QWidget* top = popup.GetQWidget()->window();
    const Qt::WindowFlags flags = top->windowFlags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(top->testAttribute(Qt::WA_ShowWithoutActivating));

    EXPECT_TRUE(
        popup.SetWindowPos(&CWnd::wndTopMost, 700, 500, 350, 1, SWP_NOACTIVATE | SWP_SHOWWINDOW));
    EXPECT_TRUE(popup.IsWindowVisible());
    EXPECT_TRUE(top->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_NE(QApplication::activeWindow(), top);
    CRect r;
    popup.GetWindowRect(&r);
    // The arguments are position and size, the result is edges: 700 + 350 = 1050 and 500 + 1 =
    // 501.
    EXPECT_EQ(r, CRect(700, 500, 1050, 501));

    // Each slide step lands exactly on the rectangle.
    for (int height = 2; height <= 150; ++height) {
        // The top moves up as the height grows, so the bottom edge stays at 501. At the last step,
        // 150, the top is 351.
        popup.SetWindowPos(nullptr, 700, 501 - height, 350, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    popup.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(700, 351, 1050, 501));
    // The border is the layer's: the client area is inside it.
    CRect client;
    popup.GetClientRect(&client);
    // One pixel of border on each side leaves 348 by 148 of the 350 by 150 window.
    EXPECT_EQ(client, CRect(0, 0, 348, 148));
    CPoint origin(0, 0);
    popup.ClientToScreen(&origin);
    // The client origin lies one pixel right of and below the window corner at 700, 351.
    EXPECT_EQ(origin.x, 701);
    EXPECT_EQ(origin.y, 352);
    const QImage image = top->grab().toImage();
    EXPECT_EQ(image.pixelColor(0, 75), QColor(0, 0, 0));
    // Column 349 is the last one of the 350, so together with column 0 this checks the black
    // border on both sides.
    EXPECT_EQ(image.pixelColor(349, 75), QColor(0, 0, 0));
}

TEST_F(WndTest, InvisiblePopupWithoutToolStyleIsNeverOnScreen) {
    CWnd helper;
    ASSERT_TRUE(helper.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP,
                                CRect(CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT),
                                nullptr, 0));
    // The widget can be used as a message target without the platform putting a window on the
    // screen.
    EXPECT_TRUE(helper.GetQWidget()->testAttribute(Qt::WA_DontShowOnScreen));
    EXPECT_FALSE(helper.IsWindowVisible());
}

TEST_F(WndTest, SetWindowPosFlagsKeepWhatTheyName) {
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(50, 60, 350, 260),
                                nullptr, 0));
    CWnd child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD, CRect(10, 20, 40, 60), &parent, 3));
    struct Case {
        UINT flags;
        CRect expected;  // in the parent's client coordinates
    } cases[] = {
        {SWP_NOZORDER, CRect(5, 5, 12, 13)},
        {SWP_NOZORDER | SWP_NOMOVE, CRect(1, 2, 8, 10)},
        {SWP_NOZORDER | SWP_NOSIZE, CRect(5, 5, 8, 9)},
    };
    // The starting point for each case is position 1, 2 and size 3 by 4, that is the rectangle 1,
    // 2, 4, 6.
    child.SetWindowPos(nullptr, 1, 2, 3, 4, SWP_NOZORDER);
    CRect r;
    for (const Case& c : cases) {
        // The arguments are the same for each case, so only the flags make the difference.
        // SWP_NOMOVE keeps 1, 2 and takes 7 by 8, giving 1, 2, 8, 10; SWP_NOSIZE moves to 5, 5 but
        // keeps 3 by 4, giving 5, 5, 8, 9.
        child.SetWindowPos(nullptr, 5, 5, 7, 8, c.flags);
        child.GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates, also for a child, so the result is brought
        // back to the parent's client area before comparing.
        parent.ScreenToClient(&r);
        EXPECT_EQ(r, c.expected) << "flags " << c.flags;
        child.SetWindowPos(nullptr, 1, 2, 3, 4, SWP_NOZORDER);
    }
    EXPECT_FALSE(child.IsWindowVisible());
    // The zeros are ignored because both move and size are switched off; the call changes stacking
    // and visibility only.
    child.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    EXPECT_TRUE(child.IsWindowVisible());
    const CRect moved(20, 30, 70, 50);
    child.MoveWindow(&moved);
    child.GetWindowRect(&r);
    // MoveWindow takes parent coordinates. With the borderless parent at 50, 60 the rectangle 20,
    // 30, 70, 50 lands here on the screen.
    EXPECT_EQ(r, CRect(70, 90, 120, 110));
    POINT p{0, 0};
    child.ClientToScreen(&p);
    parent.ScreenToClient(&p);
    EXPECT_EQ(p.x, 20);
    EXPECT_EQ(p.y, 30);
}

TEST_F(WndTest, ShowWindowReportsThePreviousStateAndSendsWmShowWindow) {
    struct CShown : CWnd {
        std::vector<BOOL> shows;
        void OnShowWindow(BOOL bShow, UINT) override { shows.push_back(bShow); }
    } wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    // The result is the visibility before the call, not success: FALSE here means the window was
    // hidden and has now been shown.
    EXPECT_FALSE(wnd.ShowWindow(SW_SHOWNA));
    EXPECT_TRUE(wnd.IsWindowVisible());
    EXPECT_TRUE(wnd.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(wnd.ShowWindow(SW_SHOW));
    EXPECT_TRUE(wnd.ShowWindow(SW_HIDE));
    EXPECT_FALSE(wnd.ShowWindow(SW_HIDE));
    EXPECT_FALSE(wnd.IsWindowVisible());
    // Four calls but two entries: showing a visible window or hiding a hidden one sends no
    // WM_SHOWWINDOW.
    EXPECT_EQ(wnd.shows, (std::vector<BOOL>{TRUE, FALSE}));
}

TEST_F(WndTest, AHiddenTopLevelGivesUpItsWindowImageAndAShowPaintsItWhole) {
    struct CRed : CWnd {
        void OnPaint() override {
            CPaintDC dc(this);
            const CRect all(0, 0, 40, 30);
            dc.FillSolidRect(&all, RGB(255, 0, 0));
        }
    } wnd;
    ASSERT_TRUE(
        wnd.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    QWidget* widget = wnd.GetQWidget();
    QBackingStore* store = widget->backingStore();
    ASSERT_NE(store, nullptr);
    wnd.ShowWindow(SW_HIDE);
    // Hiding shrinks the backing store to a single pixel, so a hidden window does not hold on to
    // memory for its full image.
    EXPECT_EQ(store->size(), QSize(1, 1));

    wnd.ShowWindow(SW_SHOW);
    // The repaint comes from the event loop, as on screen.
    for (int i = 0; i < 50 && store->size() != QSize(40, 30); ++i) {
        // Waits in rounds of up to 10 ms and at most 50 of them. The loop ends as soon as the
        // store has its full size again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(store->size(), QSize(40, 30));
    // The cast works only if the backing store paints into a QImage, and gives null for another
    // kind of paint device.
    const auto* image = dynamic_cast<const QImage*>(store->paintDevice());
    ASSERT_NE(image, nullptr);
    // The image is measured in device pixels, so the last logical pixel is scaled: at a ratio of 2
    // it becomes 78, 58. Red in this far corner shows that the repaint covered the window to its
    // edge.
    const QPoint corner = QPoint(39, 29) * image->devicePixelRatio();
    EXPECT_EQ(QColor(image->pixel(corner)), QColor(Qt::red));
}

TEST_F(WndTest, WindowParkedInAHiddenParentLeavesTheScreenAndComesBack) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, CRect(), nullptr, 0));
    CWnd main;
    ASSERT_TRUE(main.CreateEx(WS_EX_APPWINDOW, nullptr, "Tavolix",
                              WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                              CRect(10, 10, 210, 180), nullptr, 0));
    // SetParent returns the parent before the call, so the first call gives null and the one that
    // undoes it gives the host.
    EXPECT_EQ(main.SetParent(&host), nullptr);
    main.ShowWindow(SW_HIDE);
    EXPECT_FALSE(main.IsWindowVisible());
    EXPECT_EQ(main.GetParent(), &host);
    EXPECT_EQ(main.SetParent(nullptr), &host);
    // Coming back to the top level does not show the window by itself; that takes the ShowWindow
    // call below.
    EXPECT_FALSE(main.IsWindowVisible());
    main.ShowWindow(SW_RESTORE);
    EXPECT_TRUE(main.IsWindowVisible());
    EXPECT_TRUE(main.GetQWidget()->isWindow());
    // Destroying the host later does not take the window with it.
    host.DestroyWindow();
    // The window is no longer a child at this point, so the host's destruction does not reach it.
    EXPECT_TRUE(IsWindow(main));
}

TEST_F(WndTest, SetCursorReturnsTheCursorBefore) {
    const HCURSOR arrow = LoadStandardCursor(IDC_ARROW);
    const HCURSOR hand = LoadStandardCursor(IDC_HAND);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(LoadStandardCursor(IDC_ARROW), arrow);  // shared handles
    EXPECT_EQ(LoadCursor(65000), nullptr);            // a missing resource is no cursor
    const HCURSOR before = SetCursor(hand);
    // Setting the old cursor back returns the one set a moment ago, which also leaves the cursor
    // as the test found it.
    EXPECT_EQ(SetCursor(before), hand);
    EXPECT_EQ(GetCursor(), before);
}

TEST_F(WndTest, WorkAreaChangesReachTopLevelWindows) {
    struct CListens : CWnd {
        std::vector<UINT> flags;
        void OnSettingChange(UINT uFlags, LPCSTR) override { flags.push_back(uFlags); }
    } top;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    CListens child;
    ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD, CRect(), &top, 1));
    QScreen* screen = QGuiApplication::primaryScreen();
    // Emits the screen's signal by hand, which stands in for a real change of the work area such
    // as a moved taskbar.
    emit screen->availableGeometryChanged(screen->availableGeometry());
    EXPECT_EQ(top.flags, (std::vector<UINT>{SPI_SETWORKAREA}));
    // The child uses the same class as its parent, so its empty list shows that the message goes
    // to top-level windows and is not passed down.
    EXPECT_TRUE(child.flags.empty());
}

TEST_F(WndTest, RegisteredMessagesAreStablePerName) {
    const UINT created = RegisterWindowMessage("TaskbarCreated");
    // Win32 reserves the range from 0xC000 to 0xFFFF for registered messages, which keeps them
    // clear of the WM_USER and WM_APP ranges.
    EXPECT_GE(created, 0xC000U);
    EXPECT_EQ(RegisterWindowMessage("TaskbarCreated"), created);
    EXPECT_NE(RegisterWindowMessage("Other"), created);
}

}  // namespace
