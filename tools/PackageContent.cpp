// Reading the package tool's input forms: JSON, plain text with blank-line separated entries, TSV.
#include "PackageContent.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

namespace {

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw std::runtime_error("cannot read " + path);
    return text.str();
}

std::string Extension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Splits into lines, accepting LF and CRLF; a UTF-8 byte-order mark at the start is dropped.
std::vector<std::string> SplitLines(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.emplace_back(line);
        start = end + 1;
    }
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t") == std::string::npos;
}

std::string StringField(const nlohmann::json& object, const char* key, const std::string& name) {
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (!it->is_string())
        throw std::runtime_error(name + ": \"" + key + "\" must be a string");
    return it->get<std::string>();
}

}  // namespace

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
        if (header->contains("caption"))
            content.header.caption = StringField(*header, "caption", name);
        content.header.text2 = StringField(*header, "text2", name);
        content.header.text3 = StringField(*header, "text3", name);
        if (const auto value = header->find("value"); value != header->end()) {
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
    PackageEntry* current = nullptr;
    for (const std::string& line : SplitLines(text)) {
        if (IsBlank(line)) {
            current = nullptr;
        } else if (current == nullptr) {
            current = &content.entries.emplace_back();
            current->caption = line;
        } else {
            current->lines.push_back(line);
        }
    }
    return content;
}

PackageContent ParseTsvSource(const std::string& text) {
    PackageContent content;
    for (const std::string& line : SplitLines(text)) {
        if (IsBlank(line))
            continue;
        PackageEntry entry;
        std::size_t start = 0;
        bool first = true;
        while (true) {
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

PackageContent ReadPackageSource(const std::string& path) {
    const std::string ext = Extension(path);
    if (ext != ".json" && ext != ".txt" && ext != ".tsv")
        throw std::runtime_error(path + ": unknown input type (use .json, .txt or .tsv)");
    const std::string text = ReadWholeFile(path);
    if (ext == ".json")
        return ParseJsonSource(text, path);
    if (ext == ".txt")
        return ParsePlainTextSource(text);
    return ParseTsvSource(text);
}
