// Tests of the display conversion of package texts.
#include <gtest/gtest.h>

#include "Text.h"

namespace {

TEST(Text, Utf8StaysAndEverythingElseIsWindows1252) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    };
    // One malformed sequence sends the text through Windows-1252 byte by byte: the cut E2 82
    // becomes U+00E2 and U+201A. Bytes without a character there, such as 81 and 90, become
    // U+FFFD. Literals are split where the next letter would be read as part of the hex escape.
    const Case cases[] = {
        {"ascii", "Hello", "Hello"},
        {"utf-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"latin letters",
         "Gr\xFC\xDF"
         "e",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"euro and quotes", "\x80 \x93x\x94", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"undefined byte",
         "a\x81"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"encoded surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"cut sequence", "\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares UTF-8 bytes, so valid input must come back unchanged, four-byte sequences
        // included.
        EXPECT_EQ(DisplayText(c.bytes), c.shown);
    }
}

}  // namespace
