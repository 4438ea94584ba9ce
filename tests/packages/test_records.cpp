// Tests of the entry records: field layout both ways and the "_EMPTY_" rule.
#include <gtest/gtest.h>

#include "StreamFixtures.h"

namespace {

// Writes the bare fields through Serialize, with no class tag in front, so a test can spell out
// the expected bytes field by field. The flush has to come before the sink is read, or bytes still
// held by the archive would be missing from the result.
std::string Fields(AbstractObj& record) {
    CStringSink sink;
    CArchive ar(sink);
    record.Serialize(ar);
    ar.Flush();
    return sink.Data();
}

// Fills a default-constructed record from bare fields. Bytes left over go unnoticed here, so a
// test that cares where reading stopped needs an archive of its own.
template <typename Record>
Record ReadFields(const std::string& bytes) {
    CMemorySource source(bytes);
    CArchive ar(source);
    Record record;
    record.Serialize(ar);
    return record;
}

// Builds a stored string as one length byte and then the text: "a" becomes 01 61. Keep the text
// under 255 bytes, since FF in the length place introduces the longer and UTF-16 forms.
std::string Str(std::string_view text) {
    return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

TEST(Records, EmptyRuleOnRead) {
    struct Case {
        std::string stored;
        std::string read;
    };
    // The \xDF literals are split because a hex escape would otherwise take the following E as
    // another digit.
    const Case cases[] = {
        {"_EMPTY_", ""},
        {"_Empty_", ""},
        {"_empty_", ""},
        {"_EMPTY_ ", "_EMPTY_ "},
        {"EMPTY", "EMPTY"},
        {"_EMPT_", "_EMPT_"},
        {"", ""},
        {"\xDF"
         "EMPTY_",
         "\xDF"
         "EMPTY_"},  // not an ASCII letter: no match
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A count of 1 and the same text twice put each case through both the caption and a line.
        const CObjData entry =
            ReadFields<CObjData>(Hex("01 00 00 00") + Str(c.stored) + Str(c.stored));
        EXPECT_EQ(entry.m_strCaption, c.read);
        ASSERT_EQ(entry.m_lines.size(), 1u);
        EXPECT_EQ(entry.m_lines[0], c.read);
    }
    // A UTF-16 "_empty_" is the same text.
    const CObjData entry = ReadFields<CObjData>(
        Hex("00 00 00 00 FF FE FF 07 5F 00 65 00 6D 00 70 00 74 00 79 00 5F 00"));
    // FF FE FF marks the string as UTF-16, and 07 counts code units, not bytes: 14 bytes follow.
    EXPECT_EQ(entry.m_strCaption, "");
}

TEST(Records, EntryLayoutBothWays) {
    // The line count comes first, then the caption, then the lines. Empty texts are stored as the
    // marker, in the caption and in a line alike.
    const std::string bytes = Hex("02 00 00 00") + Str("_EMPTY_") + Hex("01 61") + Str("_EMPTY_");
    CObjData entry = MakeEntry("", {"a", ""});
    EXPECT_EQ(Fields(entry), bytes);

    const CObjData read = ReadFields<CObjData>(bytes);
    EXPECT_EQ(read.m_strCaption, "");
    EXPECT_EQ(read.m_lines, (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(read.m_nLineCount, 2);
}

TEST(Records, LinesKeepStreamOrder) {
    const CObjData read =
        ReadFields<CObjData>(Hex("03 00 00 00") + Str("c") + Str("1") + Str("2") + Str("3"));
    EXPECT_EQ(read.m_lines, (std::vector<std::string>{"1", "2", "3"}));
}

TEST(Records, WriterCountsTheLinesNotTheField) {
    CObjData entry = MakeEntry("c", {"x"});
    entry.m_nLineCount = 5;
    EXPECT_EQ(Fields(entry), Hex("01 00 00 00") + Str("c") + Str("x"));
}

TEST(Records, ZeroOrNegativeLineCountReadsNoLine) {
    // Read as little-endian signed values, these are 0, INT32_MIN and -1.
    for (const char* count : {"00 00 00 00", "00 00 00 80", "FF FF FF FF"}) {
        SCOPED_TRACE(count);
        // The string after the caption is not a line: it stays in the stream.
        const std::string bytes = Hex(count) + Str("c") + Str("next");
        CMemorySource source(bytes);
        CArchive ar(source);
        CObjData entry;
        entry.Serialize(ar);
        EXPECT_TRUE(entry.m_lines.empty());
        // A negative count is not kept in the field but becomes 0, in step with the empty list.
        EXPECT_EQ(entry.m_nLineCount, 0);
        EXPECT_EQ(ar.ReadString(), "next");
    }
}

TEST(Records, HeaderKeepsTheLowByteOfItsValue) {
    // 2C 01 00 00 is 300, and 300 modulo 256 leaves 44.
    const CVersion header =
        ReadFields<CVersion>(Str("v") + Str("_EMPTY_") + Hex("2C 01 00 00") + Str("t"));
    EXPECT_EQ(header.m_strCaption, "v");
    EXPECT_EQ(header.m_strText2, "");
    EXPECT_EQ(header.m_nValue, 44);
    EXPECT_EQ(header.m_strText3, "t");

    CVersion copy = header;
    // The value still takes four bytes when written, but the upper three are now zero, so 300 does
    // not survive a round trip.
    EXPECT_EQ(Fields(copy), Str("v") + Str("_EMPTY_") + Hex("2C 00 00 00") + Str("t"));
}

TEST(Records, ClassInformation) {
    const CObjData entry;
    const CVersion header;
    EXPECT_EQ(entry.GetRuntimeClass()->m_lpszClassName, "CObjData");
    EXPECT_EQ(header.GetRuntimeClass()->m_lpszClassName, "CVersion");
    EXPECT_TRUE(entry.IsKindOf(&AbstractObj::classAbstractObj));
    EXPECT_FALSE(header.IsKindOf(&CObjData::classCObjData));
    // The base class takes part in IsKindOf, yet a stream cannot name it as a class to create.
    EXPECT_EQ(CArchive::FindLoadableClass("AbstractObj"), nullptr);
    EXPECT_EQ(CArchive::FindLoadableClass("CObjData"), &CObjData::classCObjData);
}

}  // namespace
