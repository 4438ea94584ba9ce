// What a package holds, in the form the package tool reads from its inputs and writes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PackageHeader {
    std::string caption = "1.0";
    std::string text2;
    std::uint32_t value = 1;
    std::string text3;
};

struct PackageEntry {
    std::string caption;
    std::vector<std::string> lines;
    std::size_t line = 0;  // where it starts in a text input, for messages; 0 when not known
};

struct PackageContent {
    PackageHeader header;
    std::vector<PackageEntry> entries;
    const char* entryNoun = "entry";  // what messages call an entry of the input
};

// The input forms.
enum class SourceFormat { Json, PlainText, Tsv, Fortune };

// "json", "txt", "tsv" or "fortune", as --format takes them.
std::optional<SourceFormat> SourceFormatNamed(std::string_view name);
// By the file name's extension (any case): .json, .txt, .tsv; none for other names (fortune
// files have no extension of their own).
std::optional<SourceFormat> SourceFormatOfPath(const std::string& path);

// The whole input file. Throws std::runtime_error with the system's reason, also for a folder.
std::string ReadSourceFile(const std::string& path);

// Parses `text` in `format`; `name` is used in messages. Throws std::runtime_error naming the
// place where it helps.
PackageContent ParsePackageSource(const std::string& text, SourceFormat format,
                                  const std::string& name);
PackageContent ParseJsonSource(const std::string& text, const std::string& name);
// Lines end in LF, CRLF or CR alone.
PackageContent ParsePlainTextSource(const std::string& text);
PackageContent ParseTsvSource(const std::string& text);

// Lines ending in LF, CRLF or CR alone; a UTF-8 byte-order mark at the start is dropped.
std::vector<std::string> SplitSourceLines(std::string_view text);

// The object stream of `content` as the loader reads it (header, count, entries); no check of
// the limits, so tests can make what the reader must refuse.
std::string BuildPackageStream(const PackageContent& content);

// Throws std::runtime_error naming the record and the limit when the package reader would
// refuse a record of `content` (so a package made from it could never show that entry).
void CheckPackageLimits(const PackageContent& content, const std::string& name);
