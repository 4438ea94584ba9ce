// Tests of CProfileStore: the settings the package scan and the interval page keep.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ProfileStore.h"
#include "ScopedEnv.h"
#include "Settings.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends and byte-order marks exactly as stored, so the tests can compare
// whole files byte for byte. A file that cannot be opened reads as an empty string, not as an
// error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ProfileStoreTest : public ::testing::Test {
protected:
    // Runs before each test. The process id keeps test processes running side by side out of each
    // other's folder, and remove_all clears what an earlier process with the same id may have
    // left. The settings file itself is not created, so a test starts without one.
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("tavolix-store-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_path = (m_dir / "tavolix.ini").string();
    }
    void TearDown() override { fs::remove_all(m_dir); }

    fs::path m_dir;
    std::string m_path;
};

TEST_F(ProfileStoreTest, KeepsPathsAndPositionsAsDecimalText) {
    CProfileStore store(m_path);
    EXPECT_EQ(store.ReadInt("Main", "Position1", 0), 0);
    EXPECT_EQ(store.ReadInt("Main", "Position1", 7), 7);
    EXPECT_EQ(store.ReadString("Main", "File1", ""), "");
    // A null default is allowed and reads as an empty string.
    EXPECT_EQ(store.ReadString("Main", "File1", nullptr), "");

    EXPECT_TRUE(store.WriteString("Main", "File1", "/opt/tavolix/a.tvx"));
    EXPECT_TRUE(store.WriteInt("Main", "Position1", -1));
    EXPECT_TRUE(store.WriteInt("Main", "Position3", 12));
    // Written as a subtraction because 2147483648 does not fit an int; this way the lowest int is
    // formed without leaving the type.
    EXPECT_TRUE(store.WriteInt("Main", "Position10", -2147483647 - 1));
    // Keys stay in the order they were first written, and the section header appears once,
    // although each write was a separate call.
    EXPECT_EQ(ReadText(m_path),
              "[Main]\n"
              "File1=/opt/tavolix/a.tvx\n"
              "Position1=-1\n"
              "Position3=12\n"
              "Position10=-2147483648\n");

    // A second store on the same file sees every write at once: nothing is cached.
    CProfileStore other(m_path);
    EXPECT_EQ(other.ReadInt("Main", "Position1", 0), -1);
    EXPECT_EQ(other.ReadInt("Main", "Position10", 0), -2147483647 - 1);
    EXPECT_EQ(other.ReadString("Main", "File1", ""), "/opt/tavolix/a.tvx");
    // Written after the other store has already read the file: had it kept the content from then,
    // the next read would give 12 instead of 13.
    EXPECT_TRUE(store.WriteInt("Main", "Position3", 13));
    EXPECT_EQ(other.ReadInt("Main", "Position3", 0), 13);
}

// The write succeeds in full and only the read is limited. The path has 1 + 5000 + 4 = 5005
// characters; the first 4095 come back, which is the slash and 4094 letters, so the extension is
// lost without any failure being returned.
TEST_F(ProfileStoreTest, LongStringsComeBackCut) {
    CProfileStore store(m_path);
    const std::string path = "/" + std::string(5000, 'p') + ".tvx";
    EXPECT_TRUE(store.WriteString("Main", "File1", path.c_str()));
    EXPECT_EQ(store.ReadString("Main", "File1", ""), path.substr(0, 4095));
}

// A null value deletes one key, a null key deletes the keys of the section. The default of -9 is
// never stored here, so reading it back proves that the key is gone.
TEST_F(ProfileStoreTest, NullValueAndNullKeyDelete) {
    CProfileStore store(m_path);
    store.WriteInt("Main", "Position1", 4);
    store.WriteInt("Main", "Position2", 5);
    EXPECT_TRUE(store.WriteString("Main", "Position1", nullptr));
    EXPECT_EQ(store.ReadInt("Main", "Position1", -9), -9);
    EXPECT_EQ(store.ReadInt("Main", "Position2", -9), 5);
    EXPECT_TRUE(store.WriteString("Main", nullptr, nullptr));
    EXPECT_EQ(store.ReadInt("Main", "Position2", -9), -9);
}

TEST_F(ProfileStoreTest, DefaultFileIsInTheUsersConfigFolder) {
    const std::string config = (m_dir / "config").string();
    // The variable is set only around the constructor, and the checks run after the lambda has
    // returned, so the path must be settled while the store is being built.
    CProfileStore store = [&] {
        const CScopedEnv env("XDG_CONFIG_HOME", config.c_str());
        return CProfileStore();
    }();
    EXPECT_EQ(store.IniFile(), config + "/tavolix/tavolix.ini");
    // Neither the config folder nor the one below it exists yet; the write has to create both
    // before it can create the file.
    EXPECT_TRUE(store.WriteInt("Main", "Position1", 2));
    EXPECT_TRUE(fs::exists(store.IniFile()));
}

TEST_F(ProfileStoreTest, PackagePasswordIsASettingWithADefault) {
    CProfileStore store(m_path);
    EXPECT_EQ(settings::PackagePassword(store), kDefaultPackagePassword);
    // An empty stored password counts as not set, so the default applies again. ASSERT is used
    // because the check that follows means nothing if the write failed.
    ASSERT_TRUE(store.WriteString(settings::kSection, settings::kPackagePassword, ""));
    EXPECT_EQ(settings::PackagePassword(store), kDefaultPackagePassword);
    ASSERT_TRUE(store.WriteString(settings::kSection, settings::kPackagePassword, "other"));
    EXPECT_EQ(settings::PackagePassword(store), "other");
}

// Editors put a byte-order mark before "[Main]"; the password behind it still counts.
TEST_F(ProfileStoreTest, ByteOrderMarkHidesNoSetting) {
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the store first reads them.
    std::ofstream(m_path, std::ios::binary) << "\xEF\xBB\xBF[Main]\nPackagePassword=other\n";
    CProfileStore store(m_path);
    EXPECT_EQ(settings::PackagePassword(store), "other");
    EXPECT_TRUE(store.WriteInt("Main", "Position1", 3));
    // The mark stays in front and the new key joins the existing section; a store that failed to
    // recognise the header behind the mark would add a second [Main].
    EXPECT_EQ(ReadText(m_path), "\xEF\xBB\xBF[Main]\nPackagePassword=other\nPosition1=3\n");
}

// Each failure waits in the store, naming the file and the reason, until it is taken once;
// only the first one taken is marked as the first.
TEST_F(ProfileStoreTest, KeepsEachFailureUntilTaken) {
    // A plain file takes the name of the folder the settings path needs, so each attempt to write
    // below it fails with "Not a directory".
    std::ofstream(m_dir / "tavolix") << "";
    const std::string path = (m_dir / "tavolix" / "tavolix.ini").string();
    CProfileStore store(path);
    EXPECT_FALSE(store.TakeFailure());
    EXPECT_EQ(store.ReadInt("Main", "Position1", 4), 4);  // no file: no failure
    EXPECT_FALSE(store.TakeFailure());

    EXPECT_FALSE(store.WriteInt("Main", "Position1", 1));
    const std::string reason = "cannot write " + path + ": Not a directory";
    // LastError only looks: the same text is still there for TakeFailure below.
    EXPECT_EQ(store.LastError(), reason);
    // Refused for its content, since a line break would split the entry in two. This gives a
    // second failure with a different reason, which shows that failures queue in order.
    EXPECT_FALSE(store.WriteString("Main", "File1", "a\nb.tvx"));
    const auto first = store.TakeFailure();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, reason);
    EXPECT_TRUE(first->first);
    const auto second = store.TakeFailure();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->text,
              "cannot save Main/File1 in " + path + ": a value with a line break cannot be stored");
    EXPECT_FALSE(second->first);
    EXPECT_FALSE(store.TakeFailure());
    EXPECT_TRUE(store.WriteString("Main", "File1", nullptr));  // nothing to delete, no write
    EXPECT_FALSE(store.WriteInt("Main", "Position2", 1));
    // The queue was empty before this failure, yet it is not marked as first: the mark is given
    // once in the life of the store, not once per emptied queue.
    EXPECT_FALSE(store.TakeFailure()->first);
}

// In a batch the store reads the file once and writes it at the commit; a commit that fails
// is one failure however many writes it held, and the store then reads the file as it is.
TEST_F(ProfileStoreTest, BatchesReadOnceWriteOnceAndFailOnce) {
    CProfileStore store(m_path);
    ASSERT_TRUE(store.WriteString("Main", "File1", "/old.tvx"));
    {
        CProfileStore::CBatch batch(store);
        for (int n = 1; n <= 100; ++n) {
            const std::string key = settings::PositionKey(n);
            // No position is stored yet, so each read falls back to its default n and that is what
            // gets written: Position1=1 up to Position100=100.
            EXPECT_TRUE(store.WriteInt("Main", key.c_str(), store.ReadInt("Main", key.c_str(), n)));
        }
        EXPECT_TRUE(store.WriteString("Main", "File1", "/new.tvx"));
        EXPECT_EQ(store.ReadString("Main", "File1", ""), "/new.tvx");
        // A separate store reads the disk, where the old value remains until the commit, while the
        // batching store already answers with its pending one.
        EXPECT_EQ(CProfileStore(m_path).ReadString("Main", "File1", ""), "/old.tvx");
        {
            CProfileStore::CBatch inner(store);  // joins the outer one
            EXPECT_TRUE(store.WriteInt("Main", "Position1", 7));
        }
        // The end of the inner batch must not write; only the outer one does, so the disk still
        // has no Position1.
        EXPECT_EQ(CProfileStore(m_path).ReadInt("Main", "Position1", -1), -1);
    }
    CProfileStore other(m_path);
    EXPECT_EQ(other.ReadString("Main", "File1", ""), "/new.tvx");
    // The outer batch committed when its scope closed, without a call to Commit. The inner write
    // of 7 came after the loop's 1 and wins.
    EXPECT_EQ(other.ReadInt("Main", "Position1", -1), 7);
    EXPECT_EQ(other.ReadInt("Main", "Position100", -1), 100);
    EXPECT_FALSE(store.TakeFailure());

    // A file where the folder should be: every write fails, one failure for the batch.
    std::ofstream(m_dir / "tavolix") << "";
    CProfileStore blocked((m_dir / "tavolix" / "tavolix.ini").string());
    {
        CProfileStore::CBatch batch(blocked);
        for (int n = 1; n <= 10; ++n)
            blocked.WriteInt("Main", settings::PositionKey(n).c_str(), n);
        EXPECT_FALSE(batch.Commit());
        // The failed commit dropped the ten pending values; otherwise this would read 1.
        EXPECT_EQ(blocked.ReadInt("Main", "Position1", -1), -1);
        // The batch object is still alive after its failed commit. This write fails too, but the
        // two takes below show that it adds no failure of its own.
        EXPECT_FALSE(blocked.WriteInt("Main", "Position1", 1));
    }
    ASSERT_TRUE(blocked.TakeFailure());
    EXPECT_FALSE(blocked.TakeFailure());
}

}  // namespace
