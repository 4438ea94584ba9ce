// CZipArchive: opening an archive, finding members and their read-only streams, direct or, for
// what the direct decoder does not read (methods other than stored and deflated), over libzip.
#include "ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

#include "LibZip.h"
#include "ZipArchivePrivate.h"
#include "ZipDirectory.h"
#include "ZipFormat.h"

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

namespace {

// A member as libzip reads it, never asking for more than the stated size: libzip 1.7.3
// reports a CRC error on the read after the last byte of 7-Zip's AE-2 members (stored CRC 0),
// so that read is never made. The CRC check libzip would have made on it is done here
// instead, wherever the member carries a CRC.
class CZipMemberSource final : public CMemberSource {
public:
    CZipMemberSource(const LibZip& lib, zip_file_t* file, std::uint64_t size, bool encrypted,
                     bool checkCrc, std::uint32_t crc)
        : CMemberSource(size, checkCrc, crc,
                        encrypted ? ZipError::WrongPassword : ZipError::Damaged),
          m_lib(lib),
          m_file(file),
          m_encrypted(encrypted) {}
    ~CZipMemberSource() override { m_lib.zip_fclose(m_file); }

private:
    std::ptrdiff_t ReadSome(unsigned char* out, std::size_t size) override {
        const zip_int64_t got = m_lib.zip_fread(m_file, out, size);
        if (got < 0) {
            zip_error_t* error = m_lib.zip_file_get_error(m_file);
            return Fail(ErrorFromLibzip(m_lib.zip_error_code_zip(error),
                                        m_lib.zip_error_code_system(error), m_encrypted));
        }
        return static_cast<std::ptrdiff_t>(got);
    }

    const LibZip& m_lib;
    zip_file_t* m_file;
    bool m_encrypted;
};

bool IsAes(zip_uint16_t method) {
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

}  // namespace

CZipArchive::CZipArchive() = default;

CZipArchive::~CZipArchive() {
    Close();
}

bool CZipArchive::Open(const std::string& path) {
    Close();
    m_libraryError.clear();
    // Non-blocking, or a named pipe would hold the program in open() until a writer came; a
    // missing or unreadable file is told apart from one that is not an archive.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);  // blocking again for the reads
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const ZipError error = ReadZipDirectory(fd, size, m_entries);
    if (error != ZipError::None) {
        ::close(fd);
        m_lastError = error;
        return false;
    }
    m_fd = fd;
    m_fileSize = size;
    m_lastError = ZipError::None;
    return true;
}

bool CZipArchive::IsOpen() const {
    return m_fd >= 0;
}

void CZipArchive::Close() {
    if (m_zip != nullptr) {
        m_lib->zip_discard(m_zip);  // read-only: nothing to write back
        m_zip = nullptr;
    }
    m_lib.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_entries.clear();
    m_fileSize = 0;
}

void CZipArchive::SetPassword(std::string password) {
    m_password = std::move(password);
}

int CZipArchive::FindFile(std::string_view name) const {
    if (!IsOpen() || name.empty() || name.find('\0') != std::string_view::npos)
        return -1;
    // Case sensitive, the whole stored name, so "sub/data.bin" does not answer "data.bin"; the
    // first of equal names.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [name](const ZipEntry& entry) { return entry.name == name; });
    const auto index = found - m_entries.begin();
    if (found == m_entries.end() || index > INT_MAX)
        return -1;
    return static_cast<int>(index);
}

std::unique_ptr<IByteSource> CZipArchive::OpenFile(int index) {
    m_libraryError.clear();
    if (!IsOpen() || index < 0 || static_cast<std::size_t>(index) >= m_entries.size()) {
        m_lastError = ZipError::NotFound;
        return nullptr;
    }
    const ZipEntry& entry = m_entries[static_cast<std::size_t>(index)];
    const bool encrypted = (entry.flags & ZipFormat::Flag::kEncrypted) != 0;
    // Neither decoder reads strong encryption; refused here, before libzip builds its layers
    // for the member, which libzip 1.7 leaks when it refuses such a method itself.
    if ((entry.flags & ZipFormat::Flag::kStrongEncryption) != 0) {
        m_lastError = ZipError::Unsupported;
        return nullptr;
    }
    // Methods other than stored and deflated (also inside AES) are libzip's.
    if (!m_direct || !IsDirectEntry(entry))
        return OpenWithLibzip(static_cast<std::size_t>(index));

    if (encrypted && m_password.empty()) {
        m_lastError = ZipError::WrongPassword;
        return nullptr;
    }
    std::uint64_t dataAt = 0;
    ZipError error = LocateZipData(m_fd, m_fileSize, entry, dataAt);
    std::unique_ptr<IByteSource> source;
    if (error == ZipError::None)
        source = OpenDirectMember(m_fd, dataAt, entry, encrypted ? &m_password : nullptr, error,
                                  m_libraryError);
    m_lastError = error;
    if (source != nullptr) {
        m_lastDecoder = IsDirectAes(entry) ? ZipDecoder::DirectAes
                        : encrypted        ? ZipDecoder::DirectZipCrypto
                                           : ZipDecoder::DirectPlain;
    }
    return source;
}

bool CZipArchive::OpenLibzip() {
    if (m_zip != nullptr)
        return true;
    std::string reason;
    m_lib = HoldLibZip(reason);
    if (m_lib == nullptr) {
        m_libraryError = "cannot load the ZIP library: " + reason;
        m_lastError = ZipError::Io;
        return false;
    }
    // libzip gets a descriptor of its own, which it closes; ours reads on with pread.
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        m_lastError = ErrorFromErrno(errno);
        m_lib.reset();
        return false;
    }
    int zipError = 0;
    m_zip = m_lib->zip_fdopen(fd, ZIP_RDONLY, &zipError);
    if (m_zip == nullptr) {
        const int systemError = errno;
        ::close(fd);  // zip_fdopen takes the descriptor only on success
        m_lib.reset();
        m_lastError = ErrorFromLibzip(zipError, systemError, false);
        if (m_lastError == ZipError::None)
            m_lastError = ZipError::Io;
        return false;
    }
    return true;
}

std::unique_ptr<IByteSource> CZipArchive::OpenWithLibzip(std::size_t index) {
    if (!OpenLibzip())
        return nullptr;
    const auto uindex = static_cast<zip_uint64_t>(index);
    zip_stat_t st;
    m_lib->zip_stat_init(&st);
    if (m_lib->zip_stat_index(m_zip, uindex, ZIP_FL_ENC_RAW, &st) != 0) {
        zip_error_t* error = m_lib->zip_get_error(m_zip);
        const int zipError = m_lib->zip_error_code_zip(error);
        m_lastError = zipError == ZIP_ER_INVAL
                          ? ZipError::NotFound
                          : ErrorFromLibzip(zipError, m_lib->zip_error_code_system(error), false);
        return nullptr;
    }
    // Both read the same directory; should they ever disagree, neither member is trusted.
    if ((st.valid & ZIP_STAT_NAME) == 0 || st.name == nullptr || m_entries[index].name != st.name ||
        (st.valid & ZIP_STAT_SIZE) == 0) {
        m_lastError = ZipError::Damaged;
        return nullptr;
    }
    const bool encrypted =
        (st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE;
    // AE-2 members store CRC 0 and are authenticated by their MAC instead.
    const bool checkCrc = (st.valid & ZIP_STAT_CRC) != 0 &&
                          !(encrypted && IsAes(st.encryption_method) && st.crc == 0);

    // Refused before libzip builds its layers for the member: libzip 1.7 leaks them when it
    // refuses such a method itself.
    if (((st.valid & ZIP_STAT_COMP_METHOD) != 0 &&
         !m_lib->zip_compression_method_supported(static_cast<zip_int32_t>(st.comp_method), 0)) ||
        (encrypted && !m_lib->zip_encryption_method_supported(st.encryption_method, 0))) {
        m_lastError = ZipError::Unsupported;
        return nullptr;
    }

    zip_file_t* file = m_password.empty()
                           ? m_lib->zip_fopen_index(m_zip, uindex, 0)
                           : m_lib->zip_fopen_index_encrypted(m_zip, uindex, 0, m_password.c_str());
    if (file == nullptr) {
        zip_error_t* error = m_lib->zip_get_error(m_zip);
        m_lastError = ErrorFromLibzip(m_lib->zip_error_code_zip(error),
                                      m_lib->zip_error_code_system(error), encrypted);
        if (m_lastError == ZipError::None)
            m_lastError = ZipError::Io;
        return nullptr;
    }
    m_lastError = ZipError::None;
    m_lastDecoder = ZipDecoder::Libzip;
    return std::make_unique<CZipMemberSource>(*m_lib, file, st.size, encrypted, checkCrc, st.crc);
}

std::string CZipArchive::LastErrorText() const {
    if (!m_libraryError.empty())
        return m_libraryError;
    return ZipErrorText(m_lastError);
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
