// Opening a link that came from outside: the schemes let through, the rest refused.
#include "OpenUrl.h"

#include <cstdint>

#include "Shell.h"

BOOL OpenUrl(LPCSTR lpszUrl) {
    if (!IsOpenableLink(lpszUrl)) {
        return FALSE;
    }
    const auto result = reinterpret_cast<std::intptr_t>(
        ShellExecute(nullptr, "open", lpszUrl, nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32 ? TRUE : FALSE;
}
