// Packages read without libzip unless a member needs it: ZipCrypto packages never map libzip or
// libcrypto (which stays once loaded), AES members load libcrypto alone, members of other methods
// load libzip while their archive is open, and every kind of package reads as before.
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

std::string ReadWhole(IByteSource& source) {
    std::string data;
    std::byte buffer[4096];
    std::ptrdiff_t got = 0;
    while ((got = source.Read(buffer, sizeof buffer)) > 0)
        data.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(got));
    EXPECT_EQ(got, 0) << source.ErrorText();
    return data;
}

bool NothingOfLibzipMapped() {
    return !Mapped("libzip.so") && !Mapped("libcrypto.so") && !Mapped("libbz2.so");
}

// Each test runs in a process of its own, so each starts without libzip.
TEST(LazyZip, ZipCryptoPackagesNeverMapLibzipOrLibcrypto) {
    EXPECT_TRUE(NothingOfLibzipMapped());

    // A package that fails before the archive is opened loads nothing.
    MessageRecorder messages;
    CPackageLoader loader(kDefaultPackagePassword, messages);
    EXPECT_EQ(loader.LoadEntry("missing.tvx", 0).result, 0);

    const fs::path package = Pack("zipcrypto");
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(package.string()));
        zip.SetPassword(kDefaultPackagePassword);
        auto member = zip.OpenFile(zip.FindFile("data.bin"));
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(zip.LastDecoder(), ZipDecoder::DirectZipCrypto);
        EXPECT_FALSE(ReadWhole(*member).empty());
        EXPECT_TRUE(NothingOfLibzipMapped());
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(loader.LoadEntry(package.string(), i).result, 1);
    EXPECT_TRUE(NothingOfLibzipMapped());
}

TEST(LazyZip, AnAesMemberLoadsLibcryptoAndNoLibzip) {
    const fs::path package = Pack("aes256");
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(package.string()));
        EXPECT_GE(zip.FindFile("data.bin"), 0);
        EXPECT_FALSE(Mapped("libcrypto.so")) << "the directory needs no libcrypto";
        zip.SetPassword(kDefaultPackagePassword);
        auto member = zip.OpenFile(zip.FindFile("data.bin"));
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(zip.LastDecoder(), ZipDecoder::DirectAes);
        EXPECT_TRUE(Mapped("libcrypto.so"));
        EXPECT_FALSE(ReadWhole(*member).empty());
    }
    EXPECT_FALSE(Mapped("libzip.so"));
    EXPECT_FALSE(Mapped("libbz2.so"));
}

TEST(LazyZip, AMemberOfAnotherMethodLoadsLibzipWhileItsArchiveIsOpen) {
    if (std::system("command -v zip >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "zip is not installed";
    const fs::path folder = Pack("zipcrypto").parent_path();
    const fs::path archive = folder / "bzip2.zip";
    fs::remove(archive);
    fs::copy_file(TAVOLIX_SAMPLE_TEXT, folder / "sample.txt", fs::copy_options::overwrite_existing);
    const std::string command =
        "cd '" + folder.string() + "' && zip -q -Z bzip2 '" + archive.string() + "' sample.txt";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    {
        CZipArchive zip;
        ASSERT_TRUE(zip.Open(archive.string()));
        auto member = zip.OpenFile(zip.FindFile("sample.txt"));
        ASSERT_NE(member, nullptr) << zip.LastErrorText();
        EXPECT_EQ(zip.LastDecoder(), ZipDecoder::Libzip);
        EXPECT_TRUE(Mapped("libzip.so"));
        EXPECT_FALSE(ReadWhole(*member).empty());
        member.reset();
        EXPECT_TRUE(Mapped("libzip.so")) << "unloaded under an open archive";
    }
    EXPECT_FALSE(Mapped("libzip.so"));
    EXPECT_FALSE(Mapped("libbz2.so"));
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
