/*
 * Maps narrow face names to UTF-8 candidate names, and narrow text to UTF-16, choosing code pages
 * from the font charset. ASCII input passes through unchanged in both cases. Other input is tried
 * in several code pages in a fixed order. Decoding falls back to one char16_t per byte, so it
 * always returns text.
 */
#include "engine/image/LuFontName.h"

#include "engine/base/LuTextConv.h"

#include <algorithm>

namespace {

bool IsAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only ASCII letters are folded, so non-ASCII bytes must match exactly.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

void AddUnique(std::vector<std::string>& out, std::string name) {
    if (!name.empty() && std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
}

}  // namespace

std::vector<std::string> LuFontFaceCandidates(std::string_view narrowName) {
    std::vector<std::string> out;
    if (EqualsIgnoringAsciiCase(narrowName, "DEFAULT")) {
        out.emplace_back("MS UI Gothic");
        return out;
    }
    if (IsAscii(narrowName)) {
        AddUnique(out, std::string(narrowName));
        return out;
    }
    std::u16string wide;
    // The UTF-8 reading is added first, and only when the bytes are valid UTF-8. Each later
    // decoding is added only when it differs from the earlier ones.
    if (LuUtf8ToUtf16(narrowName, wide)) AddUnique(out, std::string(narrowName));
    for (int32_t codePage : {kLuCodePageShiftJis, kLuCodePageAnsi}) {
        if (LuNarrowToWide(codePage, narrowName, wide)) AddUnique(out, LuUtf16ToUtf8(wide));
    }
    return out;
}

int32_t LuFontCodePage(uint8_t charset) {
    switch (charset) {
        case 0: return kLuCodePageLatin1;
        case 128: return kLuCodePageShiftJis;
        case 136: return kLuCodePageBig5;
        default: return kLuCodePageAnsi;
    }
}

std::u16string LuFontDecodeNarrow(std::string_view bytes, uint8_t charset) {
    std::u16string wide;
    // ASCII bytes widen one to one, so "Hi" becomes u"Hi" with no code page lookup.
    if (IsAscii(bytes)) return std::u16string(bytes.begin(), bytes.end());
    if (LuNarrowToWide(LuFontCodePage(charset), bytes, wide)) return wide;
    if (LuNarrowToWide(kLuCodePageAnsi, bytes, wide)) return wide;
    wide.clear();
    // As a last resort, each byte becomes the code unit of the same value; for example, 0x82
    // becomes U+0082.
    for (char c : bytes) wide += static_cast<char16_t>(static_cast<unsigned char>(c));
    return wide;
}
