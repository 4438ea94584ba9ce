// The application object: one running copy, the main window for the program's life, Quit.
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "IntervalPage.h"
#include "SingleInstance.h"
#include "TavolixApp.h"
#include "TavolixDlg.h"

namespace {

class TavolixAppTest : public AppFixture {
protected:
    std::string LockFolder(const char* name) const {
        const auto folder = desktop.folder / name;
        std::filesystem::create_directories(folder);
        return folder.string();
    }

    // Runs InitInstance; from inside the main window's loop, `step` runs, and then `end` (the
    // tray menu's Quit unless given). False if the main window never ran. A last resort ends
    // a loop that the steps failed to end.
    bool RunUntilQuit(CTavolixApp& app, const std::function<void()>& step = {},
                      std::function<void()> end = {}) {
        QObject context;
        bool ran = false;
        if (!end) {
            end = [&app] { app.m_pMainWnd->m_actQuit->trigger(); };
        }
        RunInLoop(&context, {[&] {
                                 ran = app.m_pMainWnd != nullptr && app.m_pMainWnd->isVisible();
                                 if (step) {
                                     step();
                                 }
                             },
                             [&] {
                                 if (app.m_pMainWnd != nullptr) {
                                     end();
                                 }
                             }});
        QTimer::singleShot(10000, &context, [&app] {
            ADD_FAILURE() << "the loop did not end";
            app.ExitInstance();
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

    CTavolixApp app(folder, ProgramFolder(), &desktop.context);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_TRUE(desktop.messages.boxes.empty());
    EXPECT_EQ(Setting("File1"), "<none>");
}

TEST_F(TavolixAppTest, RunsTheMainWindowUntilQuitAndKeepsTheLock) {
    const std::string folder = LockFolder("first");
    AddSamplePackage("sample.tvx");
    CTavolixApp app(folder, ProgramFolder(), &desktop.context);

    EXPECT_TRUE(RunUntilQuit(app, [&] { app.m_pMainWnd->m_actReset->trigger(); }));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    // The position after Reset loaded entry 0, saved as the window went.
    EXPECT_EQ(Setting("Position1"), "0");
    // The lock stays with the application: a further start is still refused.
    CSingleInstanceLock later(folder);
    EXPECT_EQ(later.GetState(), CSingleInstanceLock::State::Refused);
}

// The end signals take this path: it ends the loop also from inside a message box.
TEST_F(TavolixAppTest, ExitInstanceEndsTheLoopEvenWithAMessageBoxOpen) {
    AddSamplePackage("sample.tvx");
    CTavolixApp app(LockFolder("signals"), ProgramFolder(), &desktop.context);
    bool boxReturned = false;
    EXPECT_TRUE(RunUntilQuit(
        app, [&] { app.m_pMainWnd->m_pIntervalPage->m_nPosition = 2; },
        [&] {
            QTimer::singleShot(0, [&app] { app.ExitInstance(); });
            QMessageBox box(QMessageBox::Information, "Tavolix", "File not found!", QMessageBox::Ok,
                            app.m_pMainWnd);
            box.exec();
            boxReturned = true;
        }));
    EXPECT_TRUE(boxReturned);
    EXPECT_EQ(Setting("Position1"), "2");
}

TEST_F(TavolixAppTest, LockThatCannotBeTakenRunsUnchecked) {
    const std::string notAFolder = (desktop.folder / "file").string();
    std::ofstream(notAFolder) << "x";
    CTavolixApp app(notAFolder, ProgramFolder(), &desktop.context);
    EXPECT_TRUE(RunUntilQuit(app));
}

TEST_F(TavolixAppTest, NamesAndIconOfTheProgram) {
    CTavolixApp app;
    app.InitApplication();
    EXPECT_EQ(QApplication::applicationName(), "Tavolix");
    EXPECT_EQ(QApplication::desktopFileName(), "tavolix");
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());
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
        CTavolixApp::SelectDisplayPlatform();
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
