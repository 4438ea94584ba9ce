// INI reading and atomic, locked INI writing.
#include "PrivateProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kBlanks = " \t\r";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// "[name]" (anything after the bracket ignored): the trimmed name.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[')
        return std::nullopt;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// "key = value"; comments (';', '#') and lines without '=' are not keys.
std::optional<KeyLine> ParseKey(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#' || line.front() == '[') {
        return std::nullopt;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return KeyLine{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// The file as lines without their line ends; a missing file is empty.
struct IniText {
    std::vector<std::string> lines;
    std::string eol = "\n";
};

bool ReadFile(const std::string& path, std::string* text) {
    text->clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        text->append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return true;
}

IniText SplitLines(const std::string& text) {
    IniText ini;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            if (ini.lines.empty())
                ini.eol = "\r\n";  // keep the file's own line ends
        }
        ini.lines.push_back(std::move(line));
        start = end + 1;
    }
    return ini;
}

std::string JoinLines(const IniText& ini) {
    std::string text;
    for (const std::string& line : ini.lines)
        text += line + ini.eol;
    return text;
}

std::optional<std::string> FindValue(const std::string& path, std::string_view section,
                                     std::string_view key) {
    std::string text;
    if (!ReadFile(path, &text))
        return std::nullopt;
    const IniText ini = SplitLines(text);
    bool inSection = false;
    for (const std::string& line : ini.lines) {
        if (const auto name = SectionName(line)) {
            inSection = EqualNoCase(*name, section);
        } else if (inSection) {
            const auto entry = ParseKey(line);
            if (entry && EqualNoCase(entry->key, key))
                return std::string(entry->value);
        }
    }
    return std::nullopt;
}

// Applies one change; returns whether anything changed.
bool Apply(IniText* ini, std::string_view section, const char* key, const char* value) {
    std::vector<std::string>& lines = ini->lines;
    bool changed = false;
    bool inSection = false;
    bool replaced = false;
    std::optional<std::size_t> insertAt;  // after the last line of the first matching section
    for (std::size_t i = 0; i < lines.size();) {
        if (const auto name = SectionName(lines[i])) {
            inSection = EqualNoCase(*name, section);
            if (inSection && key == nullptr) {
                // Remove the whole section: its header and every line up to the next one.
                std::size_t end = i + 1;
                while (end < lines.size() && !SectionName(lines[end]))
                    ++end;
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i),
                            lines.begin() + static_cast<std::ptrdiff_t>(end));
                changed = true;
                inSection = false;
                continue;
            }
            if (inSection && !insertAt)
                insertAt = i + 1;
            ++i;
            continue;
        }
        if (inSection && key != nullptr) {
            const auto entry = ParseKey(lines[i]);
            if (entry && EqualNoCase(entry->key, key)) {
                if (value == nullptr || replaced) {  // a delete, or a later duplicate
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    changed = true;
                    continue;
                }
                const std::string newLine = std::string(entry->key) + "=" + value;
                if (lines[i] != newLine) {
                    lines[i] = newLine;
                    changed = true;
                }
                replaced = true;
            }
        }
        ++i;
    }
    if (key == nullptr || value == nullptr || replaced)
        return changed;

    const std::string newLine = std::string(key) + "=" + value;
    if (insertAt) {
        // After the last non-blank line of the first matching section block.
        std::size_t end = *insertAt;
        std::size_t last = end;
        while (end < lines.size() && !SectionName(lines[end])) {
            if (!Trim(lines[end]).empty())
                last = end + 1;
            ++end;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last), newLine);
        return true;
    }
    if (!lines.empty() && !Trim(lines.back()).empty())
        lines.emplace_back();
    lines.push_back("[" + std::string(section) + "]");
    lines.push_back(newLine);
    return true;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Texts that would read back as something else.
bool CanStore(const char* section, const char* key, const char* value) {
    if (section == nullptr || HasLineBreak(section) ||
        std::string_view(section).find(']') != std::string_view::npos) {
        return false;
    }
    if (key != nullptr) {
        const std::string_view trimmed = Trim(key);
        if (trimmed.empty() || HasLineBreak(key) || trimmed.find('=') != std::string_view::npos ||
            trimmed.front() == '[' || trimmed.front() == ';' || trimmed.front() == '#') {
            return false;
        }
    }
    return value == nullptr || !HasLineBreak(value);
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty())
        return true;
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string prefix = folder.substr(0, slash);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

bool WriteAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t size = text.size();
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

}  // namespace

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, std::uint32_t size,
                                       const std::string& path) {
    if (buffer == nullptr || size == 0)
        return 0;
    std::string value;
    if (section != nullptr && key != nullptr) {
        const auto found = FindValue(path, section, key);
        value = found ? *found : std::string(defaultValue != nullptr ? defaultValue : "");
    }
    const std::size_t length = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

int GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                          const std::string& path) {
    if (section == nullptr || key == nullptr)
        return defaultValue;
    const auto found = FindValue(path, section, key);
    if (!found || found->empty())
        return defaultValue;
    std::string_view text = *found;
    bool negative = false;
    if (text.front() == '+' || text.front() == '-') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        number = std::min<long long>(number * 10 + (c - '0'), 1LL + INT_MAX);
    }
    if (negative)
        number = -number;
    return static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const std::string& path) {
    if (path.empty() || !CanStore(section, key, value))
        return false;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    if (!MakeFolders(folder))
        return false;

    // One writer at a time: read, change and replace under the lock, so that two writers
    // never merge into a file that lost one of their keys.
    CFileDescriptor lock(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock.Get() < 0)
        return false;
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    std::string text;
    if (!ReadFile(path, &text))
        return false;
    IniText ini = SplitLines(text);
    if (!Apply(&ini, section, key, value))
        return true;

    // Written beside the file and renamed over it: a crash leaves the old or the new file.
    const std::string temporary = path + ".tmp";
    CFileDescriptor out(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (out.Get() < 0)
        return false;
    if (!WriteAll(out.Get(), JoinLines(ini)) || ::fsync(out.Get()) != 0 || !out.Close() ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    CFileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
    return true;
}
