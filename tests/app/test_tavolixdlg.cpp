// The main window: its set-up, tabs, Start, Reset, Hide/Show, and what does and does not end it.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AboutPage.h"
#include "AppFixture.h"
#include "IntervalPage.h"
#include "Menu.h"
#include "Resource.h"
#include "SystemMenu.h"
#include "TavolixDlg.h"
#include "WinApp.h"

namespace {

// Records each box together with whether the main window was on screen when it came up.
class CVisibilityRecorder : public CMessageBoxRecorder {
public:
    int Present(HWND owner, const std::string& text, const std::string& caption,
                UINT type) override {
        windowVisible.push_back(m_pWnd != nullptr && m_pWnd->IsWindowVisible());
        return CMessageBoxRecorder::Present(owner, text, caption, type);
    }
    CWnd* m_pWnd = nullptr;
    std::vector<bool> windowVisible;
};

class MainWindowTest : public AppFixture {
protected:
    std::unique_ptr<CTavolixDlg> OpenMainWindow() {
        auto dlg = std::make_unique<CTavolixDlg>(nullptr, ProgramFolder());
        EXPECT_TRUE(dlg->Create(IDD_MAIN_DIALOG));
        return dlg;
    }

    static void Command(CTavolixDlg& dlg, UINT nID) {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
    }

    static void ClickStart(CTavolixDlg& dlg) {
        dlg.SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(IDC_START), BN_CLICKED),
                        reinterpret_cast<LPARAM>(dlg.m_btnStart.GetSafeHwnd()));
    }

    // Runs the window modally with `steps` run from inside its loop, one after the other. A
    // last resort ends a loop the steps failed to end.
    void RunModal(CTavolixDlg& dlg, std::vector<std::function<void()>> steps) {
        QObject context;
        RunInLoop(&context, std::move(steps));
        QTimer::singleShot(10000, &context, [&dlg] {
            ADD_FAILURE() << "the modal loop did not end";
            dlg.EndDialog(-2);
        });
        m_nModalResult = dlg.DoModal();
    }

    // The tray menu's Quit, as the menu delivers it.
    static void PostQuit(CTavolixDlg& dlg) {
        dlg.PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_APP_EXIT), 0), 0);
    }

    int m_nModalResult = 0;
};

TEST_F(MainWindowTest, SetUpPlacesPagesStartButtonTrayIconAndMenu) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    ASSERT_EQ(dlg->m_tabCtrl.GetItemCount(), 2);
    EXPECT_EQ(dlg->m_tabCtrl.GetCurSel(), 0);
    EXPECT_TRUE(dlg->m_pIntervalPage->IsWindowVisible());
    EXPECT_FALSE(dlg->m_pAboutPage->IsWindowVisible());
    EXPECT_EQ(dlg->m_pIntervalPage->GetParent(), &dlg->m_tabCtrl);
    EXPECT_EQ(ImageList_GetImageCount(dlg->m_imageList), 2);

    // Our Start button stands exactly where the page's hidden one is.
    CRect ours;
    CRect pages;
    dlg->m_btnStart.GetWindowRect(&ours);
    dlg->m_pIntervalPage->GetDlgItem(IDC_START)->GetWindowRect(&pages);
    EXPECT_EQ(ours, pages);
    EXPECT_TRUE(dlg->m_btnStart.IsWindowVisible());
    EXPECT_FALSE(dlg->m_pIntervalPage->GetDlgItem(IDC_START)->IsWindowVisible());

    ASSERT_FALSE(tray.host.calls.empty());
    EXPECT_EQ(tray.host.calls.front().op, CFakeTrayHost::Op::Add);
    EXPECT_EQ(tray.host.calls.front().id, IDR_TRAY_MENU);
    EXPECT_EQ(tray.host.calls.front().tooltip, "Tavolix v1.0");

    CMenu* sysMenu = CMenu::FromHandle(GetSystemMenu(dlg->GetSafeHwnd(), FALSE));
    ASSERT_NE(sysMenu, nullptr);
    EXPECT_EQ(sysMenu->GetMenuItemID(1), SC_CLOSE);
    EXPECT_EQ(sysMenu->GetMenuString(1, MF_BYPOSITION), "Minimize to Tray");
}

// Every control Tab reaches has a name a screen reader can say; the links are among them.
TEST_F(MainWindowTest, KeyboardReachesEveryControlAndEachHasAName) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    PumpMessages();  // the links' deferred set-up

    QWidget* window = dlg->GetQWidget()->window();
    int reachable = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The drop-down list's own popup is a window of its own, outside the Tab order.
        if ((widget->focusPolicy() & Qt::TabFocus) == 0 || !widget->isEnabled() ||
            widget->window() != window) {
            continue;
        }
        ++reachable;
        EXPECT_FALSE(widget->accessibleName().isEmpty())
            << widget->metaObject()->className() << " \"" << widget->objectName().toStdString()
            << "\" has no accessible name";
    }
    EXPECT_GE(reachable, 7);  // tabs, Start, list, Rescan, slider, edit box, two links
    for (CWnd* link : {static_cast<CWnd*>(&dlg->m_pAboutPage->m_emailLink),
                       static_cast<CWnd*>(&dlg->m_pAboutPage->m_homepageLink)}) {
        EXPECT_TRUE(link->GetQWidget()->focusPolicy() & Qt::TabFocus);
    }
}

TEST_F(MainWindowTest, StartButtonShowsOnlyWithTheSettingsTab) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    dlg->m_tabCtrl.SetCurFocus(1);
    EXPECT_FALSE(dlg->m_btnStart.IsWindowVisible());
    EXPECT_FALSE(dlg->m_pIntervalPage->IsWindowVisible());
    EXPECT_TRUE(dlg->m_pAboutPage->IsWindowVisible());

    dlg->m_tabCtrl.SetCurFocus(0);
    EXPECT_TRUE(dlg->m_btnStart.IsWindowVisible());
    EXPECT_TRUE(dlg->m_pIntervalPage->IsWindowVisible());
    EXPECT_FALSE(dlg->m_pAboutPage->IsWindowVisible());
}

TEST_F(MainWindowTest, StartHidesTheWindowThenStartsTheSchedule) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    ClickStart(*dlg);
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_TRUE(clock.IsArmed(dlg->m_pIntervalPage->GetSafeHwnd(), IDT_SHOW));
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 1);
    EXPECT_TRUE(messageBoxes.boxes.empty());
}

TEST_F(MainWindowTest, StartHidesTheWindowEvenWhenTheScheduleRefuses) {
    AddFile("broken.tvx");
    auto dlg = OpenMainWindow();
    CVisibilityRecorder recorder;
    recorder.m_pWnd = dlg.get();
    CMessageBoxScope scope(recorder);

    ClickStart(*dlg);
    ASSERT_EQ(recorder.boxes.size(), 1U);
    EXPECT_FALSE(recorder.windowVisible.front());
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(clock.IsArmed(dlg->m_pIntervalPage->GetSafeHwnd(), IDT_SHOW));
}

TEST_F(MainWindowTest, ResetRestartsFromTheFirstEntryWithoutShowingOrHiding) {
    AddSamplePackage("sample.tvx");
    SetSetting("Position1", "2");
    auto dlg = OpenMainWindow();
    ASSERT_EQ(dlg->m_pIntervalPage->m_nPosition, 2);

    Command(*dlg, ID_RESET);
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 1);  // entry 0 loaded
    EXPECT_TRUE(clock.IsArmed(dlg->m_pIntervalPage->GetSafeHwnd(), IDT_SHOW));
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_FALSE(dlg->m_bHidden);

    dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    Command(*dlg, ID_RESET);
    EXPECT_FALSE(dlg->IsWindowVisible());
}

TEST_F(MainWindowTest, ResetWithoutPackagesStillStartsThePage) {
    auto dlg = OpenMainWindow();
    Command(*dlg, ID_RESET);
    ASSERT_EQ(messageBoxes.boxes.size(), 1U);
    EXPECT_EQ(messageBoxes.boxes.front().text, "File not found!");
    EXPECT_TRUE(dlg->IsWindowVisible());
}

TEST_F(MainWindowTest, HideShowAndTheTrayDoubleClickToggleTheWindow) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    Command(*dlg, ID_HIDE_SHOW);
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(dlg->IsWindowVisible());
    Command(*dlg, ID_HIDE_SHOW);
    EXPECT_FALSE(dlg->m_bHidden);
    EXPECT_TRUE(dlg->IsWindowVisible());

    // Hidden by the close command, or by Start: the first Hide/Show (here a double-click on
    // the tray icon) brings it back.
    dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    EXPECT_FALSE(dlg->IsWindowVisible());
    ASSERT_TRUE(tray.host.Activate(dlg->m_trayIcon.GetSafeHwnd(), IDR_TRAY_MENU,
                                   TrayActivation::DoubleClick));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(dlg->m_bHidden);
    EXPECT_TRUE(dlg->IsWindowVisible());

    ClickStart(*dlg);
    EXPECT_FALSE(dlg->IsWindowVisible());
    Command(*dlg, ID_HIDE_SHOW);
    EXPECT_TRUE(dlg->IsWindowVisible());
}

TEST_F(MainWindowTest, EscapeEnterAndCloseLeaveTheProgramRunningQuitEndsIt) {
    AddSamplePackage("sample.tvx");
    CTavolixDlg dlg(nullptr, ProgramFolder());
    CWinApp app;
    app.m_pMainWnd = &dlg;
    bool quitSent = false;

    RunModal(dlg, {[&] { SendKey(dlg.m_cboPackages.GetQWidget(), Qt::Key_Escape); },
                   [&] {
                       EXPECT_TRUE(dlg.IsWindowVisible());
                       SendKey(dlg.m_cboPackages.GetQWidget(), Qt::Key_Return, "\r");
                   },
                   [&] {
                       EXPECT_TRUE(dlg.IsWindowVisible());
                       CWnd* edit = dlg.m_pIntervalPage->GetDlgItem(IDC_INTERVAL_EDIT);
                       SendKey(edit->GetQWidget(), Qt::Key_Escape);
                       SendKey(edit->GetQWidget(), Qt::Key_Return, "\r");
                       dlg.m_tabCtrl.SetCurFocus(1);
                       SendKey(dlg.m_pAboutPage->GetQWidget(), Qt::Key_Escape);
                   },
                   [&] {
                       EXPECT_TRUE(dlg.IsWindowVisible());
                       EXPECT_TRUE(dlg.m_pAboutPage->IsWindowVisible());
                       // The window manager's close button.
                       dlg.GetQWidget()->window()->close();
                   },
                   [&] {
                       EXPECT_TRUE(dlg.m_bHidden);
                       EXPECT_FALSE(dlg.IsWindowVisible());
                       quitSent = true;
                       PostQuit(dlg);
                   }});
    EXPECT_TRUE(quitSent) << "the modal loop ended before Quit";
    EXPECT_EQ(m_nModalResult, IDCANCEL);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

// At the end the page saves the position of the package in use, unless none was found.
TEST_F(MainWindowTest, QuitSavesThePositionOnlyWithPackages) {
    for (const bool withPackage : {true, false}) {
        SCOPED_TRACE(withPackage ? "with a package" : "without packages");
        std::filesystem::remove_all(m_root / "config");
        std::filesystem::remove_all(m_root / "program");
        std::filesystem::create_directories(m_root / "program");
        if (withPackage) {
            AddSamplePackage("sample.tvx");
        }
        CTavolixDlg dlg(nullptr, ProgramFolder());
        CWinApp app;
        app.m_pMainWnd = &dlg;
        RunModal(dlg, {[&] {
                     dlg.m_pIntervalPage->m_nPosition = 4;
                     PostQuit(dlg);
                 }});
        EXPECT_EQ(Setting("Position1"), withPackage ? "4" : "<none>");
        EXPECT_EQ(Setting("Position0"), "<none>");
    }
}

}  // namespace
