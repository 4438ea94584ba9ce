// Package discovery: what a scan lists and stores, selection changes, the lost-profile fallback.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "IntervalPage.h"
#include "TavolixDlg.h"

namespace {

class DiscoveryTest : public AppFixture {
protected:
    std::unique_ptr<CTavolixDlg> OpenMainWindow() {
        return std::make_unique<CTavolixDlg>(desktop.context, ProgramFolder(), &trayHost);
    }

    static std::vector<std::string> ListItems(CTavolixDlg& dlg) {
        std::vector<std::string> items;
        for (int i = 0; i < dlg.m_cboPackages.count(); ++i) {
            items.push_back(dlg.m_cboPackages.itemText(i).toStdString());
        }
        return items;
    }

    // The user picks item k of the package list, also the one already chosen.
    static void Choose(CTavolixDlg& dlg, int k) {
        dlg.m_cboPackages.setCurrentIndex(k);
        emit dlg.m_cboPackages.activated(k);
    }
};

TEST_F(DiscoveryTest, ListsMatchingEntriesInNameOrderAndNumbersThem) {
    AddFile("b.tvx");
    AddFile("a.tvx");
    AddFile("C.TVX");
    AddFile("notes.txt");
    AddFile("a.tvx.bak");
    std::filesystem::create_directory(PathOf("x.tvx"));
    SetSetting("Position1", "3");
    SetSetting("Position3", "8");

    auto dlg = OpenMainWindow();

    const std::vector<std::string> expected = {"C.TVX", "a.tvx", "b.tvx", "x.tvx"};
    EXPECT_EQ(ListItems(*dlg), expected);
    EXPECT_EQ(dlg->m_cboPackages.currentIndex(), 0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(dlg->m_packagePaths[i], PathOf(expected[i]));
        EXPECT_EQ(Setting("File" + n), PathOf(expected[i])) << n;
    }
    // Stored positions stay; the others are written as 0.
    EXPECT_EQ(Setting("Position1"), "3");
    EXPECT_EQ(Setting("Position2"), "0");
    EXPECT_EQ(Setting("Position3"), "8");
    EXPECT_EQ(Setting("Position4"), "0");

    CIntervalPage& page = *dlg->m_pIntervalPage;
    EXPECT_EQ(page.m_strPackagePath, PathOf("C.TVX"));
    EXPECT_EQ(page.m_nPackageNumber, 1);
    EXPECT_EQ(page.m_nPosition, 3);
    EXPECT_FALSE(page.m_bNoPackages);
    EXPECT_TRUE(dlg->m_btnStart.isEnabled());
    EXPECT_EQ(dlg->m_lblStatus.text(), "");
}

TEST_F(DiscoveryTest, TenthPackageUsesPlainDecimalKeys) {
    for (int i = 1; i <= 10; ++i) {
        AddFile((i < 10 ? "p0" : "p") + std::to_string(i) + ".tvx");
    }
    SetSetting("Position10", "5");
    auto dlg = OpenMainWindow();

    EXPECT_EQ(Setting("File10"), PathOf("p10.tvx"));
    EXPECT_EQ(Setting("File010"), "<none>");
    Choose(*dlg, 9);
    EXPECT_EQ(dlg->m_pIntervalPage->m_strPackagePath, PathOf("p10.tvx"));
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPackageNumber, 10);
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 5);
}

TEST_F(DiscoveryTest, EmptyFolderDisablesStartAndSaysSoInRed) {
    AddFile("readme.txt");
    auto dlg = OpenMainWindow();

    EXPECT_EQ(dlg->m_cboPackages.count(), 0);
    EXPECT_EQ(dlg->m_cboPackages.currentIndex(), -1);
    EXPECT_FALSE(dlg->m_btnStart.isEnabled());
    EXPECT_EQ(dlg->m_lblStatus.text(), "No files founded !");
    EXPECT_EQ(dlg->m_lblStatus.m_crText, QColor(255, 0, 0));
    EXPECT_TRUE(dlg->m_pIntervalPage->m_bNoPackages);
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPackageNumber, 0);
    EXPECT_EQ(Setting("File1"), "<none>");
}

TEST_F(DiscoveryTest, ScanFindingNothingLeavesThePageOnTheEarlierPackage) {
    AddFile("a.tvx");
    AddFile("b.tvx");
    auto dlg = OpenMainWindow();
    Choose(*dlg, 1);
    dlg->m_pIntervalPage->m_nPosition = 4;

    std::filesystem::remove(PathOf("a.tvx"));
    std::filesystem::remove(PathOf("b.tvx"));
    dlg->m_btnRescan.click();

    CIntervalPage& page = *dlg->m_pIntervalPage;
    EXPECT_EQ(page.m_strPackagePath, PathOf("b.tvx"));
    EXPECT_EQ(page.m_nPackageNumber, 2);
    EXPECT_EQ(page.m_nPosition, 4);
    EXPECT_TRUE(page.m_bNoPackages);
    EXPECT_EQ(dlg->m_cboPackages.count(), 0);
    EXPECT_FALSE(dlg->m_btnStart.isEnabled());
    EXPECT_EQ(dlg->m_lblStatus.text(), "No files founded !");

    // Found again: back to package 1, the status line cleared.
    AddFile("c.tvx");
    dlg->m_btnRescan.click();
    EXPECT_EQ(page.m_strPackagePath, PathOf("c.tvx"));
    EXPECT_EQ(page.m_nPackageNumber, 1);
    EXPECT_FALSE(page.m_bNoPackages);
    EXPECT_TRUE(dlg->m_btnStart.isEnabled());
    EXPECT_EQ(dlg->m_lblStatus.text(), "");
}

// A rescan keeps the package in use chosen, at its place in memory, under its new number; the
// others keep their own positions under their new numbers, and a new package starts at 0.
TEST_F(DiscoveryTest, RescanKeepsThePackageInUseAndItsPlace) {
    AddFile("b.tvx");
    AddFile("c.tvx");
    SetSetting("Position1", "5");
    SetSetting("Position2", "7");
    auto dlg = OpenMainWindow();
    CIntervalPage& page = *dlg->m_pIntervalPage;
    Choose(*dlg, 1);
    page.m_nPosition = 9;  // the schedule moved on
    AddFile("a.tvx");
    dlg->m_btnRescan.click();

    EXPECT_EQ(ListItems(*dlg), (std::vector<std::string>{"a.tvx", "b.tvx", "c.tvx"}));
    EXPECT_EQ(dlg->m_cboPackages.currentIndex(), 2);
    EXPECT_EQ(page.m_strPackagePath, PathOf("c.tvx"));
    EXPECT_EQ(page.m_nPackageNumber, 3);
    EXPECT_EQ(page.m_nPosition, 9);
    EXPECT_EQ(Setting("File3"), PathOf("c.tvx"));
    EXPECT_EQ(Setting("Position3"), "9");
    EXPECT_EQ(Setting("File1"), PathOf("a.tvx"));
    EXPECT_EQ(Setting("Position1"), "0");
    EXPECT_EQ(Setting("Position2"), "5");
    Choose(*dlg, 1);
    EXPECT_EQ(page.m_strPackagePath, PathOf("b.tvx"));
    EXPECT_EQ(page.m_nPosition, 5);

    // A package removed from the front: the later ones move up, their places with them.
    Choose(*dlg, 0);
    page.m_nPosition = 4;
    Choose(*dlg, 2);
    std::filesystem::remove(PathOf("a.tvx"));
    dlg->m_btnRescan.click();
    EXPECT_EQ(ListItems(*dlg), (std::vector<std::string>{"b.tvx", "c.tvx"}));
    EXPECT_EQ(Setting("Position1"), "5");
    EXPECT_EQ(Setting("Position2"), "9");
    AddFile("a.tvx");
    dlg->m_btnRescan.click();
    EXPECT_EQ(Setting("Position1"), "0");  // a package that comes back starts again
    EXPECT_EQ(Setting("Position2"), "5");
    Choose(*dlg, 1);
    EXPECT_EQ(page.m_nPosition, 5);

    // The package in use gone: the first is chosen, as at a start.
    std::filesystem::remove(PathOf("b.tvx"));
    dlg->m_btnRescan.click();
    EXPECT_EQ(page.m_strPackagePath, PathOf("a.tvx"));
    EXPECT_EQ(page.m_nPackageNumber, 1);
    EXPECT_EQ(dlg->m_cboPackages.currentIndex(), 0);
}

// An entry loaded before a rescan renumbered its package counts there once it has been seen.
TEST_F(DiscoveryTest, AnEntryWaitingThroughARescanCountsUnderTheNewNumber) {
    AddSamplePackage("b.tvx");
    auto dlg = OpenMainWindow();
    CIntervalPage& page = *dlg->m_pIntervalPage;
    page.Start();
    ASSERT_TRUE(page.m_timerShow->isActive());
    AddSamplePackage("a.tvx");
    dlg->m_btnRescan.click();
    ASSERT_EQ(page.m_nPackageNumber, 2);

    desktop.clock.advance(page.m_nInterval * 1000);
    QSignalSpy shown(&page.m_popup, &CMsgWnd::shown);
    for (int i = 0; i < 200 && shown.isEmpty(); ++i) {
        desktop.clock.advance(100);
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(page.m_nPosition, 1);
    EXPECT_EQ(Setting("Position2"), "1");
    EXPECT_EQ(Setting("Position1"), "0");
}

// The package chosen last is chosen again at the next start while it is there, with its place.
TEST_F(DiscoveryTest, RemembersTheChosenPackageWhileItIsThere) {
    AddFile("a.tvx");
    AddFile("b.tvx");
    AddFile("c.tvx");
    OpenMainWindow();  // a first run: the first package
    EXPECT_EQ(Setting("Package"), "<none>");
    {
        auto dlg = OpenMainWindow();
        Choose(*dlg, 2);
        dlg->m_pIntervalPage->m_nPosition = 4;
    }
    EXPECT_EQ(Setting("Package"), "c.tvx");
    {
        auto dlg = OpenMainWindow();
        EXPECT_EQ(dlg->m_cboPackages.currentIndex(), 2);
        EXPECT_EQ(dlg->m_pIntervalPage->m_strPackagePath, PathOf("c.tvx"));
        EXPECT_EQ(dlg->m_pIntervalPage->m_nPackageNumber, 3);
        EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 4);
    }
    // Gone: the first, as always; the choice stays for when it comes back.
    std::filesystem::remove(PathOf("c.tvx"));
    {
        auto dlg = OpenMainWindow();
        EXPECT_EQ(dlg->m_cboPackages.currentIndex(), 0);
        EXPECT_EQ(dlg->m_pIntervalPage->m_strPackagePath, PathOf("a.tvx"));
    }
    EXPECT_EQ(Setting("Package"), "c.tvx");
    AddFile("c.tvx");
    EXPECT_EQ(OpenMainWindow()->m_pIntervalPage->m_strPackagePath, PathOf("c.tvx"));
}

TEST_F(DiscoveryTest, ChoosingAPackageSavesTheOneInUseFirst) {
    AddFile("a.tvx");
    AddFile("b.tvx");
    SetSetting("Position2", "6");
    auto dlg = OpenMainWindow();
    CIntervalPage& page = *dlg->m_pIntervalPage;
    page.m_nPosition = 7;  // the schedule moved on

    // From the keyboard, as a user does on the closed list.
    QTest::keyClick(&dlg->m_cboPackages, Qt::Key_Down);
    EXPECT_EQ(Setting("File1"), PathOf("a.tvx"));
    EXPECT_EQ(Setting("Position1"), "7");
    EXPECT_EQ(page.m_strPackagePath, PathOf("b.tvx"));
    EXPECT_EQ(page.m_nPackageNumber, 2);
    EXPECT_EQ(page.m_nPosition, 6);

    // The same package again: saved and read back unchanged.
    page.m_nPosition = 9;
    Choose(*dlg, 1);
    EXPECT_EQ(Setting("Position2"), "9");
    EXPECT_EQ(page.m_nPackageNumber, 2);
    EXPECT_EQ(page.m_nPosition, 9);

    // Back to the first: its saved position returns.
    Choose(*dlg, 0);
    EXPECT_EQ(page.m_strPackagePath, PathOf("a.tvx"));
    EXPECT_EQ(page.m_nPosition, 7);
}

// A file only its name makes a package, in the user's folder.
void AddUserFile(const std::string& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/" + name) << "not a zip";
}

// The user's folder is made on the first start and listed with the program's, in one name
// order; a package there hides the program's package of the same name.
TEST_F(DiscoveryTest, ListsTheUserFolderWithTheProgramFolder) {
    ASSERT_FALSE(std::filesystem::exists(UserFolder()));
    EXPECT_EQ(OpenMainWindow()->GetUserFolder(), UserFolder());
    EXPECT_TRUE(std::filesystem::is_directory(UserFolder()));

    AddFile("a.tvx");
    AddFile("same.tvx");
    AddFile("d.tvx");
    AddUserFile(UserFolder(), "b.tvx");
    AddUserFile(UserFolder(), "same.tvx");
    AddUserFile(UserFolder(), "C.TVX");
    auto dlg = OpenMainWindow();
    const std::string user = UserFolder() + "/";
    EXPECT_EQ(dlg->m_packagePaths,
              (std::vector<std::string>{user + "C.TVX", PathOf("a.tvx"), user + "b.tvx",
                                        PathOf("d.tvx"), user + "same.tvx"}));
    EXPECT_EQ(ListItems(*dlg),
              (std::vector<std::string>{"C.TVX", "a.tvx", "b.tvx", "d.tvx", "same.tvx"}));
    EXPECT_EQ(Setting("File5"), user + "same.tvx");

    // Only the user's folder has packages: they are enough.
    for (const char* name : {"a.tvx", "same.tvx", "d.tvx"}) {
        std::filesystem::remove(PathOf(name));
    }
    dlg->m_btnRescan.click();
    EXPECT_EQ(dlg->m_cboPackages.count(), 3);
    EXPECT_TRUE(dlg->m_btnStart.isEnabled());
}

class WatchTest : public DiscoveryTest {
protected:
    // The watch has seen a change and waits for the burst to settle.
    static bool ChangeSeen(CTavolixDlg& dlg) {
        return QTest::qWaitFor([&] { return dlg.m_packageWatch.m_timerSettle->isActive(); }, 5000);
    }
    void Settle() { desktop.clock.advance(CPackageWatch::kSettleMs); }
};

// Packages copied in or removed show up without Rescan, a burst in one scan, and the package
// in use stays chosen at its place.
TEST_F(WatchTest, ChangesInEitherFolderRescanOnceTheBurstSettles) {
    AddFile("m.tvx");
    AddFile("n.tvx");
    auto dlg = OpenMainWindow();
    CIntervalPage& page = *dlg->m_pIntervalPage;
    Choose(*dlg, 1);
    page.m_nPosition = 6;
    // Each scan fills the list in one go.
    QSignalSpy scans(dlg->m_cboPackages.model(), &QAbstractItemModel::rowsInserted);

    for (int i = 0; i < 100; ++i) {
        AddUserFile(UserFolder(), "a" + std::to_string(100 + i) + ".tvx");
    }
    ASSERT_TRUE(ChangeSeen(*dlg));
    EXPECT_EQ(dlg->m_cboPackages.count(), 2) << "not before the burst settles";
    Settle();
    QTest::qWait(100);  // anything of the burst still to come
    Settle();
    EXPECT_EQ(scans.size(), 1);
    EXPECT_EQ(dlg->m_cboPackages.count(), 102);
    EXPECT_EQ(dlg->m_cboPackages.currentText(), "n.tvx");
    EXPECT_EQ(page.m_strPackagePath, PathOf("n.tvx"));
    EXPECT_EQ(page.m_nPackageNumber, 102);
    EXPECT_EQ(page.m_nPosition, 6);
    EXPECT_EQ(Setting("Position102"), "6");

    std::filesystem::remove(PathOf("m.tvx"));
    ASSERT_TRUE(ChangeSeen(*dlg));
    Settle();
    EXPECT_EQ(scans.size(), 2);
    EXPECT_EQ(dlg->m_cboPackages.count(), 101);
    EXPECT_EQ(page.m_nPackageNumber, 101);
    EXPECT_EQ(page.m_nPosition, 6);
}

// No rescan under an open box or menu; it comes once they are closed.
TEST_F(WatchTest, WaitsWhileABoxIsOpen) {
    AddFile("b.tvx");
    auto dlg = OpenMainWindow();
    QDialog box(dlg.get());
    box.setModal(true);
    box.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &box);

    AddUserFile(UserFolder(), "a.tvx");
    ASSERT_TRUE(ChangeSeen(*dlg));
    Settle();
    Settle();
    EXPECT_EQ(dlg->m_cboPackages.count(), 1);
    EXPECT_TRUE(dlg->m_packageWatch.m_timerSettle->isActive()) << "it tries again";
    box.hide();
    Settle();
    EXPECT_EQ(ListItems(*dlg), (std::vector<std::string>{"a.tvx", "b.tvx"}));
    EXPECT_FALSE(dlg->m_packageWatch.m_timerSettle->isActive());
}

// A user folder made after the start (removed meanwhile) is watched from the next scan on.
TEST_F(WatchTest, AFolderMadeAnewIsWatchedAgain) {
    AddFile("b.tvx");
    auto dlg = OpenMainWindow();
    std::filesystem::remove_all(UserFolder());
    dlg->m_btnRescan.click();
    QTest::qWait(100);
    Settle();
    std::filesystem::create_directories(UserFolder());
    dlg->m_btnRescan.click();
    AddUserFile(UserFolder(), "a.tvx");
    ASSERT_TRUE(ChangeSeen(*dlg));
    Settle();
    EXPECT_EQ(dlg->m_cboPackages.count(), 2);
}

// What the program writes to standard error while this lives, its own lines only (Qt's
// warnings go there too). Through a pipe: a file would be cut by the full-disk case's size limit.
class CCapturedStderr {
public:
    CCapturedStderr() {
        std::fflush(stderr);
        if (pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
            m_old = dup(STDERR_FILENO);
            dup2(m_pipe[1], STDERR_FILENO);
        }
    }
    ~CCapturedStderr() {
        std::fflush(stderr);
        if (m_old >= 0) {
            dup2(m_old, STDERR_FILENO);
            close(m_old);
            close(m_pipe[0]);
            close(m_pipe[1]);
        }
    }
    std::string Text() {
        std::fflush(stderr);
        char buffer[4096];
        ssize_t got = 0;
        while (m_old >= 0 && (got = read(m_pipe[0], buffer, sizeof buffer)) > 0) {
            m_text.append(buffer, static_cast<std::size_t>(got));
        }
        std::istringstream lines(m_text);
        std::string line;
        std::string ours;
        while (std::getline(lines, line)) {
            if (line.rfind("tavolix: ", 0) == 0) {
                ours += line + '\n';
            }
        }
        return ours;
    }

private:
    int m_pipe[2] = {-1, -1};
    int m_old = -1;
    std::string m_text;
};

enum class SettingsFault { Folder, Fifo, FullDisk };

struct SettingsFaultCase {
    const char* name;
    SettingsFault fault;
    const char* reason;
};

class SettingsFaultTest : public DiscoveryTest,
                          public testing::WithParamInterface<SettingsFaultCase> {
protected:
    void TearDown() override {
        setrlimit(RLIMIT_FSIZE, &m_limit);
        signal(SIGXFSZ, SIG_DFL);
        alarm(0);
    }
    // A full disk, as a file size limit (SIGXFSZ ignored, so that writes fail with EFBIG).
    void LimitFileSize() {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{16, m_limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    rlimit m_limit = [] {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        return limit;
    }();
};

// A settings file that cannot be read or written: the user is told once which file and why,
// later failures go to standard error, and the packages are still listed and chosen, each
// under its own name and never with another package's position. What stands in the file's
// place is never replaced.
TEST_P(SettingsFaultTest, ReportedOnceAndNeverMixPackages) {
    const std::string ini = desktop.settings.IniFile();
    AddFile("a.tvx");
    AddFile("b.tvx");
    // b.tvx was package 1 and had come to entry 5 (kept where the file can be read).
    SetSetting("File1", PathOf("b.tvx"));
    SetSetting("Position1", "5");
    alarm(30);  // a blocking open ends the test instead of hanging it
    switch (GetParam().fault) {
        case SettingsFault::Folder:
            std::filesystem::remove(ini);
            std::filesystem::create_directories(ini);
            break;
        case SettingsFault::Fifo:
            std::filesystem::remove(ini);
            ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0);
            break;
        case SettingsFault::FullDisk:
            LimitFileSize();
            break;
    }
    const std::string reason = GetParam().reason;
    CCapturedStderr stderrText;
    {
        auto dlg = OpenMainWindow();
        CIntervalPage& page = *dlg->m_pIntervalPage;
        EXPECT_EQ(ListItems(*dlg), (std::vector<std::string>{"a.tvx", "b.tvx"}));
        EXPECT_EQ(page.m_strPackagePath, PathOf("a.tvx"));
        EXPECT_EQ(page.m_nPackageNumber, 1);
        EXPECT_EQ(page.m_nPosition, 0);
        ASSERT_EQ(desktop.messages.boxes.size(), 1u);
        const QString text = desktop.messages.boxes.front().text;
        EXPECT_TRUE(text.contains(QString::fromStdString(ini)) &&
                    text.contains(QString::fromStdString(reason)))
            << text.toStdString();
        EXPECT_EQ(desktop.messages.boxes.front().icon, IMessagePresenter::Icon::Warning);
        EXPECT_EQ(stderrText.Text(), "");

        Choose(*dlg, 1);
        EXPECT_EQ(page.m_strPackagePath, PathOf("b.tvx"));
        EXPECT_EQ(page.m_nPackageNumber, 2);
        EXPECT_EQ(page.m_nPosition, 0);
        EXPECT_EQ(desktop.messages.boxes.size(), 1u);
        EXPECT_NE(stderrText.Text().find(reason), std::string::npos) << stderrText.Text();
    }
    TearDown();
    switch (GetParam().fault) {
        case SettingsFault::Folder:
            EXPECT_TRUE(std::filesystem::is_directory(ini));
            break;
        case SettingsFault::Fifo:
            EXPECT_TRUE(std::filesystem::is_fifo(ini));
            break;
        case SettingsFault::FullDisk:
            EXPECT_EQ(Setting("File1"), PathOf("b.tvx"));
            EXPECT_EQ(Setting("Position1"), "5");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SettingsFaultTest,
    testing::Values(SettingsFaultCase{"Folder", SettingsFault::Folder, "not a regular file"},
                    SettingsFaultCase{"Fifo", SettingsFault::Fifo, "not a regular file"},
                    SettingsFaultCase{"FullDisk", SettingsFault::FullDisk, "File too large"}),
    [](const testing::TestParamInfo<SettingsFaultCase>& param) { return param.param.name; });

// A package whose name the settings cannot hold (a line break) sorts first: it is shown and
// loaded under its own name from its start, and File1 no longer names the package that was
// first before.
TEST_F(DiscoveryTest, PackageNameTheSettingsCannotHoldTakesNoOtherPosition) {
    AddFile("b.tvx");
    SetSetting("File1", PathOf("b.tvx"));
    SetSetting("Position1", "5");
    const std::string odd = "a\nx.tvx";
    AddFile(odd);
    auto dlg = OpenMainWindow();
    CIntervalPage& page = *dlg->m_pIntervalPage;

    EXPECT_EQ(ListItems(*dlg), (std::vector<std::string>{odd, "b.tvx"}));
    EXPECT_EQ(page.m_strPackagePath, PathOf(odd));
    EXPECT_EQ(page.m_nPosition, 0);
    EXPECT_EQ(Setting("File1"), "<none>");
    EXPECT_EQ(Setting("File2"), PathOf("b.tvx"));
    ASSERT_EQ(desktop.messages.boxes.size(), 1u);
    EXPECT_TRUE(desktop.messages.boxes.front().text.contains("line break"));

    Choose(*dlg, 1);
    page.m_nPosition = 3;
    Choose(*dlg, 0);
    EXPECT_EQ(page.m_strPackagePath, PathOf(odd));
    EXPECT_EQ(page.m_nPosition, 0);
    EXPECT_EQ(Setting("Position2"), "3");
}

}  // namespace
