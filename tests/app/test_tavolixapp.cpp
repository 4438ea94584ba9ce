// The application object: one running copy, the main window for the program's life, Quit.
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "InstanceChannel.h"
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

// Even when the running copy never answers (it is stuck, or holds the lock without listening).
TEST_F(TavolixAppTest, SecondCopyEndsAtOnceWithoutAnyWindow) {
    const std::string folder = LockFolder("running");
    CSingleInstanceLock running(folder);
    ASSERT_EQ(running.GetState(), CSingleInstanceLock::State::Acquired);
    AddSamplePackage("sample.tvx");
    const auto widgetsBefore = QApplication::allWidgets().size();

    CTavolixApp app(folder, ProgramFolder(), &desktop.context);
    app.m_nRequestTimeout = 100;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.GetExitCode(), 0);
    EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    EXPECT_TRUE(desktop.messages.boxes.empty());
    EXPECT_EQ(Setting("File1"), "<none>");
}

// A second start, made as the program makes it (a second application object with the same
// lock folder, on a thread of its own since the running copy answers on this one), brings the
// window back from the tray and from the taskbar, and ends with status 0 having made nothing.
TEST_F(TavolixAppTest, SecondStartBringsTheRunningCopysWindowBack) {
    const std::string folder = LockFolder("show");
    // What a crashed copy left: the new one takes the socket's place over.
    std::ofstream(folder + "/" + CTavolixApp::kSocketName) << "stale";
    AddSamplePackage("sample.tvx");
    CTavolixApp app(folder, ProgramFolder(), &desktop.context);
    const auto secondStart = [&] {
        int exitCode = -1;
        const auto widgetsBefore = QApplication::allWidgets().size();
        std::thread second([&] {
            CTavolixApp copy(folder, ProgramFolder(), &desktop.context);
            copy.InitInstance();
            exitCode = copy.GetExitCode();
        });
        // The answer needs this thread's loop: wait in it for the copy to end.
        std::atomic<bool> ended = false;
        std::thread watcher([&] {
            second.join();
            ended = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
        watcher.join();
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(QApplication::allWidgets().size(), widgetsBefore);
    };
    const auto shownActive = [&] {
        CTavolixDlg* dlg = app.m_pMainWnd;
        return QTest::qWaitForWindowActive(dlg) && dlg->isVisible() && !dlg->isMinimized() &&
               !dlg->m_bHidden;
    };
    QWidget other;
    const auto focusElsewhere = [&] {
        other.show();
        other.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
    };
    EXPECT_TRUE(RunUntilQuit(app, [&] {
        CTavolixDlg* dlg = app.m_pMainWnd;
        dlg->m_btnStart.click();  // minimised: the offscreen desktop has no tray
        ASSERT_TRUE(dlg->isMinimized());
        focusElsewhere();
        secondStart();
        EXPECT_TRUE(shownActive());

        dlg->hide();  // as in the tray
        dlg->m_bHidden = true;
        secondStart();
        EXPECT_TRUE(shownActive());

        focusElsewhere();  // shown but behind another window
        secondStart();
        EXPECT_TRUE(shownActive());
    }));
    EXPECT_EQ(desktop.messages.boxes.size(), 1U);  // that there is no tray, nothing else
}

// The request is a line with a command word: what the running copy does not know it says so,
// and a line too long to be a request gets no answer. Clients that connect and say nothing, or
// half a line, hold nothing up, however many there are.
TEST_F(TavolixAppTest, RunningCopyAnswersEachRequestLine) {
    const std::string folder = LockFolder("answers");
    const std::string path = folder + "/" + CTavolixApp::kSocketName;
    AddSamplePackage("sample.tvx");
    CTavolixApp app(folder, ProgramFolder(), &desktop.context);
    // The client runs on a thread of its own: the answer needs this thread's loop.
    const auto ask = [&](const std::string& request) {
        std::string answer = "<none>";
        std::thread client([&] {
            channel::CClient socket(5000);
            if (socket.Connect(path)) {
                answer = "<not connected>";
                return;
            }
            std::string line;
            if (!socket.Send(request) && !socket.ReceiveLine(line)) {
                answer = line;
            }
        });
        std::atomic<bool> done = false;
        std::thread watcher([&] {
            client.join();
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        watcher.join();
        return answer;
    };
    const auto silent = [&] {
        channel::CClient socket(1000);
        EXPECT_FALSE(socket.Connect(path));
        return socket;
    };
    EXPECT_TRUE(RunUntilQuit(app, [&] {
        EXPECT_EQ(ask("show\n"), "ok");
        EXPECT_EQ(ask("  show   extra words\n"), "ok");
        EXPECT_EQ(ask("next\n"), "unknown command: next");
        EXPECT_EQ(ask("\n"), "unknown command: ");
        EXPECT_EQ(ask(std::string(4096, 'x')), "<none>");
        EXPECT_EQ(ask(std::string(2000, 'x') + "\n"), "<none>");

        channel::CClient quiet = silent();
        channel::CClient half = silent();
        EXPECT_FALSE(half.Send("sh"));
        EXPECT_EQ(ask("show\n"), "ok");
        std::vector<channel::CClient> crowd;
        for (int i = 0; i < 40; ++i) {
            crowd.push_back(silent());
        }
        EXPECT_EQ(ask("show\n"), "ok");
        // The first silent ones were let go to make room.
        std::string line;
        EXPECT_EQ(quiet.ReceiveLine(line).kind, channel::ErrorKind::Closed);
    }));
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

// The setting StartShowing starts the schedule at launch as --start does, the window never
// shown as it is otherwise (here, without a tray, it is minimised); anything but 1 does not.
TEST_F(TavolixAppTest, StartsShowingAtLaunchWhenTheSettingSaysSo) {
    AddSamplePackage("sample.tvx");
    const std::pair<const char*, bool> cases[] = {
        {nullptr, false}, {"0", false}, {"yes", false}, {"1", true}};
    for (const auto& [setting, bStarts] : cases) {
        SCOPED_TRACE(setting != nullptr ? setting : "absent");
        desktop.settings.WriteString(settings::kSection, settings::kStartShowing, setting);
        CTavolixApp app(LockFolder(setting != nullptr ? setting : "absent"), ProgramFolder(),
                        &desktop.context);
        bool bStarted = false;
        bool bShown = false;
        RunUntilQuit(app, [&] {
            bStarted = app.m_pMainWnd->m_pIntervalPage->m_timerShow->isActive();
            bShown = app.m_pMainWnd->isVisible() && !app.m_pMainWnd->isMinimized();
        });
        EXPECT_EQ(bStarted, bStarts);
        EXPECT_EQ(bShown, !bStarts);
    }
}

// The end signals take this path: it ends the loop from inside whatever loop is open, also a
// box that close() would keep and a box that comes up after the first, and saves as Quit does.
TEST_F(TavolixAppTest, ExitInstanceEndsTheLoopFromEveryNestedLoop) {
    AddSamplePackage("sample.tvx");
    const auto box = [](CTavolixApp& app, QMessageBox::StandardButtons buttons) {
        QMessageBox message(QMessageBox::Information, "Tavolix", "File not found!", buttons,
                            app.m_pMainWnd);
        message.exec();
    };
    const struct {
        const char* state;
        std::function<void(CTavolixApp&)> open;
    } states[] = {
        {"a message box", [&](CTavolixApp& app) { box(app, QMessageBox::Ok); }},
        {"a box without an escape button",
         [&](CTavolixApp& app) { box(app, QMessageBox::Yes | QMessageBox::No); }},
        {"a second box after the first",
         [&](CTavolixApp& app) {
             box(app, QMessageBox::Ok);
             box(app, QMessageBox::Ok);
         }},
        {"the tray menu's own loop",
         [&](CTavolixApp& app) { app.m_pMainWnd->m_trayMenu.exec(QPoint(10, 10)); }},
        {"the tray menu shown",
         [&](CTavolixApp& app) {
             app.m_pMainWnd->m_trayMenu.popup(QPoint(10, 10));
             QTest::keyClick(&app.m_pMainWnd->m_trayMenu, Qt::Key_Escape);  // and closed again
             app.m_pMainWnd->m_trayMenu.popup(QPoint(10, 10));
         }},
    };
    int run = 0;
    for (const auto& s : states) {
        SCOPED_TRACE(s.state);
        CTavolixApp app(LockFolder(("signals-" + std::to_string(++run)).c_str()), ProgramFolder(),
                        &desktop.context);
        bool returned = false;
        EXPECT_TRUE(RunUntilQuit(
            app, [&] { app.m_pMainWnd->m_pIntervalPage->m_nPosition = 2 + run; },
            [&] {
                QTimer::singleShot(50, [&app] { app.ExitInstance(); });
                s.open(app);
                returned = true;
            }));
        EXPECT_TRUE(returned);
        EXPECT_EQ(Setting("Position1"), std::to_string(2 + run));
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

// --start: the schedule starts as the window is made, and the window never comes up on its
// own (the offscreen desktop has no tray, so it is minimised, as Start does there). With no
// package, what Start says then.
TEST_F(TavolixAppTest, StartAtLaunchStartsWithoutShowingTheWindow) {
    for (const bool withPackage : {true, false}) {
        SCOPED_TRACE(withPackage ? "a package" : "no package");
        if (withPackage) {
            AddSamplePackage("sample.tvx");
        } else {
            std::filesystem::remove(PathOf("sample.tvx"));
        }
        desktop.messages.boxes.clear();
        CTavolixApp app(LockFolder(withPackage ? "start" : "start-none"), ProgramFolder(),
                        &desktop.context);
        app.m_bStartAtLaunch = true;
        bool shownNormally = true;
        bool waiting = false;
        RunUntilQuit(app, [&] {
            CTavolixDlg* dlg = app.m_pMainWnd;
            shownNormally = dlg->isVisible() && !dlg->isMinimized();
            waiting = dlg->m_pIntervalPage->m_timerShow->isActive();
        });
        EXPECT_FALSE(shownNormally);
        EXPECT_EQ(waiting, withPackage);
        std::vector<QString> told = desktop.messages.texts();
        ASSERT_FALSE(told.empty());
        EXPECT_TRUE(told.front().contains("no system tray")) << told.front().toStdString();
        if (!withPackage) {
            EXPECT_EQ(told.back(), "File not found!");
        }
    }
}

// A later start with --start starts a running copy that has not started, and leaves one that
// has as it is: the entry waiting stays the one that comes.
TEST_F(TavolixAppTest, LaterStartWithStartStartsTheRunningCopyOnce) {
    const std::string folder = LockFolder("start-later");
    AddSamplePackage("sample.tvx");
    CTavolixApp app(folder, ProgramFolder(), &desktop.context);
    const auto laterStart = [&] {
        std::atomic<bool> ended = false;
        std::thread later([&] {
            CTavolixApp copy(folder, ProgramFolder(), &desktop.context);
            copy.m_bStartAtLaunch = true;
            copy.InitInstance();
            ended = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 10000));
        later.join();
    };
    EXPECT_TRUE(RunUntilQuit(app, [&] {
        CIntervalPage* page = app.m_pMainWnd->m_pIntervalPage;
        ASSERT_FALSE(page->m_timerShow->isActive());
        laterStart();
        EXPECT_TRUE(page->m_timerShow->isActive());
        EXPECT_TRUE(app.m_pMainWnd->isMinimized());  // no tray offscreen

        desktop.clock.advance(5000);
        const CObjData* waiting = page->m_pCurrentEntry.get();
        laterStart();
        EXPECT_EQ(page->m_pCurrentEntry.get(), waiting);
        desktop.clock.advance(5000);
        EXPECT_EQ(page->m_popup.m_pEntry, waiting);  // the first interval, not a new one
    }));
}

// With no folder to lock in, the program says so and ends, rather than run unchecked.
TEST_F(TavolixAppTest, NoLockAtAllSaysSoAndEndsWithStatusOne) {
    const std::string notAFolder = (desktop.folder / "file").string();
    std::ofstream(notAFolder) << "x";
    AddSamplePackage("sample.tvx");
    CTavolixApp app(notAFolder, ProgramFolder(), &desktop.context);
    EXPECT_FALSE(RunUntilQuit(app));
    EXPECT_EQ(app.GetExitCode(), 1);
    ASSERT_EQ(desktop.messages.boxes.size(), 1U);
    const auto& told = desktop.messages.boxes.front();
    EXPECT_EQ(told.icon, IMessagePresenter::Icon::Warning);
    EXPECT_TRUE(told.text.contains(QString::fromStdString(notAFolder + "/Tavolix_Event.lock: ")))
        << told.text.toStdString();
    EXPECT_TRUE(told.text.contains("Not a directory")) << told.text.toStdString();
    EXPECT_EQ(Setting("File1"), "<none>");  // no window was made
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
