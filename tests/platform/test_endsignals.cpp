// A signal that asks the program to end takes the way of the Quit command, every time it comes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <csignal>

#include "EndSignals.h"

namespace {

// Handles events until `done` holds; false if it never does.
template <typename Done>
bool ProcessUntil(Done done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

bool HandlerIsInstalled(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
           current.sa_handler != SIG_IGN;
}

// Once per process: every test sees the same handler and the same callback.
int g_ends = 0;
std::function<void()> g_onEnd;

void InstallOnce() {
    static QObject context;
    static bool installed = false;
    if (!installed) {
        installed = true;
        // As a shell leaves them for a program it starts, one of them as nohup does.
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_IGN);
        HandleEndSignals(&context, [] {
            ++g_ends;
            if (g_onEnd) {
                g_onEnd();
            }
        });
        HandleEndSignals(&context, [] { g_ends += 100; });  // a second call changes nothing
    }
    g_ends = 0;
    g_onEnd = nullptr;
}

TEST(EndSignals, EachSignalEndsAndTheHandlerStaysForTheNextOne) {
    InstallOnce();
    int expected = 0;
    for (const int signal : {SIGTERM, SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(raise(signal), 0);
        ++expected;
        ASSERT_TRUE(ProcessUntil([&] { return g_ends == expected; }));
        EXPECT_TRUE(HandlerIsInstalled(signal));
    }
    // Two before the loop looks are one end: the second finds it on its way.
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(ProcessUntil([&] { return g_ends == expected + 1; }));
    struct sigaction hangup {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &hangup), 0);
    EXPECT_EQ(hangup.sa_handler, SIG_IGN);
}

// A signal while the end of the first is still going (here: in a nested loop, as when a box is
// being closed) asks again instead of killing the program before it has saved.
TEST(EndSignals, ASignalWhileTheEndIsOnItsWayAsksAgain) {
    InstallOnce();
    g_onEnd = [] {
        if (g_ends == 1) {
            raise(SIGTERM);
            ProcessUntil([] { return g_ends == 2; });
        }
    };
    ASSERT_EQ(raise(SIGTERM), 0);
    ASSERT_TRUE(ProcessUntil([] { return g_ends == 2; }));
}

// A loop that never takes the signal (a stuck thread) must not make the program unkillable.
TEST(EndSignalsDeathTest, AFurtherSignalEndsAStuckProgramByTheDefault) {
    InstallOnce();
    EXPECT_EXIT(
        {
            raise(SIGTERM);
            sleep(kEndSignalStuckSeconds + 1);  // no events handled meanwhile
            raise(SIGTERM);
            _exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    // Before the time is up a further one waits for the loop like the first.
    EXPECT_EXIT(
        {
            raise(SIGTERM);
            raise(SIGTERM);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
