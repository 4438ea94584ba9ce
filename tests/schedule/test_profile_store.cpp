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

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ProfileStoreTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(store.ReadString("Main", "File1", nullptr), "");

    EXPECT_TRUE(store.WriteString("Main", "File1", "/opt/tavolix/a.tvx"));
    EXPECT_TRUE(store.WriteInt("Main", "Position1", -1));
    EXPECT_TRUE(store.WriteInt("Main", "Position3", 12));
    EXPECT_TRUE(store.WriteInt("Main", "Position10", -2147483647 - 1));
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
    EXPECT_TRUE(store.WriteInt("Main", "Position3", 13));
    EXPECT_EQ(other.ReadInt("Main", "Position3", 0), 13);
}

TEST_F(ProfileStoreTest, LongStringsComeBackCut) {
    CProfileStore store(m_path);
    const std::string path = "/" + std::string(5000, 'p') + ".tvx";
    EXPECT_TRUE(store.WriteString("Main", "File1", path.c_str()));
    EXPECT_EQ(store.ReadString("Main", "File1", ""), path.substr(0, 4095));
}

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
    CProfileStore store = [&] {
        const CScopedEnv env("XDG_CONFIG_HOME", config.c_str());
        return CProfileStore();
    }();
    EXPECT_EQ(store.IniFile(), config + "/tavolix/tavolix.ini");
    EXPECT_TRUE(store.WriteInt("Main", "Position1", 2));
    EXPECT_TRUE(fs::exists(store.IniFile()));
}

TEST_F(ProfileStoreTest, PackagePasswordIsASettingWithADefault) {
    CProfileStore store(m_path);
    EXPECT_EQ(settings::PackagePassword(store), kDefaultPackagePassword);
    ASSERT_TRUE(store.WriteString(settings::kSection, settings::kPackagePassword, ""));
    EXPECT_EQ(settings::PackagePassword(store), kDefaultPackagePassword);
    ASSERT_TRUE(store.WriteString(settings::kSection, settings::kPackagePassword, "other"));
    EXPECT_EQ(settings::PackagePassword(store), "other");
}

}  // namespace
