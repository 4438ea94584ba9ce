// Fuzz entry point: the object reader and the records over any bytes, read as the loader does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "MemoryStream.h"
#include "ObjArchive.h"
#include "ObjData.h"
#include "Text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CMemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        CArchive ar(source);
        if (ar.ReadObject() == nullptr) {
            return 0;
        }
        const std::uint32_t count = ar.ReadCount();
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::unique_ptr<AbstractObj> object = ar.ReadObject();
            if (object == nullptr || !object->IsKindOf(&CObjData::classCObjData)) {
                continue;
            }
            // What the popup would show of it.
            const auto& entry = static_cast<const CObjData&>(*object);
            DisplayText(entry.GetCaption());
            for (const std::string& line : entry.m_lines) {
                DisplayText(line);
            }
        }
    } catch (const CArchiveException&) {
        // Every malformed input ends here; anything else is a finding.
    }
    return 0;
}
