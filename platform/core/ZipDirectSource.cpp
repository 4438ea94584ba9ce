// The direct member stream: stored or deflated data read from the file, decrypted as it is read
// (ZipCrypto here, AES in ZipAes.cpp), inflated by zlib, past libzip.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <string_view>

#include "ZipArchive.h"
#include "ZipArchivePrivate.h"
#include "ZipDirectory.h"
#include "ZipFormat.h"

namespace {

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) != 0 ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}();

// ZipCrypto's keys. Decryption costs some 30 cycles a byte, and a load at the first entry
// needs only the first few hundred: raw bytes are taken in steps that start small and grow with
// what was read before (a quarter of it, up to 4 KB).
class ZipCryptoKeys final : public IRawDecryptor {
public:
    static constexpr std::size_t kSmallestStep = 128;
    static constexpr std::size_t kLargestStep = 4096;

    explicit ZipCryptoKeys(std::string_view password) {
        for (const char c : password)
            Update(static_cast<std::uint8_t>(c));
    }

    std::size_t Step(std::uint64_t read, std::size_t largest) const override {
        return static_cast<std::size_t>(
            std::clamp<std::uint64_t>(read / 4, kSmallestStep, std::min(kLargestStep, largest)));
    }

    void Decrypt(unsigned char* data, std::size_t size) override {
        // Locals, so that the keys stay in registers across the loop.
        std::uint32_t k0 = m_k0;
        std::uint32_t k1 = m_k1;
        std::uint32_t k2 = m_k2;
        for (std::size_t i = 0; i < size; ++i) {
            const std::uint32_t t = (k2 | 2) & 0xFFFF;
            const auto c =
                static_cast<std::uint8_t>(data[i] ^ static_cast<std::uint8_t>((t * (t ^ 1)) >> 8));
            data[i] = c;
            k0 = kCrcTable[(k0 ^ c) & 0xFF] ^ (k0 >> 8);
            k1 = (k1 + (k0 & 0xFF)) * 134775813u + 1;
            k2 = kCrcTable[(k2 ^ (k1 >> 24)) & 0xFF] ^ (k2 >> 8);
        }
        m_k0 = k0;
        m_k1 = k1;
        m_k2 = k2;
    }

private:
    void Update(std::uint8_t c) {
        m_k0 = kCrcTable[(m_k0 ^ c) & 0xFF] ^ (m_k0 >> 8);
        m_k1 = (m_k1 + (m_k0 & 0xFF)) * 134775813u + 1;
        m_k2 = kCrcTable[(m_k2 ^ (m_k1 >> 24)) & 0xFF] ^ (m_k2 >> 8);
    }

    std::uint32_t m_k0 = 0x12345678;
    std::uint32_t m_k1 = 0x23456789;
    std::uint32_t m_k2 = 0x34567890;
};

// A member read from its raw bytes in the file: decrypted as it is read when it is encrypted
// and, when deflated, inflated by zlib. A read returns what the steps so far gave rather than
// decrypting ahead. Every failure of an encrypted member's data reads as a wrong password,
// since a wrong one may have passed the check.
class CDirectSource final : public CMemberSource {
public:
    static constexpr std::size_t kLargestStep = 16384;

    CDirectSource(int fd, std::uint64_t rawAt, std::uint64_t rawSize,
                  std::unique_ptr<IRawDecryptor> decryptor, bool deflated, bool checkCrc,
                  const ZipEntry& entry)
        : CMemberSource(entry.size, checkCrc, entry.crc,
                        decryptor != nullptr ? ZipError::WrongPassword : ZipError::Damaged),
          m_fd(fd),
          m_rawAt(rawAt),
          m_rawRemaining(rawSize),
          m_decryptor(std::move(decryptor)),
          m_deflated(deflated) {}
    ~CDirectSource() override {
        if (m_inflating)
            inflateEnd(&m_stream);
    }
    CDirectSource(const CDirectSource&) = delete;
    CDirectSource& operator=(const CDirectSource&) = delete;

    // False when zlib cannot start (out of memory).
    bool Start() {
        if (!m_deflated)
            return true;
        m_inflating = inflateInit2(&m_stream, -MAX_WBITS) == Z_OK;
        return m_inflating;
    }

private:
    std::ptrdiff_t ReadSome(unsigned char* out, std::size_t size) override {
        return m_deflated ? Inflate(out, size) : ReadStored(out, size);
    }

    // Up to `size` raw bytes, decrypted; 0 at the end of the raw data, -1 on a failed read.
    std::ptrdiff_t ReadRaw(unsigned char* out, std::size_t size) {
        const std::uint64_t want = std::min<std::uint64_t>(size, m_rawRemaining);
        if (want == 0)
            return 0;
        const std::ptrdiff_t got = ReadAt(m_fd, m_rawAt, out, static_cast<std::size_t>(want));
        if (got < 0)
            return Fail(ErrorFromErrno(errno));
        // Fewer only when the file was cut short since the open: the next read ends the data.
        const bool wasLeft = m_rawRemaining > 0;
        m_rawRemaining = got == 0 ? 0 : m_rawRemaining - static_cast<std::uint64_t>(got);
        m_rawAt += static_cast<std::uint64_t>(got);
        m_rawRead += static_cast<std::uint64_t>(got);
        if (m_decryptor != nullptr) {
            m_decryptor->Decrypt(out, static_cast<std::size_t>(got));
            // The check over all the data comes before its last bytes are handed out.
            if (m_decryptor->Failed() ||
                (wasLeft && m_rawRemaining == 0 && got > 0 && !m_decryptor->Finish())) {
                return Fail(ZipError::WrongPassword);
            }
        }
        return got;
    }

    std::size_t NextStep() const {
        return m_decryptor != nullptr ? m_decryptor->Step(m_rawRead, kLargestStep) : kLargestStep;
    }

    std::ptrdiff_t ReadStored(unsigned char* out, std::size_t size) { return ReadRaw(out, size); }

    std::ptrdiff_t Inflate(unsigned char* out, std::size_t size) {
        m_stream.next_out = out;
        m_stream.avail_out = static_cast<uInt>(size);
        while (m_stream.avail_out > 0 && !m_streamEnd) {
            if (m_stream.avail_in == 0) {
                // What is already inflated goes out before another step is read.
                if (m_stream.avail_out < size)
                    break;
                const std::ptrdiff_t got = ReadRaw(m_input.data(), NextStep());
                if (got < 0)
                    return -1;
                if (got == 0)
                    break;  // the raw data ran out before the stated size: failed by Read
                m_stream.next_in = m_input.data();
                m_stream.avail_in = static_cast<uInt>(got);
            }
            const uInt inBefore = m_stream.avail_in;
            const uInt outBefore = m_stream.avail_out;
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                m_streamEnd = true;
            } else if (result == Z_MEM_ERROR) {
                return Fail(ZipError::Io);
            } else if ((result != Z_OK && result != Z_BUF_ERROR) ||
                       (m_stream.avail_in == inBefore && m_stream.avail_out == outBefore)) {
                // Bad data, or none that zlib could take: no later call would get further.
                return Fail(DataError());
            }
        }
        return static_cast<std::ptrdiff_t>(size - m_stream.avail_out);
    }

    ZipError DataError() const {
        return m_decryptor != nullptr ? ZipError::WrongPassword : ZipError::Damaged;
    }

    int m_fd;
    std::uint64_t m_rawAt;
    std::uint64_t m_rawRemaining;
    std::unique_ptr<IRawDecryptor> m_decryptor;  // none: not encrypted
    bool m_deflated;
    z_stream m_stream{};
    bool m_inflating = false;
    bool m_streamEnd = false;
    std::uint64_t m_rawRead = 0;
    std::array<unsigned char, kLargestStep> m_input{};
};

}  // namespace

bool IsDirectEntry(const ZipEntry& entry) {
    using ZipFormat::Method;
    return entry.method == static_cast<std::uint16_t>(Method::Stored) ||
           entry.method == static_cast<std::uint16_t>(Method::Deflated) || IsDirectAes(entry);
}

std::unique_ptr<IByteSource> OpenDirectMember(int fd, std::uint64_t dataAt, const ZipEntry& entry,
                                              const std::string* password, ZipError& error,
                                              std::string& libraryError) {
    using namespace ZipFormat;
    std::uint64_t rawAt = dataAt;
    std::uint64_t rawSize = entry.compressedSize;
    std::unique_ptr<IRawDecryptor> decryptor;
    const bool aes = IsDirectAes(entry);
    if (aes) {
        decryptor = OpenAesDecryptor(fd, entry, password != nullptr ? *password : std::string(),
                                     rawAt, rawSize, error, libraryError);
        if (decryptor == nullptr)
            return nullptr;
    } else if (password != nullptr) {
        // A wrong password and damage to the header cannot be told apart.
        std::array<unsigned char, kZipCryptoHeaderSize> header{};
        if (rawSize < header.size()) {
            error = ZipError::WrongPassword;
            return nullptr;
        }
        const std::ptrdiff_t got = ReadAt(fd, rawAt, header.data(), header.size());
        if (got != static_cast<std::ptrdiff_t>(header.size())) {
            error = got < 0 ? ErrorFromErrno(errno) : ZipError::WrongPassword;
            return nullptr;
        }
        auto keys = std::make_unique<ZipCryptoKeys>(*password);
        keys->Decrypt(header.data(), header.size());
        // The check byte is the CRC's high byte, or the time's for members written before
        // their CRC was known (Info-ZIP's zip -P, with a data descriptor).
        const unsigned check = header.back();
        if (check != (entry.crc >> 24) && check != (entry.dosTime >> 8)) {
            error = ZipError::WrongPassword;
            return nullptr;
        }
        rawAt += header.size();
        rawSize -= header.size();
        decryptor = std::move(keys);
    }
    const std::uint16_t method = aes ? entry.aesMethod : entry.method;
    const bool deflated = method == static_cast<std::uint16_t>(Method::Deflated);
    // AE-2 members store CRC 0 and are authenticated by their MAC alone; AE-1 ones by both.
    const bool checkCrc = !aes || entry.aesVersion == 1 || entry.crc != 0;
    auto source = std::make_unique<CDirectSource>(fd, rawAt, rawSize, std::move(decryptor),
                                                  deflated, checkCrc, entry);
    if (!source->Start()) {
        error = ZipError::Io;
        return nullptr;
    }
    error = ZipError::None;
    return source;
}
