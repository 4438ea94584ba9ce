// The application object: one running copy, the main window for the program's life, Quit.
#include <QApplication>
#include <QObject>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

// Wayland: XWayland is chosen only when it is there and the user has not chosen.
TEST(TavolixAppPlatformTest, WaylandRunsThroughXWaylandUnlessTheUserChose) {
    const struct {
        const char* platform;
        const char* wayland;
        const char* display;
        const char* expected;  // null: left unset
    } cases[] = {
        {nullptr, "wayland-0", ":0", "xcb"},
        {nullptr, "wayland-0", nullptr, nullptr},  // no XWayland: leave it to Qt
        {"wayland", "wayland-0", ":0", "wayland"},
        {nullptr, nullptr, ":0", nullptr},
        {nullptr, "", ":0", nullptr},
    };
    const char* names[] = {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"};
    std::vector<std::optional<std::string>> saved;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    auto set = [](const char* name, const char* value) {
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.wayland ? c.wayland : "-") + " " +
                     (c.display ? c.display : "-"));
        set("QT_QPA_PLATFORM", c.platform);
        set("WAYLAND_DISPLAY", c.wayland);
        set("DISPLAY", c.display);
        AfxSelectDisplayPlatform();
        const char* platform = std::getenv("QT_QPA_PLATFORM");
        if (c.expected == nullptr) {
            EXPECT_EQ(platform, nullptr);
        } else {
            ASSERT_NE(platform, nullptr);
            EXPECT_STREQ(platform, c.expected);
        }
    }
    for (std::size_t i = 0; i < saved.size(); ++i) {
        set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
    }
}

}  // namespace
