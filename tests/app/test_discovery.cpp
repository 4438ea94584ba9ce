// Package discovery: what a scan lists and stores, selection changes, the lost-profile fallback.
#include <QTest>
#include <filesystem>
#include <memory>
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

// A new package sorted first takes number 1 and Position1; the others move up a number.
TEST_F(DiscoveryTest, PositionsFollowTheNumberNotTheFile) {
    AddFile("b.tvx");
    AddFile("c.tvx");
    SetSetting("Position1", "5");
    SetSetting("Position2", "7");
    auto dlg = OpenMainWindow();
    AddFile("a.tvx");
    dlg->m_btnRescan.click();

    EXPECT_EQ(Setting("File1"), PathOf("a.tvx"));
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 5);
    Choose(*dlg, 1);
    EXPECT_EQ(dlg->m_pIntervalPage->m_strPackagePath, PathOf("b.tvx"));
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 7);
    EXPECT_EQ(Setting("Position3"), "0");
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

// When the settings file cannot keep what the scan wrote, package n still gets its own file.
TEST_F(DiscoveryTest, UnwritableSettingsStillSelectTheChosenPackage) {
    std::filesystem::create_directories(desktop.settings.IniFile());
    AddFile("a.tvx");
    AddFile("b.tvx");
    auto dlg = OpenMainWindow();
    ASSERT_EQ(Setting("File1"), "<none>");

    EXPECT_EQ(dlg->m_pIntervalPage->m_strPackagePath, PathOf("a.tvx"));
    Choose(*dlg, 1);
    EXPECT_EQ(dlg->m_pIntervalPage->m_strPackagePath, PathOf("b.tvx"));
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPackageNumber, 2);
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 0);
}

}  // namespace
