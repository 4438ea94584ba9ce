// Byte sources and sinks: what the object archive reads from and writes to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A forward-only source of bytes (a file, memory, a decrypted ZIP member).
class IByteSource {
public:
    virtual ~IByteSource() = default;
    // Reads up to `size` bytes into `buffer`. Returns the number read, 0 at the end of the
    // source, or -1 on an error of the source itself (see ErrorText()).
    virtual std::ptrdiff_t Read(std::byte* buffer, std::size_t size) = 0;
    // Why the last Read returned -1, in words a user can be shown.
    virtual std::string ErrorText() const { return {}; }
};

// A sink of bytes for the storing direction.
class IByteSink {
public:
    virtual ~IByteSink() = default;
    // Writes all `size` bytes; false on failure.
    virtual bool Write(const std::byte* data, std::size_t size) = 0;
};
