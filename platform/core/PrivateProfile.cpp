// INI reading and atomic, locked INI writing, one key at a time or in batches.
#include "PrivateProfile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr int kMaxLinks = 40;  // as the kernel's own limit of links followed in a path

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// By hand: find_first_not_of calls memchr for every character, a tenth of a scan of
// thousands of packages.
std::string_view Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t end = text.size();
    while (first < end && IsBlank(text[first]))
        ++first;
    while (end > first && IsBlank(text[end - 1]))
        --end;
    return text.substr(first, end - first);
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), LowerAscii);
    return lower;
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

std::string SystemReason(int error) {
    return std::strerror(error);
}

// Calls `each` with every line of `text` (without its line end) after a byte-order mark.
template <typename Each>
void ForEachLine(std::string_view text, Each each) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        each(text.substr(start, end - start));
        start = end + 1;
    }
}

// What tells one version of the file from another: writers replace it (a new inode), editors
// may rewrite it in place (a new time or size).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileIdentity Of(const struct stat& status) {
        return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
    }
    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileIdentity IdentityOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? FileIdentity::Of(status) : FileIdentity{};
}

// The whole file, when it is a regular one of sane size; a missing file (or folder) is empty.
// Opened without blocking, so that a FIFO in its place cannot stop the program.
// `name` says which file in an error.
bool ReadProfileFile(const std::string& path, const std::string& name, std::string* text,
                     std::string* error, FileIdentity* identity = nullptr) {
    text->clear();
    if (identity != nullptr)
        *identity = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        *error = "cannot read " + name + ": " + SystemReason(errno);
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0;
    if (!ok) {
        *error = "cannot read " + name + ": " + SystemReason(errno);
    } else if (!S_ISREG(status.st_mode)) {
        *error = "cannot read " + name + ": not a regular file";
        ok = false;
    } else if (identity != nullptr) {
        *identity = FileIdentity::Of(status);
    }
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *error = "cannot read " + name + ": " + SystemReason(errno);
            ok = false;
        } else if (got == 0) {
            break;
        } else if (text->size() + static_cast<std::size_t>(got) > kMaxProfileFileSize) {
            // Checked as it comes, for a file that grows while it is read.
            *error = "cannot read " + name + ": larger than 1 MiB";
            ok = false;
        } else {
            text->append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    if (!ok)
        text->clear();
    return ok;
}

std::optional<std::string> FindValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    std::optional<std::string> found;
    bool inSection = false;
    ForEachLine(text, [&](std::string_view line) {
        if (found)
            return;
        if (const auto name = SectionName(line)) {
            inSection = EqualNoCase(*name, section);
        } else if (inSection) {
            const auto entry = ParseKey(line);
            if (entry && EqualNoCase(entry->key, key))
                found = std::string(entry->value);
        }
    });
    return found;
}

bool HasLineBreak(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

// Why the file cannot hold these texts so that they read back the same; empty when it can.
std::string Refusal(const char* section, const char* key, const char* value) {
    if (section == nullptr)
        return "no section named";
    if (HasLineBreak(section) || std::string_view(section).find(']') != std::string_view::npos)
        return "a section name with a line break or ']'";
    if (key != nullptr) {
        const std::string_view trimmed = Trim(key);
        if (trimmed.empty() || HasLineBreak(key) || trimmed.find('=') != std::string_view::npos ||
            trimmed.front() == '[' || trimmed.front() == ';' || trimmed.front() == '#') {
            return "a key that is empty, has a line break or '=', or starts with '[', ';' or '#'";
        }
    }
    if (value != nullptr && HasLineBreak(value))
        return "a value with a line break";
    return {};
}

// The file's lines in blocks, one per section header, with an index of the sections and keys,
// so that a batch of thousands of changes costs about as much as one.
class CIniDocument {
public:
    explicit CIniDocument(std::string_view text) {
        if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
            m_bByteOrderMark = true;
        m_blocks.emplace_back();  // the lines before the first section
        bool first = true;
        ForEachLine(text, [&](std::string_view raw) {
            std::string line(raw);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
                if (first)
                    m_strEol = "\r\n";  // keep the file's own line ends
            }
            first = false;
            AddParsedLine(std::move(line));
        });
    }

    std::optional<std::string> Find(std::string_view section, std::string_view key) const {
        const auto sectionIt = m_sections.find(Lower(section));
        if (sectionIt == m_sections.end())
            return std::nullopt;
        const auto keyIt = sectionIt->second.keys.find(Lower(key));
        if (keyIt == sectionIt->second.keys.end() || keyIt->second.empty())
            return std::nullopt;
        const Place place = keyIt->second.front();
        return std::string(ParseKey(m_blocks[place.block].lines[place.line])->value);
    }

    // Applies one change; returns whether anything changed. The texts are storable.
    bool Set(const char* section, const char* key, const char* value) {
        const std::string sectionName = Lower(Trim(section));
        const auto sectionIt = m_sections.find(sectionName);
        if (key == nullptr) {
            if (sectionIt == m_sections.end())
                return false;
            for (std::size_t block : sectionIt->second.blocks)
                m_blocks[block].removed = true;
            m_sections.erase(sectionIt);
            return true;
        }
        const std::string keyName = Lower(Trim(key));
        if (sectionIt != m_sections.end()) {
            auto& keys = sectionIt->second.keys;
            const auto keyIt = keys.find(keyName);
            if (keyIt != keys.end() && !keyIt->second.empty()) {
                std::vector<Place>& places = keyIt->second;
                bool changed = false;
                // Later duplicates go; the first keeps its spelling of the key.
                for (std::size_t i = value == nullptr ? 0 : 1; i < places.size(); ++i) {
                    m_blocks[places[i].block].deleted[places[i].line] = true;
                    changed = true;
                }
                if (value == nullptr) {
                    keys.erase(keyIt);
                    return changed;
                }
                std::string& line = m_blocks[places.front().block].lines[places.front().line];
                const std::string_view spelling = ParseKey(line)->key;
                places.resize(1);
                // Compared in place: a scan sets thousands of keys to what they already hold.
                const std::string_view lineView = line;
                const std::string_view valueView = value;
                const bool same = lineView.size() == spelling.size() + 1 + valueView.size() &&
                                  lineView.substr(0, spelling.size()) == spelling &&
                                  lineView[spelling.size()] == '=' &&
                                  lineView.substr(spelling.size() + 1) == valueView;
                if (!same) {
                    line = std::string(spelling) + "=" + value;
                    changed = true;
                }
                return changed;
            }
        }
        if (value == nullptr)
            return false;
        const std::string newLine = std::string(key) + "=" + value;
        if (sectionIt != m_sections.end()) {
            // After the last non-blank line of the section's first block.
            const std::size_t blockIndex = sectionIt->second.blocks.front();
            Block& block = m_blocks[blockIndex];
            const std::size_t at = block.insertAt;
            block.lines.insert(block.lines.begin() + static_cast<std::ptrdiff_t>(at), newLine);
            block.deleted.insert(block.deleted.begin() + static_cast<std::ptrdiff_t>(at), false);
            block.insertAt = at + 1;
            sectionIt->second.keys[keyName].push_back({blockIndex, at});
            return true;
        }
        SeparateFromLastLine();
        AddParsedLine("[" + std::string(section) + "]");
        AddParsedLine(newLine);
        return true;
    }

    std::string Text() const {
        std::string text;
        if (m_bByteOrderMark)
            text = kByteOrderMark;
        for (const Block& block : m_blocks) {
            if (block.removed)
                continue;
            if (block.header)
                text += *block.header + m_strEol;
            for (std::size_t i = 0; i < block.lines.size(); ++i) {
                if (!block.deleted[i])
                    text += block.lines[i] + m_strEol;
            }
        }
        return text;
    }

private:
    struct Place {
        std::size_t block;
        std::size_t line;
    };
    struct Block {
        std::optional<std::string> header;  // none for the lines before the first section
        std::vector<std::string> lines;
        std::vector<bool> deleted;
        std::size_t insertAt = 0;  // after the last non-blank line
        bool removed = false;
    };
    struct Section {
        std::vector<std::size_t> blocks;
        std::unordered_map<std::string, std::vector<Place>> keys;  // in file order
    };

    void AddParsedLine(std::string line) {
        if (const auto name = SectionName(line)) {
            Block block;
            block.header = std::move(line);
            m_blocks.push_back(std::move(block));
            // Elements of an unordered_map stay where they are when it grows.
            m_pLastSection = &m_sections[Lower(*SectionName(*m_blocks.back().header))];
            m_pLastSection->blocks.push_back(m_blocks.size() - 1);
            return;
        }
        const std::size_t blockIndex = m_blocks.size() - 1;
        Block& block = m_blocks.back();
        if (block.header) {
            if (const auto entry = ParseKey(line)) {
                m_pLastSection->keys[Lower(entry->key)].push_back({blockIndex, block.lines.size()});
            }
        }
        const bool blank = Trim(line).empty();
        block.lines.push_back(std::move(line));
        block.deleted.push_back(false);
        if (!blank)
            block.insertAt = block.lines.size();
    }

    // A blank line before a new section, unless the file ends with one (or is empty).
    void SeparateFromLastLine() {
        for (auto block = m_blocks.rbegin(); block != m_blocks.rend(); ++block) {
            if (block->removed)
                continue;
            for (std::size_t i = block->lines.size(); i-- > 0;) {
                if (!block->deleted[i]) {
                    if (!Trim(block->lines[i]).empty())
                        AddBlankTo(*block);
                    return;
                }
            }
            if (block->header) {
                AddBlankTo(*block);
                return;
            }
        }
    }
    static void AddBlankTo(Block& block) {
        block.lines.emplace_back();
        block.deleted.push_back(false);
    }

    std::vector<Block> m_blocks;
    std::unordered_map<std::string, Section> m_sections;
    // The section of the header added last, for the key lines that follow it.
    Section* m_pLastSection = nullptr;
    std::string m_strEol = "\n";
    bool m_bByteOrderMark = false;
};

class CFileDescriptor {
public:
    explicit CFileDescriptor(int fd = -1) : m_fd(fd) {}
    ~CFileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CFileDescriptor(const CFileDescriptor&) = delete;
    CFileDescriptor& operator=(const CFileDescriptor&) = delete;
    int Get() const { return m_fd; }
    void Reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at (the path itself when it is none); false with
// ELOOP in errno for a loop.
bool FollowLinks(const std::string& path, std::string* target) {
    *target = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat status {};
        if (::lstat(target->c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return true;
        std::string link(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1,
                         '\0');
        const ssize_t length = ::readlink(target->c_str(), link.data(), link.size());
        if (length < 0)
            return true;  // gone meanwhile: the open that follows says what it is
        link.resize(static_cast<std::size_t>(length));
        *target = !link.empty() && link.front() == '/' ? link : FolderOf(*target) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

bool MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/" || folder == ".")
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

// Written beside the file and renamed over it: a crash leaves the old or the new file. The
// new file keeps the old one's permissions. False with errno set.
bool ReplaceFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".tmp";
    // A leftover of a writer that died holding the lock (which we hold now): never opened
    // as it is, since it might be anything, a FIFO included.
    if (::unlink(temporary.c_str()) != 0 && errno != ENOENT)
        return false;
    CFileDescriptor out(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.Get() < 0)
        return false;
    struct stat old {};
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(out.Get(), old.st_mode & 0777);
    if (!WriteAll(out.Get(), text) || ::fsync(out.Get()) != 0 || !out.Close() ||
        ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temporary.c_str());
        errno = reason;
        return false;
    }
    CFileDescriptor dir(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
    return true;
}

// Takes the writers' lock beside `path`; false with errno set.
bool TakeLock(const std::string& path, CFileDescriptor* lock) {
    lock->Reset(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
    if (lock->Get() < 0)
        return false;
    while (::flock(lock->Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int reason = errno;
            lock->Reset(-1);
            errno = reason;
            return false;
        }
    }
    return true;
}

struct Change {
    std::string section;
    std::optional<std::string> key;
    std::optional<std::string> value;
};

const char* TextOf(const std::optional<std::string>& text) {
    return text ? text->c_str() : nullptr;
}

}  // namespace

struct CPrivateProfileBatch::CState {
    explicit CState(const std::string& givenPath) : path(givenPath), document(std::string_view()) {}

    std::string Name() const {
        return target == path ? path : path + " (a link to " + target + ")";
    }
    std::string WriteError(int reason) const {
        return "cannot write " + Name() + ": " + SystemReason(reason);
    }

    std::string path;       // as given
    std::string target;     // where its links lead
    FileIdentity identity;  // of the version `text` holds
    std::string readError;
    bool failed = false;          // a read or a commit failed: nothing more is written
    std::string text;             // the file as last read or written
    CIniDocument document;        // `text` with the changes since
    std::vector<Change> changes;  // since `text`, to apply again when it is read afresh
};

CPrivateProfileBatch::CPrivateProfileBatch(const std::string& path)
    : m_pState(std::make_unique<CState>(path)) {
    CState& state = *m_pState;
    if (!FollowLinks(path, &state.target)) {
        state.readError = "cannot read " + path + ": " + SystemReason(errno);
        state.failed = true;
        return;
    }
    if (!ReadProfileFile(state.target, state.Name(), &state.text, &state.readError,
                         &state.identity)) {
        state.failed = true;
        return;
    }
    state.document = CIniDocument(state.text);
}

CPrivateProfileBatch::~CPrivateProfileBatch() = default;

const std::string& CPrivateProfileBatch::ReadError() const {
    return m_pState->readError;
}

std::optional<std::string> CPrivateProfileBatch::Get(std::string_view section,
                                                     std::string_view key) const {
    return m_pState->document.Find(section, key);
}

bool CPrivateProfileBatch::Set(const char* section, const char* key, const char* value,
                               std::string* error) {
    CState& state = *m_pState;
    if (state.failed)
        return false;
    if (const std::string refusal = Refusal(section, key, value); !refusal.empty()) {
        *error = "cannot save " + std::string(section != nullptr ? section : "") + "/" +
                 (key != nullptr ? key : "") + " in " + state.path + ": " + refusal +
                 " cannot be stored";
        return false;
    }
    if (state.document.Set(section, key, value)) {
        state.changes.push_back(
            {section, key != nullptr ? std::optional<std::string>(key) : std::nullopt,
             value != nullptr ? std::optional<std::string>(value) : std::nullopt});
    }
    return true;
}

bool CPrivateProfileBatch::Commit(std::string* error) {
    CState& state = *m_pState;
    if (state.failed)
        return false;
    if (state.changes.empty())
        return true;
    const auto fail = [&](std::string why) {
        *error = std::move(why);
        state.failed = true;
        state.changes.clear();
        state.document = CIniDocument(state.text);
        return false;
    };
    // One writer at a time, each changing the version it replaces: a file another writer
    // replaced since the batch read it is read again under the lock and the batch's changes
    // made to it, so that no writer's keys are lost. The lock is not held between commits,
    // so that another store (or process) never waits for a batch.
    CFileDescriptor lock;
    if (!MakeFolders(FolderOf(state.path)) || !TakeLock(state.target, &lock))
        return fail(state.WriteError(errno));
    if (!(IdentityOf(state.target) == state.identity)) {
        std::string readError;
        if (!ReadProfileFile(state.target, state.Name(), &state.text, &readError, &state.identity))
            return fail(readError);
        state.document = CIniDocument(state.text);
        for (const Change& change : state.changes)
            state.document.Set(change.section.c_str(), TextOf(change.key), TextOf(change.value));
    }
    std::string text = state.document.Text();
    if (text.size() > kMaxProfileFileSize)
        return fail("cannot write " + state.path + ": it would grow past 1 MiB");
    if (!ReplaceFile(state.target, text))
        return fail(state.WriteError(errno));
    state.identity = IdentityOf(state.target);
    state.text = std::move(text);
    state.changes.clear();
    return true;
}

std::uint32_t GetPrivateProfileStringA(const char* section, const char* key,
                                       const char* defaultValue, char* buffer, std::uint32_t size,
                                       const std::string& path, std::string* error) {
    if (buffer == nullptr || size == 0)
        return 0;
    std::string value;
    if (section != nullptr && key != nullptr) {
        std::string text;
        std::string readError;
        if (!ReadProfileFile(path, path, &text, &readError) && error != nullptr)
            *error = readError;
        const auto found = FindValue(text, section, key);
        value = found ? *found : std::string(defaultValue != nullptr ? defaultValue : "");
    }
    const std::size_t length = std::min<std::size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return static_cast<std::uint32_t>(length);
}

int ProfileIntOf(const std::optional<std::string>& value, int defaultValue) {
    if (!value || value->empty())
        return defaultValue;
    std::string_view text = *value;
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

int GetPrivateProfileIntA(const char* section, const char* key, int defaultValue,
                          const std::string& path, std::string* error) {
    if (section == nullptr || key == nullptr)
        return defaultValue;
    std::string text;
    std::string readError;
    if (!ReadProfileFile(path, path, &text, &readError) && error != nullptr)
        *error = readError;
    return ProfileIntOf(FindValue(text, section, key), defaultValue);
}

bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const std::string& path, std::string* error) {
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    if (path.empty()) {
        why = "no settings file named";
        return false;
    }
    CPrivateProfileBatch batch(path);
    if (!batch.ReadError().empty()) {
        why = batch.ReadError();
        return false;
    }
    return batch.Set(section, key, value, &why) && batch.Commit(&why);
}
