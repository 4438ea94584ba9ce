// The one failure type of the object archive, with the kind of failure for callers and tests.
#pragma once

#include <exception>
#include <string>

enum class ArchiveError {
    EndOfStream,      // the stream ended before the bytes a read needs
    SourceError,      // the byte source itself failed (see SourceText())
    BadStringLength,  // a length prefix of no known form
    UnknownClass,     // a class name other than those of a package
    WrongSchema,      // a known class with another schema
    BadClassIndex,    // a class index that names no class description read before
    BackReference,    // a reference to an object read before; packages contain none
    WrongClass,       // an object of another class than the caller expected
    RecordTooLarge,   // a record with more text or lines than a reader holds in memory
    SinkError,        // storing: the byte sink failed
    StringTooLong,    // storing: a string longer than the 32-bit prefix can say
    WrongDirection,   // a read on a storing archive or a write on a loading one
};

class CArchiveException : public std::exception {
public:
    explicit CArchiveException(ArchiveError error, std::string sourceText = {});

    ArchiveError Error() const { return m_error; }
    // For SourceError: the source's own words (IByteSource::ErrorText()).
    const std::string& SourceText() const { return m_sourceText; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    ArchiveError m_error;
    std::string m_sourceText;
    std::string m_what;
};

// A short English description of the kind, for logs of tools and tests.
const char* ArchiveErrorName(ArchiveError error);
