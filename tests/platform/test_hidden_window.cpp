// The main window in the tray holds no native window (nor its backing store), and comes back
// where and as large as it was, however it was hidden.
#include <QCoreApplication>
#include <QTest>
#include <QWindow>
#include <functional>
#include <memory>

#include "AppFixture.h"
#include "TavolixDlg.h"

namespace {

class HiddenWindowTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        AddSamplePackage("sample.tvx");
        dlg = std::make_unique<CTavolixDlg>(desktop.context, ProgramFolder(), &trayHost);
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    // What the hiding queued has run.
    static void Settle() { QCoreApplication::processEvents(); }

    CFakeTrayHost trayHost;
    std::unique_ptr<CTavolixDlg> dlg;
};

TEST_F(HiddenWindowTest, EveryHidingDropsTheNativeWindowAndShowComesBackInPlace) {
    dlg->move(123, 77);
    const QRect before = dlg->geometry();
    for (const auto& hide : {std::function<void()>([&] { dlg->m_actHideShow->trigger(); }),
                             std::function<void()>([&] { dlg->close(); }),
                             std::function<void()>([&] { dlg->m_btnStart.click(); })}) {
        hide();
        Settle();
        EXPECT_FALSE(dlg->isVisible());
        EXPECT_EQ(dlg->windowHandle(), nullptr);

        dlg->m_actHideShow->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        EXPECT_EQ(dlg->geometry(), before);
        EXPECT_EQ(dlg->windowHandle()->geometry(), before);
    }
}

TEST_F(HiddenWindowTest, AWindowShownAgainOrMinimizedKeepsItsNativeWindow) {
    // Shown again before the release came round.
    dlg->m_actHideShow->trigger();
    dlg->m_actHideShow->trigger();
    Settle();
    EXPECT_TRUE(dlg->isVisible());
    ASSERT_NE(dlg->windowHandle(), nullptr);
    EXPECT_TRUE(dlg->windowHandle()->isVisible());

    // Without a tray the window goes to the taskbar, where it still needs its window.
    trayHost.available = false;
    dlg->m_btnStart.click();
    Settle();
    EXPECT_NE(dlg->windowHandle(), nullptr);
    EXPECT_TRUE(dlg->isMinimized());
}

}  // namespace
