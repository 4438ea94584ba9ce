// Fortune files as package input: cookies, separators, comments, captions that fit; a real
// fortune file through the tool and the program's loader when one is installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FortuneSource.h"
#include "PackTool.h"
#include "Text.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Checks how fortune cookies become package entries, first at the parser and then through the
// whole tool. ParseFortuneSource runs on a table of small inputs, each with the captions, lines
// and line numbers it must yield. The tool cases go through Pack, which hands string streams to
// RunPackTool and collects the exit code and both outputs; their files live in the folder that
// TestFolder empties for the running test. The last case compares an installed fortune file with
// what list reports, word by word, so that moved line breaks do not count as differences.
struct Expected {
    std::string caption;
    std::vector<std::string> lines;
    std::size_t line;
};

struct Case {
    const char* what;
    std::string input;
    std::vector<Expected> entries;
};

// U+2026 in UTF-8: three bytes, one character. The table expects it where a caption is cut, and
// the round trip strips it again before comparing words.
const std::string kEllipsis = "\xE2\x80\xA6";

}  // namespace

TEST(FortuneSource, CookiesBecomeEntries) {
    // 45 characters in 90 bytes. The caption takes 39 characters plus the ellipsis, so the cut
    // comes after byte 78 and the last 12 bytes, six characters, go to the line.
    const std::string umlauts45 = [] {
        std::string s;
        for (int i = 0; i < 45; ++i)
            s += "\xC3\xBC";
        return s;
    }();
    // A cut caption has at most 40 characters, ellipsis included. "Dr. Livingstone lends you his
    // umbrella" has 38 and " when" would make 43, so the cut falls before that word; "Dr." is not
    // taken as a first sentence. Fifty x offer no blank, so 39 stay and 11 move on. A backspace
    // steps back one character and the next one replaces it: "ab\bc" gives "ac", and backspaces at
    // the start of a line have no effect.
    const std::vector<Case> cases{
        {"LF, CRLF and CR separators, a trailing %",
         "One\n%\r\nTwo\r\n%\rThree\r%\n",
         {{"One", {}, 1}, {"Two", {}, 3}, {"Three", {}, 5}}},
        {"no trailing % and no last line end", "a\n%\nb", {{"a", {}, 1}, {"b", {}, 3}}},
        {"cookies without text skipped, blank edges trimmed",
         "%\n%\n\n \t\n%\n\nText\n\n%\n",
         {{"Text", {}, 7}}},
        {"%% comments skipped, at the top and inside",
         "%% from the collection\n%%\nOne\n%% inside\nmore\n%\n",
         {{"One", {"more"}, 3}}},
        {"a % inside text is text", "50% off\n % \n%%%\n", {{"50% off", {" %"}, 1}}},
        {"attribution kept as a line, blank lines inside kept",
         "A horse!  A horse!\n\n\t\t-- Wm. Shakespeare  \n",
         {{"A horse! A horse!", {"", "\t\t-- Wm. Shakespeare"}, 1}}},
        {"a long line: its short first sentence",
         "\tBank error in your favor.  Collect $200 at the desk before noon.\nLater.\n",
         {{"Bank error in your favor.", {"Collect $200 at the desk before noon.", "Later."}, 1}}},
        {"a sentence with its closing quote",
         "\"Stop it now!\" she said, and went on talking for an hour.\n",
         {{"\"Stop it now!\"", {"she said, and went on talking for an hour."}, 1}}},
        {"a long line without a short sentence: cut at a word, continued",
         "Dr. Livingstone lends you his umbrella when the sun is shining\nand wants it back.\n",
         {{"Dr. Livingstone lends you his umbrella" + kEllipsis,
           {kEllipsis + "when the sun is shining", "and wants it back."},
           1}}},
        {"a word longer than the caption",
         std::string(50, 'x'),
         {{std::string(39, 'x') + kEllipsis, {kEllipsis + std::string(11, 'x')}, 1}}},
        {"UTF-8 counted in characters, never cut inside one",
         umlauts45,
         {{umlauts45.substr(0, 78) + kEllipsis, {kEllipsis + umlauts45.substr(78)}, 1}}},
        {"Latin-1 keeps its encoding, the ellipsis too",
         std::string(45, '\xFC'),
         {{std::string(39, '\xFC') + "\x85", {"\x85" + std::string(6, '\xFC')}, 1}}},
        {"& doubled, overstrikes as a terminal shows them",
         "AT&T\nIt's a very *__\b\bUN*lucky week\n\b\bab\bc\n",
         {{"AT&&T", {"It's a very *UN*lucky week", "ac"}, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PackageContent content = ParseFortuneSource(c.input, "in");
        // A wrong count ends the test here, because the loop below indexes both lists.
        ASSERT_EQ(content.entries.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(content.entries[i].caption, c.entries[i].caption);
            EXPECT_EQ(content.entries[i].lines, c.entries[i].lines);
            EXPECT_EQ(content.entries[i].line, c.entries[i].line);
        }
    }
}

namespace {

struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

ToolRun Pack(const std::vector<std::string>& args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = RunPackTool(args, in, out, err);
    return {code, out.str(), err.str()};
}

// Must be called from a running test, whose name becomes the folder's name. Leftovers of an
// earlier run are removed first.
fs::path TestFolder() {
    const fs::path dir = fs::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                         ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Splits at any white space, so blank lines, indents and doubled blanks vanish from the
// comparison.
std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

// create refuses what the loader could not show, naming the cookie and its line, and input
// that is no fortune text; standard input takes the format too.
TEST(FortuneTool, RefusalsAndStandardInput) {
    const fs::path dir = TestFolder();
    const std::string output = (dir / "out.tvx").string();
    std::string lines;
    for (int i = 0; i < 65537; ++i)
        lines += "l\n";

    // The message needs to be just a part of the error output. An empty one is found in any text,
    // so the accepted case passes the same check.
    struct ToolCase {
        const char* what;
        const char* format;
        std::string input;
        int code;
        const char* message;
    };
    const std::vector<ToolCase> cases{
        {"too many lines", "fortune", "Small\n%\n%% note\nBig\n" + lines, kExitFailure,
         "standard input: cookie 2 (\"Big\", line 4): 65537 lines, more than the 65536"},
        {"a text input names the line too", "txt", "Small\n\nBig\n" + lines, kExitFailure,
         "standard input: entry 2 (\"Big\", line 3): 65537 lines"},
        {"strfile's index", "fortune", std::string("\0\0\0\x02", 4), kExitFailure,
         "holds NUL bytes"},
        {"only comments", "fortune", "%% nothing\n%\n", kExitFailure, "holds no entries"},
        {"fine", "fortune", "One\n%\nTwo\n", kExitOk, ""},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, a package left by an earlier case would satisfy or spoil the existence
        // check below.
        fs::remove(output);
        const ToolRun run = Pack({"create", output, "-", "--format", c.format}, c.input);
        EXPECT_EQ(run.code, c.code) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(output), c.code == kExitOk);
    }
}

// A fortune file as installed: every word of it arrives, in order, once; every caption fits;
// the program's loader reads the last entry and wraps to the first.
TEST(FortuneTool, InstalledFortuneFileRoundTrip) {
    fs::path source;
    for (const char* name : {"fortunes", "literature", "riddles"}) {
        // The first name that exists wins; once source is set, the later ones are not looked at.
        if (source.empty() && fs::exists(fs::path("/usr/share/games/fortunes") / name))
            source = fs::path("/usr/share/games/fortunes") / name;
    }
    if (source.empty())
        GTEST_SKIP() << "no fortune file installed (Debian: fortunes-min)";

    const fs::path dir = TestFolder();
    const std::string package = (dir / "fortunes.tvx").string();
    const ToolRun create = Pack({"create", package, source.string(), "--format", "fortune"});
    ASSERT_EQ(create.code, kExitOk) << create.err;
    const ToolRun list = Pack({"list", package, "--json"});
    ASSERT_EQ(list.code, kExitOk) << list.err;
    const json listed = json::parse(list.out);
    // A file that yielded hardly any entries would make the word comparison say little.
    ASSERT_GT(listed["count"].get<int>(), 100);

    std::string shown;
    for (const json& entry : listed["entries"]) {
        const std::string caption = entry["caption"];
        // Counts characters by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: the
        // two bytes C3 BC count as one.
        const auto chars = std::count_if(caption.begin(), caption.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        });
        EXPECT_LE(static_cast<std::size_t>(chars), kFortuneCaptionChars) << caption;
        shown += caption + '\n';
        for (const json& line : entry["lines"])
            shown += line.get<std::string>() + '\n';
    }
    // As written: no ellipses of cut captions, single ampersands.
    for (std::size_t at; (at = shown.find(kEllipsis)) != std::string::npos;)
        shown.erase(at, kEllipsis.size());
    // Each doubled ampersand loses one, and ++at steps over the one that stays. So "&&&&", written
    // as "&&", becomes "&&" again and does not shrink to a single one.
    for (std::size_t at = 0; (at = shown.find("&&", at)) != std::string::npos; ++at)
        shown.erase(at, 1);

    std::ifstream in(source, std::ios::binary);
    std::string written;
    // Leaves out what the format does not show, the separator and comment lines, so that both word
    // lists cover the same text.
    for (std::string line; std::getline(in, line);)
        if (line != "%" && !line.starts_with("%%"))
            written += line + '\n';
    const std::vector<std::string> expected = Words(written);
    const std::vector<std::string> got = Words(shown);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i].find('\b') == std::string::npos) {  // struck over: shown as resolved
            ASSERT_EQ(got[i], expected[i]) << "word " << i;
        }
    }

    // The position is the zero-based index of the entry to load, so count - 1 asks for the last
    // one.
    const std::string last = std::to_string(listed["count"].get<int>() - 1);
    const ToolRun next = Pack({"next", package, last, "--json"});
    ASSERT_EQ(next.code, kExitOk) << next.err;
    EXPECT_EQ(json::parse(next.out)["entry"], listed["entries"].back());
}
