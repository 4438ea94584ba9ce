// Tags, prefixes, schemas and class names of the object stream in a package's "data.bin".
#pragma once

#include <cstdint>
#include <string_view>

namespace ArchiveFormat {

// Object tags (the first WORD of every object block).
constexpr std::uint16_t kNullTag = 0x0000;          // no object
constexpr std::uint16_t kNewClassTag = 0xFFFF;      // a class description follows
constexpr std::uint16_t kClassTag = 0x8000;         // OR a class index below kBigObjectTag
constexpr std::uint16_t kBigObjectTag = 0x7FFF;     // the 32-bit tag follows as a DWORD
constexpr std::uint32_t kBigClassTag = 0x80000000;  // bit 31 of a 32-bit tag: a class index
constexpr std::uint32_t kClassIndexMask = 0x7FFFFFFF;

// String length prefixes.
constexpr std::uint8_t kByteLengthEscape = 0xFF;     // a WORD length follows
constexpr std::uint16_t kUnicodeMarker = 0xFFFE;     // UTF-16 text, its own prefix follows
constexpr std::uint16_t kWordLengthEscape = 0xFFFF;  // a DWORD length follows
constexpr std::uint32_t kMaxByteLength = 0xFE;       // longest length in the BYTE form
constexpr std::uint32_t kMaxWordLength = 0xFFFD;     // longest length in the WORD form

// Counts.
constexpr std::uint16_t kCountEscape = 0xFFFF;  // a DWORD count follows

// Class descriptions.
constexpr std::uint16_t kRecordSchema = 0;
constexpr std::uint16_t kNoSchema = 0xFFFF;  // an abstract class, never in a stream
constexpr std::string_view kVersionClassName = "CVersion";
constexpr std::string_view kObjDataClassName = "CObjData";
constexpr std::string_view kAbstractObjClassName = "AbstractObj";

// What a record writes for an empty text, and reads back as one.
constexpr std::string_view kEmptyText = "_EMPTY_";

}  // namespace ArchiveFormat
