// The base record's class information and the "_EMPTY_" rule shared by every text field.
#include "AbstractObj.h"

#include <algorithm>
#include <cstdint>

#include "ArchiveFormat.h"
#include "ObjArchive.h"

// Gives records their root class description and the rule for storing text fields. Writing puts a
// marker in place of an empty text; reading turns that marker, in any mix of ASCII case, back into
// an empty text. Both ReadField overloads end in the budgeted one, which also handles skipping.
const CRuntimeClass AbstractObj::classAbstractObj{ArchiveFormat::kAbstractObjClassName,
                                                  ArchiveFormat::kNoSchema, nullptr, nullptr};

const CRuntimeClass* AbstractObj::GetRuntimeClass() const {
    return &classAbstractObj;
}

namespace {

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsEmptyMarker(const std::string& text) {
    return std::equal(text.begin(), text.end(), ArchiveFormat::kEmptyText.begin(),
                      ArchiveFormat::kEmptyText.end(),
                      [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

}  // namespace

std::string AbstractObj::ReadField(CArchive& ar) {
    std::size_t unlimited = SIZE_MAX;
    return ReadField(ar, unlimited);
}

std::string AbstractObj::ReadField(CArchive& ar, std::size_t& budget) {
    if (ar.IsSkipping()) {
        ar.SkipString();
        return {};
    }
    std::string text = ar.ReadString(budget);
    // Charged before the marker is cleared, so an empty field still costs its 7 stored bytes.
    // ReadString has refused anything above the budget, so this cannot wrap.
    budget -= text.size();
    if (IsEmptyMarker(text)) {
        text.clear();
    }
    return text;
}

void AbstractObj::WriteField(CArchive& ar, const std::string& text) {
    ar.WriteString(text.empty() ? ArchiveFormat::kEmptyText : std::string_view(text));
}
