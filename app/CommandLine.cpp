// ParseCommandLine: the options of one start, and the texts of --help and --version.
#include "CommandLine.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "Resource.h"

#ifndef TAVOLIX_VERSION
#define TAVOLIX_VERSION "unknown"
#endif

namespace {

using Action = CCommandLine::Action;

struct CommandOption {
    std::string_view name;
    Action action;
};

constexpr std::array kCommands{
    CommandOption{"--show", Action::Show},   CommandOption{"--next", Action::Next},
    CommandOption{"--pause", Action::Pause}, CommandOption{"--resume", Action::Resume},
    CommandOption{"--quit", Action::Quit},   CommandOption{"--status", Action::Status},
};

// Qt's own options, left for the QApplication as before there was a parser: a session manager
// restarts the program with -session, and -platform or -style are a user's to give. Qt takes
// them with one dash or two.
constexpr std::array<std::string_view, 12> kQtOptionsWithValue{
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "style",           "stylesheet",         "display",       "name"};
constexpr std::array<std::string_view, 5> kQtFlags{"reverse", "widgetcount", "nograb", "dograb",
                                                   "sync"};

template <std::size_t N>
bool Contains(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "platform" of "-platform", "--platform" and "-platform=xcb"; empty for anything else.
std::string_view QtOptionName(std::string_view arg) {
    if (arg.size() < 2 || arg[0] != '-') {
        return {};
    }
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    return arg.substr(0, arg.find('='));
}

std::string_view NameOf(Action action) {
    for (const CommandOption& command : kCommands) {
        if (command.action == action) {
            return command.name;
        }
    }
    return "--start";
}

// Whole minutes from 1 to a week, in decimal digits only: "5", not "+5", "5m" or "0x5".
bool ReadMinutes(std::string_view text, int& minutes) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    minutes = std::stoi(std::string(text));
    return minutes >= 1 && minutes <= kMaxPauseMinutes;
}

CCommandLine UsageError(std::string strError) {
    CCommandLine line;
    line.m_action = Action::Usage;
    line.m_strError = std::move(strError);
    return line;
}

}  // namespace

CCommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CCommandLine line;
    line.m_qtArguments.push_back(args.empty() ? std::string("tavolix") : args.front());
    bool bCommand = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            line.m_action = Action::Help;
            return line;
        }
        if (arg == "--version") {
            line.m_action = Action::Version;
            return line;
        }
        if (arg == "--start") {
            line.m_bStart = true;
            continue;
        }
        if (arg == "--json") {
            line.m_bJson = true;
            continue;
        }
        std::string_view value;
        bool bHasValue = false;
        const std::string_view name = arg.substr(0, arg.find('='));
        if (name.size() < arg.size()) {
            value = arg.substr(name.size() + 1);
            bHasValue = true;
        }
        const auto command = std::find_if(kCommands.begin(), kCommands.end(),
                                          [&](const CommandOption& c) { return c.name == name; });
        if (command != kCommands.end()) {
            if (bCommand && line.m_action != command->action) {
                return UsageError(std::string(NameOf(line.m_action)) + " and " +
                                  std::string(command->name) + " cannot be given together");
            }
            bCommand = true;
            line.m_action = command->action;
            if (command->action != Action::Pause) {
                if (bHasValue) {
                    return UsageError(std::string(name) + " takes no value");
                }
                continue;
            }
            if (!bHasValue) {
                if (i + 1 == args.size()) {
                    return UsageError("--pause needs a number of minutes");
                }
                value = args[++i];
            }
            if (!ReadMinutes(value, line.m_nPauseMinutes)) {
                return UsageError("--pause takes whole minutes from 1 to " +
                                  std::to_string(kMaxPauseMinutes) + ", not '" +
                                  std::string(value) + "'");
            }
            continue;
        }
        const std::string_view qtName = QtOptionName(arg);
        if (Contains(kQtFlags, qtName) && arg.find('=') == std::string_view::npos) {
            line.m_qtArguments.emplace_back(arg);
            continue;
        }
        if (Contains(kQtOptionsWithValue, qtName)) {
            line.m_qtArguments.emplace_back(arg);
            if (arg.find('=') == std::string_view::npos) {
                if (i + 1 == args.size()) {
                    return UsageError("Qt's option " + std::string(arg) + " needs a value");
                }
                line.m_qtArguments.push_back(args[++i]);
            }
            continue;
        }
        if (arg.starts_with("-")) {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
        return UsageError("unexpected argument '" + std::string(arg) + "'");
    }
    if (bCommand && line.m_bStart) {
        return UsageError("--start and " + std::string(NameOf(line.m_action)) +
                          " cannot be given together");
    }
    if (bCommand && line.m_qtArguments.size() > 1) {
        return UsageError("Qt's option " + line.m_qtArguments[1] + " does not go with " +
                          std::string(NameOf(line.m_action)));
    }
    if (line.m_bJson && line.m_action != Action::Status) {
        return UsageError("--json goes only with --status");
    }
    return line;
}

std::string HelpText() {
    return "Usage: tavolix [--start]\n"
           "       tavolix --show | --next | --pause MINUTES | --resume | --quit\n"
           "       tavolix --status [--json]\n"
           "\n"
           "Tavolix sits in the tray and, at the interval set on its Settings page, slides a\n"
           "popup with the next entry of a package (*.tvx) out of the screen edge next to the\n"
           "taskbar. Only one copy runs at a time: starting it again brings the running copy's\n"
           "window back.\n"
           "\n"
           "Options:\n"
           "  --start          start showing entries at once, the window hidden in the tray,\n"
           "                   as the Start button does; given to a later start while a copy\n"
           "                   runs, the running copy starts if it has not yet\n"
           "  -h, --help       print this help and end\n"
           "  --version        print the version and end\n"
           "\n"
           "Commands to the running copy, over the session D-Bus (they need no display):\n"
           "  --show           bring its window back\n"
           "  --next           show the next entry now\n"
           "  --pause MINUTES  show no entry for MINUTES minutes (1 to 10080, a week); the\n"
           "                   entry that was due comes after the pause\n"
           "  --resume         end a pause\n"
           "  --quit           end it; the place in the package is saved\n"
           "  --status         print its package, position (the first entry not yet seen,\n"
           "                   counted from 0), interval in seconds, state (stopped, waiting,\n"
           "                   showing, paused or held) and when a pause ends\n"
           "  --json           with --status: the same as one JSON object\n"
           "\n"
           "Qt's own options (-platform, -display, -style, -session and the others its\n"
           "documentation names) are passed on to Qt.\n"
           "\n"
           "The D-Bus service is org.example.tavolix.Tavolix, object "
           "/org/example/tavolix/Tavolix,\n"
           "interface org.example.tavolix.Tavolix, with the methods Show, Next, Pause(u minutes),\n"
           "Resume, Quit and Status (a{sv}).\n"
           "\n"
           "Exit status: 0 on success; 1 when a command failed, no copy is running or there\n"
           "is no session bus; 2 on a usage error.\n"
           "\n"
           "Settings: $XDG_CONFIG_HOME/tavolix/tavolix.ini (default ~/.config/tavolix/).\n"
           "Homepage: " +
           std::string(kHomepageUrl) + "\n";
}

std::string VersionText() {
    return std::string("tavolix ") + TAVOLIX_VERSION + "\n";
}

std::string UsageErrorText(const std::string& strError) {
    return "tavolix: " + strError + "\nTry 'tavolix --help'.\n";
}
