// The ZIP records the reader parses: signatures, fixed sizes, flags, methods and extra fields.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ZipFormat {

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
inline constexpr std::uint32_t kEndSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;

// Fixed parts, without the variable fields that follow them.
inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralHeaderSize = 46;
inline constexpr std::size_t kEndSize = 22;
inline constexpr std::size_t kZip64EndSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;
inline constexpr std::size_t kMaxCommentSize = 0xFFFF;

// Where in the local header the name's and the extra field's lengths follow one another: they
// place the member's data.
inline constexpr std::size_t kLocalNameLengthAt = 26;

// A 16- or 32-bit field holding this stands for the value in the ZIP64 extra field or record.
inline constexpr std::uint16_t kZip64Marker16 = 0xFFFF;
inline constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;

namespace Flag {
inline constexpr std::uint16_t kEncrypted = 0x0001;
inline constexpr std::uint16_t kDataDescriptor = 0x0008;
inline constexpr std::uint16_t kStrongEncryption = 0x0040;
}  // namespace Flag

enum class Method : std::uint16_t {
    Stored = 0,
    Deflated = 8,
    Aes = 99,  // WinZip AES: the real method is in the AE-x extra field
};

namespace Extra {
inline constexpr std::uint16_t kZip64 = 0x0001;
inline constexpr std::uint16_t kAes = 0x9901;  // version, "AE", strength, method
inline constexpr std::size_t kAesSize = 7;
}  // namespace Extra

// WinZip AES: salt (half the key's size), a two-byte password verifier, the encrypted data,
// then the first ten bytes of the HMAC-SHA1 over that data.
inline constexpr std::size_t kAesVerifierSize = 2;
inline constexpr std::size_t kAesCodeSize = 10;

// ZipCrypto: the encryption header before the data, whose last byte checks the password.
inline constexpr std::size_t kZipCryptoHeaderSize = 12;

}  // namespace ZipFormat
