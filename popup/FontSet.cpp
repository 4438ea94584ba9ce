// CFontSet: the menu font made bold, in Tahoma where the system has it.
#include "FontSet.h"

#include <QApplication>
#include <QFontDatabase>

namespace {

bool IsFaceInstalled(const QStringList& families, const QString& face) {
    return families.contains(face, Qt::CaseInsensitive);
}

}  // namespace

CFontSet::CFontSet() : CFontSet(QApplication::font("QMenu"), QFontDatabase::families()) {}

CFontSet::CFontSet(const QFont& menuFont, const QStringList& families)
    : m_strFaceName(QStringLiteral("Tahoma")) {
    // Settle the face before either font is built. The match ignores case, so "tahoma" in the list
    // counts; an empty list falls back to the menu font's family.
    if (!IsFaceInstalled(families, m_strFaceName)) {
        m_strFaceName = menuFont.family();
    }
    m_fontBold = menuFont;
    m_fontBold.setFamily(m_strFaceName);
    m_fontBold.setWeight(QFont::Bold);
    m_fontBold.setUnderline(false);
    // Copied after face, weight and underline are set, so the two fonts differ in the underline
    // alone.
    m_fontBoldUnderline = m_fontBold;
    m_fontBoldUnderline.setUnderline(true);
}

CFontSet::~CFontSet() = default;

CFontSet& GetFontSet() {
    static CFontSet fontSet;
    return fontSet;
}
