// CFontSet: the menu font made bold, in Tahoma where the system has it.
#include "FontSet.h"

#include <algorithm>
#include <cstring>

#include "SystemFonts.h"
#include "WindowDC.h"

namespace {

// ASCII letters compared without case; other bytes (parts of UTF-8 sequences) as they are.
int CompareNoCase(const char* a, const char* b) {
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    for (;; ++a, ++b) {
        const int ca = fold(static_cast<unsigned char>(*a));
        const int cb = fold(static_cast<unsigned char>(*b));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

int FindFace(const LOGFONT* lpelfe, const void*, DWORD, LPARAM lParam) {
    return CompareNoCase(lpelfe->lfFaceName, reinterpret_cast<const char*>(lParam)) == 0 ? 0 : 1;
}

bool IsFaceInstalled(const std::string& face) {
    CWindowDC screen(nullptr);
    LOGFONT all;
    all.lfCharSet = DEFAULT_CHARSET;
    return EnumFontFamiliesEx(screen.GetSafeHdc(), &all, FindFace,
                              reinterpret_cast<LPARAM>(face.c_str()), 0) == 0;
}

void CopyFace(LOGFONT& lf, const std::string& face) {
    const size_t length = std::min<size_t>(face.size(), LF_FACESIZE - 1);
    std::memcpy(lf.lfFaceName, face.data(), length);
    lf.lfFaceName[length] = '\0';
}

}  // namespace

CFontSet::CFontSet() : m_strFaceName("Tahoma") {
    const NONCLIENTMETRICS metrics = GetNonClientMetrics();
    if (!IsFaceInstalled(m_strFaceName)) {
        m_strFaceName = metrics.lfMenuFont.lfFaceName;
    }

    LOGFONT lf = GetNonClientMetrics().lfMenuFont;
    if (IsFaceInstalled(m_strFaceName)) {
        CopyFace(lf, m_strFaceName);
    }
    lf.lfWeight = FW_BOLD;
    lf.lfEscapement = 0;
    lf.lfOrientation = 0;
    lf.lfUnderline = 0;
    m_fontBold.CreateFontIndirect(&lf);
    lf.lfUnderline = 1;
    m_fontBoldUnderline.CreateFontIndirect(&lf);
}

CFontSet::~CFontSet() = default;

CFontSet& GetFontSet() {
    static CFontSet fontSet;
    return fontSet;
}
