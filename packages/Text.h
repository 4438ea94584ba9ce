// Turning the bytes of a package's texts into UTF-8 for display.
#pragma once

#include <string>
#include <string_view>

// Valid UTF-8 stays as it is; anything else is read as Windows-1252, the usual code page of
// packages made on the original platform.
std::string DisplayText(std::string_view bytes);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
