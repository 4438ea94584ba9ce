// Texts of the archive's failure kinds.
#include "ArchiveException.h"

#include <utility>

// Builds the message once, in the constructor, from the fixed text of the kind and the source's
// own words if there are any, so that what() only returns a stored string. SourceError with "disk
// gone" reads "the stream cannot be read: disk gone".
CArchiveException::CArchiveException(ArchiveError error, std::string sourceText)
    : m_error(error), m_sourceText(std::move(sourceText)), m_what(ArchiveErrorName(error)) {
    // Tests the member, because the parameter has been moved from.
    if (!m_sourceText.empty()) {
        m_what += ": " + m_sourceText;
    }
}

const char* ArchiveErrorName(ArchiveError error) {
    switch (error) {
        case ArchiveError::EndOfStream:
            return "the stream ends too early";
        case ArchiveError::SourceError:
            return "the stream cannot be read";
        case ArchiveError::BadStringLength:
            return "malformed string length";
        case ArchiveError::UnknownClass:
            return "unknown class";
        case ArchiveError::WrongSchema:
            return "unknown schema";
        case ArchiveError::BadClassIndex:
            return "bad class index";
        case ArchiveError::BackReference:
            return "object reference";
        case ArchiveError::WrongClass:
            return "object of an unexpected class";
        case ArchiveError::RecordTooLarge:
            return "record too large";
        case ArchiveError::SinkError:
            return "the stream cannot be written";
        case ArchiveError::StringTooLong:
            return "string too long";
        case ArchiveError::WrongDirection:
            return "wrong direction";
    }
    // Reached only by a value outside the enumerators. With no default label, compilers can warn
    // about a new kind that lacks a text.
    return "archive error";
}
