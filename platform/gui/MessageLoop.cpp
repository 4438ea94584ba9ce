// CMessageLoop: QApplication's event loop under the names a program on the layer uses.
#include "MessageLoop.h"

#include <QApplication>

CMessageLoop::CMessageLoop(int& argc, char** argv)
    : m_app(std::make_unique<QApplication>(argc, argv)) {
    // A program ends with PostQuitMessage (or its modal loop), not when its last window goes:
    // windows here hide to the tray, and a closing menu is a window too.
    QApplication::setQuitOnLastWindowClosed(false);
}

CMessageLoop::~CMessageLoop() = default;

int CMessageLoop::Run() {
    return QApplication::exec();
}

void PostQuitMessage(int nExitCode) {
    QApplication::exit(nExitCode);
}
