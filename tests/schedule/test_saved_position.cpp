// The reading place across runs: the settings hold the first entry not yet shown at every
// moment, so a run that ends by Quit and one that is killed continue alike.
#include <fstream>
#include <iterator>
#include <sstream>

#include "SchedulerFixture.h"
#include "Settings.h"

namespace {

// RefusedReset: Reset while the box holds text that Start must correct first.
enum class Step { Start, Show, Out, Click, Dismiss, Reset, RefusedReset, ToFirst, ToSecond, End };

class SchedulerPositionTest : public SchedulerTest {
protected:
    // Package n's keys as the main window's scan leaves them.
    void Scan() {
        for (int n = 1; n <= 2; ++n) {
            const std::string key = settings::PositionKey(n);
            desktop.settings.WriteString(settings::kSection, settings::FileKey(n).c_str(),
                                         packages[n - 1].c_str());
            desktop.settings.WriteInt(settings::kSection, key.c_str(),
                                      desktop.settings.ReadInt(settings::kSection, key.c_str(), 0));
        }
    }
    // What the main window hands the page when it chooses package n.
    void Select(int n) {
        page->m_strPackagePath =
            desktop.settings.ReadString(settings::kSection, settings::FileKey(n).c_str(), "");
        page->m_nPosition = Saved(n, 0);
        page->m_nPackageNumber = n;
    }
    // A package switch: the main window saves the package in use, then chooses the other.
    void SwitchTo(int n) {
        const int m = page->m_nPackageNumber;
        desktop.settings.WriteString(settings::kSection, settings::FileKey(m).c_str(),
                                     page->GetPackagePath().c_str());
        desktop.settings.WriteInt(settings::kSection, settings::PositionKey(m).c_str(),
                                  page->m_nPosition);
        Select(n);
    }
    int Saved(int n, int missing = -99) {
        return desktop.settings.ReadInt(settings::kSection, settings::PositionKey(n).c_str(),
                                        missing);
    }
    std::string SettingsFile() const {
        std::ifstream in(desktop.settings.IniFile(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Quit destroys the page, which saves; a kill leaves the file as it was before.
    void EndRun(bool kill) {
        const std::string before = SettingsFile();
        page.reset();
        if (kill) {
            std::ofstream(desktop.settings.IniFile(), std::ios::binary | std::ios::trunc) << before;
        }
    }
    // A new run: the program starts on package 1 at its saved place.
    void BeginRun() {
        NewPage();
        Scan();
        Select(1);
    }

    // The captions of the popups that came out, in order.
    std::vector<std::string> Run(const std::vector<Step>& steps, bool kill) {
        std::vector<std::string> shown;
        for (const Step step : steps) {
            switch (step) {
                case Step::Start:
                    page->Start();
                    break;
                case Step::Show:
                    FireShow();
                    shown.push_back(PopupCaption());
                    break;
                case Step::Out:
                    SlideOut();
                    break;
                case Step::Click:
                    ClickPopup();
                    break;
                case Step::Dismiss:
                    FireDismiss();
                    break;
                case Step::Reset:
                    page->m_nPosition = -1;
                    page->Start();
                    break;
                case Step::RefusedReset:
                    page->m_edit->setText("5");
                    page->m_nPosition = -1;
                    page->Start();
                    break;
                case Step::ToFirst:
                case Step::ToSecond:
                    SwitchTo(step == Step::ToFirst ? 1 : 2);
                    break;
                case Step::End:
                    EndRun(kill);
                    BeginRun();
                    continue;
            }
            // Between any two steps the file already says what a Quit would save.
            EXPECT_EQ(Saved(page->m_nPackageNumber), page->m_nPosition)
                << "after step " << static_cast<int>(step);
        }
        return shown;
    }

    std::string packages[2];
};

TEST_F(SchedulerPositionTest, EveryRunStartsAtTheFirstEntryNotYetShownHoweverTheLastOneEnded) {
    packages[0] = Package("first.tvx", 3);
    packages[1] = Package("second.tvx", 3, "F");
    struct Case {
        const char* name;
        std::vector<Step> steps;  // End: the run ends and the next one begins
        std::vector<std::string> shown;
        int saved1;  // Position1 and Position2 after the last run
        int saved2;
    };
    using enum Step;
    const Case cases[] = {
        {"one entry seen", {Start, Show, Out, End, Start, Show, Out, End}, {"E0", "E1"}, 2, 0},
        {"the end before the interval", {Start, End, Start, Show, Out, End}, {"E0"}, 1, 0},
        {"the end while sliding in", {Start, Show, End, Start, Show, Out, End}, {"E0", "E0"}, 1, 0},
        {"a click while sliding in counts",
         {Start, Show, Click, End, Start, Show, End},
         {"E0", "E1"},
         1,
         0},
        {"Start twice", {Start, Start, Show, Out, End}, {"E0"}, 1, 0},
        {"Start again while shown", {Start, Show, Out, Start, Show, Out, End}, {"E0", "E1"}, 2, 0},
        {"Reset, then the end before the interval",
         {Start, Show, Out, Dismiss, Show, Out, Reset, End, Start, Show, Out, End},
         {"E0", "E1", "E0"},
         1,
         0},
        {"Reset refused for the interval box",
         {Start, Show, Out, RefusedReset, End, Start, Show, Out, End},
         {"E0", "E0"},
         1,
         0},
        {"after the last entry, the first",
         {Start, Show, Out, Dismiss, Show, Out, Dismiss, Show, Out, Dismiss, End, Start, Show, Out,
          End},
         {"E0", "E1", "E2", "E0"},
         1,
         0},
        // The waiting entry still comes, and counts in its own package.
        {"a package switch while waiting",
         {Start, ToSecond, Show, Out, Dismiss, Show, Out, End, Start, Show, Out, End},
         {"E0", "F0", "E1"},
         2,
         1},
        {"a package switch while sliding in, then the end",
         {Start, Show, ToSecond, End, Start, Show, Out, End},
         {"E0", "E0"},
         1,
         0},
        {"a switch and back while waiting",
         {Start, ToSecond, ToFirst, Show, Out, End},
         {"E0"},
         1,
         0},
    };
    for (const bool kill : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kill ? ", killed" : ", quit"));
            page.reset();  // the last case's run ends before its file goes
            std::filesystem::remove(desktop.settings.IniFile());
            BeginRun();
            EXPECT_EQ(Run(c.steps, kill), c.shown);
            EXPECT_EQ(Saved(1), c.saved1);
            EXPECT_EQ(Saved(2), c.saved2);
        }
    }
    // Only the refused Resets said something, once per run of their case.
    EXPECT_EQ(desktop.messages.texts(),
              std::vector<QString>(2, QStringLiteral("Enter valid interval !")));
}

// A settings file that cannot be written (here a folder in its place): the user hears of it
// once, the rest goes to standard error, and entries keep coming; the end asks nothing.
TEST_F(SchedulerTest, PositionsThatCannotBeSavedAreReportedOnceAndTheScheduleGoesOn) {
    page->m_strPackagePath = Package("three.tvx", 3);
    page->m_nPackageNumber = 1;
    std::filesystem::remove(desktop.settings.IniFile());
    std::filesystem::create_directory(desktop.settings.IniFile());
    page->Start();
    for (const char* caption : {"E0", "E1"}) {
        FireShow();
        EXPECT_EQ(PopupCaption(), caption);
        SlideOut();
        FireDismiss();
    }
    ASSERT_EQ(desktop.messages.boxes.size(), 1u);
    EXPECT_TRUE(desktop.messages.boxes[0].text.contains(
        QString::fromStdString(desktop.settings.IniFile())));
    EXPECT_EQ(desktop.messages.boxes[0].icon, IMessagePresenter::Icon::Warning);
    EXPECT_TRUE(page->m_timerShow->isActive());
    EXPECT_EQ(page->m_nPosition, 2);
    page.reset();
    EXPECT_EQ(desktop.messages.boxes.size(), 1u);
}

}  // namespace
