// Run-time class information of the records: what the archive needs to name and create them.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

class AbstractObj;

struct CRuntimeClass {
    std::string_view m_lpszClassName;
    std::uint16_t m_wSchema;
    std::unique_ptr<AbstractObj> (*m_pfnCreateObject)();  // null for an abstract class
    const CRuntimeClass* m_pBaseClass;

    bool IsDerivedFrom(const CRuntimeClass* base) const {
        for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass) {
            if (c == base) {
                return true;
            }
        }
        return false;
    }
};
