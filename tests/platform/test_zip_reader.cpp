// Tests of the ZIP reader's own parsing: one tiny hand-built archive per defect, from one table,
// and every cut and changed byte of a good one ending cleanly.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "ZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Builds one-member archives byte by byte and checks how far the reader gets with each and which
// kind of error it gives. Build turns a Fields into bytes, Write stores them in a file, and Read
// opens that file, reads the member and sums up the result as an Outcome. Each table row changes a
// few fields of an otherwise valid archive, so the result can be tied to that one defect. A
// further test cuts and alters a good archive at each position, in plain and in ZIP64 form. Only
// the encryption test takes its archives from WriteSingleMemberZip instead of Build.
constexpr const char* kPassword = "pw";

// Low byte first, as ZIP stores its numbers: 0x0102 becomes 02 01. Higher bits are dropped.
void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
// Low half first, so the signature 0x04034b50 comes out as 50 4B 03 04, which is "PK" and the
// bytes 3 and 4.
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
void Put64(std::string& out, std::uint64_t value) {
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// The fields of a one-member archive as written; unset ones take the true value. A row changes
// some of them to make its defect.
struct Fields {
    std::string name = "data.bin";
    std::string data = "hello";  // stored as it is
    std::uint16_t method = 0;
    std::uint16_t flags = 0;
    std::optional<std::uint32_t> crc;
    // Goes into both the local and the central header, as do `crc` and `compressedSize`, so the
    // headers agree and only the data contradicts them.
    std::optional<std::uint32_t> size;
    std::optional<std::uint32_t> compressedSize;
    std::uint32_t localSignature = 0x04034b50;
    // Changes the stated length only; the name's own bytes are written unchanged. The same holds
    // for `centralNameSize` and `commentSize`.
    std::optional<std::uint16_t> localNameSize;
    std::optional<std::uint32_t> localOffset;
    std::uint32_t centralSignature = 0x02014b50;
    std::optional<std::uint16_t> centralNameSize;
    std::optional<std::uint32_t> centralOffset;
    std::optional<std::uint32_t> centralSize;
    std::optional<std::uint16_t> entries;
    std::uint16_t disk = 0;
    std::optional<std::uint16_t> commentSize;
    std::string comment;
    // ZIP64: sizes and offsets in the extra field and the ZIP64 end record.
    bool zip64 = false;
    // When false, the header still holds the ZIP64 markers but the values they point to are
    // missing.
    bool zip64Extra = true;
    std::optional<std::uint64_t> zip64RecordOffset;
};

// Writes the parts in file order and takes each offset from the length of `out` just before the
// part begins. With default fields the local header, name and data take 30 + 8 + 5 = 43 bytes, the
// directory 46 + 8 = 54 and the end record 22, in all 119.
std::string Build(const Fields& f) {
    const std::uint32_t crc = f.crc.value_or(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(f.data.data()), static_cast<uInt>(f.data.size()))));
    const auto dataSize = static_cast<std::uint32_t>(f.data.size());
    std::string out;
    Put32(out, f.localSignature);
    Put16(out, 20);  // version needed
    Put16(out, f.flags);
    Put16(out, f.method);
    Put32(out, 0);  // time and date
    Put32(out, crc);
    Put32(out, f.compressedSize.value_or(dataSize));
    Put32(out, f.size.value_or(dataSize));
    Put16(out, f.localNameSize.value_or(static_cast<std::uint16_t>(f.name.size())));
    Put16(out, 0);
    out += f.name + f.data;

    // Taken here because the directory starts right after the data; the end record points back to
    // this offset.
    const auto centralAt = static_cast<std::uint32_t>(out.size());
    std::string extra;
    if (f.zip64 && f.zip64Extra) {
        Put16(extra, 0x0001);
        // 24 bytes are three 8-byte values. Their order is fixed: size, compressed size, offset.
        Put16(extra, 24);
        Put64(extra, f.size.value_or(dataSize));
        Put64(extra, f.compressedSize.value_or(dataSize));
        Put64(extra, f.localOffset.value_or(0));
    }
    // All bits set tells a reader that the real value is in the ZIP64 extra field or record.
    const std::uint32_t marker = 0xFFFFFFFF;
    Put32(out, f.centralSignature);
    Put16(out, 20);  // made by
    Put16(out, 20);  // needed
    Put16(out, f.flags);
    Put16(out, f.method);
    Put32(out, 0);
    Put32(out, crc);
    Put32(out, f.zip64 ? marker : f.compressedSize.value_or(dataSize));
    Put32(out, f.zip64 ? marker : f.size.value_or(dataSize));
    Put16(out, f.centralNameSize.value_or(static_cast<std::uint16_t>(f.name.size())));
    Put16(out, static_cast<std::uint32_t>(extra.size()));
    Put16(out, 0);  // comment
    Put16(out, f.disk);
    Put16(out, 0);
    Put32(out, 0);
    Put32(out, f.zip64 ? marker : f.localOffset.value_or(0));
    out += f.name + extra;
    // Measured before the end records are added, so it covers the directory header, name and extra
    // field only.
    const auto centralSize = static_cast<std::uint32_t>(out.size() - centralAt);

    if (f.zip64) {
        const std::uint64_t recordAt = out.size();
        Put32(out, 0x06064b50);
        // The length leaves out the signature and this field itself: 2 + 2 + 4 + 4 and four 8-byte
        // values make 44.
        Put64(out, 44);
        Put16(out, 45);
        Put16(out, 45);
        Put32(out, 0);
        Put32(out, 0);
        Put64(out, f.entries.value_or(1));
        Put64(out, f.entries.value_or(1));
        Put64(out, f.centralSize.value_or(centralSize));
        Put64(out, f.centralOffset.value_or(centralAt));
        // The locator sits between the ZIP64 record and the ordinary end record, and gives the
        // offset at which the ZIP64 record starts.
        Put32(out, 0x07064b50);
        Put32(out, 0);
        Put64(out, f.zip64RecordOffset.value_or(recordAt));
        Put32(out, 1);
    }
    Put32(out, 0x06054b50);
    // In ZIP64 form the short fields hold only markers, so the counts and offsets must come from
    // the ZIP64 record.
    Put16(out, f.zip64 ? 0xFFFF : f.disk);
    Put16(out, f.zip64 ? 0xFFFF : f.disk);
    Put16(out, f.zip64 ? 0xFFFF : f.entries.value_or(1));
    Put16(out, f.zip64 ? 0xFFFF : f.entries.value_or(1));
    Put32(out, f.zip64 ? marker : f.centralSize.value_or(centralSize));
    Put32(out, f.zip64 ? marker : f.centralOffset.value_or(centralAt));
    Put16(out, f.commentSize.value_or(static_cast<std::uint16_t>(f.comment.size())));
    out += f.comment;
    return out;
}

// How far a row's archive gets: not opened, opened without its member, its member opened but
// failing to read, or read whole.
enum class Stage { Open, OpenFile, Read, Whole };

// The defaults describe an archive that didn't open. `decoder` is filled in only once the member
// has been opened.
struct Outcome {
    Stage stage = Stage::Open;
    ZipError error = ZipError::None;
    std::string data;
    ZipDecoder decoder = ZipDecoder::Libzip;
};

class ZipReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tavolix-zip-reader-" + std::to_string(getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Each call overwrites the same a.zip, so only the latest archive exists. The stream closes at
    // the end of its statement, before the path is returned.
    std::string Write(const std::string& bytes) const {
        const std::string path = (m_dir / "a.zip").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    // Opens `path` and reads data.bin whole with `password`.
    static Outcome Read(const std::string& path, const std::string& password = kPassword) {
        Outcome outcome;
        CZipArchive zip;
        if (!zip.Open(path)) {
            outcome.error = zip.LastError();
            return outcome;
        }
        // `stage` moves on before the next step is tried, so an early return names the step that
        // failed.
        outcome.stage = Stage::OpenFile;
        zip.SetPassword(password);
        const int index = zip.FindFile("data.bin");
        if (index < 0) {
            // Set by hand, because a missing member is reported as a negative index.
            outcome.error = ZipError::NotFound;
            return outcome;
        }
        const std::unique_ptr<IByteSource> member = zip.OpenFile(index);
        if (member == nullptr) {
            outcome.error = zip.LastError();
            return outcome;
        }
        outcome.stage = Stage::Read;
        outcome.decoder = zip.LastDecoder();
        std::byte buffer[256];
        for (;;) {
            const std::ptrdiff_t got = member->Read(buffer, sizeof buffer);
            if (got < 0) {
                // Streams tell their kind in words only.
                for (const ZipError kind : {ZipError::WrongPassword, ZipError::Damaged,
                                            ZipError::Unsupported, ZipError::Io}) {
                    // If none of the four texts matches, the error stays None and the caller's
                    // check of the kind fails.
                    if (member->ErrorText() == ZipErrorText(kind))
                        outcome.error = kind;
                }
                return outcome;
            }
            if (got == 0)
                break;
            outcome.data.append(reinterpret_cast<const char*>(buffer),
                                static_cast<std::size_t>(got));
        }
        outcome.stage = Stage::Whole;
        return outcome;
    }

    fs::path m_dir;
};

TEST_F(ZipReaderTest, EachDefectEndsAtItsStageWithItsKind) {
    const std::string good = Build({});
    // The rows are set against the default 119 bytes, where the directory starts at 43 and the end
    // record at 97. A directory size of 100, for example, reaches to 143 and runs over the end
    // record.
    const struct Row {
        const char* defect;
        std::function<void(Fields&)> change;
        Stage stage;
        ZipError error;
    } rows[] = {
        {"none", [](Fields&) {}, Stage::Whole, ZipError::None},
        {"no members", [](Fields& f) { f.entries = 0; }, Stage::OpenFile, ZipError::NotFound},
        {"comment longer than what follows", [](Fields& f) { f.commentSize = 5; }, Stage::Open,
         ZipError::NotZip},
        {"comment shorter than what follows",
         [](Fields& f) {
             // Eight bytes follow an end record that states two. The reader must still accept it
             // and pass over the other six.
             f.comment = "trailing";
             f.commentSize = 2;
         },
         Stage::Whole, ZipError::None},
        {"a comment of 60,000 bytes", [](Fields& f) { f.comment = std::string(60000, 'c'); },
         Stage::Whole, ZipError::None},
        {"an end record inside the comment",
         [](Fields& f) { f.comment = std::string("PK\x05\x06", 4) + std::string(18, '\xFF'); },
         Stage::Whole, ZipError::None},
        {"central directory past the end", [](Fields& f) { f.centralOffset = 1000; }, Stage::Open,
         ZipError::Damaged},
        {"central directory over the end record", [](Fields& f) { f.centralSize = 100; },
         Stage::Open, ZipError::Damaged},
        {"more entries than the directory holds", [](Fields& f) { f.entries = 0xFFFF; },
         Stage::Open, ZipError::Damaged},
        {"central header signature wrong", [](Fields& f) { f.centralSignature = 0x02014b51; },
         Stage::Open, ZipError::Damaged},
        {"central name past the directory", [](Fields& f) { f.centralNameSize = 300; }, Stage::Open,
         ZipError::Damaged},
        {"split over disks", [](Fields& f) { f.disk = 1; }, Stage::Open, ZipError::Unsupported},
        {"ZIP64", [](Fields& f) { f.zip64 = true; }, Stage::Whole, ZipError::None},
        {"ZIP64 markers without the extra field",
         [](Fields& f) {
             f.zip64 = true;
             f.zip64Extra = false;
         },
         Stage::Open, ZipError::Damaged},
        {"ZIP64 record past its locator",
         [](Fields& f) {
             f.zip64 = true;
             // This offset is 256 below 2^64, while the whole file has 223 bytes. The reader must
             // reject it before using it as a position.
             f.zip64RecordOffset = 0xFFFFFFFFFFFFFF00u;
         },
         Stage::Open, ZipError::Damaged},
        {"local header past the end", [](Fields& f) { f.localOffset = 5000; }, Stage::OpenFile,
         ZipError::Damaged},
        {"local header name length past the end", [](Fields& f) { f.localNameSize = 0xFFFF; },
         Stage::OpenFile, ZipError::Damaged},
        {"local header signature wrong", [](Fields& f) { f.localSignature = 0; }, Stage::OpenFile,
         ZipError::Damaged},
        {"member data past the end", [](Fields& f) { f.compressedSize = 1000; }, Stage::OpenFile,
         ZipError::Damaged},
        {"wrong CRC", [](Fields& f) { f.crc = 0x12345678; }, Stage::Read, ZipError::Damaged},
        {"stated size beyond the data", [](Fields& f) { f.size = 6; }, Stage::Read,
         ZipError::Damaged},
        {"deflated data that is not deflate", [](Fields& f) { f.method = 8; }, Stage::Read,
         ZipError::Damaged},
        {"a method we do not know", [](Fields& f) { f.method = 77; }, Stage::OpenFile,
         ZipError::Unsupported},
        {"strong encryption", [](Fields& f) { f.flags = 0x41; }, Stage::OpenFile,
         ZipError::Unsupported},
        // The flag says ZipCrypto, but "hello" is no encryption header: the check byte or the
        // size fails it.
        {"encrypted flag on plain data", [](Fields& f) { f.flags = 0x01; }, Stage::OpenFile,
         ZipError::WrongPassword},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.defect);
        // New defaults for each row, so a change can't carry over into the next one.
        Fields fields;
        row.change(fields);
        const Outcome outcome = Read(Write(Build(fields)));
        EXPECT_EQ(outcome.stage, row.stage);
        EXPECT_EQ(outcome.error, row.error);
        // Contents and decoder are compared only for rows that read whole; the others are settled
        // by stage and kind.
        if (row.stage == Stage::Whole) {
            EXPECT_EQ(outcome.data, "hello");
            EXPECT_EQ(outcome.decoder, ZipDecoder::DirectPlain);
        }
    }
    // The cut leaves 12 of the end record's 22 bytes, so the file no longer has a complete one.
    EXPECT_EQ(Read(Write(good.substr(0, good.size() - 10))).error, ZipError::NotZip)
        << "truncated end record";
}

TEST_F(ZipReaderTest, EncryptedMembersGoWhereTheirMethodIsRead) {
    const std::string data(5000, 'x');
    for (const ZipEncryption encryption : {ZipEncryption::ZipCrypto, ZipEncryption::Aes256}) {
        const bool aes = encryption == ZipEncryption::Aes256;
        SCOPED_TRACE(aes ? "AES" : "ZipCrypto");
        const std::string path = (m_dir / "e.zip").string();
        ASSERT_TRUE(WriteSingleMemberZip(path, "data.bin", data, kPassword, encryption, nullptr));
        const Outcome right = Read(path);
        EXPECT_EQ(right.stage, Stage::Whole);
        EXPECT_EQ(right.data, data);
        EXPECT_EQ(right.decoder, aes ? ZipDecoder::DirectAes : ZipDecoder::DirectZipCrypto);

        const Outcome none = Read(path, "");
        EXPECT_EQ(none.stage, Stage::OpenFile);
        EXPECT_EQ(none.error, ZipError::WrongPassword);
        // A wrong password fails at the check or, past it by chance, in the data: never reads.
        const Outcome wrong = Read(path, "not it");
        EXPECT_NE(wrong.stage, Stage::Whole);
        EXPECT_EQ(wrong.error, ZipError::WrongPassword);
    }
}

// Whatever a byte becomes and wherever the file ends, the reader ends: an error or the data,
// never a crash, a hang or an allocation of a claimed size (under the sanitizers).
TEST_F(ZipReaderTest, EveryCutAndEveryChangedByteEndsCleanly) {
    // The ZIP64 form adds the extra field, the record and the locator, so their bytes are cut and
    // changed too: 223 positions instead of 119.
    for (const bool zip64 : {false, true}) {
        Fields fields;
        fields.zip64 = zip64;
        const std::string good = Build(fields);
        // Stops one short of the full size. Each cut loses at least part of the end record, so
        // none of them may read whole.
        for (std::size_t size = 0; size < good.size(); ++size)
            EXPECT_NE(Read(Write(good.substr(0, size))).stage, Stage::Whole) << size;
        for (std::size_t at = 0; at < good.size(); ++at) {
            // The masks flip the lowest bit, the highest bit and all bits: a value off by one, one
            // far off and its complement.
            for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
                std::string bytes = good;
                bytes[at] = static_cast<char>(bytes[at] ^ mask);
                const Outcome outcome = Read(Write(bytes));
                // Some changes may leave the archive readable, for instance in the time field.
                // Success is allowed then, but only with the right data.
                if (outcome.stage == Stage::Whole) {
                    EXPECT_EQ(outcome.data, "hello") << "byte " << at;
                }
            }
        }
    }
}

}  // namespace
