// System seams: work area and metrics, pointer and key state, message boxes.
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <cstring>

#include "GuiFixture.h"
#include "SystemFonts.h"

namespace {

// Runs the Windows-style system calls over Qt and compares them with Qt's own answers or with
// values the test has set. Most lookups can be overridden through the fixture's `metrics`, and a
// field left unset falls back to the real screen. Message boxes go to the fixture's
// `messageBoxes`, which keeps each one and answers with its `reply`.
class SystemTest : public GuiFixture {};

TEST_F(SystemTest, WorkAreaAndScreenComeFromThePrimaryScreen) {
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(work.left, available.left());
    // A RECT's bottom lies one past the last row, while QRect::bottom() is the last row itself. An
    // area from 0 with height 800 must give 800, not 799.
    EXPECT_EQ(work.bottom, available.top() + available.height());
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), QGuiApplication::primaryScreen()->size().height());
    EXPECT_GT(GetSystemMetrics(SM_CXSMICON), 0);
    EXPECT_FALSE(SystemParametersInfo(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST_F(SystemTest, OverridesAnswerUntilTheirScopeEnds) {
    metrics.Values().workArea = RECT{0, 30, 1024, 768};
    metrics.Values().screenSize = SIZE{1024, 768};
    metrics.Values().smallIconSize = SIZE{20, 21};
    metrics.Values().cursorPos = POINT{5, 6};
    RECT work;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0));
    EXPECT_EQ(work.top, 30);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSMICON), 21);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 5);
    {
        // The inner scope stands in for the fixture's values as a whole and is not laid over them:
        // the 1024 set above does not show through.
        CSystemMetricsScope inner({.cursorPos = POINT{7, 8}});
        ASSERT_TRUE(GetCursorPos(&p));
        EXPECT_EQ(p.x, 7);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN),
                  QGuiApplication::primaryScreen()->size().width());  // not set here
    }
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 5);
}

TEST_F(SystemTest, NonClientMetricsCarryTheStatusFont) {
    SystemFontSet fonts;
    fonts.statusFont.lfHeight = -13;
    std::strcpy(fonts.statusFont.lfFaceName, "DejaVu Sans");
    OverrideSystemFonts(fonts);
    NONCLIENTMETRICS ncm;
    // The caller states the size before the call, and the last check wants it back unchanged.
    ncm.cbSize = 340;
    EXPECT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, ncm.cbSize, &ncm, 0));
    ResetSystemFontsOverride();
    EXPECT_EQ(ncm.lfStatusFont.lfHeight, -13);
    EXPECT_STREQ(ncm.lfStatusFont.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(ncm.cbSize, 340U);
}

TEST_F(SystemTest, EscapeIsDownBetweenItsPressAndRelease) {
    QWidget widget;
    // GetKeyState reports a held key in the top bit of a SHORT, so down reads as negative and up
    // as zero or more.
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // The key state is kept by the layer's application filter, which the first window sets up.
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    // sendEvent runs the application's event filters before it returns, so the key state can be
    // read at once without an event loop.
    QApplication::sendEvent(&widget, &press);
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
    QApplication::sendEvent(&widget, &release);
    EXPECT_GE(GetKeyState(VK_ESCAPE), 0);
    // An override wins over the tracked state: Escape was released just above, yet reads as down,
    // since 0x8000 as a SHORT is -32768.
    metrics.Values().keyStates[VK_ESCAPE] = static_cast<SHORT>(0x8000);
    EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
}

TEST_F(SystemTest, MessageBoxesAreRecordedWithOwnerCaptionAndType) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP, CRect(), nullptr, 0));
    EXPECT_EQ(AfxMessageBox("Enter valid interval !", MB_ICONINFORMATION), IDOK);
    // Applies to the boxes that follow, so the third also answers IDCANCEL although it was given
    // no buttons to choose from.
    messageBoxes.reply = IDCANCEL;
    EXPECT_EQ(owner.MessageBox("Sure?", "Question", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
    EXPECT_EQ(owner.MessageBox("Plain"), IDCANCEL);
    ASSERT_EQ(messageBoxes.boxes.size(), 3U);
    const auto& first = messageBoxes.boxes[0];
    EXPECT_EQ(first.owner, nullptr);
    EXPECT_EQ(first.text, "Enter valid interval !");
    EXPECT_EQ(first.caption, "Tavolix");
    EXPECT_EQ(first.type, MB_ICONINFORMATION);
    EXPECT_EQ(messageBoxes.boxes[1].owner, owner.GetSafeHwnd());
    EXPECT_EQ(messageBoxes.boxes[1].caption, "Question");
    EXPECT_EQ(messageBoxes.boxes[1].type, MB_OKCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(messageBoxes.boxes[2].caption, "Tavolix");
}

}  // namespace
