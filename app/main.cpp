// The program's entry point: the command line first, then the application object over one
// QApplication.
#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <cstdio>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "ControlClient.h"
#include "EndSignals.h"
#include "TavolixApp.h"

namespace {

// Help and version go to standard output; a failed write (a full disk) is an error too.
int Print(const std::string& text) {
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
        std::perror("tavolix: standard output");
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Before any QApplication: --help and --version need no display.
    const CCommandLine line = ParseCommandLine(std::vector<std::string>(argv, argv + argc));
    switch (line.m_action) {
        case CCommandLine::Action::Help:
            return Print(HelpText());
        case CCommandLine::Action::Version:
            return Print(VersionText());
        case CCommandLine::Action::Usage:
            std::fputs(UsageErrorText(line.m_strError).c_str(), stderr);
            return kExitUsage;
        default:
            break;
    }
    if (line.IsControlCommand()) {
        // No display and no widgets: the running copy is asked over the session bus.
        QCoreApplication core(argc, argv);
        const CControlOutcome outcome = RunControlCommand(line, QDBusConnection::sessionBus());
        std::fputs(outcome.strErr.c_str(), stderr);
        const int printed = Print(outcome.strOut);
        return outcome.nExitCode != 0 ? outcome.nExitCode : printed;
    }

    // Qt sees only its own options; they and the strings they point to live as long as it.
    std::vector<std::string> qtArguments = line.m_qtArguments;
    std::vector<char*> qtArgv;
    for (std::string& argument : qtArguments) {
        qtArgv.push_back(argument.data());
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArguments.size());

    CTavolixApp::SelectDisplayPlatform();
    QApplication qapp(qtArgc, qtArgv.data());
    CTavolixApp app;
    app.m_bStartAtLaunch = line.m_bStart;
    // A logout or `kill` ends the program as Quit does, so the position is saved.
    HandleEndSignals(&qapp, [&app] { app.ExitInstance(); });
    app.InitApplication();
    app.InitInstance();
    return app.GetExitCode();
}
