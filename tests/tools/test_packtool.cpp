// tavolix-pack end to end: inputs, limits, create, list, next, dump and other ZIP tools
// in-process; output failures, standard streams, links and permissions through the binary.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Limits.h"
#include "PackTool.h"
#include "PackageContent.h"
#include "PackagePassword.h"
#include "ZipArchive.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Tests the pack tool through its command line and the parsers behind it directly. Pack runs
// RunPackTool in-process on string streams; Shell runs the built binary where real descriptors,
// limits or users matter, and both return the same ToolRun. The fixture gives each test an empty
// folder, in which Write makes inputs and Path names outputs. A typical case creates a package,
// reads it back with list, next or dump, and checks exit code, messages and which files exist
// afterwards.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Nothing reaches the process's own standard streams: `input` plays standard input, and both
// outputs come back as strings.
ToolRun Pack(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = RunPackTool(args, in, out, err);
    return {code, out.str(), err.str()};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Reads bytes unchanged, line ends included. A file that cannot be opened gives an empty string,
// so a caller comparing two files has to check that they are not empty.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The macro has to be a string literal, since it is joined with the name at compile time.
const std::string kTool = TAVOLIX_BIN_DIR "/tavolix-pack";

class PackToolTest : public ::testing::Test {
protected:
    // The folder carries the test's name, and whatever an earlier run left in it goes first; the
    // checks that a file does not exist rely on that.
    void SetUp() override {
        m_dir = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    // Replaces a file of the same name. The temporary stream closes at the end of its statement,
    // so the text is in the file before a command reads it. The returned path can go straight into
    // an argument list.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = m_dir / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // Only builds the name; no file is made.
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    // Runs a shell script (the real binary is $T) in the test's folder.
    ToolRun Shell(const std::string& script) const {
        // The parentheses put the whole script, with its pipes and && chains, in a subshell, so
        // one redirection catches the output of all its commands. A cd or ulimit in the script
        // ends with the subshell, and .out and .err still land in m_dir. A redirection inside the
        // script takes precedence for its own command.
        const std::string command = "cd '" + m_dir.string() + "' && export T='" + kTool + "' && (" +
                                    script + ") >.out 2>.err";
        // std::system returns a wait status, not an exit code, so it is unpacked here; a shell
        // ended by a signal gives -1.
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(m_dir / ".out"),
                ReadFile(m_dir / ".err")};
    }
    fs::path m_dir;
};

// "command -v" exits with 0 when the shell can find the program.
bool HaveTool(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

const char* kThreeEntries = R"({"entries": [
    {"caption": "One", "lines": ["first line", "second line"]},
    {"caption": "Two", "lines": []},
    {"caption": "Drei \u00fc", "lines": ["\u00e4"]}]})";

}  // namespace

// The byte order mark must not end up in the first caption. Two blank lines in a row separate like
// one, and a line of two blanks separates as well, which leaves "Cap B" without lines. The literal
// is split after \xBF because the C of "Cap" is a hex digit and would join the escape.
TEST(PackageSource, PlainTextAndTsvForms) {
    const PackageContent text = ParsePlainTextSource(
        "\xEF\xBB\xBF"
        "Cap A\r\nline 1\r\n\r\n\r\nCap B\n  \nCap C\nx\ny\n");
    ASSERT_EQ(text.entries.size(), 3u);
    EXPECT_EQ(text.entries[0].caption, "Cap A");
    EXPECT_EQ(text.entries[0].lines, std::vector<std::string>{"line 1"});
    EXPECT_TRUE(text.entries[1].lines.empty());
    // The extra parentheses keep the macro from taking the comma in the braces as the start of
    // another argument.
    EXPECT_EQ(text.entries[2].lines, (std::vector<std::string>{"x", "y"}));

    // Each row is an entry, and its first field the caption. Empty fields at the end are dropped,
    // so "front" keeps just "back"; an empty field in the middle stays as an empty line, as in
    // "q". The empty row makes no entry.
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

    // In turn: no object at the top, no entries, a caption and a line that are numbers, a header
    // value of 300, and text that is not JSON.
    for (const char* bad : {"[1]", "{}", R"({"entries": [{"caption": 5}]})",
                            R"({"entries": [{"lines": [1]}]})", R"({"header": {"value": 300},
                            "entries": []})",
                            "{not json"}) {
        // The JSON library's own exceptions derive from std::exception but not from
        // std::runtime_error, so the parser has to turn them into one for this to pass.
        EXPECT_THROW(ParseJsonSource(bad, "in"), std::runtime_error) << bad;
    }
}

// The tool's stream for the worked example is byte for byte the 84-byte reference.
TEST_F(PackToolTest, DumpOfTheWorkedExampleIsExact) {
    // The second entry is empty in both caption and lines, so the stream has to show how empty
    // text is written.
    const std::string input = Write("in.json", R"({"header": {"caption": "1.0"}, "entries": [
        {"caption": "Hello", "lines": ["World"]}, {"caption": "", "lines": []}]})");
    ASSERT_EQ(Pack({"create", Path("p.tvx"), input}).code, kExitOk);
    const ToolRun dump = Pack({"dump", Path("p.tvx")});
    ASSERT_EQ(dump.code, kExitOk) << dump.err;
    // The length is given because the text holds zero bytes, at which the constructor would
    // otherwise stop. Where a letter or digit that is also a hex digit follows an escape, as in
    // "CVersion" or "1.0", the literal is split, or the escape would swallow it.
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
    // The reading commands are not told the encryption; they have to recognise it from the
    // package.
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
        // With three entries, positions 0 to 2 load that entry and return one more. Everything
        // outside that range starts over: -1, 7, and the 3 that the last entry itself returned all
        // load the first entry and give 1.
        for (const auto& [position, after] : walk) {
            const ToolRun next = Pack({"next", package, position, "--json"});
            ASSERT_EQ(next.code, kExitOk) << next.err;
            const json result = json::parse(next.out);
            EXPECT_EQ(result["result"], 1);
            EXPECT_EQ(result["position"], after) << "from " << position;
            EXPECT_EQ(result["entry"]["class"], "CObjData");
        }
        // Position 1 is the second entry. Its missing lines come out as an empty array, not as
        // null.
        const json second = json::parse(Pack({"next", package, "1", "--json"}).out);
        EXPECT_EQ(second["entry"]["caption"], "Two");
        EXPECT_EQ(second["entry"]["lines"], json::array());
    }
}

TEST_F(PackToolTest, NextReportsTheLoadersMessage) {
    // A failed load reports the position it was given, here 4, so the caller's place in the
    // package is not lost. With --json the message appears both in the result and on the error
    // stream.
    const ToolRun missing = Pack({"next", Path("absent.tvx"), "4", "--json"});
    EXPECT_EQ(missing.code, kExitFailure);
    EXPECT_EQ(missing.err, "File not found!\n");
    const json result = json::parse(missing.out);
    EXPECT_EQ(result["result"], 0);
    EXPECT_EQ(result["position"], 4);
    EXPECT_EQ(result["message"], "File not found!");

    // The file exists, so it is the name's ending that is refused.
    const std::string wrongName = Write("package.zip", "irrelevant");
    EXPECT_EQ(Pack({"next", wrongName, "0"}).err, "File extension is not correct !\n");
}

// Without the settings the password is unknown: the reason and the tool's failure status.
TEST_F(PackToolTest, NextTellsWhyTheSettingsCannotBeRead) {
    ASSERT_EQ(Pack({"create", Path("p.tvx"), Write("in.json", kThreeEntries)}).code, kExitOk);
    // Makes a folder named tavolix.ini where the settings file is expected. Root could still read
    // a file without permissions, but for no user is a folder a regular file.
    fs::create_directories(m_dir / "config" / "tavolix" / "tavolix.ini");
    for (const char* command : {"next p.tvx 0", "next p.tvx 0 --json"}) {
        const ToolRun run = Shell("XDG_CONFIG_HOME=\"$PWD/config\" $T " + std::string(command));
        EXPECT_EQ(run.code, kExitFailure) << command;
        EXPECT_TRUE(Contains(run.err, "tavolix.ini")) << command << ": " << run.err;
        EXPECT_TRUE(Contains(run.err, "not a regular file")) << command << ": " << run.err;
    }
}

TEST_F(PackToolTest, EmptyPackageLoadsWithoutEntry) {
    // Two line ends hold no entry, which create refuses unless --allow-empty is given.
    ASSERT_EQ(Pack({"create", Path("e.tvx"), Write("e.txt", "\n\n"), "--allow-empty"}).code,
              kExitOk);
    // Loading an empty package succeeds: result is 1, the entry is null, and any position, here
    // -3, becomes 0.
    const json result = json::parse(Pack({"next", Path("e.tvx"), "-3", "--json"}).out);
    EXPECT_EQ(result["result"], 1);
    EXPECT_EQ(result["position"], 0);
    EXPECT_TRUE(result["entry"].is_null());
}

TEST_F(PackToolTest, UsageErrorsExitWithTwo) {
    // None of these files exist, so the arguments must be judged before a file is opened;
    // otherwise the code would be kExitFailure.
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
    // The parent folders are not created for the caller; a path through a folder that does not
    // exist fails.
    EXPECT_EQ(Pack({"create", Path("no/such/folder/out.tvx"), Write("ok.txt", "a\n")}).code,
              kExitFailure);
}

// Packages made by other ZIP tools from our stream read back, and ours open in them.
TEST_F(PackToolTest, OtherZipToolsBothWays) {
    ASSERT_EQ(Pack({"create", Path("ours.tvx"), Write("in.json", kThreeEntries)}).code, kExitOk);
    // The decrypted stream is the reference for both directions: other tools pack it, and
    // unpacking our package must give it back.
    const std::string stream = Pack({"dump", Path("ours.tvx")}).out;
    const std::string password = kDefaultPackagePassword;
    const fs::path work = m_dir / "work";
    fs::create_directories(work);
    std::ofstream(work / "data.bin", std::ios::binary) << stream;
    // The tools run inside the folder so that the member is stored as plain data.bin, without a
    // path; the packages go one level up.
    const std::string cd = "cd '" + work.string() + "' && ";

    struct Maker {
        const char* tool;
        std::string command;
    };
    const std::vector<Maker> makers{
        {"zip", "zip -q -P " + password + " ../zip.tvx data.bin"},
        {"7z", "7z a -bd -tzip -mem=AES256 -p" + password + " ../7z.tvx data.bin >/dev/null"},
    };
    // A tool that is not installed is passed over, and the remaining ones are still tried.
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
    // The package was created without --encryption, so the default has to be one that unzip can
    // open.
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

// Editors and old Macs end lines in CR alone; every ending reads as the same entries.
TEST(PackageSource, EveryLineEndReadsTheSame) {
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        // Puts the line end under test in place of each "|": with CRLF, "A|a 1" becomes "A\r\na
        // 1". The search restarts at the front each time, which ends because no line end contains
        // a "|".
        const auto with = [&](std::string text) {
            for (std::size_t at = text.find('|'); at != std::string::npos; at = text.find('|'))
                text.replace(at, 1, end);
            return text;
        };
        const PackageContent text = ParsePlainTextSource(with("A|a 1|a 2||B|b 1|"));
        ASSERT_EQ(text.entries.size(), 2u);
        EXPECT_EQ(text.entries[0].lines, (std::vector<std::string>{"a 1", "a 2"}));
        EXPECT_EQ(text.entries[1].caption, "B");
        const PackageContent tsv = ParseTsvSource(with("q\tr|s\tt"));
        ASSERT_EQ(tsv.entries.size(), 2u);
        EXPECT_EQ(tsv.entries[1].lines, std::vector<std::string>{"t"});
    }
    // CR then CRLF are two line ends: an empty line between, so two entries.
    EXPECT_EQ(ParsePlainTextSource("A\r\r\nB\r\n").entries.size(), 2u);
}

namespace {

// The package as it would be without the tool's checks: the stream the reader must refuse.
void WriteUnchecked(const std::string& path, const PackageContent& content) {
    // ASSERT_TRUE returns from the function it stands in, so this helper must return void; the
    // caller goes on after a failure. The error text is read only once the call has failed, when
    // it is filled in.
    std::string error;
    ASSERT_TRUE(WriteSingleMemberZip(path, "data.bin", BuildPackageStream(content),
                                     std::string(kDefaultPackagePassword), ZipEncryption::ZipCrypto,
                                     &error))
        << error;
}

// Turns the content into input for create, so that the tool and WriteUnchecked start from the same
// data. The header's value is left out and takes its default.
std::string ContentJson(const PackageContent& content) {
    json entries = json::array();
    for (const PackageEntry& entry : content.entries)
        entries.push_back({{"caption", entry.caption}, {"lines", entry.lines}});
    return json{{"header",
                 {{"caption", content.header.caption},
                  {"text2", content.header.text2},
                  {"text3", content.header.text3}}},
                {"entries", entries}}
        .dump();
}

}  // namespace

// create accepts exactly what the loader reads: at each limit both take the package, one past
// it create refuses (naming the entry and the limit) and the loader fails the same package made
// without the tool's checks.
TEST_F(PackToolTest, CreateRefusesWhatTheLoaderRefuses) {
    using namespace PackageLimits;
    // The limit is 1048576 bytes for all texts of one record together, so one byte past it shows
    // up as 1048577 in the messages.
    const std::size_t kMax = kMaxRecordTextBytes;
    const auto entry = [](std::string caption, std::vector<std::string> lines) {
        PackageContent content;
        content.entries.push_back({std::move(caption), std::move(lines)});
        return content;
    };
    // An empty text counts as the 7 bytes of its placeholder in the stream. The header therefore
    // adds up to 3 + (1048576 - 10) + 7 = 1048576, exactly the limit, and the single 'h' appended
    // to the copy goes past it.
    PackageContent bigHeader = entry("fine", {});
    bigHeader.header.text2 = std::string(kMax - 3 - 7, 'h');  // "1.0" and an empty text3
    PackageContent tooBigHeader = bigHeader;
    tooBigHeader.header.text2 += 'h';

    struct Case {
        const char* what;
        PackageContent content;
        const char* refusal;  // null: accepted
    };
    // Caption and lines share one budget: kMax - 2 with "a" and "b" fills it exactly, while "a"
    // and "bc" exceed it by one. An empty line costs 7, so kMax - 6 is already one too many. The
    // number of lines has its own limit, 65536, tested with one-letter lines that stay far below
    // the byte limit.
    const std::vector<Case> cases{
        {"caption at the limit", entry(std::string(kMax, 'c'), {}), nullptr},
        {"caption one past", entry(std::string(kMax + 1, 'c'), {}), "1048577 bytes"},
        {"text shared with lines", entry(std::string(kMax - 2, 'c'), {"a", "b"}), nullptr},
        {"lines push it past", entry(std::string(kMax - 2, 'c'), {"a", "bc"}), "1048577 bytes"},
        {"an empty line counts 7", entry(std::string(kMax - 6, 'c'), {""}), "1048577 bytes"},
        {"lines at the limit", entry("many", std::vector<std::string>(kMaxEntryLines, "l")),
         nullptr},
        {"one line past", entry("many", std::vector<std::string>(kMaxEntryLines + 1, "l")),
         "65537 lines, more than the 65536"},
        {"header at the limit", bigHeader, nullptr},
        {"header one past", tooBigHeader, "the header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string made = Path("made.tvx");
        // The refused cases check that no package exists, so the previous case's must be gone.
        fs::remove(made);
        const ToolRun create = Pack({"create", made, Write("in.json", ContentJson(c.content))});
        const std::string unchecked = Path("unchecked.tvx");
        WriteUnchecked(unchecked, c.content);
        // list reads the header as a record too; next is the program's own load.
        const ToolRun list = Pack({"list", unchecked, "--json"});
        const ToolRun next = Pack({"next", unchecked, "0", "--json"});
        if (c.refusal == nullptr) {
            EXPECT_EQ(create.code, kExitOk) << create.err;
            EXPECT_EQ(list.code, kExitOk) << list.err;
            EXPECT_EQ(next.code, kExitOk) << next.err;
            // Too long to print when they differ.
            EXPECT_TRUE(Pack({"dump", made}).out == Pack({"dump", unchecked}).out);
            continue;
        }
        EXPECT_EQ(create.code, kExitFailure);
        // A refusal must come without leaving a partly written package under the output's name.
        EXPECT_FALSE(fs::exists(made));
        EXPECT_TRUE(Contains(create.err, c.refusal)) << create.err;
        // The program skips the header it never shows; only list reads it as a record.
        if (std::string(c.refusal) != "the header") {
            EXPECT_TRUE(Contains(create.err, "entry 1 (\"")) << create.err;
            EXPECT_EQ(next.code, kExitFailure);
            EXPECT_EQ(json::parse(next.out)["message"], "I/O Error !");
        }
        EXPECT_EQ(list.code, kExitFailure);
    }
}

// Refused inputs leave no package, and never touch the input; each message says why.
TEST_F(PackToolTest, CreateRefusesUnusableInputs) {
    const std::string text = Write("in.txt", "Caption\nline\n");
    fs::create_directories(m_dir / "folder.txt");
    // Both links lead to the input under another name, so writing to them would destroy the text
    // being read.
    fs::create_symlink(text, m_dir / "link.tvx");
    fs::create_hard_link(text, m_dir / "hard.tvx");
    Write("empty.txt", "\n \n");
    Write("empty.json", R"({"entries": []})");
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // The same-file cases name the input by its own path, through "./", by symbolic link and by
    // hard link; comparing names would catch just the first. in.md does not exist, yet its type is
    // what is reported, so the ending is judged before the file is opened.
    const std::vector<Case> cases{
        {{"create", Path("o.tvx"), Path("folder.txt")}, "is a folder"},
        {{"create", Path("o.tvx"), Path("nosuch.txt")}, "No such file or directory"},
        {{"create", Path("o.tvx"), Path("empty.txt")}, "holds no entries (--allow-empty"},
        {{"create", Path("o.tvx"), Path("empty.json")}, "holds no entries"},
        {{"create", Path("o.tvx"), Path("in.md")}, "unknown input type"},
        {{"create", text, text}, "are the same file"},
        {{"create", (m_dir / "." / "in.txt").string(), text}, "are the same file"},
        {{"create", Path("link.tvx"), text}, "are the same file"},
        {{"create", Path("hard.tvx"), text}, "are the same file"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Pack(c.args);
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        EXPECT_EQ(run.code, kExitFailure);
        EXPECT_TRUE(Contains(run.err, c.reason)) << run.err;
        EXPECT_FALSE(fs::exists(Path("o.tvx")));
    }
    // Neither the text nor the link was replaced by the refused runs.
    EXPECT_EQ(ReadFile(text), "Caption\nline\n");
    EXPECT_TRUE(fs::is_symlink(m_dir / "link.tvx"));

    // The explicit flag makes the empty package; --format reads any name.
    EXPECT_EQ(Pack({"create", Path("o.tvx"), Path("empty.json"), "--allow-empty"}).code, kExitOk);
    Write("notes.md", "A\nb\n");
    // Also covers the form with an equals sign. The ending .md is unknown, but an explicit format
    // makes it irrelevant.
    EXPECT_EQ(Pack({"create", Path("md.tvx"), Path("notes.md"), "--format=txt"}).code, kExitOk);
    EXPECT_EQ(json::parse(Pack({"list", Path("md.tvx"), "--json"}).out)["count"], 1);
}

TEST_F(PackToolTest, UsageErrorsNameWhatIsWrong) {
    // Options belong to their command: --json is known to list but refused by dump, and
    // --allow-empty is refused by list.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"list", "a.tvx", "extra"}, "unexpected argument 'extra'"},
        {{"next", "a.tvx", "1", "2"}, "unexpected argument '2'"},
        {{"next", "a.tvx"}, "missing POSITION"},
        {{"create", "o.tvx"}, "missing INPUT"},
        {{"create", "o.tvx", "-"}, "needs --format"},
        {{"create", "o.tvx", "in.txt", "--format", "csv"}, "--format must be"},
        {{"create", "o.tvx", "in.txt", "--format"}, "--format needs a value"},
        {{"list", "a.tvx", "--allow-empty"}, "unknown option --allow-empty"},
        {{"dump", "a.tvx", "--json"}, "unknown option --json"},
        {{"next", "-", "0"}, "must be a file"},
        {{"help", "frobnicate"}, "help takes one command"},
        {{"--version", "x"}, "unexpected argument 'x'"},
    };
    for (const auto& [args, message] : cases) {
        const ToolRun run = Pack(args);
        EXPECT_EQ(run.code, kExitUsage) << message;
        EXPECT_TRUE(Contains(run.err, message)) << run.err;
        // A usage error must leave standard output empty, so that a pipe behind the tool does not
        // receive the message as data.
        EXPECT_TRUE(run.out.empty());
    }
    // A file that looks like an option is reached after "--".
    Write("--json.txt", "A\n");
    EXPECT_EQ(Pack({"create", Path("o.tvx"), "--", Path("--json.txt")}).code, kExitOk);
}

TEST_F(PackToolTest, EveryCommandHasHelpAndTheToolAVersion) {
    for (const char* command : {"create", "list", "next", "dump"}) {
        const std::string usage = std::string("Usage: tavolix-pack ") + command;
        // The last form shows that --help wins over the other arguments, even though x alone would
        // not be a complete or valid command line for each command.
        for (const std::vector<std::string>& args :
             std::vector<std::vector<std::string>>{{command, "--help"},
                                                   {command, "-h"},
                                                   {"help", command},
                                                   {command, "x", "--help"}}) {
            const ToolRun run = Pack(args);
            EXPECT_EQ(run.code, kExitOk) << args[0] << " " << args[1];
            EXPECT_TRUE(run.out.starts_with(usage)) << run.out;
        }
        EXPECT_TRUE(Contains(Pack({"--help"}).out, std::string("  ") + command + " "));
    }
    EXPECT_TRUE(Contains(Pack({"create", "--help"}).out, "65536 lines"));
    const ToolRun version = Pack({"--version"});
    EXPECT_EQ(version.code, kExitOk);
    EXPECT_TRUE(version.out.starts_with("tavolix-pack (Tavolix) ")) << version.out;
}

// A command whose output cannot be written fails, naming the system's reason.
TEST_F(PackToolTest, UnwritableOutputFails) {
    ASSERT_EQ(Pack({"create", Path("p.tvx"), Write("in.json", kThreeEntries)}).code, kExitOk);
    for (const char* command :
         {"list p.tvx", "list p.tvx --json", "next p.tvx 0", "next p.tvx 0 --json", "dump p.tvx",
          "create - in.json", "--help", "list --help", "--version"}) {
        // Every write to /dev/full fails with "No space left on device". Short output may sit in a
        // buffer until the end, so the tool has to flush and check before it chooses its exit
        // code.
        const ToolRun run = Shell(std::string("$T ") + command + " >/dev/full");
        EXPECT_EQ(run.code, kExitFailure) << command;
        EXPECT_TRUE(Contains(run.err, "cannot write standard output: No space left on device"))
            << command << ": " << run.err;
    }
}

// A full disk (a small file system of our own, or a file size limit) leaves no file behind.
TEST_F(PackToolTest, FullDiskLeavesNoPackage) {
    // The numbers differ from entry to entry so that compression cannot shrink the package below
    // the limits used here. The largest product, 3999 * 104729 = 418811271, still fits an int.
    std::string big;
    for (int i = 0; i < 4000; ++i)
        big += "Entry " + std::to_string(i) + "\n" + std::to_string(i * 7919) + " words " +
               std::to_string(i * 104729) + "\n\n";
    Write("big.txt", big);
    // Mounting needs root, and some containers refuse it even then, so unshare is tried once with
    // a command that does nothing.
    const bool privateMounts =
        geteuid() == 0 && std::system("unshare -m true >/dev/null 2>&1") == 0;
    if (privateMounts) {
        fs::create_directories(m_dir / "small");
        // The mount exists only for the inner shell and ends with it, so the exit code and the
        // listing are saved outside of small. ls -A also lists names starting with a dot, which
        // would reveal a temporary file. $T is exported by Shell, so the inner shell can expand
        // it.
        const ToolRun run = Shell(
            "unshare -m sh -c 'mount -t tmpfs -o size=16k tmpfs small && $T create small/o.tvx "
            "big.txt; echo $? >code; ls -A small >left'");
        EXPECT_EQ(ReadFile(m_dir / "code"), "1\n");
        EXPECT_TRUE(Contains(run.err, "No space left on device")) << run.err;
        EXPECT_EQ(ReadFile(m_dir / "left"), "");
    } else {
        // A printed note instead of GTEST_SKIP, which would return and leave out the file size
        // limit below.
        std::cout << "[  SKIPPED ] full file system: private mounts need root and unshare\n";
    }
    // Writing past the limit raises SIGXFSZ, which by default ends the process. The tool has to
    // outlive it to see the write fail and report "File too large". The limit holds in Shell's
    // subshell and does not touch the test process.
    const ToolRun limited = Shell("ulimit -f 4 && $T create o.tvx big.txt");
    EXPECT_EQ(limited.code, kExitFailure);
    EXPECT_TRUE(Contains(limited.err, "File too large")) << limited.err;
    // Looks for a leftover temporary file next to the output, whose name would start with a dot
    // and the output's name.
    for (const auto& file : fs::directory_iterator(m_dir))
        EXPECT_FALSE(file.path().filename().string().starts_with(".o.tvx")) << file.path();
    EXPECT_FALSE(fs::exists(Path("o.tvx")));
}

// "-" is standard input for INPUT and PACKAGE and standard output for create's OUTPUT.
TEST_F(PackToolTest, StandardStreams) {
    Write("in.txt", "A\ra\r\rB\rb\r");
    // The exit code is that of list, the last command in the pipe, but the error output comes from
    // both. create's report has to go there, since its standard output carries the package.
    const ToolRun piped = Shell("$T create - - --format txt <in.txt | $T list - --json");
    ASSERT_EQ(piped.code, kExitOk) << piped.err;
    const json listed = json::parse(piped.out);
    EXPECT_EQ(listed["count"], 2);
    EXPECT_EQ(listed["entries"][1]["lines"], json({"b"}));
    EXPECT_TRUE(Contains(piped.err, "Wrote a package with 2 entries")) << piped.err;
    ASSERT_EQ(Shell("$T create f.tvx - --format txt <in.txt && $T dump - <f.tvx >stdin.bin && "
                    "$T dump f.tvx >file.bin")
                  .code,
              kExitOk);
    EXPECT_EQ(ReadFile(m_dir / "stdin.bin"), ReadFile(m_dir / "file.bin"));
    // Two files that could not be read would compare equal as empty strings.
    EXPECT_FALSE(ReadFile(m_dir / "file.bin").empty());

    // In-process the same: the tool's input stream stands in for the shell's.
    const ToolRun fromStream = Pack({"create", Path("s.tvx"), "-", "--format", "json"},
                                    R"({"entries": [{"caption": "S"}]})");
    EXPECT_EQ(fromStream.code, kExitOk) << fromStream.err;

    // Appending the package to its own input through standard output is refused too.
    const ToolRun append = Shell("$T create - in.txt >>in.txt");
    EXPECT_EQ(append.code, kExitFailure);
    EXPECT_TRUE(Contains(append.err, "are the same file")) << append.err;
    EXPECT_EQ(ReadFile(m_dir / "in.txt"), "A\ra\r\rB\rb\r");
    // Empty input is not taken for an empty package.
    EXPECT_EQ(Shell("$T list - </dev/null").code, kExitFailure);
}

// Root reads everything, so the case runs as the plain user nobody.
TEST_F(PackToolTest, UnreadablePackageSaysPermissionDenied) {
    if (geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs root and setpriv to switch to the user nobody";
    // A folder nobody can reach: the test's own folder is private to root.
    char pattern[] = "/tmp/tavolix-packtool-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so the pattern must be a writable array, and
    // the path is taken from it only afterwards. The new folder is open to its owner alone, hence
    // the wider permissions next.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path shared = pattern;
    fs::permissions(shared, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(Pack({"create", (shared / "p.tvx").string(), Write("in.json", kThreeEntries)}).code,
              kExitOk);
    std::ofstream(shared / "in.txt") << "A\n";
    // The folder can be entered by everyone, but these files are readable by root alone, so
    // reading them as nobody fails at the file and not on the way to it.
    for (const char* name : {"p.tvx", "in.txt"})
        fs::permissions(shared / name, fs::perms::owner_read | fs::perms::owner_write);
    // next also reads the settings, and the test process's own configuration folder may be closed
    // to nobody; the shared folder takes its place.
    const std::string asNobody = "cd '" + shared.string() +
                                 "' && setpriv --reuid=nobody --regid=nogroup --clear-groups "
                                 "env XDG_CONFIG_HOME='" +
                                 shared.string() + "' $T ";
    // The binary may lie below a folder that nobody cannot enter, which would make each command
    // fail for the wrong reason. GTEST_SKIP returns at once, so the folder is removed before it.
    if (Shell(asNobody + "--version").code != 0) {
        fs::remove_all(shared);
        GTEST_SKIP() << "the user nobody cannot run " << kTool;
    }
    for (const char* command : {"next p.tvx 0", "next p.tvx 0 --json", "list p.tvx", "dump p.tvx",
                                "create o.tvx in.txt"}) {
        const ToolRun run = Shell(asNobody + command);
        EXPECT_EQ(run.code, kExitFailure) << command;
        EXPECT_TRUE(Contains(run.err, "Permission denied")) << command << ": " << run.err;
        // The loader's message for an absent file must not stand in for a package that exists but
        // cannot be read.
        EXPECT_FALSE(Contains(run.err + run.out, "File not found!")) << command;
    }
    // This folder lies outside m_dir, so SetUp of a later run would not remove it.
    fs::remove_all(shared);
}
