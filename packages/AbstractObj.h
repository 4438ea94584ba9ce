// The base of a package's records: a caption, run-time class information and serialization.
#pragma once

#include <cstddef>
#include <string>

#include "RuntimeClass.h"

class CArchive;

class AbstractObj {
public:
    static const CRuntimeClass classAbstractObj;

    virtual ~AbstractObj() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Reads the fields when `ar` is loading, writes them otherwise.
    virtual void Serialize(CArchive& ar) = 0;

    bool IsKindOf(const CRuntimeClass* runtimeClass) const {
        return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
    }

    std::string m_strCaption;

protected:
    AbstractObj() = default;
    AbstractObj(const AbstractObj&) = default;
    AbstractObj& operator=(const AbstractObj&) = default;

    // A record field with the "_EMPTY_" rule: the stream never carries an empty text. While
    // the archive skips, the field is consumed and empty.
    static std::string ReadField(CArchive& ar);
    // The same, drawing the text from `budget` (bytes left for the record's texts).
    static std::string ReadField(CArchive& ar, std::size_t& budget);
    static void WriteField(CArchive& ar, const std::string& text);
};
