// tavolix-pack end to end, in-process: inputs, create, list, next, dump, and other ZIP tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PackTool.h"
#include "PackageContent.h"
#include "PackagePassword.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun Pack(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = RunPackTool(args, out, err);
    return {code, out.str(), err.str()};
}

class PackToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
};

bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

const char* kThreeEntries = R"({"entries": [
    {"caption": "One", "lines": ["first line", "second line"]},
    {"caption": "Two", "lines": []},
    {"caption": "Drei \u00fc", "lines": ["\u00e4"]}]})";

}  // namespace

TEST(PackageSource, PlainTextAndTsvForms) {
    const PackageContent text = ParsePlainTextSource(
        "\xEF\xBB\xBF"
        "Cap A\r\nline 1\r\n\r\n\r\nCap B\n  \nCap C\nx\ny\n");
    ASSERT_EQ(text.entries.size(), 3u);
    EXPECT_EQ(text.entries[0].caption, "Cap A");
    EXPECT_EQ(text.entries[0].lines, std::vector<std::string>{"line 1"});
    EXPECT_TRUE(text.entries[1].lines.empty());
    EXPECT_EQ(text.entries[2].lines, (std::vector<std::string>{"x", "y"}));

    const PackageContent tsv = ParseTsvSource("front\tback\t\t\nonly\n\nq\t\tafter gap\n");
    ASSERT_EQ(tsv.entries.size(), 3u);
    EXPECT_EQ(tsv.entries[0].lines, std::vector<std::string>{"back"});
    EXPECT_TRUE(tsv.entries[1].lines.empty());
    EXPECT_EQ(tsv.entries[2].lines, (std::vector<std::string>{"", "after gap"}));
}

TEST(PackageSource, JsonHeaderDefaultsAndErrors) {
    const PackageContent content = ParseJsonSource(R"({"entries": [{"caption": "c"}]})", "in");
    EXPECT_EQ(content.header.caption, "1.0");
    EXPECT_EQ(content.header.value, 1u);
    EXPECT_TRUE(content.entries[0].lines.empty());

    for (const char* bad : {"[1]", "{}", R"({"entries": [{"caption": 5}]})",
                            R"({"entries": [{"lines": [1]}]})", R"({"header": {"value": 300},
                            "entries": []})",
                            "{not json"}) {
        EXPECT_THROW(ParseJsonSource(bad, "in"), std::runtime_error) << bad;
    }
}

// The tool's stream for the worked example is byte for byte the 84-byte reference.
TEST_F(PackToolTest, DumpOfTheWorkedExampleIsExact) {
    const std::string input = Write("in.json", R"({"header": {"caption": "1.0"}, "entries": [
        {"caption": "Hello", "lines": ["World"]}, {"caption": "", "lines": []}]})");
    ASSERT_EQ(Pack({"create", Path("p.tvx"), input}).code, kExitOk);
    const ToolRun dump = Pack({"dump", Path("p.tvx")});
    ASSERT_EQ(dump.code, kExitOk) << dump.err;
    const std::string expected = std::string(
        "\xFF\xFF\x00\x00\x08\x00"
        "CVersion"
        "\x03"
        "1.0"
        "\x07_EMPTY_"
        "\x01\x00\x00\x00"
        "\x07_EMPTY_"
        "\x02\x00"
        "\xFF\xFF\x00\x00\x08\x00"
        "CObjData"
        "\x01\x00\x00\x00"
        "\x05Hello"
        "\x05World"
        "\x03\x80"
        "\x00\x00\x00\x00"
        "\x07_EMPTY_",
        84);
    EXPECT_EQ(dump.out, expected);
}

TEST_F(PackToolTest, CreateListNextRoundTrip) {
    for (const char* encryption : {"zipcrypto", "aes256"}) {
        SCOPED_TRACE(encryption);
        const std::string package = Path(std::string(encryption) + ".tvx");
        const ToolRun created =
            Pack({"create", package, Write("in.json", kThreeEntries), "--encryption", encryption});
        ASSERT_EQ(created.code, kExitOk) << created.err;

        const ToolRun list = Pack({"list", package, "--json"});
        ASSERT_EQ(list.code, kExitOk) << list.err;
        const json listed = json::parse(list.out);
        EXPECT_EQ(listed["count"], 3);
        EXPECT_EQ(listed["header"]["caption"], "1.0");
        EXPECT_EQ(listed["entries"][2]["caption"], "Drei \u00fc");
        EXPECT_EQ(listed["entries"][0]["lines"], json({"first line", "second line"}));

        // The position walks on and wraps after the last entry, as in the program.
        const std::vector<std::pair<std::string, int>> walk{{"-1", 1}, {"0", 1}, {"1", 2},
                                                            {"2", 3},  {"3", 1}, {"7", 1}};
        for (const auto& [position, after] : walk) {
            const ToolRun next = Pack({"next", package, position, "--json"});
            ASSERT_EQ(next.code, kExitOk) << next.err;
            const json result = json::parse(next.out);
            EXPECT_EQ(result["result"], 1);
            EXPECT_EQ(result["position"], after) << "from " << position;
            EXPECT_EQ(result["entry"]["class"], "CObjData");
        }
        const json second = json::parse(Pack({"next", package, "1", "--json"}).out);
        EXPECT_EQ(second["entry"]["caption"], "Two");
        EXPECT_EQ(second["entry"]["lines"], json::array());
    }
}

TEST_F(PackToolTest, NextReportsTheLoadersMessage) {
    const ToolRun missing = Pack({"next", Path("absent.tvx"), "4", "--json"});
    EXPECT_EQ(missing.code, kExitFailure);
    EXPECT_EQ(missing.err, "File not found!\n");
    const json result = json::parse(missing.out);
    EXPECT_EQ(result["result"], 0);
    EXPECT_EQ(result["position"], 4);
    EXPECT_EQ(result["message"], "File not found!");

    const std::string wrongName = Write("package.zip", "irrelevant");
    EXPECT_EQ(Pack({"next", wrongName, "0"}).err, "File extension is not correct !\n");
}

TEST_F(PackToolTest, EmptyPackageLoadsWithoutEntry) {
    ASSERT_EQ(Pack({"create", Path("e.tvx"), Write("e.txt", "\n\n"), "--allow-empty"}).code, kExitOk);
    const json result = json::parse(Pack({"next", Path("e.tvx"), "-3", "--json"}).out);
    EXPECT_EQ(result["result"], 1);
    EXPECT_EQ(result["position"], 0);
    EXPECT_TRUE(result["entry"].is_null());
}

TEST_F(PackToolTest, UsageErrorsExitWithTwo) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"frobnicate"},
             {"list"},
             {"next", "a.tvx", "x"},
             {"create", "o.tvx", "i.json", "--encryption", "rot13"},
             {"list", "a.tvx", "--bogus"}}) {
        const ToolRun run = Pack(args);
        EXPECT_EQ(run.code, kExitUsage);
        EXPECT_FALSE(run.err.empty());
    }
    const ToolRun help = Pack({"--help"});
    EXPECT_EQ(help.code, kExitOk);
    EXPECT_NE(help.out.find("create OUTPUT INPUT"), std::string::npos);
}

TEST_F(PackToolTest, FailedCreateLeavesNoOutput) {
    const ToolRun run = Pack({"create", Path("out.tvx"), Write("bad.json", "{\"entries\": 3}")});
    EXPECT_EQ(run.code, kExitFailure);
    EXPECT_FALSE(fs::exists(Path("out.tvx")));
    EXPECT_EQ(Pack({"create", Path("no/such/folder/out.tvx"), Write("ok.txt", "a\n")}).code,
              kExitFailure);
}

// Packages made by other ZIP tools from our stream read back, and ours open in them.
TEST_F(PackToolTest, OtherZipToolsBothWays) {
    ASSERT_EQ(Pack({"create", Path("ours.tvx"), Write("in.json", kThreeEntries)}).code, kExitOk);
    const std::string stream = Pack({"dump", Path("ours.tvx")}).out;
    const std::string password = kDefaultPackagePassword;
    const fs::path work = m_dir / "work";
    fs::create_directories(work);
    std::ofstream(work / "data.bin", std::ios::binary) << stream;
    const std::string cd = "cd '" + work.string() + "' && ";

    struct Maker {
        const char* tool;
        std::string command;
    };
    const std::vector<Maker> makers{
        {"zip", "zip -q -P " + password + " ../zip.tvx data.bin"},
        {"7z", "7z a -bd -tzip -mem=AES256 -p" + password + " ../7z.tvx data.bin >/dev/null"},
    };
    for (const Maker& maker : makers) {
        if (!HaveTool(maker.tool))
            continue;
        SCOPED_TRACE(maker.tool);
        ASSERT_EQ(std::system((cd + maker.command).c_str()), 0);
        const std::string package = Path(std::string(maker.tool) + ".tvx");
        const ToolRun dump = Pack({"dump", package});
        ASSERT_EQ(dump.code, kExitOk) << dump.err;
        EXPECT_EQ(dump.out, stream);
        const json next = json::parse(Pack({"next", package, "2", "--json"}).out);
        EXPECT_EQ(next["entry"]["caption"], "Drei \u00fc");
        EXPECT_EQ(next["position"], 3);
    }
    if (HaveTool("unzip")) {
        const std::string out = (m_dir / "unzipped").string();
        ASSERT_EQ(
            std::system(("unzip -q -P " + password + " -d '" + out + "' '" + Path("ours.tvx") + "'")
                            .c_str()),
            0);
        std::ifstream in(out + "/data.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), stream);
    }
}
