// Read access to ZIP archives (and writing of one-member packages) over libzip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ByteStream.h"

struct zip;
struct zip_stat;
struct LibZip;

// Why an archive operation failed.
enum class ZipError {
    None,
    NotFound,       // no such file
    AccessDenied,   // the file exists but may not be read
    NotZip,         // the file is not a ZIP archive (also an empty or truncated file)
    WrongPassword,  // no or wrong password for an encrypted member
    Damaged,        // damaged compressed data, CRC mismatch, inconsistent archive
    Unsupported,    // compression or encryption method libzip cannot handle
    Io,             // any other read or write error
};

// How OpenFile decodes a member: libzip's own layers, or our direct path for ZipCrypto
// members (raw bytes decrypted with a table-driven key update and inflated in small pieces).
enum class ZipDecoder { Libzip, DirectZipCrypto };

class CZipArchive {
public:
    CZipArchive();
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens an existing archive read-only. False on failure, with LastError() set.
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
    void SetDirectZipCrypto(bool enabled) { m_directZipCrypto = enabled; }

private:
    // The direct stream for a ZipCrypto member, or null when libzip's path must take it.
    std::unique_ptr<IByteSource> OpenZipCrypto(std::uint64_t index, const struct zip_stat& st);

    std::shared_ptr<const LibZip> m_lib;  // held while the archive is open
    zip* m_zip = nullptr;
    std::string m_password;
    ZipError m_lastError = ZipError::None;
    ZipDecoder m_lastDecoder = ZipDecoder::Libzip;
    bool m_directZipCrypto = true;
    std::string m_libraryError;  // why the last Open could not load libzip
};

enum class ZipEncryption { ZipCrypto, Aes256 };

// Writes a new archive at `path` holding one member `name` with `data`, deflated and
// encrypted with `password` (not encrypted when it is empty). The file appears complete or not at
// all (written beside it, then renamed). False on failure, with a reason in `error`.
bool WriteSingleMemberZip(const std::string& path, std::string_view name, std::string_view data,
                          const std::string& password, ZipEncryption encryption,
                          std::string* error);

// A short text for the user, e.g. "wrong password or damaged package".
std::string ZipErrorText(ZipError error);
