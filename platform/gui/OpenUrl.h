// Opening a link that came from outside: only web and mail addresses reach the desktop.
#pragma once

#include "WinMessages.h"

// Opens an absolute "http:" or "https:" URL with a host, or a "mailto:" URL, through the
// desktop's handler (ShellExecute's opener, which tests replace). Anything else (a file, a
// program, another scheme, a malformed URL) is refused: FALSE, and nothing is started.
BOOL OpenUrl(LPCSTR lpszUrl);
