// A signal that asks the program to end takes the way of the Quit command.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <csignal>

#include "EndSignals.h"
#include "GuiFixture.h"
#include "WinApp.h"

namespace {

class RecordingApp : public CWinApp {
public:
    BOOL OnCmdMsg(UINT nID, int nCode) override {
        commands.push_back(nID);
        return CWinApp::OnCmdMsg(nID, nCode);
    }
    std::vector<UINT> commands;
};

class ClosingWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_CLOSE) {
            ++closes;  // and stays, to take the next signal
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int closes = 0;
};

class EndSignals : public GuiFixture {
protected:
    // Handles events until `done` holds; false if it never does (the test then fails).
    template <typename Done>
    static bool ProcessUntil(Done done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return done();
    }

    static void ExpectDefaultAction(int signal) {
        struct sigaction current {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << signal;
    }
};

TEST_F(EndSignals, EachSignalQuitsOnceThenTheDefaultIsBack) {
    // As a shell leaves them for a program it starts, one of them as nohup does.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
    signal(SIGHUP, SIG_IGN);
    AfxHandleEndSignals();
    AfxHandleEndSignals();  // a second call changes nothing

    RecordingApp app;
    ClosingWnd main;
    ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, CRect(0, 0, 20, 20), nullptr, 0));
    app.m_pMainWnd = &main;

    int expected = 0;
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        ASSERT_EQ(raise(signal), 0);
        ++expected;
        ASSERT_TRUE(ProcessUntil([&] { return main.closes == expected; }));
        EXPECT_EQ(app.commands.back(), ID_APP_EXIT);
        ExpectDefaultAction(signal);
    }
    EXPECT_EQ(app.commands.size(), 2u);
    struct sigaction hangup {};
    ASSERT_EQ(sigaction(SIGHUP, nullptr, &hangup), 0);
    EXPECT_EQ(hangup.sa_handler, SIG_IGN);
    main.DestroyWindow();
}

}  // namespace
