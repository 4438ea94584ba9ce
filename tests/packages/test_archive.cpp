// Tests of the object archive: the worked example, prefix and count forms, tags, failures.
#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>

#include "ArchiveFormat.h"
#include "StreamFixtures.h"

// The largest single allocation while a test watches: a hostile length must not reserve what
// it claims. And the peak of what was held at once, counted from the start of the watch.
namespace {
// These four are shared by the replaced operators below and the tests that watch. They have
// constant initial values because operator new already runs while other globals are being
// constructed, before main.
bool g_watchAllocations = false;
std::size_t g_largestAllocation = 0;
// Signed, because a block allocated before the watch may be freed during it, which takes the
// balance below zero. The peak starts at 0 and only rises.
std::int64_t g_live = 0;
std::int64_t g_peakLive = 0;

// The flag is set last, after the counters are cleared. Callers stop the watch before judging the
// counters, so that the assertions' own allocations stay out of them.
void StartWatching() {
    g_largestAllocation = 0;
    g_live = 0;
    g_peakLive = 0;
    g_watchAllocations = true;
}
void StopWatching() {
    g_watchAllocations = false;
}
}  // namespace

// Replaces the global operator for the whole test program, so allocations made inside the archive
// and the standard containers are seen without any hook in them.
void* operator new(std::size_t size) {
    // The size asked for is recorded before malloc is tried, so a huge request counts even when it
    // is refused.
    if (g_watchAllocations && size > g_largestAllocation) {
        g_largestAllocation = size;
    }
    // malloc(0) may return null, which would look like exhausted memory here; one byte is asked
    // for instead.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        if (g_watchAllocations) {
            // The usable size is booked rather than the requested one, because operator delete can
            // find the same number from the pointer alone. Both sides must use the same measure or
            // g_live would drift.
            g_live += static_cast<std::int64_t>(malloc_usable_size(p));
            g_peakLive = std::max(g_peakLive, g_live);
        }
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (g_watchAllocations && p != nullptr) {
        // The size has to be asked before free, while the block is still ours.
        g_live -= static_cast<std::int64_t>(malloc_usable_size(p));
    }
    std::free(p);
}
// The sized form forwards to the plain one, so a block is booked out the same way whichever form
// the compiler picks.
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

// Reads a stream the way the loader does: header, count, every entry.
struct ReadResult {
    std::unique_ptr<AbstractObj> header;
    // The count as the stream announces it; a complete read leaves as many places in entries,
    // where a null tag gives a null pointer.
    std::uint32_t count = 0;
    std::vector<std::unique_ptr<AbstractObj>> entries;
};

// No expected class is passed, so any known class is accepted in any place; some failure rows rely
// on this and put an entry where the header belongs. Entries are appended as they arrive, with
// nothing reserved for the announced count. A failure leaves as CArchiveException and the partial
// result is dropped.
ReadResult ReadAll(IByteSource& source, std::size_t bufferSize = CArchive::kDefaultBufferSize) {
    CArchive ar(source, bufferSize);
    ReadResult result;
    result.header = ar.ReadObject();
    result.count = ar.ReadCount();
    for (std::uint32_t i = 0; i < result.count; ++i) {
        result.entries.push_back(ar.ReadObject());
    }
    return result;
}

ReadResult ReadAll(const std::string& bytes) {
    CMemorySource source(bytes);
    return ReadAll(source);
}

// Other exception types pass through to the test. WrongDirection is a value that no calling test
// expects, so a stream that reads without failure also fails the caller's comparison.
ArchiveError ReadFailure(IByteSource& source) {
    try {
        ReadAll(source);
    } catch (const CArchiveException& e) {
        return e.Error();
    }
    ADD_FAILURE() << "the stream was read without a failure";
    return ArchiveError::WrongDirection;
}

// Runs the given writing steps on a fresh archive, so class indices start again at 1. The Flush is
// needed before Data, since the last bytes may still sit in the archive's buffer.
template <typename Write>
std::string Written(Write write) {
    CStringSink sink;
    CArchive ar(sink);
    write(ar);
    ar.Flush();
    return sink.Data();
}

// Reads from the first byte and does not look at what follows the string, so callers compare the
// text alone.
std::string ReadOneString(const std::string& bytes) {
    CMemorySource source(bytes);
    CArchive ar(source);
    return ar.ReadString();
}

// ---- the worked example

class WorkedExample : public testing::TestWithParam<std::size_t> {};

TEST_P(WorkedExample, ReadsHeaderCountAndEntriesWhateverTheChunkSize) {
    // Other tests cut and patch this example at fixed offsets: the header block is bytes 0 to 37,
    // the count 38 and 39, entry 0 bytes 40 to 69, and entry 1 starts at 70.
    ASSERT_EQ(kWorkedExample.size(), 84u);
    // The source hands out GetParam() bytes at a time and the reader buffers 3: every field
    // straddles a refill somewhere.
    CBreakingSource source(kWorkedExample, SIZE_MAX, false, GetParam());
    const ReadResult r = ReadAll(source, 3);

    // dynamic_cast gives null both for a missing object and for one of another class, so the
    // assertion after it covers both before the fields are read.
    auto* header = dynamic_cast<CVersion*>(r.header.get());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->m_strCaption, "1.0");
    // The stream holds the seven characters _EMPTY_ here, not a zero length; reading must turn the
    // marker back into an empty string.
    EXPECT_EQ(header->m_strText2, "");
    EXPECT_EQ(header->m_nValue, 1);
    EXPECT_EQ(header->m_strText3, "");

    ASSERT_EQ(r.count, 2u);
    auto* first = dynamic_cast<CObjData*>(r.entries[0].get());
    auto* second = dynamic_cast<CObjData*>(r.entries[1].get());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetCaption(), "Hello");
    EXPECT_EQ(first->m_lines, std::vector<std::string>{"World"});
    EXPECT_EQ(first->m_nLineCount, 1);
    EXPECT_EQ(second->GetCaption(), "");
    EXPECT_TRUE(second->m_lines.empty());
}

// Chunks of 1 and 2 make the source answer with less than the 3-byte buffer could take; 5 and 4096
// let a refill be complete.
INSTANTIATE_TEST_SUITE_P(Chunks, WorkedExample, testing::Values(1, 2, 5, 4096));

TEST(Archive, WritesTheWorkedExampleByteForByte) {
    const std::string bytes =
        MakeStream(MakeHeader("1.0", 1), {MakeEntry("Hello", {"World"}), MakeEntry("", {})});
    EXPECT_EQ(bytes, kWorkedExample);

    // A writer buffer smaller than a field changes nothing.
    const std::string small = [] {
        // Repeats the steps of MakeStreamOf by hand, because that helper offers no choice of
        // buffer size.
        CStringSink sink;
        CArchive ar(sink, 3);
        const CVersion header = MakeHeader("1.0", 1);
        const CObjData a = MakeEntry("Hello", {"World"});
        const CObjData b = MakeEntry("", {});
        ar.WriteObject(&header);
        ar.WriteCount(2);
        ar.WriteObject(&a);
        ar.WriteObject(&b);
        ar.Flush();
        return sink.Data();
    }();
    EXPECT_EQ(small, kWorkedExample);
}

// ---- strings and counts

TEST(Archive, StringPrefixIsTheShortestFormAndReadsBack) {
    struct Case {
        std::size_t length;
        const char* prefix;
    };
    // One byte serves up to 254, since FF announces a word. The word form stops at 65533: 65534
    // would be written FF FE FF, which is the marker of a UTF-16 string, so it moves to the dword
    // form. 70000 is 0x00011170, hence 70 11 01 00.
    const Case cases[] = {
        {0, "00"},
        {254, "FE"},
        {255, "FF FF 00"},
        {65533, "FF FD FF"},
        {65534, "FF FF FF FE FF 00 00"},
        {70000, "FF FF FF 70 11 01 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const std::string bytes = Written([&](CArchive& ar) { ar.WriteString(text); });
        // What precedes the text must be exactly the expected prefix, so a longer but still
        // readable form fails here.
        EXPECT_EQ(bytes.substr(0, bytes.size() - c.length), Hex(c.prefix));
        EXPECT_EQ(ReadOneString(bytes), text);
    }
}

// The same length 5 is given as a word and as a dword. The writer picks the shortest form, but the
// reader must not insist on it.
TEST(Archive, ReaderAcceptsLongerPrefixesThanNeeded) {
    EXPECT_EQ(ReadOneString(Hex("FF 05 00") + "abcde"), "abcde");
    EXPECT_EQ(ReadOneString(Hex("FF FF FF 05 00 00 00") + "abcde"), "abcde");
    EXPECT_EQ(ReadOneString(Hex("FF 00 00")), "");
}

TEST(Archive, CountFormsBothWays) {
    struct Case {
        std::uint32_t count;
        const char* bytes;
    };
    // A count is a word up to 65534. FF FF is the sign that a dword follows, so 65535 itself
    // already needs the long form.
    const Case cases[] = {
        {0, "00 00"},
        {2, "02 00"},
        {65534, "FE FF"},
        {65535, "FF FF FF FF 00 00"},
        {0xFFFFFFFF, "FF FF FF FF FF FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(Written([&](CArchive& ar) { ar.WriteCount(c.count); }), Hex(c.bytes));
        const std::string bytes = Hex(c.bytes);
        CMemorySource source(bytes);
        CArchive ar(source);
        EXPECT_EQ(ar.ReadCount(), c.count);
    }
    // The long form for a small count is read as well.
    const std::string longForm = Hex("FF FF 02 00 00 00");
    CMemorySource source(longForm);
    CArchive ar(source);
    EXPECT_EQ(ar.ReadCount(), 2u);
}

TEST(Archive, Utf16StringsBecomeUtf8) {
    struct Case {
        const char* name;
        const char* bytes;
        std::string expected;
    };
    // The length after the marker FF FE FF counts 16-bit units, low byte first, not bytes or
    // characters. Three units, 0048 00E9 20AC, become 1 + 2 + 3 UTF-8 bytes. The pair D83D DE00
    // joins to U+1F600, four bytes. An unpaired surrogate becomes U+FFFD (EF BF BD) and the letter
    // after it is kept. The expected literals are split before "A" because a hex escape would
    // swallow it as another digit.
    const Case cases[] = {
        {"byte prefix", "FF FE FF 03 48 00 E9 00 AC 20", "H\xC3\xA9\xE2\x82\xAC"},
        {"word prefix", "FF FE FF FF 02 00 41 00 42 00", "AB"},
        {"dword prefix", "FF FE FF FF FF FF 01 00 00 00 41 00", "A"},
        {"empty", "FF FE FF 00", ""},
        {"surrogate pair", "FF FE FF 02 3D D8 00 DE", "\xF0\x9F\x98\x80"},
        {"high then letter", "FF FE FF 02 3D D8 41 00",
         "\xEF\xBF\xBD"
         "A"},
        {"lone low", "FF FE FF 02 00 DE 41 00",
         "\xEF\xBF\xBD"
         "A"},
        {"high at the end", "FF FE FF 02 41 00 3D D8", "A\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadOneString(Hex(c.bytes)), c.expected);
    }
}

// ---- tags

TEST(Archive, NullTagYieldsNoObject) {
    // The first two zero bytes are the null tag in the header's place, the next two a count of 0.
    const ReadResult r = ReadAll(Hex("00 00 00 00"));
    EXPECT_EQ(r.header, nullptr);
    EXPECT_EQ(r.count, 0u);
}

TEST(Archive, LongTagNamesAClassIndex) {
    // Entry 1 with the tag 7FFF + DWORD 0x80000003 instead of 03 80.
    std::string bytes = kWorkedExample;
    // Offset 70 is the tag of entry 1. Two bytes give way to six, and the fields behind them shift
    // unchanged. The top bit of the dword marks a class, as 0x8000 does in the short tag, and
    // leaves index 3.
    bytes.replace(70, 2, Hex("FF 7F 03 00 00 80"));
    const ReadResult r = ReadAll(bytes);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_TRUE(r.entries[1]->IsKindOf(&CObjData::classCObjData));
}

TEST(Archive, WriterUsesTheLongTagOnceTheClassIndexReachesItsLimit) {
    // 0x7FFD headers take indices 1 (class) and 2..0x7FFE; CObjData's class then gets 0x7FFF.
    constexpr std::uint32_t kHeaders = 0x7FFD;
    CVersion header = MakeHeader("h", 0);
    const CObjData entry = MakeEntry("e", {"l"});
    const std::string bytes = Written([&](CArchive& ar) {
        // One object is written again and again, and each time it is stored in full and takes a
        // new index; the writer makes no reference back to an earlier copy.
        for (std::uint32_t i = 0; i < kHeaders; ++i) {
            ar.WriteObject(&header);
        }
        ar.WriteObject(&entry);
        ar.WriteObject(&entry);
        ar.WriteObject(&header);
    });
    const std::string entryFields = Hex("01 00 00 00 01 65 01 6C");
    const std::string headerFields = Written([&](CArchive& ar) { header.Serialize(ar); });
    // The tail starts at the second entry, the first one to name the class by index. Its short tag
    // would be 0x8000 + 0x7FFF = 0xFFFF, which already means a new class, so it must be FF 7F and
    // the dword 0x80007FFF. The header class still has index 1 and keeps the short tag 01 80.
    const std::string tail = Hex("FF 7F FF 7F 00 80") + entryFields + Hex("01 80") + headerFields;
    // Without this the unsigned subtraction below could wrap for a short result.
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    // Reading the whole stream back shows that the reader numbers classes and objects as the
    // writer did, also beyond the limit of the short tag.
    CMemorySource source(bytes);
    CArchive ar(source);
    for (std::uint32_t i = 0; i < kHeaders; ++i) {
        ASSERT_TRUE(ar.ReadObject(&CVersion::classCVersion));
    }
    for (int i = 0; i < 2; ++i) {
        const std::unique_ptr<AbstractObj> read = ar.ReadObject(&CObjData::classCObjData);
        // The cast rests on the class handed to ReadObject, which throws WrongClass for an object
        // of another class.
        EXPECT_EQ(static_cast<CObjData&>(*read).m_lines, entry.m_lines);
    }
    EXPECT_TRUE(ar.ReadObject(&CVersion::classCVersion));
}

// ---- read failures

struct FailureCase {
    const char* name;
    std::string bytes;
    ArchiveError error;
};

// Ends right before the count, so a row can append its own count and entries. By then class index
// 1 is the header's class and index 2 the header itself.
const std::string kHeaderBlock = kWorkedExample.substr(0, 38);
// A class introduced for the first time: the tag FF FF, schema 0, the name's length 8 and the
// name. An entry's fields follow directly.
const std::string kObjDataClass = Hex("FF FF 00 00 08 00") + "CObjData";
// A line count of 0 and the one-letter caption "a": the smallest body that lets a row get past the
// tag if the tag were wrongly accepted.
const std::string kEntryFields = Hex("00 00 00 00 01 61");

// Returned by value, so the skipping test can append rows to its own copy.
std::vector<FailureCase> FailureCases() {
    // The cuts at 16, 28 and 80 fall inside a field of the worked example: 16 keeps two of the
    // caption's four bytes, 28 two of the dword's four. In the tag rows the top bit decides the
    // kind: 02 80 asks for a class at index 2, where the header object stands, while 02 00 refers
    // back to that object, which the reader does not support. Index 4 is refused because after the
    // header only 1 and 2 are taken. The last row has a marker where the length after the first
    // marker belongs.
    return {
        {"empty stream", "", ArchiveError::EndOfStream},
        {"inside a tag", Hex("FF"), ArchiveError::EndOfStream},
        {"inside a class name", Hex("FF FF 00 00 08 00") + "CVer", ArchiveError::EndOfStream},
        {"inside a string", kWorkedExample.substr(0, 16), ArchiveError::EndOfStream},
        {"inside a dword", kWorkedExample.substr(0, 28), ArchiveError::EndOfStream},
        {"inside the count", kHeaderBlock + Hex("02"), ArchiveError::EndOfStream},
        {"before an entry", kHeaderBlock + Hex("02 00"), ArchiveError::EndOfStream},
        {"inside the last entry", kWorkedExample.substr(0, 80), ArchiveError::EndOfStream},
        {"class name in lower case", Hex("FF FF 00 00 08 00") + "cobjdata" + kEntryFields,
         ArchiveError::UnknownClass},
        {"abstract base by name", Hex("FF FF FF FF 0B 00") + "AbstractObj",
         ArchiveError::UnknownClass},
        {"schema 1", Hex("FF FF 01 00 08 00") + "CVersion", ArchiveError::WrongSchema},
        {"index 2 is the header object", kHeaderBlock + Hex("01 00 02 80") + kEntryFields,
         ArchiveError::BadClassIndex},
        {"index 4 before entry 0", kHeaderBlock + Hex("01 00 04 80") + kEntryFields,
         ArchiveError::BadClassIndex},
        {"index 0", Hex("00 80"), ArchiveError::BadClassIndex},
        {"long tag with an index never given", Hex("FF 7F FF FF FF FF"),
         ArchiveError::BadClassIndex},
        {"reference to the header", kHeaderBlock + Hex("01 00 02 00"), ArchiveError::BackReference},
        {"long reference", Hex("FF 7F 02 00 00 00"), ArchiveError::BackReference},
        {"second unicode marker", kObjDataClass + Hex("00 00 00 00 FF FE FF FF FE FF 00"),
         ArchiveError::BadStringLength},
    };
}

TEST(Archive, EveryReadFailureHasItsKind) {
    for (const FailureCase& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        CMemorySource source(c.bytes);
        EXPECT_EQ(ReadFailure(source), c.error);
    }
}

TEST(Archive, SourceErrorCarriesTheSourcesWords) {
    // After 60 of the 84 bytes the source answers -1 instead of 0. The reader must keep a broken
    // source apart from a stream that merely ends.
    CBreakingSource source(kWorkedExample, 60);  // inside entry 0's line
    try {
        ReadAll(source);
        FAIL() << "no failure";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.Error(), ArchiveError::SourceError);
        EXPECT_EQ(e.SourceText(), "device failed");
    }
}

TEST(Archive, ExpectedClassIsChecked) {
    CMemorySource source(kWorkedExample);
    CArchive ar(source);
    try {
        // The stream is well formed and its class known; only the class asked for differs.
        ar.ReadObject(&CObjData::classCObjData);
        FAIL() << "a header was accepted as an entry";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.Error(), ArchiveError::WrongClass);
    }
}

TEST(Archive, HostileLengthsFailAtTheEndWithoutReservingWhatTheyClaim) {
    const std::string few(100, 'a');
    // The lengths are the largest their fields carry, with 100 bytes or two lines behind them. The
    // string rows fail in the header's place, during the first ReadObject. In the last row
    // 0x7FFFFFFF lines are announced and "b" and "c" follow. The expected kind is EndOfStream, not
    // RecordTooLarge, since the data runs out long before an entry's limit is reached.
    const std::pair<const char*, std::string> cases[] = {
        {"string of 4 GiB", kObjDataClass + Hex("00 00 00 00 FF FF FF FF FF FF FF") + few},
        {"utf-16 string of 4 Gi units",
         kObjDataClass + Hex("00 00 00 00 FF FE FF FF FF FF FF FF FF") + few},
        {"entry of 2 Gi lines", kHeaderBlock + Hex("01 00") + kObjDataClass +
                                    Hex("FF FF FF 7F 01 61") + Hex("01 62 01 63")},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        CMemorySource source(bytes);
        // Only the largest request is judged here, so the live and peak counters are left as they
        // are.
        g_largestAllocation = 0;
        g_watchAllocations = true;
        const ArchiveError error = ReadFailure(source);
        g_watchAllocations = false;
        EXPECT_EQ(error, ArchiveError::EndOfStream);
        EXPECT_LT(g_largestAllocation, 64u * 1024);
    }
}

// ---- skipping

// Counts the bytes handed out; read through a one-byte buffer, that is what the reader consumed.
class CountingSource : public IByteSource {
public:
    explicit CountingSource(std::string_view data) : m_source(data) {}
    std::ptrdiff_t Read(std::byte* buffer, std::size_t size) override {
        const std::ptrdiff_t got = m_source.Read(buffer, size);
        consumed += static_cast<std::size_t>(got);
        return got;
    }
    // With a larger buffer this counts what was fetched ahead too, so equal values then mean equal
    // refills.
    std::size_t consumed = 0;

private:
    CMemorySource m_source;
};

struct WalkResult {
    // Empty if the walk came to its end without an exception.
    std::optional<ArchiveError> error;
    std::size_t consumed = 0;
};

// Header, count and every entry, each read in full or skipped.
WalkResult Walk(const std::string& bytes, bool skip, std::size_t bufferSize = 1) {
    CountingSource source(bytes);
    CArchive ar(source, bufferSize);
    WalkResult result;
    try {
        // Both ways answer the same question, whether an object stood there or a null tag. An
        // object that was read is destroyed at once.
        const auto next = [&] { return skip ? ar.SkipObject() : ar.ReadObject() != nullptr; };
        // A null header ends the walk before the count. The answer for an entry is ignored,
        // because a null entry still fills one of the counted places.
        if (next()) {
            const std::uint32_t count = ar.ReadCount();
            for (std::uint32_t i = 0; i < count; ++i) {
                next();
            }
        }
    } catch (const CArchiveException& e) {
        result.error = e.Error();
    }
    result.consumed = source.consumed;
    return result;
}

TEST(Archive, SkippingFailsExactlyAsReading) {
    // The error member of a row is not consulted in this test: the two walks are compared with
    // each other, so rows that read through to the end can stand in the list as well.
    std::vector<FailureCase> cases = FailureCases();
    cases.push_back({"the worked example", kWorkedExample, ArchiveError::EndOfStream});
    // Two units are announced, but the second has only its low byte 42.
    cases.push_back({"utf-16 line cut off in its last unit",
                     kHeaderBlock + Hex("01 00") + kObjDataClass + Hex("01 00 00 00 01 63") +
                         Hex("FF FE FF 02 41 00 42"),
                     ArchiveError::EndOfStream});
    // Bytes 40 to 69 of the example are entry 0 with its class description. The misspelt class
    // after it is found only if skipping ended exactly at the entry's last byte.
    cases.push_back({"class description after a skipped entry",
                     kWorkedExample.substr(0, 38) + Hex("02 00") + kWorkedExample.substr(40, 30) +
                         Hex("FF FF 00 00 08 00") + "CObjDatA",
                     ArchiveError::UnknownClass});
    // Lines of many lengths, cut off all along: strings end on, before and after every
    // buffer boundary.
    std::vector<CObjData> entries;
    for (std::size_t length = 0; length < 80; ++length) {
        // The third string reaches 79 * 7 = 553 bytes. From length 37 on (259 bytes) it needs the
        // word prefix, so skipping meets both prefix forms.
        entries.push_back(MakeEntry(std::string(length % 5, 'c'),
                                    {std::string(length, 'a'), "", std::string(length * 7, 'b')}));
    }
    const std::string lines = MakeStream(MakeHeader(), entries);
    // 997 has no factor in common with the buffer sizes below, so successive cuts shift against
    // the larger buffers' boundaries. The first cut leaves an empty stream.
    for (std::size_t cut = 0; cut <= lines.size(); cut += 997) {
        cases.push_back({"lines", lines.substr(0, cut), ArchiveError::EndOfStream});
    }
    // Runs of empty lines (zero bytes, which our writer never makes) of every length around
    // the eight taken at once, then one line "z"; whole and cut before the last line.
    for (std::uint8_t run = 0; run < 20; ++run) {
        // The line count is run + 1, its low byte first, and each zero byte is the length of one
        // empty line. For run 8 that is a count of 9: eight zeros, then 01 7A.
        const std::string entry = kHeaderBlock + Hex("01 00") + kObjDataClass +
                                  std::string(1, static_cast<char>(run + 1)) + Hex("00 00 00") +
                                  Hex("01 63") + std::string(run, '\0') + Hex("01 7A");
        cases.push_back({"empty lines", entry, ArchiveError::EndOfStream});
        cases.push_back({"empty lines cut", entry.substr(0, entry.size() - 2),
                         ArchiveError::EndOfStream});
    }
    for (const FailureCase& c : cases) {
        // Size 1 makes the consumed count exact to the byte; the others move the refills to
        // different places within the strings.
        for (const std::size_t bufferSize : {1, 3, 13, 64, 4096}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << " " << c.bytes.size() << " bytes, buffer " << bufferSize);
            const WalkResult read = Walk(c.bytes, false, bufferSize);
            const WalkResult skipped = Walk(c.bytes, true, bufferSize);
            EXPECT_EQ(skipped.error, read.error);
            EXPECT_EQ(skipped.consumed, read.consumed);
        }
    }
}

TEST(Archive, SkippedObjectsBuildTheIndexTable) {
    // Entry 0 is skipped; it introduces class 3, which entry 1 names, and takes index 4.
    CMemorySource source(kWorkedExample);
    CArchive ar(source);
    EXPECT_TRUE(ar.SkipObject());
    EXPECT_EQ(ar.ReadCount(), 2u);
    EXPECT_TRUE(ar.SkipObject());
    // The skipping state must end with the call, or the next ReadObject would not fill its object.
    EXPECT_FALSE(ar.IsSkipping());
    // The tag 03 80 can be resolved only if the skipped entry registered its class as index 3.
    const std::unique_ptr<AbstractObj> second = ar.ReadObject();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->IsKindOf(&CObjData::classCObjData));
    EXPECT_EQ(second->m_strCaption, "");

    std::string toSkipped = kWorkedExample;
    toSkipped[70] = 0x04;  // 0x8004: the skipped entry's own index, no class
    CMemorySource bad(toSkipped);
    CArchive badAr(bad);
    // Same steps as above, needed here just to bring the archive to the patched tag.
    badAr.SkipObject();
    badAr.ReadCount();
    badAr.SkipObject();
    try {
        badAr.ReadObject();
        FAIL() << "an object index was taken for a class";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.Error(), ArchiveError::BadClassIndex);
    }

    const std::string nullBytes = Hex("00 00");
    CMemorySource nullTag(nullBytes);
    CArchive nullAr(nullTag);
    EXPECT_FALSE(nullAr.SkipObject());
}

// ---- what one kept entry may hold

// An entry block: the class description, the line count `count`, a caption of
// `captionBytes` and then `lines`, each string as the writer puts it.
std::string EntryBlock(std::uint32_t count, std::size_t captionBytes,
                       const std::vector<std::string>& lines) {
    // The count is written as given and not taken from lines, so a row can announce more lines
    // than it holds.
    return kObjDataClass + Written([&](CArchive& ar) {
               ar.WriteDWord(count);
               ar.WriteString(std::string(captionBytes, 'c'));
               for (const std::string& line : lines) {
                   ar.WriteString(line);
               }
           });
}

TEST(Archive, KeptEntryIsBoundedAndASkippedOneHoldsNothing) {
    constexpr std::size_t kMax = CObjData::kMaxTextBytes;
    constexpr std::uint32_t kLines = CObjData::kMaxLines;
    const std::string half(kMax / 2, 'l');
    // Empty lines add no text bytes, so the limit on lines is tested apart from the limit on text.
    const std::vector<std::string> emptyLines(kLines, std::string());
    std::vector<std::string> oneLineMore = emptyLines;
    oneLineMore.emplace_back();
    // A UTF-16 caption of kMax / 2 + 1 units that each become two bytes.
    std::string wide = kObjDataClass + Hex("00 00 00 00 FF FE FF FF FF FF") +
                       Written([](CArchive& ar) { ar.WriteDWord(kMax / 2 + 1); });
    // The unit E9 00 becomes C3 A9. The number of units alone is within kMax; it is the converted
    // text that passes it, so the limit has to apply to the UTF-8 size.
    for (std::size_t i = 0; i < kMax / 2 + 1; ++i) {
        wide += Hex("E9 00");
    }
    const struct {
        const char* name;
        std::string bytes;
        // Whether the entry may be kept. Skipping does not depend on it.
        bool fits;
        bool complete = true;  // the stream holds every line it announces
    } cases[] = {
        {"caption at the limit", EntryBlock(0, kMax, {}), true},
        {"caption one byte past", EntryBlock(0, kMax + 1, {}), false},
        {"caption and lines at the limit", EntryBlock(2, 0, {half, half}), true},
        {"caption and lines one byte past", EntryBlock(2, 1, {half, half}), false},
        {"utf-16 caption past the limit", wide, false},
        {"lines at the limit", EntryBlock(kLines, 1, emptyLines), true},
        {"one line more", EntryBlock(kLines + 1, 1, oneLineMore), false},
        {"a count of 2 Gi that the stream backs past the limit",
         EntryBlock(0x7FFFFFFF, 1, oneLineMore), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Source and archive are built before the watch starts, so their own buffers are not
            // part of the measured peak.
            CMemorySource source(c.bytes);
            CArchive ar(source);
            StartWatching();
            try {
                const std::unique_ptr<AbstractObj> entry = ar.ReadObject();
                EXPECT_TRUE(c.fits) << "read although too large";
            } catch (const CArchiveException& e) {
                EXPECT_FALSE(c.fits) << e.what();
                EXPECT_EQ(e.Error(), ArchiveError::RecordTooLarge);
            }
            StopWatching();
            // Measures all that is held at once, including string objects and old buffers that
            // live on while a container grows, hence a multiple of kMax.
            EXPECT_LT(g_peakLive, static_cast<std::int64_t>(5 * kMax));
        }
        {
            CMemorySource source(c.bytes);
            CArchive ar(source);
            StartWatching();
            try {
                // The same oversized entries are skipped without complaint, since the limits guard
                // what is kept in memory.
                EXPECT_TRUE(ar.SkipObject());
                EXPECT_TRUE(c.complete);
            } catch (const CArchiveException& e) {
                EXPECT_FALSE(c.complete) << e.what();
                EXPECT_EQ(e.Error(), ArchiveError::EndOfStream);
            }
            StopWatching();
            // A fixed bound that does not grow with the entry: skipped text must not be collected.
            EXPECT_LT(g_peakLive, 16 * 1024);
        }
    }
}

// ---- storing

class FailingSink : public IByteSink {
public:
    bool Write(const std::byte*, std::size_t) override { return false; }
};

TEST(Archive, SinkFailureIsThrownNotSwallowed) {
    FailingSink sink;
    // Eight bytes hold exactly two dwords, so the first write cannot reach the sink and the second
    // must.
    CArchive ar(sink, 8);
    ar.WriteDWord(1);  // still in the buffer
    // EXPECT_THROW checks only the type, so the inner handler looks at the kind and throws on for
    // the macro to see.
    EXPECT_THROW(
        {
            try {
                ar.WriteDWord(2);  // fills the buffer: pushed to the sink
            } catch (const CArchiveException& e) {
                EXPECT_EQ(e.Error(), ArchiveError::SinkError);
                throw;
            }
        },
        CArchiveException);
}

TEST(Archive, NullObjectWritesTheNullTag) {
    // No class or fields follow the tag, which is what lets a reader take the next item right
    // after it.
    EXPECT_EQ(Written([](CArchive& ar) { ar.WriteObject(nullptr); }), Hex("00 00"));
}

}  // namespace
