// The object archive: reads and writes a package's stream of tagged, serialized records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ArchiveException.h"
#include "ArchiveFormat.h"
#include "ByteStream.h"
#include "RuntimeClass.h"

class AbstractObj;

// One pass over one stream, in one direction. Every read failure throws CArchiveException;
// a string or count that claims more than the source holds fails as EndOfStream after the
// bytes that did arrive, never by allocating what it claims.
//
// Objects the caller would drop at once are skipped rather than read: SkipObject makes the
// same checks, consumes the same bytes and fails the same way as ReadObject, but the record
// keeps none of its texts, so a long walk costs neither time nor memory per text.
class CArchive {
public:
    static constexpr std::size_t kDefaultBufferSize = 4096;

    CArchive(IByteSource& source, std::size_t bufferSize = kDefaultBufferSize);  // loading
    CArchive(IByteSink& sink, std::size_t bufferSize = kDefaultBufferSize);      // storing
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    // Does not flush: a storing archive whose Flush was not called loses its buffer, so that
    // a failure is never swallowed by a destructor.
    ~CArchive();

    bool IsLoading() const { return m_source != nullptr; }
    bool IsStoring() const { return m_sink != nullptr; }
    // True while SkipObject runs a record's Serialize: fields are consumed, not kept.
    bool IsSkipping() const { return m_skipping; }
    // Bytes of the source read past so far (loading).
    std::uint64_t Consumed() const { return m_filled - (m_end - m_pos); }

    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::uint32_t ReadDWord();
    std::uint32_t ReadCount();
    // Single-byte text unchanged; UTF-16 text becomes UTF-8. Once the text would grow past
    // `maxBytes` the read fails as RecordTooLarge; a shorter stream still fails as EndOfStream.
    std::string ReadString(std::size_t maxBytes = SIZE_MAX);
    // Consumes a string exactly as ReadString would, keeping nothing.
    void SkipString() {
        // Most strings are short and wholly in the buffer: one byte of length, then the text.
        if (m_pos < m_end) {
            const auto length = static_cast<std::uint8_t>(m_buffer[m_pos]);
            if (length != ArchiveFormat::kByteLengthEscape && length < m_end - m_pos) {
                m_pos += 1 + std::size_t{length};
                return;
            }
        }
        SkipStringSlowly();
    }
    // Consumes `count` strings as SkipString would, one after the other.
    void SkipStrings(std::uint64_t count);
    // A new record owned by the caller, or null for the null tag. With `expected`, an object
    // of a class not derived from it is a failure (WrongClass).
    std::unique_ptr<AbstractObj> ReadObject(const CRuntimeClass* expected = nullptr);
    // Reads an object block as ReadObject(nullptr) does and drops it. True when the block held
    // an object, false for the null tag.
    bool SkipObject();

    void WriteByte(std::uint8_t value);
    void WriteWord(std::uint16_t value);
    void WriteDWord(std::uint32_t value);
    void WriteCount(std::uint32_t count);
    void WriteString(std::string_view text);
    // Null writes the null tag.
    void WriteObject(const AbstractObj* object);
    // Pushes the buffer to the sink; throws SinkError when the sink fails.
    void Flush();

    // The classes the reader creates by name: exactly "CVersion" and "CObjData".
    static const CRuntimeClass* FindLoadableClass(std::string_view name);

private:
    void RequireLoading() const;
    void RequireStoring() const;
    // Makes at least one byte available in the buffer, or throws.
    void Fill();
    void ReadBytes(std::byte* out, std::size_t size);
    // ReadBytes for the fixed-width reads: straight from the buffer when all are there.
    void ReadFixed(std::byte* out, std::size_t size);
    // Appends `size` bytes to `out` as they arrive, buffer by buffer; RecordTooLarge before
    // `out` would pass `maxBytes`.
    void ReadText(std::string& out, std::uint64_t size, std::size_t maxBytes = SIZE_MAX);
    void SkipBytes(std::uint64_t size);
    void SkipStringSlowly();
    std::string ReadUtf16(std::uint64_t units, std::size_t maxBytes);
    std::uint32_t ReadStringLength(bool& utf16);
    // The tag of an object block with its class checks; null for the null tag.
    const CRuntimeClass* ReadObjectClass();
    const CRuntimeClass* ReadNewClass();
    // A record of `runtimeClass` kept for skipping, made on first use.
    AbstractObj& SkipRecord(const CRuntimeClass* runtimeClass);
    void WriteBytes(const std::byte* data, std::size_t size);

    IByteSource* m_source = nullptr;
    IByteSink* m_sink = nullptr;
    std::vector<std::byte> m_buffer;
    std::size_t m_pos = 0;  // loading: next unread byte; storing: bytes waiting
    std::size_t m_end = 0;  // loading: bytes in the buffer
    std::uint64_t m_filled = 0;  // loading: bytes taken from the source

    // The common index table: index 0 is the null reference, then class descriptions and
    // objects in stream order. Only the class descriptions are kept (objects are never
    // referred to), so a long stream costs no memory here.
    std::uint32_t m_mapCount = 1;  // the next index to give out
    std::unordered_map<std::uint32_t, const CRuntimeClass*> m_loadClasses;
    // Entries name the same class index again and again.
    std::uint32_t m_lastClassIndex = 0;
    const CRuntimeClass* m_lastClass = nullptr;
    std::unordered_map<const CRuntimeClass*, std::uint32_t> m_storeClasses;

    bool m_skipping = false;
    // One per loadable class at most, so bounded whatever the stream holds.
    std::vector<std::unique_ptr<AbstractObj>> m_skipRecords;
    const CRuntimeClass* m_lastSkipClass = nullptr;
    AbstractObj* m_lastSkipRecord = nullptr;
};
