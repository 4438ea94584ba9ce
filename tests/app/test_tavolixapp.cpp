// The application object: one running copy, the main window for the program's life, Quit.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppFixture.h"
#include "Resource.h"
#include "SingleInstance.h"
#include "TavolixApp.h"

namespace {

class TavolixAppTest : public AppFixture {
protected:
    std::string LockFolder(const char* name) const {
        const auto folder = m_root / name;
        std::filesystem::create_directories(folder);
        return folder.string();
    }

    // Runs InitInstance; from inside the main window's loop, `step` runs and then Quit is sent
    // as the tray menu sends it. False if the main window never ran.
    bool RunUntilQuit(CTavolixApp& app, const std::function<void()>& step = {}) {
        QObject context;
        bool ran = false;
        QTimer::singleShot(0, &context, [&] {
            ran = app.m_pMainWnd != nullptr && app.m_pMainWnd->IsWindowVisible();
            if (step) {
                step();
            }
            if (app.m_pMainWnd != nullptr) {
                app.m_pMainWnd->PostMessage(WM_COMMAND, ID_APP_EXIT, 0);
            }
        });
        EXPECT_FALSE(app.InitInstance());
        return ran;
    }
};

TEST_F(TavolixAppTest, SecondCopyEndsAtOnceWithoutAnyWindow) {
    const std::string folder = LockFolder("running");
    CSingleInstanceLock running(folder);
    ASSERT_EQ(running.GetState(), CSingleInstanceLock::State::Acquired);
    AddSamplePackage("sample.tvx");
    const auto widgetsBefore = QApplication::allWidgets().size();

    CTavolixApp app(folder, ProgramFolder());
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_TRUE(messageBoxes.boxes.empty());
    EXPECT_TRUE(tray.host.calls.empty());
    EXPECT_EQ(Setting("File1"), "<none>");
}

TEST_F(TavolixAppTest, RunsTheMainWindowUntilQuitAndKeepsTheLock) {
    const std::string folder = LockFolder("first");
    AddSamplePackage("sample.tvx");
    CTavolixApp app(folder, ProgramFolder());

    EXPECT_TRUE(RunUntilQuit(app, [&] { app.m_pMainWnd->SendMessage(WM_COMMAND, ID_RESET, 0); }));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The position after Reset loaded entry 0, saved as the window went.
    EXPECT_EQ(Setting("Position1"), "1");
    // The tray icon went with the window.
    ASSERT_FALSE(tray.host.calls.empty());
    EXPECT_EQ(tray.host.calls.back().op, CFakeTrayHost::Op::Remove);
    // The lock stays with the process: a further start is still refused.
    CSingleInstanceLock later(folder);
    EXPECT_EQ(later.GetState(), CSingleInstanceLock::State::Refused);
}

TEST_F(TavolixAppTest, LockThatCannotBeTakenRunsUnchecked) {
    const std::string notAFolder = (m_root / "file").string();
    std::ofstream(notAFolder) << "x";
    CTavolixApp app(notAFolder, ProgramFolder());
    EXPECT_TRUE(RunUntilQuit(app));
}

}  // namespace
