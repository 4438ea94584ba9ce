// The header record of a package: three texts and a small value; read and dropped by the loader.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AbstractObj.h"

class CVersion : public AbstractObj {
public:
    static const CRuntimeClass classCVersion;
    static std::unique_ptr<AbstractObj> CreateObject();

    const CRuntimeClass* GetRuntimeClass() const override;
    void Serialize(CArchive& ar) override;

    // m_strCaption is the first text.
    std::string m_strText2;
    std::uint8_t m_nValue = 0;  // carried as a DWORD; only the low 8 bits are kept
    std::string m_strText3;
};
