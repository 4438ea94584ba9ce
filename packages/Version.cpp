// Reading and writing the package header's fields: text, text, value, text.
#include "Version.h"

#include "ArchiveFormat.h"
#include "Limits.h"
#include "ObjArchive.h"

const CRuntimeClass CVersion::classCVersion{ArchiveFormat::kVersionClassName,
                                            ArchiveFormat::kRecordSchema, &CVersion::CreateObject,
                                            &AbstractObj::classAbstractObj};

std::unique_ptr<AbstractObj> CVersion::CreateObject() {
    return std::make_unique<CVersion>();
}

const CRuntimeClass* CVersion::GetRuntimeClass() const {
    return &classCVersion;
}

void CVersion::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WriteField(ar, m_strCaption);
        WriteField(ar, m_strText2);
        ar.WriteDWord(m_nValue);
        WriteField(ar, m_strText3);
        return;
    }
    // Bounded as an entry is: a header read where an entry belongs would otherwise hold
    // whatever a small, hostile member inflates to.
    std::size_t budget = PackageLimits::kMaxRecordTextBytes;
    m_strCaption = ReadField(ar, budget);
    m_strText2 = ReadField(ar, budget);
    m_nValue = static_cast<std::uint8_t>(ar.ReadDWord() & 0xFF);
    m_strText3 = ReadField(ar, budget);
}
