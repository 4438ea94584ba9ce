// CMessageLoop: the program's message loop over the Qt application, ended by PostQuitMessage.
#pragma once

#include <memory>

class QApplication;

// Holds the one Qt application a program's windows need; make it before the first window.
class CMessageLoop {
public:
    CMessageLoop(int& argc, char** argv);
    ~CMessageLoop();
    CMessageLoop(const CMessageLoop&) = delete;
    CMessageLoop& operator=(const CMessageLoop&) = delete;

    // Dispatches until PostQuitMessage; returns its exit code.
    int Run();

private:
    std::unique_ptr<QApplication> m_app;
};

// Ends the running loop (and any modal loop inside it) with `nExitCode`.
void PostQuitMessage(int nExitCode);
