// Shared by the ZIP reader's sources only: error mapping, the checked member stream and the
// direct decoder.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ZipArchive.h"

struct ZipEntry;

ZipError ErrorFromErrno(int error);

// What a libzip error means for the caller. `encrypted`: the member is encrypted, so damage
// may as well be a wrong password that passed the one-byte check.
ZipError ErrorFromLibzip(int zipError, int systemError, bool encrypted);

// A member's bytes up to its stated size and no further, checked against its CRC where it
// carries one. A data fault (too few bytes, a wrong CRC) fails as `dataError`; the first
// failure sticks.
class CMemberSource : public IByteSource {
public:
    CMemberSource(const CMemberSource&) = delete;
    CMemberSource& operator=(const CMemberSource&) = delete;

    std::ptrdiff_t Read(std::byte* buffer, std::size_t size) final {
        if (m_failed)
            return -1;
        if (m_remaining == 0 || size == 0)
            return 0;
        // zlib's CRC takes at most UINT_MAX bytes a call.
        const std::uint64_t want =
            std::min<std::uint64_t>({size, m_remaining, PTRDIFF_MAX, UINT_MAX});
        auto* out = reinterpret_cast<unsigned char*>(buffer);
        const std::ptrdiff_t got = ReadSome(out, static_cast<std::size_t>(want));
        if (got < 0)
            return -1;
        if (got == 0)
            return Fail(m_dataError);
        m_remaining -= static_cast<std::uint64_t>(got);
        if (m_checkCrc) {
            m_crc = crc32(m_crc, out, static_cast<uInt>(got));
            if (m_remaining == 0 && m_crc != m_expectedCrc)
                return Fail(m_dataError);
        }
        return got;
    }

    std::string ErrorText() const final {
        if (!m_failed)
            return {};
        return ZipErrorText(m_error);
    }

protected:
    CMemberSource(std::uint64_t size, bool checkCrc, std::uint32_t crc, ZipError dataError)
        : m_remaining(size),
          m_checkCrc(checkCrc),
          m_expectedCrc(crc),
          m_crc(crc32(0, nullptr, 0)),
          m_dataError(dataError) {}

    // Up to `size` (at least 1) bytes of the member; 0 if it ends early, -1 after Fail.
    virtual std::ptrdiff_t ReadSome(unsigned char* out, std::size_t size) = 0;

    std::ptrdiff_t Fail(ZipError error) {
        m_failed = true;
        m_error = error;
        return -1;
    }

private:
    std::uint64_t m_remaining;
    bool m_checkCrc;
    std::uint32_t m_expectedCrc;
    uLong m_crc;
    ZipError m_dataError;
    bool m_failed = false;
    ZipError m_error = ZipError::None;
};

// What decrypts a member's raw bytes as they are read, and checks them once all are read.
class IRawDecryptor {
public:
    virtual ~IRawDecryptor() = default;
    virtual void Decrypt(unsigned char* data, std::size_t size) = 0;
    // True once decryption itself has failed (the library); the data is not to be used.
    virtual bool Failed() const { return false; }
    // After the last raw byte: false when the data fails its check (AES's MAC).
    virtual bool Finish() { return true; }
    // How many raw bytes the next read takes, `read` having been read, at most `largest`.
    virtual std::size_t Step(std::uint64_t read, std::size_t largest) const = 0;
};

// Whether the direct decoder reads this member: stored or deflated, plain, ZipCrypto or WinZip
// AES.
bool IsDirectEntry(const ZipEntry& entry);
bool IsDirectAes(const ZipEntry& entry);

// The decryptor of the AES member `entry`, whose raw data is `rawSize` bytes at `rawAt` of
// `fd`; both are moved to the encrypted data alone. Null with `error` set when it cannot be
// opened: WrongPassword when the verifier does not match, Io with `libraryError` when
// libcrypto cannot be loaded.
std::unique_ptr<IRawDecryptor> OpenAesDecryptor(int fd, const ZipEntry& entry,
                                                const std::string& password, std::uint64_t& rawAt,
                                                std::uint64_t& rawSize, ZipError& error,
                                                std::string& libraryError);

// A stream over `entry`, whose data starts at `dataAt` of `fd`, read straight from the file;
// `password`, when given, decrypts it (ZipCrypto or AES, as the entry says). Null with `error`
// set when it cannot be opened (WrongPassword when the password check does not match; Io with
// `libraryError` when a library it needs cannot be loaded).
std::unique_ptr<IByteSource> OpenDirectMember(int fd, std::uint64_t dataAt, const ZipEntry& entry,
                                              const std::string* password, ZipError& error,
                                              std::string& libraryError);
