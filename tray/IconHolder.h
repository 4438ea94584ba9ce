// CIconHolder: owns one icon handle and destroys it when replaced or when the holder goes.
#pragma once

#include "WinTypes.h"

class CIconHolder {
public:
    CIconHolder() = default;
    virtual ~CIconHolder();
    CIconHolder(const CIconHolder&) = delete;
    CIconHolder& operator=(const CIconHolder&) = delete;

    // Takes `hIcon` (may be null), destroying the one held before; the held handle again is
    // kept as it is.
    void SetIcon(HICON hIcon);
    HICON GetIcon() const { return m_hIcon; }

private:
    HICON m_hIcon = nullptr;
};
