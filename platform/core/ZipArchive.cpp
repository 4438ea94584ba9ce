// CZipArchive over libzip: read-only member streams and the one-member package writer.
#include "ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <utility>
#include <vector>

namespace {

ZipError ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return ZipError::NotFound;
        case EACCES:
        case EPERM:
            return ZipError::AccessDenied;
        default:
            return ZipError::Io;
    }
}

// What a libzip error means for the caller. `encrypted`: the member is encrypted, so damage
// may as well be a wrong password that passed the one-byte check.
ZipError ErrorFromLibzip(int zipError, int systemError, bool encrypted) {
    switch (zipError) {
        case ZIP_ER_OK:
            return ZipError::None;
        case ZIP_ER_NOENT:
            return ZipError::NotFound;
        case ZIP_ER_OPEN:
        case ZIP_ER_READ:
            return systemError != 0 ? ErrorFromErrno(systemError) : ZipError::Io;
        case ZIP_ER_NOZIP:
            return ZipError::NotZip;
        case ZIP_ER_NOPASSWD:
        case ZIP_ER_WRONGPASSWD:
            return ZipError::WrongPassword;
        case ZIP_ER_CRC:
        case ZIP_ER_ZLIB:
        case ZIP_ER_COMPRESSED_DATA:
        case ZIP_ER_INCONS:
        case ZIP_ER_EOF:
            return encrypted ? ZipError::WrongPassword : ZipError::Damaged;
        case ZIP_ER_MULTIDISK:
        case ZIP_ER_COMPNOTSUPP:
        case ZIP_ER_ENCRNOTSUPP:
        case ZIP_ER_OPNOTSUPP:
            return ZipError::Unsupported;
        default:
            return ZipError::Io;
    }
}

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

// A member as libzip reads it, never asking for more than the stated size: libzip 1.7.3
// reports a CRC error on the read after the last byte of 7-Zip's AE-2 members (stored CRC 0),
// so that read is never made. The CRC check libzip would have made on it is done here
// instead, wherever the member carries a CRC.
class CZipMemberSource final : public CMemberSource {
public:
    CZipMemberSource(zip_file_t* file, std::uint64_t size, bool encrypted, bool checkCrc,
                     std::uint32_t crc)
        : CMemberSource(size, checkCrc, crc,
                        encrypted ? ZipError::WrongPassword : ZipError::Damaged),
          m_file(file),
          m_encrypted(encrypted) {}
    ~CZipMemberSource() override { zip_fclose(m_file); }

private:
    std::ptrdiff_t ReadSome(unsigned char* out, std::size_t size) override {
        const zip_int64_t got = zip_fread(m_file, out, size);
        if (got < 0) {
            zip_error_t* error = zip_file_get_error(m_file);
            return Fail(ErrorFromLibzip(zip_error_code_zip(error), zip_error_code_system(error),
                                        m_encrypted));
        }
        return static_cast<std::ptrdiff_t>(got);
    }

    zip_file_t* m_file;
    bool m_encrypted;
};

// ---- ZipCrypto (traditional PKWARE) decryption, table-driven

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

    CZipCryptoSource(zip_file_t* raw, std::uint64_t rawSize, const ZipCryptoKeys& keys,
                     bool deflated, std::uint64_t size, std::uint32_t crc)
        : CMemberSource(size, true, crc, ZipError::WrongPassword),
          m_raw(raw),
          m_rawRemaining(rawSize),
          m_keys(keys),
          m_deflated(deflated) {}
    ~CZipCryptoSource() override {
        if (m_inflating)
            inflateEnd(&m_stream);
        zip_fclose(m_raw);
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
        const zip_int64_t got = zip_fread(m_raw, out, want);
        if (got < 0) {
            zip_error_t* error = zip_file_get_error(m_raw);
            return Fail(
                ErrorFromLibzip(zip_error_code_zip(error), zip_error_code_system(error), true));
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

bool IsAes(zip_uint16_t method) {
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

bool SetError(std::string* error, std::string text) {
    if (error != nullptr)
        *error = std::move(text);
    return false;
}

std::string ZipErrorString(zip_error_t* error) {
    return zip_error_strerror(error);
}

// Builds the whole archive in memory; packages are small, and this keeps libzip's own
// temporary files out of the picture.
bool BuildArchive(std::string_view name, std::string_view data, const std::string& password,
                  ZipEncryption encryption, std::vector<unsigned char>* out, std::string* error) {
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    if (buffer == nullptr) {
        SetError(error, ZipErrorString(&zerror));
        zip_error_fini(&zerror);
        return false;
    }
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerror);
    if (archive == nullptr) {
        SetError(error, ZipErrorString(&zerror));
        zip_error_fini(&zerror);
        zip_source_free(buffer);
        return false;
    }
    zip_error_fini(&zerror);
    zip_source_keep(buffer);  // survives zip_close, which writes into it

    auto failArchive = [&](zip_t* za) {
        SetError(error, zip_strerror(za));
        zip_discard(za);
        zip_source_free(buffer);
        return false;
    };

    const std::string memberName(name);
    zip_source_t* member = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (member == nullptr)
        return failArchive(archive);
    const zip_int64_t index =
        zip_file_add(archive, memberName.c_str(), member, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
        zip_source_free(member);
        return failArchive(archive);
    }
    const auto uindex = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(archive, uindex, ZIP_CM_DEFLATE, 9) != 0) {
        return failArchive(archive);
    }
    const zip_uint16_t method =
        encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
    if (!password.empty() &&
        zip_file_set_encryption(archive, uindex, method, password.c_str()) != 0) {
        return failArchive(archive);
    }
    if (zip_close(archive) != 0)
        return failArchive(archive);

    bool ok = false;
    if (zip_source_open(buffer) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_source_stat(buffer, &st) == 0 && (st.valid & ZIP_STAT_SIZE) != 0) {
            out->resize(st.size);
            ok = zip_source_read(buffer, out->data(), st.size) == static_cast<zip_int64_t>(st.size);
        }
        if (!ok)
            SetError(error, ZipErrorString(zip_source_error(buffer)));
        zip_source_close(buffer);
    } else {
        SetError(error, ZipErrorString(zip_source_error(buffer)));
    }
    zip_source_free(buffer);
    return ok;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

CZipArchive::CZipArchive() = default;

CZipArchive::~CZipArchive() {
    Close();
}

bool CZipArchive::Open(const std::string& path) {
    Close();
    // Opened here rather than by libzip so that a missing or unreadable file is told apart
    // from one that is not an archive.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        m_lastError = ErrorFromErrno(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
        m_lastError = ZipError::NotZip;  // also a folder named like a package
        ::close(fd);
        return false;
    }
    int zipError = 0;
    m_zip = zip_fdopen(fd, ZIP_RDONLY, &zipError);
    if (m_zip == nullptr) {
        const int systemError = errno;
        ::close(fd);  // zip_fdopen takes the descriptor only on success
        m_lastError = ErrorFromLibzip(zipError, systemError, false);
        if (m_lastError == ZipError::None)
            m_lastError = ZipError::Io;
        return false;
    }
    m_lastError = ZipError::None;
    return true;
}

bool CZipArchive::IsOpen() const {
    return m_zip != nullptr;
}

void CZipArchive::Close() {
    if (m_zip != nullptr) {
        zip_discard(m_zip);  // read-only: nothing to write back
        m_zip = nullptr;
    }
}

void CZipArchive::SetPassword(std::string password) {
    m_password = std::move(password);
}

int CZipArchive::FindFile(std::string_view name) const {
    if (m_zip == nullptr || name.empty() || name.find('\0') != std::string_view::npos)
        return -1;
    const std::string wanted(name);
    // Flags 0: case sensitive, whole stored name, so "sub/data.bin" does not answer "data.bin".
    const zip_int64_t index = zip_name_locate(m_zip, wanted.c_str(), 0);
    if (index < 0 || index > INT_MAX)
        return -1;
    return static_cast<int>(index);
}

std::unique_ptr<IByteSource> CZipArchive::OpenFile(int index) {
    if (m_zip == nullptr || index < 0) {
        m_lastError = ZipError::NotFound;
        return nullptr;
    }
    const auto uindex = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, uindex, 0, &st) != 0) {
        zip_error_t* error = zip_get_error(m_zip);
        m_lastError =
            zip_error_code_zip(error) == ZIP_ER_INVAL
                ? ZipError::NotFound
                : ErrorFromLibzip(zip_error_code_zip(error), zip_error_code_system(error), false);
        return nullptr;
    }
    if ((st.valid & ZIP_STAT_SIZE) == 0) {
        m_lastError = ZipError::Damaged;
        return nullptr;
    }
    const bool encrypted =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE;
    // AE-2 members store CRC 0 and are authenticated by their MAC instead.
    const bool checkCrc = (st.valid & ZIP_STAT_CRC) != 0 &&
                          !(encrypted && IsAes(st.encryption_method) && st.crc == 0);

    if (m_directZipCrypto && !m_password.empty()) {
        if (std::unique_ptr<IByteSource> direct = OpenZipCrypto(uindex, st)) {
            m_lastError = ZipError::None;
            m_lastDecoder = ZipDecoder::DirectZipCrypto;
            return direct;
        }
    }

    zip_file_t* file = m_password.empty()
                           ? zip_fopen_index(m_zip, uindex, 0)
                           : zip_fopen_index_encrypted(m_zip, uindex, 0, m_password.c_str());
    if (file == nullptr) {
        zip_error_t* error = zip_get_error(m_zip);
        m_lastError =
            ErrorFromLibzip(zip_error_code_zip(error), zip_error_code_system(error), encrypted);
        if (m_lastError == ZipError::None)
            m_lastError = ZipError::Io;
        return nullptr;
    }
    m_lastError = ZipError::None;
    m_lastDecoder = ZipDecoder::Libzip;
    return std::make_unique<CZipMemberSource>(file, st.size, encrypted, checkCrc, st.crc);
}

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
    zip_file_t* raw = zip_fopen_index(m_zip, index, ZIP_FL_ENCRYPTED);
    if (raw == nullptr)
        return nullptr;
    unsigned char header[kZipCryptoHeaderSize];
    ZipCryptoKeys keys(m_password);
    if (zip_fread(raw, header, sizeof header) != static_cast<zip_int64_t>(sizeof header)) {
        zip_fclose(raw);
        return nullptr;
    }
    keys.Decrypt(header, sizeof header);
    // The check byte is the CRC's high byte, or the time's for members written before their
    // CRC was known. Anything else goes to libzip, which judges it as it always did.
    const int check = header[kZipCryptoHeaderSize - 1];
    const bool passes = check == static_cast<int>(st.crc >> 24) ||
                        ((st.valid & ZIP_STAT_MTIME) != 0 && check == DosTimeCheckByte(st.mtime));
    if (!passes) {
        zip_fclose(raw);
        return nullptr;
    }
    auto source =
        std::make_unique<CZipCryptoSource>(raw, st.comp_size - kZipCryptoHeaderSize, keys,
                                           st.comp_method == ZIP_CM_DEFLATE, st.size, st.crc);
    if (!source->Start())
        return nullptr;
    return source;
}

std::string CZipArchive::LastErrorText() const {
    return ZipErrorText(m_lastError);
}

bool WriteSingleMemberZip(const std::string& path, std::string_view name, std::string_view data,
                          const std::string& password, ZipEncryption encryption,
                          std::string* error) {
    if (name.empty() || name.find('\0') != std::string_view::npos) {
        return SetError(error, "invalid member name");
    }
    std::vector<unsigned char> bytes;
    if (!BuildArchive(name, data, password, encryption, &bytes, error))
        return false;

    // A sibling file in the same folder, so the rename below is atomic.
    const std::filesystem::path target(path);
    std::filesystem::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::random_device random;
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = (folder / ("." + target.filename().string() + "." +
                               std::to_string(random() % 1000000000u) + ".tmp"))
                        .string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return SetError(error, "cannot create a file beside " + path + ": " + std::strerror(errno));

    const bool written = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return SetError(error, "cannot write " + temporary + ": " +
                                   std::strerror(written ? errno : writeErrno));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(temporary.c_str());
        return SetError(error, "cannot replace " + path + ": " + std::strerror(renameErrno));
    }
    // The rename itself must reach the disk too.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string ZipErrorText(ZipError error) {
    switch (error) {
        case ZipError::None:
            return "no error";
        case ZipError::NotFound:
            return "file not found";
        case ZipError::AccessDenied:
            return "access denied";
        case ZipError::NotZip:
            return "not a ZIP archive";
        case ZipError::WrongPassword:
            return "wrong password or damaged data";
        case ZipError::Damaged:
            return "damaged data";
        case ZipError::Unsupported:
            return "unsupported compression or encryption";
        case ZipError::Io:
            return "read or write error";
    }
    return "unknown error";
}
