// A reader whose libzip cannot be loaded: every package fails as an unreadable file, typed and
// told, and nothing crashes. Built with a library name that does not exist.
#include <gtest/gtest.h>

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

TEST(LibzipMissing, OpenFailsAsAnIoErrorThatNamesTheLibrary) {
    CZipArchive zip;
    for (int attempt = 0; attempt < 2; ++attempt) {  // tried again, failing alike
        EXPECT_FALSE(zip.Open(kPackage));
        EXPECT_FALSE(zip.IsOpen());
        EXPECT_EQ(zip.LastError(), ZipError::Io);
        EXPECT_NE(zip.LastErrorText().find("libtavolix-absent"), std::string::npos)
            << zip.LastErrorText();
    }
    EXPECT_EQ(zip.FindFile("data.bin"), -1);
    EXPECT_EQ(zip.OpenFile(0), nullptr);

    // The file's own faults are still told apart: they are found before the library is needed.
    EXPECT_FALSE(zip.Open(TAVOLIX_BIN_DIR "/no-such.tvx"));
    EXPECT_EQ(zip.LastError(), ZipError::NotFound);
    EXPECT_EQ(zip.LastErrorText(), ZipErrorText(ZipError::NotFound));
}

TEST(LibzipMissing, TheLoaderTellsTheUserAsForAnUnreadablePackage) {
    MessageRecorder messages;
    CPackageLoader loader(kDefaultPackagePassword, messages);
    const LoadOutcome outcome = loader.LoadEntry(kPackage, 3);
    EXPECT_EQ(outcome.result, 0);
    EXPECT_EQ(outcome.entry, nullptr);
    EXPECT_EQ(outcome.position, 3);
    EXPECT_EQ(messages.messages, std::vector<std::string>{std::string(kMsgFileNotFound)});
}

}  // namespace
