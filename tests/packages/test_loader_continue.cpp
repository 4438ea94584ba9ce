// The loader going on from its last load: every load of one loader that keeps the package open
// against a fresh loader's load of the same file and position.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "PackageFixtures.h"
#include "StreamFixtures.h"

namespace fs = std::filesystem;

namespace {

// Entries of varied words, so that the member spans many of the loader's buffers.
std::vector<CObjData> VariedEntries(int count) {
    static const char* const kWords[] = {"river",  "stone", "quiet",  "lantern", "morning",
                                         "copper", "field", "window", "harbour", "seven"};
    std::vector<CObjData> entries;
    // The seed is fixed, so the same count gives the same entries on each call. A package written
    // again or replaced by a copy therefore holds the same stream, and only the file itself has
    // changed.
    unsigned state = 1;
    const auto word = [&] {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so the word is picked from
        // bit 16 upward.
        return std::string(kWords[(state >> 16) % 10]);
    };
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> lines;
        for (int l = 0; l < 3; ++l) {
            // The closing number differs for every line of the package (entry 0 has 0, 1, 2, entry
            // 1 has 7, 8, 9), so an entry taken from the wrong place can't compare equal.
            lines.push_back(word() + " " + word() + " " + word() + " " + std::to_string(i * 7 + l));
        }
        entries.push_back(MakeEntry("E" + std::to_string(i), lines));
    }
    return entries;
}

struct Kind {
    const char* name;
    std::string password;  // empty: not encrypted
    ZipEncryption encryption;
    ZipCompression compression;

    // The loader is handed the default password for an unencrypted package too; the empty one only
    // tells the writer not to encrypt.
    std::string LoadPassword() const {
        return password.empty() ? std::string(kDefaultPackagePassword) : password;
    }
};

const Kind kKinds[] = {
    {"ZipCrypto, deflated", std::string(kDefaultPackagePassword), ZipEncryption::ZipCrypto,
     ZipCompression::Deflate},
    {"ZipCrypto, stored", std::string(kDefaultPackagePassword), ZipEncryption::ZipCrypto,
     ZipCompression::Store},
    {"AES, deflated", std::string(kDefaultPackagePassword), ZipEncryption::Aes256,
     ZipCompression::Deflate},
    {"plain, deflated", "", ZipEncryption::ZipCrypto, ZipCompression::Deflate},
    {"plain, stored", "", ZipEncryption::ZipCrypto, ZipCompression::Store},
};

constexpr int kEntries = 400;

class LoaderContinuation : public testing::Test {
protected:
    void SetUp() override {
        folder = TestFolder();
        path = folder / "p.tvx";
    }

    void Write(const Kind& kind, const fs::path& to, int entries = kEntries) {
        WritePackage(to, MakeStream(MakeHeader(), VariedEntries(entries)), kind.encryption,
                     kind.password, "data.bin", kind.compression);
    }

    // The kept loader's load at `position` against a fresh one's; whether it went on.
    bool ExpectSameAsFresh(CPackageLoader& kept, const std::string& password,
                           std::int32_t position) {
        // The fresh loader reports to a recorder of its own, so the two message lists can be
        // compared.
        MessageRecorder freshMessages;
        CPackageLoader fresh(password, freshMessages);
        const LoadOutcome expected = fresh.LoadEntry(path.string(), position);
        keptMessages.messages.clear();
        const LoadOutcome got = kept.LoadEntry(path.string(), position);
        EXPECT_EQ(got.result, expected.result);
        EXPECT_EQ(got.position, expected.position);
        EXPECT_EQ(keptMessages.messages, freshMessages.messages);
        // A load may succeed without an entry, so presence is compared first and the contents only
        // where both have one.
        EXPECT_EQ(got.Entry() != nullptr, expected.Entry() != nullptr);
        if (got.Entry() != nullptr && expected.Entry() != nullptr) {
            EXPECT_EQ(got.Entry()->GetCaption(), expected.Entry()->GetCaption());
            EXPECT_EQ(got.Entry()->m_lines, expected.Entry()->m_lines);
        }
        // The return value is taken by Continued(), so callers read the result of the load here,
        // before the next call overwrites it.
        lastResult = got.result;
        return kept.Continued();
    }

    fs::path folder;
    fs::path path;
    MessageRecorder keptMessages;
    int lastResult = 0;
};

TEST_F(LoaderContinuation, GoesOnOnlyWhereAFreshLoadWouldGiveTheSame) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Write(kind, path);
        CPackageLoader kept(kind.LoadPassword(), keptMessages);
        const auto touch = [&] {
            // The access time stays as it is and the modification time moves 100 s ahead, which
            // differs from the time of writing even where timestamps are coarse.
            const timespec later[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 100, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
        };
        // The rename puts another file under the same path, while a loader that still has the old
        // one open would go on reading the old one.
        const auto replace = [&] {
            Write(kind, folder / "copy.tvx");
            fs::rename(folder / "copy.tvx", path);
        };
        // A ZIP file has its directory at the end, so half a file can't be opened as a package.
        const auto truncate = [&] { fs::resize_file(path, fs::file_size(path) / 2); };
        struct Step {
            const char* what;
            std::function<void()> change;
            std::int32_t position;
            bool continues;
            int result;
        };
        // The rows build on each other: each starts from where the row before left the kept loader
        // and the file. Position 300 goes on from 3, but 300 again does not, as that entry has
        // already been read. Position 400 is out of range and wraps to the first entry, which also
        // lies behind.
        const Step steps[] = {
            {"the first load", {}, 2, false, 1},
            {"the next position", {}, 3, true, 1},
            {"a position further on", {}, 300, true, 1},
            {"the same position again", {}, 300, false, 1},
            {"a position back", {}, 5, false, 1},
            {"a touched file", touch, 6, false, 1},
            {"the next after the touch", {}, 7, true, 1},
            {"a file replaced by a copy", replace, 8, false, 1},
            {"the last entry", {}, kEntries - 1, true, 1},
            {"past the last: the first again", {}, kEntries, false, 1},
            {"a truncated file", truncate, 1, false, 0},
            {"the file made again", [&] { Write(kind, path); }, 2, false, 1},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Calling an empty std::function would throw.
            if (step.change) {
                step.change();
            }
            EXPECT_EQ(ExpectSameAsFresh(kept, kind.LoadPassword(), step.position), step.continues);
            EXPECT_EQ(lastResult, step.result);
        }
        // Another password reads afresh.
        kept.SetPassword("another");
        // Position 3 follows the load at 2, so with the old password this load would have gone on;
        // the password alone makes it start afresh.
        EXPECT_FALSE(ExpectSameAsFresh(kept, "another", 3));
        kept.Release();
        EXPECT_FALSE(kept.HoldsPackage());
    }
}

// A member damaged near its end reads well at first; the load that reaches the damage, and
// every later one, fails as a fresh load does there, also after the CRC or MAC at the end.
TEST_F(LoaderContinuation, DamageFoundOnlyOnGoingOnFailsAsAFreshLoad) {
    // Far more than the reader takes of the file at once.
    constexpr int kMany = 4000;
    constexpr int kStride = 50;
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Write(kind, path, kMany);
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The signature of a central directory record. The search runs from the end because the
        // member's data could hold the same four bytes by chance.
        const std::size_t central = bytes.rfind("PK\x01\x02");
        ASSERT_NE(central, std::string::npos);
        // Forty bytes back lies before the 10-byte authentication code of an AES member, in the
        // last of the data. The XOR changes the byte whatever it was, and the length and the
        // directory stay valid, so the package still opens.
        bytes[central - 40] = static_cast<char>(bytes[central - 40] ^ 0x5A);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

        CPackageLoader kept(kind.LoadPassword(), keptMessages);
        int failures = 0;
        std::vector<std::int32_t> positions;
        for (std::int32_t position = 0; position < kMany; position += kStride) {
            positions.push_back(position);
        }
        positions.insert(positions.end(), {kMany - 2, kMany - 1});
        for (const std::int32_t position : positions) {
            SCOPED_TRACE(position);
            const bool continued = ExpectSameAsFresh(kept, kind.LoadPassword(), position);
            // The count is raised only after this check, so the first load to fail is still
            // expected to have gone on. If that were position 3950, it would report true, and 3998
            // and 3999 false, since nothing is left to go on from after a failure.
            EXPECT_EQ(continued, position > 0 && failures == 0);
            failures += lastResult == 0 ? 1 : 0;
        }
        EXPECT_GT(failures, 0);
        // There are 82 positions, 80 from the stride and the last two, so fewer than 41 may fail.
        // This shows that the damage was met late, after many loads that went on well.
        EXPECT_LT(failures, static_cast<int>(positions.size()) / 2);
    }
}

}  // namespace
