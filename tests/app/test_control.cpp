// The control interface on a private bus: the command line's commands against a real main
// window on the fake desktop, their answers, and what they say without a running copy or bus.
#include <QDBusMessage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppFixture.h"
#include "Clock.h"
#include "CommandLine.h"
#include "ControlClient.h"
#include "ControlService.h"
#include "IntervalPage.h"
#include "PrivateBus.h"
#include "TavolixDlg.h"

namespace {

class ControlTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_FALSE(bus.address.isEmpty()) << "dbus-daemon did not start";
    }

    // The running copy: a main window with its interface on the bus.
    void StartCopy() {
        dlg = std::make_unique<CTavolixDlg>(desktop.context, ProgramFolder(), &trayHost);
        dlg->show();
        service = std::make_unique<CControlService>(*dlg, desktop.clock);
        QString why;
        ASSERT_TRUE(service->Register(bus.Connect(QStringLiteral("service")), why))
            << why.toStdString();
    }

    // `tavolix ARGS`, as the command line runs it; on a thread of its own, since the answer
    // needs this thread's loop.
    CControlOutcome Run(std::vector<std::string> args,
                        const QString& connection = QStringLiteral("client")) {
        args.insert(args.begin(), "tavolix");
        const CCommandLine line = ParseCommandLine(args);
        EXPECT_TRUE(line.IsControlCommand());
        const QDBusConnection client = bus.Connect(connection);
        CControlOutcome outcome;
        std::atomic<bool> done = false;
        std::thread caller([&] {
            outcome = RunControlCommand(line, client, 5000);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        caller.join();
        return outcome;
    }

    QJsonObject StatusJson() {
        const CControlOutcome outcome = Run({"--status", "--json"});
        EXPECT_EQ(outcome.nExitCode, 0) << outcome.strErr;
        QJsonParseError error;
        const QJsonDocument json =
            QJsonDocument::fromJson(QByteArray::fromStdString(outcome.strOut), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << outcome.strOut;
        return json.object();
    }

    CIntervalPage& Page() { return *dlg->m_pIntervalPage; }

    CPrivateBus bus;
    std::unique_ptr<CTavolixDlg> dlg;
    std::unique_ptr<CControlService> service;
};

TEST_F(ControlTest, StatusTellsPackagePositionIntervalAndState) {
    AddSamplePackage("sample.tvx");
    SetSetting("Position1", "2");
    StartCopy();

    QJsonObject status = StatusJson();
    EXPECT_EQ(status.value("package").toString(), "sample.tvx");
    EXPECT_EQ(status.value("path").toString(), QString::fromStdString(PathOf("sample.tvx")));
    EXPECT_EQ(status.value("position").toInt(-1), 2);
    EXPECT_EQ(status.value("interval").toInt(), 10);
    EXPECT_EQ(status.value("state").toString(), "stopped");
    EXPECT_TRUE(status.value("pausedUntil").isNull());

    dlg->m_btnStart.click();
    EXPECT_EQ(StatusJson().value("state").toString(), "waiting");

    const CControlOutcome text = Run({"--status"});
    EXPECT_EQ(text.nExitCode, 0);
    EXPECT_EQ(text.strOut, "Package: sample.tvx\nPath: " + PathOf("sample.tvx") +
                               "\nPosition: 2\nInterval: 10 s\nState: waiting\n");
    EXPECT_EQ(text.strErr, "");
}

TEST_F(ControlTest, StatusWithoutPackagesNamesNone) {
    StartCopy();
    const QJsonObject status = StatusJson();
    EXPECT_EQ(status.value("package").toString("<none>"), "");
    EXPECT_EQ(status.value("path").toString("<none>"), "");
    EXPECT_EQ(Run({"--status"}).strOut.substr(0, 23), "Package: (none)\nPositio");
}

// Next before Start fails and says why; after it, the waiting entry comes at once, and while
// one is out the following one. Show brings the window back; Quit asks the window to end.
TEST_F(ControlTest, NextShowAndQuitActOnTheRunningCopy) {
    AddSamplePackage("sample.tvx");
    StartCopy();

    CControlOutcome next = Run({"--next"});
    EXPECT_EQ(next.nExitCode, 1);
    EXPECT_NE(next.strErr.find("press Start"), std::string::npos) << next.strErr;
    EXPECT_EQ(Page().m_popup.m_pEntry, nullptr);

    dlg->m_btnStart.click();
    ASSERT_TRUE(dlg->m_bHidden);
    next = Run({"--next"});
    EXPECT_EQ(next.nExitCode, 0) << next.strErr;
    EXPECT_EQ(next.strOut, "");
    ASSERT_NE(Page().m_popup.m_pEntry, nullptr);
    EXPECT_EQ(StatusJson().value("state").toString(), "showing");
    const std::string first = Page().m_popup.m_pEntry->GetCaption();
    EXPECT_EQ(Run({"--next"}).nExitCode, 0);
    ASSERT_NE(Page().m_popup.m_pEntry, nullptr);
    EXPECT_NE(Page().m_popup.m_pEntry->GetCaption(), first);
    EXPECT_EQ(Page().m_nPosition, 1) << "the first counts as seen";

    EXPECT_EQ(Run({"--show"}).nExitCode, 0);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->m_bHidden);

    QSignalSpy exit(dlg.get(), &CTavolixDlg::exitRequested);
    const CControlOutcome quit = Run({"--quit"});
    EXPECT_EQ(quit.nExitCode, 0) << quit.strErr;
    EXPECT_TRUE(exit.count() == 1 || exit.wait(5000));
}

// A pause from the command line: told when it ends, in Status too; Next meanwhile says the
// entry waits for it; Resume lets the due entry come.
TEST_F(ControlTest, PauseHoldsEntriesBackUntilResume) {
    AddSamplePackage("sample.tvx");
    const QDateTime now = QDateTime::currentDateTime();
    desktop.clock.setDateTime(QDateTime(now.date(), QTime(10, 0)));
    StartCopy();
    dlg->m_btnStart.click();

    const CControlOutcome pause = Run({"--pause", "5"});
    EXPECT_EQ(pause.nExitCode, 0) << pause.strErr;
    EXPECT_EQ(pause.strOut, "Paused until 10:05\n");
    QJsonObject status = StatusJson();
    EXPECT_EQ(status.value("state").toString(), "paused");
    EXPECT_EQ(QDateTime::fromString(status.value("pausedUntil").toString(), Qt::ISODate),
              QDateTime(now.date(), QTime(10, 5)));
    EXPECT_NE(Run({"--status"}).strOut.find("State: paused\nPaused until: 10:05\n"),
              std::string::npos);

    const CControlOutcome next = Run({"--next"});
    EXPECT_EQ(next.nExitCode, 0);
    EXPECT_EQ(next.strOut, "Paused: the entry comes when the pause ends\n");
    EXPECT_EQ(Page().m_popup.m_pEntry, nullptr);

    EXPECT_EQ(Run({"--resume"}).nExitCode, 0);
    EXPECT_EQ(StatusJson().value("state").toString(), "showing");
    EXPECT_TRUE(StatusJson().value("pausedUntil").isNull());
}

// The bus is open to any caller: a pause outside the command line's bounds is refused there too.
TEST_F(ControlTest, PauseOutOfBoundsIsRefusedOnTheBus) {
    StartCopy();
    QDBusConnection client = bus.Connect(QStringLiteral("raw"));
    for (const uint minutes : {0U, static_cast<uint>(kMaxPauseMinutes) + 1}) {
        QDBusMessage call = QDBusMessage::createMethodCall(kControlService, kControlPath,
                                                           kControlInterface, "Pause");
        call << minutes;
        QDBusMessage reply;
        std::atomic<bool> done = false;
        std::thread caller([&] {
            reply = client.call(call, QDBus::Block, 5000);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        caller.join();
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << minutes;
    }
}

// Without a copy on the bus every command says so and ends with 1; so does one without a bus.
// A second copy on the same bus does not get the name, and the first keeps answering.
TEST_F(ControlTest, WithoutARunningCopyOrABusEachCommandEndsWithOne) {
    const std::vector<std::vector<std::string>> commands = {
        {"--show"}, {"--next"}, {"--pause", "5"}, {"--resume"}, {"--quit"}, {"--status", "--json"}};
    for (const auto& args : commands) {
        SCOPED_TRACE(args.front());
        const CControlOutcome outcome = Run(args);
        EXPECT_EQ(outcome.nExitCode, 1);
        EXPECT_EQ(outcome.strErr, "Tavolix is not running\n");
        EXPECT_EQ(outcome.strOut, "");
    }

    CCommandLine status;
    status.m_action = CCommandLine::Action::Status;
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), "none");
    const CControlOutcome noBus = RunControlCommand(status, none);
    QDBusConnection::disconnectFromBus("none");
    EXPECT_EQ(noBus.nExitCode, 1);
    EXPECT_EQ(noBus.strErr.rfind("tavolix: no session D-Bus", 0), 0U) << noBus.strErr;

    AddSamplePackage("sample.tvx");
    StartCopy();
    CControlService second(*dlg, desktop.clock);
    QString why;
    EXPECT_FALSE(second.Register(bus.Connect(QStringLiteral("second")), why));
    EXPECT_TRUE(why.contains(kControlService)) << why.toStdString();
    EXPECT_EQ(Run({"--status"}).nExitCode, 0);
}

}  // namespace
