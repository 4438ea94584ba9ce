// Tests of the package loader: position walk, checks, ZIP variants, damaged and hostile files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "PackageFixtures.h"
#include "StreamFixtures.h"

namespace fs = std::filesystem;

namespace {

const std::vector<CObjData> kThreeEntries = {MakeEntry("E0", {"a0"}), MakeEntry("E1", {"a1", "b1"}),
                                             MakeEntry("E2", {})};

class Loader : public testing::Test {
protected:
    void SetUp() override { folder = TestFolder(); }

    LoadOutcome Load(const fs::path& path, std::int32_t position,
                     std::string password = std::string(kDefaultPackagePassword)) {
        messages.messages.clear();
        CPackageLoader loader(std::move(password), messages);
        return loader.LoadEntry(path.string(), position);
    }

    fs::path Package(const std::string& name, const std::vector<CObjData>& entries,
                     ZipEncryption encryption = ZipEncryption::ZipCrypto) {
        const fs::path path = folder / name;
        WritePackage(path, MakeStream(MakeHeader(), entries), encryption);
        return path;
    }

    // Expects a failed load with exactly `message` and the position as given.
    void ExpectFailure(const LoadOutcome& outcome, std::string_view message,
                       std::int32_t position) {
        EXPECT_EQ(outcome.result, 0);
        EXPECT_EQ(outcome.entry, nullptr);
        EXPECT_EQ(outcome.position, position);
        EXPECT_EQ(messages.messages, std::vector<std::string>{std::string(message)});
    }

    std::string CaptionOf(const LoadOutcome& outcome) {
        EXPECT_EQ(outcome.result, 1);
        EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
        CObjData* entry = outcome.Entry();
        return entry != nullptr ? entry->GetCaption() : "<no entry>";
    }

    fs::path folder;
    MessageRecorder messages;
};

TEST_F(Loader, WalksThePositionsAndWrapsAfterTheLast) {
    const fs::path path = Package("three.tvx", kThreeEntries);
    std::int32_t position = 0;
    for (const char* expected : {"E0", "E1", "E2", "E0"}) {
        const LoadOutcome outcome = Load(path, position);
        EXPECT_EQ(CaptionOf(outcome), expected);
        position = outcome.position;
    }
    EXPECT_EQ(position, 1);

    const LoadOutcome second = Load(path, 1);
    ASSERT_NE(second.Entry(), nullptr);
    EXPECT_EQ(second.Entry()->m_lines, (std::vector<std::string>{"a1", "b1"}));
    // Nothing of a load stays behind in the temporary folder.
    EXPECT_FALSE(fs::exists(fs::temp_directory_path() / "data.bin"));
}

TEST_F(Loader, PositionsOutOfRangeStartAgainAtTheFirstEntry) {
    const fs::path path = Package("three.tvx", kThreeEntries);
    for (const std::int32_t position : {-1, 3, 7, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(position);
        const LoadOutcome outcome = Load(path, position);
        EXPECT_EQ(CaptionOf(outcome), "E0");
        EXPECT_EQ(outcome.position, 1);
    }
}

TEST_F(Loader, EmptyPackageLoadsWithoutAnEntry) {
    const fs::path path = Package("empty.tvx", {});
    for (const auto& [in, out] : {std::pair{0, 0}, {-1, 0}, {5, 5}}) {
        SCOPED_TRACE(in);
        const LoadOutcome outcome = Load(path, in);
        EXPECT_EQ(outcome.result, 1);
        EXPECT_EQ(outcome.entry, nullptr);
        EXPECT_EQ(outcome.position, out);
        EXPECT_TRUE(messages.messages.empty());
    }
}

TEST_F(Loader, OnlyTheTwoExtensionsPass) {
    const std::string stream = MakeStream(MakeHeader(), kThreeEntries);
    struct Case {
        const char* name;
        bool passes;
    };
    const Case cases[] = {
        {"a.tvx", true},  {"a.TVX", true},   {".tvx", true},       {"a.b.tvx", true},
        {"a.Tvx", false}, {"a.tvX", false},  {"a.tvx.old", false}, {"a.old", false},
        {"a", false},     {"a.tvxx", false}, {"a.tv", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder / c.name;
        WritePackage(path, stream);
        const LoadOutcome outcome = Load(path, 0);
        if (c.passes) {
            EXPECT_EQ(CaptionOf(outcome), "E0");
        } else {
            ExpectFailure(outcome, kMsgBadExtension, 0);
        }
    }
    // The dot of a folder is not the file's extension.
    fs::create_directories(folder / "dir.tvx");
    WritePackage(folder / "dir.tvx" / "plain", stream);
    ExpectFailure(Load(folder / "dir.tvx" / "plain", 0), kMsgBadExtension, 0);
}

TEST_F(Loader, MissingFileIsReportedBeforeTheExtension) {
    ExpectFailure(Load(folder / "missing.tvx", 2), kMsgFileNotFound, 2);
    ExpectFailure(Load(folder / "missing.old", 2), kMsgFileNotFound, 2);
    ExpectFailure(Load("", 2), kMsgFileNotFound, 2);
}

TEST_F(Loader, PackageWithoutDataMemberIsNotFound) {
    const std::string stream = MakeStream(MakeHeader(), kThreeEntries);
    WritePackage(folder / "other.tvx", stream, ZipEncryption::ZipCrypto,
                 std::string(kDefaultPackagePassword), "other.bin");
    ExpectFailure(Load(folder / "other.tvx", 1), kMsgFileNotFound, 1);
    WritePackage(folder / "nested.tvx", stream, ZipEncryption::ZipCrypto,
                 std::string(kDefaultPackagePassword), "sub/data.bin");
    ExpectFailure(Load(folder / "nested.tvx", 1), kMsgFileNotFound, 1);
}

// Four entries announced, the stream breaks off inside the third.
TEST_F(Loader, StreamBreakingOffInTheThirdEntry) {
    const std::vector<CObjData> four = {MakeEntry("E0", {"a"}), MakeEntry("E1", {"b"}),
                                        MakeEntry("E2", {"c"}), MakeEntry("E3", {"d"})};
    const std::string full = MakeStream(MakeHeader(), four);
    const std::size_t thirdStarts = MakeStream(MakeHeader(), {four[0], four[1]}).size();
    const fs::path path = folder / "truncated-in-third-entry.tvx";
    for (const ZipEncryption encryption : {ZipEncryption::ZipCrypto, ZipEncryption::Aes256}) {
        WritePackage(path, full.substr(0, thirdStarts + 5), encryption);

        // Position 5 is out of range: the first entry is kept and reading stops there.
        const LoadOutcome fromFive = Load(path, 5);
        EXPECT_EQ(CaptionOf(fromFive), "E0");
        EXPECT_EQ(fromFive.position, 1);
        EXPECT_EQ(CaptionOf(Load(path, 1)), "E1");

        // Reaching the break is a short stream, not a damaged one.
        ExpectFailure(Load(path, 3), kMsgIoError, 3);
        ExpectFailure(Load(path, 2), kMsgIoError, 2);
    }
}

TEST_F(Loader, MalformedStreamsAreIoErrors) {
    const fs::path path = folder / "bad.tvx";
    // A failure before the count keeps the position; one after it keeps the normalised one.
    const struct {
        const char* name;
        std::string stream;
        std::int32_t position;
    } cases[] = {
        {"null header", Hex("00 00 03 00"), 4},
        {"empty member", "", 4},
        {"header without count", kWorkedExample.substr(0, 38), 4},
        {"class name in lower case",
         kWorkedExample.substr(0, 40) + Hex("FF FF 00 00 08 00") + "cobjdata" +
             Hex("00 00 00 00 01 61"),
         0},
        {"truncated in the first entry", kWorkedExample.substr(0, 60), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritePackage(path, c.stream);
        ExpectFailure(Load(path, 4), kMsgIoError, c.position);
    }
}

// Members that inflate far beyond what one entry may hold. The kept entry fails at its limit
// (the position rule as for any read failure); a skipped one is walked over without being kept.
TEST_F(Loader, OversizedEntriesAreIoErrorsWhereKeptAndPassWhereSkipped) {
    const std::string header = kWorkedExample.substr(0, 38);
    const std::string objDataClass = Hex("FF FF 00 00 08 00") + "CObjData";
    const std::string zeros(4 << 20, '\0');
    const CObjData second = MakeEntry("E1", {"x"});
    // A header record where an entry belongs is kept too, and held to the same limit.
    const CVersion big = MakeHeader(zeros);
    const std::string headerInEntryPlace = MakeStreamOf(big, {&big, &second});
    const struct {
        const char* name;
        std::string stream;
        bool secondLoads;  // the entry after the oversized one is there to be kept
    } packages[] = {
        {"caption of 4 MiB", MakeStream(MakeHeader(), {MakeEntry(zeros, {}), second}), true},
        {"70000 lines",
         MakeStream(MakeHeader(), {MakeEntry("", std::vector<std::string>(70000, "")), second}),
         true},
        {"header record of 4 MiB", headerInEntryPlace, true},
        // 2 Gi lines announced, then nothing but zero bytes: every one an empty line.
        {"zero bytes", header + Hex("02 00") + objDataClass + Hex("FF FF FF 7F 00") + zeros, false},
    };
    for (const auto& package : packages) {
        SCOPED_TRACE(package.name);
        const fs::path path = folder / "oversized.tvx";
        WritePackage(path, package.stream);
        ExpectFailure(Load(path, 0), kMsgIoError, 0);
        ExpectFailure(Load(path, 9), kMsgIoError, 0);  // normalised before the read fails
        if (package.secondLoads) {
            const LoadOutcome outcome = Load(path, 1);
            EXPECT_EQ(CaptionOf(outcome), "E1");
            EXPECT_EQ(outcome.position, 2);
        } else {
            ExpectFailure(Load(path, 1), kMsgIoError, 1);
        }
    }
}

TEST_F(Loader, KeepsWhatTheEntryPlaceHolds) {
    // A header record and a null reference where entries belong: the load succeeds, but only
    // a real entry is offered as one.
    const CVersion header = MakeHeader("h", 2);
    const CObjData entry = MakeEntry("E", {});
    const std::string stream = MakeStreamOf(header, {&header, nullptr, &entry});
    const fs::path path = folder / "odd.tvx";
    WritePackage(path, stream);

    const LoadOutcome atHeader = Load(path, 0);
    EXPECT_EQ(atHeader.result, 1);
    ASSERT_NE(atHeader.entry, nullptr);
    EXPECT_EQ(atHeader.Entry(), nullptr);
    EXPECT_EQ(atHeader.position, 1);

    const LoadOutcome atNull = Load(path, 1);
    EXPECT_EQ(atNull.result, 1);
    EXPECT_EQ(atNull.entry, nullptr);
    EXPECT_EQ(atNull.position, 2);

    EXPECT_EQ(CaptionOf(Load(path, 2)), "E");
}

TEST_F(Loader, BothEncryptionsOfOurOwnWriter) {
    for (const ZipEncryption encryption : {ZipEncryption::ZipCrypto, ZipEncryption::Aes256}) {
        const fs::path path = Package("enc.tvx", kThreeEntries, encryption);
        EXPECT_EQ(CaptionOf(Load(path, 2)), "E2");
    }
}

// Packages made by the common command-line tools, the way a user may make one.
class LoaderWithTools : public Loader {
protected:
    fs::path ToolPackage(const std::string& command, const std::string& stream) {
        if (std::system(("command -v " + command + " >/dev/null 2>&1").c_str()) != 0) {
            return {};
        }
        {
            std::ofstream out(folder / "data.bin", std::ios::binary);
            out << stream;
        }
        return folder / "pkg.tvx";
    }

    int Run(const std::string& line) {
        return std::system(("cd '" + folder.string() + "' && " + line + " >/dev/null").c_str());
    }
};

TEST_F(LoaderWithTools, ZipMinusP) {
    const std::string stream = MakeStream(MakeHeader(), kThreeEntries);
    if (ToolPackage("zip", stream).empty()) {
        GTEST_SKIP() << "zip is not installed";
    }
    ASSERT_EQ(Run("zip -q -P " + std::string(kDefaultPackagePassword) + " pkg.tvx data.bin"), 0);
    fs::remove(folder / "data.bin");
    EXPECT_EQ(CaptionOf(Load(folder / "pkg.tvx", 2)), "E2");
    EXPECT_EQ(CaptionOf(Load(folder / "pkg.tvx", 0)), "E0");
}

TEST_F(LoaderWithTools, SevenZipAes256) {
    // Loads the last entry, and one stream that runs out: the member's end must read as a
    // short stream, never as a false CRC failure of the AE-2 member.
    const std::vector<CObjData> four = {kThreeEntries[0], kThreeEntries[1], kThreeEntries[2],
                                        MakeEntry("E3", {"last"})};
    const std::string stream = MakeStream(MakeHeader(), four);
    if (ToolPackage("7z", stream).empty()) {
        GTEST_SKIP() << "7z is not installed";
    }
    const std::string add = "7z a -tzip -mem=AES256 -p" + std::string(kDefaultPackagePassword);
    ASSERT_EQ(Run(add + " pkg.tvx data.bin"), 0);
    EXPECT_EQ(CaptionOf(Load(folder / "pkg.tvx", 3)), "E3");

    // The same entries with a count of 5: the reader asks past the member's last byte.
    std::string longer = stream;
    longer[38] = 5;
    ToolPackage("7z", longer);
    fs::remove(folder / "short.tvx");
    ASSERT_EQ(Run(add + " short.tvx data.bin"), 0);
    ExpectFailure(Load(folder / "short.tvx", 4), kMsgIoError, 4);
    EXPECT_EQ(CaptionOf(Load(folder / "short.tvx", 3)), "E3");
}

TEST_F(Loader, WrongPasswordIsOneClearMessage) {
    // With ZipCrypto about one password in 256 passes the check byte and fails only in the
    // data, as a zlib error or as garbage that the reader refuses.
    for (const ZipEncryption encryption : {ZipEncryption::ZipCrypto, ZipEncryption::Aes256}) {
        const fs::path path = Package("locked.tvx", kThreeEntries, encryption);
        for (int i = 0; i < 300; ++i) {
            SCOPED_TRACE(i);
            const LoadOutcome outcome = Load(path, 1, "wrong" + std::to_string(i));
            EXPECT_EQ(outcome.result, 0);
            EXPECT_EQ(outcome.entry, nullptr);
            ASSERT_EQ(messages.messages.size(), 1u);
            const std::string& message = messages.messages[0];
            EXPECT_TRUE(message == kMsgCannotRead || message == kMsgIoError) << message;
            if (encryption == ZipEncryption::Aes256) {
                EXPECT_EQ(message, kMsgCannotRead);
            }
        }
    }
}

TEST_F(Loader, FilesThatAreNoPackage) {
    {
        std::ofstream(folder / "text.tvx") << "this is not a ZIP archive, only some text";
        std::ofstream(folder / "empty.tvx");
    }
    ExpectFailure(Load(folder / "text.tvx", 1), kMsgCannotRead, 1);
    ExpectFailure(Load(folder / "empty.tvx", 1), kMsgCannotRead, 1);

    // A folder passes the existence check but opens as nothing.
    fs::create_directories(folder / "x.tvx");
    ExpectFailure(Load(folder / "x.tvx", 1), kMsgFileNotFound, 1);
}

TEST_F(Loader, ReadOnlyPackageLoadsAndStaysReadOnly) {
    const fs::path path = Package("ro.tvx", kThreeEntries);
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(CaptionOf(Load(path, 1)), "E1");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0444u);
}

}  // namespace
