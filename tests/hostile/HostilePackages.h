// Packages a damaged disk, a careless tool or an attacker may leave in the program's folder,
// each with what the program must make of it. Shared by the ctest table and bench/hostile.
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "PackageLoader.h"
#include "StreamFixtures.h"
#include "ZipArchive.h"

namespace hostile {

namespace fs = std::filesystem;

inline void WritePackage(const fs::path& path, std::string_view stream,
                         ZipEncryption encryption = ZipEncryption::ZipCrypto,
                         const std::string& password = std::string(kDefaultPackagePassword),
                         std::string_view member = "data.bin") {
    std::string error;
    if (!WriteSingleMemberZip(path.string(), member, stream, password, encryption, &error)) {
        throw std::runtime_error(path.string() + ": " + error);
    }
}

inline void WriteBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// `count` entries "<prefix>0", "<prefix>1", ... of one line each.
inline std::string EntriesStream(const std::string& prefix, int count) {
    std::vector<CObjData> entries;
    for (int i = 0; i < count; ++i) {
        entries.push_back(MakeEntry(prefix + std::to_string(i), {"line " + std::to_string(i)}));
    }
    return MakeStream(MakeHeader(), entries);
}

// Hand-made streams, for counts and lengths no writer would put there: the header record and
// a count, the first entry's class description, and the class reference later entries carry.
inline std::string HeaderAndCount(std::uint32_t count) {
    CStringSink sink;
    CArchive ar(sink);
    const CVersion header = MakeHeader();
    ar.WriteObject(&header);
    ar.WriteCount(count);
    ar.Flush();
    return sink.Data();
}
inline const std::string kFirstEntryClass = Hex("FF FF 00 00 08 00") + "CObjData";
inline const std::string kLaterEntryClass = Hex("03 80");

inline std::string DWord(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return out;
}
// A short string as the stream writes it: one byte of length, then the text.
inline std::string Short(std::string_view text) {
    return static_cast<char>(text.size()) + std::string(text);
}
// An entry's fields after its class: the line count as claimed, caption and lines as given.
inline std::string Fields(std::uint32_t claimedLines, std::string_view caption,
                          const std::vector<std::string>& lines = {}) {
    std::string out = DWord(claimedLines) + Short(caption);
    for (const std::string& line : lines) {
        out += Short(line);
    }
    return out;
}

// Writes a package whose member is `head`, `zeros` zero bytes, then `tail`, without ever
// holding the member in memory: deflate makes the zeros about a thousand times smaller, so a
// gigabyte costs a megabyte of disk.
inline void WriteZeroFilledPackage(const fs::path& path, std::string head, std::uint64_t zeros,
                                   std::string tail,
                                   ZipEncryption encryption = ZipEncryption::ZipCrypto) {
    struct Source {
        std::string head;
        std::uint64_t zeros;
        std::string tail;
        std::uint64_t pos = 0;
        zip_error_t error{};

        std::uint64_t Size() const { return head.size() + zeros + tail.size(); }
        std::size_t Read(char* out, std::size_t len) {
            std::size_t done = 0;
            while (done < len && pos < Size()) {
                const std::uint64_t zerosEnd = head.size() + zeros;
                std::size_t take = 0;
                if (pos < head.size()) {
                    take = std::min<std::uint64_t>(len - done, head.size() - pos);
                    std::memcpy(out + done, head.data() + pos, take);
                } else if (pos < zerosEnd) {
                    take = std::min<std::uint64_t>(len - done, zerosEnd - pos);
                    std::memset(out + done, 0, take);
                } else {
                    take = std::min<std::uint64_t>(len - done, Size() - pos);
                    std::memcpy(out + done, tail.data() + (pos - zerosEnd), take);
                }
                done += take;
                pos += take;
            }
            return done;
        }
    };
    const auto callback = [](void* state, void* data, zip_uint64_t len,
                             zip_source_cmd_t cmd) -> zip_int64_t {
        auto& source = *static_cast<Source*>(state);
        switch (cmd) {
            case ZIP_SOURCE_OPEN:
                source.pos = 0;
                return 0;
            case ZIP_SOURCE_READ:
                return static_cast<zip_int64_t>(
                    source.Read(static_cast<char*>(data), static_cast<std::size_t>(len)));
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT: {
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = source.Size();
                st->mtime = 1700000000;
                st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
                return sizeof(*st);
            }
            case ZIP_SOURCE_ERROR:
                return zip_error_to_data(&source.error, data, len);
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                      ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                      ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&source.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    };

    Source source{std::move(head), zeros, std::move(tail)};
    zip_error_init(&source.error);
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        throw std::runtime_error("cannot create " + path.string());
    }
    const auto fail = [&](const char* what) {
        const std::string text = std::string(what) + ": " + zip_strerror(archive);
        zip_discard(archive);
        zip_error_fini(&source.error);
        throw std::runtime_error(path.string() + ": " + text);
    };
    zip_source_t* member = zip_source_function(archive, callback, &source);
    if (member == nullptr) {
        fail("source");
    }
    const zip_int64_t index = zip_file_add(archive, "data.bin", member, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(member);
        fail("add");
    }
    const auto uindex = static_cast<zip_uint64_t>(index);
    // The fastest level: zeros shrink as much, and the test makes its bomb on every run.
    if (zip_set_file_compression(archive, uindex, ZIP_CM_DEFLATE, 1) != 0 ||
        zip_file_set_encryption(archive, uindex,
                                encryption == ZipEncryption::Aes256 ? ZIP_EM_AES_256
                                                                    : ZIP_EM_TRAD_PKWARE,
                                std::string(kDefaultPackagePassword).c_str()) != 0) {
        fail("settings");
    }
    if (zip_close(archive) != 0) {
        fail("close");
    }
    zip_error_fini(&source.error);
}

// With a wrong password about one ZipCrypto header in 128 (AES: one in 65536) passes the
// check and fails only later in the data, where the message depends on the garbage read. The
// row wants the common case, the check, so the package is made again until the check fails.
inline void WriteWithOtherPassword(const fs::path& path, ZipEncryption encryption) {
    const std::string stream = EntriesStream("E", 3);
    for (int attempt = 0; attempt < 50; ++attempt) {
        WritePackage(path, stream, encryption, "not the password");
        CZipArchive zip;
        if (!zip.Open(path.string())) {
            break;
        }
        zip.SetPassword(std::string(kDefaultPackagePassword));
        if (zip.OpenFile(zip.FindFile("data.bin")) == nullptr &&
            zip.LastError() == ZipError::WrongPassword) {
            return;
        }
    }
    throw std::runtime_error(path.string() + ": no header failing the password check");
}

// A valid package of three entries, cut after `keep(size)` bytes.
inline void WriteTruncated(const fs::path& path, std::size_t (*keep)(std::size_t)) {
    WritePackage(path, EntriesStream("E", 3));
    const std::string bytes = ReadBytes(path);
    WriteBytes(path, std::string_view(bytes).substr(0, keep(bytes.size())));
}

struct Case {
    const char* id;    // how the ctest case's name ends
    const char* name;  // as the table shows it
    std::int32_t start;
    std::string_view message;  // empty: the load succeeds
    std::int32_t after;   // the position the page keeps: the first entry not yet shown
    std::string caption;  // the entry shown after a load that succeeds
    std::function<void(const fs::path&)> make;
    // Set: `make` leaves a good package of five entries, a load at `start` shows "E3" and
    // moves to 4, then this changes the file before the load that counts.
    std::function<void(const fs::path&)> change = nullptr;
};

// Where the loader itself stands after the row's load: one past an entry it returns (the page
// keeps that entry's own place until it is seen), else where the page stands too.
inline std::int32_t LoaderPositionAfter(const Case& row) {
    return row.message.empty() ? row.after + 1 : row.after;
}

// The two-entry stream whose first entry is `bomb` zero bytes (its empty lines, or a caption
// of them) and whose second entry is "E1".
inline void WriteBomb(const fs::path& path, std::uint64_t bomb, bool asLines,
                      ZipEncryption encryption = ZipEncryption::ZipCrypto) {
    const std::string head = HeaderAndCount(2) + kFirstEntryClass +
                             (asLines ? DWord(static_cast<std::uint32_t>(bomb)) + Hex("00")
                                      : DWord(0) + Hex("FF FF FF") +
                                            DWord(static_cast<std::uint32_t>(bomb)));
    WriteZeroFilledPackage(path, head, bomb, kLaterEntryClass + Fields(1, "E1", {"x"}),
                           encryption);
}

// `bomb`: bytes of zeros in the bomb rows, below 2 GiB (a line count beyond reads negative).
inline std::vector<Case> Cases(std::uint64_t bomb) {
    const std::string text = "this is not a ZIP archive, only some text";
    const auto five = [](const fs::path& path) { WritePackage(path, EntriesStream("E", 5)); };
    return {
        {"Text", "plain text", 2, kMsgCannotRead, 2, "",
         [text](const fs::path& p) { WriteBytes(p, text); }},
        {"Empty", "empty file", 2, kMsgCannotRead, 2, "", [](const fs::path& p) { WriteBytes(p, ""); }},
        {"CutInSignature", "ZIP cut after 4 bytes", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) { WriteTruncated(p, [](std::size_t) -> std::size_t { return 4; }); }},
        {"CutInHalf", "ZIP cut in half", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) { WriteTruncated(p, [](std::size_t n) { return n / 2; }); }},
        {"CutBeforeEnd", "ZIP without its end record", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) { WriteTruncated(p, [](std::size_t n) { return n - 22; }); }},
        {"CutLastByte", "ZIP cut one byte short", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) { WriteTruncated(p, [](std::size_t n) { return n - 1; }); }},
        {"PasswordZipCrypto", "wrong password, ZipCrypto", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) { WriteWithOtherPassword(p, ZipEncryption::ZipCrypto); }},
        {"PasswordAes", "wrong password, AES-256", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) { WriteWithOtherPassword(p, ZipEncryption::Aes256); }},
        {"NoMember", "no data.bin member", 2, kMsgFileNotFound, 2, "",
         [](const fs::path& p) {
             WritePackage(p, EntriesStream("E", 3), ZipEncryption::ZipCrypto,
                          std::string(kDefaultPackagePassword), "other.bin");
         }},
        {"MemberInFolder", "member sub/data.bin", 2, kMsgFileNotFound, 2, "",
         [](const fs::path& p) {
             WritePackage(p, EntriesStream("E", 3), ZipEncryption::ZipCrypto,
                          std::string(kDefaultPackagePassword), "sub/data.bin");
         }},
        {"Directory", "a directory named like a package", 2, kMsgFileNotFound, 2, "",
         [](const fs::path& p) { fs::create_directories(p); }},
        // Opening a pipe for reading waits for a writer that never comes.
        {"NamedPipe", "a named pipe named like a package", 2, kMsgCannotRead, 2, "",
         [](const fs::path& p) {
             if (mkfifo(p.c_str(), 0600) != 0) {
                 throw std::runtime_error("cannot make the pipe " + p.string());
             }
         }},
        // 4 Gi entries claimed, two there: the walk ends with the stream, not the count.
        {"HugeCount", "count 0xFFFFFFFF, 2 entries there", 5, kMsgIoError, 5, "",
         [](const fs::path& p) {
             WritePackage(p, HeaderAndCount(0xFFFFFFFF) + kFirstEntryClass + Fields(1, "E0", {"a"}) +
                                 kLaterEntryClass + Fields(1, "E1", {"b"}));
         }},
        // Read as a signed count, 0xFFFFFFFF lines are none; the next entry follows at once.
        {"AllOnesLines", "0xFFFFFFFF lines claimed, skipped", 1, "", 1, "E1",
         [](const fs::path& p) {
             WritePackage(p, HeaderAndCount(2) + kFirstEntryClass + Fields(0xFFFFFFFF, "E0") +
                                 kLaterEntryClass + Fields(1, "E1", {"b"}));
         }},
        {"HugeLines", "2 Gi lines claimed, none there", 0, kMsgIoError, 0, "",
         [](const fs::path& p) {
             WritePackage(p, HeaderAndCount(2) + kFirstEntryClass + Fields(0x7FFFFFFF, "E0"));
         }},
        // Out of range, so back to 0, where the caption claims 2 GiB and 3 bytes follow.
        {"HugeCaption", "2 GiB caption claimed", 3, kMsgIoError, 0, "",
         [](const fs::path& p) {
             WritePackage(p, HeaderAndCount(2) + kFirstEntryClass + DWord(0) + Hex("FF FF FF") +
                                 DWord(0x80000000) + "abc");
         }},
        {"BombKept", "zero-byte lines in the wanted entry", 7, kMsgIoError, 0, "",
         [bomb](const fs::path& p) { WriteBomb(p, bomb, true); }},
        {"BombSkippedLines", "zero-byte lines in a skipped entry", 1, "", 1, "E1",
         [bomb](const fs::path& p) { WriteBomb(p, bomb, true); }},
        {"BombSkippedCaption", "zero-byte caption in a skipped entry", 1, "", 1, "E1",
         [bomb](const fs::path& p) { WriteBomb(p, bomb, false); }},
        // AES members go through libzip's own decoding rather than the direct ZipCrypto one.
        {"BombSkippedCaptionAes", "zero-byte caption in a skipped entry, AES-256", 1, "", 1, "E1",
         [bomb](const fs::path& p) { WriteBomb(p, bomb, false, ZipEncryption::Aes256); }},
        {"Deleted", "deleted after a load", 3, kMsgFileNotFound, 4, "", five,
         [](const fs::path& p) { fs::remove(p); }},
        // Position 4 is past the two entries now: the load starts again at the first.
        {"ReplacedShorter", "replaced by 2 entries after a load", 3, "", 0, "F0", five,
         [](const fs::path& p) { WritePackage(p, EntriesStream("F", 2)); }},
        {"ReplacedGarbage", "replaced by text after a load", 3, kMsgCannotRead, 4, "", five,
         [text](const fs::path& p) { WriteBytes(p, text); }},
    };
}

}  // namespace hostile
