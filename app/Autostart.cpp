// The autostart entry: where it lives, what it runs, reading its state, writing it safely.
#include "Autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "SettingsPath.h"

namespace fs = std::filesystem;

namespace autostart {

namespace {

constexpr char kFileName[] = "tavolix.desktop";
constexpr char kProgramName[] = "tavolix";
// An autostart entry is a few hundred bytes; anything much larger is not one of ours.
constexpr std::streamsize kMaxEntrySize = 64 * 1024;

std::string Reason(const std::string& path, int error) {
    return path + ": " + std::strerror(error);
}

// Characters the Exec key's rules reserve: an argument holding one is quoted.
bool NeedsQuotes(const std::string& argument) {
    return argument.empty() ||
           argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
}

std::string QuoteArgument(const std::string& argument) {
    std::string quoted;
    const bool bQuote = NeedsQuotes(argument);
    if (bQuote) {
        quoted += '"';
    }
    for (const char c : argument) {
        if (bQuote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            quoted += '\\';
        }
        if (c == '%') {
            quoted += '%';  // a field code otherwise
        }
        quoted += c;
    }
    if (bQuote) {
        quoted += '"';
    }
    return quoted;
}

// The string value's own escapes, applied over the quoting.
std::string EscapeValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The program an Exec value runs: its first argument, unquoted and unescaped.
std::string FirstArgument(const std::string& exec) {
    std::string unescaped;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size()) {
            const char next = exec[++i];
            unescaped += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
        } else {
            unescaped += exec[i];
        }
    }
    std::string argument;
    bool bQuoted = false;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (bQuoted && c == '\\' && i + 1 < unescaped.size()) {
            argument += unescaped[++i];
        } else if (c == '"') {
            bQuoted = !bQuoted;
        } else if (!bQuoted && (c == ' ' || c == '\t')) {
            if (!argument.empty()) {
                break;
            }
        } else {
            argument += c;
        }
    }
    return argument;
}

}  // namespace

std::string FilePath() {
    return ConfigHome() + "/autostart/" + kFileName;
}

std::string ProgramPath(const std::string& exe) {
    const fs::path program(exe);
    const fs::path folder = program.parent_path();
    if (folder.filename() == kProgramName && folder.parent_path().filename() == "lib") {
        const fs::path command = folder.parent_path().parent_path() / "bin" / kProgramName;
        std::error_code error;
        if (fs::equivalent(command, program, error)) {
            return command.string();
        }
    }
    return exe;
}

std::string ExecValue(const std::string& program, bool bStart) {
    std::string exec = QuoteArgument(program);
    if (bStart) {
        exec += " --start";
    }
    return EscapeValue(exec);
}

std::string EntryText(const std::string& execValue) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Tavolix\n"
           "Comment=Shows the next entry of a content package from the tray\n"
           "Exec=" +
           execValue +
           "\n"
           "Icon=tavolix\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

State ReadState(const std::string& path, const std::string& program) {
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error))) {
        return State::Absent;
    }
    if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kMaxEntrySize) {
        return State::Other;
    }
    std::ifstream file(path);
    if (!file) {
        return State::Other;
    }
    std::string line;
    std::string group;
    std::string exec;
    bool bOff = false;
    while (std::getline(file, line)) {
        line = Trim(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            group = line;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (group != "[Desktop Entry]" || equals == std::string::npos) {
            continue;
        }
        const std::string key = Trim(line.substr(0, equals));
        const std::string value = Trim(line.substr(equals + 1));
        if (key == "Exec") {
            exec = value;
        } else if ((key == "Hidden" && value == "true") ||
                   (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            bOff = true;
        }
    }
    const std::string runs = FirstArgument(exec);
    if (runs != program && fs::path(runs).filename() != kProgramName) {
        return State::Other;
    }
    return bOff ? State::Disabled : State::Enabled;
}

bool Write(const std::string& path, const std::string& text, std::string& error) {
    const fs::path target(path);
    std::error_code code;
    fs::create_directories(target.parent_path(), code);
    if (code) {
        error = Reason(target.parent_path().string(), code.value());
        return false;
    }
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Reason(path, errno);
        return false;
    }
    int failure = ::fchmod(fd, 0644) == 0 ? 0 : errno;
    for (std::size_t done = 0; failure == 0 && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            failure = n == 0 ? EIO : errno;
        }
    }
    if (failure == 0 && ::fsync(fd) != 0) {
        failure = errno;
    }
    if (::close(fd) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        failure = errno;
    }
    if (failure == 0) {
        return true;
    }
    error = Reason(path, failure);
    ::unlink(temporary.c_str());
    return false;
}

bool Remove(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
        return true;
    }
    error = Reason(path, errno);
    return false;
}

}  // namespace autostart
