// Reading the text files of the `fortune` program as package input.
#pragma once

#include <cstddef>
#include <string>

#include "PackageContent.h"

// Characters of a caption that fit the popup's caption row in the usual fonts; the popup
// elides a longer one.
inline constexpr std::size_t kFortuneCaptionChars = 40;

// Cookies are separated by lines holding only "%"; lines starting with "%%" are comments and
// cookies without text are skipped. Each cookie becomes an entry: its first line the caption
// (when that line is too long, a short first sentence of it, else the line cut at a word with
// "…" and continued in the first line), its other lines the lines, as written. Overstrikes
// are resolved to what a terminal shows and "&" is doubled, since the popup reads a single
// one as an underline mark. Throws std::runtime_error for text with NUL bytes (the strfile
// index beside a fortune file, given by mistake); `name` is used in messages.
PackageContent ParseFortuneSource(const std::string& text, const std::string& name);
