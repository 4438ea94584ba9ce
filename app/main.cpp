// The program's entry point: the application object over one QApplication.
#include <QApplication>

#include "EndSignals.h"
#include "TavolixApp.h"

int main(int argc, char** argv) {
    CTavolixApp::SelectDisplayPlatform();
    QApplication qapp(argc, argv);
    CTavolixApp app;
    // A logout or `kill` ends the program as Quit does, so the position is saved.
    HandleEndSignals(&qapp, [&app] { app.ExitInstance(); });
    app.InitApplication();
    app.InitInstance();
    return app.GetExitCode();
}
