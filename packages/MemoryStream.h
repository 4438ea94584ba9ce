// Byte sources and sinks over memory: streams already in hand, and streams being made.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "ByteStream.h"

// Reads a block of memory that outlives the source.
class CMemorySource : public IByteSource {
public:
    explicit CMemorySource(std::string_view data) : m_data(data) {}
    // A temporary string would be gone before the first read.
    explicit CMemorySource(std::string&&) = delete;
    explicit CMemorySource(const char* data) : m_data(data) {}

    std::ptrdiff_t Read(std::byte* buffer, std::size_t size) override {
        const std::size_t take = std::min(size, m_data.size() - m_pos);
        std::memcpy(buffer, m_data.data() + m_pos, take);
        m_pos += take;
        return static_cast<std::ptrdiff_t>(take);
    }

private:
    std::string_view m_data;
    std::size_t m_pos = 0;
};

// Collects what is written in a string.
class CStringSink : public IByteSink {
public:
    bool Write(const std::byte* data, std::size_t size) override {
        m_data.append(reinterpret_cast<const char*>(data), size);
        return true;
    }

    const std::string& Data() const { return m_data; }

private:
    std::string m_data;
};
