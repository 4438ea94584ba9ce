// What a package holds, in the form the package tool reads from its inputs and writes out.
#pragma once

#include <cstdint>
#include <string>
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
};

struct PackageContent {
    PackageHeader header;
    std::vector<PackageEntry> entries;
};

// Parses an input file by its extension: ".json", ".txt" or ".tsv". Throws
// std::runtime_error with a message naming the file and, where it helps, the line.
PackageContent ReadPackageSource(const std::string& path);

// The three input forms, from text already in memory (`name` is used in messages).
PackageContent ParseJsonSource(const std::string& text, const std::string& name);
PackageContent ParsePlainTextSource(const std::string& text);
PackageContent ParseTsvSource(const std::string& text);
