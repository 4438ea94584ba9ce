// A little-endian reader over bytes in memory that never reads past their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Every read checks what it takes against what is left; the first that does not fit fails the
// cursor for good, and every later read gives zeros and empty views. A record is read whole and
// Ok() asked once after it.
class CZipCursor {
public:
    CZipCursor(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Ok() const { return !m_failed; }
    std::size_t Remaining() const { return m_failed ? 0 : m_size - m_at; }

    std::uint8_t U8() { return static_cast<std::uint8_t>(Little(1)); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Little(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Little(4)); }
    std::uint64_t U64() { return Little(8); }

    std::string_view Bytes(std::size_t size) {
        const unsigned char* at = Take(size);
        return at == nullptr ? std::string_view{}
                             : std::string_view(reinterpret_cast<const char*>(at), size);
    }
    void Skip(std::size_t size) { Take(size); }

private:
    const unsigned char* Take(std::size_t size) {
        if (m_failed || size > m_size - m_at) {
            m_failed = true;
            return nullptr;
        }
        const unsigned char* at = m_data + m_at;
        m_at += size;
        return at;
    }

    std::uint64_t Little(std::size_t size) {
        const unsigned char* at = Take(size);
        std::uint64_t value = 0;
        for (std::size_t i = at == nullptr ? 0 : size; i > 0; --i)
            value = (value << 8) | at[i - 1];
        return value;
    }

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    bool m_failed = false;
};
