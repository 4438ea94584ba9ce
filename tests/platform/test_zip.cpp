// Tests of CZipArchive and WriteSingleMemberZip, also against archives of the zip and 7z tools.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ZipArchive.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "Vb3nQz8RtWm2LcY6pKs9HdJ4xFa7NgE5uTr1oBiC";

// ok is set only after a clean end of the data. After a failed read, data still holds what came
// before the error, so a test must look at ok before it trusts data.
struct ReadResult {
    bool ok = false;
    std::string data;
    std::string error;
};

// Relies on the contract of Read: a negative result is an error, 0 is the end, and a positive one
// is the number of bytes delivered, which may be fewer than asked for.
ReadResult ReadAll(IByteSource& source) {
    ReadResult result;
    std::byte buffer[4096];
    for (;;) {
        const std::ptrdiff_t got = source.Read(buffer, sizeof buffer);
        if (got < 0) {
            result.error = source.ErrorText();
            return result;
        }
        if (got == 0)
            break;
        result.data.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    }
    result.ok = true;
    return result;
}

// Opens `path`, finds `member` and reads it whole with `password`.
ReadResult ReadMember(const std::string& path, const std::string& password,
                      const std::string& member = "data.bin") {
    CZipArchive archive;
    if (!archive.Open(path))
        return {false, {}, archive.LastErrorText()};
    archive.SetPassword(password);
    const int index = archive.FindFile(member);
    if (index < 0)
        return {false, {}, "no member"};
    // The source is declared after the archive and so is destroyed before it, which keeps the
    // archive alive for as long as the source is read.
    auto source = archive.OpenFile(index);
    if (!source)
        return {false, {}, archive.LastErrorText()};
    return ReadAll(*source);
}

// The same seed gives the same text on every run. With only 26 different letters the result
// deflates well, unlike that of RandomBytes, so the two together cover data that shrinks and data
// that does not.
std::string RandomText(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string text(size, '\0');
    for (char& c : text)
        c = static_cast<char>('a' + random() % 26);
    return text;
}

std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// A file that cannot be opened reads as an empty string, so callers notice it only through the
// comparison that follows.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so a command started next sees the
    // whole file. Existing contents are replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool HaveTool(const char* name) {
    // The shell's "command -v" exits with 0 only when it finds the name, and it does not run the
    // tool.
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command in `folder`; true when it exits with 0.
bool RunIn(const fs::path& folder, const std::string& command) {
    // The parentheses make the outer redirection cover the whole command, while a redirection
    // inside it, such as "> unzip.out", still sends that output to its file. If cd fails, the
    // command does not run.
    return std::system(
               ("cd '" + folder.string() + "' && ( " + command + " ) >/dev/null 2>&1").c_str()) ==
           0;
}

// Gives each test an empty folder of its own. The path depends only on the process, so tests
// within one process use it one after another.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tavolix-zip-" + std::to_string(getpid()));
        // Clears what a failed test of this process, or an earlier process with the same id, left
        // behind. The tests that count directory entries need an empty start.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // A failed test keeps its files, but only until the next test in the same process runs
        // SetUp on the same path.
        if (!HasFailure())
            fs::remove_all(m_dir);
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

TEST_F(ZipTest, RoundTripsBothEncryptionsAndLeavesNothingBeside) {
    // No data, a single byte, text that deflates well and bytes that hardly deflate at all.
    const std::string samples[] = {"", "x", RandomText(300000, 1), RandomBytes(70000, 2)};
    for (ZipEncryption encryption : {ZipEncryption::ZipCrypto, ZipEncryption::Aes256}) {
        for (const std::string& data : samples) {
            SCOPED_TRACE(testing::Message() << "aes=" << (encryption == ZipEncryption::Aes256)
                                            << " size=" << data.size());
            const std::string path = Path("p.tvx");
            std::string error;
            ASSERT_TRUE(WriteSingleMemberZip(path, "data.bin", data, kPassword, encryption, &error))
                << error;
            const ReadResult result = ReadMember(path, kPassword);
            ASSERT_TRUE(result.ok) << result.error;
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 300000 characters;
            // the message gives the length instead.
            EXPECT_TRUE(result.data == data) << "read " << result.data.size() << " bytes";
            // All eight rounds write to the same path, so one entry means that each replaced the
            // last and no temporary file stayed.
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
        }
    }
}

TEST_F(ZipTest, WriterReplacesAnExistingFileAndFailsCleanlyOnABadFolder) {
    const std::string path = Path("p.tvx");
    WriteFile(path, "old contents");
    // The null pointer also checks that a caller may decline the error text.
    ASSERT_TRUE(WriteSingleMemberZip(path, "data.bin", "new", kPassword, ZipEncryption::ZipCrypto,
                                     nullptr));
    EXPECT_EQ(ReadMember(path, kPassword).data, "new");

    std::string error;
    EXPECT_FALSE(WriteSingleMemberZip(Path("missing/p.tvx"), "data.bin", "x", kPassword,
                                      ZipEncryption::ZipCrypto, &error));
    EXPECT_FALSE(error.empty());

    // The target is a folder: the rename fails and the temporary file must go.
    fs::create_directory(m_dir / "dir.tvx");
    // With something inside it, the folder cannot be removed as an empty one to make room for the
    // file.
    fs::create_directory(m_dir / "dir.tvx" / "keep");
    EXPECT_FALSE(WriteSingleMemberZip(Path("dir.tvx"), "data.bin", "x", kPassword,
                                      ZipEncryption::ZipCrypto, &error));
    // The two entries are p.tvx and dir.tvx; a third would be a temporary file left by one of the
    // failed writes.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(ZipTest, ExternalToolsReadWhatWeWrite) {
    // The tail holds a zero byte and two others that are not text, to show that nothing is cut or
    // converted. Its length is given because the string would otherwise end at the zero byte.
    const std::string data = RandomText(50000, 3) + std::string("\0\x01\xff", 3);
    for (ZipEncryption encryption : {ZipEncryption::ZipCrypto, ZipEncryption::Aes256}) {
        const bool aes = encryption == ZipEncryption::Aes256;
        SCOPED_TRACE(aes ? "aes" : "zipcrypto");
        ASSERT_TRUE(
            WriteSingleMemberZip(Path("out.zip"), "data.bin", data, "pw", encryption, nullptr));
        if (!aes && HaveTool("unzip")) {  // Info-ZIP's unzip reads no AES
            ASSERT_TRUE(RunIn(m_dir, "unzip -P pw -p out.zip data.bin > unzip.out"));
            EXPECT_TRUE(ReadFile(m_dir / "unzip.out") == data);
        }
        if (HaveTool("7z")) {
            ASSERT_TRUE(RunIn(m_dir, "7z x -y -ppw -so out.zip data.bin > 7z.out"));
            EXPECT_TRUE(ReadFile(m_dir / "7z.out") == data);
        }
    }
    // The skip comes after the loop, so whichever tool is present has already been checked. It
    // only marks the run as incomplete.
    if (!HaveTool("unzip") || !HaveTool("7z"))
        GTEST_SKIP() << "unzip or 7z missing";
}

// Archives made by the usual tools, each with the member stored and deflated.
struct ToolArchive {
    const char* name;
    const char* tool;
    const char* command;  // makes tool.zip from data.bin
};

// The test relies on every command writing tool.zip from data.bin with the password "pw". The
// switches -0 and -mx0 store the member without compressing it.
const ToolArchive kToolArchives[] = {
    {"zip deflated", "zip", "zip -q -P pw tool.zip data.bin"},
    {"zip stored", "zip", "zip -q -0 -P pw tool.zip data.bin"},
    {"7z AES-256 deflated", "7z", "7z a -tzip -mem=AES256 -ppw tool.zip data.bin"},
    {"7z AES-256 stored", "7z", "7z a -tzip -mx0 -mem=AES256 -ppw tool.zip data.bin"},
    {"7z ZipCrypto", "7z", "7z a -tzip -mem=ZipCrypto -ppw tool.zip data.bin"},
};

TEST_F(ZipTest, ToolArchivesReadCompletelyWithoutFalseFailure) {
    // Sizes around the reader's buffer and libzip's, where an extra read would be made.
    const std::string samples[] = {"a", RandomText(4096, 4), RandomText(65536, 5),
                                   RandomBytes(100001, 6)};
    // Counts the archives really made, so that a machine with neither tool reports a skip and not
    // an empty success.
    int made = 0;
    for (const ToolArchive& tool : kToolArchives) {
        if (!HaveTool(tool.tool))
            continue;
        for (const std::string& data : samples) {
            SCOPED_TRACE(testing::Message() << tool.name << " size=" << data.size());
            // Both zip and 7z add to an archive that already exists, so the one from the round
            // before has to go first.
            fs::remove(m_dir / "tool.zip");
            WriteFile(m_dir / "data.bin", data);
            ASSERT_TRUE(RunIn(m_dir, tool.command));
            const ReadResult result = ReadMember(Path("tool.zip"), "pw");
            // 4096 bytes can fill the buffer of ReadAll exactly, and the end then shows only in a
            // further Read. That call must return 0 and not an error, or a complete member would
            // count as failed.
            ASSERT_TRUE(result.ok) << result.error;
            EXPECT_TRUE(result.data == data) << "read " << result.data.size() << " bytes";
            ++made;
        }
    }
    if (made == 0)
        GTEST_SKIP() << "neither zip nor 7z is installed";
}

// Some wrong ZipCrypto passwords pass the one-byte header check (about 1 in 256); they must
// fail later, as a read error, never as a success with garbage and never as a crash.
TEST_F(ZipTest, WrongPasswordsFailAndSomePassTheHeaderCheckFirst) {
    // The data must be long enough for a wrong key to show: with a stored member there is no
    // deflate structure to break, so the checksum at the end is what tells garbage from the real
    // contents.
    const std::string data = RandomText(20000, 7);
    struct Case {
        const char* name;
        const char* tool;  // null: our own writer
        const char* command;
        ZipEncryption encryption;
    };
    const Case cases[] = {
        {"ours ZipCrypto", nullptr, nullptr, ZipEncryption::ZipCrypto},
        {"ours AES", nullptr, nullptr, ZipEncryption::Aes256},
        {"zip stored", "zip", "zip -q -0 -P pw tool.zip data.bin", ZipEncryption::ZipCrypto},
        {"7z AES", "7z", "7z a -tzip -mem=AES256 -ppw tool.zip data.bin", ZipEncryption::Aes256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_dir / "tool.zip");
        if (c.tool == nullptr) {
            ASSERT_TRUE(WriteSingleMemberZip(Path("tool.zip"), "data.bin", data, "pw", c.encryption,
                                             nullptr));
        } else {
            // A missing tool drops only its own case; the two made by our own writer run
            // everywhere.
            if (!HaveTool(c.tool))
                continue;
            WriteFile(m_dir / "data.bin", data);
            ASSERT_TRUE(RunIn(m_dir, c.command));
        }
        // One open archive serves all the passwords of a case, so a refused or failed attempt must
        // not affect the next OpenFile.
        CZipArchive archive;
        ASSERT_TRUE(archive.Open(Path("tool.zip")));
        const int index = archive.FindFile("data.bin");
        ASSERT_GE(index, 0);

        // An empty password on an encrypted member must be reported as a wrong password, not as
        // some other kind of failure.
        archive.SetPassword("");
        EXPECT_EQ(archive.OpenFile(index), nullptr);
        EXPECT_EQ(archive.LastError(), ZipError::WrongPassword);

        // At 1 in 256, about 12 of the 3000 ZipCrypto passwords get past the header check, so a
        // count of zero is very unlikely. For AES, 1 in 65536 over 100 tries gives almost surely
        // none, which is why the count is checked for ZipCrypto only.
        int passedHeaderCheck = 0;
        // AES keys are slow to derive, and its two-byte check lets almost nothing through.
        const int tries = c.encryption == ZipEncryption::ZipCrypto ? 3000 : 100;
        for (int i = 0; i < tries; ++i) {
            archive.SetPassword("wrong" + std::to_string(i));
            auto source = archive.OpenFile(index);
            if (!source) {
                ASSERT_EQ(archive.LastError(), ZipError::WrongPassword);
                continue;
            }
            ++passedHeaderCheck;
            const ReadResult result = ReadAll(*source);
            // A false success would make the rest of the loop meaningless, so this stops the test
            // and names the password.
            ASSERT_FALSE(result.ok) << "password wrong" << i << " read as a success";
            EXPECT_EQ(result.error, "wrong password or damaged data");
            std::byte byte;
            // Asking again after an error must fail again. A return of 0 here would look like a
            // normal end of the data.
            EXPECT_EQ(source->Read(&byte, 1), -1) << "an error must stay";
        }
        if (c.encryption == ZipEncryption::ZipCrypto) {
            EXPECT_GT(passedHeaderCheck, 0);
        }
    }
}

TEST_F(ZipTest, OpenFailuresHaveTheirKind) {
    ASSERT_TRUE(WriteSingleMemberZip(Path("good.zip"), "data.bin", RandomText(10000, 8), "pw",
                                     ZipEncryption::ZipCrypto, nullptr));
    const std::string good = ReadFile(m_dir / "good.zip");
    WriteFile(m_dir / "empty.tvx", "");
    WriteFile(m_dir / "text.tvx", "This is not an archive, just some text.\n");
    // A zip file is found through the record at its very end. Cutting off half, or even the last
    // byte, damages that record, so both count as no archive although the beginning is intact.
    WriteFile(m_dir / "half.tvx", good.substr(0, good.size() / 2));
    WriteFile(m_dir / "short.tvx", good.substr(0, good.size() - 1));
    // 30 bytes are the fixed part of a local header: the file starts with the right signature but
    // has no directory, so a check of the first bytes alone would accept it.
    WriteFile(m_dir / "head.tvx", good.substr(0, 30));
    fs::create_directory(m_dir / "folder.tvx");

    const struct {
        const char* name;
        ZipError expected;
    } cases[] = {
        {"missing.tvx", ZipError::NotFound}, {"nofolder/x.tvx", ZipError::NotFound},
        {"empty.tvx", ZipError::NotZip},     {"text.tvx", ZipError::NotZip},
        {"half.tvx", ZipError::NotZip},      {"short.tvx", ZipError::NotZip},
        {"head.tvx", ZipError::NotZip},      {"folder.tvx", ZipError::NotZip},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CZipArchive archive;
        // After a failed Open the object must still answer calls: it is not open, finds no member
        // and hands out no source. A missing folder on the way counts as not found, just like a
        // missing file.
        EXPECT_FALSE(archive.Open(Path(c.name)));
        EXPECT_FALSE(archive.IsOpen());
        EXPECT_EQ(archive.LastError(), c.expected);
        EXPECT_FALSE(archive.LastErrorText().empty());
        EXPECT_EQ(archive.FindFile("data.bin"), -1);
        EXPECT_EQ(archive.OpenFile(0), nullptr);
    }
}

TEST_F(ZipTest, UnreadableFileIsAccessDenied) {
    // Permission bits do not hold root back, so the file would open and then be refused for its
    // contents.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    // The contents are no archive either, so AccessDenied shows that the failure to open the file
    // is what gets reported. TearDown can still remove it, because deleting needs rights on the
    // folder and not on the file.
    WriteFile(m_dir / "locked.tvx", "x");
    fs::permissions(m_dir / "locked.tvx", fs::perms::none);
    CZipArchive archive;
    EXPECT_FALSE(archive.Open(Path("locked.tvx")));
    EXPECT_EQ(archive.LastError(), ZipError::AccessDenied);
}

TEST_F(ZipTest, FindFileMatchesTheWholeStoredNameOnly) {
    // Built with libzip directly: a member in a sub-folder and one at the top.
    int error = 0;
    zip_t* za = zip_open(Path("sub.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const char* name : {"sub/data.bin", "other.bin"}) {
        // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so it
        // must live until then, as these string literals do.
        zip_source_t* source = zip_source_buffer(za, name, std::strlen(name), 0);
        // On success the archive takes over the source, so it is not freed here.
        ASSERT_GE(zip_file_add(za, name, source, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);

    CZipArchive archive;
    ASSERT_TRUE(archive.Open(Path("sub.zip")));
    EXPECT_EQ(archive.FindFile("data.bin"), -1);
    EXPECT_EQ(archive.FindFile("DATA.BIN"), -1);
    EXPECT_EQ(archive.FindFile("OTHER.BIN"), -1);
    // The view is 11 long: nine characters of the name, a zero byte and an x. Passed on as a C
    // string it would shrink to "other.bin" and match wrongly.
    EXPECT_EQ(archive.FindFile(std::string_view("other.bin\0x", 11)), -1);
    EXPECT_EQ(archive.FindFile(""), -1);
    EXPECT_GE(archive.FindFile("sub/data.bin"), 0);
    const int index = archive.FindFile("other.bin");
    ASSERT_GE(index, 0);
    auto source = archive.OpenFile(index);  // unencrypted: no password needed
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(ReadAll(*source).data, "other.bin");
    // The archive has two members, so 99 is past the end and must be refused as not found.
    EXPECT_EQ(archive.OpenFile(99), nullptr);
    EXPECT_EQ(archive.LastError(), ZipError::NotFound);
}

// Plain deflated archives whose member does not match its directory entry.
TEST_F(ZipTest, DamagedMembersAreStreamErrors) {
    const std::string data = RandomText(30000, 9);
    ASSERT_TRUE(WriteSingleMemberZip(Path("plain.zip"), "data.bin", data, "",
                                     ZipEncryption::ZipCrypto, nullptr));
    const std::string plain = ReadFile(m_dir / "plain.zip");
    // Searching from the end finds the directory entry, which follows the member's data, even if
    // the same four bytes should occur inside that data.
    const std::size_t central = plain.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    // Writes the value with its lowest byte first, as zip stores numbers. It works on a copy and
    // returns it, so calls can be nested and the intact archive stays as it is.
    auto patch32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    auto read32 = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(plain[at + i]);
        return value;
    };
    // Proves that the offsets fit before anything is patched: the directory entry must state the
    // 30000 bytes written.
    ASSERT_EQ(read32(24 + central), data.size());

    // Local header: CRC at 14, size at 22. Central header: CRC at 16, size at 24.
    const std::string longer =
        patch32(patch32(plain, 22, data.size() + 100), central + 24, data.size() + 100);
    const std::string badCrc =
        patch32(patch32(plain, 14, read32(14) ^ 1), central + 16, read32(central + 16) ^ 1);
    std::string flipped = plain;
    // 30 is the local header and 8 the length of "data.bin"; the changed byte then lies 2000
    // further on.
    flipped[30 + 8 + 2000] ^= 0x55;  // inside the deflated data

    for (const auto& [name, bytes] :
         {std::pair{"longer", longer}, std::pair{"crc", badCrc}, std::pair{"flipped", flipped}}) {
        SCOPED_TRACE(name);
        WriteFile(m_dir / "bad.zip", bytes);
        const ReadResult result = ReadMember(Path("bad.zip"), "");
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.error.empty());
    }
    // The counterpart: the unpatched archive reads well by the same route, so the failures above
    // come from the patches.
    WriteFile(m_dir / "bad.zip", plain);
    EXPECT_TRUE(ReadMember(Path("bad.zip"), "").ok);
}

// Methods libzip cannot handle are refused as such, with or without a password (under the
// sanitizers, also without leaking what libzip would have set up for them).
TEST_F(ZipTest, UnknownMethodsAreUnsupported) {
    ASSERT_TRUE(WriteSingleMemberZip(Path("pkg.zip"), "data.bin", "some data", kPassword,
                                     ZipEncryption::ZipCrypto, nullptr));
    const std::string good = ReadFile(m_dir / "pkg.zip");
    const std::size_t central = good.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    std::string compression = good;
    compression[central + 10] = '\xFF';  // method 255
    std::string encryption = good;
    // The general flags start at offset 8 of the directory entry, and 0x40 sets bit 6. The bit for
    // ordinary encryption stays set beside it.
    encryption[central + 8] |= 0x40;  // strong encryption, an unknown kind
    for (const auto& [name, bytes] :
         {std::pair{"compression", compression}, std::pair{"encryption", encryption}}) {
        for (const std::string password : {kPassword, ""}) {
            SCOPED_TRACE(std::string(name) + (password.empty() ? " without password" : ""));
            WriteFile(m_dir / "bad.zip", bytes);
            CZipArchive archive;
            // Opening must still succeed, since the directory itself is readable; the refusal
            // belongs to the member and comes from OpenFile.
            ASSERT_TRUE(archive.Open(Path("bad.zip")));
            archive.SetPassword(password);
            EXPECT_EQ(archive.OpenFile(archive.FindFile("data.bin")), nullptr);
            // With the empty password two reasons for refusal apply. The unsupported method has to
            // win, because no other password would help.
            EXPECT_EQ(archive.LastError(), ZipError::Unsupported);
        }
    }
}

// ---- the direct ZipCrypto decoder

struct Decoded {
    // Tells a refused open from a failed read, since both leave an error text in result. decoder
    // says something about the member only when this is true.
    bool opened = false;
    ZipDecoder decoder = ZipDecoder::Libzip;
    ReadResult result;
};

// Reads "data.bin" of `path` whole, `chunk` bytes a request, on the direct ZipCrypto path
// where it applies or on libzip's alone.
Decoded Decode(const std::string& path, const std::string& password, bool direct,
               std::size_t chunk = 4096) {
    Decoded d;
    CZipArchive archive;
    if (!archive.Open(path)) {
        d.result.error = archive.LastErrorText();
        return d;
    }
    archive.SetPassword(password);
    // Set before OpenFile, which settles how the member is decoded; LastDecoder then tells which
    // way was taken.
    archive.SetDirectDecoding(direct);
    auto source = archive.OpenFile(archive.FindFile("data.bin"));
    if (!source) {
        d.result.error = archive.LastErrorText();
        return d;
    }
    d.opened = true;
    d.decoder = archive.LastDecoder();
    // On the heap, as a request may be as large as 400000 bytes.
    std::vector<std::byte> buffer(chunk);
    for (;;) {
        const std::ptrdiff_t got = source->Read(buffer.data(), chunk);
        if (got < 0) {
            d.result.error = source->ErrorText();
            return d;
        }
        if (got == 0)
            break;
        d.result.data.append(reinterpret_cast<const char*>(buffer.data()),
                             static_cast<std::size_t>(got));
    }
    d.result.ok = true;
    return d;
}

TEST_F(ZipTest, EncryptedMembersTakeTheDirectPathAndReadAsOnLibzips) {
    const std::string samples[] = {"a", RandomText(4096, 10), RandomBytes(65536, 11),
                                   RandomText(300000, 12) + RandomBytes(1000, 13)};
    constexpr ZipDecoder kDirect = ZipDecoder::DirectZipCrypto;
    struct Case {
        const char* name;
        const char* tool;  // null: our own writer
        const char* command;
        ZipDecoder expected;
        // The default lets the other rows leave the field out; only the AES row of our own writer
        // sets it. For rows with a tool it is not used.
        ZipEncryption ours = ZipEncryption::ZipCrypto;
    };
    const Case cases[] = {
        {"ours ZipCrypto", nullptr, nullptr, kDirect},
        {"ours AES", nullptr, nullptr, ZipDecoder::DirectAes, ZipEncryption::Aes256},
        // Info-ZIP writes a data descriptor and checks the password against the time.
        {"zip -P deflated", "zip", "zip -q -P pw tool.zip data.bin", kDirect},
        {"zip -P stored", "zip", "zip -q -0 -P pw tool.zip data.bin", kDirect},
        {"7z ZipCrypto", "7z", "7z a -tzip -mem=ZipCrypto -ppw tool.zip data.bin", kDirect},
        {"7z ZipCrypto stored", "7z", "7z a -tzip -mx0 -mem=ZipCrypto -ppw tool.zip data.bin",
         kDirect},
        {"7z AES", "7z", "7z a -tzip -mem=AES256 -ppw tool.zip data.bin", ZipDecoder::DirectAes},
        {"7z AES-128", "7z", "7z a -tzip -mem=AES128 -ppw tool.zip data.bin",
         ZipDecoder::DirectAes},
        {"7z AES-192 stored", "7z", "7z a -tzip -mx0 -mem=AES192 -ppw tool.zip data.bin",
         ZipDecoder::DirectAes},
    };
    for (const Case& c : cases) {
        if (c.tool != nullptr && !HaveTool(c.tool))
            continue;
        for (const std::string& data : samples) {
            SCOPED_TRACE(testing::Message() << c.name << " size=" << data.size());
            fs::remove(m_dir / "tool.zip");
            if (c.tool == nullptr) {
                ASSERT_TRUE(WriteSingleMemberZip(Path("tool.zip"), "data.bin", data, "pw", c.ours,
                                                 nullptr));
            } else {
                WriteFile(m_dir / "data.bin", data);
                ASSERT_TRUE(RunIn(m_dir, c.command));
            }
            // libzip's own reading is the reference. It is checked against the data first, so a
            // bad archive is not mistaken for a fault of the direct path.
            const Decoded libzip = Decode(Path("tool.zip"), "pw", false);
            ASSERT_TRUE(libzip.result.ok) << libzip.result.error;
            EXPECT_EQ(libzip.decoder, ZipDecoder::Libzip);
            EXPECT_TRUE(libzip.result.data == data);
            // Requests of one byte, of less than a step and of more than a whole member.
            for (const std::size_t chunk :
                 {std::size_t{1}, std::size_t{1000}, std::size_t{400000}}) {
                // One byte at a time is left out for the largest sample of 301000 bytes, which
                // would need as many calls; the others have at most 65536.
                if (chunk == 1 && data.size() > 65536)
                    continue;
                SCOPED_TRACE(chunk);
                const Decoded direct = Decode(Path("tool.zip"), "pw", true, chunk);
                ASSERT_TRUE(direct.result.ok) << direct.result.error;
                // Equal data alone would not prove much: a silent fall back to libzip would also
                // read correctly, so the decoder used is checked as well.
                EXPECT_EQ(direct.decoder, c.expected);
                EXPECT_TRUE(direct.result.data == libzip.result.data);
            }
        }
    }
}

// Changes the string in place, unlike the patch32 lambda above, which returns a patched copy.
void Patch32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Goes from the highest byte down, so the bytes 30 75 00 00 (hex) give 0x7530, which is 30000.
std::uint32_t Read32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Damage to a ZipCrypto member ends the same way on both paths: as a failed read or open with
// the same words, never as a success.
TEST_F(ZipTest, DamagedZipCryptoMembersFailAsOnLibzips) {
    const std::string data = RandomText(30000, 14);
    ASSERT_TRUE(WriteSingleMemberZip(Path("good.zip"), "data.bin", data, "pw",
                                     ZipEncryption::ZipCrypto, nullptr));
    const std::string good = ReadFile(m_dir / "good.zip");
    const std::size_t central = good.rfind(std::string("PK\x01\x02", 4));
    ASSERT_NE(central, std::string::npos);
    ASSERT_EQ(Read32(good, central + 24), data.size());
    const std::size_t encrypted = 30 + 8;  // the local header and the name

    // Local header: CRC at 14, compressed size at 18, size at 22; central header: 16, 20, 24.
    const auto both = [&](std::size_t local, std::size_t inCentral,
                          std::uint32_t (*change)(std::uint32_t)) {
        // Each call starts again from the intact archive, so the cases do not add up. Both headers
        // change alike, as otherwise their disagreement could be reported before any data is read.
        std::string bytes = good;
        Patch32(bytes, local, change(Read32(good, local)));
        Patch32(bytes, central + inCentral, change(Read32(good, central + inCentral)));
        return bytes;
    };
    std::string flipped = good;
    // ZipCrypto puts 12 bytes of its own before the data. The byte changed is at 38 + 12 + 2000 =
    // 2050, so the password check at the front still passes and the damage shows only while
    // reading.
    flipped[encrypted + 12 + 2000] ^= 0x55;
    const struct {
        const char* name;
        std::string bytes;
        // The check byte is the highest byte of the CRC. Flipping the CRC's lowest bit leaves it
        // alone, so the member still opens, while the change by 0x01000000 hits it. A compressed
        // size of 12 leaves the encryption header and no data at all.
        bool direct;  // the direct path takes it (the check byte still matches)
    } cases[] = {
        {"a byte of the data changed", flipped, true},
        {"crc off in its low bit", both(14, 16, [](std::uint32_t v) { return v ^ 1; }), true},
        {"stated size longer", both(22, 24, [](std::uint32_t v) { return v + 100; }), true},
        {"stated size shorter", both(22, 24, [](std::uint32_t v) { return v - 100; }), true},
        {"compressed data cut short", both(18, 20, [](std::uint32_t v) { return v - 2000; }), true},
        {"header only", both(18, 20, [](std::uint32_t) { return 12u; }), true},
        // The check byte no longer matches: libzip judges (and refuses, unless the time
        // matches by chance).
        {"crc off in its high byte", both(14, 16, [](std::uint32_t v) { return v ^ 0x01000000; }),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(m_dir / "bad.zip", c.bytes);
        const Decoded direct = Decode(Path("bad.zip"), "pw", true);
        const Decoded libzip = Decode(Path("bad.zip"), "pw", false);
        EXPECT_FALSE(direct.result.ok);
        EXPECT_FALSE(direct.result.error.empty());
        // Whichever path is taken, the user must see the same words, so the texts are compared and
        // not only the failure.
        EXPECT_EQ(direct.result.error, libzip.result.error);
        // Nothing is asked about opening in the other case, because a match with the time may
        // still let it through.
        if (c.direct) {
            EXPECT_TRUE(direct.opened);
            EXPECT_EQ(direct.decoder, ZipDecoder::DirectZipCrypto);
        }
    }
    EXPECT_TRUE(Decode(Path("good.zip"), "pw", true).result.ok);

    // Wrong passwords that pass the check byte fail in the data, on the direct path.
    int passed = 0;
    for (int i = 0; i < 2000; ++i) {
        const Decoded wrong = Decode(Path("good.zip"), "wrong" + std::to_string(i), true);
        ASSERT_FALSE(wrong.result.ok) << "wrong" << i;
        // The text is the same whether the password was refused on opening or failed later in the
        // data, so it is checked before the two are told apart.
        EXPECT_EQ(wrong.result.error, "wrong password or damaged data");
        if (wrong.opened) {
            EXPECT_EQ(wrong.decoder, ZipDecoder::DirectZipCrypto);
            ++passed;
        }
    }
    // About 8 of 2000 passwords should pass the check byte. With none, the loop would have shown
    // nothing about failures in the data.
    EXPECT_GT(passed, 0);
}

}  // namespace
