// A load that reads much of a large package goes on in slices: the window answers meanwhile,
// and what the load ends with is what a load in one go gives.
#include <QKeyEvent>

#include "SchedulerFixture.h"

namespace {

// Enough entries that a load at the end takes several slices.
constexpr int kEntries = 100000;

class LongLoadTest : public SchedulerTest {
protected:
    // The events until the load under way is done; false if it never is.
    bool FinishLoad() {
        for (int i = 0; i < 100000 && page->IsLoading(); ++i) {
            QApplication::processEvents();
        }
        return !page->IsLoading();
    }
    void SetUp() override {
        SchedulerTest::SetUp();
        big = Package("big.tvx", kEntries);
    }
    std::string big;
};

TEST_F(LongLoadTest, TheWindowAnswersWhileALongLoadRunsAndTheNextGoesOnAtOnce) {
    page->m_strPackagePath = big;
    page->m_nPosition = kEntries - 10;
    page->Start();
    ASSERT_TRUE(page->IsLoading());
    EXPECT_EQ(Observe(), State::Idle);

    // A key typed into the box is handled before the load is done.
    bool bLoadingWhenTyped = false;
    QObject::connect(page->m_edit, &QLineEdit::textChanged,
                     [&] { bLoadingWhenTyped = page->IsLoading(); });
    page->m_edit->setFocus();
    page->m_edit->end(false);
    QCoreApplication::postEvent(page->m_edit,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5"));
    ASSERT_TRUE(FinishLoad());
    EXPECT_EQ(EditText(), "105");
    EXPECT_TRUE(bLoadingWhenTyped);

    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(CurrentCaption(), "E" + std::to_string(kEntries - 10));
    EXPECT_EQ(page->m_nPosition, kEntries - 10);
    FireShow();
    SlideOut();
    FireDismiss();
    // The next entry follows on from the last: loaded before the dismiss returns.
    EXPECT_FALSE(page->IsLoading());
    EXPECT_EQ(Observe(), State::Waiting);
    EXPECT_EQ(CurrentCaption(), "E" + std::to_string(kEntries - 9));
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

// Next asked for while a long load runs: its entry comes as soon as it is loaded, not after
// the interval; a Start meanwhile takes the request back.
TEST_F(LongLoadTest, NextDuringALongLoadShowsItsEntryOnceLoaded) {
    for (const bool startAgain : {false, true}) {
        SCOPED_TRACE(startAgain ? "Start again meanwhile" : "only Next");
        NewPage();
        page->m_strPackagePath = big;
        page->m_nPosition = kEntries - 10;
        page->Start();
        ASSERT_TRUE(page->IsLoading());
        EXPECT_TRUE(page->ShowNextNow());
        if (startAgain) {
            page->Start();
        }
        ASSERT_TRUE(FinishLoad());
        EXPECT_EQ(Observe(), startAgain ? State::Waiting : State::Appearing);
        EXPECT_EQ(CurrentCaption(), "E" + std::to_string(kEntries - 10));
    }
}

// Whatever comes while a load runs, only the load asked for last takes effect, once.
TEST_F(LongLoadTest, WhatComesWhileALoadRuns) {
    const std::string small = Package("small.tvx", 3, "S");
    struct Case {
        const char* what;
        std::function<void()> meanwhile;
        std::string caption;  // of the entry waiting at the end
        int position;
    };
    const Case cases[] = {
        {"Start again", [&] { page->Start(); }, "E" + std::to_string(kEntries - 10), kEntries - 10},
        {"Reset",
         [&] {
             page->m_nPosition = -1;
             page->Start();
         },
         "E0", 0},
        {"a start at another package",
         [&] {
             page->m_strPackagePath = small;
             page->m_nPosition = 1;
             page->Start();
         },
         "S1", 1},
        {"another package chosen, not started",
         [&] {
             page->ReleasePackage();
             page->m_strPackagePath = small;
             page->m_nPosition = 2;
             page->m_nPackageNumber = 2;
         },
         "E" + std::to_string(kEntries - 10), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        page->m_nPackageNumber = 1;
        page->m_strPackagePath = big;
        page->m_nPosition = kEntries - 10;
        page->Start();
        ASSERT_TRUE(page->IsLoading());
        QApplication::processEvents();
        c.meanwhile();
        ASSERT_TRUE(FinishLoad());
        EXPECT_EQ(Observe(), State::Waiting);
        EXPECT_EQ(CurrentCaption(), c.caption);
        EXPECT_EQ(page->m_nPosition, c.position);
        // Nothing further arrives from the load that was replaced.
        for (int i = 0; i < 50; ++i) {
            QApplication::processEvents();
        }
        EXPECT_EQ(CurrentCaption(), c.caption);
        EXPECT_EQ(NextDue(*page->m_timerShow), desktop.clock.now() + 10000);
    }
    EXPECT_TRUE(desktop.messages.boxes.empty());

    // The page goes while a load runs: nothing of it is left to run.
    page->m_strPackagePath = big;
    page->m_nPosition = kEntries - 10;
    page->Start();
    ASSERT_TRUE(page->IsLoading());
    page.reset();
    for (int i = 0; i < 50; ++i) {
        QApplication::processEvents();
    }
}

}  // namespace
