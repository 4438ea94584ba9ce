// Test helpers for package files: a private folder per test and packages written in one call.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "PackageLoader.h"
#include "ZipArchive.h"

// The loader's messages, kept for the test to read.
class MessageRecorder : public IMessageSink {
public:
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;
};

// A fresh folder for the running test under the test's TMPDIR.
inline std::filesystem::path TestFolder() {
    const char* tmp = std::getenv("TMPDIR");
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    const std::filesystem::path folder =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "packages" / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// Writes `stream` as the one member of a package, the way the package tool does.
inline void WritePackage(const std::filesystem::path& path, std::string_view stream,
                         ZipEncryption encryption = ZipEncryption::ZipCrypto,
                         const std::string& password = std::string(kDefaultPackagePassword),
                         std::string_view member = "data.bin",
                         ZipCompression compression = ZipCompression::Deflate) {
    std::string error;
    ASSERT_TRUE(WriteSingleMemberZip(path.string(), member, stream, password, encryption, &error,
                                     compression))
        << error;
}
