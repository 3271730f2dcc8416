// Engine foundation: conversions between fixed code pages and UTF-16.
//
// Narrow engine text is code page 936 unless a caller names another; wide text is UTF-16.
// The conversions never touch the process locale, and each thread keeps its own converters,
// so they may run on any thread at any time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

enum LuCodePage : int32_t {
    kLuCodePageAnsi = 936,     // the engine's narrow text (Simplified Chinese)
    kLuCodePageShiftJis = 932, // Japanese; font face names and Utf8ToAnsi results
    kLuCodePageBig5 = 950,
    kLuCodePageLatin1 = 1252,
    kLuCodePageUtf8 = 65001,
};

// Narrow bytes in codePage to UTF-16. False (and out empty) for an unknown code page or bytes
// that are not valid in it, including a multi-byte character cut by the end.
bool LuNarrowToWide(int32_t codePage, std::string_view bytes, std::u16string& out);

// UTF-16 to narrow bytes in codePage. False (and out empty) when a character has no mapping
// (the conversion would need a default character) or the UTF-16 is malformed.
bool LuWideToNarrow(int32_t codePage, std::u16string_view text, std::string& out);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD. Never fails.
std::string LuUtf16ToUtf8(std::u16string_view text);
// Strict UTF-8 to UTF-16: false (out empty) for malformed, overlong or truncated sequences.
bool LuUtf8ToUtf16(std::string_view bytes, std::u16string& out);
