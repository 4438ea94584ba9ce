// An entry of a package: a caption and the text lines shown below it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AbstractObj.h"
#include "Limits.h"

class CObjData : public AbstractObj {
public:
    static const CRuntimeClass classCObjData;
    // What one entry read into memory may hold, caption and lines together.
    static constexpr std::size_t kMaxTextBytes = PackageLimits::kMaxRecordTextBytes;
    static constexpr std::size_t kMaxLines = PackageLimits::kMaxEntryLines;
    static std::unique_ptr<AbstractObj> CreateObject();

    const CRuntimeClass* GetRuntimeClass() const override;
    void Serialize(CArchive& ar) override;

    std::string GetCaption() const { return m_strCaption; }

    std::vector<std::string> m_lines;
    // The count as the stream gave it; after a read, the number of lines (0 when the stream
    // said 0 or less). Writers and painters use m_lines.size().
    std::int32_t m_nLineCount = 0;
};
