// Hostile packages through the program itself: the main window's list picks the package, Start
// loads it, the virtual clock shows it, and the choice of another package saves the position.
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "HostilePackages.h"
#include "IntervalPage.h"
#include "ProcessStatus.h"
#include "TavolixDlg.h"

namespace {

namespace fs = std::filesystem;

// Enough zeros to overflow any bound the loader would have, few enough to inflate quickly;
// bench/hostile takes a gigabyte.
constexpr std::uint64_t kBombBytes = std::uint64_t{256} << 20;
// Room for the loader's buffers and one entry, far below what a bomb or a claimed length
// would take if anything believed it.
constexpr long kPeakGrowthCapKb = 64 * 1024;

// The process's peak resident memory (VmHWM) in kB.
long PeakRssKb() {
    const long kb = ProcessStatusKb("VmHWM:");
    if (kb < 0) {
        ADD_FAILURE() << "no VmHWM in /proc/self/status";
        return 0;
    }
    return kb;
}
// Drops the peak to the present size, so that a row measures its own load also where the rows
// share one process: an earlier, higher peak would hide its growth.
long ResetPeakRssKb() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return PeakRssKb();
}

class HostilePackageTest : public AppFixture, public testing::WithParamInterface<hostile::Case> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Sorted after every hostile one, so it is number 2 and the hostile one number 1.
        hostile::WritePackage(PathOf("good.tvx"), hostile::EntriesStream("G", 3));
    }
    // The window saves its position as it goes, so it goes while the settings are still ours.
    void TearDown() override {
        m_dlg.reset();
        AppFixture::TearDown();
    }

    CIntervalPage& Page() { return *m_dlg->m_pIntervalPage; }

    // The events until the load under way is done: a bomb's load goes on in slices.
    void FinishLoad() {
        while (Page().IsLoading()) {
            QApplication::processEvents();
        }
    }
    void ClickStart() {
        m_dlg->m_btnStart.click();
        FinishLoad();
    }
    void Choose(int k) {
        m_dlg->m_cboPackages.setCurrentIndex(k);
        emit m_dlg->m_cboPackages.activated(k);
    }

    // The interval passes; the caption the popup then shows, "<none>" if it shows nothing.
    std::string ShowNext() {
        if (!Page().m_timerShow->isActive()) {
            return "<not scheduled>";
        }
        desktop.clock.advance(NextDue(*Page().m_timerShow) - desktop.clock.now() + 100);
        const CObjData* entry = Page().m_popup.m_pEntry;
        return entry != nullptr ? entry->GetCaption() : "<none>";
    }
    // The shown entry slides out, stays its 240 s and goes; the page loads the next one.
    void DismissShown() {
        for (int i = 0; i < 400 && !Page().m_timerDismiss->isActive(); ++i) {
            desktop.clock.advance(10);
        }
        ASSERT_TRUE(Page().m_timerDismiss->isActive());
        desktop.clock.advance(NextDue(*Page().m_timerDismiss) - desktop.clock.now());
        FinishLoad();
    }

    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const QString& text : desktop.messages.texts()) {
            texts.push_back(text.toStdString());
        }
        return texts;
    }

    std::unique_ptr<CTavolixDlg> m_dlg;
};

TEST_P(HostilePackageTest, OneMessageThePositionRuleAndTheScheduleGoesOn) {
    const hostile::Case& row = GetParam();
    const fs::path bad = PathOf("bad.tvx");
    ASSERT_NO_THROW(row.make(bad));
    SetSetting("Position1", std::to_string(row.start));
    m_dlg = std::make_unique<CTavolixDlg>(desktop.context, ProgramFolder(), &trayHost);
    ASSERT_EQ(Page().GetPackagePath(), bad.string());
    ASSERT_EQ(Page().m_nPosition, row.start);

    const long peakBefore = ResetPeakRssKb();
    ClickStart();
    if (row.change) {
        ASSERT_TRUE(BoxTexts().empty());
        ASSERT_EQ(Page().m_nPosition, 3);
        ASSERT_EQ(ShowNext(), "E3");
        ASSERT_NO_THROW(row.change(bad));
        DismissShown();
    }
    EXPECT_LT(PeakRssKb() - peakBefore, kPeakGrowthCapKb) << "peak resident memory grew (kB)";

    const std::vector<std::string> expectedBoxes =
        row.message.empty() ? std::vector<std::string>{}
                            : std::vector<std::string>{std::string(row.message)};
    EXPECT_EQ(BoxTexts(), expectedBoxes);
    EXPECT_EQ(Page().m_nPosition, row.after);
    if (row.message.empty()) {
        EXPECT_EQ(ShowNext(), row.caption);
    } else {
        EXPECT_FALSE(Page().m_timerShow->isActive()) << "nothing is due";
    }

    // Choosing the good package saves the hostile one's position, and the schedule runs on.
    Choose(1);
    EXPECT_EQ(Setting("Position1"), std::to_string(row.after));
    desktop.messages.boxes.clear();
    ClickStart();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(ShowNext(), "G0");
    DismissShown();
    EXPECT_EQ(ShowNext(), "G1");
    EXPECT_TRUE(BoxTexts().empty());
}

std::string RowName(const testing::TestParamInfo<hostile::Case>& row) {
    return row.param.id;
}

INSTANTIATE_TEST_SUITE_P(hostile, HostilePackageTest, testing::ValuesIn(hostile::Cases(kBombBytes)),
                         RowName);

}  // namespace

namespace hostile {
// A failing row names its case instead of dumping the bytes of its functions.
void PrintTo(const Case& row, std::ostream* os) {
    *os << row.name;
}
}  // namespace hostile
