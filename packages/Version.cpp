// Reading and writing the package header's fields: text, text, value, text.
#include "Version.h"

#include "ArchiveFormat.h"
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
    m_strCaption = ReadField(ar);
    m_strText2 = ReadField(ar);
    m_nValue = static_cast<std::uint8_t>(ar.ReadDWord() & 0xFF);
    m_strText3 = ReadField(ar);
}
