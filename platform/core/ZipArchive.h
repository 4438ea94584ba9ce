// Read access to ZIP archives (libzip only for what the reader does not decode itself, libcrypto
// for AES members) and writing of one-member packages over libzip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ByteStream.h"

struct zip;
struct LibZip;
struct ZipEntry;

// Why an archive operation failed.
enum class ZipError {
    None,
    NotFound,       // no such file
    AccessDenied,   // the file exists but may not be read
    NotZip,         // the file is not a ZIP archive (also an empty or truncated file)
    WrongPassword,  // no or wrong password for an encrypted member
    Damaged,        // damaged compressed data, CRC mismatch, inconsistent archive
    Unsupported,    // compression or encryption method neither we nor libzip handle
    Io,             // any other read or write error
};

// How OpenFile decodes a member: our direct path for stored and deflated members, plain,
// ZipCrypto or WinZip AES (raw bytes read from the file, decrypted with a table-driven key
// update or by libcrypto in bulk, and inflated by zlib in small pieces), or libzip's layers for
// the rest (other compression methods).
enum class ZipDecoder { Libzip, DirectZipCrypto, DirectPlain, DirectAes };

class CZipArchive {
public:
    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens an existing archive read-only and reads its central directory, without libzip.
    // False on failure, with LastError() set.
    bool Open(const std::string& path);
    bool IsOpen() const;
    void Close();

    // Password used to decrypt members opened after this call (empty: none).
    void SetPassword(std::string password);

    // Index of the member with exactly this name at the top level, or -1 (also when the
    // archive is not open).
    int FindFile(std::string_view name) const;

    // A stream over the decrypted, decompressed bytes of member `index`; null on failure,
    // with LastError() set. The stream must not outlive the archive. It ends at the member's
    // stated size; a member that ends before it, or whose CRC does not match, fails its last
    // read (-1), so a wrong password that got past the one-byte check never reads as success.
    std::unique_ptr<IByteSource> OpenFile(int index);

    ZipError LastError() const { return m_lastError; }
    std::string LastErrorText() const;

    // The decoder of the stream the last successful OpenFile returned.
    ZipDecoder LastDecoder() const { return m_lastDecoder; }
    // On by default; off sends every member through libzip, so that tests can compare.
    void SetDirectDecoding(bool enabled) { m_direct = enabled; }

private:
    // Member `index` through libzip, loaded and given the archive on the first such call.
    std::unique_ptr<IByteSource> OpenWithLibzip(std::size_t index);
    bool OpenLibzip();

    int m_fd = -1;
    std::uint64_t m_fileSize = 0;
    std::vector<ZipEntry> m_entries;      // the central directory, in its order
    std::shared_ptr<const LibZip> m_lib;  // held from the first member libzip reads
    zip* m_zip = nullptr;                 // libzip's view of the same file, with m_lib
    std::string m_password;
    ZipError m_lastError = ZipError::None;
    ZipDecoder m_lastDecoder = ZipDecoder::Libzip;
    bool m_direct = true;
    std::string m_libraryError;  // why the last OpenFile could not load a library it needed
};

enum class ZipEncryption { ZipCrypto, Aes256 };
enum class ZipCompression { Deflate, Store };

// Writes a new archive at `path` holding one member `name` with `data`, deflated (or stored)
// and encrypted with `password` (not encrypted when it is empty). The file appears complete or
// not at all (written beside it, then renamed). False on failure, with a reason in `error`.
bool WriteSingleMemberZip(const std::string& path, std::string_view name, std::string_view data,
                          const std::string& password, ZipEncryption encryption, std::string* error,
                          ZipCompression compression = ZipCompression::Deflate);

// A short text for the user, e.g. "wrong password or damaged package".
std::string ZipErrorText(ZipError error);
