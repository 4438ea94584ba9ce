// CFontSet: the bold and bold underlined fonts the program's windows share.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

// Both fonts are the system's menu font in bold, one of them underlined, in the face "Tahoma"
// where it is installed and the menu font's own face otherwise.
class CFontSet {
public:
    // Reads the menu font and the installed families now.
    CFontSet();
    // From a given menu font and list of installed families.
    CFontSet(const QFont& menuFont, const QStringList& families);
    virtual ~CFontSet();
    CFontSet(const CFontSet&) = delete;
    CFontSet& operator=(const CFontSet&) = delete;

    QFont m_fontBold;
    QFont m_fontBoldUnderline;
    QString m_strFaceName;
};

// The one set of the process, made on the first call (a QApplication must exist); later
// system font changes do not reach it.
CFontSet& GetFontSet();
