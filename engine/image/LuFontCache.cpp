/*
 * Keeps a mutex-guarded list of opened fonts, each stored with the key it was opened for and a
 * reference count. Acquire scans for an equal key and shares that font, or else opens a new one
 * from the key's face-name candidates. Release finds the entry by font pointer and removes it when
 * the count reaches zero. The function-local statics are built on first use.
 */
#include "engine/image/LuFontCache.h"

#include "engine/image/LuFontName.h"
#include "os/Font.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>

namespace {

struct CacheEntry {
    LuFontKey key;
    std::unique_ptr<os::Font> font;
    int32_t refs = 0;
};

std::mutex& CacheMutex() {
    static std::mutex mutex;
    return mutex;
}

std::list<CacheEntry>& Entries() {
    static std::list<CacheEntry> entries;
    return entries;
}

os::FontRequest RequestFor(const LuFontKey& key) {
    os::FontRequest request;
    request.faces = LuFontFaceCandidates(key.FaceName());
    request.charset = key.charset;
    request.height = key.height;
    request.pitch = key.pitch;
    request.family = key.family;
    request.style = key.style;
    request.quality = key.quality;
    return request;
}

}  // namespace

void LuFontKey::SetFaceName(std::string_view name) {
    // Names longer than 31 bytes are cut, and the hash is taken from the cut name. Two names that
    // differ only after byte 31 therefore give equal keys.
    const std::size_t n = std::min<std::size_t>(name.size(), sizeof(faceName) - 1);
    std::memset(faceName, 0, sizeof(faceName));
    std::memcpy(faceName, name.data(), n);
    nameHash = LuFontNameHash(FaceName());
}

std::string_view LuFontKey::FaceName() const { return std::string_view(faceName, strnlen(faceName, sizeof(faceName))); }

bool operator==(const LuFontKey& a, const LuFontKey& b) {
    // The hash is compared before the name as a cheap early mismatch; the name and every numeric
    // field must also match.
    return a.charset == b.charset && a.nameHash == b.nameHash && a.FaceName() == b.FaceName() &&
           a.height == b.height && a.pitch == b.pitch && a.family == b.family && a.style == b.style &&
           a.quality == b.quality;
}

uint16_t LuFontNameHash(std::string_view name) {
    uint32_t h = 0;
    // For example, the name "AB" gives h = 65, then h = 66 + 137 x 65 = 8971; 8971 mod 65521 is
    // 8971.
    for (char c : name) h = static_cast<unsigned char>(c) + 137u * h;
    return static_cast<uint16_t>(h % 65521u);
}

const os::Font* LuFontCache::Acquire(const LuFontKey& key) {
    std::lock_guard lock(CacheMutex());
    for (CacheEntry& entry : Entries()) {
        if (entry.key == key) {
            ++entry.refs;
            return entry.font.get();
        }
    }
    std::unique_ptr<os::Font> font = os::Font::Open(RequestFor(key));
    // A failed open adds no entry, so a later Acquire with the same key tries to open the font
    // again.
    if (!font) return nullptr;
    Entries().push_back(CacheEntry{key, std::move(font), 1});
    return Entries().back().font.get();
}

void LuFontCache::Release(const os::Font* font) {
    if (!font) return;
    std::unique_ptr<os::Font> closing;  // closed after the lock is dropped
    {
        std::lock_guard lock(CacheMutex());
        auto& entries = Entries();
        auto it = std::find_if(entries.begin(), entries.end(),
                               [font](const CacheEntry& e) { return e.font.get() == font; });
        // A pointer not found in the cache, because it was already fully released or never
        // acquired, is ignored.
        if (it == entries.end()) return;
        if (--it->refs > 0) return;
        closing = std::move(it->font);
        entries.erase(it);
    }
}

int32_t LuFontCache::EntryCount() {
    std::lock_guard lock(CacheMutex());
    return static_cast<int32_t>(Entries().size());
}

// Answers 0 for any font not in the cache, including null.
int32_t LuFontCache::RefCount(const os::Font* font) {
    std::lock_guard lock(CacheMutex());
    for (const CacheEntry& entry : Entries()) {
        if (entry.font.get() == font) return entry.refs;
    }
    return 0;
}
