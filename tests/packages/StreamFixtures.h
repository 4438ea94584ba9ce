// Test helpers for object streams: hex bytes, records made in one call, sources that break.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "Version.h"

// "FF 0a 41" → the bytes FF 0A 41; blanks are ignored.
inline std::string Hex(std::string_view text) {
    std::string out;
    int high = -1;
    for (const char c : text) {
        int v = -1;
        if (c >= '0' && c <= '9') {
            v = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            v = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            v = c - 'A' + 10;
        } else if (c == ' ') {
            continue;
        } else {
            throw std::invalid_argument("not a hex digit");
        }
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<char>(high * 16 + v));
            high = -1;
        }
    }
    if (high >= 0) {
        throw std::invalid_argument("odd number of hex digits");
    }
    return out;
}

inline CObjData MakeEntry(std::string caption, std::vector<std::string> lines) {
    CObjData entry;
    entry.m_strCaption = std::move(caption);
    entry.m_lines = std::move(lines);
    entry.m_nLineCount = static_cast<std::int32_t>(entry.m_lines.size());
    return entry;
}

inline CVersion MakeHeader(std::string caption = "1.0", std::uint8_t value = 1) {
    CVersion header;
    header.m_strCaption = std::move(caption);
    header.m_nValue = value;
    return header;
}

// A "data.bin" whose entry places may hold anything an archive can: a header record, a null
// reference (nullptr), an entry.
inline std::string MakeStreamOf(const CVersion& header,
                                const std::vector<const AbstractObj*>& places) {
    CStringSink sink;
    CArchive ar(sink);
    ar.WriteObject(&header);
    ar.WriteCount(static_cast<std::uint32_t>(places.size()));
    for (const AbstractObj* object : places) {
        ar.WriteObject(object);
    }
    ar.Flush();
    return sink.Data();
}

// The bytes of a "data.bin": header, count, entries, written as the package tool does.
inline std::string MakeStream(const CVersion& header, const std::vector<CObjData>& entries) {
    std::vector<const AbstractObj*> places;
    for (const CObjData& entry : entries) {
        places.push_back(&entry);
    }
    return MakeStreamOf(header, places);
}

// A memory source that hands out at most `chunk` bytes per read and, once `failAfter` bytes
// have gone out, fails (or ends, if `fail` is false).
class CBreakingSource : public IByteSource {
public:
    CBreakingSource(std::string data, std::size_t failAfter, bool fail = true,
                    std::size_t chunk = SIZE_MAX)
        : m_data(std::move(data)), m_failAfter(failAfter), m_fail(fail), m_chunk(chunk) {}

    std::ptrdiff_t Read(std::byte* buffer, std::size_t size) override {
        const std::size_t limit = std::min(m_data.size(), m_failAfter);
        if (m_pos >= limit) {
            return (m_fail && m_pos >= m_failAfter) ? -1 : 0;
        }
        const std::size_t take = std::min({size, limit - m_pos, m_chunk});
        std::memcpy(buffer, m_data.data() + m_pos, take);
        m_pos += take;
        return static_cast<std::ptrdiff_t>(take);
    }

    std::string ErrorText() const override { return "device failed"; }

private:
    std::string m_data;
    std::size_t m_failAfter;
    bool m_fail;
    std::size_t m_chunk;
    std::size_t m_pos = 0;
};

// The worked example of the format: a header (1.0, empty, 1, empty) and two entries.
inline const std::string kWorkedExample =
    Hex("FF FF 00 00 08 00 43 56 65 72 73 69 6F 6E"
        "03 31 2E 30 07 5F 45 4D 50 54 59 5F 01 00 00 00 07 5F 45 4D 50 54 59 5F"
        "02 00"
        "FF FF 00 00 08 00 43 4F 62 6A 44 61 74 61"
        "01 00 00 00 05 48 65 6C 6C 6F 05 57 6F 72 6C 64"
        "03 80 00 00 00 00 07 5F 45 4D 50 54 59 5F");
