// The tray icon: what it shows, its clicks per tray protocol, the icon cycle, hiding a window.
#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>

#include "Resource.h"
#include "TrayIcon.h"
#include "VirtualClock.h"

namespace {

// A tray whose presence and protocol the test sets.
class CFakeTrayHost : public ITrayHost {
public:
    bool isAvailable() const override { return available; }
    TrayHostKind kind() const override { return hostKind; }
    bool available = true;
    TrayHostKind hostKind = TrayHostKind::XEmbed;
};

QIcon ResourceIcon(unsigned id) {
    return QIcon(QStringLiteral(":/tavolix/icon/%1.png").arg(id));
}

// The program's menu, as the main window makes it.
struct TrayMenu {
    TrayMenu() {
        hideShow = menu.addAction(QStringLiteral("Hide/Show"));
        reset = menu.addAction(QStringLiteral("Reset"));
        menu.addSeparator();
        quit = menu.addAction(QStringLiteral("Quit"));
    }
    QMenu menu;
    QAction* hideShow;
    QAction* reset;
    QAction* quit;
};

class TrayIconTest : public ::testing::Test {
protected:
    bool Create(CTrayIcon& icon) {
        return icon.Create(QStringLiteral("Tavolix v1.0"), ResourceIcon(IDI_MAIN), &tray.menu,
                           tray.hideShow);
    }
    QString Shown() const { return trayIcon->systemTrayIcon()->toolTip(); }
    qint64 ShownIcon() const { return trayIcon->systemTrayIcon()->icon().cacheKey(); }

    CVirtualClock clock;
    CFakeTrayHost host;
    TrayMenu tray;
    std::unique_ptr<CTrayIcon> trayIcon = std::make_unique<CTrayIcon>(clock, host);
};

TEST_F(TrayIconTest, CreateShowsTheIconWithItsTooltipAndTheMenuWithItsDefaultInBold) {
    trayIcon->SetTooltip(QStringLiteral("early"));
    EXPECT_FALSE(trayIcon->systemTrayIcon()->isVisible());  // only kept until Create
    EXPECT_FALSE(trayIcon->IsAvailable());

    ASSERT_TRUE(Create(*trayIcon));
    QSystemTrayIcon* shown = trayIcon->systemTrayIcon();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(Shown(), QStringLiteral("Tavolix v1.0"));
    EXPECT_FALSE(shown->icon().isNull());
    EXPECT_EQ(shown->contextMenu(), &tray.menu);
    EXPECT_EQ(tray.menu.defaultAction(), tray.hideShow);
    EXPECT_TRUE(trayIcon->IsAvailable());

    // A null icon keeps the one shown.
    const qint64 before = ShownIcon();
    EXPECT_FALSE(trayIcon->SetIcon(QIcon()));
    EXPECT_EQ(ShownIcon(), before);

    // Without a tray it is shown all the same, for the tray that comes later.
    host.available = false;
    CTrayIcon early(clock, host);
    EXPECT_FALSE(Create(early));
    EXPECT_TRUE(early.systemTrayIcon()->isVisible());
    host.available = true;
    EXPECT_TRUE(early.IsAvailable());
}

TEST_F(TrayIconTest, TooltipIsCutTo63BytesAndNeverInsideACharacter) {
    ASSERT_TRUE(Create(*trayIcon));
    const QString euro = QStringLiteral("\u20AC");  // three bytes
    const QString eAcute = QStringLiteral("\u00E9");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // four bytes, two UTF-16 units
    const auto run = [](QChar c, int n) { return QString(n, c); };
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {run('a', 63), run('a', 63)},
        {run('b', 64), run('b', 63)},
        {run('c', 200), run('c', 63)},
        {run('d', 60) + euro, run('d', 60) + euro},  // exactly 63
        {run('e', 61) + euro, run('e', 61)},
        {run('f', 62) + eAcute, run('f', 62)},
        {run('g', 59) + emoji, run('g', 59) + emoji},
        {run('h', 60) + emoji + emoji, run('h', 60)},
        {eAcute.repeated(40), eAcute.repeated(31)},
        {QStringLiteral("up to") + QChar(0) + QStringLiteral("the zero"), QStringLiteral("up to")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        trayIcon->SetTooltip(c.text);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_LE(Shown().toUtf8().size(), 63);
    }
}

TEST_F(TrayIconTest, TheDefaultActionRunsOnTheClickEachTrayProtocolReports) {
    using Reason = QSystemTrayIcon::ActivationReason;
    const struct {
        const char* what;
        TrayHostKind kind;
        Reason reason;
        bool runs;
    } cases[] = {
        {"XEmbed double-click", TrayHostKind::XEmbed, QSystemTrayIcon::DoubleClick, true},
        {"XEmbed single click", TrayHostKind::XEmbed, QSystemTrayIcon::Trigger, false},
        {"XEmbed right-click", TrayHostKind::XEmbed, QSystemTrayIcon::Context, false},
        {"XEmbed middle click", TrayHostKind::XEmbed, QSystemTrayIcon::MiddleClick, false},
        {"SNI activation", TrayHostKind::StatusNotifier, QSystemTrayIcon::Trigger, true},
        {"SNI secondary activation", TrayHostKind::StatusNotifier, QSystemTrayIcon::MiddleClick,
         false},
        {"SNI context menu", TrayHostKind::StatusNotifier, QSystemTrayIcon::Context, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.hostKind = c.kind;
        CTrayIcon icon(clock, host);
        EXPECT_EQ(icon.HostKind(), c.kind);
        ASSERT_TRUE(Create(icon));
        QSignalSpy hideShow(tray.hideShow, &QAction::triggered);
        QSignalSpy others(&tray.menu, &QMenu::triggered);
        emit icon.systemTrayIcon()->activated(c.reason);
        EXPECT_EQ(hideShow.count(), c.runs ? 1 : 0);
        EXPECT_EQ(others.count(), c.runs ? 1 : 0);  // and nothing else
    }

    // The kind is the one the host had when the icon was made, as Qt's choice of protocol.
    host.hostKind = TrayHostKind::StatusNotifier;
    CTrayIcon made(clock, host);
    ASSERT_TRUE(Create(made));
    host.hostKind = TrayHostKind::XEmbed;
    QSignalSpy hideShow(tray.hideShow, &QAction::triggered);
    emit made.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(hideShow.count(), 1);

    // A default action the owner has deleted is not run.
    delete tray.hideShow;
    emit made.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
}

TEST_F(TrayIconTest, IconCycleShowsEachFrameInTurnAndStopsOnCreatesIconAndTooltip) {
    ASSERT_TRUE(Create(*trayIcon));
    const qint64 own = ShownIcon();
    const QList<QIcon> icons{ResourceIcon(IDI_MAIN), ResourceIcon(IDI_RESCAN), QIcon(),
                             ResourceIcon(IDI_START)};
    EXPECT_FALSE(trayIcon->SetIconFrames(icons, {"one", ""}));  // stops at the null icon
    EXPECT_EQ(ShownIcon(), own);                                // nothing shown before a tick

    trayIcon->StartIconCycle(500);
    clock.advance(499);
    EXPECT_EQ(ShownIcon(), own);
    clock.advance(1);
    EXPECT_EQ(Shown(), QStringLiteral("one"));
    EXPECT_EQ(ShownIcon(), icons[0].cacheKey());
    clock.advance(500);
    EXPECT_EQ(Shown(), QStringLiteral("one"));  // an empty frame tooltip keeps the one shown
    EXPECT_EQ(ShownIcon(), icons[1].cacheKey());
    clock.advance(500);
    EXPECT_EQ(ShownIcon(), icons[0].cacheKey());  // two frames kept: round again

    // Fewer frames: the index past the end only wraps on the next tick.
    EXPECT_TRUE(trayIcon->SetIconFrames({icons[3]}));
    clock.advance(500);
    EXPECT_EQ(ShownIcon(), icons[0].cacheKey());
    clock.advance(500);
    EXPECT_EQ(ShownIcon(), icons[3].cacheKey());
    EXPECT_EQ(Shown(), QStringLiteral("Tavolix v1.0"));  // frames without tooltips take Create's

    trayIcon->SetTooltip(QStringLiteral("in between"));
    trayIcon->StopIconCycle();
    EXPECT_EQ(clock.activeCount(), 0U);
    EXPECT_EQ(ShownIcon(), own);
    EXPECT_EQ(Shown(), QStringLiteral("Tavolix v1.0"));
    clock.advance(5000);
    EXPECT_EQ(ShownIcon(), own);

    // No frames: ticks change nothing.
    EXPECT_TRUE(trayIcon->SetIconFrames({}));
    trayIcon->StartIconCycle(100);
    clock.advance(1000);
    EXPECT_EQ(ShownIcon(), own);
}

class HideToTrayTest : public TrayIconTest {
protected:
    HideToTrayTest() {
        window.setWindowTitle(QStringLiteral("target"));
        window.resize(200, 120);
        bystander.setWindowTitle(QStringLiteral("bystander"));
        bystander.setGeometry(300, 40, 100, 80);
    }
    // Another window takes the focus, so a test sees the target become active.
    void FocusElsewhere() {
        bystander.show();
        bystander.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&bystander));
    }
    bool ShownActive() {
        return QTest::qWaitForWindowActive(&window) && window.isVisible() && !window.isMinimized();
    }

    QWidget window;
    QWidget bystander;
};

TEST_F(HideToTrayTest, HideToTrayTakesTheWindowOffScreenAndShowFromTrayBringsItBackActive) {
    ASSERT_TRUE(Create(*trayIcon));
    window.show();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        trayIcon->HideToTray(&window);
        EXPECT_FALSE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
        FocusElsewhere();
        trayIcon->ShowFromTray(&window);
        EXPECT_TRUE(ShownActive());
    }
    EXPECT_TRUE(trayIcon->systemTrayIcon()->isVisible());  // the icon stays

    // A window that was never hidden, only minimised, is restored and activated too.
    trayIcon->HideToTray(nullptr);
    trayIcon->ShowFromTray(nullptr);
    window.showMinimized();
    FocusElsewhere();
    trayIcon->ShowFromTray(&window);
    EXPECT_TRUE(ShownActive());
}

TEST_F(HideToTrayTest, WithoutATrayOrBeforeTheIconIsShownTheWindowIsMinimisedNotHidden) {
    // Before Create there is no icon to come back by, tray or not.
    window.show();
    trayIcon->HideToTray(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    trayIcon->ShowFromTray(&window);
    EXPECT_TRUE(ShownActive());

    host.available = false;
    EXPECT_FALSE(Create(*trayIcon));
    window.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);  // no minimise button
    trayIcon->HideToTray(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());
    // Window managers minimise only windows that offer it.
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    FocusElsewhere();
    trayIcon->ShowFromTray(&window);
    EXPECT_TRUE(ShownActive());

    // Once a tray has come, the window goes there.
    host.available = true;
    trayIcon->HideToTray(&window);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TrayIconTest, DestructionTakesTheIconAwayButLeavesTheOwnersMenu) {
    ASSERT_TRUE(Create(*trayIcon));
    QPointer<QSystemTrayIcon> shown = trayIcon->systemTrayIcon();
    trayIcon->StartIconCycle(100);
    trayIcon.reset();
    EXPECT_TRUE(shown.isNull());
    EXPECT_EQ(clock.activeCount(), 0U);
    EXPECT_EQ(tray.menu.actions().size(), 4);
}

}  // namespace
