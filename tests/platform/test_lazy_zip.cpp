// Packages read with libzip loaded while an archive is open: none of it is mapped before the
// first read or after the last, and every kind of package reads as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "PackageLoader.h"
#include "ZipArchive.h"

namespace fs = std::filesystem;

namespace {

// Whether a library whose file name starts with `name` is mapped into this process.
bool Mapped(std::string_view name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/" + std::string(name)) != std::string::npos)
            return true;
    }
    return false;
}

class MessageRecorder : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// The sample text packed by the package tool, in a folder of its own with default settings.
fs::path Pack(const std::string& encryption) {
    const char* tmp = std::getenv("TMPDIR");
    const fs::path folder = fs::path(tmp != nullptr ? tmp : "/tmp") / "lazy-zip";
    fs::create_directories(folder / "config");
    const fs::path package = folder / (encryption + ".tvx");
    const std::string command = "env XDG_CONFIG_HOME='" + (folder / "config").string() + "' '" +
                                TAVOLIX_BIN_DIR "/tavolix-pack' create '" + package.string() +
                                "' '" TAVOLIX_SAMPLE_TEXT "' --encryption " + encryption;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return package;
}

// Each test runs in a process of its own, so each starts without libzip.
TEST(LazyZip, LibzipIsMappedOnlyWhileAnArchiveIsOpen) {
    EXPECT_FALSE(Mapped("libzip.so"));
    EXPECT_FALSE(Mapped("libcrypto.so"));
    EXPECT_FALSE(Mapped("libbz2.so"));

    // A package that fails before the archive is opened loads nothing.
    MessageRecorder messages;
    CPackageLoader loader(kDefaultPackagePassword, messages);
    EXPECT_EQ(loader.LoadEntry("missing.tvx", 0).result, 0);
    EXPECT_FALSE(Mapped("libzip.so"));

    const fs::path package = Pack("zipcrypto");
    {
        CZipArchive zip;
        CZipArchive second;
        ASSERT_TRUE(zip.Open(package.string()));
        ASSERT_TRUE(second.Open(package.string()));
        EXPECT_TRUE(Mapped("libzip.so"));
        zip.Close();
        EXPECT_TRUE(Mapped("libzip.so")) << "unloaded under an open archive";
        EXPECT_GE(second.FindFile("data.bin"), 0);
    }
    EXPECT_FALSE(Mapped("libzip.so"));
    EXPECT_FALSE(Mapped("libbz2.so"));

    // A whole load, twice: loaded for each read, gone after it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loader.LoadEntry(package.string(), i).result, 1);
        EXPECT_FALSE(Mapped("libzip.so"));
    }
}

TEST(LazyZip, EveryEncryptionReadsAfterTheLoad) {
    for (const std::string encryption : {"zipcrypto", "aes256"}) {
        SCOPED_TRACE(encryption);
        const fs::path package = Pack(encryption);
        MessageRecorder messages;
        CPackageLoader loader(kDefaultPackagePassword, messages);
        const LoadOutcome first = loader.LoadEntry(package.string(), 0);
        ASSERT_EQ(first.result, 1) << (messages.messages.empty() ? "" : messages.messages[0]);
        ASSERT_NE(first.Entry(), nullptr);
        EXPECT_EQ(loader.LoadEntry(package.string(), first.position).position, first.position + 1);

        // libzip's errors still reach the user through the table.
        CPackageLoader wrong("not the password", messages);
        messages.messages.clear();
        EXPECT_EQ(wrong.LoadEntry(package.string(), 0).result, 0);
        EXPECT_EQ(messages.messages, std::vector<std::string>{std::string(kMsgCannotRead)});
    }
}

}  // namespace
