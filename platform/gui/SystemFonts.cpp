// The system fonts and font families from Qt's platform fonts, with the overrides tests set.
#include "SystemFonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <optional>

namespace {

// Supplies fonts and family names from Qt unless an override is set. The two overrides are
// separate function-local statics: one holds the three fonts, the other the family list, and each
// is set and reset without touching the other. Every query tests its optional first, so a change
// takes effect at the next call.
std::optional<SystemFontSet>& FontsOverride() {
    static std::optional<SystemFontSet> fonts;
    return fonts;
}

std::optional<std::vector<std::string>>& FamiliesOverride() {
    static std::optional<std::vector<std::string>> families;
    return families;
}

std::vector<std::string> InstalledFamilies() {
    // An override with an empty list still counts and means that no families are installed.
    if (FamiliesOverride()) {
        return *FamiliesOverride();
    }
    std::vector<std::string> families;
    for (const QString& family : QFontDatabase::families()) {
        families.push_back(family.toStdString());
    }
    return families;
}

bool SameFace(const std::string& a, const char* b) {
    // Both names are read as UTF-8, so case is also ignored for letters outside ASCII.
    return QString::fromStdString(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

NONCLIENTMETRICS GetNonClientMetrics() {
    NONCLIENTMETRICS metrics;
    if (FontsOverride()) {
        metrics.lfMenuFont = FontsOverride()->menuFont;
        metrics.lfStatusFont = FontsOverride()->statusFont;
    } else {
        // The platform theme's fonts for these classes, else the application font.
        metrics.lfMenuFont = LogFontFromQt(QApplication::font("QMenu"));
        metrics.lfStatusFont = LogFontFromQt(QApplication::font("QStatusBar"));
    }
    return metrics;
}

LOGFONT GetDefaultGuiLogFont() {
    if (FontsOverride()) {
        return FontsOverride()->guiFont;
    }
    return LogFontFromQt(QGuiApplication::font());
}

int EnumFontFamiliesEx(HDC hdc, const LOGFONT* lpLogfont, FONTENUMPROC lpProc, LPARAM lParam,
                       DWORD dwFlags) {
    (void)hdc;
    (void)dwFlags;
    if (lpProc == nullptr) {
        return 1;
    }
    // A null lpLogfont asks for all families, just like an empty face name.
    const char* wanted = lpLogfont != nullptr ? lpLogfont->lfFaceName : "";
    int result = 1;
    // The loop runs over its own copy of the list, so a callback may change the override without
    // disturbing it.
    for (const std::string& family : InstalledFamilies()) {
        if (wanted[0] != '\0' && !SameFace(family, wanted)) {
            continue;
        }
        LOGFONT lf;
        lf.lfWeight = FW_NORMAL;
        lf.lfCharSet = ANSI_CHARSET;
        // A longer name is cut to LF_FACESIZE - 1 bytes to leave room for the terminator, which
        // copy() does not write.
        const size_t length = std::min<size_t>(family.size(), LF_FACESIZE - 1);
        family.copy(lf.lfFaceName, length);
        lf.lfFaceName[length] = '\0';
        // lf lives only for this round of the loop; a callback that wants to keep it must copy it.
        result = lpProc(&lf, nullptr, TRUETYPE_FONTTYPE, lParam);
        if (result == 0) {
            break;
        }
    }
    return result;
}

void OverrideSystemFonts(const SystemFontSet& fonts) {
    FontsOverride() = fonts;
}

void ResetSystemFontsOverride() {
    FontsOverride().reset();
}

void OverrideFontFamilies(std::vector<std::string> families) {
    FamiliesOverride() = std::move(families);
}

void ResetFontFamiliesOverride() {
    FamiliesOverride().reset();
}
