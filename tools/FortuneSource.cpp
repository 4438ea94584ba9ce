// Cookies of a fortune file as package entries.
#include "FortuneSource.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "Text.h"

namespace {

constexpr std::string_view kSeparator = "%";
constexpr std::string_view kCommentMark = "%%";
constexpr std::string_view kBlanks = " \t";
constexpr std::string_view kSentenceEnd = ".!?";
constexpr std::string_view kClosers = ".!?\"')";

struct SourceLine {
    std::size_t number;  // 1-based, in the file
    std::string text;
};

bool IsBlank(std::string_view text) {
    return text.find_first_not_of(kBlanks) == std::string_view::npos;
}

std::string_view TrimRight(std::string_view text) {
    const auto end = text.find_last_not_of(kBlanks);
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// In UTF-8 text a character is a lead byte and its continuation bytes; in any other text (the
// Latin-1 of older fortune files) one byte.
std::size_t NextChar(std::string_view text, std::size_t at, bool utf8) {
    ++at;
    while (utf8 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        ++at;
    return at;
}

// The byte offset after the first `chars` characters (the size when there are fewer).
std::size_t CharsEnd(std::string_view text, std::size_t chars, bool utf8) {
    std::size_t at = 0;
    for (; chars > 0 && at < text.size(); --chars)
        at = NextChar(text, at, utf8);
    return at;
}

// An ellipsis that keeps the text's encoding: U+2026 in UTF-8, 0x85 in Windows-1252.
std::string Ellipsis(std::string_view text) {
    return IsValidUtf8(text) ? "\xE2\x80\xA6" : "\x85";
}

// What a terminal shows of a line with backspaces: a character struck over another replaces
// it, except an underscore, which only underlines there.
std::string Overstruck(std::string_view line) {
    if (line.find('\b') == std::string_view::npos)
        return std::string(line);
    const bool utf8 = IsValidUtf8(line);
    std::vector<std::string_view> cells;
    std::size_t column = 0;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t next = NextChar(line, at, utf8);
        const std::string_view ch = line.substr(at, next - at);
        at = next;
        if (ch == "\b") {
            column -= column > 0 ? 1 : 0;
        } else {
            if (column == cells.size())
                cells.push_back(ch);
            else if (ch != "_")
                cells[column] = ch;
            ++column;
        }
    }
    std::string shown;
    for (const std::string_view cell : cells)
        shown += cell;
    return shown;
}

// Runs of blanks as one space, none at either end: a caption is one row.
std::string SingleSpaced(std::string_view text) {
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (kBlanks.find(c) != std::string_view::npos) {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The text as written: the popup reads "&" as an underline mark and "&&" as "&".
std::string Literal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '&')
            out += '&';
        out += c;
    }
    return out;
}

// Where a first sentence of two words or more ends within the caption's room (the space after
// it follows), or 0.
std::size_t ShortSentenceEnd(std::string_view line, bool utf8) {
    const std::size_t room = CharsEnd(line, kFortuneCaptionChars, utf8);
    for (std::size_t at = line.find_first_of(kSentenceEnd); at < room;
         at = line.find_first_of(kSentenceEnd, at)) {
        const std::size_t end = line.find_first_not_of(kClosers, at);
        if (end == std::string_view::npos || end > room)
            return 0;
        if (line[end] == ' ' && line.substr(0, at).find(' ') != std::string_view::npos)
            return end;
        at = end;
    }
    return 0;
}

struct CaptionSplit {
    std::string caption;
    std::string rest;  // what of the first line goes on in the lines; empty for nothing
};

CaptionSplit SplitCaption(const std::string& first) {
    const bool utf8 = IsValidUtf8(first);
    const std::size_t room = CharsEnd(first, kFortuneCaptionChars, utf8);
    if (room == first.size())
        return {first, {}};
    if (const std::size_t end = ShortSentenceEnd(first, utf8); end != 0)
        return {first.substr(0, end), first.substr(end + 1)};
    // At the last space that leaves room for the ellipsis; a word longer than that anywhere.
    const std::size_t limit = CharsEnd(first, kFortuneCaptionChars - 1, utf8);
    const std::size_t space = first.rfind(' ', limit);
    const bool atWord = space != std::string::npos && space > 0;
    const std::size_t cut = atWord ? space : limit;
    std::string caption = first.substr(0, cut);
    std::string rest = first.substr(atWord ? cut + 1 : cut);
    caption += Ellipsis(caption);
    return {std::move(caption), Ellipsis(rest) + rest};
}

void AddCookie(PackageContent& content, std::vector<SourceLine>& cookie) {
    while (!cookie.empty() && IsBlank(cookie.back().text))
        cookie.pop_back();
    const auto first = std::find_if(cookie.begin(), cookie.end(),
                                    [](const SourceLine& line) { return !IsBlank(line.text); });
    if (first == cookie.end())
        return;
    PackageEntry entry;
    entry.line = first->number;
    const CaptionSplit split = SplitCaption(SingleSpaced(first->text));
    entry.caption = Literal(split.caption);
    if (!split.rest.empty())
        entry.lines.push_back(Literal(split.rest));
    for (auto it = first + 1; it != cookie.end(); ++it)
        entry.lines.push_back(Literal(TrimRight(it->text)));
    content.entries.push_back(std::move(entry));
}

}  // namespace

PackageContent ParseFortuneSource(const std::string& text, const std::string& name) {
    if (text.find('\0') != std::string::npos)
        throw std::runtime_error(name +
                                 ": holds NUL bytes, so it is no fortune text (strfile's index, "
                                 "the .dat file, sits beside the text file it indexes)");
    PackageContent content;
    content.entryNoun = "cookie";
    std::vector<SourceLine> cookie;
    const std::vector<std::string> lines = SplitSourceLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == kSeparator) {
            AddCookie(content, cookie);
            cookie.clear();
        } else if (!lines[i].starts_with(kCommentMark)) {
            cookie.push_back({i + 1, Overstruck(lines[i])});
        }
    }
    AddCookie(content, cookie);
    return content;
}
