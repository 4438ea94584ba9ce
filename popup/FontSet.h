// CFontSet: the bold and bold underlined fonts the program's windows share.
#pragma once

#include <string>

#include "Font.h"

// Both fonts are the system menu font in bold, one of them underlined, in the face "Tahoma"
// where it is installed and the menu font's own face otherwise. Users select them or hand them
// to controls; the set owns them. A font that could not be made stays empty.
class CFontSet {
public:
    // Reads the system menu font and the installed families now.
    CFontSet();
    virtual ~CFontSet();
    CFontSet(const CFontSet&) = delete;
    CFontSet& operator=(const CFontSet&) = delete;

    CFont m_fontBold;
    CFont m_fontBoldUnderline;
    std::string m_strFaceName;
};

// The one set of the process, made on the first call; later system font changes do not reach
// it.
CFontSet& GetFontSet();
