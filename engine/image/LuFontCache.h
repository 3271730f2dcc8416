// The process-wide font cache: equal font descriptions share one opened font by reference count.
#pragma once

#include <cstdint>
#include <string_view>

namespace os {
class Font;
}

// One font description as the cache compares it. The face name is cut to 31 bytes.
struct LuFontKey {
    uint8_t charset = 0;
    char faceName[32] = {};
    uint16_t nameHash = 0;
    int32_t height = 0;
    int32_t pitch = 0;
    int32_t family = 0;
    int32_t style = 0;
    int32_t quality = 0;

    // Fills faceName (cut to 31 bytes, NUL-terminated) and nameHash from name.
    void SetFaceName(std::string_view name);
    std::string_view FaceName() const;
    friend bool operator==(const LuFontKey& a, const LuFontKey& b);
};

// h = c + 137 x h over the bytes, starting from 0, modulo 65521 at the end.
uint16_t LuFontNameHash(std::string_view name);

// Thread-safe. Every Acquire that answers a font is matched by one Release of it.
class LuFontCache {
public:
    // The shared font for key (its reference count + 1), opening it on a miss; null when no font
    // can be opened (nothing is added then).
    static const os::Font* Acquire(const LuFontKey& key);
    // One reference less; the font is closed and leaves the cache with its last reference.
    static void Release(const os::Font* font);
    // For tests and diagnostics.
    static int32_t EntryCount();
    static int32_t RefCount(const os::Font* font);
};
