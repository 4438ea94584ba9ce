// The freedesktop autostart entry that starts Tavolix when the user logs in.
#pragma once

#include <string>

namespace autostart {

// $XDG_CONFIG_HOME/autostart/tavolix.desktop (default ~/.config/autostart/...).
std::string FilePath();

// The program an entry should run for the program file `exe`: `<prefix>/bin/tavolix` when
// `exe` is `<prefix>/lib/tavolix/tavolix` and that command leads to it (the installed layout),
// else `exe` itself.
std::string ProgramPath(const std::string& exe);

// The Exec value that runs `program`, with --start when `bStart`: quoted where the desktop
// entry rules want it (spaces, quotes, `$` ...), `%` doubled, escaped as a string value.
std::string ExecValue(const std::string& program, bool bStart);

// The whole entry for that Exec value.
std::string EntryText(const std::string& execValue);

enum class State {
    Absent,    // no file
    Enabled,   // an entry that runs tavolix (a program of that name, or `program`)
    Disabled,  // one that runs tavolix, turned off (Hidden=true, X-GNOME-Autostart-enabled=false)
    Other,     // unreadable, or an entry for something else
};
State ReadState(const std::string& path, const std::string& program);

// Writes `text` to `path` atomically (a file beside it, renamed over it), making the folder
// when missing. False with the file and the system's reason in `error`.
bool Write(const std::string& path, const std::string& text, std::string& error);
// Removes the file; no file is no failure.
bool Remove(const std::string& path, std::string& error);

}  // namespace autostart
