// The direct ZipCrypto member stream: decrypted here and inflated by zlib, past libzip's layers.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string_view>

#include "LibZip.h"
#include "ZipArchive.h"
#include "ZipArchivePrivate.h"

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

constexpr std::size_t kZipCryptoHeaderSize = 12;

class ZipCryptoKeys {
public:
    explicit ZipCryptoKeys(std::string_view password) {
        for (const char c : password)
            Update(static_cast<std::uint8_t>(c));
    }

    void Decrypt(unsigned char* data, std::size_t size) {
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

// The high byte of the DOS time libzip derives from `mtime`: the check byte of members whose
// CRC was not known when their header was encrypted (Info-ZIP's zip -P).
int DosTimeCheckByte(time_t mtime) {
    struct tm local {};
    if (localtime_r(&mtime, &local) == nullptr)
        return -1;
    return ((local.tm_hour << 3) | (local.tm_min >> 3)) & 0xFF;
}

// A ZipCrypto member read from its raw bytes: decrypted here and, when deflated, inflated by
// zlib. The raw bytes are pulled and decrypted in steps that start small and grow with what
// was read before (a quarter of it, up to 4 KB), and a read returns what the steps so far gave
// rather than decrypting ahead: decryption costs some 30 cycles a byte, and a load at the
// first entry needs only the first few hundred. Every failure of the data reads as a wrong
// password, since a wrong one may have passed the check byte.
class CZipCryptoSource final : public CMemberSource {
public:
    static constexpr std::size_t kSmallestStep = 128;
    static constexpr std::size_t kLargestStep = 4096;

    CZipCryptoSource(const LibZip& lib, zip_file_t* raw, std::uint64_t rawSize,
                     const ZipCryptoKeys& keys, bool deflated, std::uint64_t size,
                     std::uint32_t crc)
        : CMemberSource(size, true, crc, ZipError::WrongPassword),
          m_lib(lib),
          m_raw(raw),
          m_rawRemaining(rawSize),
          m_keys(keys),
          m_deflated(deflated) {}
    ~CZipCryptoSource() override {
        if (m_inflating)
            inflateEnd(&m_stream);
        m_lib.zip_fclose(m_raw);
    }

    // False when zlib cannot start; the caller then takes libzip's path.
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

    // Up to `size` raw bytes, still encrypted; 0 at the end of the raw data, -1 on a failed
    // read. Never reads past the raw size: libzip checks the CRC of a stored member's raw
    // bytes on the read after the last.
    std::ptrdiff_t ReadRaw(unsigned char* out, std::size_t size) {
        const std::uint64_t want = std::min<std::uint64_t>(size, m_rawRemaining);
        if (want == 0)
            return 0;
        const zip_int64_t got = m_lib.zip_fread(m_raw, out, want);
        if (got < 0) {
            zip_error_t* error = m_lib.zip_file_get_error(m_raw);
            return Fail(ErrorFromLibzip(m_lib.zip_error_code_zip(error),
                                        m_lib.zip_error_code_system(error), true));
        }
        m_rawRemaining -= static_cast<std::uint64_t>(got);
        m_rawRead += static_cast<std::uint64_t>(got);
        return static_cast<std::ptrdiff_t>(got);
    }

    std::size_t NextStep() const {
        return static_cast<std::size_t>(
            std::clamp<std::uint64_t>(m_rawRead / 4, kSmallestStep, kLargestStep));
    }

    std::ptrdiff_t ReadStored(unsigned char* out, std::size_t size) {
        const std::ptrdiff_t got = ReadRaw(out, size);
        if (got > 0)
            m_keys.Decrypt(out, static_cast<std::size_t>(got));
        return got;
    }

    std::ptrdiff_t Inflate(unsigned char* out, std::size_t size) {
        m_stream.next_out = out;
        m_stream.avail_out = static_cast<uInt>(size);
        while (m_stream.avail_out > 0 && !m_streamEnd) {
            if (m_stream.avail_in == 0) {
                // What is already inflated goes out before another step is decrypted.
                if (m_stream.avail_out < size)
                    break;
                const std::ptrdiff_t got = ReadRaw(m_input.data(), NextStep());
                if (got < 0)
                    return -1;
                if (got == 0)
                    break;  // the raw data ran out before the stated size: failed by Read
                m_keys.Decrypt(m_input.data(), static_cast<std::size_t>(got));
                m_stream.next_in = m_input.data();
                m_stream.avail_in = static_cast<uInt>(got);
            }
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                m_streamEnd = true;
            } else if (result == Z_MEM_ERROR) {
                return Fail(ZipError::Io);
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                return Fail(ZipError::WrongPassword);
            }
        }
        return static_cast<std::ptrdiff_t>(size - m_stream.avail_out);
    }

    const LibZip& m_lib;
    zip_file_t* m_raw;
    std::uint64_t m_rawRemaining;
    ZipCryptoKeys m_keys;
    bool m_deflated;
    z_stream m_stream{};
    bool m_inflating = false;
    bool m_streamEnd = false;
    std::uint64_t m_rawRead = 0;
    std::array<unsigned char, kLargestStep> m_input{};
};

}  // namespace

std::unique_ptr<IByteSource> CZipArchive::OpenZipCrypto(std::uint64_t index,
                                                        const struct zip_stat& st) {
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                     ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
    if ((st.valid & kNeeded) != kNeeded || st.encryption_method != ZIP_EM_TRAD_PKWARE ||
        (st.comp_method != ZIP_CM_DEFLATE && st.comp_method != ZIP_CM_STORE) ||
        st.comp_size < kZipCryptoHeaderSize) {
        return nullptr;
    }
    // Encrypted raw bytes; libzip neither decrypts nor inflates them.
    zip_file_t* raw = m_lib->zip_fopen_index(m_zip, index, ZIP_FL_ENCRYPTED);
    if (raw == nullptr)
        return nullptr;
    unsigned char header[kZipCryptoHeaderSize];
    ZipCryptoKeys keys(m_password);
    if (m_lib->zip_fread(raw, header, sizeof header) != static_cast<zip_int64_t>(sizeof header)) {
        m_lib->zip_fclose(raw);
        return nullptr;
    }
    keys.Decrypt(header, sizeof header);
    // The check byte is the CRC's high byte, or the time's for members written before their
    // CRC was known. Anything else goes to libzip, which judges it as it always did.
    const int check = header[kZipCryptoHeaderSize - 1];
    const bool passes = check == static_cast<int>(st.crc >> 24) ||
                        ((st.valid & ZIP_STAT_MTIME) != 0 && check == DosTimeCheckByte(st.mtime));
    if (!passes) {
        m_lib->zip_fclose(raw);
        return nullptr;
    }
    auto source =
        std::make_unique<CZipCryptoSource>(*m_lib, raw, st.comp_size - kZipCryptoHeaderSize, keys,
                                           st.comp_method == ZIP_CM_DEFLATE, st.size, st.crc);
    if (!source->Start())
        return nullptr;
    return source;
}
