// Face names and narrow text as fonts read them: which code page a name or a text is in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The UTF-8 names a narrow face name may stand for, most likely first. ASCII names are kept as they
// are ("Default" in any letter case becomes "MS UI Gothic"); other names are tried as UTF-8, then as
// code page 932 (the form texts' names) and 936 (the engine's narrow text). Duplicates are dropped.
std::vector<std::string> LuFontFaceCandidates(std::string_view narrowName);

// The code page narrow text is read in for a font of this charset (936 for unknown charsets).
int32_t LuFontCodePage(uint8_t charset);

// Narrow text to UTF-16 in the charset's code page; bytes that do not decode there are read as
// code page 936 and, failing that, one character per byte.
std::u16string LuFontDecodeNarrow(std::string_view bytes, uint8_t charset);
