// The program's entry point: the Qt application and the one application object.
#include <QApplication>

#include "TavolixApp.h"

namespace {

CTavolixApp theApp;

}  // namespace

int main(int argc, char** argv) {
    CTavolixApp::SelectPlatform();
    QApplication application(argc, argv);
    CTavolixApp::InitApplication();
    theApp.InitInstance();
    return 0;
}
