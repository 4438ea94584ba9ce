// Reading the package tool's input forms: JSON, plain text with blank-line separated entries, TSV.
#include "PackageContent.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "FortuneSource.h"
#include "Limits.h"
#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "Version.h"

namespace {

// Turns source text in one of four forms into a PackageContent, checks it against the package
// limits and serialises it into the stream a package stores. ParsePackageSource picks the parser;
// the JSON parser checks types field by field, while plain text and TSV go through
// SplitSourceLines and note the line each entry starts on. CheckPackageLimits belongs between
// parsing and BuildPackageStream, which does no checks of its own. Input refused here ends in a
// std::runtime_error that names the source.
std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: in a.d/file the dot is at 1 and the slash
    // at 3, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    // tolower is undefined for negative values, so each char goes through unsigned char first.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// A caption short enough for a message, cut before a UTF-8 sequence rather than inside it.
std::string ShortCaption(const std::string& caption) {
    constexpr std::size_t kShown = 40;
    if (caption.size() <= kShown)
        return caption;
    std::size_t cut = kShown;
    // Bytes of the form 10xxxxxx continue a character. With a two-byte character at 39 and 40 the
    // cut moves from 40 to 39 and leaves that character out whole.
    while (cut > 0 && (static_cast<unsigned char>(caption[cut]) & 0xC0) == 0x80)
        --cut;
    return caption.substr(0, cut) + "...";
}

// True for an empty line too. In TSV a row of nothing but tabs counts as blank and makes no entry.
bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

// A missing key gives an empty text; a key with another type, null included, is an error.
std::string StringField(const nlohmann::json& object, const char* key, const std::string& name) {
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (!it->is_string())
        throw std::runtime_error(name + ": \"" + key + "\" must be a string");
    return it->get<std::string>();
}

}  // namespace

std::vector<std::string> SplitSourceLines(std::string_view text) {
    // A UTF-8 byte order mark would otherwise become part of the first caption.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line end at the very end of the text adds no empty line. "a\r\n\nb" gives "a", "" and "b":
    // the CRLF counts as one end, the LF after it as the next.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // Goes one past the size after a last line without an end, which stops the loop.
        start = end + 1;
        if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

PackageContent ParseJsonSource(const std::string& text, const std::string& name) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(name + ": not valid JSON (" + e.what() + ")");
    }
    if (!doc.is_object())
        throw std::runtime_error(name + ": expected a JSON object");

    PackageContent content;
    if (const auto header = doc.find("header"); header != doc.end()) {
        if (!header->is_object())
            throw std::runtime_error(name + ": \"header\" must be an object");
        // Without the key the caption PackageHeader starts with is kept; StringField would replace
        // it with an empty text.
        if (header->contains("caption"))
            content.header.caption = StringField(*header, "caption", name);
        content.header.text2 = StringField(*header, "text2", name);
        content.header.text3 = StringField(*header, "text3", name);
        if (const auto value = header->find("value"); value != header->end()) {
            // The type is tested first, as get throws its own exception for a value that is no
            // number. 3.0 is a float and refused; an unsigned number too big for int64 turns
            // negative and is refused as well.
            if (!value->is_number_integer() || value->get<std::int64_t>() < 0 ||
                value->get<std::int64_t>() > 255)
                throw std::runtime_error(name + ": header \"value\" must be an integer 0..255");
            content.header.value = value->get<std::uint32_t>();
        }
    }
    const auto entries = doc.find("entries");
    if (entries == doc.end() || !entries->is_array())
        throw std::runtime_error(name + ": expected an \"entries\" array");
    for (std::size_t i = 0; i < entries->size(); ++i) {
        const auto& item = (*entries)[i];
        // Counted from 1, as in the messages of CheckPackageLimits.
        const std::string where = name + ": entry " + std::to_string(i + 1);
        if (!item.is_object())
            throw std::runtime_error(where + " must be an object");
        PackageEntry entry;
        entry.caption = StringField(item, "caption", where);
        if (const auto lines = item.find("lines"); lines != item.end()) {
            if (!lines->is_array())
                throw std::runtime_error(where + ": \"lines\" must be an array");
            for (const auto& line : *lines) {
                if (!line.is_string())
                    throw std::runtime_error(where + ": every line must be a string");
                entry.lines.push_back(line.get<std::string>());
            }
        }
        content.entries.push_back(std::move(entry));
    }
    return content;
}

PackageContent ParsePlainTextSource(const std::string& text) {
    PackageContent content;
    // Points into content.entries, which may move its elements when it grows. That does no harm
    // because an entry is added only while this is null.
    PackageEntry* current = nullptr;
    const std::vector<std::string> lines = SplitSourceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlank(line)) {
            // Just ends the entry, so several blank lines in a row, or some at the start, make no
            // empty entries.
            current = nullptr;
        } else if (current == nullptr) {
            current = &content.entries.emplace_back();
            current->caption = line;
            current->line = i + 1;
        } else {
            current->lines.push_back(line);
        }
    }
    return content;
}

PackageContent ParseTsvSource(const std::string& text) {
    PackageContent content;
    const std::vector<std::string> lines = SplitSourceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (IsBlank(line))
            continue;
        PackageEntry entry;
        entry.line = i + 1;
        std::size_t start = 0;
        bool first = true;
        while (true) {
            // A row with n tabs has n + 1 fields. "a", tab, "b", tab, tab gives the caption a and
            // the lines b, "" and "", of which the two empty ones are dropped below. Empty fields
            // between filled ones stay, and a row starting with a tab has an empty caption.
            const auto tab = line.find('\t', start);
            std::string field =
                line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (first)
                entry.caption = std::move(field);
            else
                entry.lines.push_back(std::move(field));
            first = false;
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        // Flashcard exports end rows with empty columns; they are no lines.
        while (!entry.lines.empty() && entry.lines.back().empty())
            entry.lines.pop_back();
        content.entries.push_back(std::move(entry));
    }
    return content;
}

// Takes the exact lower-case name; SourceFormatOfPath passes an extension already lowered and
// without its dot.
std::optional<SourceFormat> SourceFormatNamed(std::string_view name) {
    if (name == "json")
        return SourceFormat::Json;
    if (name == "txt")
        return SourceFormat::PlainText;
    if (name == "tsv")
        return SourceFormat::Tsv;
    if (name == "fortune")
        return SourceFormat::Fortune;
    return std::nullopt;
}

std::optional<SourceFormat> SourceFormatOfPath(const std::string& path) {
    const std::string ext = Extension(path);
    // substr(1) drops the dot; it would throw on an empty view, hence the test before it.
    const auto format =
        ext.empty() ? std::nullopt : SourceFormatNamed(std::string_view(ext).substr(1));
    // A name ending in .fortune settles nothing: that format has to be asked for by name.
    return format == SourceFormat::Fortune ? std::nullopt : format;
}

std::string ReadSourceFile(const std::string& path) {
    // Opened without O_NONBLOCK, so a FIFO given as INPUT is waited for and read to its end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    struct stat info {};
    // A folder opens without error and only read would fail, so it is caught here with a clearer
    // message.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        throw std::runtime_error(path + " is a folder, not an input file");
    }
    std::string text;
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Saved first, because close may change errno.
            const int error = errno;
            ::close(fd);
            throw std::runtime_error("cannot read " + path + ": " + std::strerror(error));
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

PackageContent ParsePackageSource(const std::string& text, SourceFormat format,
                                  const std::string& name) {
    switch (format) {
        case SourceFormat::Json:
            return ParseJsonSource(text, name);
        case SourceFormat::PlainText:
            return ParsePlainTextSource(text);
        case SourceFormat::Tsv:
            return ParseTsvSource(text);
        case SourceFormat::Fortune:
            return ParseFortuneSource(text, name);
    }
    // Reached only by a value the switch does not name. Having no default lets a compiler warn
    // when a format is added and forgotten here.
    throw std::logic_error("unknown source format");
}

// Stops at the first limit exceeded: the header's texts, the number of entries, then each entry's
// lines and its bytes.
void CheckPackageLimits(const PackageContent& content, const std::string& name) {
    using namespace PackageLimits;
    // Returns the exception instead of throwing it, so the throw stays visible where it happens.
    const auto tooLong = [&](const std::string& record, const char* texts, std::size_t bytes) {
        return std::runtime_error(name + ": " + record + ": " + std::to_string(bytes) +
                                  " bytes of text in " + texts + " (an empty text counts " +
                                  std::to_string(StoredTextBytes({})) + "), more than the " +
                                  std::to_string(kMaxRecordTextBytes) + " a record may hold");
    };
    const PackageHeader& header = content.header;
    const std::size_t headerBytes = StoredTextBytes(header.caption) +
                                    StoredTextBytes(header.text2) + StoredTextBytes(header.text3);
    if (headerBytes > kMaxRecordTextBytes)
        throw tooLong("the header", "its three texts", headerBytes);
    if (content.entries.size() > kMaxEntries)
        throw std::runtime_error(name + ": " + std::to_string(content.entries.size()) +
                                 " entries, more than the " + std::to_string(kMaxEntries) +
                                 " a package may hold");
    for (std::size_t i = 0; i < content.entries.size(); ++i) {
        const PackageEntry& entry = content.entries[i];
        const auto record = [&] {
            return content.entryNoun + (" " + std::to_string(i + 1)) + " (\"" +
                   ShortCaption(entry.caption) + "\"" +
                   (entry.line != 0 ? ", line " + std::to_string(entry.line) : std::string()) + ")";
        };
        if (entry.lines.size() > kMaxEntryLines)
            throw std::runtime_error(name + ": " + record() + ": " +
                                     std::to_string(entry.lines.size()) + " lines, more than the " +
                                     std::to_string(kMaxEntryLines) + " an entry may hold");
        // Each text counts at its stored size, so empty lines add to the sum too.
        std::size_t bytes = StoredTextBytes(entry.caption);
        for (const std::string& line : entry.lines)
            bytes += StoredTextBytes(line);
        if (bytes > kMaxRecordTextBytes)
            throw tooLong(record(), "caption and lines", bytes);
    }
}

// The order is the format: header, count, then the entries, just as List reads them back.
std::string BuildPackageStream(const PackageContent& content) {
    CStringSink sink;
    CArchive archive(sink);
    CVersion header;
    header.m_strCaption = content.header.caption;
    header.m_strText2 = content.header.text2;
    // The cast would cut larger values; ParseJsonSource holds the header's value to 0..255.
    header.m_nValue = static_cast<std::uint8_t>(content.header.value);
    header.m_strText3 = content.header.text3;
    archive.WriteObject(&header);
    archive.WriteCount(static_cast<std::uint32_t>(content.entries.size()));
    for (const PackageEntry& item : content.entries) {
        CObjData entry;
        entry.m_strCaption = item.caption;
        entry.m_lines = item.lines;
        archive.WriteObject(&entry);
    }
    // Has to come before Data, or bytes the archive still holds back would be missing from the
    // result.
    archive.Flush();
    return sink.Data();
}
