// Fixture of the application shell's tests: a private settings file, a fake tray, package folders.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "FakeTrayHost.h"
#include "GuiFixture.h"
#include "ProfileStore.h"
#include "Templates.h"

class AppFixture : public GuiFixture {
protected:
    void SetUp() override {
        RegisterTavolixTemplates();
        const char* tmp = std::getenv("TMPDIR");
        const std::filesystem::path base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
        std::filesystem::create_directories(base);
        std::string templ = (base / "tavolix-app-XXXXXX").string();
        ASSERT_NE(mkdtemp(templ.data()), nullptr);
        m_root = templ;
        // Every case starts from an empty settings file of its own.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        m_previousConfig = config != nullptr ? config : "";
        setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        std::filesystem::create_directories(m_root / "program");
    }

    void TearDown() override {
        setenv("XDG_CONFIG_HOME", m_previousConfig.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }

    std::string ProgramFolder() const { return (m_root / "program").string(); }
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

    static std::string Setting(const std::string& key) {
        return CProfileStore().ReadString("Main", key.c_str(), "<none>");
    }
    static void SetSetting(const std::string& key, const std::string& value) {
        CProfileStore().WriteString("Main", key.c_str(), value.c_str());
    }

    // Runs `steps` one after the other from inside a running message loop (a modal dialog's):
    // each step starts once the loop has handled what the step before caused.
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

    CFakeTrayScope tray;
    std::filesystem::path m_root;
    std::string m_previousConfig;
};
