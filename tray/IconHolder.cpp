// CIconHolder: owns one icon handle and destroys it when replaced or when the holder goes.
#include "IconHolder.h"

#include "Icon.h"

CIconHolder::~CIconHolder() {
    if (m_hIcon != nullptr) {
        DestroyIcon(m_hIcon);
    }
}

void CIconHolder::SetIcon(HICON hIcon) {
    // Destroying the handle about to be held would leave a dead one behind.
    if (hIcon == m_hIcon) {
        return;
    }
    if (m_hIcon != nullptr) {
        DestroyIcon(m_hIcon);
    }
    m_hIcon = hIcon;
}
