// Reading and writing an entry's fields: line count, caption, lines.
#include "ObjData.h"

#include "ArchiveFormat.h"
#include "ObjArchive.h"

const CRuntimeClass CObjData::classCObjData{ArchiveFormat::kObjDataClassName,
                                            ArchiveFormat::kRecordSchema, &CObjData::CreateObject,
                                            &AbstractObj::classAbstractObj};

std::unique_ptr<AbstractObj> CObjData::CreateObject() {
    return std::make_unique<CObjData>();
}

const CRuntimeClass* CObjData::GetRuntimeClass() const {
    return &classCObjData;
}

void CObjData::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The stream's count is that of the lines really written, whatever m_nLineCount says.
        ar.WriteDWord(static_cast<std::uint32_t>(m_lines.size()));
        WriteField(ar, m_strCaption);
        for (const std::string& line : m_lines) {
            WriteField(ar, line);
        }
        return;
    }
    m_nLineCount = static_cast<std::int32_t>(ar.ReadDWord());
    if (ar.IsSkipping()) {
        ar.SkipString();  // the caption
        if (m_nLineCount > 0) {
            ar.SkipStrings(static_cast<std::uint64_t>(m_nLineCount));
        }
        return;
    }
    std::size_t budget = kMaxTextBytes;
    m_strCaption = ReadField(ar, budget);
    // Grows line by line as the stream delivers them: a hostile count cannot reserve memory,
    // and a count the stream really backs fails at the limit, not at the end of the stream.
    while (static_cast<std::int64_t>(m_lines.size()) < m_nLineCount) {
        if (m_lines.size() == kMaxLines) {
            throw CArchiveException(ArchiveError::RecordTooLarge);
        }
        m_lines.push_back(ReadField(ar, budget));
    }
    if (m_nLineCount < 0) {
        m_nLineCount = 0;
    }
}
