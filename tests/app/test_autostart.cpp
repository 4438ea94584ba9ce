// The autostart entry and the two start-up check boxes: the Exec line, where the installed
// program is, the entry's state read back, and the boxes writing, removing and going back.
#include <unistd.h>

#include <QCheckBox>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "Autostart.h"
#include "ProgramFolder.h"
#include "StartupOptions.h"
#include "TavolixDlg.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << text;
}

// desktop-file-validate's verdict on the entry text: empty when it has nothing to say.
std::string Validate(const std::string& folder, const std::string& text) {
    const std::string path = folder + "/tavolix.desktop";
    WriteFile(path, text);
    const std::string out = folder + "/validate.out";
    const std::string command = "desktop-file-validate '" + path + "' >'" + out + "' 2>&1";
    const int status = std::system(command.c_str());
    return status == 0 ? ReadFile(out) : "status " + std::to_string(status) + ": " + ReadFile(out);
}

class AutostartTest : public AppFixture {
protected:
    std::string Config() const { return (desktop.folder / "config").string(); }
    std::string EntryPath() const { return Config() + "/autostart/tavolix.desktop"; }

    std::unique_ptr<CTavolixDlg> OpenMainWindow() {
        auto dlg = std::make_unique<CTavolixDlg>(desktop.context, ProgramFolder(), &trayHost);
        dlg->show();
        return dlg;
    }

    CScopedEnv configHome{"XDG_CONFIG_HOME", (desktop.folder / "config").c_str()};
};

// Paths with characters the Exec rules reserve are quoted, `%` doubled, backslashes escaped
// once for the quoting and once for the string; desktop-file-validate has nothing to say, and
// the entry reads back as one that runs tavolix.
TEST_F(AutostartTest, ExecLineQuotesWhatTheRulesReserve) {
    const bool bValidator = std::system("command -v desktop-file-validate >/dev/null") == 0;
    if (!bValidator && std::getenv("CI") != nullptr) {
        FAIL() << "desktop-file-validate is missing (scripts/packages.txt)";
    }
    struct Case {
        const char* program;
        bool bStart;
        const char* exec;
    };
    const Case cases[] = {
        {"/usr/local/bin/tavolix", false, "/usr/local/bin/tavolix"},
        {"/usr/local/bin/tavolix", true, "/usr/local/bin/tavolix --start"},
        {"/home/u/My Apps/tavolix", true, R"("/home/u/My Apps/tavolix" --start)"},
        {"/opt/100%/tavolix", false, "/opt/100%%/tavolix"},
        {"/opt/a$b/tavolix", false, R"("/opt/a\\$b/tavolix")"},
        {"/opt/it's/tavolix", false, R"("/opt/it's/tavolix")"},
        {R"(/opt/say "hi"/tavolix)", false, R"("/opt/say \\"hi\\"/tavolix")"},
        {R"(/opt/back\slash/tavolix)", false, R"("/opt/back\\\\slash/tavolix")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const std::string exec = autostart::ExecValue(c.program, c.bStart);
        EXPECT_EQ(exec, c.exec);
        const std::string text = autostart::EntryText(exec);
        EXPECT_NE(text.find("\nExec=" + exec + "\n"), std::string::npos);
        if (bValidator) {
            EXPECT_EQ(Validate(desktop.folder.string(), text), "");
        }
        WriteFile(EntryPath(), text);
        EXPECT_EQ(autostart::ReadState(EntryPath(), "/elsewhere/prog"), autostart::State::Enabled);
    }
}

// Installed, the entry runs the command in bin, where that command is the program.
TEST_F(AutostartTest, ProgramPathIsTheInstalledCommandWhereItLeadsToTheProgram) {
    const fs::path prefix = desktop.folder / "prefix";
    const fs::path program = prefix / "lib/tavolix/tavolix";
    WriteFile(program.string(), "program");
    EXPECT_EQ(autostart::ProgramPath(program.string()), program.string()) << "no command";
    fs::create_directories(prefix / "bin");
    fs::create_symlink("../lib/tavolix/tavolix", prefix / "bin/tavolix");
    EXPECT_EQ(autostart::ProgramPath(program.string()), (prefix / "bin/tavolix").string());

    const fs::path other = desktop.folder / "other/lib/tavolix/tavolix";
    WriteFile(other.string(), "another program");
    fs::create_directories(desktop.folder / "other/bin");
    fs::create_symlink(program, desktop.folder / "other/bin/tavolix");
    EXPECT_EQ(autostart::ProgramPath(other.string()), other.string()) << "leads elsewhere";
    const std::string build = ProgramFolder() + "/tavolix";
    EXPECT_EQ(autostart::ProgramPath(build), build);
}

// The box is the file: checked only for an entry that runs tavolix and is not turned off;
// checking writes ours, unchecking removes it; a write that fails is told and the box goes
// back.
TEST_F(AutostartTest, TheBoxWritesRemovesAndReadsTheEntry) {
    AddSamplePackage("sample.tvx");
    struct Case {
        const char* name;
        const char* entry;  // what the file holds at the start; null: no file
        bool checked;       // the box at the start
    };
    const Case cases[] = {
        {"absent", nullptr, false},
        {"ours", "[Desktop Entry]\nType=Application\nName=Tavolix\nExec=/x/tavolix --start\n",
         true},
        {"hidden", "[Desktop Entry]\nType=Application\nExec=tavolix\nHidden=true\n", false},
        {"turned off", "[Desktop Entry]\nExec=tavolix\nX-GNOME-Autostart-enabled=false\n", false},
        {"another program", "[Desktop Entry]\nExec=othertool\n", false},
        {"Exec elsewhere", "[Desktop Action x]\nExec=tavolix\n[Desktop Entry]\nExec=x\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Config() + "/autostart");
        if (c.entry != nullptr) {
            WriteFile(EntryPath(), c.entry);
        }
        auto dlg = OpenMainWindow();
        QCheckBox& box = dlg->m_pStartupOptions->m_chkAutostart;
        EXPECT_TRUE(box.isVisible());
        EXPECT_EQ(box.isChecked(), c.checked);
        if (!c.checked) {
            box.click();
            EXPECT_TRUE(box.isChecked());
            EXPECT_EQ(ReadFile(EntryPath()),
                      autostart::EntryText(autostart::ExecValue(ProgramFile(), false)));
        }
        box.click();
        EXPECT_FALSE(box.isChecked());
        EXPECT_FALSE(fs::exists(EntryPath()));
        EXPECT_TRUE(desktop.messages.boxes.empty());
    }

    // The folder cannot be made: a file stands in its place.
    fs::remove_all(Config() + "/autostart");
    WriteFile(Config() + "/autostart", "a file");
    auto dlg = OpenMainWindow();
    QCheckBox& box = dlg->m_pStartupOptions->m_chkAutostart;
    box.click();
    EXPECT_FALSE(box.isChecked()) << "back";
    ASSERT_EQ(desktop.messages.boxes.size(), 1u);
    const QString text = desktop.messages.boxes.front().text;
    EXPECT_TRUE(text.contains(QString::fromStdString(Config() + "/autostart")) &&
                text.contains("Not a directory"))
        << text.toStdString();
    EXPECT_EQ(desktop.messages.boxes.front().icon, IMessagePresenter::Icon::Warning);
    box.click();
    EXPECT_EQ(desktop.messages.boxes.size(), 2u) << "each time the user asks";
}

// The desktop's session settings may hide or remove the entry while the window is away: the
// box says so when it is shown again.
TEST_F(AutostartTest, TheBoxFollowsTheFileWhenTheWindowComesBack) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    QCheckBox& box = dlg->m_pStartupOptions->m_chkAutostart;
    box.click();
    dlg->hide();
    WriteFile(EntryPath(), ReadFile(EntryPath()) + "Hidden=true\n");
    dlg->show();
    EXPECT_FALSE(box.isChecked()) << "hidden";
    box.click();
    dlg->hide();
    fs::remove(EntryPath());
    dlg->show();
    EXPECT_FALSE(box.isChecked()) << "removed";
}

// The second box is the setting StartShowing; while the entry is there it follows with or
// without --start.
TEST_F(AutostartTest, StartShowingIsASettingAndTheEntrysStartOption) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    CStartupOptions& options = *dlg->m_pStartupOptions;
    EXPECT_FALSE(options.m_chkStartShowing.isChecked());
    options.m_chkStartShowing.click();
    EXPECT_EQ(Setting("StartShowing"), "1");
    EXPECT_FALSE(fs::exists(EntryPath())) << "only the setting";

    options.m_chkAutostart.click();
    EXPECT_NE(ReadFile(EntryPath()).find(" --start\n"), std::string::npos);
    options.m_chkStartShowing.click();
    EXPECT_EQ(Setting("StartShowing"), "0");
    EXPECT_EQ(ReadFile(EntryPath()).find("--start"), std::string::npos);
    options.m_chkStartShowing.click();
    EXPECT_NE(ReadFile(EntryPath()).find(" --start\n"), std::string::npos);
    EXPECT_TRUE(CTavolixDlg(desktop.context, ProgramFolder(), &trayHost)
                    .m_pStartupOptions->m_chkStartShowing.isChecked())
        << "read back at the next start";

    // The entry cannot be rewritten: the box goes back and the setting stays.
    fs::remove(EntryPath());
    fs::create_directory(EntryPath());
    options.m_chkStartShowing.click();
    EXPECT_TRUE(options.m_chkStartShowing.isChecked());
    EXPECT_EQ(Setting("StartShowing"), "1");
    EXPECT_EQ(desktop.messages.boxes.size(), 1u);
}

}  // namespace
