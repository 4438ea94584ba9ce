// Fixture of the application shell's tests: the fake desktop, a program folder with packages.
#pragma once

#include <gtest/gtest.h>

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FakeDesktop.h"
#include "ScopedEnv.h"
#include "Settings.h"
#include "TrayHost.h"

// A tray that is there, so that hiding to it hides.
class CFakeTrayHost : public ITrayHost {
public:
    bool isAvailable() const override { return available; }
    TrayHostKind kind() const override { return TrayHostKind::XEmbed; }
    bool available = true;
};

class AppFixture : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(desktop.folder / "program"); }

    std::string ProgramFolder() const { return (desktop.folder / "program").string(); }
    // The user's packages folder, under the test's own data folder.
    std::string UserFolder() const { return (desktop.folder / "data/tavolix/packages").string(); }
    std::string PathOf(const std::string& name) const { return ProgramFolder() + "/" + name; }

    // A copy of the bundled sample package under `name` in the program folder.
    void AddSamplePackage(const std::string& name) {
        std::filesystem::copy_file(std::string(TAVOLIX_BIN_DIR) + "/sample.tvx", PathOf(name),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A file that only its name makes a package; loading it fails.
    void AddFile(const std::string& name, const std::string& content = "not a zip") {
        std::ofstream(PathOf(name)) << content;
    }

    std::string Setting(const std::string& key) {
        return desktop.settings.ReadString(settings::kSection, key.c_str(), "<none>");
    }
    void SetSetting(const std::string& key, const std::string& value) {
        desktop.settings.WriteString(settings::kSection, key.c_str(), value.c_str());
    }

    // Runs `steps` one after the other from inside a running event loop: each step starts once
    // the loop has handled what the step before caused.
    static void RunInLoop(QObject* context, std::vector<std::function<void()>> steps) {
        if (steps.empty()) {
            return;
        }
        auto first = steps.front();
        steps.erase(steps.begin());
        QTimer::singleShot(0, context, [context, first, rest = std::move(steps)]() mutable {
            first();
            RunInLoop(context, std::move(rest));
        });
    }

    CFakeDesktop desktop;
    CScopedEnv dataHome{"XDG_DATA_HOME", (desktop.folder / "data").c_str()};
    CFakeTrayHost trayHost;
};
