// CTavolixApp: the application object: one running copy, the main window for its whole life.
#pragma once

#include <string>

#include "WinApp.h"

class CTavolixApp : public CWinApp {
public:
    // Both folders empty in the program: the lock in its usual place, packages beside the
    // program. Tests pass folders of their own.
    explicit CTavolixApp(std::string strLockFolder = {}, std::string strProgramFolder = {});

    // Names, icon and the program's templates, once the window system is up.
    void InitApplication() override;

    // A second copy ends at once, before any window; otherwise runs the main window until
    // Quit. Always FALSE: the program ends when it returns.
    BOOL InitInstance() override;

private:
    std::string m_strLockFolder;
    std::string m_strProgramFolder;
};
