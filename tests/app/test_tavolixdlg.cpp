// The main window: layout, tabs, Start, Reset, Hide/Show, what does and does not end it, and
// what the keyboard and a screen reader reach.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QLocale>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AboutPage.h"
#include "AppFixture.h"
#include "IntervalPage.h"
#include "Resource.h"
#include "ScopedEnv.h"
#include "TavolixDlg.h"

namespace {

// Records each box together with whether the main window was on screen when it came up.
class CVisibilityRecorder : public CMessageRecorder {
public:
    // Visibility is sampled before the base class records the box, so windowVisible.front()
    // belongs to boxes.front(). With m_pWnd still null the entry is false, the same as for a
    // hidden window.
    void showMessage(QWidget* parent, const QString& text, Icon icon) override {
        windowVisible.push_back(m_pWnd != nullptr && m_pWnd->isVisible());
        CMessageRecorder::showMessage(parent, text, icon);
    }
    // Not owned. It is set only after the window is made, because the window's context already
    // needs the recorder; a box that comes up during construction is therefore noted as "not
    // visible".
    QWidget* m_pWnd = nullptr;
    std::vector<bool> windowVisible;
};

// Fixture for a main window without the application object around it. The tests steer the window
// through `desktop` (clock, settings, recorded boxes and addresses) and `trayHost` (whether there
// is a tray), and look at the window's own members for the result.
class MainWindowTest : public AppFixture {
protected:
    // Packages and settings that the window should find at launch must be in place before this
    // call. The caller owns the window, and destroying it is what writes the position back to the
    // settings. A test that passes its own context declares it before the window, so that it is
    // destroyed after it.
    std::unique_ptr<CTavolixDlg> OpenMainWindow(const CUiContext* context = nullptr) {
        auto dlg = std::make_unique<CTavolixDlg>(context ? *context : desktop.context,
                                                 ProgramFolder(), &trayHost);
        dlg->show();
        return dlg;
    }

    // Shown and active, so that the keyboard reaches it.
    static void Activate(CTavolixDlg& dlg) {
        dlg.activateWindow();
        // ASSERT_TRUE returns from this helper only: the test is marked as failed but carries on
        // in the caller. It also requires the helper to return void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    }

    // Gives the menu as the user sees it, top to bottom, with "-" for a separator. Since hidden
    // actions are left out, one comparison checks both the order of the items and which of them
    // are offered.
    static std::vector<std::string> MenuTexts(const QMenu& menu) {
        std::vector<std::string> texts;
        for (const QAction* action : menu.actions()) {
            // actions() also lists hidden actions. Without this skip the menus of a running and of
            // a paused schedule could not be told apart by their texts.
            if (!action->isVisible()) {
                continue;
            }
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
        }
        return texts;
    }

    // What a screen reader says for `widget`.
    static QString SpokenName(QWidget* widget) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
        // A widget without an accessible interface gives an empty string, which the callers'
        // checks then report as a missing name.
        return iface != nullptr ? iface->text(QAccessible::Name) : QString();
    }
};

TEST_F(MainWindowTest, SetUpPlacesPagesStartButtonAndTrayMenu) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    EXPECT_EQ(dlg->windowTitle(), "Tavolix");
    ASSERT_EQ(dlg->m_tabCtrl.count(), 2);
    EXPECT_EQ(dlg->m_tabCtrl.tabText(0), "Settings");
    EXPECT_EQ(dlg->m_tabCtrl.tabText(1), "About...");
    EXPECT_EQ(dlg->m_tabCtrl.currentIndex(), 0);
    EXPECT_TRUE(dlg->m_pIntervalPage->isVisible());
    EXPECT_FALSE(dlg->m_pAboutPage->isVisible());
    for (int i = 0; i < 2; ++i) {
        // 16 by 16 is requested explicitly, so the loops below look at the pixels of a small tab
        // icon and not at a scaled-up one.
        const QImage image = dlg->m_tabCtrl.tabIcon(i).pixmap(16, 16).toImage();
        ASSERT_FALSE(image.isNull()) << i;
        // Light grey is the strip's transparent colour, never drawn.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Only fully opaque pixels count. A masked pixel may still carry grey in its
                // colour channels, but with alpha 0 it is not seen.
                EXPECT_FALSE(c.alpha() == 255 && c == QColor(192, 192, 192)) << i << " " << x;
            }
        }
    }
    // Different cache keys show that the tabs do not share one icon; the pixel checks above would
    // pass even if they did.
    EXPECT_NE(dlg->m_tabCtrl.tabIcon(0).cacheKey(), dlg->m_tabCtrl.tabIcon(1).cacheKey());

    // Start stands on the Settings page.
    EXPECT_TRUE(dlg->m_pIntervalPage->isAncestorOf(&dlg->m_btnStart));
    EXPECT_TRUE(dlg->m_btnStart.isVisible());
    EXPECT_EQ(dlg->m_btnStart.text(), "Start");

    // Resume is not in this list: it is offered only during a pause, when it takes the place of
    // the two Pause items.
    EXPECT_EQ(MenuTexts(dlg->m_trayMenu),
              (std::vector<std::string>{"Hide/Show", "Reset", "-", "Pause for 1 hour",
                                        "Pause until tomorrow", "-", "Quit"}));
    EXPECT_EQ(dlg->m_trayMenu.defaultAction(), dlg->m_actHideShow);

    // The program icon offers the small sizes; the large images are never decoded for them.
    const QList<QSize> sizes = dlg->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_FALSE(sizes.contains(QSize(256, 256)));
    EXPECT_EQ(dlg->windowIcon().pixmap(24, 24).size(), QSize(24, 24));
    // A plain QIcon does not enlarge a pixmap beyond its stored sizes, so getting exactly 200 by
    // 200 shows that a large request is still met in full, although 256 is not among the listed
    // sizes.
    EXPECT_EQ(dlg->windowIcon().pixmap(200, 200).size(), QSize(200, 200));
}

// Every way of choosing a tab shows its page, and Start only with the Settings page.
TEST_F(MainWindowTest, EveryWayOfSwitchingTabsShowsTheMatchingPage) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    Activate(*dlg);
    QTabBar* bar = dlg->m_tabCtrl.tabBar();
    // Any control on the Settings page would do; it is the place from which the page keys are
    // sent, to show that they work away from the tab bar as well.
    QWidget* edit = dlg->m_pIntervalPage->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);

    // Each way goes to About and back again, so each round starts from Settings. The lambdas
    // capture by reference and run only in the loop below, on the focus that the loop has set.
    const struct {
        const char* how;
        std::function<void()> toAbout;
        std::function<void()> toSettings;
    } ways[] = {
        {"mouse", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center()); },
         [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center()); }},
        {"arrow keys", [&] { QTest::keyClick(bar, Qt::Key_Right); },
         [&] { QTest::keyClick(bar, Qt::Key_Left); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier); },
         [&] { QTest::keyClick(bar, Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+PageDown / Ctrl+PageUp on a page's control",
         [&] { QTest::keyClick(edit, Qt::Key_PageDown, Qt::ControlModifier); },
         [&] {
             // The line edit is hidden together with its page by now, so the key goes to whatever
             // holds the focus on the About side.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
         }},
        {"accessibility action",
         [&] {
             // The tab bar's accessible children follow the tab order: child 1 is About, child 0
             // is Settings. Pressing one is what assistive software does instead of a click.
             QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(bar)->child(1);
             // A failed ASSERT leaves only this lambda; the index check in the loop then fails
             // too, since the tab has not changed.
             ASSERT_NE(tab, nullptr);
             ASSERT_NE(tab->actionInterface(), nullptr);
             tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         },
         [&] {
             QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(bar)->child(0);
             tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The search is case-sensitive and matches one label, through the words "a page's
        // control"; "PageDown" alone would not match. Rewording the labels can therefore change
        // where the focus starts.
        if (std::string(way.how).find("page") != std::string::npos) {
            edit->setFocus();
        } else {
            bar->setFocus();
        }
        way.toAbout();
        EXPECT_EQ(dlg->m_tabCtrl.currentIndex(), 1);
        EXPECT_TRUE(dlg->m_pAboutPage->isVisible());
        EXPECT_FALSE(dlg->m_pIntervalPage->isVisible());
        EXPECT_FALSE(dlg->m_btnStart.isVisible());
        // With two tabs, Ctrl+Tab goes from 0 to 1 and then wraps from 1 to 0, which is why its
        // two directions send the same key.
        way.toSettings();
        EXPECT_EQ(dlg->m_tabCtrl.currentIndex(), 0);
        EXPECT_TRUE(dlg->m_pIntervalPage->isVisible());
        EXPECT_FALSE(dlg->m_pAboutPage->isVisible());
        EXPECT_TRUE(dlg->m_btnStart.isVisible());
    }
}

TEST_F(MainWindowTest, StartHidesTheWindowThenStartsTheSchedule) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    dlg->m_btnStart.click();
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->m_pIntervalPage->m_timerShow->isActive());
    // No position is stored for the package, so the schedule begins with entry 0.
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 0);
    EXPECT_TRUE(desktop.messages.boxes.empty());
}

TEST_F(MainWindowTest, StartHidesTheWindowEvenWhenTheScheduleRefuses) {
    AddFile("broken.tvx");
    CVisibilityRecorder recorder;
    // The same desktop as in the other tests, with only the message presenter replaced. Recorder
    // and context are declared before the window and so outlive it.
    const CUiContext context{desktop.clock, recorder,         desktop.screens,
                             desktop.urls,  desktop.settings, desktop.quiet};
    auto dlg = OpenMainWindow(&context);
    recorder.m_pWnd = dlg.get();

    dlg->m_btnStart.click();
    ASSERT_EQ(recorder.boxes.size(), 1U);
    // This is the proof of the order: the window was already off the screen when the refusal came
    // up. Starting first and hiding afterwards would record true here.
    EXPECT_FALSE(recorder.windowVisible.front());
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(dlg->m_pIntervalPage->m_timerShow->isActive());
}

TEST_F(MainWindowTest, ResetRestartsFromTheFirstEntryWithoutShowingOrHiding) {
    AddSamplePackage("sample.tvx");
    // Written before the window opens, because the stored position is taken up at launch. The
    // number in the key is the package's, and a single package has number 1.
    SetSetting("Position1", "2");
    auto dlg = OpenMainWindow();
    ASSERT_EQ(dlg->m_pIntervalPage->m_nPosition, 2);

    dlg->m_actReset->trigger();
    EXPECT_EQ(dlg->m_pIntervalPage->m_nPosition, 0);  // entry 0 loaded
    EXPECT_TRUE(dlg->m_pIntervalPage->m_timerShow->isActive());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->m_bHidden);

    // The same from the other side: a Reset while the window is hidden must not bring it up.
    dlg->close();
    dlg->m_actReset->trigger();
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowTest, PauseItemsAndTheTooltipFollowThePause) {
    AddSamplePackage("sample.tvx");
    // The odd 30 seconds matter: the tooltip shows hours and minutes only, while the pause itself
    // must keep the seconds. One hour from 22:15:30 ends at 23:15:30 and reads "23:15".
    desktop.clock.setDateTime(QDateTime(QDate(2027, 1, 4), QTime(22, 15, 30)));
    auto dlg = OpenMainWindow();
    const QSystemTrayIcon& icon = *dlg->m_trayIcon.systemTrayIcon();
    // Taken before the first pause, as the menu that has to come back after each one.
    const std::vector<std::string> running = MenuTexts(dlg->m_trayMenu);
    const std::vector<std::string> paused{"Hide/Show", "Reset", "-", "Resume", "-", "Quit"};
    const struct {
        QAction* action;
        const char* tooltip;
        // For midnight, 1 h 44 min 30 s is 6270 s, or 6,270,000 ms.
        std::uint64_t ms;  // until it ends by itself
    } cases[] = {
        {dlg->m_actPauseHour, "Paused until 23:15", 3600000},
        {dlg->m_actPauseTomorrow, "Paused until 00:00", (1 * 3600 + 44 * 60 + 30) * 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltip);
        c.action->trigger();
        EXPECT_EQ(MenuTexts(dlg->m_trayMenu), paused);
        EXPECT_EQ(icon.toolTip(), c.tooltip);
        // One millisecond short of the end the pause must still hold, and the next one must end
        // it. A pause rounded to whole minutes would fail one of the two checks.
        desktop.clock.advance(c.ms - 1);
        EXPECT_TRUE(dlg->m_pIntervalPage->IsPaused());
        desktop.clock.advance(1);
        EXPECT_FALSE(dlg->m_pIntervalPage->IsPaused());
        EXPECT_EQ(MenuTexts(dlg->m_trayMenu), running);
        EXPECT_EQ(icon.toolTip(), "Tavolix v1.0");
        // The first round has moved the clock to 23:15:30. Without setting it back, the second
        // would have only 44 min 30 s until midnight and its figure would not fit.
        desktop.clock.setDateTime(QDateTime(QDate(2027, 1, 4), QTime(22, 15, 30)));
    }
    // A pause of days (the command line's) names its day.
    const QDateTime later(QDate(2027, 1, 7), QTime(9, 0));
    // Midnight above is on the next date too, yet it is shown as a bare time; an end three days
    // ahead needs the date in front, in the locale's short format.
    dlg->m_pIntervalPage->Pause(later);
    EXPECT_EQ(icon.toolTip(), "Paused until " +
                                  QLocale().toString(later.date(), QLocale::ShortFormat) + " 09:00");
    dlg->m_actPauseHour->trigger();
    // Resume ends the pause without the clock moving, and must leave the same menu and tooltip as
    // a pause that ran out.
    dlg->m_actResume->trigger();
    EXPECT_FALSE(dlg->m_pIntervalPage->IsPaused());
    EXPECT_EQ(MenuTexts(dlg->m_trayMenu), running);
    EXPECT_EQ(icon.toolTip(), "Tavolix v1.0");
}

TEST_F(MainWindowTest, PauseUntilTomorrowEndsAtTheFirstMinuteOfADayWhoseMidnightIsSkipped) {
    // Summer time begins at midnight on the first Sunday of September: 00:00 becomes 01:00.
    {
        // The zone applies to this block only. The C library reads TZ again on tzset(), so the
        // call is needed after the change here and once more after the block has restored the
        // variable. The window is declared after the zone and is destroyed while it still applies.
        const CScopedEnv zone("TZ", "XST3XDT,M9.1.0/0,M4.1.0/0");
        tzset();
        // 4 September 2027 is a Saturday, so the clocks change in the coming night.
        desktop.clock.setDateTime(QDateTime(QDate(2027, 9, 4), QTime(22, 0)));
        auto dlg = OpenMainWindow();
        dlg->m_actPauseTomorrow->trigger();
        EXPECT_EQ(dlg->m_trayIcon.systemTrayIcon()->toolTip(), "Paused until 01:00");
        // From 22:00 to 01:00 the wall clock moves three hours, but only 7,200,000 ms pass. A
        // pause computed from clock times alone would last an hour too long.
        desktop.clock.advance(2 * 3600000 - 1);  // two hours, one of them skipped
        EXPECT_TRUE(dlg->m_pIntervalPage->IsPaused());
        desktop.clock.advance(1);
        EXPECT_FALSE(dlg->m_pIntervalPage->IsPaused());
    }
    tzset();
}

TEST_F(MainWindowTest, ResetWithoutPackagesStillStartsThePage) {
    auto dlg = OpenMainWindow();
    dlg->m_actReset->trigger();
    EXPECT_EQ(desktop.messages.texts(), std::vector<QString>{"File not found!"});
    EXPECT_TRUE(dlg->isVisible());
}

TEST_F(MainWindowTest, HideShowTogglesAndBringsBackWhatCloseOrStartHid) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();

    dlg->m_actHideShow->trigger();
    // The flag is checked along with the visibility because a minimised window counts as visible
    // in Qt: m_bHidden tells "in the tray" from "in the taskbar".
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(dlg->isVisible());
    dlg->m_actHideShow->trigger();
    EXPECT_FALSE(dlg->m_bHidden);
    EXPECT_TRUE(dlg->isVisible());

    // Hidden by the window manager's close, or by Start: the first Hide/Show brings it back.
    for (const auto& hide : {std::function<void()>([&] { dlg->close(); }),
                             std::function<void()>([&] { dlg->m_btnStart.click(); })}) {
        // Each way of hiding must set m_bHidden itself. If one did not, the next Hide/Show would
        // take the window as shown and hide it again, and the user would need a second try.
        hide();
        EXPECT_TRUE(dlg->m_bHidden);
        EXPECT_FALSE(dlg->isVisible());
        dlg->m_actHideShow->trigger();
        EXPECT_FALSE(dlg->m_bHidden);
        EXPECT_TRUE(dlg->isVisible());
    }
}

// Without a tray nothing hides into nothing: close, Start and Hide/Show minimise the window and
// the user is told once; once a tray has come, hiding works again.
TEST_F(MainWindowTest, WithoutATrayTheWindowIsMinimisedAndTheUserToldOnce) {
    AddSamplePackage("sample.tvx");
    trayHost.available = false;
    auto dlg = OpenMainWindow();
    // Checks the state and then brings the window back, so that each of the three attempts below
    // starts from a normal window.
    const auto minimised = [&] {
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->isMinimized());
        EXPECT_FALSE(dlg->m_bHidden);
        dlg->m_trayIcon.ShowFromTray(dlg.get());
    };
    dlg->close();
    minimised();
    dlg->m_btnStart.click();
    minimised();
    EXPECT_TRUE(dlg->m_pIntervalPage->m_timerShow->isActive());  // the schedule runs anyway
    dlg->m_actHideShow->trigger();
    minimised();
    // Three attempts to hide, one box: the notice is given once for the window, not once for each
    // action.
    ASSERT_EQ(desktop.messages.boxes.size(), 1U);
    EXPECT_EQ(desktop.messages.boxes.front().parent, dlg.get());
    EXPECT_EQ(desktop.messages.boxes.front().icon, IMessagePresenter::Icon::Information);
    EXPECT_TRUE(desktop.messages.boxes.front().text.contains("no system tray"));

    // The tray turns up while the window exists, so its presence has to be asked again at each
    // hide and not remembered from launch.
    trayHost.available = true;
    dlg->close();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_TRUE(dlg->m_bHidden);
    dlg->m_actHideShow->trigger();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isMinimized());
    EXPECT_EQ(desktop.messages.boxes.size(), 1U);
}

// What a second start of the program asks for: the window back, however it was out of sight.
TEST_F(MainWindowTest, ShowRequestBringsTheWindowBackFromTheTrayAndTheTaskbar) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    // The last entry does nothing: a request for a window that is already shown must leave it
    // shown and not toggle it.
    for (const auto& away :
         {std::function<void()>([&] { dlg->m_btnStart.click(); }),
          std::function<void()>([&] { dlg->showMinimized(); }), std::function<void()>([] {})}) {
        away();
        dlg->OnShowRequested();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_FALSE(dlg->isMinimized());
        EXPECT_FALSE(dlg->m_bHidden);
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    }
    // And Hide/Show goes on from there: the next one hides.
    dlg->m_actHideShow->trigger();
    EXPECT_FALSE(dlg->isVisible());
}

TEST_F(MainWindowTest, EscapeReturnAndCloseNeverEndItOnlyQuitDoes) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    Activate(*dlg);
    // QDialog emits finished when it is accepted or rejected, which is what Escape and a default
    // button lead to unless the dialog prevents it.
    QSignalSpy finished(dlg.get(), &QDialog::finished);
    QSignalSpy exits(dlg.get(), &CTavolixDlg::exitRequested);
    QWidget* edit = dlg->m_pIntervalPage->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);

    for (QWidget* target :
         {static_cast<QWidget*>(dlg.get()), static_cast<QWidget*>(&dlg->m_cboPackages), edit}) {
        // Return and Enter could also press Start as a default button. That would hide the window,
        // so the visibility and m_bHidden checks below cover this as well.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(target, key);
        }
    }
    // The About page is a separate page with a link of its own, and Escape must not close or hide
    // that page alone either.
    dlg->m_tabCtrl.setCurrentIndex(1);
    QTest::keyClick(&dlg->m_pAboutPage->m_emailLink, Qt::Key_Escape);
    QTest::keyClick(dlg->m_pAboutPage, Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->m_pAboutPage->isVisible());
    EXPECT_FALSE(dlg->m_bHidden);

    // The window manager's close only hides it.
    dlg->close();
    EXPECT_TRUE(dlg->m_bHidden);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(exits.count(), 0);

    // Quit only emits exitRequested. Nothing is connected to it here but the spy, and the dialog
    // does not finish itself: ending the program is left to the receiver.
    dlg->m_actQuit->trigger();
    EXPECT_EQ(exits.count(), 1);
    EXPECT_EQ(finished.count(), 0);
}

// At the end the page saves the position of the package in use, unless none was found.
TEST_F(MainWindowTest, GoingSavesThePositionOnlyWithPackages) {
    for (const bool withPackage : {true, false}) {
        SCOPED_TRACE(withPackage ? "with a package" : "without packages");
        // Both rounds start clean: a Position1 left over from the first would make the second look
        // as if it had saved something.
        std::filesystem::remove(desktop.settings.IniFile());
        std::filesystem::remove_all(ProgramFolder());
        std::filesystem::create_directories(ProgramFolder());
        if (withPackage) {
            AddSamplePackage("sample.tvx");
        }
        auto dlg = OpenMainWindow();
        // Set directly, without loading an entry, so the value expected in the settings can only
        // come from the save at the end.
        dlg->m_pIntervalPage->m_nPosition = 4;
        // Destroying the window does the saving; there is no separate call for it.
        dlg.reset();
        EXPECT_EQ(Setting("Position1"), withPackage ? "4" : "<none>");
        // Number 0 stands for no package in use, and nothing may be stored under it.
        EXPECT_EQ(Setting("Position0"), "<none>");
    }
}

// Tab reaches every control, in order, starting with Start after the tabs; each has a name.
TEST_F(MainWindowTest, TabReachesEveryControlAndEachHasAName) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    Activate(*dlg);

    for (const int tab : {0, 1}) {
        SCOPED_TRACE(tab == 0 ? "Settings" : "About...");
        dlg->m_tabCtrl.setCurrentIndex(tab);
        dlg->m_tabCtrl.tabBar()->setFocus();
        QList<QWidget*> reached{QApplication::focusWidget()};
        // The walk ends when the focus is back at the tab bar. The limit of 30 keeps a focus chain
        // that never returns there from looping forever; controls not met by then are reported
        // below.
        for (int i = 0; i < 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == reached.front()) {
                break;
            }
            reached.append(QApplication::focusWidget());
        }
        if (tab == 0) {
            ASSERT_GE(reached.size(), 2);
            EXPECT_EQ(reached[1], &dlg->m_btnStart);
        }
        for (QWidget* widget : dlg->findChildren<QWidget*>()) {
            // Left out are widgets that Tab is not meant to reach: those on the page not shown,
            // disabled ones, those that pass their focus to a proxy, and those in windows of their
            // own, such as a list's popup.
            if ((widget->focusPolicy() & Qt::TabFocus) == 0 || !widget->isVisibleTo(dlg.get()) ||
                !widget->isEnabled() || widget->focusProxy() != nullptr ||
                widget->window() != dlg.get()) {
                continue;
            }
            EXPECT_TRUE(reached.contains(widget))
                << widget->metaObject()->className() << " is not reached by Tab";
            EXPECT_FALSE(SpokenName(widget).isEmpty())
                << widget->metaObject()->className() << " has no accessible name";
        }
        // Checked on both tabs, since the package list and Rescan stand outside the pages and stay
        // in reach whichever is shown.
        EXPECT_TRUE(reached.contains(&dlg->m_cboPackages));
        EXPECT_TRUE(reached.contains(&dlg->m_btnRescan));
        if (tab == 1) {
            EXPECT_TRUE(reached.contains(&dlg->m_pAboutPage->m_emailLink));
            EXPECT_TRUE(reached.contains(&dlg->m_pAboutPage->m_homepageLink));
        }
    }
    // On Linux a list's name is what it shows; its caption comes as its label.
    EXPECT_EQ(dlg->m_cboPackages.accessibleName(), "Selected file");
    const auto labels =
        QAccessible::queryAccessibleInterface(&dlg->m_cboPackages)->relations(QAccessible::Label);
    QStringList labelTexts;
    // Each relation is a pair whose first part is the labelling object. There may be several, so
    // it is enough that the caption is among them.
    for (const auto& label : labels) {
        labelTexts.append(label.first->text(QAccessible::Name));
    }
    EXPECT_TRUE(labelTexts.contains("Selected file :")) << labelTexts.join(", ").toStdString();
    EXPECT_EQ(SpokenName(&dlg->m_btnRescan), "Rescan");
    EXPECT_EQ(SpokenName(&dlg->m_btnStart), "Start");
}

// What a sighted user reads is what a screen reader says, also after it changes.
TEST_F(MainWindowTest, EveryVisibleTextIsSpoken) {
    // Opened before any package exists, so that the status text is there first and goes away on
    // Rescan.
    auto dlg = OpenMainWindow();
    ASSERT_EQ(dlg->m_lblStatus.text(), "No files founded !");
    EXPECT_EQ(SpokenName(&dlg->m_lblStatus), "No files founded !");
    AddSamplePackage("sample.tvx");
    dlg->m_btnRescan.click();
    // Empty, it would be read out as its group's title: it leaves the screen, not its place.
    EXPECT_FALSE(dlg->m_lblStatus.isVisible());
    EXPECT_GT(dlg->m_lblStatus.height(), 0);

    // Matches "0:05:00" but not "5:00": hours are required and may have several digits, minutes
    // and seconds have two each.
    const QRegularExpression readOut("^\\d+:\\d\\d:\\d\\d$");
    bool readOutSeen = false;
    for (const int tab : {0, 1}) {
        dlg->m_tabCtrl.setCurrentIndex(tab);
        for (QLabel* label : dlg->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) {
                continue;
            }
            QString shown = label->text();
            // text() keeps the ampersand that marks a shortcut letter, while the spoken name has
            // none.
            shown.remove(QLatin1Char('&'));
            EXPECT_EQ(SpokenName(label), shown) << label->metaObject()->className();
            // Collected over both tabs, because the read-out is on one of them only. Without this
            // the loop would also pass if the read-out were no label and were never compared.
            readOutSeen = readOutSeen || readOut.match(shown).hasMatch();
        }
    }
    EXPECT_TRUE(readOutSeen) << "the interval's read-out (h:mm:ss) is not a visible label";
    EXPECT_EQ(SpokenName(&dlg->m_pAboutPage->m_lblVersion), "Tavolix v1.0");
    EXPECT_EQ(SpokenName(&dlg->m_pAboutPage->m_emailLink), kAuthorName);
    EXPECT_EQ(SpokenName(&dlg->m_pAboutPage->m_homepageLink), kHomepageUrl);
}

// No text is cut: a larger font makes the window larger, never a label narrower than its text.
TEST_F(MainWindowTest, LargerFontsGrowTheWindowInsteadOfCuttingTexts) {
    AddSamplePackage("sample.tvx");
    auto dlg = OpenMainWindow();
    const QSize before = dlg->size();
    // 0 stands for the font as it is, so the texts are checked at the normal size before the
    // larger one. Setting the font on the window passes it on to its children.
    for (const int points : {0, 16}) {
        SCOPED_TRACE(points);
        if (points != 0) {
            QFont bigger = dlg->font();
            bigger.setPointSize(points);
            dlg->setFont(bigger);
        }
        for (const int tab : {0, 1}) {
            dlg->m_tabCtrl.setCurrentIndex(tab);
            // Layout changes are posted as events; until they are handled the labels still have
            // their old sizes.
            QApplication::processEvents();
            for (QLabel* label : dlg->findChildren<QLabel*>()) {
                if (!label->isVisible() || label->text().isEmpty()) {
                    continue;
                }
                const QSize need = label->minimumSizeHint();
                EXPECT_GE(label->width(), need.width()) << label->text().toStdString();
                EXPECT_GE(label->height(), need.height()) << label->text().toStdString();
            }
        }
    }
    // The labels could also fit because the window had room to spare; this requires that the
    // window itself has grown.
    EXPECT_GT(dlg->width(), before.width());
}

TEST_F(MainWindowTest, AboutPageLinksOpenMailAndHomepage) {
    auto dlg = OpenMainWindow();
    CAboutPage& about = *dlg->m_pAboutPage;
    const std::string email = kAuthorEmail;
    EXPECT_EQ(about.m_emailLink.GetUrl().toStdString(), "mailto:" + email + "?subject=Tavolix");
    EXPECT_EQ(about.m_emailLink.m_strTipText.toStdString(), "eMail : " + email);
    EXPECT_EQ(about.m_homepageLink.GetUrl(), kHomepageUrl);
    EXPECT_EQ(about.m_homepageLink.m_strTipText, kHomepageUrl);
    EXPECT_TRUE(about.m_emailLink.IsUnderlined());
    EXPECT_EQ(about.m_lblVersion.font().bold(), true);
    EXPECT_FALSE(about.m_picture.pixmap().isNull());

    // The link has to be on the visible page before it is clicked. The click lands 3 pixels from
    // the left edge at half height, where the text begins.
    dlg->m_tabCtrl.setCurrentIndex(1);
    QTest::mouseClick(&about.m_homepageLink, Qt::LeftButton, {},
                      QPoint(3, about.m_homepageLink.height() / 2));
    // Exactly one address for one click; ASSERT, because the next line reads element 0.
    ASSERT_EQ(desktop.urls.opened.size(), 1U);
    EXPECT_EQ(desktop.urls.opened[0], QUrl(kHomepageUrl));
    EXPECT_TRUE(about.m_homepageLink.IsVisited());
}

}  // namespace
