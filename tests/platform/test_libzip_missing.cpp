// A reader whose libzip and libcrypto cannot be loaded: ZipCrypto packages read as ever, AES
// members fail as an unreadable file, typed and told, and nothing crashes. Built with library
// names that do not exist.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PackageLoader.h"
#include "ZipArchive.h"

namespace {

const std::string kPackage = TAVOLIX_BIN_DIR "/sample.tvx";

class MessageRecorder : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

std::string AesPackage() {
    const std::string path = (std::filesystem::temp_directory_path() / "aes.tvx").string();
    std::string error;
    EXPECT_TRUE(WriteSingleMemberZip(path, "data.bin", "irrelevant", kDefaultPackagePassword,
                                     ZipEncryption::Aes256, &error))
        << error;
    return path;
}

TEST(LibzipMissing, ZipCryptoPackagesNeedNoLibrary) {
    MessageRecorder messages;
    CPackageLoader loader(kDefaultPackagePassword, messages);
    EXPECT_EQ(loader.LoadEntry(kPackage, 0).result, 1);
    EXPECT_TRUE(messages.messages.empty());
}

TEST(LibzipMissing, AnAesMemberFailsAsAnIoErrorThatNamesTheLibrary) {
    CZipArchive zip;
    ASSERT_TRUE(zip.Open(AesPackage()));
    zip.SetPassword(kDefaultPackagePassword);
    for (int attempt = 0; attempt < 2; ++attempt) {  // tried again, failing alike
        EXPECT_EQ(zip.OpenFile(zip.FindFile("data.bin")), nullptr);
        EXPECT_EQ(zip.LastError(), ZipError::Io);
        EXPECT_NE(zip.LastErrorText().find("libtavolix-absent-crypto"), std::string::npos)
            << zip.LastErrorText();
    }

    // The file's own faults are still told apart, and no longer named after the library.
    EXPECT_FALSE(zip.Open(TAVOLIX_BIN_DIR "/no-such.tvx"));
    EXPECT_EQ(zip.LastError(), ZipError::NotFound);
    EXPECT_EQ(zip.LastErrorText(), ZipErrorText(ZipError::NotFound));
}

TEST(LibzipMissing, TheLoaderTellsTheUserAsForAnUnreadablePackage) {
    MessageRecorder messages;
    CPackageLoader loader(kDefaultPackagePassword, messages);
    const LoadOutcome outcome = loader.LoadEntry(AesPackage(), 3);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.entry, nullptr);
    EXPECT_EQ(outcome.position, 3);
    EXPECT_EQ(messages.messages, std::vector<std::string>{std::string(kMsgFileNotFound)});
}

}  // namespace
