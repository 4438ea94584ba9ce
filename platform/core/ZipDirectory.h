// The structure of a ZIP archive read from its file: the end record (ZIP64 too), the central
// directory and each member's local header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ZipArchive.h"

// One member as the central directory states it.
struct ZipEntry {
    std::string name;  // as stored, not converted
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;  // ZipCrypto's check byte for members with a data descriptor
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;
    std::uint64_t localHeaderOffset = 0;
    // WinZip AES (method 99), from its AE-x extra field: the version (1 or 2; 0 without the
    // field), the key strength (1, 2, 3: 128, 192, 256 bits) and the real method.
    std::uint16_t aesVersion = 0;
    std::uint8_t aesStrength = 0;
    std::uint16_t aesMethod = 0;
};

// A package's directory holds one member; far above that, a directory is refused rather than
// read into memory.
inline constexpr std::uint64_t kMaxCentralDirectoryBytes = std::uint64_t{16} << 20;

// Up to `size` bytes at `offset` of `fd`; fewer only at the end of the file, -1 on a read error
// (errno set).
std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t size);

// The members of the archive open as `fd`, which is `fileSize` bytes long. NotZip when no end
// record is found, Damaged when the one found does not lead to a whole directory, Unsupported
// for archives split over several disks.
ZipError ReadZipDirectory(int fd, std::uint64_t fileSize, std::vector<ZipEntry>& entries);

// Where the data of `entry` starts, from its local header; Damaged unless the header and
// the whole data lie within the file.
ZipError LocateZipData(int fd, std::uint64_t fileSize, const ZipEntry& entry,
                       std::uint64_t& dataOffset);
