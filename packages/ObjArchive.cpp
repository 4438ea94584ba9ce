// The object archive: buffered primitive reads and writes, string prefixes, object tags.
#include "ObjArchive.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "AbstractObj.h"
#include "ArchiveFormat.h"
#include "ObjData.h"
#include "Version.h"

using namespace ArchiveFormat;

namespace {

// U+FFFD takes the place of a surrogate that has no partner. It becomes three bytes of UTF-8, so
// it counts as three towards a text's limit.
constexpr std::uint32_t kReplacementCharacter = 0xFFFD;

// The lead byte's high bits give the length, and every following byte carries six bits under 0x80.
// 0x20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, which is E2 82 AC.
// ReadUtf16 passes no surrogates and nothing above 0x10FFFF, so four bytes are enough.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

bool IsHighSurrogate(std::uint16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(std::uint16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

// The source is kept by pointer and not owned, so it must outlive the archive. The buffer has at
// least one byte: with none, Fill would ask for zero bytes and take the answer for the end of the
// stream.
CArchive::CArchive(IByteSource& source, std::size_t bufferSize)
    : m_source(&source), m_buffer(std::max<std::size_t>(bufferSize, 1)) {}

CArchive::CArchive(IByteSink& sink, std::size_t bufferSize)
    : m_sink(&sink), m_buffer(std::max<std::size_t>(bufferSize, 1)) {}

CArchive::~CArchive() = default;

// The name must match exactly, case included. The table holds only addresses, so it does not
// depend on the class objects being constructed first. A further record class cannot be loaded
// until it is listed here.
const CRuntimeClass* CArchive::FindLoadableClass(std::string_view name) {
    static constexpr std::array<const CRuntimeClass*, 2> kClasses{&CVersion::classCVersion,
                                                                  &CObjData::classCObjData};
    for (const CRuntimeClass* c : kClasses) {
        if (c->m_lpszClassName == name) {
            return c;
        }
    }
    return nullptr;
}

void CArchive::RequireLoading() const {
    if (!IsLoading()) {
        throw CArchiveException(ArchiveError::WrongDirection);
    }
}

void CArchive::RequireStoring() const {
    if (!IsStoring()) {
        throw CArchiveException(ArchiveError::WrongDirection);
    }
}

// ---- loading

void CArchive::Fill() {
    // Unread bytes have to be used up first, because a refill overwrites the buffer from its
    // start.
    if (m_pos < m_end) {
        return;
    }
    const std::ptrdiff_t n = m_source->Read(m_buffer.data(), m_buffer.size());
    // The sign is tested before the cast, which would turn a negative result into a huge size. A
    // count above the buffer size is refused too, since m_end would then point past the buffer.
    if (n < 0 || static_cast<std::size_t>(n) > m_buffer.size()) {
        throw CArchiveException(ArchiveError::SourceError, m_source->ErrorText());
    }
    if (n == 0) {
        throw CArchiveException(ArchiveError::EndOfStream);
    }
    m_pos = 0;
    m_end = static_cast<std::size_t>(n);
    // Consumed() takes the unread rest off this total: after two fills of 4096 bytes with 96
    // unread, it gives 8192 - 96 = 8096.
    m_filled += m_end;
}

void CArchive::ReadBytes(std::byte* out, std::size_t size) {
    RequireLoading();
    while (size > 0) {
        Fill();
        const std::size_t take = std::min(size, m_end - m_pos);
        std::memcpy(out, m_buffer.data() + m_pos, take);
        m_pos += take;
        out += take;
        size -= take;
    }
}

void CArchive::ReadText(std::string& out, std::uint64_t size, std::size_t maxBytes) {
    RequireLoading();
    while (size > 0) {
        Fill();
        // The minimum is taken in 64 bits, so narrowing to size_t cannot cut the value: it is
        // never more than what the buffer holds.
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, m_end - m_pos));
        // The inner min keeps the subtraction from wrapping when `out` is already over the limit.
        // With maxBytes 10 and 8 bytes held, a piece of 3 exceeds the room of 2 and throws.
        // Testing piece by piece, not against the claimed size, lets a stream that ends early
        // still fail as EndOfStream.
        if (take > maxBytes - std::min(maxBytes, out.size())) {
            throw CArchiveException(ArchiveError::RecordTooLarge);
        }
        out.append(reinterpret_cast<const char*>(m_buffer.data() + m_pos), take);
        m_pos += take;
        size -= take;
    }
}

void CArchive::SkipBytes(std::uint64_t size) {
    RequireLoading();
    while (size > 0) {
        Fill();
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, m_end - m_pos));
        m_pos += take;
        size -= take;
    }
}

// The fixed-width reads take the buffered bytes directly when they are all there.
std::uint8_t CArchive::ReadByte() {
    if (m_pos < m_end) {
        return static_cast<std::uint8_t>(m_buffer[m_pos++]);
    }
    std::byte b[1];
    ReadBytes(b, 1);
    return static_cast<std::uint8_t>(b[0]);
}

// A value can straddle two fills: with one byte of a WORD left in the buffer, ReadBytes takes that
// byte, refills and takes the other.
inline void CArchive::ReadFixed(std::byte* out, std::size_t size) {
    if (m_end - m_pos >= size) {
        std::memcpy(out, m_buffer.data() + m_pos, size);
        m_pos += size;
    } else {
        ReadBytes(out, size);
    }
}

std::uint16_t CArchive::ReadWord() {
    std::byte b[2];
    ReadFixed(b, sizeof b);
    // Low byte first, whatever the host's byte order: 34 12 reads as 0x1234.
    return static_cast<std::uint16_t>(static_cast<unsigned>(b[0]) |
                                      (static_cast<unsigned>(b[1]) << 8));
}

std::uint32_t CArchive::ReadDWord() {
    std::byte b[4];
    ReadFixed(b, sizeof b);
    // Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more
    // cannot overflow a signed int.
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

std::uint32_t CArchive::ReadCount() {
    const std::uint16_t count = ReadWord();
    return count != kCountEscape ? count : ReadDWord();
}

// The result counts characters' units, not bytes: two bytes each when `utf16` comes back true. The
// bytes FF FE FF 05 give the escape, the marker 0xFFFE and, on the second turn, a length of 5
// units. A longer form holding a small length is accepted as well.
std::uint32_t CArchive::ReadStringLength(bool& utf16) {
    utf16 = false;
    for (;;) {
        const std::uint8_t byteLength = ReadByte();
        if (byteLength != kByteLengthEscape) {
            return byteLength;
        }
        const std::uint16_t wordLength = ReadWord();
        if (wordLength == kUnicodeMarker) {
            // The marker is followed by one complete prefix; a second marker is no length.
            if (utf16) {
                throw CArchiveException(ArchiveError::BadStringLength);
            }
            utf16 = true;
            continue;
        }
        return wordLength != kWordLengthEscape ? wordLength : ReadDWord();
    }
}

// The size is tested before each unit and once more after the loop, so the text may pass
// `maxBytes` by a few bytes before the throw, but an oversized text is never returned.
std::string CArchive::ReadUtf16(std::uint64_t units, std::size_t maxBytes) {
    std::string out;
    std::uint16_t high = 0;  // a high surrogate waiting for its partner
    for (std::uint64_t i = 0; i < units; ++i) {
        if (out.size() > maxBytes) {
            throw CArchiveException(ArchiveError::RecordTooLarge);
        }
        const std::uint16_t unit = ReadWord();
        if (high != 0) {
            if (IsLowSurrogate(unit)) {
                // Each surrogate carries ten bits. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
                // = 0x1F600.
                AppendUtf8(out, 0x10000 + ((static_cast<std::uint32_t>(high) - 0xD800) << 10) +
                                    (unit - 0xDC00u));
                high = 0;
                continue;
            }
            // The waiting surrogate has no partner. The current unit is not used up by this: it
            // goes on to the tests below and may itself be a high surrogate that starts a new
            // pair.
            AppendUtf8(out, kReplacementCharacter);
            high = 0;
        }
        if (IsHighSurrogate(unit)) {
            high = unit;
        } else if (IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    // A text that ends on a high surrogate still owes its replacement.
    if (high != 0) {
        AppendUtf8(out, kReplacementCharacter);
    }
    if (out.size() > maxBytes) {
        throw CArchiveException(ArchiveError::RecordTooLarge);
    }
    return out;
}

std::string CArchive::ReadString(std::size_t maxBytes) {
    bool utf16 = false;
    const std::uint32_t length = ReadStringLength(utf16);
    if (utf16) {
        return ReadUtf16(length, maxBytes);
    }
    std::string text;
    ReadText(text, length, maxBytes);
    return text;
}

void CArchive::SkipStringSlowly() {
    bool utf16 = false;
    const std::uint32_t length = ReadStringLength(utf16);
    // Widened before doubling: 0x80000000 units would wrap to 0 bytes in 32 bits, and the text
    // would then be read as the next fields.
    SkipBytes(utf16 ? 2 * static_cast<std::uint64_t>(length) : length);
}

void CArchive::SkipStrings(std::uint64_t count) {
    while (count > 0) {
        // Short strings wholly in the buffer, with the position kept out of memory.
        const std::byte* const data = m_buffer.data();
        const std::size_t end = m_end;
        std::size_t pos = m_pos;
        while (count > 0 && pos < end) {
            // Empty strings eight at a time: a member of zeros is the cheap way to claim
            // billions of lines, and each is walked over.
            if (count >= 8 && end - pos >= 8) {
                // Eight zero bytes are eight zero lengths in either byte order, and memcpy allows
                // any alignment. The test for count >= 8 matters: with three strings left, the
                // other five zeros belong to whatever follows.
                std::uint64_t word = 0;
                std::memcpy(&word, data + pos, sizeof word);
                if (word == 0) {
                    pos += 8;
                    count -= 8;
                    continue;
                }
            }
            const auto length = static_cast<std::uint8_t>(data[pos]);
            // A string takes its length byte plus its text. With 5 bytes left, a length of 4 just
            // fits and a length of 5 goes the slow way, as does an escaped length.
            if (length == kByteLengthEscape || length >= end - pos) {
                break;
            }
            pos += 1 + std::size_t{length};
            --count;
        }
        // The position must be stored before the slow path, which reads from m_pos and may refill
        // the buffer. That is why data, end and pos are taken afresh on each outer turn.
        m_pos = pos;
        if (count > 0) {
            SkipStringSlowly();
            --count;
        }
    }
}

const CRuntimeClass* CArchive::ReadNewClass() {
    const std::uint16_t schema = ReadWord();
    const std::uint16_t nameLength = ReadWord();
    std::string name;
    ReadText(name, nameLength);
    const CRuntimeClass* runtimeClass = FindLoadableClass(name);
    if (runtimeClass == nullptr) {
        throw CArchiveException(ArchiveError::UnknownClass);
    }
    if (schema != runtimeClass->m_wSchema) {
        throw CArchiveException(ArchiveError::WrongSchema);
    }
    // The class takes its index only once name and schema have passed, and before its object takes
    // one. In a fresh stream the first class is 1 and its object 2.
    m_loadClasses.emplace(m_mapCount++, runtimeClass);
    return runtimeClass;
}

const CRuntimeClass* CArchive::ReadObjectClass() {
    RequireLoading();
    const std::uint16_t wordTag = ReadWord();
    std::uint32_t tag = 0;
    if (wordTag == kBigObjectTag) {
        tag = ReadDWord();
    } else {
        // Moves the class bit from 15 to 31, so both tag forms are tested alike: 0x8001 becomes
        // 0x80000001. The new-class tag 0xFFFF becomes 0xFFFFFFFF, which also has bit 31 set and
        // so passes the next test.
        tag = (static_cast<std::uint32_t>(wordTag & kClassTag) << 16) |
              (wordTag & static_cast<std::uint16_t>(~kClassTag));
    }

    if ((tag & kBigClassTag) == 0) {
        if (tag == kNullTag) {
            return nullptr;
        }
        // The loader releases every object it does not keep, so there is nothing to refer to.
        throw CArchiveException(ArchiveError::BackReference);
    }

    // The WORD is compared, not the widened tag: a DWORD of 0xFFFFFFFF after the big-object tag is
    // a class index, not a new class.
    if (wordTag == kNewClassTag) {
        return ReadNewClass();
    }
    const std::uint32_t index = tag & kClassIndexMask;
    if (m_lastClass == nullptr || index != m_lastClassIndex) {
        const auto known = m_loadClasses.find(index);
        if (known == m_loadClasses.end()) {
            throw CArchiveException(ArchiveError::BadClassIndex);
        }
        m_lastClassIndex = index;
        m_lastClass = known->second;
    }
    return m_lastClass;
}

std::unique_ptr<AbstractObj> CArchive::ReadObject(const CRuntimeClass* expected) {
    const CRuntimeClass* runtimeClass = ReadObjectClass();
    if (runtimeClass == nullptr) {
        return nullptr;
    }
    // Tested before the record is created, but the tag, and a class description if one came with
    // it, has already been consumed.
    if (expected != nullptr && !runtimeClass->IsDerivedFrom(expected)) {
        throw CArchiveException(ArchiveError::WrongClass);
    }

    std::unique_ptr<AbstractObj> object = runtimeClass->m_pfnCreateObject();
    ++m_mapCount;              // the object's index
    object->Serialize(*this);  // a throw releases the partly read record
    return object;
}

AbstractObj& CArchive::SkipRecord(const CRuntimeClass* runtimeClass) {
    if (runtimeClass != m_lastSkipClass) {
        const auto known = std::find_if(
            m_skipRecords.begin(), m_skipRecords.end(),
            [&](const auto& record) { return record->GetRuntimeClass() == runtimeClass; });
        // The pointer stays good when the vector grows, because the vector moves only the owning
        // pointers and not the records.
        m_lastSkipRecord =
            known != m_skipRecords.end()
                ? known->get()
                : m_skipRecords.emplace_back(runtimeClass->m_pfnCreateObject()).get();
        m_lastSkipClass = runtimeClass;
    }
    return *m_lastSkipRecord;
}

bool CArchive::SkipObject() {
    const CRuntimeClass* runtimeClass = ReadObjectClass();
    if (runtimeClass == nullptr) {
        return false;
    }
    AbstractObj& record = SkipRecord(runtimeClass);
    ++m_mapCount;  // a skipped object takes its index all the same
    // The flag must be cleared on both ways out. Left set, it would make a later ReadObject hand
    // back a record whose fields were consumed but not kept.
    m_skipping = true;
    try {
        record.Serialize(*this);
    } catch (...) {
        m_skipping = false;
        throw;
    }
    m_skipping = false;
    return true;
}

// ---- storing

void CArchive::WriteBytes(const std::byte* data, std::size_t size) {
    RequireStoring();
    while (size > 0) {
        const std::size_t take = std::min(size, m_buffer.size() - m_pos);
        std::memcpy(m_buffer.data() + m_pos, data, take);
        m_pos += take;
        data += take;
        size -= take;
        // Flushing as soon as the buffer is full leaves room for at least one byte on every turn,
        // so the loop always advances.
        if (m_pos == m_buffer.size()) {
            Flush();
        }
    }
}

void CArchive::Flush() {
    RequireStoring();
    if (m_pos == 0) {
        return;
    }
    const std::size_t size = m_pos;
    // Cleared before the write, so bytes the sink refused are dropped and a later Flush does not
    // send them again.
    m_pos = 0;
    if (!m_sink->Write(m_buffer.data(), size)) {
        throw CArchiveException(ArchiveError::SinkError);
    }
}

void CArchive::WriteByte(std::uint8_t value) {
    const std::byte b[1] = {std::byte{value}};
    WriteBytes(b, 1);
}

void CArchive::WriteWord(std::uint16_t value) {
    const std::byte b[2] = {std::byte(value & 0xFF), std::byte(value >> 8)};
    WriteBytes(b, 2);
}

void CArchive::WriteDWord(std::uint32_t value) {
    const std::byte b[4] = {std::byte(value & 0xFF), std::byte((value >> 8) & 0xFF),
                            std::byte((value >> 16) & 0xFF), std::byte(value >> 24)};
    WriteBytes(b, 4);
}

void CArchive::WriteCount(std::uint32_t count) {
    // 65534 fits the WORD; 65535 equals the escape and so is written as FF FF followed by the
    // DWORD.
    if (count < kCountEscape) {
        WriteWord(static_cast<std::uint16_t>(count));
    } else {
        WriteWord(kCountEscape);
        WriteDWord(count);
    }
}

void CArchive::WriteString(std::string_view text) {
    RequireStoring();
    const std::uint64_t length = text.size();
    // Tested before the prefix, so a refused text leaves nothing in the stream.
    if (length > UINT32_MAX) {
        throw CArchiveException(ArchiveError::StringTooLong);
    }
    // Length 254 is the byte FE, and 255 becomes FF FF 00. The WORD form stops at 0xFFFD because
    // 0xFFFE would read back as the UTF-16 marker and 0xFFFF as the escape; both lengths take the
    // DWORD form.
    if (length <= kMaxByteLength) {
        WriteByte(static_cast<std::uint8_t>(length));
    } else if (length <= kMaxWordLength) {
        WriteByte(kByteLengthEscape);
        WriteWord(static_cast<std::uint16_t>(length));
    } else {
        WriteByte(kByteLengthEscape);
        WriteWord(kWordLengthEscape);
        WriteDWord(static_cast<std::uint32_t>(length));
    }
    WriteBytes(reinterpret_cast<const std::byte*>(text.data()), text.size());
}

void CArchive::WriteObject(const AbstractObj* object) {
    RequireStoring();
    if (object == nullptr) {
        WriteWord(kNullTag);
        return;
    }
    const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    const auto known = m_storeClasses.find(runtimeClass);
    if (known == m_storeClasses.end()) {
        const std::string_view name = runtimeClass->m_lpszClassName;
        WriteWord(kNewClassTag);
        WriteWord(runtimeClass->m_wSchema);
        WriteWord(static_cast<std::uint16_t>(name.size()));
        WriteBytes(reinterpret_cast<const std::byte*>(name.data()), name.size());
        m_storeClasses.emplace(runtimeClass, m_mapCount++);
    } else if (known->second < kBigObjectTag) {
        // The index must stay below 0x7FFF here: OR'd with the class bit, 0x7FFF would give
        // 0xFFFF, the new-class tag. Index 1 is written as 0x8001.
        WriteWord(static_cast<std::uint16_t>(kClassTag | known->second));
    } else {
        WriteWord(kBigObjectTag);
        WriteDWord(kBigClassTag | known->second);
    }
    // The count has to move exactly as in ReadObject and SkipObject, or later class tags would
    // name the wrong index. After one class and two of its objects (1, 2, 3), a second class gets
    // 4.
    ++m_mapCount;  // the object's own index
    // Serialize is one function for both directions; storing leaves the record as it is.
    const_cast<AbstractObj*>(object)->Serialize(*this);
}
