// The program's command line, read before any QApplication exists (no Qt here).
#pragma once

#include <string>
#include <vector>

// What one start of the program is asked to do.
struct CCommandLine {
    enum class Action {
        Run,      // the program itself (a later start hands over to the running copy)
        Help,     // print HelpText() and end with 0
        Version,  // print VersionText() and end with 0
        Usage,    // print m_strError and a hint on standard error and end with kExitUsage
        // Commands to the running copy.
        Show,
        Next,
        Pause,
        Resume,
        Quit,
        Status,
    };

    Action m_action = Action::Run;
    bool m_bStart = false;    // Run: start showing entries at once, hidden in the tray
    bool m_bJson = false;     // Status: one JSON object instead of lines of text
    int m_nPauseMinutes = 0;  // Pause
    std::string m_strError;   // Usage: what was wrong, naming the argument
    // Run: what is left for Qt (the program name first, then Qt's own options such as
    // -platform or -session, as Qt's documentation names them).
    std::vector<std::string> m_qtArguments;

    bool IsControlCommand() const { return m_action >= Action::Show; }
};

inline constexpr int kExitUsage = 2;
// The longest pause the command line and the bus accept: a week.
inline constexpr int kMaxPauseMinutes = 7 * 24 * 60;

// `args` as main() gets them, the program name first.
CCommandLine ParseCommandLine(const std::vector<std::string>& args);

// The text of --help, written to be read as a manual page too.
std::string HelpText();
// "tavolix " and the version the about page shows.
std::string VersionText();
// For a usage error: "tavolix: WHAT" and where to find the options.
std::string UsageErrorText(const std::string& strError);
