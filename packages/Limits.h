// What the package reader holds of one record before it refuses it; the tool that writes
// packages refuses the same, so every package it makes can be read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "ArchiveFormat.h"

namespace PackageLimits {

// Bytes of one record's texts as stored, caption and lines (or the header's three texts)
// together: a hostile member that inflates to gigabytes fails as RecordTooLarge instead. Far
// above any popup's text.
inline constexpr std::size_t kMaxRecordTextBytes = std::size_t{1} << 20;
// Lines of one entry.
inline constexpr std::size_t kMaxEntryLines = 65536;
// Positions are signed 32-bit: an entry past this many is never reached.
inline constexpr std::size_t kMaxEntries =
    static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());

// What one text field takes of kMaxRecordTextBytes: an empty text is stored as its marker.
constexpr std::size_t StoredTextBytes(std::string_view text) {
    return text.empty() ? ArchiveFormat::kEmptyText.size() : text.size();
}

}  // namespace PackageLimits
