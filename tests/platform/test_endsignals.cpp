// A signal that asks the program to end takes the way of the Quit command, once.
#include <gtest/gtest.h>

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

void ExpectDefaultAction(int signal) {
    struct sigaction current {};
    ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
}

TEST(EndSignals, EachSignalEndsOnceThenTheDefaultIsBack) {
    // As a shell leaves them for a program it starts, one of them as nohup does.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_IGN);
    QObject context;
    int ends = 0;
    HandleEndSignals(&context, [&] { ++ends; });
    HandleEndSignals(&context, [&] { ends += 100; });  // a second call changes nothing

    int expected = 0;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(raise(signal), 0);
        ++expected;
        ASSERT_TRUE(ProcessUntil([&] { return ends == expected; }));
        ExpectDefaultAction(signal);
    }
    struct sigaction hangup {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &hangup), 0);
    EXPECT_EQ(hangup.sa_handler, SIG_IGN);
}

}  // namespace
