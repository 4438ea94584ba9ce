// Reading a ZIP archive's end record, central directory and local headers, every offset and
// length checked against the file before anything is read or allocated.
#include "ZipDirectory.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>

#include "ZipArchivePrivate.h"
#include "ZipCursor.h"
#include "ZipFormat.h"

using namespace ZipFormat;

namespace {

// Whether [offset, offset + length) lies within [0, limit), without the sum wrapping around.
bool Fits(std::uint64_t offset, std::uint64_t length, std::uint64_t limit) {
    return offset <= limit && length <= limit - offset;
}

// `size` bytes at `offset` exactly; otherwise the read's error, or `shortError` when the file
// ends first.
ZipError ReadExactly(int fd, std::uint64_t offset, unsigned char* out, std::size_t size,
                     ZipError shortError) {
    const std::ptrdiff_t got = ReadAt(fd, offset, out, size);
    if (got < 0)
        return ErrorFromErrno(errno);
    return static_cast<std::size_t>(got) == size ? ZipError::None : shortError;
}

// Where the central directory lies, as an end record states it.
struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
    std::uint64_t offset = 0;
};

// The ZIP64 end record a locator just before the end record at `endAt` points to, if there is
// such a locator. None without one (`found` false).
ZipError ReadZip64End(int fd, std::uint64_t endAt, Directory& directory, bool& found) {
    found = false;
    if (endAt < kZip64LocatorSize)
        return ZipError::None;
    std::array<unsigned char, kZip64LocatorSize> locator{};
    const std::uint64_t locatorAt = endAt - kZip64LocatorSize;
    if (const ZipError error =
            ReadExactly(fd, locatorAt, locator.data(), locator.size(), ZipError::Damaged);
        error != ZipError::None) {
        return error;
    }
    CZipCursor l(locator.data(), locator.size());
    if (l.U32() != kZip64LocatorSignature)
        return ZipError::None;
    found = true;
    const std::uint32_t recordDisk = l.U32();
    const std::uint64_t recordAt = l.U64();
    const std::uint32_t disks = l.U32();
    if (recordDisk != 0 || disks > 1)
        return ZipError::Unsupported;
    if (!Fits(recordAt, kZip64EndSize, locatorAt))
        return ZipError::Damaged;
    std::array<unsigned char, kZip64EndSize> record{};
    if (const ZipError error =
            ReadExactly(fd, recordAt, record.data(), record.size(), ZipError::Damaged);
        error != ZipError::None) {
        return error;
    }
    CZipCursor r(record.data(), record.size());
    if (r.U32() != kZip64EndSignature)
        return ZipError::Damaged;
    r.Skip(8 + 2 + 2);  // the record's size, the versions made by and needed
    const std::uint32_t disk = r.U32();
    const std::uint32_t directoryDisk = r.U32();
    const std::uint64_t entriesHere = r.U64();
    directory.entries = r.U64();
    directory.size = r.U64();
    directory.offset = r.U64();
    if (disk != 0 || directoryDisk != 0 || entriesHere != directory.entries)
        return ZipError::Unsupported;
    // The directory ends where the ZIP64 record starts.
    if (!Fits(directory.offset, directory.size, recordAt))
        return ZipError::Damaged;
    return ZipError::None;
}

// The directory an end record at `at` of `tail` (which starts at `tailAt` of the file)
// describes. NotZip when it is no end record after all (its comment would pass the end of the
// file), so that the search goes on.
ZipError ReadEnd(int fd, const std::vector<unsigned char>& tail, std::uint64_t tailAt,
                 std::size_t at, Directory& directory) {
    CZipCursor c(tail.data() + at, tail.size() - at);
    c.Skip(4);  // the signature, already matched
    const std::uint16_t disk = c.U16();
    const std::uint16_t directoryDisk = c.U16();
    const std::uint16_t entriesHere = c.U16();
    directory.entries = c.U16();
    directory.size = c.U32();
    directory.offset = c.U32();
    const std::uint16_t commentSize = c.U16();
    if (!c.Ok() || commentSize > c.Remaining())
        return ZipError::NotZip;

    const std::uint64_t endAt = tailAt + at;
    bool zip64 = false;
    if (const ZipError error = ReadZip64End(fd, endAt, directory, zip64);
        error != ZipError::None || zip64) {
        return error;
    }
    if (disk != 0 || directoryDisk != 0 || entriesHere != directory.entries)
        return ZipError::Unsupported;
    if (!Fits(directory.offset, directory.size, endAt))
        return ZipError::Damaged;
    return ZipError::None;
}

// The end record nearest the end of the file whose directory lies within it, searched in the
// last `tailSize` bytes; without one the fault of the last record seen, or NotZip when there
// was none.
ZipError FindDirectoryIn(int fd, std::uint64_t fileSize, std::uint64_t tailSize,
                         Directory& directory) {
    if (tailSize < kEndSize)
        return ZipError::NotZip;
    std::vector<unsigned char> tail(static_cast<std::size_t>(tailSize));
    const std::uint64_t tailAt = fileSize - tailSize;
    if (const ZipError error = ReadExactly(fd, tailAt, tail.data(), tail.size(), ZipError::NotZip);
        error != ZipError::None) {
        return error;
    }
    ZipError fault = ZipError::NotZip;
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        CZipCursor signature(tail.data() + at, 4);
        if (signature.U32() != kEndSignature)
            continue;
        const ZipError error = ReadEnd(fd, tail, tailAt, at, directory);
        if (error == ZipError::None)
            return ZipError::None;
        if (fault == ZipError::NotZip)
            fault = error;
    }
    return fault;
}

// The end record is searched in a short tail first: most archives have no comment, and the
// longest comment would make every open read and scan 64 KB.
ZipError FindDirectory(int fd, std::uint64_t fileSize, Directory& directory) {
    constexpr std::uint64_t kShortTail = 1024;
    const std::uint64_t shortTail = std::min(fileSize, kShortTail);
    const std::uint64_t longTail = std::min<std::uint64_t>(fileSize, kEndSize + kMaxCommentSize);
    const ZipError error = FindDirectoryIn(fd, fileSize, shortTail, directory);
    if (error == ZipError::None || longTail == shortTail)
        return error;
    return FindDirectoryIn(fd, fileSize, longTail, directory);
}

// Replaces the fields that hold the ZIP64 marker with the values of the ZIP64 extra field,
// which holds them in this order. False when a marked field has no value there.
bool ApplyZip64(std::string_view extra, ZipEntry& entry, std::uint32_t& disk) {
    const bool wantSize = entry.size == kZip64Marker32;
    const bool wantCompressed = entry.compressedSize == kZip64Marker32;
    const bool wantOffset = entry.localHeaderOffset == kZip64Marker32;
    const bool wantDisk = disk == kZip64Marker16;
    if (!wantSize && !wantCompressed && !wantOffset && !wantDisk)
        return true;
    CZipCursor fields(reinterpret_cast<const unsigned char*>(extra.data()), extra.size());
    while (fields.Remaining() >= 4) {
        const std::uint16_t id = fields.U16();
        const std::string_view data = fields.Bytes(fields.U16());
        if (!fields.Ok())
            break;  // a malformed extra field ends the walk, as if there were no more
        if (id != Extra::kZip64)
            continue;
        CZipCursor v(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        if (wantSize)
            entry.size = v.U64();
        if (wantCompressed)
            entry.compressedSize = v.U64();
        if (wantOffset)
            entry.localHeaderOffset = v.U64();
        if (wantDisk)
            disk = v.U32();
        return v.Ok();
    }
    return false;
}

// The AE-x extra field into `entry`, where there is one; a malformed one is left out, so the
// member goes to libzip, which judges it.
void ApplyAes(std::string_view extra, ZipEntry& entry) {
    CZipCursor fields(reinterpret_cast<const unsigned char*>(extra.data()), extra.size());
    while (fields.Remaining() >= 4) {
        const std::uint16_t id = fields.U16();
        const std::string_view data = fields.Bytes(fields.U16());
        if (!fields.Ok() || id != Extra::kAes)
            continue;
        CZipCursor v(reinterpret_cast<const unsigned char*>(data.data()), data.size());
        const std::uint16_t version = v.U16();
        const std::string_view vendor = v.Bytes(2);
        const std::uint8_t strength = v.U8();
        const std::uint16_t method = v.U16();
        if (v.Ok() && data.size() == Extra::kAesSize && vendor == "AE") {
            entry.aesVersion = version;
            entry.aesStrength = strength;
            entry.aesMethod = method;
        }
        return;
    }
}

// One central directory header; `directory` must hold it whole.
ZipError ReadEntry(CZipCursor& directory, ZipEntry& entry) {
    if (directory.U32() != kCentralHeaderSignature)
        return ZipError::Damaged;
    directory.Skip(2 + 2);  // the versions made by and needed
    entry.flags = directory.U16();
    entry.method = directory.U16();
    entry.dosTime = directory.U16();
    directory.Skip(2);  // the date
    entry.crc = directory.U32();
    entry.compressedSize = directory.U32();
    entry.size = directory.U32();
    const std::uint16_t nameSize = directory.U16();
    const std::uint16_t extraSize = directory.U16();
    const std::uint16_t commentSize = directory.U16();
    std::uint32_t disk = directory.U16();
    directory.Skip(2 + 4);  // internal and external attributes
    entry.localHeaderOffset = directory.U32();
    entry.name = directory.Bytes(nameSize);
    const std::string_view extra = directory.Bytes(extraSize);
    directory.Skip(commentSize);
    if (!directory.Ok() || !ApplyZip64(extra, entry, disk))
        return ZipError::Damaged;
    if (entry.method == static_cast<std::uint16_t>(Method::Aes))
        ApplyAes(extra, entry);
    if (disk != 0)
        return ZipError::Unsupported;
    return ZipError::None;
}

}  // namespace

std::ptrdiff_t ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
}

ZipError ReadZipDirectory(int fd, std::uint64_t fileSize, std::vector<ZipEntry>& entries) {
    entries.clear();
    Directory directory;
    if (const ZipError error = FindDirectory(fd, fileSize, directory); error != ZipError::None)
        return error;
    // Each entry takes at least its fixed header: a count beyond that is a lie, and no more
    // is reserved than the directory, which lies within the file, can hold.
    if (directory.entries > directory.size / kCentralHeaderSize)
        return ZipError::Damaged;
    if (directory.size > kMaxCentralDirectoryBytes)
        return ZipError::Unsupported;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(directory.size));
    if (const ZipError error =
            ReadExactly(fd, directory.offset, bytes.data(), bytes.size(), ZipError::Damaged);
        error != ZipError::None) {
        return error;
    }
    CZipCursor cursor(bytes.data(), bytes.size());
    std::vector<ZipEntry> read;
    read.reserve(static_cast<std::size_t>(directory.entries));
    for (std::uint64_t i = 0; i < directory.entries; ++i) {
        ZipEntry& entry = read.emplace_back();
        if (const ZipError error = ReadEntry(cursor, entry); error != ZipError::None)
            return error;
    }
    entries = std::move(read);
    return ZipError::None;
}

ZipError LocateZipData(int fd, std::uint64_t fileSize, const ZipEntry& entry,
                       std::uint64_t& dataOffset) {
    if (!Fits(entry.localHeaderOffset, kLocalHeaderSize, fileSize))
        return ZipError::Damaged;
    std::array<unsigned char, kLocalHeaderSize> header{};
    if (const ZipError error = ReadExactly(fd, entry.localHeaderOffset, header.data(),
                                           header.size(), ZipError::Damaged);
        error != ZipError::None) {
        return error;
    }
    CZipCursor c(header.data(), header.size());
    if (c.U32() != kLocalHeaderSignature)
        return ZipError::Damaged;
    c.Skip(kLocalNameLengthAt - 4);
    const std::uint16_t nameSize = c.U16();
    const std::uint16_t extraSize = c.U16();
    // Cannot wrap: the header lies within the file, whose size fits in off_t.
    const std::uint64_t start = entry.localHeaderOffset + kLocalHeaderSize + nameSize + extraSize;
    if (!Fits(start, entry.compressedSize, fileSize))
        return ZipError::Damaged;
    dataOffset = start;
    return ZipError::None;
}
