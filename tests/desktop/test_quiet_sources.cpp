// The desktop's quiet-time sources without a desktop: no X11 (offscreen), and a notification
// server of the tests' own on a session bus of the test process's own.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QTest>

#include "FullScreenWatch.h"
#include "NotificationInhibit.h"

namespace {

// Started before any case connects to a session bus, and ended with the process's cases.
class PrivateSessionBus : public ::testing::Environment {
public:
    void SetUp() override {
        // With --nofork the daemon stays this QProcess's own child, so killing it in TearDown ends
        // the bus. --print-address makes it write the bus address to standard output, which is
        // read below.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"),
                        QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted() ||
            !QTest::qWaitFor([this] { return m_daemon.canReadLine(); }, 10000)) {
            return;  // the bus cases skip
        }
        // Qt opens the session bus on the first sessionBus() call and reuses that connection, so
        // the address has to be in the environment before then. The printed line ends in a
        // newline, which trimmed() removes.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_daemon.readLine().trimmed());
    }
    void TearDown() override {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

private:
    QProcess m_daemon;
};
// Registered during static initialisation, so it is in place before the tests run. GoogleTest
// takes ownership and deletes the object.
[[maybe_unused]] ::testing::Environment* const kBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

TEST(FullScreenWatch, WithoutX11ItIsNeverQuietAndWatchesNothing) {
    CFullScreenWatch watch;
    EXPECT_FALSE(watch.isQuiet());
    int told = 0;
    watch.watch([&] { ++told; });
    // Gives a callback that was queued rather than called at once its chance to run before the
    // count is checked.
    QCoreApplication::processEvents();
    watch.watch({});
    EXPECT_EQ(told, 0);
}

class NotificationInhibitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QDBusConnection::sessionBus().isConnected()) {
            // Under CI a missing bus is a failure, so these cases cannot drop out unnoticed;
            // elsewhere they are skipped.
            if (qgetenv("CI") == "true") {
                FAIL() << "no session bus: dbus-daemon did not start";
            }
            GTEST_SKIP() << "no session bus";
        }
    }
    void TearDown() override {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished();
        }
    }
    // The tests' notification server, its Inhibited property as given.
    void StartServer(bool bInhibited) {
        server.setProgram(QStringLiteral("/usr/bin/python3"));
        server.setArguments({QStringLiteral(TAVOLIX_FAKE_NOTIFICATIONS),
                             bInhibited ? QStringLiteral("inhibited") : QString()});
        server.start();
        ASSERT_TRUE(server.waitForStarted());
        // The wait ends on "ready" or on an early exit, so a script that fails at once does not
        // cost the full 10 seconds. The state check below tells the two apart.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return server.readAllStandardOutput().contains("ready") ||
                       server.state() == QProcess::NotRunning;
            },
            10000));
        ASSERT_EQ(server.state(), QProcess::Running) << server.readAllStandardError().data();
    }
    static void SetInhibited(bool bInhibited) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.example.tavolix.Test"), QStringLiteral("SetInhibited"));
        call << bInhibited;
        // The call blocks until the server answers; an error reply or a timeout has another
        // message type and fails here.
        ASSERT_EQ(QDBusConnection::sessionBus().call(call).type(), QDBusMessage::ReplyMessage);
    }

    QProcess server;
};

TEST_F(NotificationInhibitTest, QuietWhileTheServerInhibitsToldWhenThatEnds) {
    CNotificationInhibit inhibit;
    EXPECT_FALSE(inhibit.isQuiet()) << "no server";
    StartServer(true);
    EXPECT_TRUE(inhibit.isQuiet());

    int told = 0;
    inhibit.watch([&] { ++told; });
    SetInhibited(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told > 0; }, 5000));
    EXPECT_FALSE(inhibit.isQuiet());

    // A server that goes ends the quiet it held.
    SetInhibited(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return told > 1; }, 5000));
    // Killed while still inhibiting, so the third notice comes from the server's disappearance,
    // not from a property change.
    server.kill();
    server.waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told > 2; }, 5000));
    EXPECT_FALSE(inhibit.isQuiet());

    inhibit.watch({});
    StartServer(false);
    SetInhibited(true);
    // Time for a stray notice to arrive: told stays at 3 from the off, on and killed steps, while
    // isQuiet() still answers without a watch.
    QTest::qWait(200);
    EXPECT_EQ(told, 3) << "nothing after the watch ended";
    EXPECT_TRUE(inhibit.isQuiet());
}

}  // namespace
